/*
 * Finds students who may join the class on an open class form, and adds those the user marks.
 * pickStudents needs the form's year and programme, reads the candidates, notes the form's kind in
 * the window's Request and opens the picker. selectStudents reads the marked students again,
 * rebuilds the ClassForm from that kind, adds them to its record, redraws its student list and
 * returns to it. The students go into the form's record; no save is made here.
 */
#include "Trelna/pages/classes/class_form.h"
#include "Trelna/pages/classes/class_pages.h"
#include "Trelna/pages/classes/picker.h"
#include "Trelna/pages/common/student_pane.h"
#include "Trelna/tables/common/distinct.h"
#include "platform/system/failure.h"

#include <algorithm>

namespace {

// The kind is enough to find the form again, since a ClassForm is made from a window and a kind
// and gives access to its record.
struct Request {
    ClassForm::Kind form{};
};

StudentPane paneOf(const wux::Page& page)
{
    return {page, Picker::firstDetailId};
}

/// Those in the class's programme that year whom the form does not list yet.
bool readCandidates(const ClassForm& form, std::vector<CStudent::student>& students, std::wstring& error)
{
    const auto& record = form.record();
    if (!CStudent::readStudentsInProgramme(record.classYear, record.programme, students, error))
        return false;
    std::vector<std::wstring> studentIDs;
    for (const auto& student : students)
        if (!hasStudent(record.students, student.studentID))
            studentIDs.push_back(student.studentID);
    // Made only for a form that excludes placed students; for other forms the IDs gathered above
    // stand as they are.
    if (form.excludesPlacedStudents() && !CClass::readStudentIdsOfYear(studentIDs, record.classYear, error))
        return false;
    DistinctTexts offered;
    offered.addAll(studentIDs);
    // Removing in place keeps the order of the first read: if A, B and C were read and only A and
    // C are offered, the list shows A, then C.
    std::erase_if(students, [&](const auto& student) { return !offered.contains(student.studentID); });
    return true;
}

/// In the order of the IDs, up to the first student who has no record any more.
bool readInOrder(const std::vector<std::wstring>& studentIDs, Students& students, std::wstring& error)
{
    std::vector<CStudent::student> records;
    if (!CStudent::readStudents(studentIDs, records, error))
        return false;
    for (const auto& studentID : studentIDs) {
        // Looking up each ID makes the result independent of the order of the records: IDs 7, 3
        // with records 3, 7 give 7, 3.
        const auto found = std::ranges::find(records, studentID, &CStudent::student::studentID);
        if (found == records.end())
            return fail(error, goneText(CStudent::asParent(studentID)) +
                                   L": another user deleted the student meanwhile. Please choose again.");
        students.push_back(asClassStudent(*found));
    }
    return true;
}

/// The button stays, and leads to the student who was viewed last.
void hideDetails(const wux::Page& page)
{
    paneOf(page).hide();
    // Must come after hide, which could otherwise take the button away again.
    page.setVisible(Picker::firstDetailId, true);
}

void viewStudent(const wux::Page& page)
{
    const Action action{page, readingStudentFailed};
    if (const auto student = readSelectedRecord(action, L"Student", CStudent::readStudent))
        paneOf(page).show(*student);
}

void selectStudents(const wux::Page& page)
{
    const Action action{page, readingStudentFailed};
    const auto studentIDs = someKeys(action, Picker::listId, L"Student");
    // Nothing was chosen, so the picker stays open and the form is not touched.
    if (studentIDs.empty())
        return;
    Students students;
    if (std::wstring error; !readInOrder(studentIDs, students, error))
        action.fail(error);
    // The form is on another page of the same window, so it is reached through the window and the
    // noted kind.
    const ClassForm form{page.window(), stateOf(page.window()).working<Request>().form};
    // The record is changed first, so that showStudents has the new students to draw.
    addStudents(form.record().students, students);
    form.showStudents();
    Picker::returnToOpener(page);
}

// Because selectsSeveral is set, the user can mark many rows without the second one being taken as
// a wish to view it; Select then adds them all at once.
const Picker picker{
    .pageName = L"Select Students",
    .header = {icon::students, Tint::students, L"Add students to a class"},
    .heading = L"Students",
    .noun = L"Student",
    .columns = {{L"Name", 100}, {L"Surname", 96}, {L"Student ID", 80}},
    .selectsSeveral = true,
    .addDetails = [](const wux::Page& page, wux::Rect area) { paneOf(page).add(area, wux::resize::wider); },
    .hideDetails = hideDetails,
    .view = viewStudent,
    .select = selectStudents,
    .analyticsId = Picker::firstDetailId,
    .viewAnalytics = [](const wux::Page& page) { paneOf(page).viewAnalytics(); }};

} // namespace

void pickStudents(const ClassForm& form)
{
    const Action action{form.page, L"Reading Students Failed", ClassForm::commands};
    // Both values are arguments of the query in readCandidates, so they must be chosen first. The
    // year is checked before the programme, and only one message appears.
    if (!action.check(!form.record().classYear.empty(), L"Please select the Class Year") ||
        !action.check(!form.record().programme.empty(), L"Please select the Class Programme"))
        return;
    std::vector<CStudent::student> students;
    if (std::wstring error; !readCandidates(form, students, error))
        return action.fail(error);
    std::vector<std::vector<std::wstring>> rows;
    for (const auto& student : students)
        rows.push_back({student.firstNames(), student.surname, student.studentID});
    // Set after the candidates were read and before the picker opens, so Select finds the form
    // that this list was made for.
    stateOf(form.page.window()).working<Request>().form = form.kind;
    picker.open(form.page, rows);
}
