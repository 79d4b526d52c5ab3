#pragma once

#include "platform/system/colour.h"
#include "platform/system/page_geometry.h"

#include <filesystem>
#include <string>
#include <vector>

/// A path as one word of a shell command.
std::string shellWord(const std::filesystem::path& file);

/// The text of a PDF file, line by line, without empty lines. Page 0 is all pages. The test fails if the reader has
/// anything to complain about.
std::vector<std::string> pdfLines(const std::filesystem::path& file, int page = 0);

/// A picture of one colour in the test's temporary folder; PNG or JPEG, by the name's extension.
std::filesystem::path scratchPicture(std::wstring_view name, int width, int height, Colour colour);

/// What a page looks like.
class PagePicture {
public:
    static PagePicture ofPdf(const std::filesystem::path& file, int page = 1);
    explicit PagePicture(const std::filesystem::path& image);

    /// The box around all that is not white. The picture is taken to have 300 dots per inch.
    XRECT inkedArea() const;

    /// The largest difference in one colour channel (0 to 255) between the two, seen in squares of 4 mm.
    int differenceFrom(const PagePicture& other) const;

    int width = 0; ///< Pixels.
    int height = 0;

private:
    std::filesystem::path file;
};

/// Answers the next print dialog: prints so many copies to a PDF file, or cancels if that is the empty path. Needs the
/// application object.
void answerPrintDialog(const std::filesystem::path& file, int copies = 1);
