#pragma once

#include "platform/wux/controls.h"

#include <QImage>
#include <filesystem>

namespace libtov::wux {

/// Goes by the file's content, not its name, and turns a camera's photo upright.
bool readPicture(const std::filesystem::path& file, QImage& picture, std::wstring& error);

/// Writes exactly that path.
bool writePicture(const QImage& picture, const std::filesystem::path& file, imgFormat format, std::wstring& error);

/// Keeps the aspect, and never enlarges.
QImage shrunkToFit(const QImage& picture, Size limit);

} // namespace libtov::wux
