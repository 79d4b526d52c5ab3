#include "Folium/pdf.h"

#include "Folium/embedded_font.h"
#include "Folium/haru_document.h"
#include "platform/system/failure.h"
#include "platform/system/fonts.h"
#include "platform/system/text.h"
#include "platform/system/version.h"

#include <cmath>
#include <optional>

namespace {

constexpr std::wstring_view addPageError = L"Error adding page to PDF: ";
constexpr std::wstring_view writeTextError = L"Error writing text: ";

float toPoints(double millimetres)
{
    return static_cast<float>(millimetres / millimetresPerPoint);
}

/// Calls HPDF_Page_SetRGBStroke or HPDF_Page_SetRGBFill.
void setColour(auto setter, HPDF_Page page, Colour colour)
{
    setter(page, redOf(colour) / 255.0f, greenOf(colour) / 255.0f, blueOf(colour) / 255.0f);
}

} // namespace

struct CPdf::impl {
    std::optional<HaruDocument> document{std::in_place};
    HPDF_Page page = nullptr;
    std::map<std::filesystem::path, EmbeddedFont> fontFiles; ///< Several names may stand for one file.
    std::map<std::wstring, EmbeddedFont*, std::less<>> fonts;

    EmbeddedFont& font(std::wstring_view name) { return *fonts.find(name)->second; }

    // PDF measures in points, upwards from the bottom of the page.
    HPDF_Point place(PagePoint point) const
    {
        return {toPoints(point.x), HPDF_Page_GetHeight(page) - toPoints(point.y)};
    }

    HPDF_Rect place(const XRECT& rect) const
    {
        const HPDF_Point low = place(PagePoint{rect.left, rect.bottom});
        const HPDF_Point high = place(PagePoint{rect.right, rect.top});
        return {low.x, low.y, high.x, high.y};
    }

    void setPen(const Pen& pen)
    {
        HPDF_Page_SetLineWidth(page, toPoints(pen.width));
        setColour(HPDF_Page_SetRGBStroke, page, pen.colour);
    }

    void traceRectangle(const XRECT& rect)
    {
        const HPDF_Rect box = place(rect);
        HPDF_Page_Rectangle(page, box.left, box.bottom, box.right - box.left, box.top - box.bottom);
    }
};

std::vector<CPdf::font> CPdf::productFonts(std::initializer_list<std::wstring_view> names)
{
    std::vector<font> fonts;
    for (const auto name : names)
        if (const Typeface* typeface = findTypeface(name))
            fonts.push_back({typeface->file(), std::wstring{name}});
    return fonts;
}

CPdf::CPdf(const PDFProperties& properties, const std::vector<font>& fonts, bool& ok, std::wstring& error)
    : Drawing{{.widthAllowance = 1.001, .justifies = true}}, self{std::make_unique<impl>()}
{
    const HPDF_Doc document = self->document->handle;
    if (!document) {
        self->document.reset();
        ok = fail(error, L"Error creating PDF object");
        return;
    }
    self->document->setDocumentInfo(properties);
    for (const auto& [path, name] : fonts) {
        if (!self->fontFiles.contains(path))
            self->fontFiles.try_emplace(path, document, self->document->loadFont(path));
        self->fonts[name] = &self->fontFiles.at(path);
    }
    libraryWorked(L"Error setting PDF properties: ");
    ok = Check(error);
}

CPdf::~CPdf() = default;

std::wstring CPdf::GetVersion()
{
    return L"Tarnwick PDF Engine " + std::wstring{libraryVersion};
}

std::wstring CPdf::GetVersion_Libharu()
{
    return L"Haru Free PDF Library " + toWide(HPDF_GetVersion());
}

bool CPdf::AddPage(std::wstring& error)
{
    if (!Check(error))
        return false;
    if (requireDocument())
        addPage(A4);
    return Check(error);
}

bool CPdf::AddPage(pagesize size, std::wstring_view font, double fontSize, std::wstring& error)
{
    if (!Check(error))
        return false;
    if (requireFont(font) && requireDocument() && addPage(size)) {
        HPDF_Page_SetFontAndSize(self->page, self->font(font).handle(), static_cast<float>(fontSize));
        libraryWorked(addPageError);
    }
    return Check(error);
}

bool CPdf::addPage(pagesize size)
{
    self->page = HPDF_AddPage(self->document->handle);
    const auto paper = size == A5 ? HPDF_PAGE_SIZE_A5 : size == A3 ? HPDF_PAGE_SIZE_A3 : HPDF_PAGE_SIZE_A4;
    HPDF_Page_SetSize(self->page, paper, HPDF_PAGE_PORTRAIT);
    return libraryWorked(addPageError);
}

bool CPdf::Attach(const std::filesystem::path& file, std::wstring& error)
{
    if (!Check(error))
        return false;
    if (requireDocument()) {
        self->document->attach(file);
        libraryWorked(L"Error attaching file: ");
    }
    return Check(error);
}

bool CPdf::Save(const std::filesystem::path& file, std::wstring_view userPassword, std::wstring_view ownerPassword,
                permission permissions, std::wstring& error)
{
    if (!Check(error))
        return false;
    if (requireDocument()) {
        self->document->protect(userPassword, ownerPassword, permissions);
        self->document->save(file);
        libraryWorked(L"Error saving PDF to file: ");
        self->document.reset();
    }
    return Check(error);
}

bool CPdf::libraryWorked(std::wstring_view errorPrefix)
{
    if (self->document->error.empty())
        return true;
    noteFailure(std::wstring{errorPrefix} + self->document->error);
    self->document.reset();
    return false;
}

bool CPdf::requireDocument()
{
    return self->document || noteFailure(L"Invalid PDF object");
}

bool CPdf::requireSurface()
{
    return requireDocument() && (self->page || noteFailure(L"No page has been added to the PDF"));
}

bool CPdf::requireFont(std::wstring_view name)
{
    if (!self->fonts.contains(name))
        return noteFailure(L"The requested font has not been added to the map");
    if (!requireDocument())
        return false;
    self->font(name).handle();
    return libraryWorked(L"Error measuring text: ");
}

PageSize CPdf::pageSize()
{
    // Rounded, as libHaru's single-precision A4 would be a hair off 210 mm, which layouts compare with.
    const auto millimetres = [](double points) { return std::round(points * millimetresPerPoint * 100) / 100; };
    return {millimetres(HPDF_Page_GetWidth(self->page)), millimetres(HPDF_Page_GetHeight(self->page))};
}

double CPdf::advance(const TextStyle& style, std::wstring_view characters)
{
    return self->font(style.font).width(characters) * style.size * millimetresPerPoint;
}

LineMetrics CPdf::lineMetrics(const TextStyle& style)
{
    EmbeddedFont& font = self->font(style.font);
    const double em = style.size * millimetresPerPoint;
    return {font.ascent() * em, font.lineHeight() * em};
}

void CPdf::putText(const TextStyle& style, std::wstring_view characters, PagePoint baseline)
{
    const HPDF_Page page = self->page;
    const HPDF_Point start = self->place(baseline);
    HPDF_Page_BeginText(page);
    setColour(HPDF_Page_SetRGBFill, page, style.colour);
    HPDF_Page_SetFontAndSize(page, self->font(style.font).handle(), static_cast<float>(style.size));
    HPDF_Page_TextOut(page, start.x, start.y, EmbeddedFont::encode(characters).c_str());
    HPDF_Page_EndText(page);
    libraryWorked(writeTextError);
}

void CPdf::putLink(const std::wstring& address, const XRECT& rect)
{
    if (const auto link = HPDF_Page_CreateURILinkAnnot(self->page, self->place(rect), toNarrow(address).c_str()))
        HPDF_LinkAnnot_SetBorderStyle(link, 0, 0, 0);
    libraryWorked(writeTextError);
}

void CPdf::putLine(const Pen& pen, PagePoint from, PagePoint to)
{
    self->setPen(pen);
    HPDF_Page_MoveTo(self->page, self->place(from).x, self->place(from).y);
    HPDF_Page_LineTo(self->page, self->place(to).x, self->place(to).y);
    HPDF_Page_Stroke(self->page);
    libraryWorked(L"Error drawing line: ");
}

void CPdf::putOutline(const Pen& pen, const XRECT& rect)
{
    self->setPen(pen);
    self->traceRectangle(rect);
    HPDF_Page_Stroke(self->page);
    libraryWorked(L"Error drawing rectangle: ");
}

void CPdf::putFill(Colour colour, const XRECT& rect)
{
    setColour(HPDF_Page_SetRGBFill, self->page, colour);
    self->traceRectangle(rect);
    HPDF_Page_Fill(self->page);
    libraryWorked(L"Error drawing rectangle: ");
}

void CPdf::putImage(const std::filesystem::path& file, imageformat format, const XRECT& rect, bool keepAspect)
{
    if (const HPDF_Image image = self->document->image(file, format)) {
        const HPDF_Rect box = self->place(
            keepAspect ? fitImageRect(HPDF_Image_GetWidth(image), HPDF_Image_GetHeight(image), rect) : rect);
        HPDF_Page_DrawImage(self->page, image, box.left, box.bottom, box.right - box.left, box.top - box.bottom);
    }
    libraryWorked(L"Error drawing image: ");
}
