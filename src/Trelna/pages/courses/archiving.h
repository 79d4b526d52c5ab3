#pragma once

#include "Trelna/pages/common/lists.h"

/// Taking a course out of active use, or bringing it back, in the words that the user reads.
struct Archiving {
    bool archived; ///< What the course is afterwards.
    std::wstring failureTitle;
    std::wstring questionTitle;
    std::wstring verb;
    std::wstring doneTitle;

    Message question(const std::wstring& object) const
    {
        return {questionTitle, L"Are you sure you would like to " + verb + L" " + object + L"?"};
    }

    BatchTexts texts() const
    {
        return {question(L"the Course"),
                question(L"the Courses"),
                {L"Course " + doneTitle, L"The Course has been " + verb + L"d successfully!"},
                {L"Courses " + doneTitle, L"The Courses have been " + verb + L"d successfully!"}};
    }
};

inline const Archiving toArchive{true, L"Archiving Course Failed", L"Archive Course", L"archive", L"Archived"};
inline const Archiving fromArchive{false, L"Unarchiving Course Failed", L"Unarchive Course", L"restore", L"Unarchived"};
