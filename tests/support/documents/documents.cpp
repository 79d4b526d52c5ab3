/*
 * Lets tests examine what was printed and answer the print dialog that leads to it. Text comes
 * from pdftotext; pages become pictures through pdftoppm and are then measured or compared with
 * Qt. Measures rest on 300 dots per inch, the resolution at which ofPdf() draws.
 */
#include "support/documents/documents.h"

#include "platform/system/files.h"
#include "platform/system/text.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

namespace {

// About 11.8.
constexpr double pixelsPerMillimetre = 300 / millimetresPerInch;

QString qtPath(const std::filesystem::path& file)
{
    return QString::fromStdWString(pathText(file));
}

// The format is recognised from the bytes. An unreadable picture fails the test and comes back
// null, with size 0 by 0.
QImage load(const std::filesystem::path& file)
{
    const QImage image = QImage::fromData(QByteArray::fromStdString(contentsOf(file)));
    EXPECT_FALSE(image.isNull()) << file;
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

std::string shellWord(const std::filesystem::path& file)
{
    // A quote cannot be escaped within single quotes, so it closes them, adds an escaped quote and
    // opens them again: it's becomes 'it'\''s'.
    return "'" + replaceAll(file.native(), "'", "'\\''") + "'";
}

std::vector<std::string> pdfLines(const std::filesystem::path& file, int page)
{
    const std::string pages = page ? "-f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    const auto complaints = scratchPath(L"pdftotext.log");
    // pdftotext puts a form feed at the end of a page, which would otherwise stick to the next
    // page's first line. Errors go to a file of their own, to be checked apart from the text.
    auto lines = split(outputOf("pdftotext -raw " + pages + " " + shellWord(file) + " - 2>" + shellWord(complaints) +
                                " | tr '\\f' '\\n'"),
                       '\n');
    EXPECT_EQ(contentsOf(complaints), "");
    std::erase(lines, "");
    return lines;
}

std::filesystem::path scratchPicture(std::wstring_view name, int width, int height, Colour colour)
{
    QImage picture{width, height, QImage::Format_RGB32};
    picture.fill(QColor{redOf(colour), greenOf(colour), blueOf(colour)});
    const auto file = scratchPath(name);
    EXPECT_TRUE(picture.save(qtPath(file)));
    return file;
}

PagePicture PagePicture::ofPdf(const std::filesystem::path& file, int page)
{
    const std::string stem = file.native() + "-" + std::to_string(page);
    // With -singlefile the output is named stem.ppm, without a page number of pdftoppm's own. The
    // stem holds the page, so pictures of several pages do not overwrite each other.
    outputOf("pdftoppm -r 300 -singlefile -f " + std::to_string(page) + " " + shellWord(file) + " " + shellWord(stem));
    return PagePicture{stem + ".ppm"};
}

PagePicture::PagePicture(const std::filesystem::path& image) : file{image}
{
    const QSize size = load(file).size();
    width = size.width();
    height = size.height();
}

XRECT PagePicture::inkedArea() const
{
    const QImage grey = load(file).convertToFormat(QImage::Format_Grayscale8);
    const std::string white(width, '\xFF');
    QRect ink;
    for (int y = 0; y < height; ++y) {
        // The view ends at the picture's width, since a scan line may have padding bytes after it.
        const std::string_view row{reinterpret_cast<const char*>(grey.constScanLine(y)), white.size()};
        if (row != white)
            ink |= QRect{QPoint(row.find_first_not_of('\xFF'), y), QPoint(row.find_last_not_of('\xFF'), y)};
    }
    // Built from corner and size, because the right edge of a QRect is its last pixel and not the
    // edge beyond it: ink in columns 118 to 235 is 118 wide and reaches from about 10 to 20 mm. A
    // wholly white page gives zeros.
    const QRectF area{QPointF{ink.topLeft()} / pixelsPerMillimetre, QSizeF{ink.size()} / pixelsPerMillimetre};
    return {area.left(), area.top(), area.right(), area.bottom()};
}

int PagePicture::differenceFrom(const PagePicture& other) const
{
    // 4 mm are about 47 pixels, so a page of 2480 by 3508 shrinks to 52 by 74. Both pictures are
    // scaled to this one's size, which gives them equally many bytes to compare, and the averaging
    // softens differences of single pixels.
    const QSize squares = QSize{width, height} / (4 * pixelsPerMillimetre);
    const QImage ours = load(file).scaled(squares, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage theirs = load(other.file).scaled(squares, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int largest = 0;
    for (qsizetype byte = 0; byte < ours.sizeInBytes(); ++byte)
        largest = std::max(largest, std::abs(ours.constBits()[byte] - theirs.constBits()[byte]));
    return largest;
}

void answerPrintDialog(const std::filesystem::path& file, int copies)
{
    auto* timer = new QTimer{qApp};
    // The caller is blocked in the modal dialog, whose event loop still runs timers; each tick
    // looks whether the dialog is there yet.
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        // Not deleted at once, as this runs within the timer's own signal.
        timer->deleteLater();
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(qtPath(file));
        dialog->printer()->setCopyCount(copies);
        // Comes last: it closes the dialog, after which the caller goes on with the printer as set
        // above.
        dialog->done(file.empty() ? QDialog::Rejected : QDialog::Accepted);
    });
    timer->start(1);
}
