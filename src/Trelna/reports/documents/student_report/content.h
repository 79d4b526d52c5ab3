#pragma once

#include "Drawing/drawing.h"
#include "Trelna/reports/results/grading_schemes.h"
#include "Trelna/reports/results/term_report_engine.h"

/// What one student's report shows.
struct StudentReportContent {
    /// The footnote of the courses that are graded under a scheme of their own.
    struct courseKey {
        std::wstring marker; ///< "i", "ii", ...
        std::wstring gradingScheme;
        std::wstring legend;
    };

    const CTermReportEngine::student& student;
    const CTermReportEngine::classResult* classFigures = nullptr;
    const CTermReportEngine::streamResult* streamFigures = nullptr;
    std::wstring legend;
    std::vector<courseKey> courseKeys; ///< In the order in which the courses first name their schemes.

    /// Fills in the legend and the course keys. Fails when a scheme is not stored any more.
    bool findKeys(const GradingSchemes& schemes, std::wstring& error);

    /// Empty for a course without a scheme of its own.
    std::wstring markerOf(const CTermReportEngine::studentCourse& course) const;

    bool averagesOwnSchemes() const { return student.forcedCourses > 0; }
};

/// The text, then a blank and the addition in parentheses unless that is empty.
std::wstring withParentheses(const std::wstring& text, const std::wstring& addition);

inline constexpr double effortHeight = 5.5;

/// A small caption over five stars, in the top right corner of the box.
void writeEffort(Drawing& drawing, std::wstring_view caption, int effort, const XRECT& box);
