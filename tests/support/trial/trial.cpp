/*
 * Starts the run script through a shell, gathers its output until it announces itself, and then
 * reads the settings it wrote to trial.env. Only after listens() has returned true do client() and
 * serverId() find their entries.
 */
#include "support/trial/trial.h"

#include "local_server/local_server.h"
#include "platform/system/files.h"
#include "platform/system/text.h"
#include "processes/processes.h"
#include "support/scratch.h"

#include <csignal>
#include <tuple>

Trial::Trial(const std::filesystem::path& folder, std::vector<std::string> options)
    : folder{folder}, script{"sh", command(std::move(options))}
{
}

Trial::~Trial()
{
    if (scriptId)
        stop();
}

bool Trial::listens()
{
    for (std::string line; !contains(line, "Ctrl-C"); output += line)
        if ((line = script.readLine()).empty())
            return false;
    for (const std::string& line : split(contentsOf(folder / "trial.env"), '\n'))
        if (const auto equals = line.find('='); equals != line.npos)
            env[line.substr(0, equals)] = line.substr(equals + 1);
    return true;
}

ConnectionSettings Trial::client() const
{
    return localClientSettings(std::stoi(env.at("PORT")), env.at("CA_CERT"));
}

Program::Result Trial::finish()
{
    // Cleared first, so that the destructor does not signal an id that may no longer be the
    // script's.
    scriptId = 0;
    const auto [exitCode, rest] = script.finish();
    return {exitCode, output + rest};
}

void Trial::stop()
{
    std::ignore = signalOwn(scriptId, SIGTERM); // it may have ended by itself
    finish();
}

std::vector<std::string> Trial::command(std::vector<std::string> options) const
{
    // The shell takes programFolder() as $0 and the rest as "$@". As exec keeps the process id,
    // the number echoed first is the script's own.
    options.insert(options.begin(), {"-c", "echo $$; TRELNA_PROGRAMS=$0 exec \"$@\"", programFolder(), RUN_SCRIPT,
                                     "--server-only", "--dir", folder});
    return options;
}
