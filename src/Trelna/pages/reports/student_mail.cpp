/*
 * Makes a student's report as a PDF, attaches it to a mail for the guardian and puts the mail in
 * the outbox, for one student or for a list. Both entry functions work through one mailer object:
 * begin must succeed before queue is called, because it sets up the basis, the sender and the
 * school mail that queue uses, and end then opens the outbox page and starts its timer. For one
 * student an obstacle is shown at once, whereas a list goes on with the next student and reports
 * what it has noted at the end.
 */
#include "Trelna/pages/reports/student_mail.h"

#include "Trelna/pages/common/mail_handover.h"
#include "Trelna/pages/common/school_mail.h"
#include "Trelna/pages/entry_points.h"
#include "Trelna/reports/documents/student_report/student_report.h"
#include "platform/wux/desktop.h"

#include <algorithm>

namespace {

using Student = CTermReportEngine::student;

void warn(wux_raw& window, const std::wstring& text)
{
    window.msgBox({.title = L"Warning", .text = text, .icon = icon::attention});
}

// Both the file that is attached and the comparison in carriesReportOf take the name from here, so
// that a report in the outbox is found again.
std::wstring attachmentName(const Student& student, StudentFigures::Scope scope)
{
    return pathText(safeFileName(reportNameOf(student, scope) + L".pdf"));
}

/// The attachment's name holds the student ID, also in a mail that an earlier run has left in the outbox.
bool carriesReportOf(const CMail::emailMessage& mail, const Student& student)
{
    // The name is tried for each scope, so a student's class report in the outbox still counts as
    // that student's own while the stream report is being sent.
    return !mail.attachments.empty() && std::ranges::any_of(StudentFigures::scopes, [&](auto scope) {
        return mail.attachments.front().name == attachmentName(student, scope);
    });
}

/// The outbox takes each subject once, so a student whose namesake's report is there is told apart by the ID.
std::wstring subjectFor(const CAppState& state, const Student& student)
{
    // The label "Ann Lee (S1)" with the term "Term 1" gives "Ann Lee's Term Report - Term 1" as
    // plain and the same with " (S1)" behind it as distinct.
    const std::wstring plain = textBeforeParenthesis(student.studentLabel) + L"'s Term Report - " + student.term;
    const std::wstring distinct = nameWithId(plain, textInParentheses(student.studentLabel));
    const CMail::emailMessage* holder = findInOutbox(state, plain);
    const bool namesake = holder && !carriesReportOf(*holder, student);
    // Once the distinct subject is in the outbox it is chosen again, even if the namesake's mail
    // has gone, so that a second mail for the same student is recognised as a repeat.
    return namesake || isSubjectInOutbox(state, distinct) ? distinct : plain;
}

std::wstring bodyFor(const Student& student)
{
    return L"Please find attached an electronic copy of " + textBeforeParenthesis(student.studentLabel) +
           L"'s report for " + student.term +
           L". A hard copy will be issued seperately upon request or as per school policy.";
}

/// Reads the sender, the school and its logo once, for all the reports of an action.
class ReportMailer {
public:
    enum class Outcome { queued, repeated, failed };

    explicit ReportMailer(const Action& action) : action{action} {}

    /// Shows why it cannot. The figures are those of the first report, collected with what all of them were.
    bool begin(const StudentFigures& figures)
    {
        adoptBasis(documents, figures);
        const auto sender = requireSender(window);
        if (!sender)
            return false;
        std::wstring error;
        if (!action.check(documents.letterhead().read(error), error))
            return false;
        // The mail is empty until here, which is why queue may dereference it only after begin has
        // returned true.
        mail.emplace(stateOf(window), *sender, documents.letterhead());
        return true;
    }

    Outcome queue(const ChosenStudent& chosen, std::wstring& error)
    {
        // The basis is not used here, as begin has adopted it for the whole action.
        const auto& [student, classFigures, streamFigures, basis] = chosen.figures;
        const auto file = stateOf(window).tempFile(attachmentName(*student, chosen.figures.scope()));
        CMail::attachment report;
        // The PDF must be complete before it is taken as the attachment; the first step that fails
        // ends the chain and leaves its reason in error.
        if (!documents.Create(file, *student, classFigures.get(), streamFigures.get(), error) ||
            !takeAttachment(file, report, error))
            return Outcome::failed;
        auto message = mail->compose(guardianOf(chosen.record), subjectFor(stateOf(window), *student),
                                     bodyFor(*student), std::move(report));
        // A refusal by queueEmail counts as a repeat and not as a failure, so callers must not
        // expect a text in error for it.
        return queueEmail(window, std::move(message)) ? Outcome::queued : Outcome::repeated;
    }

    void end() const
    {
        entry::outbox(window);
        startOutboxTimer(window);
    }

private:
    // Must be declared before window, which is initialised from it.
    const Action& action;
    wux_raw& window = action.page.window();
    CPDFStudentStreamReport documents;
    std::optional<SchoolMail> mail;
};

} // namespace

void emailStudentReport(const Action& action, const StudentFigures& figures)
{
    wux_raw& window = action.page.window();
    ChosenStudent chosen{figures};
    std::wstring error;
    if (!CStudent::readStudent(textInParentheses(figures.student->studentLabel), chosen.record, error))
        return action.fail(error);
    if (chosen.record.guardianEmail.empty())
        return warn(window, noGuardianAddress);

    ReportMailer mailer{action};
    if (!mailer.begin(figures))
        return;
    const auto outcome = mailer.queue(chosen, error);
    if (outcome == ReportMailer::Outcome::failed)
        return action.fail(error);
    if (outcome == ReportMailer::Outcome::repeated)
        warn(window, subjectTaken);
    mailer.end();
}

void emailStudentReports(const Action& action, const std::vector<ChosenStudent>& students, BatchFailures failures)
{
    ReportMailer mailer{action};
    // An empty list skips begin; the loop then does not run either, so the unset mail is not
    // touched, and the outbox page opens all the same.
    if (!students.empty() && !mailer.begin(students.front().figures))
        return;
    for (const ChosenStudent& chosen : students) {
        wux::keep_alive();
        if (chosen.record.guardianEmail.empty())
            failures.note(noGuardianAddress);
        else if (std::wstring error; mailer.queue(chosen, error) == ReportMailer::Outcome::failed)
            failures.note(error);
    }
    mailer.end();
    failures.report(action.page.window());
}
