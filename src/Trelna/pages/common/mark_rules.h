#pragma once

#include "Trelna/pages/common/clearance.h"
#include "Trelna/tables/classes.h"
#include "Trelna/tables/marks/grading.h"

// What all pages of marks say about a result, and about who saved it.

struct GradedResult {
    std::wstring percentage; ///< With one decimal.
    std::wstring grade;
    std::wstring points;

    /// "67.5% [Grade B, 3 Points]"
    std::wstring text() const;
};

/// Grades the percentage as it is shown: 59.96 as 60.0.
GradedResult gradeResult(double percentage, const CGrading::gradingScheme& scheme);

/// The name of the grading scheme of the class's stream; empty when the school has no such stream.
bool readStreamSchemeId(const CClass::classInfo& record, std::wstring& schemeID, std::wstring& error);

/// The course's own scheme, or else that of the stream.
bool readSchemeOfCourse(const std::wstring& courseText, const std::wstring& streamSchemeID,
                        CGrading::gradingScheme& scheme, std::wstring& error);

/// The lead, the author and the time; empty for what was never saved.
std::wstring lastSavedLine(const std::wstring& lead, const std::wstring& author, const std::wstring& timeStamp);

/// For an Instructor, what his new mark of the course in the class is stored under besides the class's courses: the
/// class while he still leads it or teaches the course there (see CClass::readCourseClearanceAsParent). Nothing for
/// anybody else.
bool readMarkClearance(const CAppState& state, const std::wstring& classID, const std::wstring& courseText,
                       std::optional<Parent>& clearance, std::wstring& error);
