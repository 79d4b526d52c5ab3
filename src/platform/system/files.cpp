/*
 * Wraps the system's file calls so that failures come back as false and an error text, or as an
 * empty or neutral value. Names from elsewhere pass through safeFileName before they become part
 * of a path. Contents are written either straight to the file or through DraftFile, which fills a
 * temporary neighbour and renames it over the target on commit. The folder functions at the end
 * find the places for settings, data and temporary files.
 */
#include "platform/system/files.h"

#include "platform/system/failure.h"
#include "platform/system/text.h"
#include "platform/system/uuid.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/// Leaves room below the 255 bytes of a file name for an extension that the caller adds.
constexpr std::size_t longestFileName = 230;

bool failWithErrno(const fs::path& path, std::wstring& error)
{
    // Saved first, because the calls that build the text may change errno.
    const int code = errno;
    return fail(error, systemErrorText(code) + L": " + pathText(path));
}

// One write may take only part of the bytes, so it goes on with the rest. On failure errno is left
// for the caller to report.
bool writeAll(const FileDescriptor& file, std::string_view contents)
{
    while (!contents.empty()) {
        const auto written = ::write(file.get(), contents.data(), contents.size());
        if (written >= 0)
            contents.remove_prefix(written);
        else if (errno != EINTR)
            return false;
    }
    return true;
}

bool namesNoFile(std::wstring_view name)
{
    return name.empty() || name == L"." || name == L"..";
}

/// The first folder that an XDG variable lists. The standard says to ignore a relative one.
fs::path folderFromEnvironment(const char* variable, const fs::path& fallback)
{
    const char* value = std::getenv(variable);
    // Lists are separated by colons: "/a:/b" gives "/a". Unset, empty and relative values all lead
    // to the fallback.
    return value && *value == '/' ? fs::path{split(value, ':').front()} : fallback;
}

fs::path homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // Without HOME, the user database decides, and the root folder is the last resort.
    const passwd* user = getpwuid(getuid());
    return user ? user->pw_dir : "/";
}

} // namespace

fs::path toPath(std::wstring_view text)
{
    return toNarrow(text);
}

std::wstring pathText(const fs::path& path)
{
    return toWide(path.native());
}

std::wstring fileNameFromPath(std::wstring_view path)
{
    // Without a separator, npos + 1 wraps round to 0 and the whole text is the name. A path ending
    // in a separator gives an empty one.
    return std::wstring{path.substr(path.find_last_of(L"\\/") + 1)};
}

std::wstring fileExtension(std::wstring_view fileName)
{
    const auto dot = fileName.rfind(L'.');
    return dot == fileName.npos ? L"" : std::wstring{fileName.substr(dot + 1)};
}

fs::path safeFileName(std::wstring_view text)
{
    if (namesNoFile(text))
        return "_";
    constexpr std::wstring_view refused = L"<>:\"/\\|?*";
    std::wstring name{text};
    for (wchar_t& character : name)
        if (character < L' ' || refused.find(character) != refused.npos)
            character = L'_';
    // Cuts out the middle, so that the beginning and the extension survive: of 300 characters the
    // first and last 115 stay.
    if (name.size() > longestFileName)
        name.erase(longestFileName / 2, name.size() - longestFileName);
    // The limit is in bytes, and a character may take several, so more go from the middle one at a
    // time. The cut above keeps this loop short.
    while (toNarrow(name).size() > longestFileName)
        name.erase(name.size() / 2, 1);
    return toPath(name);
}

fs::path safeLastComponent(std::wstring_view path)
{
    const std::wstring name = fileNameFromPath(path);
    // Gives an empty path where safeFileName would give "_", so a caller can tell that there was
    // no name.
    return namesNoFile(name) ? fs::path{} : safeFileName(name);
}

std::wstring systemErrorText(int code)
{
    return toWide(std::generic_category().message(code));
}

std::int64_t getFileSize(const fs::path& file)
{
    std::error_code unknown;
    const auto size = fs::file_size(file, unknown);
    // An unreadable file has size 0, just like an empty one.
    return unknown ? 0 : static_cast<std::int64_t>(size);
}

bool isRegularFile(const fs::path& path)
{
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

bool readFile(const fs::path& file, std::string& contents, std::wstring& error)
{
    const FileDescriptor source{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    if (!source)
        return failWithErrno(file, error);
    std::string bytes;
    char buffer[1 << 16];
    while (const auto count = ::read(source.get(), buffer, sizeof buffer)) {
        if (count > 0)
            bytes.append(buffer, count);
        else if (errno != EINTR)
            return failWithErrno(file, error);
    }
    // Assigned only after the last read, so a failure leaves the caller's contents as they were.
    contents = std::move(bytes);
    return true;
}

bool writeFile(const fs::path& file, std::string_view contents, std::wstring& error)
{
    FileDescriptor target{::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
    // The steps stop at the first failure, whose errno is then reported. O_TRUNC empties the file
    // on opening, so the old contents are gone even if a later step fails; replacePrivateFile
    // keeps them.
    return (target && writeAll(target, contents) && target.close()) || failWithErrno(file, error);
}

DraftFile::DraftFile(fs::path targetPath) : target{std::move(targetPath)}
{
    // The draft lies in the target's own folder, because rename cannot cross file systems.
    // mkostemp puts the actual name in place of the X's and lets only the owner read and write the
    // file.
    std::string name = target.native() + ".XXXXXX";
    file = FileDescriptor{::mkostemp(name.data(), O_CLOEXEC)};
    // Stays empty if no file was created, so the destructor has nothing to remove. The write that
    // follows then reports the errno of mkostemp.
    if (file)
        draft = name;
}

DraftFile::~DraftFile()
{
    if (!draft.empty())
        removeQuietly(draft);
}

bool DraftFile::write(std::string_view contents, std::wstring& error)
{
    return (file && writeAll(file, contents)) || failWithErrno(target, error);
}

bool DraftFile::commit(std::wstring& error)
{
    // The order matters: the contents must be on the disk before the rename, or a crash could
    // leave the target's name on an incomplete file. Until the rename succeeds the old target is
    // untouched.
    if (::fsync(file.get()) != 0 || !file.close() || ::rename(draft.c_str(), target.c_str()) != 0)
        return failWithErrno(target, error);
    draft.clear();
    return true;
}

bool replacePrivateFile(const fs::path& file, std::string_view contents, std::wstring& error)
{
    DraftFile draft{file};
    return draft.write(contents, error) && draft.commit(error);
}

bool createPrivateFolder(const fs::path& folder, std::wstring& error)
{
    fs::path step;
    // Creates each missing level in turn: for "/a/b" the steps are "/", "/a" and "/a/b". Folders
    // that exist keep their permissions.
    for (const auto& name : folder) {
        step /= name;
        if (::mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
            return failWithErrno(step, error);
    }
    std::error_code ignored;
    // EEXIST is also what mkdir reports for an ordinary file of that name, hence this last check.
    return fs::is_directory(folder, ignored) || fail(error, systemErrorText(ENOTDIR) + L": " + pathText(folder));
}

void removeQuietly(const fs::path& path)
{
    std::error_code ignored;
    // Takes a folder with all it contains, and drops any error.
    fs::remove_all(path, ignored);
}

fs::path userConfigFolder()
{
    return folderFromEnvironment("XDG_CONFIG_HOME", homeFolder() / ".config");
}

fs::path machineConfigFolder()
{
    return folderFromEnvironment("XDG_CONFIG_DIRS", "/etc/xdg");
}

fs::path userDataFolder()
{
    return folderFromEnvironment("XDG_DATA_HOME", homeFolder() / ".local/share");
}

fs::path userRuntimeFolder()
{
    return folderFromEnvironment("XDG_RUNTIME_DIR", homeFolder() / ".cache");
}

fs::path programFolder()
{
    // Asking where this library lies, not the executable, also gives the right answer to tests and tools.
    static const fs::path folder = [] {
        Dl_info library{};
        // Any object of this library would do; only its address counts, as it tells the loader
        // which library is meant.
        dladdr(&longestFileName, &library);
        std::error_code ignored;
        return fs::canonical(library.dli_fname, ignored).parent_path();
    }();
    return folder;
}

fs::path createUniqueTempFolder(std::wstring_view prefix)
{
    std::error_code unavailable;
    const fs::path parent = fs::temp_directory_path(unavailable);
    while (!unavailable) {
        fs::path folder = parent / safeFileName(std::wstring{prefix} + generateUuidText());
        // Creating the folder is itself the test whether the name is free, so no other process can
        // come in between. A taken name leads to a new UUID; any other error gives the empty path.
        if (::mkdir(folder.c_str(), 0700) == 0)
            return folder;
        if (errno != EEXIST)
            break;
    }
    return {};
}

fs::path TempFolder::file(std::wstring_view name) const
{
    // An empty folder gives an empty path, not a bare file name that would land in the current
    // directory.
    return folder.empty() ? folder : folder / safeFileName(name);
}
