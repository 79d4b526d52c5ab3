/*
 * Draws pages in millimetres through a QPainter onto a printer or an image. printJob() and
 * pageImage() see to the painter's scale; the drawing calls then work the same on both. The order
 * is startPage() before each page, the first included, then the drawing, and finish() at the end.
 * For a PDF file that takes every job, the painter and the file's state are in Printer::Bound and
 * can outlive the canvas, so finish() only closes the job there.
 */
#include "platform/tovpub/page_canvas.h"

#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/tovpub/bound_printer.h"
#include "platform/tovpub/qt_support.h"
#include "platform/tovpub/rich_text_layout.h"

#include <QBuffer>
#include <QPainter>
#include <QPrinter>
#include <map>

namespace {

constexpr int previewDotsPerInch = 300;
constexpr int quickPngQuality = 80; // PNG loses nothing: this only trades file size for speed.

/// Fonts are measured at this one size and scaled from there, so a point size is the same on every device.
constexpr int referencePixelSize = 1000;

double millimetresPerFontPixel(PageCanvas::Font font)
{
    // At 10 points the em is about 3.53 mm, so one of its 1000 pixels is about 0.0035 mm.
    return font.points * millimetresPerPoint / referencePixelSize;
}

QPen penOf(Colour colour, double width)
{
    return {toQt(colour), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin};
}

} // namespace

struct PageCanvas::impl {
    QPageLayout layout{QPageSize{QPageSize::A4}, QPageLayout::Portrait, {}};
    std::shared_ptr<QPrinter> printer;     ///< Null for an image.
    std::shared_ptr<Printer::Bound> bound; ///< For a job that goes into a file after the printer's other jobs.
    bool pageStarted = false;
    bool jobOpen = false;
    QImage image;
    // Declared after the printer and the image, so that it is destroyed before the device it
    // paints on.
    QPainter ownPainter;
    QPainter* painter = &ownPainter;
    std::map<std::wstring, QFont, std::less<>> fonts;
    std::map<std::string, QImage> pictures; ///< By their files' contents: a path may be used again for another.

    bool begin(QPaintDevice& device, int dotsPerInch)
    {
        if (!painter->begin(&device))
            return false;
        painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // From here on one unit is a millimetre: at 600 dots per inch it covers about 23.6 dots.
        painter->scale(dotsPerInch / millimetresPerInch, dotsPerInch / millimetresPerInch);
        return true;
    }

    const QFont& font(std::wstring_view name)
    {
        const auto known = fonts.find(name);
        return (known != fonts.end() ? known : fonts.emplace(name, documentFont(name, referencePixelSize)).first)
            ->second;
    }
};

PageCanvas::PageCanvas()
{
    ensureApplication();
    self = std::make_unique<impl>();
}

PageCanvas::~PageCanvas()
{
    // Ends a job that the caller has dropped without finish().
    finish();
}

std::unique_ptr<PageCanvas> PageCanvas::printJob(const Printer& printer, std::wstring_view documentName)
{
    // The painter of a bound file stays active between jobs, so `inJob` tells whether it is busy,
    // not paintingActive().
    if (!printer || (printer.bound ? printer.bound->inJob : printer.device->paintingActive()))
        return nullptr;
    std::unique_ptr<PageCanvas> canvas{new PageCanvas};
    impl& self = *canvas->self;
    self.printer = printer.device;
    self.layout = self.printer->pageLayout();
    if (!printer.bound) {
        self.printer->setDocName(toQt(documentName));
        return self.begin(*self.printer, self.printer->resolution()) ? std::move(canvas) : nullptr;
    }

    self.bound = printer.bound;
    self.painter = &self.bound->painter;
    // Only the first job opens the file and names it; later ones find the painter active and
    // already scaled.
    if (!self.painter->isActive()) {
        self.printer->setDocName(toQt(documentName));
        if (!self.begin(*self.printer, self.printer->resolution()))
            return nullptr;
    }
    self.bound->inJob = self.jobOpen = true;
    // finish() restores this, so that no pen or transform passes on to the next job.
    self.painter->save();
    return canvas;
}

std::unique_ptr<PageCanvas> PageCanvas::pageImage(const Printer& printer)
{
    std::unique_ptr<PageCanvas> canvas{new PageCanvas};
    impl& self = *canvas->self;
    int dotsPerInch = previewDotsPerInch;
    if (printer) {
        self.layout = printer.device->pageLayout();
        dotsPerInch = std::min(dotsPerInch, printer.device->resolution());
    }
    const auto [width, height] = canvas->printableSize();
    // A4 at 300 dots per inch, without margins, comes to 2480 by 3508 dots.
    self.image = QImage{(QSizeF{width, height} * dotsPerInch / millimetresPerInch).toSize(), QImage::Format_RGB32};
    self.image.fill(Qt::white);
    return self.begin(self.image, dotsPerInch) ? std::move(canvas) : nullptr;
}

PageSize PageCanvas::printableSize() const
{
    const QRectF area = self->layout.paintRect(QPageLayout::Millimeter);
    return {area.width(), area.height()};
}

PagePoint PageCanvas::unprintableBorder() const
{
    const QRectF area = self->layout.paintRect(QPageLayout::Millimeter);
    return {area.left(), area.top()};
}

bool PageCanvas::healthy() const
{
    return !self->printer ||
           (self->printer->printerState() != QPrinter::Error && self->printer->printerState() != QPrinter::Aborted);
}

bool PageCanvas::startPage()
{
    if (!self->printer) {
        self->image.fill(Qt::white);
        return true;
    }
    // Qt begins a file with its first page open.
    const bool firstOfJob = !std::exchange(self->pageStarted, true);
    // The first job's first page is already open and needs no newPage(). In a second job
    // `hasPages` is true, so even its first page turns the sheet.
    if (self->bound)
        return (firstOfJob && !std::exchange(self->bound->hasPages, true)) || self->printer->newPage();
    return firstOfJob || self->printer->newPage();
}

bool PageCanvas::finish()
{
    if (self->bound) {
        // A second call, as from the destructor, must not touch `inJob` or the painter: another
        // job may have begun by then.
        if (!std::exchange(self->jobOpen, false))
            return false;
        self->bound->inJob = false;
        self->painter->restore();
        return healthy();
    }
    return self->painter->isActive() && self->painter->end() && healthy();
}

bool PageCanvas::saveImage(const std::filesystem::path& file, std::wstring& error) const
{
    QBuffer png;
    // A canvas made by printJob() has a null image, so this fails there.
    if (!self->image.save(&png, "PNG", quickPngQuality))
        return fail(error, L"The page could not be turned into an image");
    return writeFile(file, {png.data().constData(), static_cast<std::size_t>(png.size())}, error);
}

double PageCanvas::textWidth(Font font, std::wstring_view text)
{
    return QFontMetricsF{self->font(font.name)}.horizontalAdvance(toQt(text)) * millimetresPerFontPixel(font);
}

LineMetrics PageCanvas::lineMetrics(Font font)
{
    const QFontMetricsF metrics{self->font(font.name)};
    const double scale = millimetresPerFontPixel(font);
    return {metrics.ascent() * scale, metrics.height() * scale};
}

void PageCanvas::drawText(Font font, Colour colour, std::wstring_view text, PagePoint baseline)
{
    QPainter& painter = *self->painter;
    painter.save();
    painter.setFont(self->font(font.name));
    painter.setPen(toQt(colour));
    // Moves before scaling, so that the baseline is taken in millimetres and only the glyphs
    // shrink.
    painter.translate(baseline.x, baseline.y);
    painter.scale(millimetresPerFontPixel(font), millimetresPerFontPixel(font));
    painter.drawText(QPointF{}, toQt(text));
    painter.restore();
}

void PageCanvas::drawLine(Colour colour, double width, PagePoint from, PagePoint to)
{
    self->painter->setPen(penOf(colour, width));
    self->painter->drawLine(QLineF{from.x, from.y, to.x, to.y});
}

void PageCanvas::drawOutline(Colour colour, double width, const XRECT& rect)
{
    self->painter->setPen(penOf(colour, width));
    // Half of the line's width falls outside `rect`.
    self->painter->drawRect(toQt(rect));
}

void PageCanvas::fill(Colour colour, const XRECT& rect)
{
    self->painter->fillRect(toQt(rect), toQt(colour));
}

bool PageCanvas::drawImage(const std::filesystem::path& file, const XRECT& rect)
{
    std::string contents;
    if (std::wstring error; !readFile(file, contents, error))
        return false;
    // The file is read on each call, but a picture is decoded only once for a canvas.
    QImage& picture = self->pictures[contents];
    if (picture.isNull())
        picture = onWhite(QImage::fromData(QByteArrayView{contents}));
    if (picture.isNull())
        return false;
    self->painter->drawImage(toQt(fitImageRect(picture.width(), picture.height(), rect)), picture);
    return true;
}

void PageCanvas::drawRichText(std::string_view rtf, const XRECT& rect, RichTextProgress& progress)
{
    // The layout is built anew on every call; only the character position in `progress` carries
    // over, so the next rectangle may have another width.
    RichTextLayout{rtf, rect.width()}.draw(*self->painter, rect, printableSize().height / 2, progress);
}
