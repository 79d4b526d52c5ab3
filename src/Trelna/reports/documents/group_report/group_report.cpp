/*
 * Prints a ranking page by page, keeping the index of the next undrawn row between calls. Pages
 * must therefore be asked for in order, starting with page 1, which resets that index. Each page
 * repeats the report's heading and footer and takes the rows that fit; the statistics follow the
 * last row, on a further page if there is no room.
 */
#include "Trelna/reports/documents/group_report/group_report.h"

#include "Trelna/reports/documents/group_report/sections.h"
#include "Trelna/reports/documents/page_frame.h"
#include "Trelna/reports/documents/report_style.h"
#include "platform/system/failure.h"

using namespace reportStyle;

namespace {

// Passes the page on, then overrides `finished` so that the page loop ends after one page. A
// failure still comes back through the result.
class FirstPageOf final : public PagedDocument {
public:
    explicit FirstPageOf(PagedDocument& whole) : whole{whole} {}

    bool writePage(Drawing& drawing, int page, bool& finished, std::wstring& error) override
    {
        const bool written = whole.writePage(drawing, page, finished, error);
        finished = true;
        return written;
    }

private:
    PagedDocument& whole;
};

/// Returns its bottom.
double WriteInfo(const PageFrame& frame, const ReportTable& table, double top)
{
    LineColumn lines{frame.drawing, {frame.area.left, top, frame.area.right}};
    lines.write(light(10, grey), table.term + L" report for:", 4.5);
    lines.write(light(13, blue), table.heading(), 5.5);
    return lines.bottom();
}

} // namespace

bool CStreamReport::PrintStreamReport(const Printer& printer, std::wstring& error)
{
    return printDocument(*this, title(), printer, error);
}

bool CStreamReport::SavePreviewImage(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files,
                                     std::wstring& error)
{
    FirstPageOf firstPage{*this};
    return previewDocument(firstPage, title(), folder, files, error);
}

bool CStreamReport::writePage(Drawing& drawing, int page, bool& finished, std::wstring& error)
{
    const bool first = page == 1;
    if (first)
        nextRow = 0;
    const PageFrame frame{drawing};
    const double top = first ? frame.writeLetterhead(letterhead, table.reportName()) + frame.gap : frame.area.top;
    XRECT body{frame.area.left, WriteInfo(frame, table, top) + frame.gap, frame.area.right,
               frame.footer().top - frame.gap};
    frame.writeFooter(page);

    const std::size_t firstRow = nextRow;
    // An empty table still gets its headings on page 1, but a later page that holds just the
    // statistics gets none.
    if (first || nextRow < table.rows.size())
        WriteMarksTable(drawing, table, body, nextRow);
    finished = nextRow == table.rows.size() && WriteKeyStatistics(drawing, table, body);
    // A later page that placed neither a row nor the statistics would be followed by others just
    // like it, so it fails instead.
    return first || finished || nextRow > firstRow || fail(error, pageTooSmall);
}
