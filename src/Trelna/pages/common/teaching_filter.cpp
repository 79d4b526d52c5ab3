#include "Trelna/pages/common/teaching_filter.h"

Action TeachingFilter::begin(const std::wstring& failureTitle) const
{
    return {page, failureTitle, hooks.busyControls};
}

void TeachingFilter::yearChosen() const
{
    const Action action = begin(L"Reading Terms Failed");
    hooks.hideDetails();
    chooser.listYear(action, ClassChooser::Offer::taught);
}

/// The class may not be in the new term: it is read again, and the courses stay as they were.
void TeachingFilter::termChosen() const
{
    {
        const Action action{page, L"Reading Class Failed"};
        if (!chooser.choice().classID.empty())
            chooser.readChosenClass(action, false);
    }
    hooks.listRecords();
}

void TeachingFilter::classChosen(const void* data) const
{
    const Action action = begin(L"Reading Class Failed");
    hooks.hideDetails();
    if (data)
        chooser.clearCourses();
    chooser.readChosenClass(action, data != nullptr);
}

void TeachingFilter::courseChosen(const void* data) const
{
    const Action action = begin(L"Reading Course Failed");
    hooks.hideDetails();
    if (data)
        hooks.listRecords();
}
