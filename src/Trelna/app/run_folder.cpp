/*
 * Removes the folder that the settings name from an earlier run, then locks this run's own and
 * notes it there.
 */
#include "Trelna/app/run_folder.h"

#include "Trelna/pages/common/settings.h"

namespace fs = std::filesystem;

namespace {

constexpr std::wstring_view prefix = L"Trelna_";
constexpr const wchar_t* setting = L"tempFolder";
constexpr const char* runFileName = "run.lock";

/// The setting is only a text, and could name anything.
bool isRunFolder(const fs::path& path)
{
    // An error counts as a no. The status is the link's own, so a link to a folder is refused.
    std::error_code unknown;
    return pathText(path.filename()).starts_with(prefix) && is_directory(symlink_status(path, unknown)) &&
           equivalent(path.parent_path(), fs::temp_directory_path(unknown), unknown);
}

} // namespace

RunFolder::RunFolder() : folder{prefix}
{
    const auto settings = ClientSettings::plain();
    if (const fs::path last = toPath(settings.text(setting));
        isRunFolder(last) && LockFile{last / runFileName}.tryLock())
        removeQuietly(last);
    if (!path().empty())
        runFile.emplace(path() / runFileName).lock();
    // Without a folder this stores an empty text, which isRunFolder() refuses.
    settings.write(setting, pathText(path()));
}
