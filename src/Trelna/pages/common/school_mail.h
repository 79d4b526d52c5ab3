#pragma once

#include "Trelna/pages/common/app_state.h"
#include "Trelna/reports/documents/letterhead.h"
#include "Trelna/tables/students.h"

#include <optional>

// What the school's e-mails to parents and guardians have in common, whichever document they carry.

/// The sender of the saved e-mail settings. Without one, the user hears where to set it up, under the title of the
/// command that wanted to send.
std::optional<CMail::recipient> requireSender(wux_raw& window,
                                              const std::wstring& failureTitle = L"Reading Email Settings Failed");

/// The address is empty when the student's record has none.
CMail::recipient guardianOf(const CStudent::student& student);

/// The school's name and contact details as HTML, and on request a line that names the product.
std::wstring signatureHtml(const CSchool::school& school, bool withProductLine);

inline constexpr const wchar_t* noGuardianAddress =
    L"This student's parent/guardian email address is missing. The report will not be added to the outbox.";
inline constexpr const wchar_t* subjectTaken = L"The outbox already has an email with this subject";

/// Why the last document of a batch was left out, while the others went on.
struct MailWarning {
    bool raised = false;
    std::wstring text;

    void note(const std::wstring& reason)
    {
        raised = true;
        text = reason;
    }
};

/// Writes e-mails under the school's signature. One serves a whole batch.
class SchoolMail {
public:
    /// The letterhead must have been read.
    SchoolMail(const CAppState& state, CMail::recipient sender, const Letterhead& letterhead);

    /// The saved sender and the school's letterhead, for a batch. None when either cannot be read: the missing sender
    /// is shown under the command's title, the letterhead's failure is the error.
    static std::optional<SchoolMail> open(wux_raw& window, const std::wstring& failureTitle, std::wstring& error);

    /// The body is plain text.
    CMail::emailMessage compose(CMail::recipient to, std::wstring subject, const std::wstring& body,
                                CMail::attachment document) const;

    /// Hands the guardian an e-mail that carries the document written to `file`. A document that cannot be taken or
    /// a subject that the outbox has already is noted in the warning, and nothing is handed over.
    void handOver(wux_raw& window, const CStudent::student& student, std::wstring subject, const std::wstring& body,
                  const std::filesystem::path& file, MailWarning& warning) const;

private:
    CMail::recipient sender;
    CMail::emailSignature signature;
};

/// Takes a finished document out of its file, which is then deleted. An empty file fails.
bool takeAttachment(const std::filesystem::path& file, CMail::attachment& document, std::wstring& error);
