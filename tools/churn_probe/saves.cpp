/*
 * Looks a student up in the class lists of one stream, read anew at each call, and gives the first
 * class that lists the ID.
 */
#include "saves.h"

std::optional<std::wstring> classOf(const School& school, const std::wstring& studentID, std::wstring& error)
{
    std::vector<CClass::classInfo> classes;
    if (!CClass::readClassesOfStream(school.year, school.stream, classes, error))
        return std::nullopt;
    for (const auto& record : classes)
        for (const auto& listed : record.students)
            if (listed.studentID == studentID)
                return record.classID;
    error = L"listed in no class";
    return std::nullopt;
}
