#include "Trelna/pages/journal/marks_form.h"

#include "Trelna/pages/common/course_pane.h"
#include "Trelna/pages/common/mark_rules.h"
#include "Trelna/pages/common/resent_save.h"
#include "Trelna/pages/journal/journal_page.h"
#include "platform/system/failure.h"
#include "platform/system/text.h"

#include <algorithm>

namespace id = journalId;

namespace {

constexpr const wchar_t* capturingFailed = L"Capturing Marks Failed";
constexpr const wchar_t* noStoredMarks = L"There are no marks in the database for the current selection";

/// What the open form is about. All of it is read when the form opens, so that typing sends nothing.
struct JournalMarkInHand {
    ClassChoice choice;
    CMarkJournalTests::journalTest test;
    CTerm::markJournalInterval interval;
    CClass::student student;
    PaperRows::Papers papers;                      ///< The test's, or those stored with the mark.
    std::optional<CGrading::gradingScheme> scheme; ///< None when it cannot be read; saving does not need it.
    Parent courses; ///< Of the class, as they were when the list found that the student takes its course.
    std::optional<Parent> clearance; ///< For an Instructor: the class while he still leads it or teaches the course.
    Parent testPapers;               ///< The test, while its papers are those that a new mark shows.
};

/// What a Save of new marks sends, by which it knows itself sent again.
std::vector<std::wstring> sentOf(const CMarkJournalMarks::journalMark& mark)
{
    std::vector<std::wstring> sent{mark.MarkID, mark.EffortRating, mark.Comments};
    for (const auto& paper : mark.test.papers)
        sent.insert(sent.end(), {paper.name, paper.mark});
    return sent;
}

/// Whether the stored mark holds what was typed: the same marks, as numbers, and the same rating and comment.
bool isAsSent(const CMarkJournalMarks::journalMark& stored, const CMarkJournalMarks::journalMark& typed)
{
    return stored.EffortRating == typed.EffortRating && stored.Comments == typed.Comments &&
           std::ranges::equal(stored.test.papers, typed.test.papers,
                              [](const MarkedPaper& one, const MarkedPaper& other) {
                                  return one.name == other.name && toDouble(one.mark) == toDouble(other.mark);
                              });
}

bool checkRowState(const wux::listviewRow& row, std::wstring& error)
{
    const std::wstring exists = existsTextOf(row);
    if (exists == ClassRoll::notEnrolled.text)
        return fail(error, L"The student is not enrolled to the selected course");
    if (exists != ClassRoll::marked.text && exists != ClassRoll::unmarked.text)
        return fail(error, L"The current status of the mark is undetermined");
    return true;
}

/// The test, its interval and the scheme of the class's stream.
bool readAboutTest(JournalMarkInHand& held, std::wstring& error)
{
    CClass::classInfo record;
    CTerm::term term;
    std::wstring schemeID;
    if (!CMarkJournalTests::readMarkJournalTestAsParent(held.test.TestID, held.test, held.testPapers, error) ||
        !CClass::readClass(held.choice.classID, record, error) || !readStreamSchemeId(record, schemeID, error) ||
        !CTerm::readTerm(held.test.TermID, term, error))
        return false;
    if (const auto* interval = intervalWithId(term, held.test.MarkJournalIntervalID))
        held.interval = *interval;
    if (std::wstring ignored; !readStreamScheme(schemeID, held.scheme.emplace(), ignored))
        held.scheme.reset();
    return true;
}

bool startMark(JournalMarkInHand& held, std::wstring& error)
{
    // The list may be out of date, so the table decides. Should it not answer, the insert still refuses a second mark.
    if (Presence presence{};
        CMarkJournalMarks::checkMarkJournalMarkExists(
            journalMarkIdOf(held.choice, held.student.studentID, held.test.TestID), presence, error) &&
        presence == Presence::present)
        return fail(error, L"The mark already exists in the database");
    if (!readAboutTest(held, error))
        return false;
    held.papers = unmarkedPapersOf(held.test);
    return true;
}

bool readStoredMark(JournalMarkInHand& held, std::wstring& error)
{
    CMarkJournalMarks::journalMark mark;
    if (!CMarkJournalMarks::readMarkJournalMark(journalMarkIdOf(held.choice, held.student.studentID, held.test.TestID),
                                                mark, error))
        return false;
    if (mark.MarkID.empty())
        return fail(error, noStoredMarks);
    held.papers = mark.test.papers;
    return readAboutTest(held, error);
}

class JournalMarksForm {
public:
    JournalMarksForm(wux_raw& window, bool isNew)
        : page{window, isNew ? L"Mark Journal - New Marks" : L"Mark Journal - Edit Marks"}, isNew{isNew}
    {
    }

    void open() const;
    void handle(int command) const;

private:
    void show() const;
    void addControls() const;
    void fill() const;
    void editStoredMeanwhile(const Action& action, const PaperRows::Papers& typed, const std::wstring& refusal) const;
    void coursesChangedMeanwhile(const Action& action) const;
    void testChangedMeanwhile(const Action& action, const PaperRows::Papers& typed) const;
    void showResult() const { papers.showTypedResult(held().papers, held().scheme); }
    void save() const;

    JournalMarkInHand& held() const
    {
        auto& [newMark, editedMark] = stateOf(page.window()).working<std::pair<JournalMarkInHand, JournalMarkInHand>>();
        return isNew ? newMark : editedMark;
    }

    const wux::Page page;
    const bool isNew;
    const PaperRows papers{page, id::markPapers, PaperRows::Use::typing};
};

void JournalMarksForm::open() const
{
    const JournalPage journal{page.window()};
    const Action action = journal.begin(capturingFailed);
    const auto selection = journal.requireTest(action);
    const auto row = selection ? journal.students.singleRow(action) : std::nullopt;
    if (!row)
        return;
    JournalMarkInHand opened{.choice = selection->choice, .student = studentOf(*row)};
    opened.test.TestID = selection->testID;
    if (std::wstring error; !checkRowState(*row, error) || !(isNew ? startMark : readStoredMark)(opened, error) ||
                            !CClass::readCoursesAsParent(opened.choice.classID, opened.courses, error) ||
                            !readMarkClearance(stateOf(page.window()), opened.choice.classID, opened.choice.courseText,
                                               opened.clearance, error))
        return action.fail(error);

    held() = std::move(opened);
    show();
}

void JournalMarksForm::show() const
{
    buildOnce(
        page, [form = *this](wux_raw&, int command, void*) { form.handle(command); },
        journalHeader(L"Enter student marks for a Mark Journal"), [this] { addControls(); });
    fill();
    page.show();
}

void JournalMarksForm::addControls() const
{
    const wux::Rect area = contentArea(page);
    const wux::Rect block = area.place({620, area.height()}, 50, 0);
    const wux::onResize half = wux::resize::halfRight;
    const wux::Rect left = block.withWidth(220);
    page.addReadingBlock(left);
    Form about{page, left, half};
    about.addValue(L"Mark Journal Interval", id::marksInterval);
    auto dates = Form::columns(page, about.row({}, 0, 2 * Form::labelHeight), 2, half);
    dates[0].addValue(L"Start Date", id::marksStart);
    dates[1].addValue(L"End Date", id::marksEnd);
    about.addValue(L"Test ID", id::marksTestID);
    about.addValue(L"Test name", id::marksTestName);
    about.addValue(L"Type", id::marksTestType);
    about.addValue(L"Date", id::marksTestDate);

    page.addHairLine({.rect = left.rightOf(1, margin).withHeight(420), .resize = half});
    Form form{page, left.rightOf(380, 2 * margin + 1), half};
    auto termAndClass = Form::columns(page, form.row({}, 0, 2 * Form::labelHeight), 2, half);
    termAndClass[0].addValue(L"Term", id::marksTerm);
    termAndClass[1].addValue(L"Class", id::marksClass);
    form.addValue(L"Course", id::marksCourse);
    form.addValue(L"Student", id::marksStudent);
    papers.add(form);
    form.addSubmit({.id = id::saveMarks, .caption = L"Save", .tooltip = L"Add Marks to database"}, id::marksProgress);
}

void JournalMarksForm::fill() const
{
    const auto& [choice, test, interval, student, shownPapers, scheme, courses, clearance, testPapers] = held();
    page.setText(id::marksInterval, interval.intervalName);
    page.setText(id::marksStart, interval.startDate);
    page.setText(id::marksEnd, interval.endDate);
    page.setText(id::marksTestID, test.TestID);
    page.setText(id::marksTestName, test.Name);
    page.setText(id::marksTestType, test.Type);
    page.setText(id::marksTestDate, test.Date);
    page.setText(id::marksTerm, choice.termID);
    page.setText(id::marksCourse, choice.courseText);
    page.setText(id::marksClass, choice.classID);
    page.setText(id::marksStudent, studentLabel(student));
    papers.show(shownPapers);
    showResult();
}

void JournalMarksForm::save() const
{
    const Action action{page, capturingFailed, {id::saveMarks, backId}};
    const auto& [choice, test, interval, student, shownPapers, scheme, courses, clearance, testPapers] = held();
    CMarkJournalMarks::journalMark mark{.MarkID = journalMarkIdOf(choice, student.studentID, test.TestID),
                                        .Term = choice.termID,
                                        .StudentID = student.studentID,
                                        .ClassID = choice.classID,
                                        .Course = textInParentheses(choice.courseText),
                                        .test = {test.TestID, shownPapers}};
    std::wstring author, error;
    if (!action.check(!test.TestID.empty(), L"Test information missing") ||
        !action.check(!choice.termID.empty(), L"Term information missing") ||
        !action.check(!choice.classID.empty(), L"Class information missing") ||
        !action.check(!mark.Course.empty(), L"Course information missing") ||
        !action.check(!student.studentID.empty(), L"Student information missing"))
        return;
    if (!papers.readTypedMarks(mark.test.papers, error) || !readAuthor(stateOf(page.window()), author, error))
        return action.fail(error);
    mark.CreatedBy = mark.ModifiedBy = author;
    mark.DateCreated = mark.DateModified = currentTimeStampText();

    const ProgressBar progress{page, id::marksProgress};
    // An edit stores only while the mark and all that it belongs to exist, and says which has gone.
    CMarkJournalMarks::journalMark opened = mark;
    opened.test.papers = shownPapers;
    bool storedMeanwhile = false;
    EditClash<CMarkJournalMarks::journalMark> clash;
    // The clearance comes first, so that a refusal for it is not taken for a change of the courses alone. An edit
    // is made only while the class still lists the student, as the list showed him, and he takes the course.
    Parents besides;
    if (clearance)
        besides.push_back(*clearance);
    if (isNew)
        besides.insert(besides.end(), {testPapers, courses});
    else
        besides.insert(besides.end(), {CClass::placeOf(mark.StudentID, mark.ClassID), courses});
    const ResentSave resent{page.window(), L"Mark Journal New Marks", sentOf(mark)};
    const auto store = [&](Sending, std::wstring& refusal) {
        return isNew ? CMarkJournalMarks::insertMarkJournalMark(mark, progress, refusal, &storedMeanwhile, besides)
                     : CMarkJournalMarks::updateMarkJournalMark(opened, mark, progress, refusal, &clash, besides);
    };
    // This form's own Save, sent again after its reply was lost, finds what it sent: it was saved.
    const auto isOwnResend = [&] {
        CMarkJournalMarks::journalMark stored;
        std::wstring unread;
        return storedMeanwhile && resent.sending() == Sending::again &&
               CMarkJournalMarks::readMarkJournalMark(mark.MarkID, stored, unread) && isAsSent(stored, mark);
    };
    if (!(isNew ? resent.run(store, error) : store(Sending::first, error)) && !isOwnResend()) {
        if (storedMeanwhile)
            return editStoredMeanwhile(action, mark.test.papers, error);
        if (clearance && error == clearance->gone)
            return action.fail(error);
        if (isNew && error == testPapers.gone)
            return testChangedMeanwhile(action, mark.test.papers);
        if (error == held().courses.gone)
            return coursesChangedMeanwhile(action);
        // The form keeps what was typed, and a second Save stores it over the marks that the other user stored.
        if (!clash.fields.empty()) {
            std::vector<ChangedField> changed;
            for (std::size_t index = 0; index < shownPapers.size(); ++index)
                if (const auto& now = clash.stored.test.papers[index]; now.mark != shownPapers[index].mark)
                    changed.push_back({now.name + L" mark", numberAsShown(now.mark)});
            error = fieldsChangedMeanwhileText(changed,
                                               L"The Mark of " + student.studentID + L" in the Test " + test.TestID);
            held().papers = clash.stored.test.papers;
        }
        return action.fail(error);
    }
    const Message done{L"Marks Saved", isNew ? L"The marks have been saved successfully!"
                                             : L"The marks have been changed successfully!"};
    if (std::wstring readError; !JournalPage{page.window()}.showMarksOf({choice, test.TestID}, readError)) {
        page.leave();
        return showSavedNotShown(page.window(), done, readError);
    }
    showSuccess(page.window(), done);
    page.leave();
}

/// Another user changed the test's papers while this form was open: the form shows them as they are now, with the
/// marks typed for the papers that it still has, and a Save then stores the marks under those.
void JournalMarksForm::testChangedMeanwhile(const Action& action, const PaperRows::Papers& typed) const
{
    JournalMarkInHand& form = held();
    if (std::wstring error;
        !CMarkJournalTests::readMarkJournalTestAsParent(form.test.TestID, form.test, form.testPapers, error))
        return action.fail(error);
    form.papers = unmarkedPapersOf(form.test);
    std::vector<std::wstring> outOf;
    for (auto& paper : form.papers) {
        if (const auto was = std::ranges::find(typed, paper.name, &MarkedPaper::name); was != typed.end())
            paper.mark = was->mark;
        outOf.push_back(paper.name + L" is out of " + numberAsShown(paper.total));
    }
    fill();
    action.fail(L"The Papers of the Test " + form.test.Name + L" (" + form.test.TestID +
                L") were changed by another user meanwhile: " +
                (outOf.empty() ? L"it has none now" : join(outOf, L", ")) +
                L". Nothing is saved: please check the marks and Save again.");
}

/// Another user changed the class's courses while this form was open: the form keeps what was typed, and looks again
/// whether the student takes the course, which a Save then holds to.
void JournalMarksForm::coursesChangedMeanwhile(const Action& action) const
{
    const std::wstring changed =
        L"The Courses of the Class " + held().choice.classID + L" were changed by another user meanwhile. ";
    CClass::classInfo record;
    std::wstring error;
    if (!CClass::readCoursesAsParent(held().choice.classID, held().courses, error) ||
        !readMarkClearance(stateOf(page.window()), held().choice.classID, held().choice.courseText, held().clearance,
                           error) ||
        !CClass::readClass(held().choice.classID, record, error))
        return action.fail(changed + error);
    action.fail(changed + (takesCourse(record, held().choice.courseText, held().student.studentID)
                               ? L"The student still takes the course: Save again to store the marks."
                               : L"The student is not enrolled to the selected course"));
}

/// Another user stored the student's mark while this form was open. It opens for Edit Marks instead, on the mark as
/// they stored it, and keeps the marks that this user typed: a Save then writes them as an edit of their mark.
void JournalMarksForm::editStoredMeanwhile(const Action& action, const PaperRows::Papers& typed,
                                           const std::wstring& refusal) const
{
    JournalMarkInHand stored = held();
    std::wstring error;
    if (!readStoredMark(stored, error))
        return action.fail(refusal);
    const JournalMarksForm edit{page.window(), false};
    page.leave(); // so that the edit goes back where this form came from
    edit.held() = std::move(stored);
    edit.show();
    const auto samePaper = [](const MarkedPaper& one, const MarkedPaper& other) {
        return one.name == other.name && toDouble(one.total) == toDouble(other.total);
    };
    if (std::ranges::equal(typed, edit.held().papers, samePaper)) {
        edit.papers.show(typed);
        edit.showResult();
    }
    action.fail(refusal + L". Edit Marks shows it with what you typed: Save to store your marks in its place.");
}

void JournalMarksForm::handle(int command) const
{
    if (command == id::saveMarks)
        save();
    else if (papers.owns(command))
        showResult();
}

} // namespace

void openNewJournalMarks(wux_raw& window)
{
    JournalMarksForm{window, true}.open();
}

void openEditJournalMarks(wux_raw& window)
{
    JournalMarksForm{window, false}.open();
}
