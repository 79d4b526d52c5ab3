#pragma once

#include "Trelna/tables/common/results.h"

#include <filesystem>
#include <string>

/// The photos of one kind of person, each in the blob store under the person's whole ID.
class PhotoStore {
public:
    explicit PhotoStore(std::wstring prefix) : prefix{std::move(prefix)} {}

    /// An absent or empty file removes the photo.
    bool store(const std::wstring& id, const std::filesystem::path& photoFile, std::wstring& error) const;

    /// The second step of an insert: the person's row is stored already.
    Inserted storeForNewRow(const std::wstring& id, const std::filesystem::path& photoFile, std::wstring& error) const;

    bool fetch(const std::wstring& id, const std::filesystem::path& targetFile, std::wstring& error) const;
    bool remove(const std::wstring& id, std::wstring& error) const;

private:
    std::wstring prefix;
};
