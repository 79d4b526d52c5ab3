/*
 * Runs the pages that add, view and edit a journal test, all three laid out by one form class
 * whose kind decides between edit fields and plain texts. Opening a page reads the records first,
 * then builds the form, fills it and keeps in the window's working state what the later save
 * needs: a new key for an added test, the test as it was read for an edited one. Saving makes a
 * new form object on the same page, reads and checks the controls, reads the user's clearance and
 * then writes. The header texts serve as input to the save, so they must be filled before it.
 * After a clash with another user's edit the stored test becomes the new base of comparison.
 */
#include "Trelna/pages/journal/test_forms.h"

#include "Trelna/pages/common/mark_rules.h"
#include "Trelna/pages/journal/journal_page.h"
#include "platform/system/failure.h"

namespace id = journalId;

namespace {

using Paper = CMarkJournalTests::paper;

// Decides the page's name, the id of its date, whether its fields can be edited and which save
// button it gets, if any.
enum class Kind { adding, viewing, editing };

// Used for the rows that can be edited; the View page gives its rows the height of a label.
constexpr int paperRowHeight = 22;
constexpr int paperRowGap = 2;
const std::vector<std::wstring> testTypes{L"Test", L"Exercise", L"Quiz", L"Pop Quiz", L"Home Work"};

/// The key of the test that the Add Test page is open for: made as it opens and sent with each of its saves, so that a
/// save pressed again after its reply was lost finds the test that the first one stored.
struct AddedTest {
    std::wstring testID;
};

/// The test that the Edit Test page opened on: its Save writes what the user changed from there.
struct EditedTest {
    // Replaced by the test as stored when a save is refused for a clash, so it is not necessarily
    // what the page first showed.
    CMarkJournalTests::journalTest opened;
};

/// The ids of a row of papers; the headings are row 0.
int paperId(std::size_t row, int column)
{
    // Three ids to a row: the headings take testPapers + 0 to + 2, and column 1 of row 2 is
    // testPapers + 2 * 3 + 1 = + 7. The ids up to 3 * shownPaperCount + 2 above testPapers must
    // stay free for the table.
    return id::testPapers + static_cast<int>(row) * 3 + column;
}

/// One of the three pages, which share their layout and their ids.
class TestForm {
public:
    // Making a form builds no controls, so the save functions can make one just to reach the page
    // that is already open.
    TestForm(wux_raw& window, Kind kind) : page{window, nameOf(kind)}, kind{kind} {}

    // Static and given the kind, because the constructor needs the name for `page`, which is
    // declared before `kind` and so is initialised before it.
    static std::wstring nameOf(Kind kind)
    {
        return kind == Kind::adding ? L"Add Test" : kind == Kind::viewing ? L"View Test" : L"Edit Test";
    }

    // The date has an id of its own on each page, where the name, type, description and papers
    // share theirs. Code that reads or fills the date has to ask here.
    int dateId() const
    {
        return kind == Kind::adding ? id::newTestDate : kind == Kind::editing ? id::editedTestDate : id::viewedTestDate;
    }

    void build() const;
    void showHeaderValues(const std::wstring& termID, const CTerm::markJournalInterval& interval,
                          const std::wstring& classID, const std::wstring& courseText) const;
    void showPapers(const std::vector<Paper>& papers) const;
    void updateIntervalWarning() const;
    std::optional<CMarkJournalTests::journalTest> read(const Action& action) const;

    const wux::Page page;
    const Kind kind;

private:
    bool editable() const { return kind != Kind::viewing; }
    void addValueOrEdit(Form& form, const std::wstring& label, wux::Edit edit) const;
    void addPapers(Form& form) const;
};

void TestForm::addValueOrEdit(Form& form, const std::wstring& label, wux::Edit edit) const
{
    // The control has the same id in both cases but is of another sort, so whoever fills it must
    // choose between setText and setEditText by the kind. The limits in `edit` matter to the
    // editable pages alone.
    if (editable())
        form.addEdit(label, std::move(edit));
    else
        form.addValue(label, edit.id);
}

void TestForm::build() const
{
    const std::wstring description = kind == Kind::adding    ? L"Add a new test to a Mark Journal Interval"
                                     : kind == Kind::viewing ? L"View a Mark Journal Test"
                                                             : L"Edit a Mark Journal Test";
    buildOnce(page, markJournalPage, journalHeader(description), [&] {
        const wux::Rect area = contentArea(page);
        const wux::Rect block = area.place({600, area.height()}, 50, 0);
        const wux::onResize half = wux::resize::halfRight;

        Form about{page, block.withWidth(220), half};
        page.addReadingBlock(block.withWidth(220));
        about.addValue(L"Term ID", id::testTerm);
        about.addValue(L"Mark Journal Interval", id::testInterval);
        auto dates = Form::columns(page, about.row({}, 0, 2 * Form::labelHeight), 2, half);
        dates[0].addValue(L"Start Date", id::testStart);
        dates[1].addValue(L"End Date", id::testEnd);
        about.addValue(L"Class", id::testClass);
        about.addValue(L"Course", id::testCourse, 2);
        // The Add page has no such control: the key of a new test is kept in AddedTest and handed
        // to the insert separately.
        if (kind != Kind::adding)
            about.addValue(L"Test ID", id::testID);

        const wux::Rect line = block.withWidth(220).rightOf(1, margin).withHeight(about.remainder().top - block.top);
        // The line follows the height of the left-hand block but is at least 420 high: a block of
        // 300 gives 420, one of 500 gives 500.
        page.addHairLine({.rect = line.withHeight(std::max(line.height(), 420)), .resize = half});

        Form test{page, block.withWidth(220).rightOf(360, 2 * margin + 1), half};
        addValueOrEdit(test, L"Test name", {.id = id::testName, .refused = CAppState::forbiddenNameChars});

        // Room for a caption and what stands under it: an edit field on the editable pages, a text
        // of label height on the View page.
        const wux::Rect row = test.row({}, 0, Form::labelHeight + (editable() ? Form::fieldHeight : Form::labelHeight));
        Form type{page, row.withWidth(115), half};
        Form date{page, row.withWidth(115).moved(125, 0), half};
        if (editable()) {
            type.addComboBox(L"Type", {.id = id::testType, .items = testTypes});
            date.addDate(L"Date", {.id = dateId()});
            page.addImage({.id = id::outsideInterval,
                           .rect = row.withWidth(115).moved(245, Form::labelHeight).withHeight(Form::fieldHeight),
                           .resize = half,
                           .icon = icon::attention,
                           .caption = L"Outside Interval",
                           .iconSize = CAppState::smallIconSize,
                           .font = {.size = CAppState::smallFontSize},
                           .colour = CAppState::clrOrange});
            // Hidden until updateIntervalWarning has a date and an interval to compare, which the
            // open functions give it after the build.
            page.setVisible(id::outsideInterval, false);
        } else {
            type.addValue(L"Type", id::testType);
            date.addValue(L"Date", dateId());
        }
        addValueOrEdit(test, L"Description", {.id = id::testDescription, .limit = 100});
        addPapers(test);
        if (kind == Kind::adding)
            test.addSubmit({.id = id::saveNewTest, .caption = L"Add", .tooltip = L"Add Test to database"});
        else if (kind == Kind::editing)
            test.addSubmit({.id = id::saveEditedTest, .caption = L"Save", .tooltip = L"Save changes to the database"},
                           id::testProgress);
    });
}

void TestForm::addPapers(Form& form) const
{
    const int rowHeight = editable() ? paperRowHeight : Form::labelHeight;
    // Room is kept for the headings and eight rows; on the editable pages that is 8 * (22 + 2) =
    // 192 below the headings. The loop below draws shownPaperCount rows, so the 8 has to change
    // together with that count.
    const wux::Rect table = form.row({}, 0, Form::labelHeight + 8 * (rowHeight + paperRowGap));
    const wux::onResize resize = form.resizeRule();
    const wux::Rect heading = table.withHeight(Form::labelHeight);
    const wux::Rect name = heading.withWidth(200);
    // The name is 200 wide and the two numbers 60 each with gaps of 10, so the columns start at 0,
    // 210 and 280 and end at 340, inside the form's 360.
    const std::array<wux::Rect, 3> columns{name, name.rightOf(60, 10), name.rightOf(60, 10).rightOf(60, 10)};
    const std::array<const wchar_t*, 3> headings{L"Paper Name", L"Out of", L"%"};
    for (int column = 0; column < 3; ++column)
        page.addText({.id = paperId(0, column),
                      .rect = columns[column],
                      .resize = resize,
                      .text = headings[column],
                      .colour = CAppState::clrTextGrey});
    for (std::size_t row = 1; row <= shownPaperCount; ++row) {
        // Row 1 starts right below the headings. With editable rows, row 3 starts 2 * 24 = 48
        // further down.
        const int top = table.top + Form::labelHeight + static_cast<int>(row - 1) * (rowHeight + paperRowGap);
        const std::wstring number = std::to_wstring(row);
        const std::array<std::wstring, 3> tooltips{L"Name of paper " + number, L"What paper " + number + L" is out of",
                                                   L"Weight of paper " + number + L" in per cent"};
        // Column 0 is a name and refuses the characters forbidden in names; columns 1 and 2 are
        // numbers and take decimal characters alone.
        for (int column = 0; column < 3; ++column) {
            // The column rectangles lie on the heading line, so each is moved down by the distance
            // from there to the row and given the row's height.
            const wux::Rect rect = columns[column].moved(0, top - heading.top).withHeight(rowHeight);
            if (!editable())
                page.addText({.id = paperId(row, column), .rect = rect, .resize = resize});
            else
                page.addEdit({.id = paperId(row, column),
                              .rect = rect,
                              .resize = resize,
                              .tooltip = tooltips[column],
                              .allowed = column ? CAppState::decimalChars : L"",
                              .refused = column ? L"" : CAppState::forbiddenNameChars});
        }
    }
}

void TestForm::showHeaderValues(const std::wstring& termID, const CTerm::markJournalInterval& interval,
                                const std::wstring& classID, const std::wstring& courseText) const
{
    // read() takes the term, class, course and interval back from these controls, and the date
    // check takes the start and the end. Changing what is shown here changes what is stored.
    page.setText(id::testTerm, termID);
    page.setText(id::testInterval, interval.intervalName);
    page.setText(id::testStart, interval.startDate);
    page.setText(id::testEnd, interval.endDate);
    page.setText(id::testClass, classID);
    page.setText(id::testCourse, courseText);
}

void TestForm::showPapers(const std::vector<Paper>& papers) const
{
    for (std::size_t row = 1; row <= shownPaperCount; ++row) {
        // Rows beyond the end of the list are filled with an empty paper. With two papers, row 3
        // and those below it are emptied, which removes what an earlier test left on the page.
        const Paper paper = row <= papers.size() ? papers[row - 1] : Paper{};
        const std::array<std::wstring, 3> texts{paper.name, paper.total, paper.percentage};
        for (int column = 0; column < 3; ++column)
            editable() ? page.setEditText(paperId(row, column), texts[column])
                       : page.setText(paperId(row, column), texts[column]);
    }
}

void TestForm::updateIntervalWarning() const
{
    // Works on what the controls hold now, so the header values and the date must be set before
    // the call. The View page has no such warning.
    page.setVisible(id::outsideInterval,
                    !isDateInInterval(page.date(dateId()), page.text(id::testStart), page.text(id::testEnd)));
}

/// The test as the form gives it, checked in the order in which a person reads the form.
std::optional<CMarkJournalTests::journalTest> TestForm::read(const Action& action) const
{
    CMarkJournalTests::journalTest test{.TestID = page.text(id::testID)};
    test.Name = page.editText(id::testName);
    test.Type = page.comboText(id::testType);
    const Date date = page.date(dateId());
    // The checks are joined by ||, so the first one that fails is told and the later ones are not
    // made.
    if (!action.check(!test.Name.empty(), L"Please enter a name for the Test") ||
        !action.check(!test.Type.empty(), L"Please select the type of test this is") ||
        !action.check(isDateInInterval(date, page.text(id::testStart), page.text(id::testEnd)),
                      L"Please select a valid date"))
        return std::nullopt;
    test.Date = dateToText(date);
    test.Description = page.editText(id::testDescription);
    test.TermID = page.text(id::testTerm);
    // The test is stored in the interval of this name that the term holds as it is stored.
    if (!action.check(!test.TermID.empty(), L"Please enter the Term") ||
        !action.check(!page.text(id::testInterval).empty(), L"Please enter the Mark Journal Interval"))
        return std::nullopt;
    // Taken from the date's text and not from the term, so the test belongs to the year in which
    // it is written.
    test.Year = yearOfDateText(test.Date);
    if (!action.check(!test.Year.empty(), L"Year could not be determined"))
        return std::nullopt;

    test.ClassID = page.text(id::testClass);
    if (!action.check(!test.ClassID.empty(), L"Please enter the Class"))
        return std::nullopt;
    std::wstring error;
    CClass::classInfo record;
    // The class is read for its stream, which the form does not show; a class that cannot be read
    // refuses the test.
    if (!CClass::readClass(test.ClassID, record, error))
        return action.refuse(error);
    test.StreamID = record.stream;
    // The page shows the course as its name with the ID in parentheses, as in "Algebra (ALG1)",
    // and the test is stored under the ID, here ALG1.
    test.CourseID = textInParentheses(page.text(id::testCourse));
    if (!action.check(!test.CourseID.empty(), L"Please enter the Course ID"))
        return std::nullopt;

    std::vector<Paper> rows;
    for (std::size_t row = 1; row <= shownPaperCount; ++row) {
        rows.push_back(
            {page.editText(paperId(row, 0)), page.editText(paperId(row, 1)), page.editText(paperId(row, 2))});
        // A row without a name or a total is no paper, whatever else it holds.
        if (rows.back().name.empty() || rows.back().total.empty())
            for (int column = 0; column < 3; ++column)
                page.setEditText(paperId(row, column), L"");
    }
    // Gets all the rows as they were read, also those whose controls were just emptied, and fills
    // test.papers or says why the rows cannot be taken.
    if (!testPapersOf(rows, test.papers, error))
        return action.refuse(error);
    return test;
}

/// What a test page shows of the test that is selected on the Mark Journal page.
struct PickedTest {
    CMarkJournalTests::journalTest test;
    // Stays empty when the term no longer holds the interval that the test names; the page then
    // shows no interval name or dates.
    CTerm::markJournalInterval interval;
    std::wstring courseText;
};

std::optional<PickedTest> pickTest(const Action& action, const JournalPage& journal)
{
    const auto testID = journal.selectedTest(action);
    if (!testID)
        return std::nullopt;
    PickedTest picked;
    CTerm::term term;
    CCourse::course course;
    std::wstring error;
    // The test has to be read first: its TermID and CourseID are the keys of the two reads after
    // it. The first failure stops the chain, so `error` belongs to that read.
    if (!CMarkJournalTests::readMarkJournalTest(*testID, picked.test, error) ||
        !CTerm::readTerm(picked.test.TermID, term, error) || !CCourse::readCourse(picked.test.CourseID, course, error))
        return action.refuse(error);
    if (const auto* interval = intervalWithId(term, picked.test.MarkJournalIntervalID))
        picked.interval = *interval;
    picked.courseText = nameWithId(course.courseName, course.courseID);
    return picked;
}

void openPickedTest(wux_raw& window, Kind kind)
{
    const JournalPage journal{window};
    const Action action = journal.begin(kind == Kind::viewing ? L"Viewing Test Failed" : L"Editing Test Failed");
    // The records are read before the page is built or filled, so a failed read leaves the user
    // where he or she was.
    const auto picked = pickTest(action, journal);
    if (!picked)
        return;
    const TestForm form{window, kind};
    form.build();
    const auto& test = picked->test;
    form.showHeaderValues(test.TermID, picked->interval, test.ClassID, picked->courseText);
    form.page.setText(id::testID, test.TestID);
    // The View page holds texts where the Edit page holds edits, a list and a date control, hence
    // the two sets of calls for the same ids.
    if (kind == Kind::viewing) {
        form.page.setText(id::testName, test.Name);
        form.page.setText(id::testDescription, test.Description);
        form.page.setText(id::testType, test.Type);
        form.page.setText(form.dateId(), test.Date);
    } else {
        form.page.setEditText(id::testName, test.Name);
        form.page.setEditText(id::testDescription, test.Description);
        form.page.selectComboItem(id::testType, test.Type);
        setStoredDate(form.page, form.dateId(), test.Date);
        // Comes after the header values and the date, since it compares those controls.
        form.updateIntervalWarning();
    }
    form.showPapers(papersAsShown(test.papers));
    // The test as it was read is kept, not as the form shows it, so that the save compares with
    // what was really stored.
    if (kind == Kind::editing)
        stateOf(window).working<EditedTest>().opened = test;
    form.page.show();
}

/// For an Instructor, what his test of the course in the class is written under: the class while he still leads it or
/// teaches the course there. Nothing for anybody else.
bool readTestClearance(const TestForm& form, const std::wstring& classID, Parents& besides, std::wstring& error)
{
    // Stays empty for a user who needs no clearance, which gives an empty `besides` and still
    // returns true. False means that the reading failed and `error` says why.
    std::optional<Parent> clearance;
    if (!readMarkClearance(stateOf(form.page.window()), classID, form.page.text(id::testCourse), clearance, error))
        return false;
    besides = clearance ? Parents{*clearance} : Parents{};
    return true;
}

/// The test is stored: the user is told so, also where the list of tests cannot be read again.
void showTestSaved(wux_raw& window, const TestForm& form, const Message& done)
{
    // The form is left before the list is read again, because from here on the save has succeeded.
    // A list that cannot be read is told as saved but not shown, never as a failed save.
    form.page.leave();
    if (std::wstring error; !JournalPage{window}.listTestsAfterSave(error))
        return showSavedNotShown(window, done, error);
    notifySuccess(window, done);
}

} // namespace

void openAddTest(wux_raw& window)
{
    const JournalPage journal{window};
    const Action action = journal.begin(L"Adding Test Failed");
    const auto choice = journal.chooser.require(action);
    if (!choice)
        return;
    CTerm::term term;
    if (std::wstring error; !CTerm::readTerm(choice->termID, term, error))
        return action.fail(error);
    // When no interval has the chosen name, the page is given one with that name and empty dates.
    const auto* interval = firstIntervalNamed(term, choice->intervalName);

    const TestForm form{window, Kind::adding};
    form.build();
    form.showHeaderValues(choice->termID,
                          interval ? *interval : CTerm::markJournalInterval{.intervalName = choice->intervalName},
                          choice->classID, choice->courseText);
    // The page may have been open before, so the name, description and papers of the last test are
    // removed.
    form.page.setEditText(id::testName, L"");
    form.page.setEditText(id::testDescription, L"");
    form.showPapers({});
    // The date is not set here, but the interval around it may be another one than at the last
    // opening, so the warning has to be worked out again.
    form.updateIntervalWarning();
    stateOf(window).working<AddedTest>().testID = CMarkJournalTests::makeMarkJournalTestId();
    form.page.show();
}

void saveNewTest(wux_raw& window)
{
    const TestForm form{window, Kind::adding};
    const Action action{form.page, L"Saving Test Failed", {id::saveNewTest, backId}};
    const auto test = form.read(action);
    if (!test)
        return;
    Parents besides;
    // The clearance is read first because the insert takes it as a condition of the write. The
    // interval goes by its name and the key by the one made at opening, so a second press sends
    // the same key.
    if (std::wstring error;
        !readTestClearance(form, test->ClassID, besides, error) ||
        !CMarkJournalTests::insertMarkJournalTest(*test, form.page.text(id::testInterval),
                                                  stateOf(window).working<AddedTest>().testID, error, besides))
        return action.fail(error);
    showTestSaved(window, form,
                  {L"Test Saved", test->Name + L" has been added successfully to the Mark Journal Interval"});
}

namespace {

/// The fields that the user changed from `opened` and another user changed to something else, as `stored` holds them.
std::vector<ChangedField> changedFields(const CMarkJournalTests::journalTest& opened,
                                        const CMarkJournalTests::journalTest& edited,
                                        const CMarkJournalTests::journalTest& stored)
{
    using Test = CMarkJournalTests::journalTest;
    std::vector<ChangedField> changed;
    // The first entry spells out its type, from which the others take theirs. A new text field of
    // the test needs its own entry, or a clash in it goes unnamed.
    for (const auto& [label, text] : {std::pair{L"Test name", &Test::Name},
                                      {L"Description", &Test::Description},
                                      {L"Type", &Test::Type},
                                      {L"Date", &Test::Date}})
        if (clashes(opened.*text, edited.*text, stored.*text))
            changed.push_back({label, stored.*text});
    // The papers are compared as one list: a clash in a single paper names them all, for example
    // "Algebra out of 50 (40%), Geometry out of 30", where an empty weight is left out.
    if (clashes(opened.papers, edited.papers, stored.papers)) {
        std::wstring shown;
        for (const auto& paper : stored.papers)
            shown += (shown.empty() ? L"" : L", ") + paper.name + L" out of " + paper.total +
                     (paper.percentage.empty() ? L"" : L" (" + paper.percentage + L"%)");
        changed.push_back({L"Papers", shown});
    }
    return changed;
}

} // namespace

void openViewTest(wux_raw& window)
{
    openPickedTest(window, Kind::viewing);
}

void openEditTest(wux_raw& window)
{
    openPickedTest(window, Kind::editing);
}

void saveEditedTest(wux_raw& window)
{
    const TestForm form{window, Kind::editing};
    const Action action{form.page, L"Saving Test Failed", {id::saveEditedTest}};
    const auto test = form.read(action);
    if (!test)
        return;
    const ProgressBar progress{form.page, id::testProgress};
    // A reference into the window's working state, so that the assignment after a clash is still
    // there at the next Save.
    auto& opened = stateOf(window).working<EditedTest>().opened;
    EditClash<CMarkJournalTests::journalTest> clash;
    Parents besides;
    // The clearance is asked for the class of the test as it was opened. If reading it fails,
    // `clash` stays empty and the reading's own error is told.
    if (std::wstring error;
        !readTestClearance(form, opened.ClassID, besides, error) ||
        !CMarkJournalTests::updateMarkJournalTest(opened, *test, progress, error, &clash, besides)) {
        // The form keeps what was typed, and a second Save stores it over what the other user stored.
        if (!clash.fields.empty()) {
            // The text must be made before `opened` is replaced: it needs the old base to tell
            // which fields this user changed, and it names the test as it was opened.
            error = fieldsChangedMeanwhileText(changedFields(opened, *test, clash.stored),
                                               L"The Test " + nameWithId(opened.Name, opened.TestID));
            // If the test was opened as A, this user typed B and another stored C, the first Save
            // is refused and names C. The next one starts from C, so B counts as a plain change.
            opened = clash.stored;
        }
        return action.fail(error);
    }
    showTestSaved(window, form, {L"Test Saved", L"Changes to " + test->Name + L" have been saved successfully!"});
}

void updateTestIntervalWarning(wux_raw& window, bool editing)
{
    TestForm{window, editing ? Kind::editing : Kind::adding}.updateIntervalWarning();
}
