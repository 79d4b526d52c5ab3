#pragma once

#include "Drawing/drawing.h"

#include <initializer_list>
#include <memory>
#include <vector>

/// Draws into a PDF file. A failure inside the PDF library gives the document up, as `Save` does: from then on every
/// operation fails with "Invalid PDF object".
class CPdf final : public Drawing {
public:
    enum pagesize { A5, A4, A3 };

    struct PDFProperties {
        std::wstring title;
        std::wstring author;
        std::wstring subject;
        std::wstring keywords;
        std::wstring creator;
        std::wstring producer = GetVersion();
    };

    struct font {
        std::filesystem::path path; ///< A TrueType file, which is embedded if the document uses it.
        std::wstring name;          ///< As in `TextStyle::font`.
    };

    struct permission {
        bool read = true; ///< Reading is allowed whatever this says.
        bool print = false;
        bool editAll = false;
        bool copy = false;
        bool edit = false;
    };

    /// The installed files that stand for the product's font names.
    static std::vector<font> productFonts(std::initializer_list<std::wstring_view> names);

    CPdf(const PDFProperties& properties, const std::vector<font>& fonts, bool& ok, std::wstring& error);
    ~CPdf() override;

    static std::wstring GetVersion();
    static std::wstring GetVersion_Libharu();

    bool AddPage(std::wstring& error) override; ///< A4.
    bool AddPage(pagesize size, std::wstring_view font, double fontSize, std::wstring& error);

    /// Embeds a file under its name, without its folder.
    bool Attach(const std::filesystem::path& file, std::wstring& error);

    /// Writes the encrypted file. The owner password must be neither empty nor the user password.
    bool Save(const std::filesystem::path& file, std::wstring_view userPassword, std::wstring_view ownerPassword,
              permission permissions, std::wstring& error);

private:
    bool requireSurface() override;
    bool requireFont(std::wstring_view name) override;
    PageSize pageSize() override;
    PagePoint minimumMargin() override { return {}; }
    double advance(const TextStyle& style, std::wstring_view characters) override;
    LineMetrics lineMetrics(const TextStyle& style) override;
    void putText(const TextStyle& style, std::wstring_view characters, PagePoint baseline) override;
    void putLink(const std::wstring& address, const XRECT& rect) override;
    void putLine(const Pen& pen, PagePoint from, PagePoint to) override;
    void putOutline(const Pen& pen, const XRECT& rect) override;
    void putFill(Colour colour, const XRECT& rect) override;
    void putImage(const std::filesystem::path& file, imageformat format, const XRECT& rect, bool keepAspect) override;

    bool requireDocument();
    bool addPage(pagesize size);

    /// Follows every use of the library: if that failed, notes it after the prefix and gives the document up.
    bool libraryWorked(std::wstring_view errorPrefix);

    struct impl;
    std::unique_ptr<impl> self;
};
