/*
 * Builds a fixed grid of paper names, marks and totals with a result beneath it, and reads typed
 * marks back. add creates all the controls once and hides them; show fills and reveals as many
 * rows as there are papers. showTypedResult works the result out again from the boxes through
 * readTypedMarks. Rows and papers are matched by position alone, so papers must be read back in
 * the order in which they were shown.
 */
#include "Trelna/pages/common/paper_rows.h"

#include "Trelna/pages/common/mark_rules.h"
#include "Trelna/pages/common/result_rows.h"
#include "platform/system/failure.h"
#include "platform/system/numbers.h"

using wux::Rect;

namespace {

constexpr int widestName = 220;
constexpr int numberWidth = 60;
constexpr int gap = 10;

} // namespace

void PaperRows::add(Form& form, wux::StarRating effort) const
{
    const int height = use == Use::typing ? 24 : Form::labelHeight;
    const int rowGap = use == Use::typing ? 3 : 1;
    const int rowCount = shownPaperCount;
    const Rect table = form.row({}, 0, Form::labelHeight + rowCount * (height + rowGap) - Form::rowGap / 2);
    const wux::onResize resize{form.resizeRule().moveRight, form.resizeRule().moveDown};
    const auto addText = [&](int id, Rect rect, const std::wstring& heading) {
        page.addText({.id = id,
                      .rect = rect,
                      .resize = resize,
                      .text = heading,
                      .alignment = wux::textAlignment::middleLeft,
                      .colour = heading.empty() ? CAppState::clrText : CAppState::clrTextGrey});
    };

    // The name column gives way first: a table 300 wide leaves it 170, one 400 wide the full 220.
    const int nameWidth = std::min(widestName, table.width() - 2 * numberWidth - gap);
    Rect name = table.withWidth(nameWidth).withHeight(Form::labelHeight);
    // Row 0 holds the headings, hence one pass more than there are papers.
    for (std::size_t row = 0; row <= shownPaperCount; ++row, name = name.below(height, rowGap)) {
        // With no gap the paper's name is the nearest label, so screen readers name the box by it.
        const Rect mark = name.rightOf(numberWidth);
        addText(idOf(row, nameColumn), name, row ? L"" : L"Paper Name");
        if (row && use == Use::typing)
            page.addEdit(
                {.id = idOf(row, markColumn), .rect = mark, .resize = resize, .allowed = CAppState::decimalChars});
        else
            addText(idOf(row, markColumn), mark, row ? L"" : L"Mark");
        addText(idOf(row, totalColumn), mark.rightOf(numberWidth, gap), row ? L"" : L"Out Of");
    }

    addResultRow(page, form, resize, resultId(), std::move(effort));
    hide();
}

void PaperRows::showRow(std::size_t row, bool visible) const
{
    page.setVisible({idOf(row, nameColumn), idOf(row, markColumn), idOf(row, totalColumn)}, visible);
}

void PaperRows::hide() const
{
    // Ids run without a gap, three to a row and the result last, so this covers the whole table.
    // The mark of row 2, for example, is firstId + 7.
    for (int id = firstId; id < firstId + idCount; ++id)
        page.setVisible(id, false);
}

void PaperRows::show(const Papers& papers, const std::wstring& result) const
{
    // Papers beyond the last row are not shown.
    const std::size_t paperRows = std::min(papers.size(), shownPaperCount);
    for (std::size_t row = 1; row <= paperRows; ++row) {
        const MarkedPaper& paper = papers[row - 1];
        page.setText(idOf(row, nameColumn), paper.name);
        if (use == Use::typing)
            page.setEditText(idOf(row, markColumn), numberAsShown(paper.mark));
        else
            page.setText(idOf(row, markColumn), numberAsShown(paper.mark));
        page.setText(idOf(row, totalColumn), numberAsShown(paper.total));
    }
    // Each row is shown or hidden once, so that a row that stays as it was is not drawn again.
    for (std::size_t row = 0; row <= shownPaperCount; ++row)
        showRow(row, row <= paperRows);
    page.setText(resultId(), result);
    page.setVisible(resultId(), true);
}

bool PaperRows::readTypedMarks(Papers& papers, std::wstring& error) const
{
    for (std::size_t row = 1; MarkedPaper & paper : papers) {
        // A paper without a row gets an empty mark and so counts as missing; its id would
        // otherwise run into the result's. After a failure the papers before it already have their
        // new marks.
        paper.mark = row <= shownPaperCount ? page.editText(idOf(row++, markColumn)) : L"";
        if (paper.mark.empty())
            return fail(error, L"One or more paper marks are missing");
        // Compared as numbers, since as text "9" would exceed "10". A mark equal to the total
        // passes.
        if (toDouble(paper.mark) > toDouble(paper.total))
            return fail(error, L"At least one paper mark is greater than the maximum possible mark");
    }
    return true;
}

void PaperRows::showTypedResult(Papers papers, const std::optional<CGrading::gradingScheme>& scheme) const
{
    std::wstring ignored;
    // An incomplete entry is normal while the user types, so the error text is dropped. The scheme
    // is tested first, which lets the next line dereference it. The marks go into this method's
    // own copy of the papers.
    const bool known = scheme && readTypedMarks(papers, ignored);
    page.setText(resultId(), known ? gradeResult(coursePercentage(papers), *scheme).text() : L"");
}

PaperRows::Papers unmarkedPapersOf(const CCourse::course& course)
{
    PaperRows::Papers papers;
    // The binding goes by position, so it depends on the order of the paper's fields. The empty
    // second value is the mark.
    for (const auto& [name, total, percentage] : course.papers)
        papers.push_back({name, {}, total, percentage});
    return papers;
}

PaperRows::Papers unmarkedPapersOf(const CMarkJournalTests::journalTest& test)
{
    PaperRows::Papers papers;
    for (const auto& [name, total, percentage] : test.papers)
        papers.push_back({name, {}, total, percentage});
    return papers;
}
