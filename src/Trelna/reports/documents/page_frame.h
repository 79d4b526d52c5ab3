#pragma once

#include "Drawing/drawing.h"
#include "Trelna/reports/documents/letterhead.h"

/// The margins, letterhead and footer of the page that a drawing has just added. All lengths are millimetres.
class PageFrame {
public:
    explicit PageFrame(Drawing& drawing);

    /// The title at the left, the school beside it and the logo at the right, over a rule. Returns where that rule is.
    /// On a narrow page the title's first word gets a line of its own.
    double writeLetterhead(const Letterhead& letterhead, std::wstring_view title) const;

    /// The date, the page number and the product line, in `footer()`.
    void writeFooter(int page) const;

    XRECT footer() const { return {area.left, area.bottom - 4, area.right, area.bottom}; }

    Drawing& drawing;
    const XRECT area; ///< Inside the margins.
    const double gap; ///< The unit of spacing: 5 on A4, and less in proportion on a narrower page.

private:
    /// Returns the bottom of its last line.
    double writeSchool(const Letterhead& letterhead, double left) const;
};

/// Writes lines one under the other, such as the details under a letterhead.
class LineColumn {
public:
    /// Starts at the top of `area`, and does not watch its bottom.
    LineColumn(Drawing& drawing, const XRECT& area) : drawing{drawing}, line{area.left, area.top, area.right, area.top}
    {
    }

    void write(const TextStyle& style, std::wstring_view text, double height);

    /// A small label, and its value `labelWidth` further right.
    void writeDetail(std::wstring_view label, double labelWidth, std::wstring_view value,
                     const std::wstring& link = {});
    void writeDetail(std::wstring_view label, double labelWidth, std::wstring_view value, const TextStyle& valueStyle);

    void skip(double height) { line = line.below(height); }
    double bottom() const { return line.bottom; }

private:
    Drawing& drawing;
    XRECT line; ///< The last one.
};

/// Empty, which is no link, for an empty address.
std::wstring mailLink(const std::wstring& address);
