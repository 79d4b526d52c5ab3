/*
 * Keeps each photo as a blob under the prefix and the person's ID, and hands the blob store's
 * errors on to the caller.
 */
#include "Trelna/tables/common/photo_store.h"

#include "Trelna/core/blob_store.h"

bool PhotoStore::store(const std::wstring& id, const std::filesystem::path& photoFile, std::wstring& error) const
{
    // Creation may fail, so its error is dropped: the write below decides the result.
    std::wstring ignored;
    createBlobTable(ignored);
    return putFileAsBlob(BlobKey{prefix, id}, photoFile, error);
}

Inserted PhotoStore::storeForNewRow(const std::wstring& id, const std::filesystem::path& photoFile,
                                    std::wstring& error) const
{
    // A failed photo leaves the row stored, hence rowOnly.
    return store(id, photoFile, error) ? Inserted::all : Inserted::rowOnly;
}

bool PhotoStore::fetch(const std::wstring& id, const std::filesystem::path& targetFile, std::wstring& error) const
{
    if (getBlobToFile(BlobKey{prefix, id}, targetFile, error))
        return true;

    // Older files took the ID for a file's name, and so cut it short.
    const std::wstring shortened = fileNameOf(id, true);
    // The error is tested before the second read can overwrite it; any failure but a missing blob
    // ends the search.
    return shortened != id && isMissingBlobError(error) && getBlobToFile(BlobKey{prefix, shortened}, targetFile, error);
}

bool PhotoStore::remove(const std::wstring& id, std::wstring& error) const
{
    // A photo that is already absent counts as removed, even though the delete failed.
    return deleteBlob(BlobKey{prefix, id}, error) || isMissingBlobError(error);
}
