#pragma once

#include "Trelna/reports/documents/letterhead.h"
#include "Trelna/reports/documents/paged_document.h"
#include "Trelna/reports/documents/report_table.h"

/// The printed form of any ranking of a class or a stream: its table over as many pages as it takes, then its key
/// statistics. Page 1 starts it afresh, so one object prints any number of copies.
class CStreamReport final : public PagedDocument {
public:
    /// Both must outlive it. A letterhead that has not been read leaves the school out.
    CStreamReport(const Letterhead& letterhead, const ReportTable& table) : letterhead{letterhead}, table{table} {}

    /// As printDocument: one copy, in a job of its own.
    bool PrintStreamReport(const Printer& printer, std::wstring& error);

    /// As previewDocument, but of the first page only.
    bool SavePreviewImage(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files,
                          std::wstring& error);

    bool writePage(Drawing& drawing, int page, bool& finished, std::wstring& error) override;

private:
    std::wstring title() const { return table.term + L" Report - " + table.heading(); }

    const Letterhead& letterhead;
    const ReportTable& table;
    std::size_t nextRow = 0;
};
