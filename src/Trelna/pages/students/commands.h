#pragma once

#include "Trelna/pages/common/student_pane.h"
#include "Trelna/pages/entry_points.h"

/// The commands of the student pages.
namespace studentCommand {
enum : int {
    open = entry::students.command,
    openEdit = entry::editStudent.command,

    // The list
    refresh,
    year,
    add,
    edit,
    inspect,
    remove,
    list,
    count,
    preview,

    // The New and the Edit form
    leaveNew = preview + StudentPane::idCount,
    saveNew,
    saveEdited,
    progress,
    photo,
    changePhoto,
    removePhoto,
    enrolments,
    addEnrolment,
    editEnrolment,
    removeEnrolments,

    // One enrolment
    studentName,
    programme,
    startDate,
    endDate,
    saveEnrolment,

    firstField, ///< One for each of `studentFields`.

    // View Student
    view = entry::viewStudent.command,
    editViewed,
    viewed,
};
} // namespace studentCommand

inline PageHeader studentHeader(std::wstring description)
{
    return {icon::students, Tint::students, std::move(description)};
}
