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
    const auto enrolments = student.enrolments();
    const Enrolment* enrolment = findEnrolment(enrolments, programme);
    return action.check(enrolment, L"The Student must be enrolled to the Class Programme") &&
           action.check(isEnrolledInYear({*enrolment}, year),
                        L"The Student's enrollment must contain the Class Year of " + std::to_wstring(year) + L".");
}

std::optional<Student> save(const StudentForm& form, int year, const std::wstring& programme)
{
    const Action action = form.beginSaving(savingStudentFailed);
    const auto student = form.read(action);
    const bool saved = student && checkFitsClass(action, *student, year, programme) && form.insert(action, *student);
    return saved ? student : std::nullopt;
}

} // namespace

std::optional<Student> newClassStudent(wux_raw& window, int year, const std::wstring& programme)
{
    CAppState& state = stateOf(window);
    auto& lastEnrolments = state.working<LastEnrolments>().enrolments;
    std::optional<Student> saved;

    const auto build = [&](const wux::Page& page) {
        const auto form = StudentForm::forClass(page, programme);
        form.add(page.area().inset(margin, 16));
        form.clear(makeShortId(state.studentIdPrefix));
        form.enrolmentEditor.list(lastEnrolments);
    };
    const auto handle = [&](const wux::Page& page, int command, void* data) {
        const auto form = StudentForm::forClass(page, programme);
        if (command != studentCommand::saveNew)
            return form.handle(command, data);
        saved = save(form, year, programme);
        if (saved) {
            lastEnrolments = saved->enrolments();
            page.window().closeHard();
        }
    };
    runDialog(window, L"New Class Student", dialogSize, build, handle);
    return saved;
}
