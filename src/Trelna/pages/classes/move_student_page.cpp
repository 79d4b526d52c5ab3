/*
 * Moves one student out of a class into a destination the user picks. openMoveStudent reads the
 * student, the class record and the possible destinations before it touches the page, then leaves
 * the student and class ID in the window's working Mover. The Move command copies that Mover, adds
 * the combo's choice, asks for confirmation and sends the move through ResentSave. On success the
 * pages behind are refreshed from the stored class before the user is told.
 */
#include "Trelna/pages/classes/class_details.h"
#include "Trelna/pages/classes/class_form.h"
#include "Trelna/pages/classes/class_pages.h"
#include "Trelna/pages/common/form.h"
#include "Trelna/pages/common/resent_save.h"
#include "Trelna/tables/student_move.h"

namespace {

namespace id {
enum : int { student = 100, currentClass, destination, move, progress, status };
}

constexpr const wchar_t* pageName = L"Move Student";
// Back is among them so that the user cannot leave the page while a move is running.
const std::vector<int> busyControls{backId, id::destination, id::move};

// The page itself shows the student and class only as text, so the Move command takes their IDs
// from here. Each opening whose reads succeed replaces it.
struct Mover {
    CStudent::student student;
    std::wstring classID;
};

void addControls(const wux::Page& page)
{
    Form form{page, contentArea(page).withWidth(400)};
    form.addHeading({}, id::student);
    form.addValue(L"Current Class:", id::currentClass);
    form.addComboBox(L"Move To:", {.id = id::destination});
    form.addSubmit({.id = id::move, .caption = L"Move", .tooltip = L"Move the Student"}, id::progress);
    page.addText(
        {.id = id::status, .rect = form.row({}, 0, Form::labelHeight).moved(0, 4), .colour = CAppState::clrTextGrey});
}

bool moveWithProgress(const wux::Page& page, const StudentMove& move, std::wstring& error)
{
    // Holds the page by reference, so it must not be kept beyond this call. A report of 40 sets
    // the bar to 40 and the text to "Moving Student 40% ...".
    const auto report = [&](int percent) {
        page.setProgress(id::progress, percent);
        page.setText(id::status, L"Moving Student " + std::to_wstring(percent) + L"% ...");
    };
    const bool moved = moveStudent(move, report, error);
    // Runs after a failed move as well, so no progress from an ended attempt stays on the page.
    page.setProgress(id::progress, 0);
    page.setText(id::status, {});
    return moved;
}

/// Returns to Edit Class, and brings the pages behind it up to date too.
void showClassAsStored(wux_raw& window, const std::wstring& classID)
{
    openEditClass(window, &classID);
    const ClassForm form{window, ClassForm::Kind::editClass};
    if (!form.page.isCurrent()) {
        // The class could not be read again: the form would still show the student who has gone.
        wux::Page{window, pageName}.leave();
        return form.page.leave();
    }
    showSelectedClassAgain(window);
    // The details page is redrawn only if it shows the class that the student left; another class
    // shown there stays as it is.
    if (const ClassDetails viewed{{window, viewClassName}}; viewed.classID() == classID)
        viewed.show(form.record());
}

void moveToDestination(wux_raw& window)
{
    const wux::Page page{window, pageName};
    const Action action{page, L"Moving Student Failed", busyControls};
    // A copy, so the confirmation, the move and the final message all speak of the same student
    // and class.
    const Mover mover = stateOf(window).working<Mover>();
    const StudentMove move{mover.student.studentID, mover.classID, page.comboText(id::destination)};
    // The checks stop at the first that fails, so the user sees one message and nothing is sent.
    if (!action.check(!move.studentID.empty(), L"Student ID could not be determined") ||
        !action.check(!move.fromClassID.empty(), L"Class ID could not be determined") ||
        !action.check(!move.toClassID.empty(), L"Please select the destination Class"))
        return;

    const std::wstring name = mover.student.firstNames() + L" " + mover.student.surname;
    const std::wstring route = L" from '" + move.fromClassID + L"' to '" + move.toClassID + L"'";
    if (!confirm(window, {L"Move Student", L"Are you sure you would like to move " + name + route + L"?"}))
        return;
    const ResentSave save{window, pageName, {move.studentID, move.fromClassID, move.toClassID}};
    // The sending value is given anew for each run, so it goes into a copy; the IDs in the
    // original move are needed again below.
    const auto send = [&](Sending sending, std::wstring& error) {
        StudentMove sent = move;
        sent.sending = sending;
        return moveWithProgress(page, sent, error);
    };
    if (std::wstring error; !save.run(send, error))
        return action.fail(error);
    showClassAsStored(window, move.fromClassID);
    notifySuccess(window, {L"Move Successful", name + L" was moved successfully" + route + L"!"});
}

void moveStudentPage(wux_raw& window, int command, void*)
{
    if (command == id::move)
        moveToDestination(window);
}

} // namespace

void openMoveStudent(const Action& action, const std::wstring& studentID, const std::wstring& classID)
{
    CStudent::student student;
    std::wstring error;
    // This read and the two after it report through the opener's action and return on failure,
    // which leaves both the page and the working Mover untouched.
    if (!CStudent::readStudent(studentID, student, error))
        return action.fail(error);
    const auto record = readClassToChange(action, classID, L"Editing Class Failed");
    if (!record)
        return;
    std::vector<std::wstring> destinations;
    if (!CClass::readClassIdsOfStreamAndProgramme(*record, destinations, error))
        return action.fail(error);

    const wux::Page page{action.page.window(), pageName};
    buildOnce(page, moveStudentPage, {icon::students, Tint::students, L"Move a student from one Class to another"},
              [&] { addControls(page); });
    // Everything that depends on the student is set outside the build step, because the page's
    // controls serve later openings too.
    stateOf(page.window()).working<Mover>() = {student, classID};
    page.setText(id::student, student.displayName());
    page.setText(id::currentClass, classID);
    page.repopulateCombo(id::destination, destinations);
    page.show();
}
