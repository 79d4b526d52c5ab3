/*
 * Shows a student's overall marks and term comments to class instructors and the head, and
 * auto-fills the head's comments. The data narrows step by step: a chosen year updates the
 * chooser, a term and class list the students, and a selected student fills the pane. Each of
 * these steps clears what depends on it before it reads, so a failed read leaves blanks and not
 * another class's figures. The tab is a handle: the grading scheme found when a class is chosen
 * waits in the application state until figures are computed.
 */
#include "Trelna/pages/marks/comments_tab.h"

#include "Trelna/pages/common/result_rows.h"

#include <algorithm>
#include <set>

namespace id = marksId;

namespace {

// Disabled while an action of this tab runs, so that the choice cannot change between reading it
// and showing its result.
const std::vector<int> tabControls{id::commentsYear, id::commentsTerm, id::commentsClass};

// Kept as working state: termOrClassChosen writes it and figureRules reads it, so a class has to
// be chosen before any figures are computed.
struct CommentedClass {
    std::wstring termCommentsGradingScheme; ///< That of the class's stream.
};

// The role is read when the tab is built. Administrators and the head get five entries; other
// users get three, without the two for the Head's comment.
std::vector<wux::contextMenuItem> menuFor(const CAppState& state)
{
    std::vector<wux::contextMenuItem> menu{{id::viewOverall, L"View Student's Overall Marks", icon::menuView}};
    if (state.userIs(userPosition::administrator) || state.userIs(userPosition::head)) {
        menu.push_back({id::commentAsHead, L"Head's comment", icon::menuEdit});
        menu.push_back({id::autoFill, L"Auto-fill Head's comment", icon::menuEdit});
    }
    menu.push_back({id::commentAsInstructor, L"Class Instructor's comment", icon::menuEdit});
    menu.push_back({id::viewCommentedStudent, L"View Student", icon::menuView});
    return menu;
}

bool confirmAutoFill(wux_raw& window, std::size_t count)
{
    // One student reads as "the selected student?", three as "the selected 3 students?".
    return confirm(window, {L"Auto-Fill Comments",
                            L"Are you sure you would like to auto-fill the Head's comments for the selected " +
                                (count == 1 ? L"student" : counted(count, L"student")) + L"?"});
}

/// The student's row. One that is not stored yet comes with its key filled in.
bool readTermCommentsOf(const OverallMarks& overall, TermComments& comments, bool& stored, std::wstring& error)
{
    const std::wstring& studentID = overall.student.studentID;
    const std::wstring markID = makeTermCommentsId(overall.termID, studentID, overall.classID);
    std::vector<TermComments> rows;
    if (!CStudentTermMarkComments::readTermCommentsOfStudentInClass(studentID, overall.classID, rows, error))
        return false;
    // The query names no term, so the rows may cover several. The key includes the term and picks
    // the right row.
    const auto row = std::ranges::find(rows, markID, &TermComments::MarkID);
    stored = row != rows.end();
    // A new record has its key, term, student and class set and its comments empty, so it can be
    // shown like a stored one; `stored` tells the two apart.
    comments = stored ? *row : TermComments{markID, overall.termID, studentID, overall.classID};
    return true;
}

} // namespace

// Members are built in the order in which the class declares them. The page has to stay first
// there, because the chooser, the list and the pane are built on it.
CommentsTab::CommentsTab(wux_raw& window)
    : page{manageMarks(window)}, chooser{page, {id::commentsYear, id::commentsTerm, id::commentsClass}},
      students{page, {id::commentsList, id::commentsCount, id::autoFillBar, id::autoFillPercent}}, pane{page,
                                                                                                        id::overall}
{
}

// An administrator, being neither instructor nor head, gets the joint caption. openManageMarks
// selects the tab by this text, so it has to be the one that add gives to addTab.
std::wstring CommentsTab::caption() const
{
    const CAppState& state = stateOf(page.window());
    if (state.userIs(userPosition::instructor))
        return L"Class Instructor";
    return state.userIs(userPosition::head) ? L"Head" : L"Class Instructor/Head";
}

void CommentsTab::add(wux::Rect area) const
{
    page.addTab(caption(), L"Comment on marks as a class teacher/head");
    TabLayout layout{page, area};
    chooser.add(layout.chooser[0], layout.chooser[1]);
    students.add(layout.listArea(), menuFor(stateOf(page.window())));

    // The two saved comments take their height off the bottom of the marks, so that both blocks
    // together fill the layout's pane.
    constexpr int commentsHeight = 2 * savedCommentHeight;
    const wux::Rect marks = layout.pane.withHeight(layout.pane.height() - commentsHeight);
    pane.add(marks, TabLayout::paneResize);
    Form comments{page, marks.below(commentsHeight), TabLayout::paneResize + wux::resize::down};
    addSavedComment(page, comments, id::instructorComment, id::instructorSaved);
    addSavedComment(page, comments, id::headComment, id::headSaved);
    clearPane();
}

void CommentsTab::clearPane() const
{
    pane.hide();
    for (const int text : {id::instructorComment, id::instructorSaved, id::headComment, id::headSaved})
        page.setText(text, {});
}

Action CommentsTab::begin(std::wstring failureTitle) const
{
    return {page, std::move(failureTitle), tabControls};
}

TermFigureRules CommentsTab::figureRules() const
{
    CAppState& state = stateOf(page.window());
    return {state.working<CommentedClass>().termCommentsGradingScheme, state.forceAveraging};
}

void CommentsTab::yearChosen() const
{
    const Action action = begin(L"Reading Terms Failed");
    students.clear();
    clearPane();
    // The notice is for instructors alone: to them an empty result means that they lead no class
    // in that year.
    if (chooser.listYear(action, ClassChooser::Offer::led) == 0u &&
        stateOf(page.window()).userIs(userPosition::instructor))
        page.window().notX({.title = L"No Classes Found",
                            .text = L"There is no Class in the year " + chooser.choice().year +
                                    L" within which you're a Class Instructor",
                            .icon = icon::attention});
}

void CommentsTab::termOrClassChosen() const
{
    const Action action = begin(L"Reading Class Failed");
    students.clear();
    clearPane();
    // With no class chosen yet this ends quietly, leaving the list and the pane cleared, and does
    // not go through require.
    const auto choice = chooser.choice().classID.empty() ? std::nullopt : chooser.require(action);
    if (!choice)
        return;
    CClass::classInfo record;
    // The order matters: the scheme is looked up from the record that the first read fills. It
    // goes straight into the working state, where figureRules finds it later.
    if (std::wstring error;
        !CClass::readClassForTerm(choice->classID, choice->termID, record, error) ||
        !readStreamSchemeId(record, stateOf(page.window()).working<CommentedClass>().termCommentsGradingScheme, error))
        return action.fail(error);
    // The students are listed before their marks are counted, so a failure to read the marks costs
    // the counts and not the list.
    students.fill(record.students);
    countMarks(*choice, record);
}

/// Writes "9 of 10" beside each student. The cells stay empty when the marks cannot be read.
void CommentsTab::countMarks(const ClassChoice& choice, const CClass::classInfo& record) const
{
    std::vector<CMarks::mark> marks;
    if (std::wstring ignored; !CMarks::readMarksOfTerm(choice.termID, {choice.classID}, marks, ignored))
        return;
    // With the keys in a set, the class's marks are read once and each course is then looked up
    // without another request.
    std::set<std::wstring> markIDs;
    for (const auto& mark : marks)
        markIDs.insert(mark.MarkID);

    students.setExists([&](const std::wstring& studentID) {
        const auto courses = coursesOfStudent(record, studentID);
        // The key takes term, course text, student and class in the same order as markIdOf. If the
        // two differed, stored marks would not be counted.
        const auto existing = std::ranges::count_if(courses, [&](const CClass::course& course) {
            return markIDs.contains(makeMarkId(choice.termID, course.courseText, studentID, choice.classID));
        });
        // Green needs a mark for every course: 9 of 10 is red and 10 of 10 green. A student
        // without courses shows 0 of 0 in green.
        return ClassRoll::Exists{std::to_wstring(existing) + L" of " + std::to_wstring(courses.size()),
                                 existing == std::ssize(courses) ? CAppState::clrGreen : CAppState::clrRed};
    });
}

void CommentsTab::showSelectedStudent() const
{
    loadSelectedStudent(begin(L"Reading Marks Failed"));
}

// Failures are reported through the caller's action, under its title, and the empty result tells
// the caller to stop.
std::optional<CommentsTab::Shown> CommentsTab::loadSelectedStudent(const Action& action) const
{
    clearPane();
    const auto choice = chooser.require(action);
    const auto row = choice ? students.singleRow(action) : std::nullopt;
    if (!row)
        return std::nullopt;

    CClass::classInfo record;
    ClassTermRecords records;
    OverallMarks overall;
    TermComments comments;
    bool stored = false;
    // Each step needs the one before: the class leads to the term's records, these give the
    // overall marks, and those carry the student, term and class by which the comments are found.
    // Nothing is shown until the last step succeeds, so marks never appear without their comments.
    if (std::wstring error; !CClass::readClass(choice->classID, record, error) ||
                            !readClassTermRecords(record, choice->termID, records, error) ||
                            !computeOverallMarks(studentOf(*row), records, figureRules(), overall, error) ||
                            !readTermCommentsOf(overall, comments, stored, error))
        return action.refuse(error);

    pane.show(overall);
    page.setText(id::instructorComment, comments.ClassInstructorComments);
    page.setText(id::instructorSaved,
                 lastSavedLine(L"Class Instructor Comments last saved by: ", comments.ClassInstructorModifiedBy,
                               comments.ClassInstructorDateModified));
    page.setText(id::headComment, comments.SchoolHeadComments);
    page.setText(id::headSaved, lastSavedLine(L"Head Comments last saved by: ", comments.SchoolHeadModifiedBy,
                                              comments.SchoolHeadDateModified));
    // Moved only now, since the controls above are filled from both records.
    return Shown{std::move(overall), std::move(comments), stored};
}

void CommentsTab::autoFillHeadComments() const
{
    const Action action = begin(L"Auto-Filling Comments Failed");
    const auto choice = chooser.require(action);
    if (!choice)
        return;
    CClass::classInfo record;
    CStreamAutoFillComments::entry entry;
    std::wstring author, error;
    if (!CClass::readClassForTerm(choice->classID, choice->termID, record, error) ||
        !CStreamAutoFillComments::readStreamAutoFillComments(record.stream, entry, error))
        return action.fail(error);
    // A stream without these comments stops here, before the user is asked to confirm anything.
    if (entry.autoFillComments.empty())
        return action.fail(L"Head auto-fill comments have not been set for " + record.stream);
    const auto studentIDs = someKeys(action, id::commentsList, L"Student");
    if (studentIDs.empty() || !confirmAutoFill(page.window(), studentIDs.size()))
        return;

    // Holds references, so it uses the author and error as they are when it runs, not as they are
    // here.
    const auto fill = [&](const Progress& progress) {
        // The leading :: picks the free function. The plain name would find this method, which
        // takes no arguments.
        return ::autoFillHeadComments(studentIDs, record, author, entry, choice->termID, figureRules(), progress,
                                      error);
    };
    // readAuthor has to come first: the fill started on its right passes on the author that it
    // reads.
    if (!readAuthor(stateOf(page.window()), author, error) || !students.runWithProgress(fill))
        return action.fail(error);
    notifySuccess(page.window(), {L"Comments Auto-filled",
                                  L"Head comments for " + counted(studentIDs.size(), L"student") +
                                      L" have been auto-filled successfully! It is highly recommended that you review "
                                      L"these comments and edit where necessary."});
}

void CommentsTab::viewStudent() const
{
    students.viewStudent(tabControls);
}
