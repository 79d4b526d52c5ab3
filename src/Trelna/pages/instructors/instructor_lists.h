#pragma once

#include "Trelna/pages/common/list_tabs.h"
#include "Trelna/pages/instructors/commands.h"

// The page "Instructor Profile(s)".

wux::Page instructorListsPage(wux_raw& window);

/// Reads both lists again, and builds the page if need be. After a failure, which the user hears of, all is as it was.
bool reloadInstructorLists(wux_raw& window);
/// The same, where the caller tells of a failure.
bool relistInstructors(wux_raw& window, std::wstring& error);
void openInstructorLists(wux_raw& window);

/// One of its two tabs: a list of instructors beside the selected one.
class InstructorTab {
public:
    using Instructors = std::vector<CInstructor::instructor>;

    static InstructorTab active(wux_raw& window);
    static InstructorTab archived(wux_raw& window);

    void add(const TabPlaces& places) const;
    void list(const Instructors& instructors) const;

    /// Brings the instructor's row up to date, if there is one.
    void rename(const CInstructor::instructor& instructor) const;

    void showSelected() const;
    void openSelected(RecordEntryPoint target) const;
    void viewAnalytics() const;
    void moveSelected(const Archiving& archiving) const;
    void deleteSelected() const;

private:
    InstructorTab(wux_raw& window, const ListTab& tab, int paneId);

    Action begin(const std::wstring& failureTitle) const;
    void applyToSelected(const std::wstring& failureTitle, const BatchTexts& texts, const RecordAction& apply) const;

    const ListTab& tab;
    const int paneId;
    const wux::Page page;
    const InstructorPane pane{page, paneId};
};
