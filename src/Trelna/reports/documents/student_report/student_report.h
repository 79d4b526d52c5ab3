#pragma once

#include "Trelna/reports/documents/letterhead.h"
#include "Trelna/reports/results/report_basis.h"
#include "Trelna/reports/results/term_report_engine.h"
#include "platform/tovpub/printer.h"

class PagedDocument;

// A student's term report. The class and stream results may be null or empty, and the report then lacks their figures;
// a stream's are never shown without the class's.

/// Make one for each action, however many reports that has: the first report reads the school, its logo and the grading
/// schemes for all, unless the batch has adopted those that the results were collected with.
class StudentReportBatch {
public:
    /// The school and the schemes, unless the batch has them already; the logo is fetched with the first report.
    void adopt(const ReportBasis& basis);

    using student = CTermReportEngine::student;
    using classResult = CTermReportEngine::classResult;
    using streamResult = CTermReportEngine::streamResult;

    /// For a mail that goes with the reports, so that the logo is fetched once for both.
    Letterhead& letterhead() { return school; }

protected:
    using Output = std::function<bool(PagedDocument& document, const std::wstring& title)>;

    bool produce(const student& studentFigures, const classResult* classFigures, const streamResult* streamFigures,
                 std::wstring& error, const Output& output);

private:
    Letterhead school;
    std::optional<GradingSchemes> schemes;
};

class CPDFStudentStreamReport : public StudentReportBatch {
public:
    /// As writeProtectedPdf.
    bool Create(const std::filesystem::path& file, const student& studentFigures, const classResult* classFigures,
                const streamResult* streamFigures, std::wstring& error);
};

class CPrintStudentStreamReport : public StudentReportBatch {
public:
    /// As printDocument: one copy, in a job of its own.
    bool Print(const Printer& printer, const student& studentFigures, const classResult* classFigures,
               const streamResult* streamFigures, std::wstring& error);

    /// As previewDocument: appends one PNG file for each page.
    bool Preview(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files,
                 const student& studentFigures, const classResult* classFigures, const streamResult* streamFigures,
                 std::wstring& error);
};
