#include "Inkrun/print.h"

#include "platform/system/failure.h"
#include "platform/tovpub/page_canvas.h"
#include "platform/wux/print_dialog.h"

#include <cmath>
#include <utility>

CPrint::CPrint(const PrintProperties& properties, Printer printer, bool preview, bool& ok, std::wstring& error)
    : Drawing{{.placesInCorners = true, .shortensAtWords = true, .fillsLastLine = true, .reportsWidestLine = true}},
      preview{preview}
{
    if (!printer)
        printer = Printer::systemDefault();
    if (int copies = 0; !printer && !preview)
        printer = choosePrinter(copies);
    if (!printer && !preview) {
        ok = fail(error, L"No printer selected");
        return;
    }
    canvas = preview ? PageCanvas::pageImage(printer) : PageCanvas::printJob(printer, properties.documentName);
    ok = canvas || fail(error, L"Could not start printing the document");
}

CPrint::~CPrint() = default;

std::wstring CPrint::GetVersion()
{
    return L"Tarnwick Printing Engine 1.2.2.1";
}

bool CPrint::AddPage(std::wstring& error)
{
    if (!Check(error))
        return false;
    if (canvas && !canvas->healthy())
        return fail(error, L"Previous page could not be ended");
    return (canvas && canvas->startPage()) || fail(error, L"Adding the page failed");
}

void CPrint::WriteRTF(std::string_view rtf, const XRECT& rect, RichTextProgress& progress)
{
    progress.bottom = rect.top;
    if (ready())
        canvas->drawRichText(rtf, rect, progress);
}

bool CPrint::Save(const std::filesystem::path& file, std::wstring& error)
{
    if (!ready())
        return Check(error);
    return preview ? canvas->saveImage(file, error) : fail(error, L"Saving only available for Print Previews");
}

bool CPrint::End(std::wstring& error)
{
    if (requireSurface() && !std::exchange(canvas, nullptr)->finish())
        noteFailure(L"Could not end the printing of a page properly");
    return Check(error);
}

bool CPrint::requireSurface()
{
    return canvas || noteFailure(L"Invalid Print object");
}

PageSize CPrint::pageSize()
{
    const auto [width, height] = canvas->printableSize();
    return {std::round(width), std::round(height)};
}

PagePoint CPrint::minimumMargin()
{
    return canvas->unprintableBorder();
}

double CPrint::advance(const TextStyle& style, std::wstring_view characters)
{
    return canvas->textWidth({style.font, style.size}, characters);
}

LineMetrics CPrint::lineMetrics(const TextStyle& style)
{
    return canvas->lineMetrics({style.font, style.size});
}

void CPrint::putText(const TextStyle& style, std::wstring_view characters, PagePoint baseline)
{
    canvas->drawText({style.font, style.size}, style.colour, characters, baseline);
}

void CPrint::putLine(const Pen& pen, PagePoint from, PagePoint to)
{
    canvas->drawLine(pen.colour, pen.width, from, to);
}

void CPrint::putOutline(const Pen& pen, const XRECT& rect)
{
    canvas->drawOutline(pen.colour, pen.width, rect);
}

void CPrint::putFill(Colour colour, const XRECT& rect)
{
    canvas->fill(colour, rect);
}

void CPrint::putImage(const std::filesystem::path& file, imageformat, const XRECT& rect, bool)
{
    if (!canvas->drawImage(file, rect))
        noteFailure(L"Error drawing image");
}
