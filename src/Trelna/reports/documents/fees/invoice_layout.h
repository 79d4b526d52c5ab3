#pragma once

#include "Trelna/reports/documents/fees/fee_layout.h"
#include "Trelna/tables/fees/invoices.h"

/// A student's invoice: to whom and by whom on the first page, then the lines in a table that runs over as many pages
/// as it takes, each run of one category under a heading of its own, then the totals beside the school's payment
/// options.
class InvoiceLayout final : public FeeLayout {
public:
    /// The records must outlive it. `studentName` is the student's first names and surname.
    InvoiceLayout(const Letterhead& letterhead, const CInvoice::invoice& invoice, std::wstring studentName,
                  std::wstring itemsFootnote, std::wstring footerNote);

private:
    struct Columns {
        double amount = 0;
        double quantity = 0;
        double unitCost = 0;

        bool operator==(const Columns&) const = default;
    };

    /// One row of the table on a page: a category's heading, or a line of the invoice.
    struct Row {
        std::size_t line = 0;
        bool heading = false;
        std::vector<std::wstring> description; ///< Of a line: at least one.
    };

    struct Rows {
        std::vector<Row> rows;
        Columns columns;
    };

    double writeFirstPageBlock(const PageFrame& frame, double top) const override;
    bool writeItems(const PageFrame& frame, XRECT& area, std::size_t& next) const override;
    bool writeTotals(const PageFrame& frame, const XRECT& area) const override;

    /// The rows that fit on the page from line `next` on, and the columns widened to their figures.
    Rows fitRows(const PageFrame& frame, const XRECT& area, std::size_t next) const;

    Columns widenedTo(Drawing& drawing, Columns columns, const CInvoice::paymentItem& line) const;
    std::vector<std::wstring> descriptionOf(const PageFrame& frame, const XRECT& area, const Columns& columns,
                                            std::size_t line) const;
    bool startsCategory(std::size_t line) const;
    std::wstring numberText(std::size_t line) const;

    /// Returns the bottom of its row.
    double writeRow(const PageFrame& frame, const XRECT& area, const Columns& columns, const Row& row, double top,
                    const Pen& separator) const;

    const CInvoice::invoice& invoice;
    const std::wstring studentName;
};

/// "Invoice 007": its print job, and its preview pages.
std::wstring invoiceDocumentName(const CInvoice::invoice& invoice);
