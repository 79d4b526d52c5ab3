#pragma once

#include "Trelna/pages/common/app_state.h"
#include "Trelna/reports/documents/letterhead.h"
#include "Trelna/tables/students.h"

#include <optional>

// What the school's e-mails to parents and guardians have in common, whichever document they carry.

/// The sender of the saved e-mail settings. Without one, the user hears where to set it up.
std::optional<CMail::recipient> requireSender(wux_raw& window);

/// The address is empty when the student's record has none.
CMail::recipient guardianOf(const CStudent::student& student);

/// The school's name and contact details as HTML, and on request a line that names the product.
std::wstring signatureHtml(const CSchool::school& school, bool withProductLine);

/// Writes e-mails under the school's signature. One serves a whole batch.
class SchoolMail {
public:
    /// The letterhead must have been read.
    SchoolMail(const CAppState& state, CMail::recipient sender, const Letterhead& letterhead);

    /// The body is plain text.
    CMail::emailMessage compose(CMail::recipient to, std::wstring subject, const std::wstring& body,
                                CMail::attachment document) const;

private:
    CMail::recipient sender;
    CMail::emailSignature signature;
};

/// Takes a finished document out of its file, which is then deleted. An empty file fails.
bool takeAttachment(const std::filesystem::path& file, CMail::attachment& document, std::wstring& error);
