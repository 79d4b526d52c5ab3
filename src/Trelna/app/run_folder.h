#pragma once

#include "platform/system/files.h"
#include "platform/system/lock_file.h"

#include <optional>

/// The temporary folder of this run of the client. It is noted in the settings, so that after a crash the next run
/// can remove it, and locked, so that no other run does while this one lasts.
class RunFolder {
public:
    RunFolder();

    /// Empty when none could be made.
    const std::filesystem::path& path() const { return folder.path(); }

private:
    TempFolder folder;
    std::optional<LockFile> runFile;
};
