/*
 * Shows a single course on a page of its own, shows it again after an edit, and leads on to other
 * pages about it. The pane holds the course on show, and its ID is taken from there when the user
 * leaves.
 */
#include "Trelna/pages/courses/view_course.h"

#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/courses/commands.h"
#include "Trelna/pages/courses/requested_course.h"

namespace id = courseCommand;

void openViewCourse(wux_raw& window, const void* courseID)
{
    const wux::Page page{window, viewCoursePageName};
    // Read before anything is built or shown, so a refusal leaves the open page alone.
    const auto course = readRequestedCourse({page, readingCourseFailed}, courseID);
    if (!course)
        return;
    const CoursePane pane{page, id::viewedPane};
    buildOnce(page, coursesPage, {icon::courses, Tint::courses, L"View a Course"}, [&] {
        Form form{page, contentArea(page).withWidth(440)};
        pane.add(form);
        const wux::Rect lastRow = form.remainder().above(30, Form::rowGap);
        page.addButton({.id = id::editViewed,
                        .rect = lastRow.place({110, 30}, 100, 0),
                        .caption = L"Edit",
                        .tooltip = L"Edit the Course"});
    });
    pane.show(*course);
    page.show();
}

// Builds nothing, so openViewCourse must have built the page before.
bool showViewedCourseAgain(wux_raw& window, const std::wstring& courseID, std::wstring& error)
{
    const wux::Page page{window, viewCoursePageName};
    const CoursePane pane{page, id::viewedPane};
    CCourse::course course;
    const bool read =
        CCourse::readCourse(courseID, course, error) && checkCourseClearance(stateOf(window), course, error);
    // The course as it stood before the edit is not left on show.
    read ? pane.show(course) : pane.hide();
    page.show();
    return read;
}

void leaveViewCourseFor(wux_raw& window, const RecordEntryPoint& target)
{
    const wux::Page page{window, viewCoursePageName};
    // Lasts until the target returns, so it covers the opening of the other page.
    const CBusyGuard busy{page, {id::editViewed, id::viewedPane}};
    target(window, CoursePane{page, id::viewedPane}.courseID());
}
