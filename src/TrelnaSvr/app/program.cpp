/*
 * Runs the server program from its command line to the closing of its window. A missing display
 * ends the run first, then a named mutex lets one instance go on, and a later one hands over to
 * it. The instance that goes on loads the stored database settings into the state, which the
 * window works on by reference.
 */
#include "TrelnaSvr/app/program.h"

#include "TrelnaSvr/app/server_settings.h"
#include "TrelnaSvr/app/server_window.h"
#include "platform/system/display.h"
#include "platform/system/files.h"
#include "platform/system/installation.h"
#include "platform/system/named_mutex.h"
#include "platform/system/process.h"
#include "platform/system/text.h"

#include <iostream>

namespace {

// Takes the first argument that ends in either extension, in any case. A relative path is resolved
// against the current folder; the error code keeps a failure from throwing.
std::filesystem::path databaseArgument()
{
    std::error_code ignored;
    for (const std::wstring& argument : commandLineArguments())
        if (const auto name = toLower(argument); name.ends_with(databaseExtension) || name.ends_with(backupExtension))
            return absolute(toPath(argument), ignored);
    return {};
}

/// False when this run was asked for more than the window.
bool handOverToRunningServer(const StartOptions& options)
{
    std::cerr << toNarrow(serverTitle) << " is already running.\n";
    wux_raw::openExistingInstance(std::wstring{serverMutexName});
    if (!options.database.empty() && !options.quiet) {
        // This run has no window of its own, so one is made just to carry the message.
        wux_raw window{{.title = serverTitle}};
        showError(window, L"Opening Database Failed",
                  serverTitle + L" is already running. Use Open Database in its window.");
    }
    return options.database.empty() && !options.autoStart;
}

} // namespace

bool runServerProgram()
{
    if (!hasDisplay()) {
        std::cerr << "There is no display. A server that has been set up runs without one when started with\n"
                     "QT_QPA_PLATFORM=offscreen in its environment and the switches /autostart /quiet.\n";
        return false;
    }
    const StartOptions options{databaseArgument(), hasSwitch(L"/autostart"), hasSwitch(L"/quiet")};
    // Declared before the state and the window, so it outlives both.
    NamedMutex instance{serverMutexName};
    if (instance.tryTake() == NamedMutex::Outcome::heldElsewhere)
        return handOverToRunningServer(options);

    const DatabaseSettings database = readDatabaseSettings();
    CServerState state{
        .dbFile = database.file, .dbPassword = database.password, .updateDistributionFolder = updateFolder()};
    return ServerWindow{state, options}.run();
}
