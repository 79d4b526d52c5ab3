#pragma once

#include "Folium/pdf.h"
#include "platform/tovpub/printer.h"

#include <functional>

/// A layout that is drawn page by page, the same onto a PDF file, a printer and a preview. It remembers how far it has
/// come, so an object is drawn only once.
class PagedDocument {
public:
    virtual ~PagedDocument() = default;

    /// Fills the page that was just added, counted from 1, and sets `finished` on the last. A page after the first that
    /// has room for nothing must fail, with `pageTooSmall`: the next would be no different.
    virtual bool writePage(Drawing& drawing, int page, bool& finished, std::wstring& error) = 0;
};

inline constexpr const wchar_t* pageTooSmall = L"The page is too small for this document";

/// Runs the step, and turns an exception that escapes it into a failure with the exception's text: a document that
/// cannot be made must not take the program down with it.
bool withoutThrowing(std::wstring& error, const std::function<bool()>& step);

/// With the maker as author and the product as creator.
CPdf::PDFProperties pdfProperties(const std::wstring& title, const std::wstring& subject, const std::wstring& keywords);

/// The file opens without a password and may be printed, but neither copied from nor edited. It embeds the attachments,
/// each under its own name. After a failure, be it an exception, no file has been written.
bool writeProtectedPdf(PagedDocument& document, const CPdf::PDFProperties& properties,
                       const std::filesystem::path& file, std::wstring& error,
                       const std::vector<std::filesystem::path>& attachments = {});

/// One job. Without a printer it goes to the default one. After a failure the pages drawn so far are printed.
bool printDocument(PagedDocument& document, const std::wstring& title, const Printer& printer, std::wstring& error);

/// Saves each page in the folder as a PNG file named by the title, "_p" and the page number, and appends its path.
bool previewDocument(PagedDocument& document, const std::wstring& title, const std::filesystem::path& folder,
                     std::vector<std::filesystem::path>& files, std::wstring& error);
