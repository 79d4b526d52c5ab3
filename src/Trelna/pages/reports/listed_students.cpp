/*
 * Carries out the menu commands of a list of students. Viewing a report finds the selected student
 * in the result in memory and passes on shares of it. Printing and e-mailing check the clearance
 * first, then read the students' records in one request, and collect failures so that one student
 * does not stop the rest. Opening the student's own page needs only the ID.
 */
#include "Trelna/pages/reports/listed_students.h"

#include "Trelna/pages/common/lists.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/pages/reports/report_clearance.h"
#include "Trelna/pages/reports/student_mail.h"
#include "Trelna/pages/reports/student_printing.h"
#include "Trelna/pages/reports/student_view.h"
#include "platform/system/failure.h"

#include <algorithm>

namespace {

using Student = CTermReportEngine::student;

Action actionOn(const ListedStudents& list)
{
    return {list.page, L"Reading Student Failed", list.busyControls};
}

/// As a share in the class's result; null when the class has no such student.
std::shared_ptr<const Student> findStudent(const std::shared_ptr<const CTermReportEngine::classResult>& result,
                                           const std::wstring& studentID)
{
    // The ID is the part of the label in parentheses: "Bob Ray (S2)" matches S2. The pointer
    // returned points at the student but owns the whole result, so the student lives as long as
    // any share of it.
    for (const Student& student : result->students)
        if (textInParentheses(student.studentLabel) == studentID)
            return {result, &student};
    return nullptr;
}

/// Its `student` is null when the result has no such student.
StudentFigures findFigures(const ListedStudents& list, const std::wstring& studentID)
{
    const auto& stream = list.streamFigures;
    // Without a stream, the class result must be there, since the search goes straight into it.
    if (!stream)
        return {findStudent(list.classFigures, studentID), list.classFigures, nullptr, list.basis};

    // A student who is in two of its classes goes by the better result.
    StudentFigures best;
    for (const auto& each : stream->classes) {
        // Points at the class inside the stream's result and owns that result. A plain pointer to
        // the element would dangle once the stream's result is released.
        const std::shared_ptr<const CTermReportEngine::classResult> ofClass{stream, &each};
        const auto student = findStudent(ofClass, studentID);
        // The lower position is the better one: a student found at 12 and then at 5 goes by 5,
        // together with the figures of that class. On equal positions the class that comes first
        // stays.
        if (student && (!best.student || student->streamPosition < best.student->streamPosition))
            best = {student, ofClass, stream, list.basis};
    }
    return best;
}

void openView(const ListedStudents& list, bool withGroupFigures)
{
    const Action action = actionOn(list);
    const auto studentID = singleKey(action, list.listId, L"Student");
    if (!studentID)
        return;
    // Without the group figures the scope becomes `alone`, so the report shows the student by
    // himself or herself. The basis goes along in both cases, so the grading schemes stay those of
    // the result.
    if (const StudentFigures figures = findFigures(list, *studentID); figures.student)
        showStudentReport(list.page.window(), withGroupFigures
                                                  ? figures
                                                  : StudentFigures{figures.student, nullptr, nullptr, figures.basis});
}

bool checkClearance(const ListedStudents& list, std::wstring& error)
{
    const CAppState& state = stateOf(list.page.window());
    // A stream is decided from the user's state alone. The class result is touched only when there
    // is no stream, as it may be null otherwise.
    if (list.streamFigures)
        return mayIssueStreamReports(state) || fail(error, noClearance);
    return checkMayIssueClassReports(state, list.classFigures->classID, error);
}

/// Those of the students who still have a record, in one request. Each of the others is a failure.
std::vector<ChosenStudent> readStudents(const ListedStudents& list, const std::vector<std::wstring>& studentIDs,
                                        BatchFailures& failures)
{
    std::vector<CStudent::student> records;
    // One request serves the whole selection, so its failure is noted once and leaves no student
    // to go on with.
    if (std::wstring error; !CStudent::readStudents(studentIDs, records, error)) {
        failures.note(error);
        return {};
    }
    std::vector<ChosenStudent> students;
    // Goes through the selection and not through the records, so the reports come in the order of
    // the selected keys, whatever order the records were read in.
    for (const auto& studentID : studentIDs) {
        const auto record = std::ranges::find(records, studentID, &CStudent::student::studentID);
        if (record == records.end())
            failures.note(L"The Student " + studentID +
                          L" no longer exists: another user deleted the record meanwhile, so the report is not made.");
        else if (StudentFigures figures = findFigures(list, studentID); figures.student)
            students.push_back({std::move(figures), *record});
    }
    return students;
}

/// The selected students, if the user may issue their reports. When there is none, the user has heard why.
std::vector<ChosenStudent> chooseStudents(const Action& action, const ListedStudents& list, BatchFailures& failures)
{
    // Comes before the selection is read, so a user without clearance is refused before any
    // student record is requested.
    if (std::wstring error; !action.check(checkClearance(list, error), error))
        return {};
    auto students = readStudents(list, someKeys(action, list.listId, L"Student"), failures);
    // Reports here only when nothing is left to do. Otherwise the failures noted so far stay with
    // the caller, which adds those of its own run.
    if (students.empty())
        failures.report(list.page.window());
    return students;
}

} // namespace

void ListedStudents::viewReport() const
{
    openView(*this, true);
}

void ListedStudents::viewPlainReport() const
{
    openView(*this, false);
}

void ListedStudents::printReports() const
{
    const Action action = actionOn(*this);
    BatchFailures failures;
    const auto students = chooseStudents(action, *this, failures);
    if (students.empty())
        return;
    // One run serves all the students and is made only once there is something to print. If it is
    // cancelled, no report is printed.
    StudentPrintRun run;
    if (run.cancelled())
        return;
    for (const ChosenStudent& student : students)
        run.print(student.figures, failures);
    // Covers both the students dropped while reading and those whose printing failed.
    failures.report(page.window());
}

void ListedStudents::emailReports() const
{
    const Action action = actionOn(*this);
    BatchFailures failures;
    // Hands on the failures from reading, so that mailing adds to the same collection.
    if (const auto students = chooseStudents(action, *this, failures); !students.empty())
        emailStudentReports(action, students, failures);
}

void ListedStudents::viewStudent() const
{
    const Action action = actionOn(*this);
    // Goes by the ID alone, so neither the result nor the clearance for issuing reports is
    // consulted.
    if (const auto studentID = singleKey(action, listId, L"Student"))
        entry::viewStudent(page.window(), *studentID);
}
