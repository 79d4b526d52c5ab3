/*
 * Prints a student's report in the chosen number of copies, or saves it as a PDF at a place the
 * user picks. Both forms of print go through printCopy, which adopts the basis of the figures
 * before each copy, so that a run can pass from one student's figures to the next.
 */
#include "Trelna/pages/reports/student_printing.h"

#include "Trelna/pages/common/exported_file.h"
#include "platform/wux/desktop.h"

bool StudentPrintRun::printCopy(const StudentFigures& figures, std::wstring& error)
{
    wux::keep_alive();
    adoptBasis(documents, figures);
    return documents.Print(printer, *figures.student, figures.classFigures.get(), figures.streamFigures.get(), error);
}

bool StudentPrintRun::print(const StudentFigures& figures, std::wstring& error)
{
    for (int copy = 0; copy < copies; ++copy)
        if (!printCopy(figures, error))
            return false;
    return true;
}

void StudentPrintRun::print(const StudentFigures& figures, BatchFailures& failures)
{
    // Each copy has an error of its own, so a report that fails in all of three copies is noted
    // three times.
    for (int copy = 0; copy < copies; ++copy)
        if (std::wstring error; !printCopy(figures, error))
            failures.note(error);
}

void exportStudentReport(const Action& action, const StudentFigures& figures)
{
    wux_raw& window = action.page.window();
    const auto file = window.saveFile({L"Export Report to PDF", {{L"pdf", L"PDF"}}},
                                      pathText(safeFileName(reportNameOf(*figures.student, figures.scope()))));
    // Without a path there is nothing to save, and the export ends with no message.
    if (file.empty())
        return;
    CPDFStudentStreamReport document;
    adoptBasis(document, figures);
    if (std::wstring error;
        !document.Create(file, *figures.student, figures.classFigures.get(), figures.streamFigures.get(), error))
        return action.fail(error);
    offerToOpen(window, L"PDF", file);
}
