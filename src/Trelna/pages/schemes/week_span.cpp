/*
 * Clamps a weekly entry's span into its term and turns it into a day count and week numbers.
 */
#include "Trelna/pages/schemes/week_span.h"

int dayOfWeek(int year, int month, int day)
{
    static constexpr int offsets[]{0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so that a leap day shifts only the dates
    // from March on.
    if (month < 3)
        --year;
    return (year + year / 4 - year / 100 + year / 400 + offsets[(month + 11) % 12] + day) % 7;
}

void keepSpanInTerm(Date& start, Date& end, const Date& termStart, const Date& termEnd)
{
    if (!isDateNotAfter(termStart, start))
        start = termStart;
    if (!isDateNotAfter(end, termEnd))
        end = termEnd;
    if (!isDateNotAfter(start, termEnd)) // Else the end would follow it out of the term.
        start = termEnd;
    if (!isDateNotAfter(start, end))
        end = start;
}

SpanTexts describeSpan(const Date& start, const Date& end, const Date& termStart)
{
    const int days = daysBetween(start, end) + 1;
    // A term that starts on a Wednesday (3) counts from three days earlier, so the next Sunday is
    // 7 days on and gives 7 / 7 + 1 = week 2.
    const Date firstSunday = addDays(termStart, -dayOfWeek(termStart.year, termStart.month, termStart.day));
    const auto weekOf = [&](const Date& date) { return daysBetween(firstSunday, date) / 7 + 1; };
    const int first = weekOf(start);
    const int last = weekOf(end);
    std::wstring weekText = L"Week " + std::to_wstring(first);
    if (last != first)
        weekText += L" - Week " + std::to_wstring(last);
    return {std::to_wstring(days), days == 1 ? L"day" : L"days", weekText};
}
