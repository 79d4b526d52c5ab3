#pragma once

#include "Trelna/tables/schemes_of_work.h"
#include "platform/tovpub/printer.h"

// The printed scheme of work: a cover, and the weekly entries as one table. Both go to a printer only, as one job a
// copy; the print dialog's PDF printer makes a file of them.

/// One field of an entry as it is printed: its name heads a column, and its rich text fills a cell.
struct EntryField {
    std::wstring label;
    std::string content; ///< RTF, or empty
};

struct PrintedEntry {
    std::wstring entryID;
    std::vector<EntryField> fields;
};

/// Its fields in stored order; one whose content is not rich text prints empty.
PrintedEntry printedEntryOf(const CSchemeOfWorkEntry::weekEntry& entry);

/// A job named by the CoverID: the school's letterhead, the course, term and class, and the cover's text over as many
/// pages as it needs.
bool printSchemeCover(const Printer& printer, const CSchemeOfWorkCover::schemeOfWorkCover& cover, std::wstring& error);

/// A job named "Scheme of Work Entries": one row for each entry, one column for each field, headed by the fields'
/// names. A row that does not fit goes on at the top of the next page; an entry whose fields are not those of the
/// entry before it starts a page with its own columns. Every entry needs a field.
bool printSchemeEntries(const Printer& printer, const std::vector<PrintedEntry>& entries, std::wstring& error);
