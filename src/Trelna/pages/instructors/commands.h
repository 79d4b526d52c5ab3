#pragma once

#include "Trelna/pages/common/archiving.h"
#include "Trelna/pages/common/instructor_pane.h"
#include "Trelna/pages/entry_points.h"

/// The commands of the instructor pages.
namespace instructorCommand {
enum : int {
    open = entry::instructorProfiles.command,
    refresh,

    // The tab "Instructors"
    add,
    editActive,
    inspectActive,
    archive,
    removeActive,
    activeList,
    activeCount,
    activePane,

    // The tab "Archived"
    editArchived = activePane + InstructorPane::idCount,
    inspectArchived,
    unarchive,
    removeArchived,
    archivedList,
    archivedCount,
    archivedPane,

    // The New and the Edit form
    openEdit = entry::editInstructor.command,
    saveNew,
    saveEdited,
    progress,
    photo,
    changePhoto,
    removePhoto,
    firstField, ///< One for each of `instructorFields`.

    // View Instructor
    view = entry::viewInstructor.command,
    editViewed,
    viewed,
};
} // namespace instructorCommand

inline const Archiving archivingInstructors{true, L"Instructor", L"archive"};
inline const Archiving unarchivingInstructors{false, L"Instructor", L"unarchive"};

inline PageHeader instructorHeader(std::wstring description, int refreshId = 0)
{
    return {icon::instructorProfiles, Tint::instructorProfiles, std::move(description), refreshId};
}
