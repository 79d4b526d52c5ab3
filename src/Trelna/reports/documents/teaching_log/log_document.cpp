/*
 * Produces the document of one teaching log for a PDF file, a printer or a preview. All three go
 * through produce(), which reads the letterhead and the lesson's course, builds the layout and
 * passes it to the function that writes it out. Only the PDF takes the attachments along, and
 * these are written to a temporary folder before the layout is made.
 */
#include "Trelna/reports/documents/teaching_log/log_document.h"

#include "Trelna/reports/documents/paged_document.h"
#include "Trelna/reports/documents/teaching_log/log_layout.h"
#include "Trelna/tables/attachments.h"
#include "platform/system/failure.h"
#include "platform/system/files.h"

namespace {

/// The stored name is not trusted: a name that a file could not have as it stands is refused, not changed, so that
/// what the PDF embeds is called what the log lists.
bool writeAttachments(const CLog::log& log, const TempFolder& folder, std::vector<std::filesystem::path>& files,
                      std::wstring& error)
{
    for (const auto& attachment : log.attachments) {
        const auto name = safeLastComponent(attachment.fileName);
        // Compares what safeLastComponent makes of the name with the plain last part of the stored
        // one. Any difference means that the name would have to be changed, and an empty result
        // means that nothing usable is left.
        if (name.empty() || pathText(name) != fileNameFromPath(attachment.fileName))
            return fail(error, L"The attachment's file name cannot be used: " + attachment.fileName);
        std::filesystem::path written;
        if (!saveAttachment(attachment, folder.path(), written, error))
            return false;
        // Added only once it has been saved, so the list holds files that were written, in the
        // log's order. The first failure ends the loop and with it the whole PDF.
        files.push_back(written);
    }
    return true;
}

} // namespace

std::wstring logDocumentTitle(const CLog::log& log)
{
    return log.TermID + L", " + log.LessonDate + L", " + log.ClassID + L", " + log.CourseID;
}

bool LogDocument::produce(const CLog::log& log, std::wstring& error,
                          const std::function<bool(PagedDocument& layout)>& output)
{
    LessonCourse course;
    // The course is read only if the school could be, so the error that comes back belongs to the
    // step that failed.
    if (!school.read(error) || !readLessonCourse(log, course, error))
        return false;
    // The course and the layout are local, so the output must finish writing before it returns and
    // must not keep the layout.
    LogLayout layout{school, log, course};
    return output(layout);
}

bool CPDFLog::Create(const std::filesystem::path& file, const CLog::log& log, std::wstring& error)
{
    return withoutThrowing(error, [&] {
        // Lives until the PDF has been written, as the attachments are embedded from the files in
        // this folder. It is made inside withoutThrowing so that a failure to create it is
        // reported like the others.
        const TempFolder work{L"CPDFLog_"};
        std::vector<std::filesystem::path> attachments;
        // An attachment that is refused stops the work here, before the school is read or the PDF
        // is begun.
        return writeAttachments(log, work, attachments, error) && produce(log, error, [&](PagedDocument& layout) {
                   const auto properties = pdfProperties(logDocumentTitle(log), logDocumentName,
                                                         L"tarnwick, trelna, instructor, class, stream, term, log");
                   return writeProtectedPdf(layout, properties, file, error, attachments);
               });
    });
}

bool CPrintLog::Print(const Printer& printer, const CLog::log& log, std::wstring& error)
{
    return produce(log, error,
                   [&](PagedDocument& layout) { return printDocument(layout, logDocumentTitle(log), printer, error); });
}

bool CPrintLog::Preview(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files,
                        const CLog::log& log, std::wstring& error)
{
    return produce(log, error, [&](PagedDocument& layout) {
        return previewDocument(layout, logDocumentTitle(log), folder, files, error);
    });
}
