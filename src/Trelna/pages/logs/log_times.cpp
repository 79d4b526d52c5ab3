/*
 * Converts a lesson's time between hour and minute numbers and twelve-hour text.
 */
#include "Trelna/pages/logs/log_times.h"

#include "Trelna/tables/teaching_logs.h"

#include <tuple>

namespace {

std::wstring twoDigits(int value)
{
    return (value < 10 ? L"0" : L"") + std::to_wstring(value);
}

} // namespace

std::wstring timeToText(const wux::Time& time)
{
    const bool afternoon = time.hour >= 12;
    // Hour 13 becomes 1, so 13:05 gives "01:05 PM", while 12 stays, so noon gives "12:00 PM".
    const int hour = time.hour > 12 ? time.hour - 12 : time.hour;
    return twoDigits(hour) + L":" + twoDigits(time.minute) + (afternoon ? L" PM" : L" AM");
}

wux::Time timeFromText(const std::wstring& text)
{
    wux::Time time;
    std::tie(time.hour, time.minute) = CLog::hourAndMinute(text);
    return time;
}
