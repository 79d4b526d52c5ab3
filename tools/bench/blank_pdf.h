#pragma once

#include <filesystem>

/// What any document costs at least, written straight through the PDF library: one line on each page in each of the
/// documents' font files, all embedded, and the logo on the first page.
void writeBlankPdf(const std::filesystem::path& file, const std::filesystem::path& logo, int pages = 1);
