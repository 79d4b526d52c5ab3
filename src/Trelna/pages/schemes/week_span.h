#pragma once

#include "platform/system/dates.h"

#include <string>

// The span of days that a weekly entry covers, and the week text by which it is listed and told apart.

/// 0 for Sunday to 6 for Saturday.
int dayOfWeek(int year, int month, int day);

/// Moves the span into the term: a start before the term's first day or after its last becomes that day, an end after
/// the last day becomes it, and an end before the start becomes the start.
void keepSpanInTerm(Date& start, Date& end, const Date& termStart, const Date& termEnd);

struct SpanTexts {
    std::wstring days;     ///< "5"
    std::wstring dayWord;  ///< "day" for one, else "days"
    std::wstring weekText; ///< "Week 3", or "Week 3 - Week 4"
};

/// Week 1 runs from the Sunday on or before the term's first day to the Saturday after it.
SpanTexts describeSpan(const Date& start, const Date& end, const Date& termStart);
