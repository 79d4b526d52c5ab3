/*
 * Draws the marks of the selected students, test by test, as the lines of one chart, and exports
 * or rescales that chart. showProgress takes the choice and the selection from the journal page,
 * reads the term, its tests and the marks, and adds a line for each accepted student before it
 * shows the chart page. The export and the scale switch read no marks again: they work on the
 * chart that the page already holds, which they find by the page's name and the chart's id.
 */
#include "Trelna/pages/journal/progress_chart.h"

#include "Trelna/pages/common/exported_file.h"
#include "Trelna/pages/journal/journal_page.h"
#include "platform/system/files.h"

namespace id = journalId;

namespace {

constexpr const wchar_t* capturingFailed = L"Capturing Marks Failed";

wux::Page chartPage(wux_raw& window)
{
    return {window, L"Mark Journal Line Chart"};
}

/// Why a student cannot have a line; null when he or she can.
const wchar_t* refusalOf(const CClass::student& student, const std::wstring& exists)
{
    if (student.studentID.empty())
        return L"Check to make sure a single Student is selected in the list";
    // An unmarked student is accepted too; the line then stands at 0 for the tests without a mark.
    if (exists == ClassRoll::marked.text || exists == ClassRoll::unmarked.text)
        return nullptr;
    if (exists == ClassRoll::notEnrolled.text)
        return L"The student is not enrolled to the selected course";
    return L"The current status of the mark is undetermined";
}

/// The students selected in the list, up to the first that cannot have a line.
std::vector<CClass::student> chartedStudents(const Action& action, const JournalPage& journal)
{
    std::vector<CClass::student> charted;
    // The students before a refused one stay in the result: of A, B and C with B not enrolled, B's
    // refusal is told and A alone is returned.
    for (const auto& row : journal.page.selectedRows(id::students)) {
        const CClass::student student = studentOf(row);
        if (const wchar_t* refusal = refusalOf(student, existsTextOf(row))) {
            action.fail(refusal);
            break;
        }
        charted.push_back(student);
    }
    return charted;
}

void addControls(const wux::Page& page)
{
    const wux::Rect area = contentArea(page);
    // The button is placed first because the others are measured from it: the chart ends 10 above
    // its top and the switch starts 4 below it.
    const wux::Rect button = area.place({120, 30}, 50, 100);
    page.addLineChart({.id = id::chart,
                       .rect = {area.left, area.top, area.right, button.top - 10},
                       .resize = wux::resize::fill,
                       .colours = {CAppState::chartColours.begin(), CAppState::chartColours.end()}});
    page.addToggleButton({.id = id::autoScale,
                          .rect = wux::Rect::at(area.left, button.top + 4, 170, 22),
                          .resize = wux::resize::down,
                          .onCaption = L"Auto-scale ON",
                          .offCaption = L"Auto-scale OFF",
                          .tooltip = L"Change scale mechanism",
                          .on = true});
    page.addButton({.id = id::exportChart,
                    .rect = button,
                    .resize = wux::resize::halfRight + wux::resize::down,
                    .caption = L"Export",
                    .tooltip = L"Click to export the line chart to a file"});
}

/// The page keeps its scaling from one chart to the next.
void showChart(wux_raw& window, const wux::LineChartContent& content)
{
    const wux::Page page = chartPage(window);
    buildOnce(page, markJournalPage,
              {icon::markJournalProgress, Tint::markJournal, L"View data as a scalable line chart"},
              [&] { addControls(page); });
    // Set outside the builder of the controls, so that a page that was built before gets the new
    // lines as well.
    page.setLineChart(id::chart, content);
    page.show();
}

} // namespace

void showProgress(wux_raw& window)
{
    const JournalPage journal{window};
    const Action action{
        journal.page, capturingFailed, {id::year, id::term, id::classBox, id::course, id::addTest, id::deleteTest}};
    const auto choice = journal.chooser.require(action);
    if (!choice || journal.page.selectedRows(id::students).empty())
        return;
    // A refusal in here does not end the function: the chart is shown with the lines of the
    // students accepted before it.
    const auto students = chartedStudents(action, journal);

    CTerm::term term;
    std::vector<CMarkJournalTests::journalTest> tests;
    std::wstring error;
    if (!CTerm::readTerm(choice->termID, term, error))
        return action.fail(error);
    // Null when the term holds no interval of that name; the tests are then asked for with an
    // empty interval ID.
    const auto* interval = intervalNamed(term, choice->intervalName);
    if (!CMarkJournalTests::readMarkJournalTests(choice->termID, interval ? interval->intervalID : L"", choice->classID,
                                                 textInParentheses(choice->courseText), tests, error))
        return action.fail(error);

    // All the students' marks in all the tests, in one request. Marks that cannot be read are drawn as 0, and said so.
    std::vector<std::wstring> testIDs;
    for (const auto& test : tests)
        testIDs.push_back(test.TestID);
    TestMarks marks;
    // Without an accepted student there is no line to take the marks, so the request is left out.
    if (!students.empty() && !readMarksOfTests(testIDs, marks, error))
        action.fail(error);

    wux::LineChartContent content{choice->termID + L" (" + choice->intervalName + L"), " + choice->classID + L" - " +
                                      textBeforeParenthesis(choice->courseText),
                                  L"Test", L"Average Mark"};
    for (const auto& student : students) {
        auto& line = content.lines.emplace_back(wux::lineInfo{studentLabel(student)});
        // The number is the point's place along the chart. It starts at 1 again for each student
        // and follows the same list of tests, so the third test is point 3 on each line.
        for (int number = 1; const auto& test : tests) {
            const auto mark = marks.find(journalMarkIdOf(*choice, student.studentID, test.TestID));
            line.points.push_back({number++, test.Name + L", " + test.Date,
                                   mark == marks.end() ? 0 : firstPaperPercentage(mark->second)});
        }
    }
    showChart(window, content);
}

void exportProgressChart(wux_raw& window)
{
    const wux::Page page = chartPage(window);
    const Action action{page, L"Export Failed", {id::exportChart}};
    std::wstring name, error;
    // A name that comes back empty is replaced by MyImage below; another one is first made fit for
    // a file name.
    window.lineChartNameGet(page.name(), id::chart, name, error);
    const auto file = window.saveFile(
        {L"Save Image",
         {{L"png", L"PNG Image"}, {L"bmp", L"Bitmap Image"}, {L"jpg", L"JPEG Image"}, {L"jpeg", L"JPEG Image"}}},
        name.empty() ? L"MyImage" : pathText(safeFileName(name)));
    // No path means that there is nothing to save, and the export ends without a message.
    if (file.empty())
        return;
    // The image format is taken from the path that the dialog returned.
    if (!window.lineChartSave(page.name(), id::chart, file, wux::imgFormatOf(file), error))
        return action.fail(error);
    offerToOpen(window, L"line chart", file);
}

void switchProgressScale(wux_raw& window)
{
    const wux::Page page = chartPage(window);
    std::wstring ignored;
    window.lineChartScaleSet(page.name(), id::chart, page.toggle(id::autoScale), ignored);
}
