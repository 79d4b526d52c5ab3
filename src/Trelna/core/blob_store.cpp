/*
 * Stores files in the database and fetches them back, over the executor's blob calls. The
 * overloads that take a key file reduce it to a BlobKey and call the others. An empty value stands
 * for no entry throughout: storing one deletes, and fetching one is an error.
 */
#include "Trelna/core/blob_store.h"

#include "Dbwire/schema.h"
#include "Trelna/core/executor.h"
#include "Trelna/core/statements.h"
#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/text.h"

namespace {

constexpr const wchar_t* noSuchEntry = L"No such database entry: ";

// Files that differ only in folder or extension share an entry: "ST-001.jpg" and "ST-001.png" have
// the same key.
BlobKey keyOfFile(const std::wstring& prefix, const std::wstring& keyFile)
{
    return {prefix, fileNameOf(keyFile, true)};
}

std::wstring textOf(const BlobKey& key)
{
    return key.prefix + L"$" + key.name;
}

/// Existing files hold their keys with every "'" doubled.
std::string storedKeyOf(const BlobKey& key)
{
    // "stud" and "O'Neil" give "stud$O''Neil". Storing, fetching and deleting must all use this
    // form to meet the same row.
    return escapeQuotes(toNarrow(textOf(key)));
}

// Only a file that is surely not there counts. One that cannot be examined goes on to readFile(),
// so that an error there does not delete the stored entry.
bool isAbsent(const std::filesystem::path& file)
{
    std::error_code ignored;
    return status(file, ignored).type() == std::filesystem::file_type::not_found;
}

} // namespace

bool createBlobTable(std::wstring& error)
{
    std::string reason;
    return executeStatement(reason, "CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)") ||
           fail(error, toWide(reason));
}

bool putFileAsBlob(const std::wstring& prefix, const std::wstring& keyFile, const std::filesystem::path& sourceFile,
                   std::wstring& error)
{
    return putFileAsBlob(keyOfFile(prefix, keyFile), sourceFile, error);
}

bool getBlobToFile(const std::wstring& prefix, const std::wstring& keyFile, const std::filesystem::path& targetFile,
                   std::wstring& error)
{
    return getBlobToFile(keyOfFile(prefix, keyFile), targetFile, error);
}

bool deleteBlob(const std::wstring& prefix, const std::wstring& keyFile, std::wstring& error)
{
    return deleteBlob(keyOfFile(prefix, keyFile), error);
}

bool putFileAsBlob(const BlobKey& key, const std::filesystem::path& sourceFile, std::wstring& error)
{
    std::string bytes;
    if (!isAbsent(sourceFile) && !readFile(sourceFile, bytes, error))
        return fail(error, L"Error opening source file");
    // An absent file arrives here too, since its bytes were never read.
    if (bytes.empty())
        return deleteBlob(key, error);
    std::string reason;
    return putBlob(storedKeyOf(key), std::move(bytes), reason) || fail(error, toWide(reason));
}

bool getBlobToFile(const BlobKey& key, const std::filesystem::path& targetFile, std::wstring& error)
{
    std::string bytes;
    if (std::string reason; !getBlob(bytes, reason, storedKeyOf(key)))
        return fail(error, toWide(reason));
    // Checked before the target is opened, so a missing entry leaves an existing target file as it
    // was.
    if (bytes.empty())
        return fail(error, noSuchEntry + textOf(key));
    return writeFile(targetFile, bytes, error) || fail(error, L"Error opening destination file");
}

bool deleteBlob(const BlobKey& key, std::wstring& error)
{
    std::string reason;
    return deleteRows(reason, "blobs", {{"key", toWide(storedKeyOf(key))}}) || fail(error, toWide(reason));
}

bool isMissingBlobError(std::wstring_view error)
{
    // Relies on getBlobToFile() putting noSuchEntry at the very front of its message.
    return error.starts_with(noSuchEntry) || isMissingTableError(error);
}

std::wstring fileNameOf(const std::wstring& path, bool withoutExtension)
{
    const std::wstring name = fileNameFromPath(path);
    // Only the last extension goes: "a.tar.gz" gives "a.tar". Without a dot, rfind() returns npos
    // and the whole name stays.
    return withoutExtension ? name.substr(0, name.rfind(L'.')) : name;
}
