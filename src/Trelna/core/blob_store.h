#pragma once

#include <filesystem>
#include <string>

// Logos and photos are kept in the database, under a key made of a prefix for their kind, "$" and a file's name without
// its folder and extension: "stud" and "ST-001.jpg" give "stud$ST-001". `keyFile` only names the key.

/// Fails when the table is there already.
bool createBlobTable(std::wstring& error);

/// An absent or empty source file removes the entry. After any failure the stored entry is as it was.
bool putFileAsBlob(const std::wstring& prefix, const std::wstring& keyFile, const std::filesystem::path& sourceFile,
                   std::wstring& error);

bool getBlobToFile(const std::wstring& prefix, const std::wstring& keyFile, const std::filesystem::path& targetFile,
                   std::wstring& error);

/// Succeeds also when nothing is stored under the key.
bool deleteBlob(const std::wstring& prefix, const std::wstring& keyFile, std::wstring& error);

/// A key whose name is no file's, and is taken whole with its dots and slashes.
struct BlobKey {
    std::wstring prefix;
    std::wstring name;
};

bool putFileAsBlob(const BlobKey& key, const std::filesystem::path& sourceFile, std::wstring& error);
bool getBlobToFile(const BlobKey& key, const std::filesystem::path& targetFile, std::wstring& error);
bool deleteBlob(const BlobKey& key, std::wstring& error);

/// A fetch failed only because nothing is stored under the key, or nothing at all yet.
bool isMissingBlobError(std::wstring_view error);

std::wstring fileNameOf(const std::wstring& path, bool withoutExtension);
