#pragma once

#include "Trelna/pages/common/lists.h"

/// Taking a record out of active use, or bringing it back, in the words that the user reads.
struct Archiving {
    bool archived;     ///< What the record is afterwards.
    std::wstring noun; ///< "Course"
    std::wstring verb; ///< In the question.

    /// "Archive Course" or "Unarchive Course".
    std::wstring caption() const { return stem() + L"e " + noun; }
    std::wstring failureTitle() const { return stem() + L"ing " + noun + L" Failed"; }

    Message question(const std::wstring& object) const
    {
        return {caption(), L"Are you sure you would like to " + verb + L" " + object + L"?"};
    }

    BatchTexts texts() const
    {
        const std::wstring plural = noun + L"s";
        const std::wstring done = archived ? L" been archived successfully!" : L" been restored successfully!";
        return {question(L"the " + noun),
                question(L"the " + plural),
                {noun + L" " + stem() + L"ed", L"The " + noun + L" has" + done},
                {plural + L" " + stem() + L"ed", L"The " + plural + L" have" + done}};
    }

    /// For an Analytic Info page: at the foot of the column beside its list.
    void addButton(const wux::Page& page, wux::Rect column, int id) const
    {
        page.addImage({.id = id,
                       .rect = column.place({170, 30}, 0, 100),
                       .resize = wux::resize::corner,
                       .icon = archived ? icon::archiveCourse : icon::unarchiveCourse,
                       .caption = caption(),
                       .tooltip = caption(),
                       .iconSize = CAppState::smallIconSize});
    }

private:
    std::wstring stem() const { return archived ? L"Archiv" : L"Unarchiv"; }
};

inline std::wstring availabilityText(bool archived)
{
    return archived ? L"Archived" : L"Readily available";
}
