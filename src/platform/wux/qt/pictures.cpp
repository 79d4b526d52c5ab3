/*
 * Reads, shrinks and writes pictures, coding and decoding them in memory while `readFile` and
 * `writeFile` deal with the disk. `resizeImage` runs these steps in turn and stops with false at
 * the first that fails.
 */
#include "platform/wux/qt/pictures.h"

#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/text.h"
#include "platform/tovpub/qt_support.h"
#include "platform/wux/window.h"

#include <QBuffer>
#include <QImageReader>

namespace libtov::wux {

namespace {

const char* extensionOf(imgFormat format)
{
    return format == imgFormat::jpeg ? "jpg" : format == imgFormat::bmp ? "bmp" : "png";
}

} // namespace

bool readPicture(const std::filesystem::path& file, QImage& picture, std::wstring& error)
{
    // Emptied first, so that a failure to read leaves no earlier picture behind.
    picture = {};
    std::string contents;
    if (!readFile(file, contents, error))
        return false;
    QByteArray bytes = QByteArray::fromStdString(contents);
    QBuffer buffer{&bytes};
    QImageReader reader{&buffer};
    reader.setAutoTransform(true);
    picture = reader.read();
    return !picture.isNull() || fail(error, pathText(file.filename()) + L" is not a picture that can be read");
}

bool writePicture(const QImage& picture, const std::filesystem::path& file, imgFormat format, std::wstring& error)
{
    // Qt takes -1 as its own default quality.
    const int quality = format == imgFormat::jpeg ? 92 : -1;
    QBuffer buffer;
    if (!(format == imgFormat::png ? picture : onWhite(picture)).save(&buffer, extensionOf(format), quality))
        return fail(error, L"The picture could not be encoded");
    return writeFile(file, buffer.data().toStdString(), error);
}

QImage shrunkToFit(const QImage& picture, Size limit)
{
    if (picture.width() <= limit.width && picture.height() <= limit.height)
        return picture;
    // The tighter side decides: 4000 by 3000 within 800 by 800 becomes 800 by 600.
    return picture.scaled(limit.width, limit.height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The case of the extension does not matter, and an unknown or absent one means PNG.
imgFormat imgFormatOf(const std::filesystem::path& file)
{
    const std::string extension = toLowerAscii(file.extension().string());
    if (extension == ".jpg" || extension == ".jpeg")
        return imgFormat::jpeg;
    return extension == ".bmp" ? imgFormat::bmp : imgFormat::png;
}

bool wux_raw::resizeImage(Path source, imgFormat format, Path& target, Size limit, Size& size, Error error)
{
    QImage picture;
    if (!readPicture(source, picture, error))
        return false;
    // Keeps the source from being overwritten: "a.png" resized onto itself as JPEG goes to
    // "a.png.jpg", and the caller learns the new name through `target`. A target that does not
    // exist yet gives false here and keeps its name.
    if (std::error_code ignored; equivalent(source, target, ignored))
        target += std::string{"."} + extensionOf(format);
    picture = shrunkToFit(picture, limit);
    size = {picture.width(), picture.height()};
    return writePicture(picture, target, format, error);
}

} // namespace libtov::wux
