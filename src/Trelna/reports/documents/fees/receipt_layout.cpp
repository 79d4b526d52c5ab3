/*
 * Draws the receipt of one payment in three parts: the block of names and numbers, the ruled box
 * with the payment, and the totals. The first part returns how far down it reached, and the second
 * moves the top of the area it was given to the bottom of its box. The box and the totals measure
 * the room first and return false when their content does not fit, so that it can be tried again
 * in another area. Amounts are held as text in the records and converted where they are shown.
 */
#include "Trelna/reports/documents/fees/receipt_layout.h"

#include "Trelna/core/texts.h"
#include "Trelna/reports/documents/report_style.h"
#include "platform/system/numbers.h"

#include <algorithm>

using namespace reportStyle;

namespace {

constexpr double headerBand = 8.0;
constexpr double rowPitch = 10.2;
constexpr double textHeight = 4.0;
constexpr double leastAmountWidth = 18.0;
constexpr double columnPadding = 1.2;

/// A receipt has one line, the payment, and so its number has no leading zero.
constexpr const wchar_t* lineNumber = L"1 ";

} // namespace

// Both records are kept as references and read again whenever a part is drawn, while the texts are
// moved in and belong to the layout.
ReceiptLayout::ReceiptLayout(const Letterhead& letterhead, const CStudentPayments::studentPayment& payment,
                             const CReceipts::receipt& receipt, std::wstring studentName, std::wstring pendingText,
                             std::wstring itemsFootnote, std::wstring footerNote)
    : FeeLayout{letterhead, L"Receipt", std::move(itemsFootnote), std::move(footerNote)}, payment{payment},
      receipt{receipt}, studentName{std::move(studentName)}, pendingText{std::move(pendingText)}
{
}

double ReceiptLayout::writeFirstPageBlock(const PageFrame& frame, double top) const
{
    Drawing& drawing = frame.drawing;
    const double gap = frame.gap;
    LineColumn lines{drawing, {frame.area.left, top, frame.area.right}};
    lines.write(light(9, grey), receipt.paymentType + L" for:", 4);
    lines.write(light(13, blue), nameWithId(studentName, payment.studentID), 5.5);
    // Measured on the longer of the two labels, so that both values begin at the same distance
    // from the left edge.
    const double labelWidth = drawing.GetTextWidth(regular(8), L"Receipt Number") + gap / 2;
    lines.skip(gap / 2);
    lines.write(light(8), L"Received by: " + receipt.accessedBy, 3.5);
    lines.skip(gap / 2);
    lines.writeDetail(L"Date/Time", labelWidth, receipt.date);
    lines.writeDetail(L"Receipt Number", labelWidth, zeroPaddedNumber(toInt(receipt.receiptID)), regular(8, red));
    return lines.bottom();
}

// Places the one row or reports that it could not. `next` moves only when the row is written;
// otherwise the page gets just the column headings and a line at half height, and the next call
// measures the row afresh in its own area.
bool ReceiptLayout::writeItems(const PageFrame& frame, XRECT& area, std::size_t& next) const
{
    Drawing& drawing = frame.drawing;
    const XRECT box = area;
    const double headerBottom = box.top + headerBand;
    drawing.DrawLine(strongRule, {box.left, box.top}, {box.right, box.top});

    const std::wstring header = L"Amount/" + payment.currency;
    const std::wstring amount = moneyText(toDouble(payment.amount));
    const auto widthOf = [&](const std::wstring& text) { return drawing.GetTextWidth(regular(10), text); };
    const double numberWidth = drawing.GetTextWidth(regular(7), lineNumber);
    const double descriptionLeft = box.left + cellInset + numberWidth;

    // The payment's row, if it fits, with the amount column as wide as its figure needs. The page loop asks only until
    // it is written, so it is always the next.
    const double headerWidth = std::max(leastAmountWidth, widthOf(header) + columnPadding);
    // The figure can widen the column but not narrow it. A header 20 wide gives 21.2 and an amount
    // 27 wide gives 28.2, so the column takes 28.2 and the description is wrapped to what remains.
    const double rowWidth = std::max(headerWidth, widthOf(amount) + columnPadding);
    const auto description =
        descriptionLines(drawing, regular(10), payment.description, box.right - rowWidth - cellInset - descriptionLeft);
    // `rowPitch` covers the first line of the description and each further line adds its own
    // height. One line therefore needs 8 + 10.2 = 18.2 below the top of the box. There must be at
    // least one line, because the unsigned subtraction would wrap round at zero.
    const double rowHeight = rowPitch + static_cast<double>(description.size() - 1) * descriptionLineHeight;
    const bool done = headerBottom + rowHeight <= box.bottom;
    // Without the row there is no figure to make room for, so the column keeps the width of its
    // header.
    const double amountLeft = box.right - (done ? rowWidth : headerWidth);

    drawing.WriteText(regular(10, blue).aligned(textformat::right), header,
                      {amountLeft + cellInset, box.top, box.right - cellInset, headerBottom});
    drawing.WriteText(regular(10, blue), L"Description",
                      {box.left + cellInset, box.top, amountLeft - cellInset, headerBottom});
    // The range counts the rows on this page, so a page with headings alone shows 1-0.
    drawing.WriteText(light(8), done ? L"1 item (showing 1-1)" : L"1 item (showing 1-0)",
                      {box.left + cellInset, box.top + textHeight, amountLeft - cellInset, headerBottom});

    // On the page where it begins, the box reaches at least halfway down.
    double bottom = box.top + box.height() / 2;
    if (done) {
        const double y = headerBottom + frame.gap / 2;
        drawing.DrawLine(strongRule, {box.left, y}, {box.right, y});
        drawing.WriteText(regular(10).aligned(textformat::right), amount,
                          {amountLeft + cellInset, y, box.right - cellInset, y + textHeight});
        drawing.WriteText(regular(7, grey), lineNumber, {box.left + cellInset, y, descriptionLeft, y + textHeight});
        double lineTop = y;
        for (const auto& text : description) {
            drawing.WriteText(regular(10), text,
                              {descriptionLeft, lineTop, amountLeft - cellInset, lineTop + textHeight});
            lineTop += descriptionLineHeight;
        }
        // `lineTop` is now just below the last line of the description. A box from 100 to 200 ends
        // at 150 unless `lineTop` lies beyond 143.8, from where the added 6.2 pushes the bottom
        // further down.
        bottom = std::max(bottom, lineTop + 5.0 + 1.2);

        // The upright lines and the frame have to wait until `bottom` is final, as they run down
        // to it.
        drawing.DrawLine({black, 0.1}, {amountLeft, box.top}, {amountLeft, bottom});
        drawing.DrawLine(strongRule, {box.left, box.top}, {box.left, bottom});
        drawing.DrawLine(strongRule, {box.right, box.top}, {box.right, bottom});
        drawing.DrawLine(strongRule, {box.left, bottom}, {box.right, bottom});
        writeItemsFootnote(drawing, box, bottom);
        ++next;
    } else {
        drawing.DrawLine(thinRule, {box.left, bottom}, {box.right, bottom});
    }
    area.top = bottom;
    return done;
}

bool ReceiptLayout::writeTotals(const PageFrame& frame, const XRECT& area) const
{
    Drawing& drawing = frame.drawing;
    const double gap = frame.gap;
    const bool showsPending = !pendingText.empty();
    // Checked before anything is drawn, so that a refusal leaves no half-written totals behind.
    // With a gap of 4, one line needs 8.5 and two need 13.
    if (gap + 4.5 * (showsPending ? 2 : 1) > area.height())
        return false;

    const std::wstring paid = payment.currency + L" " + moneyText(toDouble(payment.amount));
    const BalanceLine balance = balanceLine(toDouble(pendingText));
    const std::wstring balanceValue = payment.currency + L" " + moneyText(balance.amount);

    const auto widthOf = [&](const std::wstring& text) { return drawing.GetTextWidth(regular(10), text); };
    // Half as wide again as the widest value shown, which keeps the right-aligned figures clear of
    // their labels: 20 becomes 30. The balance has no say in it when it is left out.
    const double valueWidth = 1.5 * std::max(widthOf(paid), showsPending ? widthOf(balanceValue) : 0.0);
    const double valueLeft = area.right - valueWidth - cellInset;
    const double labelLeft = valueLeft - widthOf(balance.label);

    const auto writeLine = [&](double top, const std::wstring& label, const std::wstring& value, Colour colour) {
        drawing.WriteText(regular(10, colour).aligned(textformat::right), value,
                          {valueLeft, top, area.right, top + 4.5});
        drawing.WriteText(regular(10), label, {labelLeft, top, valueLeft, top + 4.5});
    };
    writeLine(area.top + gap, L"Paid", paid, black);
    if (showsPending)
        writeLine(area.top + gap + 4.5, balance.label, balanceValue, balance.colour);
    return true;
}

// Pads the number just as the first page does, so the name of the job and the printed receipt show
// the same digits.
std::wstring receiptDocumentName(const CReceipts::receipt& receipt)
{
    return L"Receipt " + zeroPaddedNumber(toInt(receipt.receiptID));
}
