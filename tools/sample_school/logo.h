#pragma once

#include <filesystem>

/// Writes the sample school's crest as a PNG file: a sun over two hills, in a ring.
void writeSampleLogo(const std::filesystem::path& file);
