/*
 * Prints and previews report tables through CStreamReport, each under the school's letterhead.
 * Both printing functions ask for a printer first, then read the letterhead once and use it for
 * every copy. They differ in how they treat an error: printReport returns on it, while
 * printReports notes it in BatchFailures and reports after the loops.
 */
#include "Trelna/pages/reports/group_printing.h"

#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/common/print_preview.h"
#include "Trelna/pages/reports/batch_failures.h"
#include "Trelna/reports/documents/group_report/group_report.h"
#include "platform/system/text.h"
#include "platform/wux/print_dialog.h"

namespace {

/// The figures are already at hand, so a school that cannot be read only leaves the head of the page empty.
struct OptionalLetterhead : Letterhead {
    OptionalLetterhead()
    {
        // The outcome of read is dropped on purpose, so construction succeeds either way.
        std::wstring ignored;
        read(ignored);
    }
};

std::wstring previewDescription(const ReportTable& table)
{
    // Only a stream table that doesn't rank students gets the fixed name; others use their own
    // reportName, in lower case.
    const bool namedAsStream = table.level == ReportTable::Level::streamLevel && !table.ranksStudents();
    return L"Preview or print " + toLower(namedAsStream ? L"Stream Term Report" : table.reportName());
}

} // namespace

void printReport(wux_raw& window, const ReportTable& table)
{
    int copies = 0;
    const Printer printer = choosePrinter(copies);
    // Without a printer nothing has been read or printed yet, so there is nothing to undo.
    if (!printer)
        return;
    const OptionalLetterhead letterhead;
    for (int copy = 0; copy < copies; ++copy)
        if (std::wstring error; !CStreamReport{letterhead, table}.PrintStreamReport(printer, error))
            return showError(window, {L"Printing " + table.kind() + L" Report Failed", error});
}

void printReports(wux_raw& window, const std::vector<ReportTable>& tables)
{
    int copies = 0;
    const Printer printer = choosePrinter(copies);
    if (!printer)
        return;
    const OptionalLetterhead letterhead;
    BatchFailures failures;
    // Copies of one table come out together: two tables with two copies each print as A, A, B, B.
    for (const ReportTable& table : tables)
        for (int copy = 0; copy < copies; ++copy)
            if (std::wstring error; !CStreamReport{letterhead, table}.PrintStreamReport(printer, error))
                failures.note(error);
    failures.report(window);
}

void previewReport(wux_raw& window, const ReportTable& table, std::function<void()> print)
{
    // The preview needs no printer; choosing one is left to the print callback.
    const OptionalLetterhead letterhead;
    const PrintPreview preview{.name = table.reportName() + L" - Print Preview",
                               .description = previewDescription(table),
                               .turnsPages = false,
                               .render =
                                   std::bind_front(&CStreamReport::SavePreviewImage, CStreamReport{letterhead, table}),
                               .print = std::move(print)};
    if (std::wstring error; !showPrintPreview(window, preview, error))
        showError(window, {L"Print Preview Failed", error});
}
