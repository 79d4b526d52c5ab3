#include "Trelna/pages/instructors/instructor_form.h"
#include "Trelna/pages/instructors/instructor_lists.h"
#include "Trelna/pages/instructors/instructor_records.h"

namespace id = instructorCommand;

void instructorsPage(wux_raw& window, int command, void* data)
{
    const InstructorTab active = InstructorTab::active(window), archived = InstructorTab::archived(window);
    switch (command) {
    case id::open: return openInstructorLists(window);
    case id::refresh: return void(reloadInstructorLists(window));

    case id::activeList: return opensRecord(window, data) ? active.showSelected() : void();
    case id::editActive: return active.openSelected(entry::editInstructor);
    case id::inspectActive: return active.openSelected(entry::instructorAnalyticInfo);
    case id::archive: return active.moveSelected(archivingInstructors);
    case id::removeActive: return active.deleteSelected();
    case id::activePane: return active.viewAnalytics();

    case id::archivedList: return opensRecord(window, data) ? archived.showSelected() : void();
    case id::editArchived: return archived.openSelected(entry::editInstructor);
    case id::inspectArchived: return archived.openSelected(entry::instructorAnalyticInfo);
    case id::unarchive: return archived.moveSelected(unarchivingInstructors);
    case id::removeArchived: return archived.deleteSelected();
    case id::archivedPane: return archived.viewAnalytics();

    case id::add: return openNewInstructor(window);
    case id::saveNew: return saveNewInstructor(window);
    case id::openEdit: return openEditInstructor(window, data);
    case id::saveEdited: return saveEditedInstructor(window);
    case id::changePhoto: return InstructorForm::current(window).photo.choose();
    case id::removePhoto: return InstructorForm::current(window).photo.remove();

    case id::view: return openViewInstructor(window, data);
    case id::editViewed: return leaveViewInstructorFor(window, entry::editInstructor);
    case id::viewed: return leaveViewInstructorFor(window, entry::instructorAnalyticInfo);
    }
}
