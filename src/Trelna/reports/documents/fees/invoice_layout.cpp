/*
 * Draws an invoice on as many pages as it takes: a block of details, then a table of items under
 * category headings, then the totals beside the school's payment options. For each page writeItems
 * lets fitRows choose the rows and column widths, draws them with writeRow and moves `next` on by
 * the items drawn. fitRows and writeRow reckon the same heights and text positions separately, so
 * a change to one needs the same change in the other, or rows run out of the area. Column widths
 * are measured afresh for each page and may differ between pages.
 */
#include "Trelna/reports/documents/fees/invoice_layout.h"

#include "Trelna/core/texts.h"
#include "Trelna/reports/documents/report_style.h"
#include "Trelna/tables/fees/amounts.h"
#include "platform/system/numbers.h"

#include <algorithm>

using namespace reportStyle;

namespace {

// Room for two lines of textHeight: the captions, and under "Description" the count of items.
constexpr double headerBand = 8.0;
// The height of a row with one line of description; each further line adds descriptionLineHeight.
constexpr double rowPitch = 6.2;
constexpr double textHeight = 4.0;
// Added to the widest text of a column. The cells take cellInset off on both sides, so this has to
// make up for both.
constexpr double columnPadding = 1.2;

constexpr Pen columnRule{black, 0.1};

} // namespace

InvoiceLayout::InvoiceLayout(const Letterhead& letterhead, const CInvoice::invoice& invoice, std::wstring studentName,
                             std::wstring itemsFootnote, std::wstring footerNote)
    : FeeLayout{letterhead, L"Invoice", std::move(itemsFootnote), std::move(footerNote)}, invoice{invoice},
      studentName{std::move(studentName)}
{
}

// Returns the lower end of the block, from which FeeLayout works out where the table starts.
double InvoiceLayout::writeFirstPageBlock(const PageFrame& frame, double top) const
{
    Drawing& drawing = frame.drawing;
    const double gap = frame.gap;
    LineColumn lines{drawing, {frame.area.left, top, frame.area.right}};
    lines.write(light(9, grey), L"Invoice for:", 4);
    lines.write(light(13, blue), nameWithId(studentName, invoice.invoiceRef), 5.5);
    lines.skip(gap / 2);

    // One width for the four labels, so that their values begin at the same place.
    const double clientLabelWidth = drawing.GetTextWidth(regular(8), L"Details") + gap / 2;
    // A missing address leaves an empty line, while the other details are left out without a gap.
    if (invoice.clientAddress.empty())
        lines.skip(3.5);
    else
        lines.writeDetail(L"Address", clientLabelWidth, invoice.clientAddress);
    if (!invoice.clientPhone.empty())
        lines.writeDetail(L"Phone", clientLabelWidth, invoice.clientPhone);
    if (!invoice.clientEmail.empty())
        lines.writeDetail(L"Email", clientLabelWidth, invoice.clientEmail, mailLink(invoice.clientEmail));
    if (!invoice.clientDetails.empty())
        lines.writeDetail(L"Details", clientLabelWidth, invoice.clientDetails);
    lines.skip(gap / 2);
    lines.write(light(8), L"Issued by: " + invoice.modifiedBy, 3.5);
    lines.skip(gap / 2);

    const double labelWidth = drawing.GetTextWidth(regular(8), L"Invoice Number") + gap / 2;
    lines.writeDetail(L"Date/Time", labelWidth, invoice.date);
    lines.writeDetail(L"Invoice Number", labelWidth, zeroPaddedNumber(toInt(invoice.invoiceID)), regular(8, red));
    return lines.bottom();
}

bool InvoiceLayout::writeItems(const PageFrame& frame, XRECT& area, std::size_t& next) const
{
    Drawing& drawing = frame.drawing;
    // A copy, because `area.top` is moved at the end while the drawing needs the table's own top
    // throughout.
    const XRECT table = area;
    const double headerBottom = table.top + headerBand;
    drawing.DrawLine(strongRule, {table.left, table.top}, {table.right, table.top});

    // Fitted before the captions are written, since the widths found here place the captions as
    // well as the figures.
    const auto [rows, columns] = fitRows(frame, table, next);
    // Headings are rows but not items: five rows with two headings move `next` on by three.
    const auto drawn = static_cast<std::size_t>(std::ranges::count(rows, false, &Row::heading));
    // The columns are laid out from the right edge leftwards, and the description gets what
    // remains.
    const double amountLeft = table.right - columns.amount;
    const double quantityLeft = amountLeft - columns.quantity;
    const double unitCostLeft = quantityLeft - columns.unitCost;

    constexpr TextStyle caption = regular(10, blue).aligned(textformat::right);
    drawing.WriteText(caption, L"Amount/" + invoice.currency,
                      {amountLeft + cellInset, table.top, table.right - cellInset, headerBottom});
    drawing.WriteText(caption, L"Quantity",
                      {quantityLeft + cellInset, table.top, amountLeft - cellInset, headerBottom});
    drawing.WriteText(caption, L"Unit Cost/" + invoice.currency,
                      {unitCostLeft + cellInset, table.top, quantityLeft - cellInset, headerBottom});
    drawing.WriteText(regular(10, blue), L"Description",
                      {table.left + cellInset, table.top, unitCostLeft - cellInset, headerBottom});
    // With 30 items, of which 12 were written before and 10 fit here, this reads "30 items
    // (showing 13-22)".
    const std::size_t count = invoice.paymentItems.size();
    const std::wstring shown = std::to_wstring(count) + (count == 1 ? L" item" : L" items") + L" (showing " +
                               std::to_wstring(next + 1) + L"-" + std::to_wstring(next + drawn) + L")";
    drawing.WriteText(light(8), shown,
                      {table.left + cellInset, table.top + textHeight, unitCostLeft - cellInset, headerBottom});

    // With no row at all the table ends under its header.
    double lastY = headerBottom;
    std::size_t placed = 0, furtherLines = 0;
    bool afterHeading = false, firstItem = true;
    for (const Row& row : rows) {
        // The same sum as in fitRows. Under a header that ends at 60, after three rows with two
        // further lines between them, the next row starts at 60 + 18.6 + 8 = 86.6.
        const double top = static_cast<double>(placed) * rowPitch + headerBottom +
                           static_cast<double>(furtherLines) * descriptionLineHeight;
        // A strong rule opens a category and the first item of the page; the rule between a
        // heading and its item, and between items, is thin.
        const Pen& separator = afterHeading ? thinRule : row.heading || firstItem ? strongRule : thinRule;
        const double bottom = writeRow(frame, table, columns, row, top, separator);
        ++placed;
        if (!row.heading) {
            // A description has at least one line, even when it is empty, so this does not go
            // below zero.
            furtherLines += row.description.size() - 1;
            // Where the rule of the next row would be. Headings need not set it, as fitRows never
            // ends a page with one.
            lastY = bottom + frame.gap / 2;
            firstItem = false;
        }
        afterHeading = row.heading;
    }

    const bool done = next + drawn == count;
    // A short table is drawn out to half of the area, with a thin rule where its items end. With
    // its top at 100, a height of 180 and items down to 130, it is closed at 190. The test on
    // `next` must come before `next` is moved on.
    if (next == 0 && lastY - table.top < table.height() / 2) {
        drawing.DrawLine(thinRule, {table.left, lastY}, {table.right, lastY});
        lastY = table.top + table.height() / 2;
    }
    if (drawn > 0)
        for (const double x : {amountLeft, quantityLeft, unitCostLeft})
            drawing.DrawLine(columnRule, {x, table.top}, {x, lastY});
    next += drawn;
    drawing.DrawLine(strongRule, {table.left, lastY}, {table.right, lastY});
    if (done)
        writeItemsFootnote(drawing, table, lastY);
    // The totals start from here.
    area.top = lastY;
    return done;
}

// Takes items one by one while they fit. Widths, rows and line counts are tried on copies, so an
// item that does not fit leaves the result as it was.
InvoiceLayout::Rows InvoiceLayout::fitRows(const PageFrame& frame, const XRECT& area, std::size_t next) const
{
    Drawing& drawing = frame.drawing;
    const double headerBottom = area.top + headerBand;
    Rows fitted{{},
                {drawing.GetTextWidth(regular(10), L"Amount/" + invoice.currency) + columnPadding,
                 drawing.GetTextWidth(regular(10), L"Quantity") + columnPadding,
                 drawing.GetTextWidth(regular(10), L"Unit Cost/" + invoice.currency) + columnPadding}};
    std::size_t furtherLines = 0;

    for (std::size_t line = next; line < invoice.paymentItems.size(); ++line) {
        // A wider figure narrows the descriptions above it too, which may then take more lines.
        const Columns columns = widenedTo(drawing, fitted.columns, invoice.paymentItems[line]);
        std::vector<Row> rows;
        std::size_t further = furtherLines;
        // The rows above are broken into lines again for the wider columns, and their further
        // lines are counted from zero. They may now need more height, which can keep the new item
        // off the page.
        if (columns != fitted.columns) {
            rows = fitted.rows;
            further = 0;
            for (Row& row : rows)
                if (!row.heading) {
                    row.description = descriptionOf(frame, area, columns, row.line);
                    further += row.description.size() - 1;
                }
        }

        const bool heading = startsCategory(line);
        auto description = descriptionOf(frame, area, columns, line);
        const double top = static_cast<double>(fitted.rows.size()) * rowPitch + headerBottom +
                           static_cast<double>(further) * descriptionLineHeight;
        // A heading must fit together with its first item, so it never stands alone at the foot of
        // a page. With a description of three lines that takes 2 * 6.2 + 2 * 4 = 20.4.
        const double height =
            (heading ? 2 : 1) * rowPitch + static_cast<double>(description.size() - 1) * descriptionLineHeight;
        if (top + height > area.bottom)
            break;

        // Only when the columns changed: otherwise `rows` is empty and would wipe out what was
        // fitted.
        if (columns != fitted.columns)
            fitted.rows = std::move(rows);
        fitted.columns = columns;
        furtherLines = further + description.size() - 1;
        // The heading carries the index of the item under it, from which writeRow takes the
        // category's name. Its description stays empty, so its lines must not be counted.
        if (heading)
            fitted.rows.push_back({line, true, {}});
        fitted.rows.push_back({line, false, std::move(description)});
    }
    return fitted;
}

InvoiceLayout::Columns InvoiceLayout::widenedTo(Drawing& drawing, Columns columns,
                                                const CInvoice::paymentItem& line) const
{
    // The smaller figures are measured in the larger font's family, as the header is.
    const auto widthOf = [&](double points, const std::wstring& text) {
        return drawing.GetTextWidth(regular(points), text) + columnPadding;
    };
    // Columns only grow. The point sizes are those that writeRow uses: 10 for the amount, 8 for
    // quantity and unit cost.
    columns.amount = std::max(columns.amount, widthOf(10, moneyText(line.amount)));
    columns.quantity = std::max(columns.quantity, widthOf(8, std::to_wstring(line.quantity)));
    columns.unitCost = std::max(columns.unitCost, widthOf(8, moneyText(line.unitCost)));
    return columns;
}

std::vector<std::wstring> InvoiceLayout::descriptionOf(const PageFrame& frame, const XRECT& area,
                                                       const Columns& columns, std::size_t line) const
{
    Drawing& drawing = frame.drawing;
    // Both edges must match those in writeRow, or the text would be broken for another width than
    // it is drawn in.
    const double left = area.left + frame.gap + cellInset + drawing.GetTextWidth(regular(7), numberText(line));
    const double right = area.right - columns.amount - columns.quantity - columns.unitCost - cellInset;
    return descriptionLines(drawing, regular(10), invoice.paymentItems[line].description, right - left);
}

// Compares with the item before it in the whole invoice, not on the page, so a category that runs
// on to a new page gets no second heading. A first item without a category gets none either.
bool InvoiceLayout::startsCategory(std::size_t line) const
{
    const auto& items = invoice.paymentItems;
    return items[line].category != (line == 0 ? std::wstring{} : items[line - 1].category);
}

// `line` counts from zero. The third of 12 items gives "03 " and the third of five "3 "; the space
// at the end parts the number from the description.
std::wstring InvoiceLayout::numberText(std::size_t line) const
{
    const std::size_t number = line + 1;
    return (invoice.paymentItems.size() > 10 && number < 10 ? L"0" : L"") + std::to_wstring(number) + L" ";
}

double InvoiceLayout::writeRow(const PageFrame& frame, const XRECT& area, const Columns& columns, const Row& row,
                               double top, const Pen& separator) const
{
    Drawing& drawing = frame.drawing;
    const auto& line = invoice.paymentItems[row.line];
    // Rule and texts sit half a gap below the top of the row, while the returned bottom is
    // reckoned from `top` itself.
    const double y = top + frame.gap / 2;
    drawing.DrawLine(separator, {area.left, y}, {area.right, y});

    const double amountLeft = area.right - columns.amount;
    // A heading has no figures, so its text may run across the quantity and unit cost columns.
    if (row.heading) {
        drawing.WriteText(regular(10, blue), line.category,
                          {area.left + cellInset, y, amountLeft - cellInset, y + textHeight});
        return top + rowPitch;
    }

    const double quantityLeft = amountLeft - columns.quantity;
    const double unitCostLeft = quantityLeft - columns.unitCost;
    const auto cell = [&](double left, double right) {
        return XRECT{left + cellInset, y, right - cellInset, y + textHeight};
    };
    // Items that lower the invoice stand out in green.
    drawing.WriteText(regular(10, line.amount < 0 ? green : black).aligned(textformat::right), moneyText(line.amount),
                      cell(amountLeft, area.right));
    drawing.WriteText(light(8).aligned(textformat::right), std::to_wstring(line.quantity),
                      cell(quantityLeft, amountLeft));
    drawing.WriteText(light(8).aligned(textformat::right), moneyText(line.unitCost), cell(unitCostLeft, quantityLeft));

    const std::wstring number = numberText(row.line);
    const double numberLeft = area.left + frame.gap + cellInset;
    const double descriptionLeft = numberLeft + drawing.GetTextWidth(regular(7), number);
    drawing.WriteText(regular(7, grey), number, {numberLeft, y, descriptionLeft, y + textHeight});
    double lineTop = y;
    for (const auto& text : row.description) {
        drawing.WriteText(regular(10), text,
                          {descriptionLeft, lineTop, unitCostLeft - cellInset, lineTop + textHeight});
        lineTop += descriptionLineHeight;
    }
    // The top of the next row: 6.2 lower for one line of description, 14.2 for three.
    return top + rowPitch + static_cast<double>(row.description.size() - 1) * descriptionLineHeight;
}

bool InvoiceLayout::writeTotals(const PageFrame& frame, const XRECT& area) const
{
    Drawing& drawing = frame.drawing;
    const double gap = frame.gap;
    const auto& options = school().paymentOptions;
    // The totals need 14.7 under the gap, as their last line starts at 10.2 and is 4.5 high. This
    // is checked before anything is drawn, because after a refusal the totals are written on the
    // next page.
    const double needed = std::max(gap + 14.7, 9.0 * static_cast<double>(options.size()) + gap);
    if (needed > area.height())
        return false;

    const auto withCurrency = [&](double amount) { return invoice.currency + L" " + moneyText(amount); };
    const std::wstring total = withCurrency(invoice.total);
    const std::wstring paid = withCurrency(invoice.paid);
    // The sign moves into the label: -50 pending is shown as "Over Payment" with 50.
    const BalanceLine balance = balanceLine(invoice.pending);
    const std::wstring balanceValue = withCurrency(balance.amount);

    const auto widthOf = [&](const std::wstring& text) { return drawing.GetTextWidth(regular(10), text); };
    // Paid and balance get half as much room again as they need, the total just its own width.
    // With widths of 20, 24 and 30 the column is max(36, 30) = 36 wide.
    const double valueWidth = std::max(1.5 * std::max(widthOf(paid), widthOf(balanceValue)), widthOf(total));
    const double valueLeft = area.right - (valueWidth + cellInset);
    const double labelLeft = valueLeft - widthOf(balance.label);

    const auto writeLine = [&](double top, const TextStyle& style, const std::wstring& label, const std::wstring& value,
                               Colour valueColour) {
        // Only the value takes `valueColour`; the label keeps the colour of its style.
        drawing.WriteText(style.in(valueColour).aligned(textformat::right), value,
                          {valueLeft, top, area.right, top + 4.5});
        drawing.WriteText(style, label, {labelLeft, top, valueLeft, top + 4.5});
    };
    const double top = area.top + gap;
    writeLine(top, light(9), L"Total", total, black);
    writeLine(top + 4.5, light(9), L"Paid", paid, black);
    drawing.DrawLine(strongRule, {labelLeft, top + 9.6}, {area.right, top + 9.6});
    writeLine(top + 10.2, regular(10), balance.label, balanceValue, balance.colour);

    // The payment options share the height of the totals and end at `labelLeft`, so they can be
    // placed only once the width of the totals is known.
    LineColumn column{drawing, {area.left, top, labelLeft}};
    for (const auto& option : options) {
        column.write(regular(10, blue), option.title, 4.5);
        column.write(light(8), option.details, 4.5);
        column.skip(0.6);
    }
    return true;
}

// Pads the number as the first page does, so the name of the document matches the number printed
// on it.
std::wstring invoiceDocumentName(const CInvoice::invoice& invoice)
{
    return L"Invoice " + zeroPaddedNumber(toInt(invoice.invoiceID));
}
