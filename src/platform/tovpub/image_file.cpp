/*
 * Decodes a picture in memory, flattens and shrinks it there, and writes the JPEG only once
 * encoding has worked, so an unreadable source leaves the target alone.
 */
#include "platform/tovpub/image_file.h"

#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/tovpub/qt_support.h"

#include <QBuffer>

bool shrinkToJpeg(const std::filesystem::path& source, const std::filesystem::path& target, PixelSize limit,
                  PixelSize& size, std::wstring& error)
{
    std::string contents;
    if (!readFile(source, contents, error))
        return false;
    QImage picture = onWhite(QImage::fromData(QByteArrayView{contents}));
    // 4000 by 3000 within 1000 by 1000 becomes 1000 by 750.
    if (picture.width() > limit.width || picture.height() > limit.height)
        picture = picture.scaled(limit.width, limit.height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    size = {picture.width(), picture.height()};

    constexpr int quality = 95;
    QBuffer jpeg;
    // A file that is no picture gives a null image, which gets this far and fails to save.
    if (!picture.save(&jpeg, "jpg", quality))
        return fail(error, pathText(source.filename()) + L" is not a picture that can be read");
    return writeFile(target, jpeg.data().toStdString(), error);
}
