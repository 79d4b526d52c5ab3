#pragma once

#include "platform/system/colour.h"
#include "platform/system/page_geometry.h"
#include "platform/tovpub/printer.h"
#include "platform/tovpub/rich_text_progress.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

/// The printable area of a printer's page, drawn on in millimetres: on paper, or as an image.
class PageCanvas {
public:
    struct Font {
        std::wstring_view name; ///< One of the product's font names, or any installed family.
        double points = 0;
    };

    /// Starts a job. Null when the printer refuses it.
    static std::unique_ptr<PageCanvas> printJob(const Printer& printer, std::wstring_view documentName);

    /// A white image of the printer's page at no more than 300 dots per inch; of an A4 page without a printer.
    static std::unique_ptr<PageCanvas> pageImage(const Printer& printer);

    ~PageCanvas();

    PageSize printableSize() const;
    PagePoint unprintableBorder() const;

    /// False when the printer has failed or the job was cancelled.
    bool healthy() const;

    /// Turns to the next sheet, or wipes the image.
    bool startPage();

    /// Hands the job to the printer.
    bool finish();

    /// Writes the image as PNG to exactly this path, whatever its extension.
    bool saveImage(const std::filesystem::path& file, std::wstring& error) const;

    double textWidth(Font font, std::wstring_view text);
    LineMetrics lineMetrics(Font font);

    void drawText(Font font, Colour colour, std::wstring_view text, PagePoint baseline);
    void drawLine(Colour colour, double width, PagePoint from, PagePoint to);
    void drawOutline(Colour colour, double width, const XRECT& rect);
    void fill(Colour colour, const XRECT& rect);

    /// Centres the image in `rect`, in its own proportions and on white. False when the file is not an image.
    bool drawImage(const std::filesystem::path& file, const XRECT& rect);

    void drawRichText(std::string_view rtf, const XRECT& rect, RichTextProgress& progress);

private:
    PageCanvas();

    struct impl;
    std::unique_ptr<impl> self;
};
