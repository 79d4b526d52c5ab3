#include "Trelna/core/blob_store.h"

#include "Dbwire/schema.h"
#include "Trelna/core/executor.h"
#include "Trelna/core/statements.h"
#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/text.h"

namespace {

constexpr const wchar_t* noSuchEntry = L"No such database entry: ";

std::wstring keyOf(const std::wstring& prefix, const std::wstring& keyFile)
{
    return prefix + L"$" + fileNameOf(keyFile, true);
}

/// Existing files hold their keys with every "'" doubled.
std::string storedKeyOf(const std::wstring& prefix, const std::wstring& keyFile)
{
    return escapeQuotes(toNarrow(keyOf(prefix, keyFile)));
}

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
    std::string bytes;
    if (!isAbsent(sourceFile) && !readFile(sourceFile, bytes, error))
        return fail(error, L"Error opening source file");
    if (bytes.empty())
        return deleteBlob(prefix, keyFile, error);
    std::string reason;
    return putBlob(storedKeyOf(prefix, keyFile), bytes, reason) || fail(error, toWide(reason));
}

bool getBlobToFile(const std::wstring& prefix, const std::wstring& keyFile, const std::filesystem::path& targetFile,
                   std::wstring& error)
{
    std::string bytes;
    if (std::string reason; !getBlob(bytes, reason, storedKeyOf(prefix, keyFile)))
        return fail(error, toWide(reason));
    if (bytes.empty())
        return fail(error, noSuchEntry + keyOf(prefix, keyFile));
    return writeFile(targetFile, bytes, error) || fail(error, L"Error opening destination file");
}

bool deleteBlob(const std::wstring& prefix, const std::wstring& keyFile, std::wstring& error)
{
    std::string reason;
    return deleteRows(reason, "blobs", {{"key", toWide(storedKeyOf(prefix, keyFile))}}) || fail(error, toWide(reason));
}

bool isMissingBlobError(std::wstring_view error)
{
    return error.starts_with(noSuchEntry) || isMissingTableError(error);
}

std::wstring fileNameOf(const std::wstring& path, bool withoutExtension)
{
    const std::wstring name = fileNameFromPath(path);
    return withoutExtension ? name.substr(0, name.rfind(L'.')) : name;
}
