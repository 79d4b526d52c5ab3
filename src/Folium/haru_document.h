#pragma once

#include "Folium/pdf.h"

#include <hpdf.h>

#include <map>

/// A libHaru document, and all that is not drawn on a page. Failures leave their text in `error`.
class HaruDocument {
public:
    HaruDocument();
    HaruDocument(const HaruDocument&) = delete;
    HaruDocument& operator=(const HaruDocument&) = delete;
    ~HaruDocument() { HPDF_Free(handle); }

    void setDocumentInfo(const CPdf::PDFProperties& properties);
    void attach(const std::filesystem::path& file);
    void protect(std::wstring_view userPassword, std::wstring_view ownerPassword, CPdf::permission permissions);
    void save(const std::filesystem::path& file);

    /// The name under which libHaru knows the font. Null on failure.
    const char* loadFont(const std::filesystem::path& file);

    /// A picture is embedded once, however often it is drawn. Null on failure.
    HPDF_Image image(const std::filesystem::path& file, imageformat format);

    std::wstring error; ///< The first failure's; empty while there is none.
    const HPDF_Doc handle;

private:
    HPDF_Image embedPng(const std::string& png);

    std::map<std::string, HPDF_Image> images; ///< By their files' contents: a path may be used again for another.
};
