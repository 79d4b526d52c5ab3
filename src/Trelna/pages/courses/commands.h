#pragma once

#include "Trelna/pages/common/course_pane.h"
#include "Trelna/pages/entry_points.h"

/// The commands of `coursesPage`. 4500 to 4999 belong to the Grading Schemes tab.
namespace courseCommand {
enum : int {
    open = entry::courses.command,
    refresh,
    add,

    // The Courses tab
    activeList,
    activeCount,
    editActive,
    inspectActive,
    archive,
    removeActive,
    activePane,

    // The Archived tab
    archivedList = activePane + CoursePane::idCount,
    archivedCount,
    editArchived,
    inspectArchived,
    unarchive,
    removeArchived,
    archivedPane,

    // The New and the Edit form
    name = archivedPane + CoursePane::idCount,
    courseID,
    usesScheme,
    scheme,
    furtherPapers,
    saveNew,
    saveEdited,
    progress,
    firstPaperBox, ///< Three for each paper row.

    openEdit = entry::editCourse.command,

    // View Course
    view = entry::viewCourse.command,
    editViewed,
    viewedPane,
};
} // namespace courseCommand
