/*
 * Reports on standard output how it was launched, and uses up "restart*" files one run at a time.
 */
#include "support/probe/probe.h"

#include "platform/system/files.h"
#include "platform/system/process.h"
#include "platform/system/text.h"

#include <iostream>

bool Probe::main(bool& restart)
{
    std::cout << getpid() << '|';
    for (const auto& argument : commandLineArguments())
        std::cout << toNarrow(argument) << '|';
    std::cout << '\n';

    // The first successful removal sets restart, so further matches stay for later runs.
    for (const auto& file : std::filesystem::directory_iterator{programFolder()})
        if (!restart && file.path().filename().native().starts_with("restart"))
            restart = remove(file);
    return !hasSwitch(L"/fail");
}
