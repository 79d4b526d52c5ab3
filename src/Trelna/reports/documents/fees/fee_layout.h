#pragma once

#include "Trelna/reports/documents/page_frame.h"
#include "Trelna/reports/documents/paged_document.h"

#include <vector>

// What invoices and receipts have in common: the frame of their pages, the way they run over pages, and how they show
// what is still owed.

/// The last line of the totals: what is still owed, or what was paid beyond it, never below zero. Less than half a cent
/// either way is nothing owed: adding amounts up in binary leaves such residues, which must not show as "Over Payment".
struct BalanceLine {
    std::wstring label; ///< "Pending" or "Over Payment"
    double amount = 0;
    Colour colour = 0;
};

BalanceLine balanceLine(double pending);

/// A description cut into the lines of a column `width` wide: between words, and where it was typed on a new line.
std::vector<std::wstring> descriptionLines(Drawing& drawing, const TextStyle& style, std::wstring_view description,
                                           double width);

/// Each line of a description after its first makes its row this much taller.
inline constexpr double descriptionLineHeight = 4.0;

/// The letterhead and footer on every page, a block of details under the letterhead on the first, then the items and
/// after them the totals, on as many pages as they take.
class FeeLayout : public PagedDocument {
public:
    bool writePage(Drawing& drawing, int page, bool& finished, std::wstring& error) final;

protected:
    /// The letterhead must outlive the layout.
    FeeLayout(const Letterhead& letterhead, std::wstring title, std::wstring itemsFootnote, std::wstring footerNote);

    /// Writes from `top` and returns its bottom.
    virtual double writeFirstPageBlock(const PageFrame& frame, double top) const = 0;

    /// Writes the items from `next` on that fit in the area, counts them in `next` and moves the area's top under
    /// them. True when the last has been written.
    virtual bool writeItems(const PageFrame& frame, XRECT& area, std::size_t& next) const = 0;

    /// False, having written nothing, when they do not fit into the area.
    virtual bool writeTotals(const PageFrame& frame, const XRECT& area) const = 0;

    const CSchool::school& school() const { return letterhead.school(); }

    /// The line under the items, once they are all written.
    void writeItemsFootnote(Drawing& drawing, const XRECT& area, double bottom) const;

private:
    /// Returns the area that it leaves free for the items and the totals.
    XRECT writeFrame(const PageFrame& frame, int page) const;

    const Letterhead& letterhead;
    const std::wstring title;
    const std::wstring itemsFootnote;
    const std::wstring footerNote;
    std::size_t nextItem = 0;
    bool itemsDone = false;
};
