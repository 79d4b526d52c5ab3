/*
 * Runs a PagedDocument from its first page to its last onto a PDF file, a print job or a preview.
 * Each entry point makes its drawing, checks `ok`, and hands both to writePages, which alternates
 * between adding a page and letting the document fill it. Failures travel as a false result with
 * the text in `error`, and exceptions thrown by a step are turned into the same form by
 * withoutThrowing. As a document remembers its progress, each run needs a fresh one.
 */
#include "Trelna/reports/documents/paged_document.h"

#include "Inkrun/print.h"
#include "Trelna/reports/documents/product_texts.h"
#include "Trelna/reports/documents/report_style.h"
#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/text.h"
#include "platform/system/uuid.h"
#include "platform/system/version.h"

#include <algorithm>
#include <functional>

namespace {

// Adds at least one page, and goes on until the document sets `finished`. `afterPage` runs when a
// page is complete and before the next is added; if it returns false the run ends there, and it
// must have set `error` itself.
bool writePages(PagedDocument& document, Drawing& drawing, std::wstring& error,
                const std::function<bool(int page)>& afterPage = {})
{
    return withoutThrowing(error, [&] {
        bool finished = false;
        for (int page = 1; !finished; ++page) {
            if (!drawing.AddPage(error))
                return false;
            // A failure of the drawing comes first: the layout's own may be only its consequence.
            const bool written = document.writePage(drawing, page, finished, error);
            if (!drawing.Check(error) || !written || (afterPage && !afterPage(page)))
                return false;
        }
        return true;
    });
}

/// Made for one file and kept nowhere, so that nobody can lift the file's restrictions.
std::wstring newOwnerPassword()
{
    return L"Trln" + generateUuidText().substr(0, 12);
}

} // namespace

// A step that returns false keeps the error it has set; only an exception replaces it.
bool withoutThrowing(std::wstring& error, const std::function<bool()>& step)
{
    try {
        return step();
    } catch (const std::exception& exception) {
        return fail(error, toWide(exception.what()));
    } catch (...) {
        return fail(error, L"Unknown exception");
    }
}

CPdf::PDFProperties pdfProperties(const std::wstring& title, const std::wstring& subject, const std::wstring& keywords)
{
    return {title, std::wstring{clientModule.companyName}, subject, keywords, productLine()};
}

bool writeProtectedPdf(PagedDocument& document, const CPdf::PDFProperties& properties,
                       const std::filesystem::path& file, std::wstring& error,
                       const std::vector<std::filesystem::path>& attachments)
{
    return withoutThrowing(error, [&] {
        bool ok = false;
        // Made inside the step, so that an exception from the constructor or from loading the
        // fonts also ends as an error text.
        CPdf pdf{properties, CPdf::productFonts({reportStyle::regularFont, reportStyle::lightFont, dingbatFont}), ok,
                 error};
        const auto attach = [&](const std::filesystem::path& attachment) { return pdf.Attach(attachment, error); };
        // The order matters, and each part runs only if those before it succeeded: pages,
        // attachments, and saving last, so a failure in drawing or attaching leaves no file.
        return ok && writePages(document, pdf, error) && std::ranges::all_of(attachments, attach) &&
               pdf.Save(file, L"", newOwnerPassword(), {.print = true}, error);
    });
}

bool printDocument(PagedDocument& document, const std::wstring& title, const Printer& printer, std::wstring& error)
{
    bool ok = false;
    CPrint job{{title}, printer, false, ok, error};
    return ok && writePages(document, job, error) && job.End(error);
}

bool previewDocument(PagedDocument& document, const std::wstring& title, const std::filesystem::path& folder,
                     std::vector<std::filesystem::path>& files, std::wstring& error)
{
    bool ok = false;
    CPrint preview{{title}, {}, true, ok, error};
    // Called between two pages, while the preview still holds the one just drawn. The path is
    // added only after its page was saved, so after a failure `files` lists just the pages that
    // exist, behind whatever it held before.
    const auto savePage = [&](int page) {
        const auto file = folder / safeFileName(title + L"_p" + std::to_wstring(page));
        if (!preview.Save(file, error))
            return false;
        files.push_back(file);
        return true;
    };
    return ok && writePages(document, preview, error, savePage);
}
