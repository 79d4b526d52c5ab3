/*
 * Picks the scheme that applies and grades an average under it, settling the average through its
 * five-decimal text first.
 */
#include "Trelna/reports/results/grader.h"

#include "Trelna/reports/results/figure_texts.h"
#include "platform/system/numbers.h"

const CGrading::gradingScheme* Grader::scheme(const std::wstring& ownScheme, std::wstring& error) const
{
    return ownScheme.empty() ? findGrading(schemes.ofSchool, defaultSchemeID, error)
                             : findGrading(schemes.ofCourses, ownScheme, error);
}

bool Grader::gradeAverage(double average, const std::wstring& ownScheme, std::wstring& grade, std::wstring& error) const
{
    const auto* found = scheme(ownScheme, error);
    // The grade is left as it was when the scheme is missing.
    if (found)
        grade = gradeBandOf(*found, settled(average)).grade;
    return found;
}

bool Grader::findPassMark(int& passMark, std::wstring& error) const
{
    // The empty name selects the default scheme among the school's own.
    const auto* found = scheme({}, error);
    return found && findGradingPassMark(schemes.ofSchool, found->id, passMark, error);
}

double settled(double average)
{
    return toDouble(percentageText(average));
}
