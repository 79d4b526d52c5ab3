/*
 * Runs the pages on which one student is added, edited or viewed, using StudentForm and
 * StudentPane for the controls. Each function makes its form or pane anew from the window, so what
 * must outlast a command is kept in the window's working records, Additions and EditedStudent. The
 * edit and view pages open only after the student has been cleared for this user and read. A saved
 * edit changes its row in the list at once, while additions are only noted and lead to one new
 * reading when the New Student page is left.
 */
#include "Trelna/pages/students/student_records.h"

#include "Trelna/pages/common/clearance.h"
#include "Trelna/pages/common/requested_key.h"
#include "Trelna/pages/students/student_form.h"
#include "Trelna/pages/students/student_list.h"

#include <utility>

namespace id = studentCommand;

namespace {

const std::wstring viewPageName = L"View Student";

/// Students are added one after another, so the list is read again only on the way back to it.
struct Additions {
    bool studentListChanged = false;
    KnownKeys studentIDs;
};

/// The student as the Edit Student page read it, or last saved it: a save writes only what the user changed since.
struct EditedStudent {
    CStudent::student opened;
};

/// The student whose ID another page has sent, if the user may see that student.
std::optional<CStudent::student> readRequestedStudent(const Action& action, const void* data)
{
    const auto studentID = requestedKey(action, data, L"Student");
    if (!studentID)
        return std::nullopt;
    // Clearance comes before the reading, so a student whom the user may not see is never fetched.
    if (std::wstring error; !checkStudentClearance(stateOf(action.page.window()), *studentID, error))
        return action.refuse(error);
    return readStoredStudent(action, *studentID);
}

std::wstring proposedId(const CAppState& state)
{
    // Without automatic IDs the field starts empty and the user types one.
    return state.autoGenerateIds ? makeShortId(state.studentIdPrefix) : L"";
}

void buildForm(const StudentForm& form, const PageHeader& header)
{
    buildOnce(form.page, studentsPage, header, [&] { form.add(contentArea(form.page)); });
}

} // namespace

void openNewStudent(wux_raw& window)
{
    const auto form = StudentForm::forNewStudent(window);
    PageHeader header = studentHeader(L"Add a new Student to the database");
    header.ownBackId = id::leaveNew;
    buildForm(form, header);
    form.clear(proposedId(stateOf(window)));
    stateOf(window).working<Additions>().studentIDs.read(CStudent::readStudentIDs);
    form.page.show();
}

void saveNewStudent(wux_raw& window)
{
    const auto form = StudentForm::forNewStudent(window);
    const Action action = form.beginSaving(savingStudentFailed);
    const auto student = form.read(action);
    Additions& additions = stateOf(window).working<Additions>();
    // A form that could not be read is never inserted. On either failure the function ends before
    // clearing the form or touching the additions.
    if (!student || !form.insert(action, *student, &additions.studentIDs))
        return;
    // The form stays open for the next student and the IDs are not read again, so the one just
    // stored has to be added by hand.
    additions.studentIDs.add(student->studentID);
    additions.studentListChanged = true;
    notifySuccess(window, {L"Student Saved", student->displayName() + L" has been added successfully to the database"});
    form.clear(proposedId(stateOf(window)));
}

void leaveNewStudent(wux_raw& window)
{
    StudentForm::forNewStudent(window).page.leave();
    // The exchange also resets the flag, so a later visit that adds nobody does not read the list
    // again.
    if (std::exchange(stateOf(window).working<Additions>().studentListChanged, false))
        StudentList{window}.reload();
}

void openEditStudent(wux_raw& window, const void* studentID)
{
    const auto form = StudentForm::forEditedStudent(window);
    const Action action{form.page, readingStudentFailed};
    const auto student = readRequestedStudent(action, studentID);
    if (!student)
        return;
    buildForm(form, studentHeader(L"Make changes to a Student's profile"));
    form.fill(*student);
    // Set only after a successful reading; a refused opening leaves the earlier record in place.
    stateOf(window).working<EditedStudent>().opened = *student;
    form.page.show();
}

void saveEditedStudent(wux_raw& window)
{
    const auto form = StudentForm::forEditedStudent(window);
    const Action action = form.beginSaving(L"Updating Student Failed");
    const auto student = form.read(action);
    CStudent::student& opened = stateOf(window).working<EditedStudent>().opened;
    if (!student || !form.update(action, opened, *student))
        return;
    // From now on a further save is compared with what was just stored, not with what the form
    // first opened on.
    opened = *student;

    const StudentList list{window};
    list.rename(*student);
    notifySuccess(
        window, {L"Update Successful", L"Profile for " + student->displayName() + L" has been updated successfully!"});
    // Coming from View Student, that page is opened again so that it reads the new values. Coming
    // from the list, the pane is filled anew before the form is left.
    if (window.previousPage() == viewPageName)
        return entry::viewStudent(window, student->studentID);
    if (window.previousPage() == list.page.name())
        list.showSelected();
    form.page.leave();
}

void handleStudentForm(wux_raw& window, int command, const void* data)
{
    // If neither form is the current page, the command is dropped.
    for (const auto& form : {StudentForm::forNewStudent(window), StudentForm::forEditedStudent(window)})
        if (form.page.isCurrent())
            return form.handle(command, data);
}

void openViewStudent(wux_raw& window, const void* studentID)
{
    const wux::Page page{window, viewPageName};
    const Action action{page, readingStudentFailed};
    const auto student = readRequestedStudent(action, studentID);
    if (!student)
        return;
    const StudentPane pane{page, id::viewed};
    buildOnce(page, studentsPage, studentHeader(L"View student information"),
              [&] { pane.add(contentArea(page), wux::resize::wider, id::editViewed); });
    pane.show(*student);
    page.show();
}

void leaveViewStudentFor(wux_raw& window, RecordEntryPoint target)
{
    const wux::Page page{window, viewPageName};
    const CBusyGuard busy{page, {id::editViewed, id::viewed}};
    // The pane object is new, so the student's ID is found through the page and the control ID and
    // not in anything kept by an earlier command.
    target(window, StudentPane{page, id::viewed}.studentID());
}
