#pragma once

#include "Trelna/pages/common/app_state.h"
#include "Trelna/pages/common/paper_rows.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/marks/comment_box.h"
#include "Trelna/pages/marks/overall_pane.h"

/// The controls and commands of Manage Marks and its forms.
namespace marksId {
enum : int {
    open = entry::manageMarks.command,
    refresh,

    // The Instructor tab
    year,
    term,
    classBox,
    course,
    add,
    edit,
    remove,
    exportTemplate,
    importMarks,
    importBar,
    importPercent,
    count,
    list,
    viewMark,
    viewStudent,
    shownTerm,
    shownClass,
    shownCourse,
    shownStudent,
    shownEffort,
    shownComment,
    shownSaved,
    shownPapers,

    // The tab of the class instructor and the head
    commentsYear = shownPapers + PaperRows::idCount,
    commentsTerm,
    commentsClass,
    autoFillBar,
    autoFillPercent,
    commentsCount,
    commentsList,
    viewOverall,
    commentAsHead,
    autoFill,
    commentAsInstructor,
    viewCommentedStudent,
    instructorComment,
    instructorSaved,
    headComment,
    headSaved,
    overall, ///< Also on the comment forms.

    // The forms
    formTerm = overall + OverallPane::idCount,
    formCourse,
    formClass,
    formStudent,
    effort,
    save,
    progress,
    comment,
    papers = comment + CommentBox::idCount,
};
} // namespace marksId

inline wux::Page manageMarks(wux_raw& window)
{
    return {window, L"Manage Marks"};
}

inline PageHeader marksHeader(std::wstring description, int refreshId = 0)
{
    return {icon::manageMarks, Tint::manageMarks, std::move(description), refreshId};
}
