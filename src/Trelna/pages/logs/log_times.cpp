#include "Trelna/pages/logs/log_times.h"

#include <cwchar>

namespace {

std::wstring twoDigits(int value)
{
    return (value < 10 ? L"0" : L"") + std::to_wstring(value);
}

/// Leading blanks and a sign, then digits up to the first other character; none give 0.
int leadingNumber(const std::wstring& text)
{
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

} // namespace

std::wstring timeToText(const wux::Time& time)
{
    const bool afternoon = time.hour >= 12;
    const int hour = time.hour > 12 ? time.hour - 12 : time.hour;
    return twoDigits(hour) + L":" + twoDigits(time.minute) + (afternoon ? L" PM" : L" AM");
}

wux::Time timeFromText(const std::wstring& text)
{
    wux::Time time;
    std::wstring rest = text;
    if (const auto colon = rest.find(L':'); colon != std::wstring::npos) {
        time.hour = leadingNumber(rest.substr(0, colon));
        rest.erase(0, colon + 1);
    }
    if (const auto blank = rest.find(L' '); blank != std::wstring::npos) {
        time.minute = leadingNumber(rest.substr(0, blank));
        rest.erase(0, blank + 1);
    }
    if (rest == L"PM" && time.hour != 12)
        time.hour += 12;
    return time;
}
