/*
 * Packs a program folder into an encrypted zip archive and unpacks it again, with the files held
 * in memory as a map from name to contents. makePackage goes from readFolder through writeArchive
 * to encryption; readPackage decrypts, reads and checks the entries, and writeFolder puts them on
 * disk. The unencrypted archive lies in a temporary folder in both directions. The extra entry
 * .executables carries the execute permission across, and isProgramFileName is applied to names on
 * the way in and on the way out.
 */
#include "TrelnaUpd/package/package.h"

#include "Postrel/file_encryption.h"
#include "Postrel/work.h"
#include "platform/system/files.h"
#include "platform/system/installation.h"
#include "platform/system/registry.h"
#include "platform/system/text.h"

#include <Poco/Zip/Compress.h>
#include <Poco/Zip/ZipArchive.h>
#include <Poco/Zip/ZipStream.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr std::wstring_view defaultPassword = L"Trelna update package";

/// POCO neither writes nor reads the permissions of an entry.
constexpr char executablesEntry[] = ".executables";

constexpr fs::perms dataPermissions{0644};
constexpr fs::perms programPermissions{0755};

/// The contents of an archive by their names.
using Entries = std::map<std::string, std::string>;

/// A relative name without hidden parts, which also rules out "." and ".." and the updater's own files.
bool isProgramFileName(const std::string& name)
{
    const auto isPlain = [](const std::string& part) { return !part.empty() && part.front() != '.'; };
    // The parameter has to be unsigned: the bytes of a non-ASCII UTF-8 character would be negative
    // as signed char, and the name would be refused.
    const auto isControl = [](unsigned char character) { return character < ' '; };
    // Refusing line breaks also keeps the list of executables readable, as it has one name a line.
    // "lib/.cache/x" fails because of its middle part.
    return !name.empty() && std::ranges::all_of(split(name, '/'), isPlain) && std::ranges::none_of(name, isControl);
}

bool belongsToTheSchool(const fs::path& file)
{
    const std::set<std::wstring_view> extensions{databaseExtension, backupExtension, packageExtension, L".crt",
                                                 L".key"};
    // The last extension decides, in any case: "Site.KEY" stays out, but "site.key.txt" is packed.
    return extensions.contains(toLower(pathText(file.extension())));
}

bool findVersion(const Entries& entries, std::wstring& version, std::wstring& error)
{
    const auto entry = entries.find(std::string{versionFileName});
    // Trimming allows a line break after the version. A file of nothing but white space counts as
    // having no version.
    version = entry == entries.end() ? L"" : trim(toWide(entry->second));
    return !version.empty() || fail(error, L"The program files have no VERSION file that names their version.");
}

bool readFolder(const fs::path& folder, Entries& entries, std::wstring& error)
{
    for (const auto& file : fs::recursive_directory_iterator{folder}) {
        const std::string name = file.path().lexically_relative(folder);
        // The status is that of a link itself, not of its target. A link with an acceptable name
        // therefore reaches the check for regular files and fails the whole package, whether it
        // points to a file or a folder.
        const fs::file_status status = file.symlink_status();
        if (is_directory(status) || !isProgramFileName(name) || belongsToTheSchool(name))
            continue;
        if (!is_regular_file(status))
            return fail(error, L"A package holds only regular files: " + pathText(file));
        if (!readFile(file, entries[name], error))
            return false;
        // The owner's bit alone decides. The list cannot collide with a packed file, because its
        // name starts with a dot and isProgramFileName refuses such names.
        if ((status.permissions() & fs::perms::owner_exec) != fs::perms::none)
            entries[executablesEntry] += name + '\n';
    }
    return true;
}

bool writeArchive(const fs::path& zip, const Entries& entries, std::wstring& error)
{
    using Poco::Zip::ZipCommon;
    std::ofstream output{zip, std::ios::binary};
    Poco::Zip::Compress archive{output, /*seekableOut=*/true};
    for (const auto& [name, contents] : entries) {
        std::istringstream input{contents};
        archive.addFile(input, Poco::DateTime{}, Poco::Path{name}, ZipCommon::CM_DEFLATE, ZipCommon::CL_NORMAL);
    }
    // Closing the archive writes the zip's directory, and closing the stream flushes it. Both must
    // come before the test of the stream, or a full disk could go unnoticed.
    archive.close();
    output.close();
    return output || fail(error, L"The archive could not be written: " + pathText(zip));
}

bool readArchive(const fs::path& zip, Entries& entries, std::wstring& error)
{
    std::ifstream input{zip, std::ios::binary};
    const Poco::Zip::ZipArchive archive{input};
    for (const auto& [name, header] : std::ranges::subrange{archive.headerBegin(), archive.headerEnd()}) {
        // The name first: the archive's own look at an entry takes its last character.
        if (name.empty())
            return fail(error, L"The package holds a file without a name.");
        // Folders need no entry, since writeFolder creates them from the names of the files.
        if (header.isDirectory())
            continue;
        if (name != executablesEntry && !isProgramFileName(name))
            return fail(error, L"The package holds a file name that is not allowed: " + toWide(name));
        // Reading the previous entry may have left the shared stream in an end or failed state, in
        // which the next entry could not be read.
        input.clear();
        Poco::Zip::ZipInputStream entry{input, header};
        std::ostringstream contents;
        contents << entry.rdbuf();
        // An entry that breaks off early shows in its size, and altered bytes show in the
        // checksum. An empty file passes with size 0.
        if (contents.view().size() != header.getUncompressedSize() || !entry.crcValid())
            return fail(error, L"The package holds a damaged file: " + toWide(name));
        entries[name] = std::move(contents).str();
    }
    return true;
}

/// Where the archive lies while it is not encrypted.
struct PlainArchive {
    TempFolder folder{L"TrelnaUpd_"};
    fs::path file = folder.file(L"package.zip");
};

bool readPackage(const fs::path& package, Entries& entries, std::wstring& version, std::wstring& error)
{
    if (!isRegularFile(package))
        return fail(error, L"There is no such package: " + pathText(package));
    const PlainArchive zip;
    if (!decryptFile(package, zip.file, packagePassword(), error))
        return fail(error, L"The package could not be opened. It may be damaged, or made with another password.\n\n"
                           L"Details: " +
                               error);
    return readArchive(zip.file, entries, error) && findVersion(entries, version, error);
}

// Expects names that readArchive has checked, since they are appended to the folder as they are.
// The entries come by value because the list of executables is taken out of them.
bool writeFolder(const fs::path& folder, Entries entries, std::wstring& error)
{
    // A package without the list yields an empty one here, and its files all get the data
    // permissions. A listed name that is not in the package has no effect.
    const auto executables = split(entries[executablesEntry], '\n');
    entries.erase(executablesEntry);
    for (const auto& [name, contents] : entries) {
        const fs::path file = folder / name;
        create_directories(file.parent_path());
        if (!replacePrivateFile(file, contents, error))
            return false;
        permissions(file, std::ranges::count(executables, name) ? programPermissions : dataPermissions);
    }
    return true;
}

} // namespace

std::wstring packagePassword()
{
    // Not through CSettings, which gives each process the key of one program and one release.
    for (const auto root : {RegistryRoot::currentUser, RegistryRoot::localMachine}) {
        std::wstring password, ignored;
        // An empty value counts as none, so an empty one for the user does not hide the machine's.
        if (readRegistryValue(root, packagePasswordKey, packagePasswordValue, password, ignored) && !password.empty())
            return password;
    }
    return std::wstring{defaultPassword};
}

bool makePackage(const fs::path& folder, fs::path& package, std::wstring& error)
{
    return attempt(error, [&] {
        // Resolves links, "." and a trailing slash, so that parent_path is the folder around the
        // source. Taken from "build/" as it stands, it would be "build" itself, and the package
        // would land among the files it was made from.
        const fs::path source = canonical(folder);
        Entries entries;
        std::wstring version;
        if (!readFolder(source, entries, error) || !findVersion(entries, version, error))
            return false;
        package = source.parent_path() / safeFileName(L"Trelna-" + version + std::wstring{packageExtension});
        const PlainArchive zip;
        return writeArchive(zip.file, entries, error) && encryptFile(zip.file, package, packagePassword(), error);
    });
}

bool readPackageVersion(const fs::path& package, std::wstring& version, std::wstring& error)
{
    Entries entries;
    // Reads and checks the whole package although one entry is wanted, so damage in any file makes
    // this fail.
    return attempt(error, [&] { return readPackage(package, entries, version, error); });
}

bool unpackPackage(const fs::path& package, const fs::path& folder, std::wstring& version, std::wstring& error)
{
    return attempt(error, [&] {
        Entries entries;
        // Nothing is written until each entry has passed its checks. A write that fails halfway
        // leaves the earlier files in the folder, so the caller must not use its contents after a
        // failure.
        return readPackage(package, entries, version, error) && writeFolder(folder, std::move(entries), error);
    });
}
