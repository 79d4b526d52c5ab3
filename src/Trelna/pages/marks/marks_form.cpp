#include "Trelna/pages/marks/marks_form.h"

#include "Trelna/pages/common/course_pane.h"
#include "Trelna/pages/common/mark_rules.h"
#include "Trelna/pages/common/resent_save.h"
#include "Trelna/pages/marks/course_marks.h"
#include "Trelna/pages/marks/marks_tab.h"
#include "platform/system/failure.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"

#include <algorithm>

namespace id = marksId;

namespace {

constexpr const wchar_t* capturingFailed = L"Capturing Marks Failed";
constexpr const wchar_t* noStoredMarks = L"There are no marks in the database for the current selection";

/// What the open form is about. All of it is read when the form opens, so that typing sends nothing and a Save
/// sends no more than it writes.
struct MarkInHand {
    ClassChoice choice;
    CClass::student student;
    CMarks::mark mark;
    std::vector<MarkedPaper> slots;                ///< Of the stored row that an edited mark was read from.
    std::optional<CGrading::gradingScheme> scheme; ///< None when it cannot be read; saving does not need it.
    CClass::classDetails ofClass;                  ///< What a new row copies from its class.
    Parent courses; ///< Of the class, as they were when the form found that the student takes its course.
    Parent papers;  ///< Of the course, while they are those that a new mark shows.
    std::optional<Parent> clearance;    ///< For an Instructor: the class while he still leads it or teaches the course.
    std::optional<std::wstring> author; ///< None when it could not be read; the Save reads it then.
};

std::wstring effortRatingText(int rating)
{
    return rating > 0 ? std::to_wstring(rating) : L"";
}

/// An effort rating as the form shows it: "3 stars", "no stars".
std::wstring starsText(int rating)
{
    return rating > 0 ? counted(static_cast<std::size_t>(rating), L"star") : L"no stars";
}

/// What a Save of new marks sends, by which it knows itself sent again.
std::vector<std::wstring> sentOf(const CMarks::mark& mark)
{
    std::vector<std::wstring> sent{mark.MarkID, mark.EffortRating, mark.Comments};
    for (const auto& paper : mark.course.papers)
        sent.insert(sent.end(), {paper.name, paper.mark});
    return sent;
}

/// Whether the stored mark holds what was typed: the same rating, comment and marks, as numbers.
bool isAsSent(const CMarks::mark& stored, const CMarks::mark& typed)
{
    const auto typedPapers = soundPapers(typed.course.papers);
    return stored.EffortRating == typed.EffortRating && stored.Comments == typed.Comments &&
           std::ranges::equal(stored.course.papers, typedPapers, [](const MarkedPaper& one, const MarkedPaper& other) {
               return one.name == other.name && toDouble(one.mark) == toDouble(other.mark);
           });
}

bool readScheme(MarkInHand& held, std::wstring& error)
{
    CClass::classInfo record;
    std::wstring schemeID;
    if (!CClass::readClass(held.choice.classID, record, error) || !readStreamSchemeId(record, schemeID, error))
        return false;
    held.ofClass = CClass::detailsOf(record);
    if (std::wstring ignored; !readSchemeOfCourse(held.choice.courseText, schemeID, held.scheme.emplace(), ignored))
        held.scheme.reset();
    return true;
}

bool startMark(const ClassChoice& choice, const wux::listviewRow& row, MarkInHand& held, std::wstring& error)
{
    if (existsTextOf(row) == MarksTab::undetermined.text)
        return fail(error, L"The current status of the mark is undetermined");
    if (existsTextOf(row) == MarksTab::notEnrolled.text)
        return fail(error, L"The student is not enrolled to the selected course");

    // The list may be out of date, so the table decides. Should it not answer, the insert still refuses a second mark.
    const std::wstring studentID = studentOf(row).studentID;
    if (Presence presence{};
        CMarks::checkMarkExists(markIdOf(choice, studentID), presence, error) && presence == Presence::present)
        return fail(error, L"The mark already exists in the database");

    CCourse::course course;
    if (!CCourse::readCourseAsParent(textInParentheses(choice.courseText), course, held.papers, error))
        return false;
    held.mark = newMark(choice, studentID, unmarkedPapersOf(course));
    return true;
}

/// Whether the class as stored now gives the student the course, and its courses as what a new mark needs.
bool readCourseTaken(MarkInHand& held, bool& taken, std::wstring& error)
{
    CClass::classInfo record;
    if (!CClass::readCoursesAsParent(held.choice.classID, held.courses, error) ||
        !CClass::readClass(held.choice.classID, record, error))
        return false;
    taken = takesCourse(record, held.choice.courseText, held.student.studentID);
    return true;
}

bool readClearance(const CAppState& state, MarkInHand& held, std::wstring& error)
{
    return readMarkClearance(state, held.choice.classID, held.choice.courseText, held.clearance, error);
}

bool readStoredMark(const ClassChoice& choice, const wux::listviewRow& row, MarkInHand& held, std::wstring& error)
{
    return readMarkOf(choice, studentOf(row).studentID, held.mark, held.slots, error) &&
           (!held.mark.MarkID.empty() || fail(error, noStoredMarks));
}

/// The values of `stored`, which are those of `opened` but where another user changed one that this user changed too,
/// as the form shows them.
std::vector<ChangedField> changedFields(const CMarks::mark& opened, const CMarks::mark& stored)
{
    std::vector<ChangedField> changed;
    for (std::size_t paper = 0; paper < opened.course.papers.size() && paper < stored.course.papers.size(); ++paper)
        if (const MarkedPaper& now = stored.course.papers[paper]; now.mark != opened.course.papers[paper].mark)
            changed.push_back({now.name + L" mark", numberAsShown(now.mark)});
    if (stored.EffortRating != opened.EffortRating)
        changed.push_back({L"Effort rating", starsText(toInt(stored.EffortRating))});
    if (stored.Comments != opened.Comments)
        changed.push_back({L"Comment", stored.Comments});
    return changed;
}

class MarksForm {
public:
    MarksForm(wux_raw& window, bool isNew) : page{window, isNew ? L"New Marks" : L"Edit Marks"}, isNew{isNew} {}

    void open() const;
    void handle(int command) const;

private:
    void addControls() const;
    void show(const CommentBox::Presets& presets) const;
    void fill(const CommentBox::Presets& presets) const;
    void showResult() const { papers.showTypedResult(held().mark.course.papers, held().scheme); }
    void save() const;
    void showSaved(const Action& action, const CMarks::mark& saved) const;
    void editStoredMeanwhile(const Action& action, const CMarks::mark& typed, const std::wstring& refusal) const;
    void coursesChangedMeanwhile(const Action& action) const;
    void papersChangedMeanwhile(const Action& action, const CMarks::mark& typed) const;
    void showTyped(const CMarks::mark& typed, const CommentBox::Presets& presets) const;

    MarkInHand& held() const { return stateOf(page.window()).working<MarkInHand>(); }

    const wux::Page page;
    const bool isNew;
    const PaperRows papers{page, id::papers, PaperRows::Use::typing};
    const CommentBox comment{page, id::comment};
};

void MarksForm::open() const
{
    const MarksTab tab{page.window()};
    const Action action = tab.begin(isNew ? capturingFailed : L"Editing Marks Failed");
    const auto choice = tab.chooser.require(action);
    const auto row = choice ? tab.students.singleRow(action) : std::nullopt;
    if (!row)
        return;
    MarkInHand opened{*choice, studentOf(*row)};
    if (std::wstring error;
        !(isNew ? startMark(*choice, *row, opened, error) : readStoredMark(*choice, *row, opened, error)) ||
        !readScheme(opened, error) || (isNew && !CClass::readCoursesAsParent(choice->classID, opened.courses, error)) ||
        !readClearance(stateOf(page.window()), opened, error))
        return action.fail(error);
    const auto presets = CommentBox::readPresets(action);
    if (!presets)
        return;
    if (std::wstring author, ignored; readAuthor(stateOf(page.window()), author, ignored))
        opened.author = std::move(author);

    held() = std::move(opened);
    show(*presets);
}

void MarksForm::show(const CommentBox::Presets& presets) const
{
    buildOnce(
        page, [form = *this](wux_raw&, int command, void*) { form.handle(command); },
        marksHeader(isNew ? L"Enter student marks" : L"Make changes to student marks"), [this] { addControls(); });
    fill(presets);
    page.show();
}

void MarksForm::addControls() const
{
    const wux::Rect left = contentArea(page).withWidth(280);
    Form about{page, left};
    about.addValue(L"Term", id::formTerm);
    about.addValue(L"Course", id::formCourse);
    about.addValue(L"Class", id::formClass);
    about.addValue(L"Student", id::formStudent, 2);

    page.addHairLine({.rect = left.rightOf(1, margin), .resize = wux::resize::taller});
    Form form{page, left.rightOf(420, 2 * margin)};
    papers.add(form, {.id = id::effort, .tooltip = L"Select the student's effort rating for this Course"});
    comment.add(form);
    form.addSubmit({.id = id::save, .caption = L"Save", .tooltip = L"Add Marks to database"}, id::progress);
}

void MarksForm::fill(const CommentBox::Presets& presets) const
{
    const ClassChoice& choice = held().choice;
    const CMarks::mark& mark = held().mark;
    page.setText(id::formTerm, choice.termID);
    page.setText(id::formCourse, choice.courseText);
    page.setText(id::formClass, choice.classID);
    page.setText(id::formStudent, studentLabel(held().student));
    papers.show(mark.course.papers);
    showResult();
    page.setStarRating(id::effort, toInt(mark.EffortRating));
    if (isNew)
        comment.startEmpty(presets);
    else
        comment.startWith(mark.Comments, presets);
}

void MarksForm::save() const
{
    const Action action{page, isNew ? capturingFailed : L"Updating Marks Failed", {id::save, backId}};
    CMarks::mark mark = held().mark;
    mark.Comments = comment.text();
    mark.EffortRating = effortRatingText(page.starRating(id::effort));
    std::wstring author = held().author.value_or(L"");
    std::wstring error;
    if (!papers.readTypedMarks(mark.course.papers, error) ||
        (!held().author && !readAuthor(stateOf(page.window()), author, error)))
        return action.fail(error);
    stampMark(mark, author, isNew);

    const ProgressBar progress{page, id::progress};
    bool storedMeanwhile = false;
    EditClash<CMarks::mark> clash;
    // The clearance comes first, so that a refusal for it is not taken for a change of the courses alone. An edit
    // is made only while the class still lists the student, as the list showed him.
    Parents besides;
    if (held().clearance)
        besides.push_back(*held().clearance);
    if (isNew)
        besides.insert(besides.end(), {held().papers, held().courses});
    else
        besides.push_back(CClass::placeOf(mark.StudentID, mark.ClassID));
    const ResentSave resent{page.window(), L"New Marks", sentOf(mark)};
    const auto store = [&](Sending, std::wstring& refusal) {
        return isNew ? CMarks::insertMarksOfClass(mark, held().ofClass, progress, refusal, &storedMeanwhile, besides)
                     : CMarks::saveMarkChanges(held().mark, mark, held().slots, progress, refusal, &clash, besides);
    };
    if (!(isNew ? resent.run(store, error) : store(Sending::first, error))) {
        // This form's own Save, sent again after its reply was lost, finds what it sent: it was saved.
        std::wstring unread;
        if (CMarks::mark stored; storedMeanwhile && resent.sending() == Sending::again &&
                                 readMarkOf(held().choice, mark.StudentID, stored, unread) && isAsSent(stored, mark))
            return showSaved(action, stored);
        if (storedMeanwhile)
            return editStoredMeanwhile(action, mark, error);
        if (held().clearance && error == held().clearance->gone)
            return action.fail(error);
        if (isNew && error == held().papers.gone)
            return papersChangedMeanwhile(action, mark);
        if (isNew && error == held().courses.gone)
            return coursesChangedMeanwhile(action);
        // The form keeps what was typed, and a second Save stores it over what the other user stored.
        if (!clash.fields.empty()) {
            error = fieldsChangedMeanwhileText(changedFields(held().mark, clash.stored),
                                               L"The Mark of " + mark.StudentID + L" in " + held().choice.courseText);
            held().mark = std::move(clash.stored);
        }
        return action.fail(error);
    }
    showSaved(action, mark);
}

void MarksForm::showSaved(const Action&, const CMarks::mark& saved) const
{
    // Written: the list comes back at once, and is drawn while its refresh is read. Without the refresh the form
    // stays, as it does when the marks cannot be stored.
    const Message done{L"Marks Saved", L"The marks have been saved successfully!"};
    page.leave();
    if (std::wstring error; !MarksTab{page.window()}.showSaved(held().choice, saved, held().scheme, error))
        return showSavedNotShown(page.window(), done, error);
    notifySuccess(page.window(), done);
}

/// Another user changed the course's papers while this form was open: the form shows them as they are now, with the
/// marks typed for the papers that it still has, and a Save then stores the marks under those.
void MarksForm::papersChangedMeanwhile(const Action& action, const CMarks::mark& typed) const
{
    CCourse::course course;
    if (std::wstring error;
        !CCourse::readCourseAsParent(textInParentheses(held().choice.courseText), course, held().papers, error))
        return action.fail(error);
    auto papersNow = unmarkedPapersOf(course);
    std::vector<std::wstring> outOf;
    for (auto& paper : papersNow) {
        if (const auto was = std::ranges::find(typed.course.papers, paper.name, &MarkedPaper::name);
            was != typed.course.papers.end())
            paper.mark = was->mark;
        outOf.push_back(paper.name + L" is out of " + numberAsShown(paper.total));
    }
    held().mark.course.papers = papersNow;
    papers.show(papersNow);
    showResult();
    action.fail(L"The Papers of the Course " + held().choice.courseText + L" were changed by another user meanwhile: " +
                (outOf.empty() ? L"it has none now" : join(outOf, L", ")) +
                L". Nothing is saved: please check the marks and Save again.");
}

/// Another user changed the class's courses while this form was open: the form keeps what was typed, and looks again
/// whether the student takes the course, which a Save then holds to.
void MarksForm::coursesChangedMeanwhile(const Action& action) const
{
    const std::wstring changed =
        L"The Courses of the Class " + held().choice.classID + L" were changed by another user meanwhile. ";
    bool taken = false;
    if (std::wstring error;
        !readCourseTaken(held(), taken, error) || !readClearance(stateOf(page.window()), held(), error))
        return action.fail(changed + error);
    action.fail(changed + (taken ? L"The student still takes the course: Save again to store the marks."
                                 : L"The student is not enrolled to the selected course"));
}

/// Another user stored the student's mark while this form was open. It opens for Edit Marks instead, on the mark as
/// they stored it, and keeps what this user typed: a Save then writes that as an edit of their mark.
void MarksForm::editStoredMeanwhile(const Action& action, const CMarks::mark& typed, const std::wstring& refusal) const
{
    MarkInHand stored{held().choice, held().student};
    stored.scheme = held().scheme;
    stored.ofClass = held().ofClass;
    stored.author = held().author;
    stored.clearance = held().clearance; // the edit rests on the Instructor's clearance as the new mark did
    std::wstring error;
    if (!readMarkOf(stored.choice, typed.StudentID, stored.mark, stored.slots, error) || stored.mark.MarkID.empty())
        return action.fail(refusal);
    const auto presets = CommentBox::readPresets(action);
    if (!presets)
        return action.fail(refusal);
    const MarksForm edit{page.window(), false};
    page.leave(); // so that the edit goes back where this form came from
    edit.held() = std::move(stored);
    edit.show(*presets);
    edit.showTyped(typed, *presets);
    action.fail(refusal + L". Edit Marks shows it with what you typed: Save to store your marks in its place.");
}

/// The typed marks where the stored mark has the same papers, and the comment and the effort rating.
void MarksForm::showTyped(const CMarks::mark& typed, const CommentBox::Presets& presets) const
{
    const auto samePaper = [](const MarkedPaper& one, const MarkedPaper& other) {
        return one.name == other.name && toDouble(one.total) == toDouble(other.total);
    };
    if (std::ranges::equal(typed.course.papers, held().mark.course.papers, samePaper))
        papers.show(typed.course.papers);
    page.setStarRating(id::effort, toInt(typed.EffortRating));
    comment.startWith(typed.Comments, presets);
    showResult();
}

void MarksForm::handle(int command) const
{
    if (command == id::save)
        save();
    else if (papers.owns(command))
        showResult();
    else if (comment.owns(command))
        comment.update();
}

} // namespace

void openNewMarks(wux_raw& window)
{
    MarksForm{window, true}.open();
}

void openEditMarks(wux_raw& window)
{
    MarksForm{window, false}.open();
}
