#pragma once

#include "Trelna/pages/common/app_state.h"

#include <optional>

// An update's way from the server to the start that installs it: a file in the data folder, noted in the settings.

enum class Fetched { stored, nothingOffered, failed };

/// What to do with a package that the updater has already failed to apply.
enum class KnownFailure { passOver, retry };

struct FetchResult {
    Fetched outcome;
    std::wstring error; ///< Why it failed; for a stored package, why it could not be applied the last time.
};

/// Asks the server for its package and stores it for the next start. Only a server that the CA certificate vouches for
/// may supply one.
FetchResult fetchUpdate(const CAppState& state, KnownFailure knownFailure);

struct StoredUpdate {
    std::filesystem::path file;
    std::wstring version;
    std::wstring digest;
};

/// Nothing unless a package is noted and its file is there.
std::optional<StoredUpdate> storedUpdate();

/// Takes the note out of the settings, and leaves the file.
void forgetStoredUpdate();

/// Whether the client looks for an update whenever it connects. A switch exists, but it is held on.
void setAutoUpdates(bool on);

inline constexpr const wchar_t* notInstalledProperly = L"Tarnwick Trelna is not installed properly.";
