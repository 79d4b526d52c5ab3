/*
 * Draws a crest by working out the colour of single points, then writes it as an RGB PNG of 320 by
 * 320 pixels. Each channel of a pixel is the mean of nine points, and libpng gets the finished
 * rows in one call.
 */
#include "sample_school/logo.h"

#include "local_server/local_server.h"
#include "platform/system/colour.h"

#include <png.h>

#include <cmath>
#include <vector>

namespace {

constexpr int side = 320;
constexpr int samples = 3; // each way in a pixel, for smooth edges

/// The crest fills the square from -1 to 1, with y downwards.
Colour colourAt(double x, double y)
{
    constexpr Colour white = rgb(255, 255, 255);
    const double radius = std::hypot(x, y);
    if (radius > 0.86)
        return radius < 0.98 ? rgb(22, 62, 110) : white;
    if (radius > 0.81)
        return white;
    // The first match wins, so the front hill must be tested before the one it overlaps.
    if (y > 0.25 + 0.55 * (x + 0.4) * (x + 0.4))
        return rgb(38, 120, 84);
    if (y > 0.05 + 0.7 * (x - 0.35) * (x - 0.35))
        return rgb(88, 166, 112);
    return std::hypot(x + 0.18, y + 0.2) < 0.3 ? rgb(245, 184, 46) : rgb(214, 234, 248);
}

} // namespace

void writeSampleLogo(const std::filesystem::path& file)
{
    // Maps a sample to the range from -1 to just under 1: pixel 160, sample 0 gives 2.0 * 480 /
    // 960 - 1 = 0.
    const auto position = [](int pixel, int sample) { return 2.0 * (pixel * samples + sample) / (side * samples) - 1; };
    std::vector<png_byte> pixels;
    for (int index = 0; index < side * side; ++index)
        for (const auto part : {redOf, greenOf, blueOf}) {
            int sum = 0;
            for (int sample = 0; sample < samples * samples; ++sample)
                sum +=
                    part(colourAt(position(index % side, sample % samples), position(index / side, sample / samples)));
            pixels.push_back(sum / (samples * samples));
        }
    png_image image{.version = PNG_IMAGE_VERSION, .width = side, .height = side, .format = PNG_FORMAT_RGB};
    require(png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, nullptr) != 0, L"Cannot write the logo");
}
