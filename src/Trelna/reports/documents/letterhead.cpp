/*
 * Obtains the school's record and logo and keeps them for later use. Reading asks the server until
 * a record is there, unless one was adopted before, and then tries the logo a single time; if that
 * fails, the logo stays empty and is not tried again.
 */
#include "Trelna/reports/documents/letterhead.h"

#include "Trelna/core/texts.h"

void Letterhead::adopt(CSchool::school school)
{
    if (hasRecord)
        return;
    record = std::move(school);
    hasRecord = true;
}

bool Letterhead::read(std::wstring& error)
{
    if (hasRead)
        return true;
    hasRecord = hasRecord || CSchool::readSchoolInformation(record, error);
    hasRead = hasRecord;
    if (hasRead)
        fetchLogo();
    return hasRead;
}

void Letterhead::fetchLogo()
{
    if (folder.path().empty())
        return;
    // The blob is found by the school's real name, but a file may not be named by just any text.
    const std::wstring fileName = pathText(nameAsFileName(record.schoolID + logoSuffix));
    const auto stored = folder.file(fileName + L"_og.png");
    Logo logo{folder.file(fileName + L".jpg")};
    std::wstring ignored;
    if (CSchool::fetchLogo(record.schoolID, stored, ignored) &&
        shrinkToJpeg(stored, logo.file, logoLimit, logo.size, ignored))
        fetchedLogo = logo;
    else
        removeQuietly(logo.file);
    // The fetched image is needed only for the shrinking, so it goes whether or not that
    // succeeded.
    removeQuietly(stored);
}

std::wstring Letterhead::phones() const
{
    const bool both = !record.phone1.empty() && !record.phone2.empty();
    return record.phone1 + (both ? L", " : L"") + record.phone2;
}
