/*
 * Turns one student's results into a finished document and hands it to a PDF file, a printer or a
 * preview. The three ways out differ only in the function they pass to produce(), which gathers
 * the letterhead, the schemes and the content, builds the layout and calls that function with it
 * and a title. The letterhead and the schemes stay in the batch from one report to the next, while
 * the content and the layout last for a single call.
 */
#include "Trelna/reports/documents/student_report/student_report.h"

#include "Trelna/reports/documents/student_report/layout.h"

namespace {

std::wstring titleOf(const StudentReportContent& content)
{
    // The stream is tested first because a report with stream figures has class figures as well.
    // It goes by the content's pointers, so the title names only what the report shows.
    const wchar_t* suffix = content.streamFigures ? L" (Stream)" : content.classFigures ? L" (Class)" : L"";
    return content.student.term + L" - " + content.student.studentLabel + L" Term Report" + suffix;
}

} // namespace

void StudentReportBatch::adopt(const ReportBasis& basis)
{
    school.adopt(basis.school);
    // Schemes that the batch already holds win, so adopting again between two reports does not
    // change the grading halfway.
    if (!schemes)
        schemes = basis.schemes;
}

bool StudentReportBatch::produce(const student& studentFigures, const classResult* classFigures,
                                 const streamResult* streamFigures, std::wstring& error, const Output& output)
{
    if (!school.read(error))
        return false;
    // emplace() makes the optional count as filled before anything is read. The reset after a
    // failure is what lets the next report try again instead of working with schemes that were not
    // fully read.
    if (!schemes && !readGradingSchemes(schemes.emplace(), error)) {
        schemes.reset();
        return false;
    }

    StudentReportContent content{studentFigures};
    // An empty ID counts as no result at all, just like null. The later parts therefore only need
    // to test the content's pointers.
    if (classFigures && !classFigures->classID.empty())
        content.classFigures = classFigures;
    if (content.classFigures && streamFigures && !streamFigures->stream.empty())
        content.streamFigures = streamFigures;
    // Must come before the layout, which decides in its constructor whether the footnote note is
    // due.
    if (!content.findKeys(*schemes, error))
        return false;

    StudentReportLayout layout{school, content};
    // The layout refers to the local content, so the output has to be done with the document when
    // it returns.
    return output(layout, titleOf(content));
}

bool CPDFStudentStreamReport::Create(const std::filesystem::path& file, const student& studentFigures,
                                     const classResult* classFigures, const streamResult* streamFigures,
                                     std::wstring& error)
{
    // Also what goes wrong before the drawing begins is the caller's failure, and not the program's end.
    return withoutThrowing(error, [&] {
        return produce(studentFigures, classFigures, streamFigures, error, [&](auto& document, const auto& title) {
            const auto properties =
                pdfProperties(title, studentReportName, L"tarnwick, trelna, student, class, stream, term, report");
            return writeProtectedPdf(document, properties, file, error);
        });
    });
}

bool CPrintStudentStreamReport::Print(const Printer& printer, const student& studentFigures,
                                      const classResult* classFigures, const streamResult* streamFigures,
                                      std::wstring& error)
{
    return produce(studentFigures, classFigures, streamFigures, error,
                   [&](auto& document, const auto& title) { return printDocument(document, title, printer, error); });
}

bool CPrintStudentStreamReport::Preview(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files,
                                        const student& studentFigures, const classResult* classFigures,
                                        const streamResult* streamFigures, std::wstring& error)
{
    return produce(studentFigures, classFigures, streamFigures, error, [&](auto& document, const auto& title) {
        return previewDocument(document, title, folder, files, error);
    });
}
