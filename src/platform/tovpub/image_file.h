#pragma once

#include <filesystem>
#include <string>

struct PixelSize {
    int width = 0;
    int height = 0;
};

/// Copies a picture of any format to a JPEG file, on white and no larger than `limit`. It keeps its proportions and is
/// never enlarged; `size` is what it came to.
bool shrinkToJpeg(const std::filesystem::path& source, const std::filesystem::path& target, PixelSize limit,
                  PixelSize& size, std::wstring& error);
