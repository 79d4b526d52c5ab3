/*
 * Routes each command of the Mark Journal to its handler: the page's own go to a JournalPage,
 * those for tests, marks forms and the chart to free functions that take the window. A command
 * without a case does nothing.
 */
#include "Trelna/pages/journal/journal_page.h"
#include "Trelna/pages/journal/marks_form.h"
#include "Trelna/pages/journal/progress_chart.h"
#include "Trelna/pages/journal/test_forms.h"

namespace id = journalId;

void markJournalPage(wux_raw& window, int command, void* data)
{
    // Built anew for each command, so nothing kept in this object lasts until the next one.
    const JournalPage page{window};
    switch (command) {
    case id::open: return page.open();
    case id::refresh:
    case id::manageMarks: return page.showMarks();
    case id::year: return page.yearChosen();
    case id::term: return page.termChosen();
    case id::interval: return page.intervalChosen();
    case id::classBox: return page.classChosen();
    case id::course: return page.courseChosen();
    // The one case that needs data: showMarks runs only if opensRecord accepts it, and void()
    // gives the other branch the same type.
    case id::tests: return opensRecord(window, data) ? page.showMarks() : void();
    case id::viewStudent: return page.viewStudent();
    case id::deleteMarks: return page.deleteMarks();
    case id::deleteTest: return page.refuseTestDeletion();

    case id::addTest: return openAddTest(window);
    // The flag is false for the new test's date and true for the edited one's.
    case id::newTestDate: return updateTestIntervalWarning(window, false);
    case id::saveNewTest: return saveNewTest(window);
    case id::viewTest: return openViewTest(window);
    case id::editTest: return openEditTest(window);
    case id::editedTestDate: return updateTestIntervalWarning(window, true);
    case id::saveEditedTest: return saveEditedTest(window);

    case id::addMarks: return openNewJournalMarks(window);
    case id::editMarks: return openEditJournalMarks(window);

    case id::showProgress: return showProgress(window);
    case id::exportChart: return exportProgressChart(window);
    case id::autoScale: return switchProgressScale(window);
    }
}
