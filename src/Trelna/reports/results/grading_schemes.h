/*
 * Keeps the school's schemes and the courses' in separate lists, filled by two reads, the second
 * skipped if the first fails.
 */
#pragma once

#include "Trelna/tables/marks/grading.h"

/// All the grading schemes there are.
struct GradingSchemes {
    std::vector<CGrading::gradingScheme> ofSchool;
    std::vector<CGrading::gradingScheme> ofCourses;
};

inline bool readGradingSchemes(GradingSchemes& schemes, std::wstring& error)
{
    return CGrading::readAllGradings(SchemeKind::school, schemes.ofSchool, error) &&
           CGrading::readAllGradings(SchemeKind::course, schemes.ofCourses, error);
}
