/*
 * Prepares what a student's report says about grading, and gives the other report parts two small
 * writing helpers. findKeys has to run first: it numbers the schemes that courses name for
 * themselves and fills in the school's legend. markerOf then finds a course's footnote in that
 * list, so until findKeys has run it is empty for every course.
 */
#include "Trelna/reports/documents/student_report/content.h"

#include "Trelna/core/texts.h"
#include "Trelna/reports/documents/page_frame.h"
#include "Trelna/reports/documents/report_style.h"

namespace {

std::wstring romanNumeral(std::size_t number)
{
    // Ordered from the largest value down, with 9 ahead of 5, so that the first pair that fits is
    // the right one: 14 takes 10, then 4, and gives "xiv". Zero gives an empty text.
    static constexpr std::pair<std::size_t, const wchar_t*> numerals[] = {
        {1000, L"m"}, {900, L"cm"}, {500, L"d"}, {400, L"cd"}, {100, L"c"}, {90, L"xc"}, {50, L"l"},
        {40, L"xl"},  {10, L"x"},   {9, L"ix"},  {5, L"v"},    {4, L"iv"},  {1, L"i"}};
    std::wstring text;
    for (const auto& [value, letters] : numerals)
        for (; number >= value; number -= value)
            text += letters;
    return text;
}

} // namespace

bool StudentReportContent::findKeys(const GradingSchemes& schemes, std::wstring& error)
{
    for (const auto& course : student.courses) {
        // markerOf searches the keys found so far, so a second course under the same scheme adds
        // no second key.
        if (course.gradingScheme.empty() || !markerOf(course).empty())
            continue;
        const auto* scheme = findGrading(schemes.ofCourses, course.gradingScheme, error);
        if (!scheme)
            return false;
        courseKeys.push_back({romanNumeral(courseKeys.size() + 1), course.gradingScheme, gradingLegendOf(*scheme)});
    }
    const auto* scheme = findGrading(schemes.ofSchool, student.gradingScheme, error);
    if (scheme)
        legend = gradingLegendOf(*scheme);
    return scheme;
}

std::wstring StudentReportContent::markerOf(const CTermReportEngine::studentCourse& course) const
{
    const auto key = std::ranges::find(courseKeys, course.gradingScheme, &courseKey::gradingScheme);
    return key == courseKeys.end() ? L"" : key->marker;
}

std::wstring withParentheses(const std::wstring& text, const std::wstring& addition)
{
    return addition.empty() ? text : nameWithId(text, addition);
}

void writeEffort(Drawing& drawing, std::wstring_view caption, int effort, const XRECT& box)
{
    constexpr int starCount = 5;
    constexpr wchar_t filledStar = L'H', outlinedStar = L'I';
    // An effort of 3 gives "HHHII". One outside 0 to 5 is clamped, so the row is five stars long
    // whatever comes in.
    std::wstring stars(std::clamp(effort, 0, starCount), filledStar);
    stars.resize(starCount, outlinedStar);

    // The two heights, 2.5 and 3, add up to effortHeight, which callers reserve for this block.
    LineColumn column{drawing, box};
    column.write(reportStyle::light(6).aligned(textformat::right), caption, 2.5);
    column.write({dingbatFont, 7, reportStyle::black, textformat::right}, stars, 3);
}
