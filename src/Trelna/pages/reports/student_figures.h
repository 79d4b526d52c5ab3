#pragma once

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

    Scope scope() const { return streamFigures ? Scope::inStream : classFigures ? Scope::inClass : Scope::alone; }
};

/// A student by himself or herself.
inline StudentFigures figuresOf(CTermReportEngine::student student)
{
    return {std::make_shared<const CTermReportEngine::student>(std::move(student))};
}

/// "2026 Term 1 - Bob Ray (S2) Class Report". It is not yet safe as a file name.
inline std::wstring reportNameOf(const CTermReportEngine::student& student, StudentFigures::Scope scope)
{
    using enum StudentFigures::Scope;
    const wchar_t* kind = scope == inStream ? L"Stream" : scope == inClass ? L"Class" : L"Term";
    return student.term + L" - " + student.studentLabel + L" " + kind + L" Report";
}
