#pragma once

#include "Trelna/pages/common/list_tabs.h"
#include "Trelna/pages/courses/commands.h"

struct Archiving;

/// The page "Courses" with its three tabs.
wux::Page courseListsPage(wux_raw& window);

/// Reads the courses and the schemes, and shows the page.
void openCourseLists(wux_raw& window);

/// The same after a change that was stored: a failure says why, with no box, and leaves the page as it was.
bool showCourseListsAgain(wux_raw& window, std::wstring& error);

/// One of the page's two tabs of courses: a list with its tools, beside the selected course.
class CourseTab {
public:
    static CourseTab active(wux_raw& window);
    static CourseTab archived(wux_raw& window);

    void add(const TabPlaces& places) const;
    bool read(std::vector<CCourse::course>& courses, std::wstring& error) const;
    void list(const std::vector<CCourse::course>& courses) const;

    void showSelected() const;
    /// After a save: the one selected course as it is stored now, if one is selected. A failure says why, with no box.
    bool showSelectedAgain(std::wstring& error) const;
    void openSelected(RecordEntryPoint target) const;
    void viewAnalytics() const { pane.viewAnalytics(); }
    void moveSelected(const Archiving& archiving) const;
    void deleteSelected() const;

    std::vector<int> toolIds() const;

private:
    struct Kind;

    CourseTab(wux_raw& window, const Kind& kind);

    const Kind& kind;
    wux::Page page;
    CoursePane pane;
};
