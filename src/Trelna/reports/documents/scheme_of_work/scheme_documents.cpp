/*
 * Prints a scheme of work's cover and its weekly entries, both made of rich text that may run over
 * several pages. Each is a PagedDocument that printDocument asks for one page at a time, and what
 * has been printed so far lives in the object's members between those calls: one RichTextProgress
 * for the cover, and for the entries the current row with one for each of its cells. Both
 * documents hold references to their data, so the printing functions keep that data alive until
 * the job has ended. A page on which the text gets no further ends the job with an error, as
 * otherwise pages would be added without end.
 */
#include "Trelna/reports/documents/scheme_of_work/scheme_documents.h"

#include "Inkrun/print.h"
#include "Trelna/reports/documents/page_frame.h"
#include "Trelna/reports/documents/paged_document.h"
#include "Trelna/reports/documents/report_style.h"
#include "Trelna/tables/courses.h"
#include "platform/system/failure.h"

#include <algorithm>

using namespace reportStyle;

namespace {

constexpr const wchar_t* richTextOnlyInPrint = L"Rich text can only be printed";

/// Rich text is drawn by the printer's engine alone.
CPrint* richTextEngine(Drawing& drawing, std::wstring& error)
{
    // The cast gives null for a drawing that is not a CPrint. The caller then only has to return
    // false, as the error is already set.
    auto* job = dynamic_cast<CPrint*>(&drawing);
    if (!job)
        fail(error, richTextOnlyInPrint);
    return job;
}

/// Where the footer's band begins, less a little air.
double bodyBottom(const PageFrame& frame)
{
    // The 4 is the height of PageFrame::footer() and must change with it. On A4 the body ends 4 +
    // 2.5 = 6.5 mm above the bottom of the area.
    return frame.area.bottom - 4 - frame.gap / 2;
}

// The letterhead and footer are repeated on every page, the block with course, term and class only
// on the first. The cover's text flows through the space left between them.
class SchemeCover final : public PagedDocument {
public:
    SchemeCover(const CSchemeOfWorkCover::schemeOfWorkCover& cover, const CCourse::course& course,
                const Letterhead& letterhead)
        : cover{cover}, course{course}, letterhead{letterhead}
    {
    }

    bool writePage(Drawing& drawing, int page, bool& finished, std::wstring& error) override
    {
        CPrint* job = richTextEngine(drawing, error);
        if (!job)
            return false;
        const PageFrame frame{drawing};
        const double ruleY = frame.writeLetterhead(letterhead, L"Scheme of Work");
        // Where the text starts on later pages; the first page replaces it with the end of its
        // block.
        double top = ruleY + 2 * frame.gap;
        if (page == 1)
            top = writeFirstPageBlock(frame, ruleY) + frame.gap;
        frame.writeFooter(page);

        // `progress` carries over from page to page, so only a comparison with its position before
        // the call shows whether this page took any text.
        const long before = progress.position;
        job->WriteRTF(cover.data.content, {frame.area.left, top, frame.area.right, bodyBottom(frame)}, progress);
        finished = progress.done;
        // A later page has all the room there is: if nothing fits there, nothing ever will.
        return finished || page == 1 || progress.position != before || fail(error, pageTooSmall);
    }

private:
    /// Returns the bottom of its last line.
    double writeFirstPageBlock(const PageFrame& frame, double ruleY) const
    {
        Drawing& drawing = frame.drawing;
        // The rectangle has no height because LineColumn uses only its top and sides.
        LineColumn column{drawing, {frame.area.left, ruleY + frame.gap, frame.area.right, ruleY + frame.gap}};
        column.write(light(9, grey), L"Scheme of Work for:", 4);
        column.write(light(13, blue), course.courseName + L" (" + course.courseID + L")", 5.5);
        column.skip(frame.gap / 2);
        // Measured from a word that is not written here, to give both values the same left edge
        // whichever labels appear.
        const double labelWidth = drawing.GetTextWidth(regular(8), L"Details") + frame.gap / 2;
        // A missing term leaves its line of 3.5 mm empty, so the class stays where it would be
        // otherwise. A missing class, being last, needs no such space.
        if (cover.termID.empty())
            column.skip(3.5);
        else
            column.writeDetail(L"Term", labelWidth, cover.termID);
        if (!cover.classID.empty())
            column.writeDetail(L"Class", labelWidth, cover.classID);
        return column.bottom();
    }

    const CSchemeOfWorkCover::schemeOfWorkCover& cover;
    const CCourse::course& course;
    const Letterhead& letterhead;
    RichTextProgress progress;
};

// The labels in their order stand for an entry's columns: two entries share a table only if these
// lists are equal, in number, text and sequence.
std::vector<std::wstring> labelsOf(const PrintedEntry& entry)
{
    std::vector<std::wstring> labels;
    for (const auto& field : entry.fields)
        labels.push_back(field.label);
    return labels;
}

// Prints entries as table rows, and can stop in the middle of a row and resume it on the next
// page. `row` is the entry being printed, `cells` how far each of its fields has come, and
// `newRow` whether those cells must be reset first. The list must not be empty, since writePage
// reads `entries[row]` at once.
class SchemeEntries final : public PagedDocument {
public:
    explicit SchemeEntries(const std::vector<PrintedEntry>& entries) : entries{entries} {}

    bool writePage(Drawing& drawing, int page, bool& finished, std::wstring& error) override
    {
        CPrint* job = richTextEngine(drawing, error);
        if (!job)
            return false;
        const PageFrame frame{drawing};
        const XRECT area = frame.area;
        // The entry that opens the page sets its columns, be it a new row or the rest of one.
        const auto labels = labelsOf(entries[row]);
        // Must come before the width, which is divided by the number of labels.
        if (labels.empty())
            return fail(error, L"An entry without fields cannot be printed");
        const double width = area.width() / static_cast<double>(labels.size());
        // Every column is equally wide, with an inset on both sides of its text: 190 mm for 4
        // fields gives 47.5 each, of which 46.3 are for text.
        const auto cellLeft = [&](std::size_t column) { return area.left + cellInset + column * width; };

        // The header row: the first entry's field names, between two black rules.
        drawing.DrawLine(strongRule, {area.left, area.top}, {area.right, area.top});
        const double headerHeight = drawing.GetTextHeight(regular(10));
        for (std::size_t column = 0; column < labels.size(); ++column)
            drawing.WriteText(regular(10), labels[column],
                              {cellLeft(column), area.top + cellInset, cellLeft(column) + width - 2 * cellInset,
                               area.top + cellInset + headerHeight});
        const double headerRule = area.top + 2 * cellInset + headerHeight;
        drawing.DrawLine(strongRule, {area.left, headerRule}, {area.right, headerRule});
        frame.writeFooter(page);

        const XRECT body{area.left, headerRule, area.right, bodyBottom(frame)};
        double top = body.top + cellInset;
        double lastLine = headerRule;
        bool progressed = false;
        // The page ends when the entries run out, when the next one has other columns, or at the
        // break below when a row does not fit. `finished` has to be tested first: once it is set,
        // `row` is past the last entry.
        while (!finished && labelsOf(entries[row]) == labels) {
            const auto& fields = entries[row].fields;
            // Resets the cells when a row begins and leaves `newRow` false. If the row breaks off,
            // the next page therefore finds the progress untouched and goes on from there.
            if (std::exchange(newRow, false))
                cells.assign(fields.size(), {});
            double rowBottom = top;
            bool rowDone = true;
            for (std::size_t column = 0; column < fields.size(); ++column) {
                RichTextProgress& cell = cells[column];
                // A field that ended on an earlier page leaves its cell blank while longer ones go
                // on.
                if (cell.done)
                    continue;
                const long before = cell.position;
                job->WriteRTF(
                    fields[column].content,
                    {cellLeft(column), top, cellLeft(column) + width - 2 * cellInset, body.bottom - cellInset}, cell);
                // One cell that moves on is enough for the whole page. An empty field counts too,
                // once it is done.
                progressed = progressed || cell.done || cell.position != before;
                // The row is as tall as its tallest cell.
                rowBottom = std::max(rowBottom, cell.bottom);
                rowDone = rowDone && cell.done;
            }
            lastLine = rowBottom + cellInset;
            drawing.DrawLine({commentGrey, 0.1}, {body.left, lastLine}, {body.right, lastLine});
            if (!rowDone)
                break; // The rest of the row goes on at the top of the next page.
            newRow = true;
            top = lastLine + cellInset;
            // Moves to the next entry and compares afterwards: with 3 entries, finishing the one
            // at index 2 makes `row` 3 and ends the document.
            finished = ++row == entries.size();
        }
        // Drawn last, because only now is the table's lower end known. The `<=` adds the right
        // edge: 4 columns need 5 lines.
        for (std::size_t column = 0; column <= labels.size(); ++column) {
            const double x = area.left + column * width;
            drawing.DrawLine({commentGrey, 0.1}, {x, area.top}, {x, lastLine});
        }
        // The first page gets no exception here, unlike the cover's: a row at the top of a page
        // has as much room as it would get on the next.
        return progressed || fail(error, pageTooSmall);
    }

private:
    const std::vector<PrintedEntry>& entries;
    std::size_t row = 0;
    bool newRow = true;
    std::vector<RichTextProgress> cells;
};

} // namespace

PrintedEntry printedEntryOf(const CSchemeOfWorkEntry::weekEntry& entry)
{
    PrintedEntry printed{entry.entryID, {}};
    // A field of another type keeps its place with an empty text. Leaving it out would change the
    // entry's columns and so force a new page.
    for (const auto& field : entry.entryData)
        printed.fields.push_back(
            {field.fieldName, field.data.contentType == L"RTF" ? field.data.content : std::string{}});
    return printed;
}

bool printSchemeCover(const Printer& printer, const CSchemeOfWorkCover::schemeOfWorkCover& cover, std::wstring& error)
{
    Letterhead letterhead;
    CCourse::course course;
    // Both are read before the print job is made, so a failure here prints nothing.
    if (!letterhead.read(error) || !CCourse::readCourse(cover.courseID, course, error))
        return false;
    SchemeCover document{cover, course, letterhead};
    return printDocument(document, cover.coverID, printer, error);
}

bool printSchemeEntries(const Printer& printer, const std::vector<PrintedEntry>& entries, std::wstring& error)
{
    // No entries is a success without a job, and it keeps SchemeEntries from reading an entry that
    // is not there.
    if (entries.empty())
        return true;
    SchemeEntries document{entries};
    return printDocument(document, L"Scheme of Work Entries", printer, error);
}
