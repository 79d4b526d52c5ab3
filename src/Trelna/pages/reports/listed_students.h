#pragma once

#include "Trelna/reports/results/term_report_engine.h"
#include "platform/wux/page.h"

#include <memory>

/// A list of students on the view of a class or a stream result, and the commands of its menu. Each is a whole action,
/// with its guard, its clearance rule and its messages. The list's key column must hold the student IDs.
struct ListedStudents {
    wux::Page page;
    int listId = 0;
    std::vector<int> busyControls;

    // One of the two. A student's view keeps the result alive for as long as it shows it.
    std::shared_ptr<const CTermReportEngine::classResult> classFigures;
    std::shared_ptr<const CTermReportEngine::streamResult> streamFigures;
    std::shared_ptr<const ReportBasis> basis; ///< What the result was collected with.

    void viewReport() const;      ///< "View Student Class Report", "View Student Stream Report" and the double click
    void viewPlainReport() const; ///< "View Student Report"
    void printReports() const;    ///< "Print Student Class Report" and "Print Student Stream Report"
    void emailReports() const;    ///< "Email Student Class Report" and "Email Student Stream Report"
    void viewStudent() const;     ///< "View Student", which needs no result
};
