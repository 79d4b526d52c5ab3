/*
 * Places the grid of grade bands on a page, as texts or as fields, and later shows, fills, reads
 * and arranges it. Both forms get their positions from Layout and their ids from cellId and
 * headerId, so later calls find a control by its column and band alone. The grid keeps no data
 * besides the page: what was typed stays in the fields, and read() fetches it from there. The
 * controls have to be added before the other calls can reach them.
 */
#include "Trelna/pages/grading/band_grid.h"

#include "Trelna/pages/common/form.h"

#include <map>

using wux::Rect;

namespace {

// The order counts: it is the order from left to right, it spaces the ids, and it indexes the
// captions.
enum Column { range, upperLimit, grade, points };

constexpr int bandCount = CGrading::bandCount;
constexpr int rowsPerHalf = bandCount / 2;
constexpr int firstId = 4800;

// Each column takes a run of sixteen ids. The grade of the third band, for example, has 4800 + 2 *
// 16 + 2 = 4834.
constexpr int cellId(Column column, int band)
{
    return firstId + column * bandCount + band;
}

// Headers follow the last cell, 4863, with two ids for each column. The Grade header of the second
// half has 4864 + 2 * 2 + 1 = 4869.
constexpr int headerId(Column column, int half)
{
    return cellId(points, bandCount) + column * 2 + half;
}

/// Where the headers and the cells lie.
struct Layout {
    static constexpr int gap = 6;
    static constexpr int headerHeight = Form::labelHeight + 3;

    Rect area;
    std::map<Column, int> widths; ///< Of the columns that there are.
    int cellHeight;

    Rect header(Column column, int half) const
    {
        int left = area.left + half * (margin - gap);
        // In the second half each column counts once more, which moves it right by a whole half.
        // With widths of 54, 100 and 46 that is 60 + 106 + 52 = 218. This includes a gap after the
        // last column, which the line above swaps for a margin.
        for (const auto& [other, width] : widths)
            left += (half + (other < column ? 1 : 0)) * (width + gap);
        return Rect::at(left, area.top, widths.at(column), headerHeight);
    }

    Rect cell(Column column, int band) const
    {
        // Bands run down the first half, then down the second: band 10 is in half 10 / 8 = 1, at
        // row 10 % 8 = 2.
        return header(column, band / rowsPerHalf).below(cellHeight, band % rowsPerHalf * (cellHeight + gap));
    }

    Rect whole() const
    {
        const Rect last = cell(points, bandCount - 1);
        return {area.left, area.top, last.right, last.bottom};
    }
};

void addHeadersAndRanges(const wux::Page& page, const Layout& layout)
{
    const wchar_t* const captions[]{L"", L"Max", L"Grade", L"Points"};
    // Only columns with a width get headers, because widths.at() throws for one that the layout
    // lacks.
    for (const auto& [column, width] : layout.widths)
        for (int half = 0; half < 2 && column != range; ++half)
            page.addText({.id = headerId(column, half),
                          .rect = layout.header(column, half),
                          .text = captions[column],
                          .colour = CAppState::clrTextGrey});
    for (int band = 0; band < bandCount; ++band)
        page.addText({.id = cellId(range, band),
                      .rect = layout.cell(range, band),
                      .alignment = wux::textAlignment::middleLeft,
                      .colour = CAppState::clrTextGrey});
}

} // namespace

Rect BandGrid::addTexts(Rect area) const
{
    const Layout layout{area, {{range, 54}, {grade, 100}, {points, 46}}, Form::labelHeight};
    addHeadersAndRanges(page, layout);
    for (int band = 0; band < bandCount; ++band)
        for (const Column column : {grade, points})
            page.addText({.id = cellId(column, band),
                          .rect = layout.cell(column, band),
                          .alignment = wux::textAlignment::middleLeft});
    return layout.whole();
}

Rect BandGrid::addFields(Rect area) const
{
    const Layout layout{area, {{range, 50}, {upperLimit, 60}, {grade, 112}, {points, 60}}, Form::fieldHeight};
    addHeadersAndRanges(page, layout);
    const Rect endOfFirstHalf = layout.cell(points, rowsPerHalf - 1);
    page.addReadingBlock({area.left, area.top, endOfFirstHalf.right, endOfFirstHalf.bottom});
    for (int band = 0; band < bandCount; ++band) {
        // The caller passes just the characters to allow or refuse; the rest follows from the
        // column and the band. Tooltips count the bands from 1.
        const auto addField = [&](Column column, const std::wstring& tooltip, wux::Edit edit) {
            edit.id = cellId(column, band);
            edit.rect = layout.cell(column, band);
            edit.tooltip = tooltip + std::to_wstring(band + 1);
            page.addEdit(edit);
        };
        addField(upperLimit, L"Upper limit of grade ", {.allowed = CAppState::decimalChars});
        addField(grade, L"Grade ", {.refused = L"$"}); // It separates the parts of a stored band.
        addField(points, L"Points of grade ", {.allowed = CAppState::decimalChars});
    }
    return layout.whole();
}

void BandGrid::show(const CGrading::gradingScheme& scheme) const
{
    PerBand<int> upperLimits;
    for (int band = 0; band < bandCount; ++band) {
        upperLimits[band] = scheme.bands[band].upperLimit;
        page.setText(cellId(grade, band), scheme.bands[band].grade);
        page.setText(cellId(points, band), scheme.bands[band].points);
    }
    setRanges(upperLimits, gradeCountOf(scheme));
    showRows(bandCount, gradeCountOf(scheme), usesPoints(scheme));
}

void BandGrid::hide() const
{
    showRows(0, 0, false);
    // Even with no rows, showRows shows the first header of each column but Points. Grade is the
    // only such header that addTexts made, so it is hidden here.
    page.setVisible(headerId(grade, 0), false);
}

void BandGrid::fill(const CGrading::gradingScheme& scheme) const
{
    // Fills all the bands, but leaves ranges and visibility alone: arrange() has to follow.
    for (int band = 0; band < bandCount; ++band) {
        page.setEditText(cellId(upperLimit, band), std::to_wstring(scheme.bands[band].upperLimit));
        page.setEditText(cellId(grade, band), scheme.bands[band].grade);
        page.setEditText(cellId(points, band), scheme.bands[band].points);
    }
}

PerBand<TypedScheme::Row> BandGrid::read() const
{
    PerBand<TypedScheme::Row> rows;
    // Hidden rows are read too, so the reader needs the grade count to know which are in use.
    for (int band = 0; band < bandCount; ++band)
        rows[band] = {page.editText(cellId(upperLimit, band)), page.editText(cellId(grade, band)),
                      page.editText(cellId(points, band))};
    return rows;
}

void BandGrid::arrange(const TypedScheme& typed) const
{
    setRanges(typed.upperLimits(), typed.gradeCount);
    showRows(typed.gradeCount, typed.gradeCount, typed.usesPoints);
}

bool BandGrid::isUpperLimitField(int id)
{
    // Ids 4816 to 4831. The excluded end, 4832, is the first grade field.
    return id >= cellId(upperLimit, 0) && id < cellId(upperLimit, bandCount);
}

void BandGrid::setRanges(const PerBand<int>& upperLimits, int gradeCount) const
{
    const auto texts = rangeTexts(upperLimits, gradeCount);
    for (int band = 0; band < bandCount; ++band)
        page.setText(cellId(range, band), texts[band]);
}

void BandGrid::showRows(int rowCount, int gradeCount, bool withPoints) const
{
    for (const Column column : {range, upperLimit, grade, points}) {
        const bool shown = column != points || withPoints;
        page.setVisible(headerId(column, 0), shown);
        // Eight grades fit in the first half, so the second one needs its headers from the ninth
        // on.
        page.setVisible(headerId(column, 1), shown && gradeCount > rowsPerHalf);
        for (int band = 0; band < bandCount; ++band)
            page.setVisible(cellId(column, band), shown && band < rowCount);
    }
}
