/*
 * Runs the tab on which an Instructor picks a year, term, class and course, lists the class's
 * students and shows or deletes their marks. Choosing a class or term refills the list, choosing a
 * course fills the "Exists" column, and a single selected row brings up its mark in the details
 * pane. The methods are const because what changes lives in the window: in its controls, and in a
 * ListedClass among its working state. listStudents writes that record and showMark grades by it,
 * so a class has to be listed before a mark can be shown without a scheme of its own.
 */
#include "Trelna/pages/marks/marks_tab.h"

#include "Trelna/pages/common/mark_deletion.h"
#include "Trelna/pages/common/mark_rules.h"
#include "Trelna/pages/common/result_rows.h"
#include "Trelna/pages/marks/course_marks.h"
#include "platform/system/numbers.h"

#include <algorithm>

namespace id = marksId;

namespace {

const std::vector<int> tabControls{id::year, id::term,   id::classBox,       id::course,     id::add,
                                   id::edit, id::remove, id::exportTemplate, id::importMarks};

// Kept with the window and not in MarksTab, since the import and export commands each construct a
// tab of their own and a field would not carry over between them.
struct ListedClass {
    std::wstring manageMarksGradingScheme; ///< That of the class's stream.
};

/// The students of the course where only some of the class take it; none where all do.
std::vector<CClass::student> takersOf(const std::vector<CClass::studentCourse>& studentCourses,
                                      const std::wstring& courseText)
{
    // Matched on the full course text, as the chooser gives it. A course without an entry yields
    // an empty list, which existsRule takes to mean that the whole class is enrolled.
    const auto chosen = std::ranges::find(studentCourses, courseText,
                                          [](const CClass::studentCourse& entry) { return entry.course.courseText; });
    return chosen == studentCourses.end() ? std::vector<CClass::student>{} : chosen->students;
}

/// What cannot be read shows as undetermined, so that no cell goes on speaking of another course.
auto existsRule(bool read, const std::set<std::wstring>& withMarks, std::vector<CClass::student> takers)
{
    // The set is held by reference and the rest by value, so the rule may be called only while the
    // caller's set is alive.
    return [=, &withMarks](const std::wstring& studentID) {
        // Comes first because a failed read leaves the set empty, which would otherwise pass for
        // "unmarked" on every row.
        if (!read)
            return MarksTab::undetermined;
        // Enrolment outranks a stored mark: with takers S1 and S2, S3 shows as not enrolled even
        // if withMarks contains S3.
        if (!takers.empty() && !hasStudent(takers, studentID))
            return MarksTab::notEnrolled;
        return withMarks.contains(studentID) ? MarksTab::marked : MarksTab::unmarked;
    };
}

} // namespace

// The page is declared first in the class and so is initialised first; the chooser, the list and
// the paper rows are all built on it.
MarksTab::MarksTab(wux_raw& window)
    : page{manageMarks(window)}, chooser{page, {id::year, id::term, id::classBox, id::course}},
      students{page, {id::list, id::count, id::importBar, id::importPercent}}, papers{page, id::shownPapers,
                                                                                      PaperRows::Use::viewing}
{
}

void MarksTab::add(wux::Rect area) const
{
    page.addTab(caption, L"Capture marks as an Instructor");
    TabLayout layout{page, area};
    chooser.add(layout.chooser[0], layout.chooser[1]);
    addTools(page, layout.listArea(),
             {{id::add, icon::add, L"Click to add new marks to the database"},
              {id::edit, icon::edit, L"Click to edit the selected marks"},
              {id::remove, icon::remove, L"Click to delete the selected marks"},
              {id::exportTemplate, icon::download, L"Click to export a template for capturing marks offline"},
              {id::importMarks, icon::upload, L"Click to import marks that were captured offline"}},
             wux::resize::halfRight);
    students.add(layout.listArea(), {{id::viewMark, L"View Mark", icon::menuView, true},
                                     {id::add, L"Add Mark", icon::menuAdd},
                                     {id::edit, L"Edit Mark", icon::menuEdit},
                                     {id::remove, L"Delete Mark", icon::menuDelete},
                                     {id::viewStudent, L"View Student", icon::menuView}});
    addDetails(layout.pane);
}

void MarksTab::addDetails(wux::Rect area) const
{
    auto top = Form::columns(page, area, 2, TabLayout::paneResize);
    top[0].addValue(L"Term", id::shownTerm);
    top[1].addValue(L"Class", id::shownClass);

    // What is left under the first column is only as wide as that column, so it is widened to the
    // whole area for the rows below.
    Form pane{page, top[0].remainder().withWidth(area.width()), TabLayout::paneResize};
    pane.addValue(L"Course", id::shownCourse);
    pane.addValue(L"Student", id::shownStudent);
    papers.add(pane,
               {.id = id::shownEffort, .tooltip = L"The student's effort rating for this Course", .readOnly = true});
    addSavedComment(page, pane, id::shownComment, id::shownSaved);
    showDetails(false);
}

void MarksTab::showDetails(bool visible) const
{
    setRowsVisible(page,
                   {id::shownTerm, id::shownClass, id::shownCourse, id::shownStudent, id::shownEffort, id::shownComment,
                    id::shownSaved},
                   visible);
    // Paper rows are only hidden here. Making the details visible does not bring them back;
    // showMark does that through papers.show.
    if (!visible)
        papers.hide();
}

Action MarksTab::begin(std::wstring failureTitle) const
{
    return {page, std::move(failureTitle), tabControls};
}

void MarksTab::yearChosen() const
{
    const Action action = begin(L"Reading Terms Failed");
    students.clear();
    showDetails(false);
    chooser.listYear(action, ClassChooser::Offer::taught);
}

/// Also offers the courses while none is chosen: a class that was picked before its term has none yet.
bool MarksTab::listStudents() const
{
    const Action action = begin(L"Reading Class Failed");
    students.clear();
    showDetails(false);
    const ClassChoice choice = chooser.choice();
    // No class ends quietly, as the check is then never reached; a class without a term makes the
    // user select one.
    if (choice.classID.empty() || !action.check(!choice.termID.empty(), L"Please select the term"))
        return false;

    CClass::classInfo record;
    std::wstring error;
    // The order matters: the scheme and the courses are both read from the record. Courses are
    // listed only while none is chosen, and a failure at any step leaves the student list empty.
    if (!CClass::readClassForTerm(choice.classID, choice.termID, record, error) ||
        !readStreamSchemeId(record, stateOf(page.window()).working<ListedClass>().manageMarksGradingScheme, error) ||
        (choice.courseText.empty() && !chooser.listCourses(record, error))) {
        action.fail(error);
        return false;
    }
    students.fill(record.students);
    return true;
}

void MarksTab::classChosen() const
{
    // Done before listing, so that listStudents finds no course chosen and offers those of the new
    // class.
    chooser.clearCourses();
    listStudents();
}

void MarksTab::termChosen() const
{
    // A course that is still chosen outlasts a change of term, and the refilled list then needs
    // its "Exists" cells and details again.
    if (listStudents() && !chooser.choice().courseText.empty())
        courseChosen();
}

void MarksTab::courseChosen(Several several) const
{
    const Action action = begin(L"Reading Course Failed");
    showDetails(false);
    const auto choice = chooser.require(action);
    if (std::wstring error; choice && !refresh(*choice, several, error))
        action.fail(error);
}

void MarksTab::readAgain() const
{
    if (listStudents())
        courseChosen(Several::ignore);
}

bool MarksTab::refresh(const ClassChoice& choice, Several several, std::wstring& error) const
{
    showDetails(false);
    if (!markExisting(choice, error))
        return false;
    // Reports its own failures, so refresh returns true even where the selected mark could not be
    // read.
    showSelectedMark(several);
    return true;
}

bool MarksTab::markExisting(const ClassChoice& choice, std::wstring& error) const
{
    CClass::classInfo record;
    std::set<std::wstring> withMarks;
    std::wstring ignored;
    const bool classRead = CClass::readClass(choice.classID, record, error);
    // Unread marks do not fail the method: the cells turn undetermined and true is returned. Only
    // an unread class counts as failure.
    const bool marksRead = classRead && readMarkedStudents(choice, withMarks, ignored);
    students.setExists(existsRule(marksRead, withMarks, takersOf(record.studentCourses, choice.courseText)));
    return classRead;
}

bool MarksTab::showSaved(const ClassChoice& choice, const CMarks::mark& saved,
                         const std::optional<CGrading::gradingScheme>& scheme, std::wstring& error) const
{
    const auto selected = page.selectedRows(id::list);
    const auto student = selected.size() == 1 ? std::optional{studentOf(selected.front())} : std::nullopt;
    // Drawn early only if the saved mark belongs to the one selected student and the form supplied
    // a scheme. With a scheme given, showMark reads nothing and cannot fail, so its result is
    // dropped.
    if (std::wstring ignored; student && student->studentID == saved.StudentID && scheme) {
        // Only an "unmarked" cell is turned; one that says not enrolled or undetermined waits for
        // the server's answer.
        if (existsTextOf(selected.front()) == unmarked.text)
            students.setExists(selected.front(), marked);
        CMarks::mark shown = saved;
        shown.course.papers = soundPapers(std::move(shown.course.papers));
        showMark(choice, *student, shown, scheme, ignored);
    }
    CMarks::courseOfClass course;
    const bool read = CMarks::readCourseOfClass(choice.termID, choice.classID, choice.courseText,
                                                student ? student->studentID : L"", course, error);
    students.setExists(existsRule(read, course.markedStudentIDs, takersOf(course.studentCourses, choice.courseText)));
    // Also takes back the mark drawn early if the table no longer has one. That is no failure:
    // false is returned only when the read itself failed.
    if (!read || !student || course.shown.MarkID.empty()) {
        showDetails(false);
        return read;
    }
    // The course was read by now, so a failure to show the mark is told here and not passed to the
    // caller as a failed read.
    if (std::wstring failure; !showMark(choice, *student, course.shown, scheme, failure)) {
        showDetails(false);
        showError(page.window(), {L"Reading Marks Failed", failure});
    }
    return true;
}

void MarksTab::showSelectedMark(Several several) const
{
    const Action action = begin(L"Reading Marks Failed");
    showDetails(false);
    const auto choice = chooser.require(action);
    // With two rows selected, ignore ends here with the details hidden, while refuse goes on to
    // singleRow.
    if (!choice || (several == Several::ignore && page.selectedKeys(id::list).size() > 1))
        return;
    const auto row = students.singleRow(action);
    if (std::wstring error; row && !showMarkOf(*choice, studentOf(*row), error))
        action.fail(error);
}

bool MarksTab::showMarkOf(const ClassChoice& choice, const CClass::student& student, std::wstring& error) const
{
    CMarks::mark mark;
    if (!readMarkOf(choice, student.studentID, mark, error))
        return false;
    // An empty MarkID means that no mark is stored, which counts as success and leaves the details
    // hidden.
    return mark.MarkID.empty() || showMark(choice, student, mark, std::nullopt, error);
}

bool MarksTab::showMark(const ClassChoice& choice, const CClass::student& student, const CMarks::mark& mark,
                        std::optional<CGrading::gradingScheme> scheme, std::wstring& error) const
{
    const std::wstring& streamSchemeID = stateOf(page.window()).working<ListedClass>().manageMarksGradingScheme;
    // A scheme passed in is used as it is; otherwise an empty one is put in place and filled by
    // the read. This precedes the first setText, so a failure leaves the controls untouched.
    if (!scheme && !readSchemeOfCourse(choice.courseText, streamSchemeID, scheme.emplace(), error))
        return false;

    page.setText(id::shownTerm, mark.TermID);
    page.setText(id::shownClass, mark.ClassID);
    page.setText(id::shownCourse, nameWithId(mark.course.courseName, mark.course.courseID));
    page.setText(id::shownStudent, studentLabel(student));
    papers.show(mark.course.papers, gradeResult(coursePercentage(mark.course.papers), *scheme).text());
    page.setStarRating(id::shownEffort, toInt(mark.EffortRating));
    page.setText(id::shownComment, mark.Comments);
    page.setText(id::shownSaved, lastSavedLine(L"Last saved by: ", mark.ModifiedBy, mark.DateModified));
    showDetails(true);
    return true;
}

void MarksTab::viewStudent() const
{
    students.viewStudent(tabControls);
}

void MarksTab::deleteMarks() const
{
    const Action action = begin(L"Deleting Marks Failed");
    const auto choice = chooser.require(action);
    if (!choice)
        return;
    // An Instructor deletes only while he still leads the class or teaches the course in it.
    std::optional<Parent> clearance;
    if (std::wstring error;
        !readMarkClearance(stateOf(page.window()), choice->classID, choice->courseText, clearance, error))
        return action.fail(error);
    // The clearance is read once, before the deletion starts, and goes along with each mark
    // deleted. Where there is none, the list of parents stays empty.
    const Parents parents = clearance ? Parents{*clearance} : Parents{};
    deleteSelectedMarks(action, id::list,
                        {[&](auto& studentID) { return markIdOf(*choice, studentID); },
                         [&](auto& studentID) { return L"The Mark of " + studentID + L" in " + choice->courseText; },
                         CMarks::readMarksAsShown,
                         [&](const std::wstring& key, const Rows& shown, bool& kept, std::wstring& error) {
                             return CMarks::deleteMarkAsShown(key, shown, kept, error, parents);
                         },
                         [&](auto& error) { return refresh(*choice, Several::ignore, error); }});
}
