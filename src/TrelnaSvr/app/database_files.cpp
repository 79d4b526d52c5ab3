#include "TrelnaSvr/app/database_files.h"

#include "TrelnaSvr/core/database.h"
#include "TrelnaSvr/core/new_database.h"
#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/keep_alive.h"
#include "platform/system/text.h"

#include <cerrno>

bool createDatabaseFile(const DatabaseSettings& database, const std::wstring& schoolName, std::wstring& error)
{
    DraftFile draft{database.file};
    if (!draft.descriptor()) {
        const std::wstring reason = systemErrorText(errno);
        return fail(error, reason + L": " + pathText(database.file));
    }
    if (std::string reason; !createDatabase(draft.path(), database.password, schoolName, reason))
        return fail(error, toWide(reason));
    if (!draft.commit(error))
        return false;
    // The engine would play the journal that a crash left of the old file back into the new one.
    removeQuietly(database.file.native() + "-journal");
    return true;
}

bool checkDatabaseFile(const DatabaseSettings& database, std::wstring& error)
{
    bool opened = false;
    std::string reason;
    // Opened for clients, the file would have its tables brought back to the client's form here, before the server
    // that logs it serves the file.
    const auto file =
        CDatabase::Open(database.file, database.password, keepAlive, opened, reason, CDatabase::Statements::owners);
    Rows tables;
    if (!opened || !file->Query("SELECT name FROM sqlite_master LIMIT 1;", tables, reason))
        return fail(error, explainDatabaseError("Error opening database: " + reason));
    // Any password opens an empty file.
    return !tables.empty() || fail(error, L"The file is empty.");
}

std::wstring explainDatabaseError(const std::string& error)
{
    constexpr int notADatabase = 26; // The engine's result code.
    const bool unreadable = error.ends_with(CDatabase::ErrorText(notADatabase));
    return toWide(error) + (unreadable ? L"\n\nThe password is wrong, or the file is not a Trelna database." : L"");
}
