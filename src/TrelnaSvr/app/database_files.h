#pragma once

#include "TrelnaSvr/app/server_settings.h"

/// Makes a new owner-only database. A file of that name stays as it is until the new one is complete.
bool createDatabaseFile(const DatabaseSettings& database, const std::wstring& schoolName, std::wstring& error);

/// Whether the password opens the file, and there is something in it.
bool checkDatabaseFile(const DatabaseSettings& database, std::wstring& error);

/// Adds to the engine's text for a file that it cannot read what that means for the operator. Other texts stay.
std::wstring explainDatabaseError(const std::string& error);
