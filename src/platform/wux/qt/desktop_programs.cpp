#include "platform/wux/qt/application.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>
#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>
#include <QTextStream>

// The desktop hands a file to the program that its desktop entries name for the file's type. Without one its opener
// still starts, and fails where nobody sees it, so the layer looks first.

namespace libtov::wux {

namespace {

QStringList dataFolders()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList folders{environment.value("XDG_DATA_HOME", QDir::homePath() + "/.local/share")};
    folders << environment.value("XDG_DATA_DIRS", "/usr/local/share:/usr/share").split(':', Qt::SkipEmptyParts);
    return folders;
}

QSet<QString> typesOf(const QString& file)
{
    const QMimeType type = QMimeDatabase{}.mimeTypeForFile(file);
    QSet<QString> names{type.name()};
    for (const QString& name : type.aliases() + type.allAncestors())
        names.insert(name);
    return names;
}

/// Whether one of the entry's lines "MimeType=a;b;" names one of the types.
bool entryOpens(const QString& entry, const QSet<QString>& types)
{
    QFile file{entry};
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream lines{&file};
    bool hidden = false, opens = false;
    for (QString line; lines.readLineInto(&line);) {
        if (line.startsWith("MimeType="))
            for (const QString& name : line.mid(9).split(';', Qt::SkipEmptyParts))
                opens = opens || types.contains(name.trimmed());
        hidden = hidden || line.trimmed() == "Hidden=true";
    }
    return opens && !hidden;
}

} // namespace

bool desktopHasProgramFor(const QString& file)
{
    const QSet<QString> types = typesOf(file);
    for (const QString& folder : dataFolders())
        for (QDirIterator entries{folder + "/applications", {"*.desktop"}, QDir::Files, QDirIterator::Subdirectories};
             entries.hasNext();)
            if (entryOpens(entries.next(), types))
                return true;
    return false;
}

} // namespace libtov::wux
