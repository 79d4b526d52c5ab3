#pragma once

#include "Trelna/pages/common/action.h"
#include "Trelna/pages/reports/batch_failures.h"
#include "Trelna/pages/reports/student_figures.h"
#include "Trelna/reports/documents/student_report/student_report.h"
#include "platform/wux/print_dialog.h"

/// The printer and the copies that the user has chosen, for however many students' reports.
class StudentPrintRun {
public:
    /// Runs the print dialog.
    StudentPrintRun() { printer = choosePrinter(copies); }

    bool cancelled() const { return !printer; }

    /// Stops at the first copy that fails.
    bool print(const StudentFigures& figures, std::wstring& error);

    /// Tries every copy.
    void print(const StudentFigures& figures, BatchFailures& failures);

private:
    bool printCopy(const StudentFigures& figures, std::wstring& error);

    int copies = 0;
    Printer printer;
    CPrintStudentStreamReport documents;
};

/// Asks where to save the PDF, saves it and offers to open it.
void exportStudentReport(const Action& action, const StudentFigures& figures);
