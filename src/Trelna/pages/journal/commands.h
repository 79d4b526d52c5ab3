#pragma once

#include "Trelna/pages/common/app_state.h"
#include "Trelna/pages/common/frame.h"
#include "Trelna/pages/common/paper_rows.h"
#include "Trelna/pages/entry_points.h"

/// The controls and commands of the Mark Journal and its pages.
namespace journalId {
enum : int {
    open = entry::markJournal.command,
    refresh,

    // The Mark Journal page
    year,
    term,
    interval,
    classBox,
    course,
    addTest,
    deleteTest,
    tests,
    manageMarks,
    viewTest,
    editTest,
    addMarks,
    editMarks,
    deleteMarks,
    viewMark,
    viewStudent,
    showProgress,
    studentCount,
    rollBar,
    rollPercent,
    students,

    // The Add, View and Edit Test pages
    testTerm,
    testInterval,
    testStart,
    testEnd,
    testClass,
    testCourse,
    testID,
    testName,
    testType,
    outsideInterval,
    testDescription,
    newTestDate,
    saveNewTest,
    editedTestDate,
    saveEditedTest,
    viewedTestDate,
    testProgress,
    testPapers, ///< Three for each row of papers, and three for the headings.

    // The New and Edit Marks pages
    marksInterval = testPapers + 27,
    marksStart,
    marksEnd,
    marksTestID,
    marksTestName,
    marksTestType,
    marksTestDate,
    marksTerm,
    marksCourse,
    marksClass,
    marksStudent,
    saveMarks,
    marksProgress,
    markPapers,

    // The chart
    chart = markPapers + PaperRows::idCount,
    exportChart,
    autoScale,
};
} // namespace journalId

inline wux::Page markJournal(wux_raw& window)
{
    return {window, L"Mark Journal"};
}

inline PageHeader journalHeader(std::wstring description, int refreshId = 0)
{
    return {icon::markJournal, Tint::markJournal, std::move(description), refreshId};
}
