/*
 * Runs the modal dialog that creates a student for one class, and returns whom the class should
 * take: the student typed here, or one whom another user stored under the same ID meanwhile. Save
 * reads the form, checks that an enrolment matches the class's programme and year, and inserts the
 * student; the dialog stays open unless that succeeds. The application state keeps the enrolments
 * of the last student saved here, and the next dialog starts with them.
 */
#include "Trelna/pages/students/dialog.h"
#include "Trelna/pages/students/student_form.h"

namespace {

using Student = CStudent::student;

constexpr wux::Size dialogSize{980, 514};

/// Each dialog starts with the enrolments of the student whom the last one saved.
struct LastEnrolments {
    std::vector<Enrolment> enrolments;
};

bool checkFitsClass(const Action& action, const Student& student, int year, const std::wstring& programme)
{
    // `findEnrolment` returns a pointer into this vector, so the vector needs a name and must
    // outlive the pointer.
    const auto enrolments = student.enrolments();
    const Enrolment* enrolment = findEnrolment(enrolments, programme);
    // The order matters: `&&` stops at a missing enrolment, before the second check dereferences
    // the pointer.
    return action.check(enrolment, L"The Student must be enrolled to the Class Programme") &&
           action.check(isEnrolledInYear({*enrolment}, year),
                        L"The Student's enrollment must contain the Class Year of " + std::to_wstring(year) + L".");
}

bool fitsClass(const Student& student, int year, const std::wstring& programme)
{
    const auto enrolments = student.enrolments();
    const Enrolment* enrolment = findEnrolment(enrolments, programme);
    return enrolment && isEnrolledInYear({*enrolment}, year);
}

/// Another user stored a student of the ID that this user typed while the dialog was open: the same student, most
/// likely, whom the class may take instead of storing him twice under another ID.
bool takeTheirs(const Action& action, const Student& theirs, int year, const std::wstring& programme)
{
    const std::wstring stored = storedMeanwhileText(L"The Student " + theirs.displayName());
    if (!fitsClass(theirs, year, programme)) {
        action.fail(stored + L", and is not enrolled to the Class Programme in " + std::to_wstring(year) +
                    L", so the Class cannot take that student. Nothing is saved: please enter another ID, or close "
                    L"this form.");
        return false;
    }
    return confirm(action.page.window(),
                   {L"Student Stored by Another User", stored + L". Nothing is saved from this form.\n\nAdd " +
                                                           theirs.displayName() + L" to the Class instead?"});
}

struct Saved {
    Student student;
    bool byAnother = false;
};

std::optional<Saved> save(const StudentForm& form, KnownKeys& known, int year, const std::wstring& programme)
{
    const Action action = form.beginSaving(savingStudentFailed);
    const auto student = form.read(action);
    if (!student || !checkFitsClass(action, *student, year, programme))
        return std::nullopt;
    // Filled only when the ID was stored meanwhile. After any other failure it stays empty, and
    // `insert` has already told the user the reason.
    std::optional<Student> theirs;
    if (form.insert(action, *student, &known, &theirs))
        return Saved{*student};
    if (theirs && takeTheirs(action, *theirs, year, programme))
        return Saved{*theirs, true};
    return std::nullopt;
}

} // namespace

std::optional<Student> newClassStudent(wux_raw& window, int year, const std::wstring& programme, bool* storedByAnother)
{
    CAppState& state = stateOf(window);
    auto& lastEnrolments = state.working<LastEnrolments>().enrolments;
    std::optional<Student> saved;
    // Read before the dialog opens, so that `insert` can tell an ID that was taken all along from
    // one stored while the user was typing.
    KnownKeys known;
    known.read(CStudent::readStudentIDs);

    const auto build = [&](const wux::Page& page) {
        const auto form = StudentForm::forClass(page, programme);
        form.add(page.area().inset(margin, 16));
        form.clear(makeShortId(state.studentIdPrefix));
        // `clear` leaves the enrolments alone, so they are listed separately. The list is empty
        // until a first student was saved.
        form.enrolmentEditor.list(lastEnrolments);
    };
    const auto handle = [&](const wux::Page& page, int command, void* data) {
        const auto form = StudentForm::forClass(page, programme);
        if (command != studentCommand::saveNew)
            return form.handle(command, data);
        const auto result = save(form, known, year, programme);
        if (!result)
            return;
        saved = result->student;
        if (storedByAnother)
            *storedByAnother = result->byAnother;
        // Another user's student does not change what the next dialog starts with.
        if (!result->byAnother)
            lastEnrolments = saved->enrolments();
        page.window().closeHard();
    };
    runDialog(window, L"New Class Student", dialogSize, build, handle);
    return saved;
}
