#pragma once

#include "Trelna/pages/common/mark_rules.h"
#include "Trelna/tables/marks/term_figures.h"

/// One student's results in all courses of a term.
struct OverallMarks {
    struct Course {
        std::wstring courseText;
        GradedResult result; ///< Empty without a mark.
    };

    std::wstring termID;
    std::wstring classID;
    CClass::student student;
    std::vector<Course> courses;
    std::wstring summary; ///< The average, with its grade unless courses of other schemes were forced into it.
    int effort = 0;       ///< The mean of the averaged courses that have a rating.
};

/// Fails when a course or a grading scheme that it needs does not exist. Sends nothing.
bool computeOverallMarks(const CClass::student& student, const ClassTermRecords& records, const TermFigureRules& rules,
                         OverallMarks& overall, std::wstring& error);
