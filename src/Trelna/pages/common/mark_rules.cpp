/*
 * Turns percentages into grades, finds the grading scheme that applies to a course, and reads the
 * clearance for an instructor's new mark. The stream's scheme comes from readStreamSchemeId and is
 * the fallback that readSchemeOfCourse needs.
 */
#include "Trelna/pages/common/mark_rules.h"

#include "Trelna/pages/common/clearance.h"
#include "Trelna/tables/courses.h"
#include "Trelna/tables/school.h"
#include "platform/system/numbers.h"

#include <algorithm>

std::wstring GradedResult::text() const
{
    const std::wstring pointsText = L", " + points + (toDouble(points) == 1 ? L" Point" : L" Points");
    return percentage + L"% [Grade " + grade + (points.empty() ? L"" : pointsText) + L"]";
}

GradedResult gradeResult(double percentage, const CGrading::gradingScheme& scheme)
{
    // Rounded before the band is looked up, so that the grade fits the percentage in the text.
    const double shown = roundedAsShown(percentage);
    const auto band = gradeBandOf(scheme, shown);
    return {formatFixed(shown, 1), band.grade, band.points};
}

bool readStreamSchemeId(const CClass::classInfo& record, std::wstring& schemeID, std::wstring& error)
{
    CSchool::school school;
    if (!CSchool::readSchoolInformation(school, error))
        return false;
    const auto stream = std::ranges::find(school.streams, record.stream, &CSchool::stream::name);
    // An unknown stream is no failure: the ID is empty and the result true.
    schemeID = stream == school.streams.end() ? L"" : stream->gradingScheme;
    return true;
}

bool readSchemeOfCourse(const std::wstring& courseText, const std::wstring& streamSchemeID,
                        CGrading::gradingScheme& scheme, std::wstring& error)
{
    CCourse::course course;
    // The course is read by the code in its text, such as MATH from "Mathematics (MATH)".
    if (!CCourse::readCourse(textInParentheses(courseText), course, error))
        return false;
    if (!course.gradingScheme.empty())
        return CGrading::readGrading(SchemeKind::course, course.gradingScheme, scheme, error);
    return CGrading::readGrading(SchemeKind::school, streamSchemeID, scheme, error);
}

std::wstring lastSavedLine(const std::wstring& lead, const std::wstring& author, const std::wstring& timeStamp)
{
    return timeStamp.empty() ? L"" : lead + author + L", " + timeStamp;
}

bool readMarkClearance(const CAppState& state, const std::wstring& classID, const std::wstring& courseText,
                       std::optional<Parent>& clearance, std::wstring& error)
{
    // Cleared first, so that a value from an earlier call cannot remain when the user is no
    // instructor.
    clearance.reset();
    std::wstring instructorID;
    if (!state.userIs(userPosition::instructor))
        return true;
    if (!readOwnInstructorId(state, instructorID, error))
        return false;
    // emplace runs only with an instructor ID and gives the read an object to fill, so use the
    // clearance only after true.
    return instructorID.empty() ||
           CClass::readCourseClearanceAsParent(classID, courseText, instructorID, clearance.emplace(), error);
}
