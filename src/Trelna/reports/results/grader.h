#pragma once

#include "Trelna/reports/results/grading_schemes.h"

/// Grades under a stream's scheme, or under a course's own where one is named. A scheme is missed only when something
/// is to be graded under it.
class Grader {
public:
    Grader(const GradingSchemes& schemes, std::wstring defaultScheme)
        : schemes{schemes}, defaultSchemeID{std::move(defaultScheme)}
    {
    }

    const std::wstring& defaultScheme() const { return defaultSchemeID; }

    /// Null, with an error text, when the scheme is not stored.
    const CGrading::gradingScheme* scheme(const std::wstring& ownScheme, std::wstring& error) const;

    /// An average is graded as it is, not as it is shown: 49.97 has the grade below 50.
    bool gradeAverage(double average, const std::wstring& ownScheme, std::wstring& grade, std::wstring& error) const;

    /// The default scheme's, which serves the courses with their own scheme too.
    bool findPassMark(int& passMark, std::wstring& error) const;

private:
    const GradingSchemes& schemes;
    std::wstring defaultSchemeID;
};

/// Without the error that adding up leaves: 64.3, 64.1 and 21.6 come to 50, and not to a hair less.
double settled(double average);

/// The mean of the values added; 0 without any.
class Mean {
public:
    void add(double value)
    {
        sum += value;
        ++added;
    }

    int count() const { return added; }
    double value() const { return added == 0 ? 0 : sum / added; }

private:
    double sum = 0;
    int added = 0;
};
