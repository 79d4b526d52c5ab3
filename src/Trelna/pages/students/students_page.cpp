/*
 * Sends each command of the student pages to its handler: list commands go to a StudentList made
 * for that one call, commands about a single student go to the functions of student_records, and a
 * command without a case of its own is offered to whichever student form is on show.
 */
#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/students/student_list.h"
#include "Trelna/pages/students/student_records.h"

namespace id = studentCommand;

void studentsPage(wux_raw& window, int command, void* data)
{
    const StudentList list{window};
    switch (command) {
    case id::open: return list.open();
    case id::refresh:
    case id::year: return list.reload();
    // A message from the list shows a student only if opensRecord accepts its data.
    case id::list: return opensRecord(window, data) ? list.showSelected() : void();
    case id::edit: return list.openSelected(entry::editStudent);
    case id::inspect: return list.openSelected(entry::studentAnalyticInfo);
    case id::remove: return list.deleteSelected();
    case id::preview: return list.viewAnalytics();

    case id::add: return openNewStudent(window);
    case id::saveNew: return saveNewStudent(window);
    case id::leaveNew: return leaveNewStudent(window);
    case id::openEdit: return openEditStudent(window, data);
    case id::saveEdited: return saveEditedStudent(window);

    case id::view: return openViewStudent(window, data);
    case id::editViewed: return leaveViewStudentFor(window, entry::editStudent);
    case id::viewed: return leaveViewStudentFor(window, entry::studentAnalyticInfo);

    default: return handleStudentForm(window, command, data);
    }
}
