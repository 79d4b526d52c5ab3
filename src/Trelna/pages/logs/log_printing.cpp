// A log as a PDF file, on paper and in a preview.

#include "Trelna/pages/common/exported_file.h"
#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/common/print_preview.h"
#include "Trelna/pages/logs/logs.h"
#include "Trelna/reports/documents/teaching_log/log_document.h"
#include "platform/system/files.h"
#include "platform/wux/print_dialog.h"

// The offer to open the PDF comes last, so it is made only once Create has succeeded. An empty
// path ends the export without a message.
void exportLog(wux_raw& window, const CLog::log& log)
{
    const auto file = window.saveFile({L"Export Instructor Log to PDF", {{L"pdf", L"PDF"}}}, log.LogID);
    if (file.empty())
        return;
    if (std::wstring error; !CPDFLog{}.Create(file, log, error))
        return showError(window, {L"Exporting to PDF Failed", error});
    offerToOpen(window, L"PDF", file);
}

// Nothing is printed when choosePrinter gives no printer. The first failed job ends both loops
// with one message: for logs A and B in two copies the order is A, A, B, B, and a failure on the
// third job leaves B's second copy untried.
void printLogs(wux_raw& window, const std::vector<CLog::log>& logs)
{
    int copies = 0;
    const Printer printer = choosePrinter(copies);
    if (!printer)
        return;
    // Each copy is a job of its own, and the copies of a log come before the next log.
    for (const CLog::log& log : logs)
        for (int copy = 0; copy < copies; ++copy)
            if (std::wstring error; !CPrintLog{}.Print(printer, log, error))
                return showError(window, {L"Printing Log Failed", error});
}

void previewLog(wux_raw& window, const CLog::log& log)
{
    // render holds its own copy of the log, while print goes back through the Log page's print
    // command.
    const PrintPreview preview{
        .name = pageName::logPreview,
        .description = L"Preview or print Instructor Log",
        .tint = Tint::instructorLog,
        .printTooltip = L"Print",
        .backLeaves = true,
        .render = [log](const auto& folder, auto& files,
                        std::wstring& error) { return CPrintLog{}.Preview(folder, files, log, error); },
        .print = [&window] { logPageCommand(window, id::print, nullptr); }};
    if (std::wstring error; !showPrintPreview(window, preview, error))
        showError(window, {L"Printing Log Failed", error});
}
