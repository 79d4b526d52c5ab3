#pragma once

#include <filesystem>

/// What any document costs at least: one line in the regular and the star font, both embedded, and the logo, written
/// straight through the PDF library.
void writeBlankPdf(const std::filesystem::path& file, const std::filesystem::path& logo);
