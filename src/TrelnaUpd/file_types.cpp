/*
 * Writes an XML definition of the file types and one desktop entry per launcher into the user's
 * data folder, and starts the desktop's indexing tools when something there has changed. One
 * table, fileTypes, feeds both: mimeDefinitions turns its rows into XML, and desktopEntry picks
 * the rows of one launcher. registerFileTypes describes the two folders as Database values and
 * hands them to update in turn, the types first. A failure ends the work and leaves in place what
 * was written before it.
 */
#include "TrelnaUpd/file_types.h"

#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/installation.h"
#include "platform/system/process.h"
#include "platform/system/text.h"

#include <map>

namespace fs = std::filesystem;

namespace {

struct FileType {
    std::wstring_view extension;
    std::string_view mimeType;
    std::string_view description;
    // Must be the bare file name, because desktopEntry compares it with the last part of the
    // program's path.
    std::string_view launcher;
};

constexpr FileType fileTypes[] = {
    {databaseExtension, "application/x-trelna-database", "Trelna database", serverLauncherName},
    {backupExtension, "application/x-trelna-backup", "Trelna database backup", serverLauncherName},
    {packageExtension, "application/x-trelna-update", "Trelna update package", updaterLauncherName},
};

/// An Exec line is unescaped twice: as a value, and then as a command line.
std::string execArgument(std::string text)
{
    // The backslash has to come first in both loops, or it would double the backslashes that the
    // other replacements put in. A $ becomes \$ here and \\$ after the second loop, while a % is
    // touched by the second loop alone and becomes %%.
    for (const std::string special : {"\\", "\"", "`", "$"})
        text = replaceAll(text, special, '\\' + special);
    for (const auto& [special, escape] :
         {std::pair{"\\", "\\\\"}, {"\n", "\\n"}, {"\r", "\\r"}, {"\t", "\\t"}, {"%", "%%"}})
        text = replaceAll(text, special, escape);
    return '"' + text + '"';
}

std::string desktopEntry(const std::string& name, const fs::path& program)
{
    std::string mimeTypes;
    for (const FileType& type : fileTypes)
        if (program.filename() == type.launcher)
            mimeTypes += std::string{type.mimeType} + ';';
    // The %f stays outside the quotes, since a field code is not to be used inside a quoted
    // argument. The empty last part gives the file its final line break.
    return join({"[Desktop Entry]", "Type=Application", "Name=" + name, "Exec=" + execArgument(program) + " %f",
                 "MimeType=" + mimeTypes, "NoDisplay=true", ""},
                "\n");
}

/// A folder of definitions, which the desktop reads only through the index that a tool makes of them.
struct Database {
    fs::path folder;
    fs::path tool;
    fs::path index;
    std::map<fs::path, std::string> files;
};

bool update(const Database& database, std::wstring& error)
{
    // A missing index is reason enough to start the tool, even if the files below already have the
    // right contents.
    bool indexed = isRegularFile(database.folder / database.index);
    for (const auto& [name, contents] : database.files) {
        const fs::path file = database.folder / name;
        // A file that cannot be read is no failure here: it counts as changed and is written
        // again.
        if (std::string present; readFile(file, present, error) && present == contents)
            continue;
        if (!createPrivateFolder(file.parent_path(), error) || !replacePrivateFile(file, contents, error))
            return false;
        indexed = false;
    }
    return indexed || startDetached(database.tool, {pathText(database.folder)}, error) ||
           fail(error, error + L": " + pathText(database.tool));
}

} // namespace

std::string mimeDefinitions()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    // The table's texts go into the XML unescaped, so they must not contain characters such as &
    // or <.
    for (const FileType& type : fileTypes) {
        xml += "  <mime-type type=\"" + std::string{type.mimeType} + "\">\n";
        xml += "    <comment>" + std::string{type.description} + "</comment>\n";
        xml += "    <glob pattern=\"*" + toNarrow(type.extension) + "\"/>\n";
        xml += "  </mime-type>\n";
    }
    return xml + "</mime-info>\n";
}

bool registerFileTypes(const fs::path& folder, std::wstring& error)
{
    const Database types{userDataFolder() / "mime",
                         "/usr/bin/update-mime-database",
                         "mime.cache",
                         {{"packages/trelna.xml", mimeDefinitions()}}};
    const Database programs{userDataFolder() / "applications",
                            "/usr/bin/update-desktop-database",
                            "mimeinfo.cache",
                            {{"trelna-server.desktop", desktopEntry("Trelna Server", folder / serverLauncherName)},
                             {"trelna-updater.desktop", desktopEntry("Trelna Updater", folder / updaterLauncherName)}}};
    return update(types, error) && update(programs, error);
}
