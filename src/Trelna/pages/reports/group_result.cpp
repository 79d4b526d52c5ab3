/*
 * Collects the figures of a class or a stream and turns them into report tables on request.
 * collectGroup fills one of the two result kinds, and the table methods use visit to work on
 * whichever is there. Results sit behind shared pointers, so copies of a GroupResult share the
 * same figures. resultShownOn gives each page name its own entry in the window's state.
 */
#include "Trelna/pages/reports/group_result.h"

#include "Trelna/reports/results/figure_texts.h"

#include <algorithm>

namespace {

using Engine = CTermReportEngine;

bool hasMarks(const Engine::student& student)
{
    // One marked course is enough; a student without courses counts as having no marks.
    return std::ranges::any_of(student.courses, [](const auto& course) { return course.percentage != noMarks; });
}

} // namespace

ReportTable GroupResult::students() const
{
    return visit([](const auto& result) { return studentsTable(result); });
}

ReportTable GroupResult::courses() const
{
    return visit([](const auto& result) { return coursesTable(result); });
}

std::optional<ReportTable> GroupResult::studentsOfCourse(const std::wstring& courseID) const
{
    // The return type is spelled out because the lambda returns both a ReportTable and nullopt,
    // from which no single type could be deduced.
    return visit([&](const auto& result) -> std::optional<ReportTable> {
        // The id is taken from the course's text: "Algebra (MA101)" would match the id MA101.
        for (const auto& course : result.courses)
            if (textInParentheses(course.course) == courseID)
                return courseTable(result, course);
        return std::nullopt;
    });
}

std::optional<ReportTable> GroupResult::studentsOfClass(const std::wstring& classID) const
{
    // Only a stream result is made up of classes, so a class result gives nullopt, as an unknown
    // id does.
    if (ofStream)
        for (const auto& result : ofStream->classes)
            if (result.classID == classID)
                return studentsTable(result);
    return std::nullopt;
}

std::optional<GroupResult> collectGroup(const Action& action, int progressId, const ClassChoice& choice,
                                        const Engine::CourseFilter& courses)
{
    const Engine engine{stateOf(action.page.window()).forceAveraging};
    const ProgressBar progress{action.page, progressId};
    std::wstring error;
    const auto basis = std::make_shared<ReportBasis>();
    // An empty stream name marks the choice as a class.
    if (choice.stream.empty()) {
        const auto result = std::make_shared<Engine::classResult>();
        if (!engine.CollectClass(choice.classID, choice.termID, courses, *result, progress, error, basis.get()))
            return action.refuse(error);
        return GroupResult{.ofClass = result, .basis = basis, .year = choice.year};
    }
    const auto result = std::make_shared<Engine::streamResult>();
    if (!engine.CollectStream(choice.stream, choice.termID, courses, *result, progress, error, basis.get()))
        return action.refuse(error);
    // none_of also holds for an empty range, so a stream without students is refused as well.
    if (std::ranges::none_of(rankedStudents(*result), hasMarks))
        return action.refuse(L"No marks in database for the current selection");
    return GroupResult{.ofStream = result, .basis = basis, .year = choice.year};
}

GroupResult& resultShownOn(const wux::Page& page)
{
    struct ShownResults : std::map<std::wstring, GroupResult> {};
    // Indexing the map adds an empty result for a page name not met before, so the reference can
    // be assigned to directly.
    return stateOf(page.window()).working<ShownResults>()[page.name()];
}
