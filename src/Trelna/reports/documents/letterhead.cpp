#include "Trelna/reports/documents/letterhead.h"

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
    const auto stored = folder.file(L"stored");
    Logo logo{folder.file(L"logo.jpg")};
    std::wstring ignored;
    if (CSchool::fetchLogo(record.schoolID, stored, ignored) &&
        shrinkToJpeg(stored, logo.file, logoLimit, logo.size, ignored))
        fetchedLogo = logo;
    removeQuietly(stored);
}

std::wstring Letterhead::phones() const
{
    const bool both = !record.phone1.empty() && !record.phone2.empty();
    return record.phone1 + (both ? L", " : L"") + record.phone2;
}
