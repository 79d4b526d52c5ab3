/*
 * Answers whether a student is enrolled in a year, on a day or through a span of days. Each call
 * parses the three stored slots anew into periods. The day and span questions ask the year
 * question first, then look for one period that covers the days.
 */
#include "Trelna/tables/enrolments.h"

#include <algorithm>

namespace {

struct Period {
    // A view of the slot's own string: a period must not outlive the slots that it was made from.
    std::wstring_view programme;
    Date start;
    Date end;
    bool isDated = true;

    bool covers(const Date& first, const Date& last) const
    {
        return isDateNotAfter(start, first) && isDateNotAfter(last, end);
    }
};

Period laterPeriodOf(const Enrolment& slot)
{
    Period period{slot.programme};
    period.isDated = parseDateText(slot.startDate, period.start) && parseDateText(slot.endDate, period.end);
    return period;
}

std::array<Period, 3> periodsOf(const EnrolmentSlots& slots)
{
    const auto& [first, second, third] = slots;
    return {Period{first.programme, storedDate(first.startDate), storedDate(first.endDate)}, laterPeriodOf(second),
            laterPeriodOf(third)};
}

} // namespace

bool isEnrolledInYear(const EnrolmentSlots& slots, int year)
{
    return std::ranges::any_of(periodsOf(slots), [&](const Period& period) {
        return period.isDated && period.start.year <= year && year <= period.end.year;
    });
}

bool isEnrolledOnDate(const EnrolmentSlots& slots, const Date& date)
{
    return isEnrolledInYear(slots, date.year) &&
           std::ranges::any_of(periodsOf(slots), [&](const Period& period) { return period.covers(date, date); });
}

bool isEnrolledThroughout(const EnrolmentSlots& slots, const std::wstring& programme, int year, const Date& first,
                          const Date& last)
{
    // An unused slot's programme is empty too, so an empty one asked for would match it. The year
    // may be met by another slot than the one that covers the days.
    return !programme.empty() && isEnrolledInYear(slots, year) &&
           std::ranges::any_of(periodsOf(slots), [&](const Period& period) {
               return period.programme == programme && period.covers(first, last);
           });
}
