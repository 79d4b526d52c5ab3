#include "Trelna/pages/marks/overall_marks.h"

#include "platform/system/numbers.h"

#include <cmath>

namespace {

std::wstring ownSchemeOf(const std::wstring& courseText, const ClassTermRecords& records)
{
    const auto found = records.schemeByCourseId.find(textInParentheses(courseText));
    return found == records.schemeByCourseId.end() ? L"" : found->second;
}

} // namespace

bool computeOverallMarks(const CClass::student& student, const ClassTermRecords& records, const TermFigureRules& rules,
                         OverallMarks& overall, std::wstring& error)
{
    overall = {records.termID, records.classInfo.classID, student};
    CMarks::termSummary figures;
    const auto* streamScheme = findGrading(records.schoolSchemes, rules.gradingSchemeID, error);
    if (!streamScheme || !computeStudentTermSummary(student.studentID, records, rules, figures, error))
        return false;

    bool anyForced = false;
    double effortSum = 0;
    int rated = 0;
    for (const auto& courseText : courseTextsOf(coursesOfStudent(records.classInfo, student.studentID))) {
        const std::wstring ownScheme = ownSchemeOf(courseText, records);
        const bool forced = !ownScheme.empty() && rules.forceAveraging;
        anyForced |= forced;
        auto& course = overall.courses.emplace_back(OverallMarks::Course{courseText});

        const std::wstring markID = makeMarkId(overall.termID, courseText, student.studentID, overall.classID);
        const auto papers = records.papersByMarkId.find(markID);
        if (papers == records.papersByMarkId.end())
            continue;
        const auto* scheme = ownScheme.empty() ? streamScheme : findGrading(records.courseSchemes, ownScheme, error);
        if (!scheme)
            return false;
        course.result = gradeResult(coursePercentage(papers->second), *scheme);
        if (const int effort = toInt(records.effortByMarkId.at(markID)); effort > 0 && (ownScheme.empty() || forced)) {
            effortSum += effort;
            ++rated;
        }
    }

    const GradedResult average = gradeResult(figures.averagePercentage, *streamScheme);
    overall.summary = anyForced ? average.percentage + L"%" : average.text();
    overall.effort = rated ? static_cast<int>(std::lround(effortSum / rated)) : 0;
    return true;
}
