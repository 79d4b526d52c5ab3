// Built once for each program by trelna_launcher (cmake/Targets.cmake), which defines the LAUNCHER_ macros.

#include "platform/system/files.h"
#include "platform/system/installation.h"
#include "platform/system/named_mutex.h"
#include "platform/system/process.h"
#include "platform/system/text.h"

#include LAUNCHER_ENTRY_HEADER

#include <cstdlib>
#include <iostream>

namespace {

constexpr std::string_view launcherName = LAUNCHER_NAME;

int reportFailure(std::string_view text)
{
    std::cerr << launcherName << ": " << text << '\n';
    return EXIT_FAILURE;
}

/// Goes by the file's name, because an update may have replaced the file that is running. Returns only on failure.
int startAgain(const std::vector<std::wstring>& arguments)
{
    return reportFailure(toNarrow(replaceProcess(programFolder() / launcherName, arguments)));
}

int launcherMain(std::vector<std::wstring> arguments)
{
    // Tells that the program and its libraries load, and which release the folder holds.
    if (arguments == std::vector<std::wstring>{L"--version"}) {
        std::cout << launcherName << ' ' << toNarrow(runningVersion()) << '\n';
        return EXIT_SUCCESS;
    }

    if (const NamedMutex updater{updaterMutexName}; launcherName != updaterLauncherName && updater.isHeld()) {
        std::cerr << launcherName << ": waiting for the update to finish\n";
        updater.waitUntilFree();
        return startAgain(arguments); // The libraries in memory are those from before the update.
    }

    setCommandLineArguments(arguments);
    bool restart = false;
    const bool succeeded = LAUNCHER_ENTRY_CLASS::main(restart);
    if (!restart)
        return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;

    if (!hasSwitch(restartedSwitch))
        arguments.emplace_back(restartedSwitch);
    return startAgain(arguments);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::wstring> arguments;
    for (int index = 1; index < argc; ++index)
        arguments.push_back(toWide(argv[index]));

    // Without a handler the stack is not unwound, and the program's temporary files would stay.
    try {
        return launcherMain(std::move(arguments));
    } catch (const std::exception& exception) {
        return reportFailure(exception.what());
    }
}
