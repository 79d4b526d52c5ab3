// Courses as the classes use them.

#include "Trelna/core/texts.h"
#include "Trelna/tables/common/distinct.h"
#include "Trelna/tables/courses.h"
#include "platform/system/numbers.h"

#include <algorithm>

namespace {

using Uses = std::vector<CClass::courseUse>;

// The set drops repeated years and sorts the rest. Uses in 2019, 2021 and 2021 leave two years
// across a span of 2021 - 2019 + 1 = 3, which gives "2 of 3 years (2019-2021)"; 2019 and 2020 fill
// their span and give "2 year streak (2019-2020)".
std::wstring yearsInUseText(const Uses& uses)
{
    std::set<long long> years; // wide enough for the span between any two
    for (const auto& use : uses)
        years.insert(toInt(use.classYear));
    if (years.empty())
        return L"Not used";

    const auto first = *years.begin();
    const auto last = *years.rbegin();
    const auto span = last - first + 1;
    return std::to_wstring(years.size()) +
           (span == std::ssize(years) ? L" year streak" : L" of " + std::to_wstring(span) + L" years") + L" (" +
           std::to_wstring(first) + L"-" + std::to_wstring(last) + L")";
}

std::wstring courseTypeText(const Uses& uses)
{
    const auto asClassCourse = std::ranges::count(uses, CClass::courseType::classCourse, &CClass::courseUse::type);
    const auto asStudentCourse = std::ssize(uses) - asClassCourse;
    // Equal counts are tested first: a course without uses has 0 of both and is neutral, so a zero
    // in the tests below means that the other count is not zero.
    if (asClassCourse == asStudentCourse)
        return L"Neutral";
    if (asStudentCourse == 0)
        return L"Exclusively a Class Course";
    if (asClassCourse == 0)
        return L"Exclusively a Student Course";
    return asStudentCourse > asClassCourse ? L"Predominantly a Student Course" : L"Predominantly a Class Course";
}

/// The one instructor with the most uses; empty when there is no such one.
std::wstring predominantInstructorId(const Uses& uses)
{
    std::map<std::wstring, int> counts;
    int most = 0;
    std::wstring leader;
    for (const auto& use : uses) {
        const int count = ++counts[use.instructorID];
        // Reaching the highest count so far clears the leader, and only passing it names one: for
        // T1, T2, T2 the leader goes T1, empty, T2. The maximum must still be the earlier one
        // here, so it is raised afterwards.
        if (count >= most)
            leader = count > most ? use.instructorID : L"";
        most = std::max(most, count);
    }
    return leader;
}

} // namespace

bool CCourse::readCourseIdsOfStream(const std::wstring& year, const std::wstring& stream, bool includeStudentCourses,
                                    std::vector<std::wstring>& courseTexts, std::wstring& error)
{
    courseTexts.clear();
    std::vector<CClass::classInfo> classes;
    if (!CClass::readClassesOfStream(year, stream, classes, error))
        return false;
    DistinctTexts texts;
    for (const auto& record : classes)
        texts.addAll(courseTextsOf(includeStudentCourses ? allCoursesOf(record) : record.courses));
    courseTexts = texts.list();
    return true;
}

bool CCourse::analyseCourseUse(const std::wstring& courseText, courseAnalytics& analytics, std::wstring& error)
{
    Uses uses;
    if (!CClass::readClassCourseUse(courseText, uses, error))
        return false;
    // Replaces the whole result, so instructors of an earlier call are gone; a failed read above
    // leaves it untouched.
    analytics = {.uses = uses, .yearsInUse = yearsInUseText(uses), .courseType = courseTypeText(uses)};
    for (const auto& use : uses)
        analytics.instructors.try_emplace(use.instructorID, use.instructorShortName);
    const auto leader = predominantInstructorId(uses);
    // The lookup finds its entry, as a leader is one of the IDs entered just above.
    analytics.predominantInstructor = leader.empty() ? L"None" : nameWithId(analytics.instructors.at(leader), leader);
    return true;
}
