#pragma once

#include "Drawing/text_style.h"
#include "platform/system/page_geometry.h"

#include <filesystem>
#include <string>
#include <string_view>

enum class imageformat { png, jpg };

struct Pen {
    Colour colour = rgb(0, 0, 0);
    double width = 0.1; ///< Millimetres.
};

struct TextOptions {
    bool singleLine = true; ///< Shortened with "..." instead of being wrapped.
    std::wstring link;      ///< Makes the whole rectangle a web link in a PDF file.
};

struct WrittenText {
    double right = 0;
    double bottom = 0;
    std::wstring remainder; ///< What did not fit, for the next rectangle.
};

/// What a document is laid out on, be it a PDF file, a printer or a preview. Lengths are millimetres from the top left
/// corner of the printable area.
///
/// Drawing and measuring do not report failure one by one. The first failure is kept, the calls after it do nothing,
/// and the next operation that takes an error text reports it. So a layout just draws, and ends with `Check`.
class Drawing {
public:
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    virtual ~Drawing() = default;

    /// Comes before each page's drawing and measuring, the first page's too.
    virtual bool AddPage(std::wstring& error) = 0;

    /// False, with its text, if a call has failed since a failure was last reported.
    bool Check(std::wstring& error);

    PageSize GetPageWH();
    PagePoint GetMinimumMargin();

    double GetTextWidth(const TextStyle& style, std::wstring_view text);
    double GetTextHeight(const TextStyle& style); ///< Of one line.

    /// The first line is written however low the rectangle is, so a loop over a wrapped text always ends. An empty
    /// text ends at the rectangle's top left corner.
    WrittenText WriteText(const TextStyle& style, std::wstring_view text, const XRECT& rect,
                          const TextOptions& options = {});

    void DrawLine(const Pen& pen, PagePoint from, PagePoint to);
    void DrawRect(const Pen& pen, const XRECT& rect); ///< The outline only.
    void FillArea(Colour colour, const XRECT& rect);

    /// With `keepAspect` the image is fitted and centred, otherwise stretched. Printers and previews always fit, and
    /// tell the format from the file.
    void DrawImage(const std::filesystem::path& file, imageformat format, const XRECT& rect, bool keepAspect = true);

protected:
    /// The ways in which the engines set text differently.
    struct TextRules {
        double widthAllowance = 1;      ///< Measured widths are enlarged by this factor.
        bool justifies = false;         ///< Knows `textformat::justified`.
        bool placesInCorners = false;   ///< Knows the formats from `top_left` on.
        bool shortensAtWords = false;   ///< A single line loses whole words, and leaves no remainder.
        bool fillsLastLine = false;     ///< A text that runs on is cut at a character, not between words.
        bool reportsWidestLine = false; ///< `right` is the left edge plus the widest line, not the last line's end.
    };

    explicit Drawing(const TextRules& rules) : rules{rules} {}

    /// Keeps the first failure. Returns false.
    bool noteFailure(std::wstring text);

    /// True when no failure waits to be reported and the engine can draw.
    bool ready() { return failure.empty() && requireSurface(); }

private:
    // What an engine provides. The two `require` functions note why they refuse; the rest are called only after them.
    virtual bool requireSurface() = 0;
    virtual bool requireFont(std::wstring_view) { return true; }
    virtual PageSize pageSize() = 0;
    virtual PagePoint minimumMargin() = 0;
    virtual double advance(const TextStyle& style, std::wstring_view characters) = 0;
    virtual LineMetrics lineMetrics(const TextStyle& style) = 0;
    virtual void putText(const TextStyle& style, std::wstring_view characters, PagePoint baseline) = 0;
    virtual void putLink(const std::wstring&, const XRECT&) {}
    virtual void putLine(const Pen& pen, PagePoint from, PagePoint to) = 0;
    virtual void putOutline(const Pen& pen, const XRECT& rect) = 0;
    virtual void putFill(Colour colour, const XRECT& rect) = 0;
    virtual void putImage(const std::filesystem::path& file, imageformat format, const XRECT& rect,
                          bool keepAspect) = 0;

    bool readyFor(const TextStyle& style) { return failure.empty() && requireFont(style.font) && requireSurface(); }
    double widthOf(const TextStyle& style, std::wstring_view text);
    WrittenText writeSingleLine(const TextStyle& style, std::wstring_view text, const XRECT& rect);
    WrittenText writeWrapped(const TextStyle& style, std::wstring_view text, const XRECT& rect);
    double writeAligned(const TextStyle& style, std::wstring_view line, const XRECT& rect, double baseline);
    double writeJustified(const TextStyle& style, std::wstring_view line, const XRECT& rect, double baseline);

    TextRules rules;
    std::wstring failure;
};
