#pragma once

#include "Trelna/reports/documents/student_report/student_report.h"
#include "Trelna/reports/results/term_report_engine.h"

#include <memory>

/// What one student's report is made from. It shares ownership of the results, so that no later generation can take
/// them from under a view.
struct StudentFigures {
    /// Whose figures the report shows beside the student's.
    enum class Scope { alone, inClass, inStream };
    static constexpr Scope scopes[]{Scope::alone, Scope::inClass, Scope::inStream};

    std::shared_ptr<const CTermReportEngine::student> student;
    std::shared_ptr<const CTermReportEngine::classResult> classFigures;
    std::shared_ptr<const CTermReportEngine::streamResult> streamFigures;
    std::shared_ptr<const ReportBasis> basis; ///< What the figures were collected with; null where that is not kept.

    Scope scope() const { return streamFigures ? Scope::inStream : classFigures ? Scope::inClass : Scope::alone; }
};

/// A student by himself or herself.
inline StudentFigures figuresOf(CTermReportEngine::student student, std::shared_ptr<const ReportBasis> basis)
{
    return {std::make_shared<const CTermReportEngine::student>(std::move(student)), nullptr, nullptr, std::move(basis)};
}

/// Lets the documents of a batch show the school and grade by the schemes that the figures were collected with.
inline void adoptBasis(StudentReportBatch& documents, const StudentFigures& figures)
{
    if (figures.basis)
        documents.adopt(*figures.basis);
}

/// "2026 Term 1 - Bob Ray (S2) Class Report". It is not yet safe as a file name.
inline std::wstring reportNameOf(const CTermReportEngine::student& student, StudentFigures::Scope scope)
{
    using enum StudentFigures::Scope;
    const wchar_t* kind = scope == inStream ? L"Stream" : scope == inClass ? L"Class" : L"Term";
    return student.term + L" - " + student.studentLabel + L" " + kind + L" Report";
}
