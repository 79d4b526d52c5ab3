/*
 * Draws the parts of a page that stay the same whatever document it carries: margins, letterhead
 * and footer. PageFrame measures the current page once, when it is made, and its methods place
 * everything relative to that area and gap. The letterhead is worked out from left to right: the
 * title's width decides where the school begins, and the school's height decides where the rule
 * lies, whose position goes back to the caller as the start of the body. LineColumn does the
 * stacking of text lines, here and for callers with details of their own.
 */
#include "Trelna/reports/documents/page_frame.h"

#include "Trelna/reports/documents/product_texts.h"
#include "Trelna/reports/documents/report_style.h"

using namespace reportStyle;

namespace {

constexpr double a4Width = 210;
// An A5 page, 148 mm wide, counts as narrow.
constexpr double narrowWidth = 150;

constexpr TextStyle titleStyle = light(18, blue);
constexpr double titleLineHeight = 8;

// Shrinks a length in proportion on pages narrower than A4 and never enlarges it: 10 mm becomes
// about 7 on a page 148 wide, and stays 10 on one 297 wide.
double scaledToPage(Drawing& drawing, double length)
{
    return length * std::min(1.0, drawing.GetPageWH().width / a4Width);
}

XRECT areaInsideMargins(Drawing& drawing)
{
    const PageSize page = drawing.GetPageWH();
    const PagePoint least = drawing.GetMinimumMargin();
    const double margin = scaledToPage(drawing, 10);
    // The drawing's own minimum wins where it is larger than the scaled 10 mm, so nothing is laid
    // out where the device cannot draw.
    return XRECT{0, 0, page.width, page.height}.inset(std::max(least.x, margin), std::max(least.y, margin));
}

// Splits at the first blank only: "Scheme of Work" gives "Scheme" and "of Work". The views point
// into the caller's title, which must outlive them.
std::vector<std::wstring_view> titleLines(std::wstring_view title, bool narrow)
{
    const auto blank = title.find(L' ');
    if (!narrow || blank == title.npos)
        return {title};
    return {title.substr(0, blank), title.substr(blank + 1)};
}

struct SchoolLine {
    std::wstring text;
    TextStyle style;
    double height = 4;
};

std::vector<SchoolLine> schoolLines(const Letterhead& letterhead)
{
    const auto& school = letterhead.school();
    std::vector<SchoolLine> lines{{school.schoolID, light(12, grey), 5},
                                  {school.address, light(9, grey)},
                                  {school.email, light(9, blue)},
                                  {letterhead.phones(), light(9, grey)}};
    // A detail the school has not filled in takes no height, so the lines after it move up and the
    // block gets shorter.
    std::erase_if(lines, [](const SchoolLine& line) { return line.text.empty(); });
    return lines;
}

} // namespace

PageFrame::PageFrame(Drawing& drawing)
    : drawing{drawing}, area{areaInsideMargins(drawing)}, gap{scaledToPage(drawing, 5)}
{
}

double PageFrame::writeLetterhead(const Letterhead& letterhead, std::wstring_view title) const
{
    // The title has to be measured before anything is drawn, because its widest line fixes both
    // the vertical rule and the school's left edge.
    const auto lines = titleLines(title, drawing.GetPageWH().width < narrowWidth);
    double titleRight = area.left;
    for (const auto line : lines)
        titleRight = std::max(titleRight, area.left + drawing.GetTextWidth(titleStyle, line));
    const double titleHeight = titleLineHeight * static_cast<double>(lines.size());

    // Whichever reaches lower sets the rule. On A4, four school lines take 5 + 4 + 4 + 4 = 17 mm,
    // and with the gap the rule lies 22 below the top; with no school lines the title's 8 mm
    // decide.
    const double ruleY = std::max(writeSchool(letterhead, titleRight + 2 * gap) + gap, area.top + titleHeight);
    drawing.DrawLine(thinRule, {titleRight + gap, area.top}, {titleRight + gap, ruleY});
    drawing.DrawLine(thinRule, {area.left, ruleY}, {area.right, ruleY});

    // A single line is centred between the top and the rule: with the rule 22 mm down, the 8 mm
    // title starts 7 mm down. Two lines start at the top.
    const double titleTop = lines.size() == 1 ? (area.top + ruleY - titleHeight) / 2 : area.top;
    LineColumn column{drawing, {area.left, titleTop, titleRight + gap}};
    for (const auto line : lines)
        column.write(titleStyle, line, titleLineHeight);
    return ruleY;
}

double PageFrame::writeSchool(const Letterhead& letterhead, double left) const
{
    const auto lines = schoolLines(letterhead);
    // Starts with no height and grows by the lines, so that the logo can be sized before any text
    // is written.
    XRECT block{left, area.top, area.right, area.top};
    for (const auto& line : lines)
        block.bottom += line.height;

    if (const auto& logo = letterhead.logo()) {
        // As tall as the block, unless it is so wide that it would crowd out the school's name.
        const double width = std::min(block.height() * logo->size.width / logo->size.height, block.width() / 2);
        drawing.DrawImage(logo->file, imageformat::jpg, {block.right - width, block.top, block.right, block.bottom});
        // Must come before the column is made, which copies the block's edges: the text then ends
        // short of the logo.
        block.right -= width + cellInset;
    }
    LineColumn column{drawing, block};
    for (const auto& line : lines)
        column.write(line.style, line.text, line.height);
    return block.bottom;
}

void PageFrame::writeFooter(int page) const
{
    constexpr TextStyle style = light(8, grey);
    drawing.WriteText(style, preparedOnText(), footer());
    drawing.WriteText(style.aligned(textformat::center), pageNumberText(page), footer());

    const std::wstring product = productLine();
    XRECT link = footer();
    // All three texts share the footer's band. This one's rectangle is cut down to the text's
    // width, so that the link does not cover the date and the page number.
    link.left = link.right - drawing.GetTextWidth(regular(8), product);
    drawing.WriteText(style.aligned(textformat::right), product, link, {.link = productWebAddress});
}

void LineColumn::write(const TextStyle& style, std::wstring_view text, double height)
{
    // The column moves down first and then writes. It starts as a line without height at the top
    // of its area, so the first text takes the first `height` millimetres.
    skip(height);
    drawing.WriteText(style, text, line);
}

void LineColumn::writeDetail(std::wstring_view label, double labelWidth, std::wstring_view value,
                             const std::wstring& link)
{
    write(regular(8), label, 3.5);
    // Drawn into the line that the label has just taken, so label and value together move the
    // column down once, by 3.5 mm.
    drawing.WriteText(light(8), value, {line.left + labelWidth, line.top, line.right, line.bottom}, {.link = link});
}

void LineColumn::writeDetail(std::wstring_view label, double labelWidth, std::wstring_view value,
                             const TextStyle& valueStyle)
{
    write(regular(8), label, 3.5);
    drawing.WriteText(valueStyle, value, {line.left + labelWidth, line.top, line.right, line.bottom});
}

std::wstring mailLink(const std::wstring& address)
{
    return address.empty() ? L"" : L"mailto:" + address;
}
