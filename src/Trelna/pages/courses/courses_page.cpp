/*
 * Routes the commands of the course pages to the code that carries them out. The ids of lists,
 * tools and panes pick the active or the archived tab, those of the forms and of View Course go to
 * free functions, and the rest falls to the schemes tab. Other pages come in here too, through the
 * entry points.
 */
#include "Trelna/pages/common/course_schemes_tab.h"
#include "Trelna/pages/courses/archiving.h"
#include "Trelna/pages/courses/course_form.h"
#include "Trelna/pages/courses/course_lists.h"
#include "Trelna/pages/courses/view_course.h"

namespace id = courseCommand;

void coursesPage(wux_raw& window, int command, void* data)
{
    // Both tabs are made before the command is looked at, even before the page is built, so their
    // constructors must not rely on the lists being there.
    const CourseTab active = CourseTab::active(window);
    const CourseTab archived = CourseTab::archived(window);
    switch (command) {
    case id::open:
    case id::refresh: return openCourseLists(window);

    case id::activeList: return opensRecord(window, data) ? active.showSelected() : void();
    // This entry point names coursesPage itself, so the edit comes back as a nested call with the
    // key in data.
    case id::editActive: return active.openSelected(entry::editCourse);
    case id::inspectActive: return active.openSelected(entry::courseAnalyticInfo);
    case id::archive: return active.moveSelected(toArchive);
    case id::removeActive: return active.deleteSelected();
    case id::activePane: return active.viewAnalytics();

    case id::archivedList: return opensRecord(window, data) ? archived.showSelected() : void();
    case id::editArchived: return archived.openSelected(entry::editCourse);
    case id::inspectArchived: return archived.openSelected(entry::courseAnalyticInfo);
    case id::unarchive: return archived.moveSelected(fromArchive);
    case id::removeArchived: return archived.deleteSelected();
    case id::archivedPane: return archived.viewAnalytics();

    case id::add: return openNewCourse(window);
    case id::saveNew: return saveNewCourse(window);
    // The key behind data belongs to the sender's call and is gone once that returns, so it must
    // be copied to be kept.
    case id::openEdit: return openEditCourse(window, data);
    case id::saveEdited: return saveEditedCourse(window);
    case id::usesScheme: return switchCourseScheme(window);

    case id::view: return openViewCourse(window, data);
    case id::editViewed: return leaveViewCourseFor(window, entry::editCourse);
    case id::viewedPane: return leaveViewCourseFor(window, entry::courseAnalyticInfo);

    // A new command without a case above ends up here.
    default: return courseSchemesTab::handle(window, command, data);
    }
}
