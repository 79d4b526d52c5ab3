/*
 * Prints what is selected in the scheme list, with the cover and the entries handled apart. The
 * selected rows are sorted into cover IDs and entry IDs, the user chooses a printer and a number
 * of copies, and the records are then read by ID, because the rows hold only keys. The cover comes
 * first, and a failure there ends the run before any entry is read.
 */
#include "Trelna/pages/common/messages.h"
#include "Trelna/pages/schemes/scheme_pages.h"
#include "Trelna/reports/documents/scheme_of_work/scheme_documents.h"
#include "platform/wux/print_dialog.h"

namespace schemes {

namespace {

// Copies of one cover come out together: covers A and B with 2 copies give A, A, B, B. The first
// failure stops the rest and leaves its text in error.
bool printCovers(const Printer& printer, int copies, const std::vector<Cover>& covers, std::wstring& error)
{
    for (const auto& cover : covers)
        for (int copy = 0; copy < copies; ++copy)
            if (!printSchemeCover(printer, cover, error))
                return false;
    return true;
}

// Here the whole set is repeated for each copy: entries 1 and 2 with 2 copies give 1, 2 and then
// 1, 2 again.
bool printEntries(const Printer& printer, int copies, const std::vector<PrintedEntry>& entries, std::wstring& error)
{
    for (int copy = 0; copy < copies; ++copy)
        if (!printSchemeEntries(printer, entries, error))
            return false;
    return true;
}

} // namespace

void SchemePages::printSelected() const
{
    const Action action{page, L"Reading Entry Failed"};
    std::vector<std::wstring> coverIDs, entryIDs;
    for (const auto& row : page.selectedRows(id::list)) {
        const std::wstring type = row.text(L"Entry Type");
        const std::wstring recordID = row.text(L"Entry ID");
        if (recordID.empty())
            continue;
        if (type == coverType)
            coverIDs.push_back(recordID);
        else if (type == entryType)
            entryIDs.push_back(recordID);
    }

    int copies = 0;
    const Printer printer = choosePrinter(copies);
    // Without a printer the method ends with no message, before any record is read.
    if (!printer)
        return;
    std::wstring error;
    if (coverIDs.size() == 1) {
        Cover cover;
        if (!CSchemeOfWorkCover::readSchemeOfWorkCover(coverIDs.front(), cover, error) ||
            !printCovers(printer, copies, {cover}, error))
            return action.fail(error);
        notifySuccess(window, {L"Cover Printed", L"The cover has been printed successfully!"});
    }
    if (entryIDs.empty())
        return;

    // One request for all of them. Entries whose template had no fields have nothing to print.
    std::vector<Entry> entries;
    if (!CSchemeOfWorkEntry::readSchemeOfWorkEntries(entryIDs, entries, error))
        return action.fail(error);
    std::vector<PrintedEntry> printed;
    for (const auto& entry : entries)
        if (!entry.entryData.empty())
            printed.push_back(printedEntryOf(entry));
    // An empty entries means that no ID was found; otherwise the records exist but none has a
    // field.
    if (printed.empty())
        return action.fail(entries.empty() ? L"The selected entries no longer exist"
                                           : L"The selected entries have no fields to print");
    if (!printEntries(printer, copies, printed, error))
        return action.fail(error);
    notifySuccess(window, printed.size() == 1
                              ? Message{L"Entry Printed", L"The entry has been printed successfully!"}
                              : Message{L"Entries Printed", L"The entries have been printed successfully!"});
}

} // namespace schemes
