#include "Trelna/pages/journal/journal_page.h"

#include "Trelna/pages/common/mark_deletion.h"
#include "Trelna/pages/common/mark_rules.h"
#include "platform/system/numbers.h"

namespace id = journalId;

namespace {

const std::vector<int> filterControls{id::year,   id::term,    id::interval,  id::classBox,
                                      id::course, id::addTest, id::deleteTest};

/// What the page keeps between its commands: the scheme of the stream of the class chosen last.
struct ChosenClass {
    std::wstring journalPageGradingScheme;
};

const std::wstring percentColumn = L"%";
const std::wstring gradeColumn = L"Grade";
const std::wstring markColumn = L"Mark";
const std::wstring outOfColumn = L"Out Of";

} // namespace

JournalPage::JournalPage(wux_raw& window)
    : page{markJournal(window)}, chooser{page,
                                         {.year = id::year,
                                          .term = id::term,
                                          .classBox = id::classBox,
                                          .course = id::course,
                                          .interval = id::interval}},
      students{page, {id::students, id::studentCount, id::rollBar, id::rollPercent}}
{
}

void JournalPage::open() const
{
    buildOnce(page, markJournalPage, journalHeader(L"Enter, view, edit or comment on Student Marks daily", id::refresh),
              [this] { addControls(); });
    page.show();
}

void JournalPage::addControls() const
{
    constexpr int gap = 12;
    const wux::Rect area = contentArea(page);
    const wux::Rect left = area.withWidth(340);
    page.addReadingBlock(left);
    auto filters = Form::columns(page, left, 2);
    chooser.add(filters[0], filters[1]);

    wux::Rect rest = filters[0].remainder();
    rest.right = left.right;
    const wux::Rect toolRow = rest.withHeight(toolHeight);
    addTools(page, toolRow,
             {{id::addTest, icon::add, L"Click to add a new test"},
              {id::deleteTest, icon::remove, L"Click to delete the selected test"}});
    wux::Rect listArea = rest;
    listArea.top = toolRow.bottom + 4;
    page.addListview({.id = id::tests,
                      .rect = listArea,
                      .resize = wux::resize::taller,
                      .columns = {numberColumn, {L"Date", 90}, {L"Name", 110}, {L"Type", 70}, {L"ID", 110}},
                      .keyColumn = L"ID",
                      .menu = {{id::manageMarks, L"Manage Marks", icon::menuEdit, true},
                               wux::menuSeparator,
                               {id::viewTest, L"View Test", icon::menuView},
                               {id::editTest, L"Edit Test", icon::menuEdit},
                               {id::deleteTest, L"Delete Test", icon::menuDelete}}});

    const wux::Rect line = left.rightOf(1, gap);
    page.addHairLine({.rect = line, .resize = wux::resize::taller});
    const wux::Rect roll{line.right + gap, area.top, area.right, area.bottom};
    addTools(page, roll,
             {{id::addMarks, icon::add, L"Click to add new marks to the database"},
              {id::deleteMarks, icon::remove, L"Click to delete the selected marks"}},
             wux::resize::right);
    students.add(roll,
                 {{id::addMarks, L"Add Mark", icon::menuAdd, true},
                  {id::editMarks, L"Edit Mark", icon::menuEdit},
                  {id::deleteMarks, L"Delete Mark", icon::menuDelete},
                  wux::menuSeparator,
                  {id::viewStudent, L"View Student", icon::menuView},
                  wux::menuSeparator,
                  {id::showProgress, L"Progress in Mark Journal Interval", icon::menuView}},
                 {{percentColumn, 56}, {gradeColumn, 56}, {markColumn, 56}, {outOfColumn, 60}}, wux::resize::fill);
    setMarksVisible(false);
}

void JournalPage::setMarksVisible(bool visible) const
{
    page.setVisible({id::addMarks, id::deleteMarks, id::students, id::studentCount}, visible);
}

Action JournalPage::begin(std::wstring failureTitle) const
{
    return {page, std::move(failureTitle), filterControls};
}

void JournalPage::yearChosen() const
{
    const Action action = begin(L"Reading Terms Failed");
    page.setRows(id::tests, {});
    setMarksVisible(false);
    chooser.listYear(action, ClassChooser::Offer::taught);
}

/// The tests go too: they were those of the other term, and marks entered for them could not be found again.
void JournalPage::termChosen() const
{
    const Action action = begin(L"Reading Class Failed");
    chooser.clearIntervals();
    page.setRows(id::tests, {});
    setMarksVisible(false);
    if (!action.check(!chooser.choice().termID.empty(), L"Please select the term"))
        return;
    if (std::wstring error; !chooser.listIntervals(error))
        action.fail(error);
}

void JournalPage::intervalChosen() const
{
    const Action action = begin(L"Reading Interval Failed");
    setMarksVisible(false);
    if (!chooser.choice().classID.empty())
        listTests();
}

void JournalPage::classChosen() const
{
    const Action action = begin(L"Reading Class Failed");
    setMarksVisible(false);
    page.setRows(id::tests, {});
    chooser.clearCourses();
    const ClassChoice choice = chooser.choice();
    if (choice.classID.empty() || !action.check(!choice.termID.empty(), L"Please select the term"))
        return;

    CClass::classInfo record;
    std::wstring& schemeID = stateOf(page.window()).working<ChosenClass>().journalPageGradingScheme;
    schemeID.clear();
    if (std::wstring error; !CClass::readClassForTerm(choice.classID, choice.termID, record, error) ||
                            !readStreamSchemeId(record, schemeID, error) || !chooser.listCourses(record, error))
        action.fail(error);
}

void JournalPage::courseChosen() const
{
    const Action action = begin(L"Reading Course Failed");
    setMarksVisible(false);
    listTests();
}

void JournalPage::listTests() const
{
    const Action action{page, L"Listing Tests Failed"};
    setMarksVisible(false);
    // Emptied first, so that no test of another term stays for marks to be entered under.
    page.setRows(id::tests, {});
    if (const auto choice = chooser.require(action))
        if (std::wstring error; !fillTests(*choice, error))
            action.fail(error);
}

bool JournalPage::listTestsAfterSave(std::wstring& error) const
{
    setMarksVisible(false);
    page.setRows(id::tests, {});
    return fillTests(chooser.choice(), error);
}

bool JournalPage::fillTests(const ClassChoice& choice, std::wstring& error) const
{
    CTerm::term term;
    if (!CTerm::readTerm(choice.termID, term, error))
        return false;
    const auto* interval = intervalNamed(term, choice.intervalName);
    std::vector<CMarkJournalTests::journalTest> tests;
    if (!CMarkJournalTests::readMarkJournalTests(choice.termID, interval ? interval->intervalID : L"", choice.classID,
                                                 textInParentheses(choice.courseText), tests, error))
        return false;
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& test : tests)
        rows.push_back({test.Date, test.Name, test.Type, test.TestID});
    page.fillList(id::tests, rows);
    return true;
}

std::optional<std::wstring> JournalPage::selectedTest(const Action& action) const
{
    return singleKey(action, id::tests, L"Test");
}

std::optional<JournalPage::Selection> JournalPage::requireTest(const Action& action) const
{
    const auto choice = chooser.require(action);
    const auto testID = choice ? selectedTest(action) : std::nullopt;
    if (!testID)
        return std::nullopt;
    return Selection{*choice, *testID};
}

bool JournalPage::fillMarks(const Selection& selection, std::wstring& gradeError, std::wstring& error) const
{
    const auto& [choice, testID] = selection;
    CClass::classInfo record;
    if (!CClass::readClass(choice.classID, record, error))
        return false;
    // The marks and the scheme are read once for the whole class.
    TestMarks marks;
    std::wstring ignored;
    const bool marksRead = readMarksOfTests({testID}, marks, ignored);
    CGrading::gradingScheme scheme;
    const bool schemeRead =
        readStreamScheme(stateOf(page.window()).working<ChosenClass>().journalPageGradingScheme, scheme, gradeError);

    const auto enrolled = studentsOfCourse(record, choice.courseText);
    bool graded = false;
    students.fill(record.students);
    students.setCells([&](const std::wstring& studentID) {
        const auto mark = marks.find(journalMarkIdOf(choice, studentID, testID));
        const bool found = marksRead && mark != marks.end();
        const bool takesCourse = hasStudent(enrolled, studentID);
        const ClassRoll::Exists& exists = !marksRead     ? ClassRoll::undetermined
                                          : !takesCourse ? ClassRoll::notEnrolled
                                          : found        ? ClassRoll::marked
                                                         : ClassRoll::unmarked;
        wux::listviewRow cells{{L"Exists", exists.text, exists.colour}};
        if (!found || !takesCourse || mark->second.test.papers.size() != 1)
            return cells;
        const auto& paper = mark->second.test.papers.front();
        const std::wstring percentage = formatFixed(firstPaperPercentage(mark->second), 1);
        cells.push_back({percentColumn, percentage});
        if (schemeRead)
            cells.push_back({gradeColumn, gradeBandOf(scheme, toDouble(percentage)).grade});
        graded = true;
        cells.push_back({markColumn, paper.mark});
        cells.push_back({outOfColumn, paper.total});
        return cells;
    });
    if (schemeRead || !graded)
        gradeError.clear();
    return true;
}

void JournalPage::showMarks() const
{
    const Action action = begin(L"Reading Marks Failed");
    setMarksVisible(false);
    const auto selection = requireTest(action);
    if (!selection)
        return;
    std::wstring gradeError, error;
    if (!fillMarks(*selection, gradeError, error))
        return action.fail(error);
    setMarksVisible(true);
    if (!gradeError.empty())
        action.fail(gradeError);
}

bool JournalPage::showMarksOf(const Selection& selection, std::wstring& error) const
{
    setMarksVisible(false);
    std::wstring gradeError;
    if (!fillMarks(selection, gradeError, error))
        return false;
    setMarksVisible(true);
    return true;
}

void JournalPage::viewStudent() const
{
    students.viewStudent(filterControls);
}

void JournalPage::deleteMarks() const
{
    const Action action = begin(L"Deleting Marks Failed");
    const auto selection = requireTest(action);
    if (!selection)
        return;
    const auto& [choice, testID] = *selection;
    // An Instructor deletes only while he still leads the class or teaches the course in it.
    std::optional<Parent> clearance;
    if (std::wstring error;
        !readMarkClearance(stateOf(page.window()), choice.classID, choice.courseText, clearance, error))
        return action.fail(error);
    const Parents parents = clearance ? Parents{*clearance} : Parents{};
    deleteSelectedMarks(action, id::students,
                        {[&](auto& studentID) { return journalMarkIdOf(choice, studentID, testID); },
                         [&](auto& studentID) { return L"The Mark of " + studentID + L" in the Test " + testID; },
                         CMarkJournalMarks::readMarkJournalMarksAsShown,
                         [&](const std::wstring& key, const Rows& shown, bool& kept, std::wstring& error) {
                             return CMarkJournalMarks::deleteMarkJournalMarkAsShown(key, shown, kept, error, parents);
                         },
                         [&](auto& error) {
                             std::wstring ignored;
                             return fillMarks(*selection, ignored, error);
                         }});
}

void JournalPage::refuseTestDeletion() const
{
    showError(page.window(), {L"Deleting Test Failed", L"Deleting tests currently not permitted"});
}
