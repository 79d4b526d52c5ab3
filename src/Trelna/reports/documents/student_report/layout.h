#pragma once

#include "Trelna/reports/documents/page_frame.h"
#include "Trelna/reports/documents/paged_document.h"
#include "Trelna/reports/documents/student_report/content.h"

inline constexpr const wchar_t* studentReportName = L"Student Term Report";

/// The student's details on the first page, then the course table over as many pages as it takes, then the summary.
/// Every page has the letterhead and the keys to the grades.
class StudentReportLayout final : public PagedDocument {
public:
    /// Both must outlive it.
    StudentReportLayout(const Letterhead& letterhead, const StudentReportContent& content);

    bool writePage(Drawing& drawing, int page, bool& finished, std::wstring& error) override;

private:
    /// Returns the body, which is what the frame leaves free.
    XRECT WritePageFrame(const PageFrame& frame, int page) const;

    /// Returns their bottom.
    double writeDetails(const PageFrame& frame, double top) const;

    /// Returns their top.
    double writeKeys(const PageFrame& frame) const;

    void writeNote(Drawing& drawing, const XRECT& body);

    const Letterhead& letterhead;
    const StudentReportContent& content;
    std::size_t nextRow = 0;
    bool tableDone = false;
    bool noteDue;
};
