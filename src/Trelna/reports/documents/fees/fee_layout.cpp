#include "Trelna/reports/documents/fees/fee_layout.h"

#include "Drawing/line_breaker.h"
#include "Trelna/reports/documents/report_style.h"
#include "Trelna/tables/fees/amounts.h"
#include "platform/system/failure.h"

#include <cmath>

using namespace reportStyle;

BalanceLine balanceLine(double pending)
{
    // To the cent by the one rule, so that less than half a cent is nothing and never shows as "-0.00".
    pending = roundedToCent(pending);
    if (pending >= 0)
        return {L"Pending", pending, red};
    return {L"Over Payment", -pending, green};
}

std::vector<std::wstring> descriptionLines(Drawing& drawing, const TextStyle& style, std::wstring_view description,
                                           double width)
{
    const LineBreaker breaker{[&](std::wstring_view text) { return drawing.GetTextWidth(style, text); }, width};
    std::vector<std::wstring> lines;
    while (!description.empty()) {
        const auto line = breaker.wrapAtWord(description);
        lines.emplace_back(line.text);
        description.remove_prefix(std::min(line.consumed, description.size()));
    }
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

FeeLayout::FeeLayout(const Letterhead& letterhead, std::wstring title, std::wstring itemsFootnote,
                     std::wstring footerNote)
    : letterhead{letterhead}, title{std::move(title)}, itemsFootnote{std::move(itemsFootnote)}, footerNote{std::move(
                                                                                                    footerNote)}
{
}

bool FeeLayout::writePage(Drawing& drawing, int page, bool& finished, std::wstring& error)
{
    const PageFrame frame{drawing};
    XRECT area = writeFrame(frame, page);

    const std::size_t firstItem = nextItem;
    if (!itemsDone)
        itemsDone = writeItems(frame, area, nextItem);
    finished = itemsDone && writeTotals(frame, area);
    // A later page has no more room than this one, so a page that takes nothing would be followed by such pages for
    // ever. The first page may have less room than the others, for its block of details.
    return page == 1 || nextItem > firstItem || finished || fail(error, pageTooSmall);
}

XRECT FeeLayout::writeFrame(const PageFrame& frame, int page) const
{
    const double gap = frame.gap;
    const double ruleY = frame.writeLetterhead(letterhead, title);
    const double top = page == 1 ? writeFirstPageBlock(frame, ruleY + gap) + gap : ruleY + 2 * gap;

    frame.writeFooter(page);
    const XRECT footer = frame.footer();
    const XRECT note{frame.area.left + cellInset, footer.top - 4 - gap / 2, frame.area.right, footer.top - gap / 2};
    frame.drawing.WriteText(regular(10).aligned(textformat::center), footerNote, note);
    return {frame.area.left, top, frame.area.right, note.top};
}

void FeeLayout::writeItemsFootnote(Drawing& drawing, const XRECT& area, double bottom) const
{
    drawing.WriteText(light(7, blue), itemsFootnote, {area.left, bottom + 1, area.right, bottom + 4});
}
