#pragma once

#include "Trelna/reports/results/term_report_engine.h"

/// A ranking within a class or a stream, described once for its list, its workbook, its chart and its printed report.
struct ReportTable {
    enum class Level { classLevel, streamLevel };
    enum class Subject { students, courses, classes, studentsOfCourse };

    struct Row {
        int position = 0;
        std::wstring label; ///< A student label, a course text or a class ID.
        double average = 0;
        std::wstring exactAverage; ///< As a workbook holds it.
        std::wstring grade;
        int classPosition = 0; ///< A student's, like the class ID.
        std::wstring classID;
    };

    Level level = Level::classLevel;
    Subject subject = Subject::students;
    std::wstring term;
    std::wstring group;  ///< The class ID or the stream.
    std::wstring course; ///< The course text, for the students of a course.
    CTermReportEngine::groupFigures figures;
    std::vector<Row> rows; ///< Best first.

    bool ranksStudents() const { return subject == Subject::students || subject == Subject::studentsOfCourse; }

    /// What a row is: "Student", "Course" or "Class".
    std::wstring rowName() const;

    /// "Class", "Stream Courses", "Class Course" and so on.
    std::wstring kind() const;

    std::wstring reportName() const { return kind() + L" Term Report"; }

    /// "Form 1", "Form 1 (Courses)" or "Form 1 - Music (MUS)": what its printed report is for.
    std::wstring heading() const;

    /// "2026 Term 1 Form 1 - Students": the title of its workbook and of its chart.
    std::wstring title() const;
};

/// "Class" or "Stream"
std::wstring levelName(ReportTable::Level level);

ReportTable studentsTable(const CTermReportEngine::classResult& result);
ReportTable studentsTable(const CTermReportEngine::streamResult& result);
ReportTable coursesTable(const CTermReportEngine::classResult& result);
ReportTable coursesTable(const CTermReportEngine::streamResult& result);
ReportTable classesTable(const CTermReportEngine::streamResult& result);

/// The students of one of the result's courses.
ReportTable courseTable(const CTermReportEngine::classResult& result, const CTermReportEngine::courseResult& course);
ReportTable courseTable(const CTermReportEngine::streamResult& result, const CTermReportEngine::courseResult& course);

/// With six decimals, as workbooks hold averages.
std::wstring exactAverageText(double average);

struct LabelledFigure {
    std::wstring label; ///< "Male Pass Rate (12 males)"
    std::wstring value;
};

/// Of the males, the females and all.
std::vector<LabelledFigure> passRatesOf(const CTermReportEngine::groupFigures& figures, bool singularForOne);
