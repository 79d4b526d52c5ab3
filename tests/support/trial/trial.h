#pragma once

#include "Trelna/core/connection.h"
#include "support/installed/installed.h"

#include <sys/types.h>

#include <map>

/// A run of `scripts/run --server-only`, and so of the real server program. Another in the same folder finds the
/// school and the certificates again.
class Trial {
public:
    Trial(const std::filesystem::path& folder, std::vector<std::string> options);
    ~Trial();

    /// False when the script has ended instead.
    bool listens();

    ConnectionSettings client() const;
    pid_t serverId() const { return std::stoi(env.at("SERVER_PID")); }

    Program::Result finish();
    void stop();

    std::map<std::string, std::string> env;

private:
    std::vector<std::string> command(std::vector<std::string> options) const;

    std::filesystem::path folder;
    Program script;
    pid_t scriptId = std::stoi(script.readLine());
    std::string output;
};
