#pragma once

#include "Drawing/drawing.h"
#include "platform/tovpub/printer.h"
#include "platform/tovpub/rich_text_progress.h"

#include <memory>

class PageCanvas;

/// Draws onto a printer as one job or, for a preview, into an image of one page at a time.
class CPrint final : public Drawing {
public:
    struct PrintProperties {
        std::wstring documentName; ///< Shown in the print queue.
    };

    /// Without a printer it takes the default one. If there is none either, a preview shows A4 pages and a job asks
    /// the user.
    CPrint(const PrintProperties& properties, Printer printer, bool preview, bool& ok, std::wstring& error);

    /// Ends a job that `End` has not: the pages drawn so far are printed.
    ~CPrint() override;

    static std::wstring GetVersion();

    /// In a preview this wipes the page before, so `Save` that first.
    bool AddPage(std::wstring& error) override;

    /// Goes on from where `progress` stands, with as many whole lines as fit.
    void WriteRTF(std::string_view rtf, const XRECT& rect, RichTextProgress& progress);

    /// Writes the preview's page as PNG, to exactly this path.
    bool Save(const std::filesystem::path& file, std::wstring& error);

    /// Ends the job, and tells whether all went well.
    bool End(std::wstring& error);

private:
    bool requireSurface() override;
    PageSize pageSize() override;
    PagePoint minimumMargin() override;
    double advance(const TextStyle& style, std::wstring_view characters) override;
    LineMetrics lineMetrics(const TextStyle& style) override;
    void putText(const TextStyle& style, std::wstring_view characters, PagePoint baseline) override;
    void putLine(const Pen& pen, PagePoint from, PagePoint to) override;
    void putOutline(const Pen& pen, const XRECT& rect) override;
    void putFill(Colour colour, const XRECT& rect) override;
    void putImage(const std::filesystem::path& file, imageformat format, const XRECT& rect, bool keepAspect) override;

    bool preview;
    std::unique_ptr<PageCanvas> canvas; ///< Null after a failed start, and after `End`.
};
