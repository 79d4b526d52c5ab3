/*
 * Converts dates between three forms: the stored text, the fields of a Date, and a running day
 * number. Arithmetic goes through the day number, so month lengths and leap years are dealt with
 * only in julianDayNumber and addDays, which must stay exact inverses. Both switch calendars at
 * the same point, 15 October 1582.
 */
#include "platform/system/dates.h"

#include "platform/system/numbers.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <tuple>

namespace {

constexpr std::array<std::wstring_view, 12> months{L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                   L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

constexpr Date firstGregorianDate{15, 10, 1582};
// The value julianDayNumber gives for firstGregorianDate. The day before it, 2299160, is 4 October
// 1582, so the two constants belong together.
constexpr int firstGregorianDay = 2299161;

std::wstring twoDigits(int number)
{
    return padWithZeros(number, 2);
}

} // namespace

LocalTime localTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts months from 0 and years from 1900.
    return {{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900}, local.tm_hour, local.tm_min, local.tm_sec};
}

std::wstring monthAbbreviation(int month)
{
    return month >= 1 && month <= 12 ? std::wstring{months[month - 1]} : L"";
}

std::wstring dateToText(const Date& date)
{
    return twoDigits(date.day) + L"-" + monthAbbreviation(date.month) + L"-" + std::to_wstring(date.year);
}

std::wstring todayDateText()
{
    return dateToText(localTimeNow().date);
}

bool parseDateText(std::wstring_view text, Date& date)
{
    if (text.empty()) {
        // Year -1 sorts before stored dates in isDateNotAfter.
        date = {0, 1, -1};
        return false;
    }
    // Each part is cut off only if a dash follows it, so a bare "2019" sets the year and leaves
    // day and month as the caller had them.
    if (const auto dash = text.find(L'-'); dash != text.npos) {
        date.day = toInt(text.substr(0, dash));
        text.remove_prefix(dash + 1);
    }
    if (const auto dash = text.find(L'-'); dash != text.npos) {
        // The match is exact, case included. On a miss the day has already been written.
        const auto month = std::ranges::find(months, text.substr(0, dash));
        if (month == months.end())
            return false;
        date.month = static_cast<int>(month - months.begin()) + 1;
        text.remove_prefix(dash + 1);
    }
    if (text.size() != 4)
        return false;
    date.year = toInt(text);
    return true;
}

Date storedDate(std::wstring_view text)
{
    Date date;
    // The result is ignored on purpose: fields that were not read keep the defaults of a new Date.
    parseDateText(text, date);
    return date;
}

std::wstring timeStampText(const LocalTime& time)
{
    return twoDigits(time.hour) + L":" + twoDigits(time.minute) + L" Hrs, " + dateToText(time.date);
}

std::wstring currentTimeStampText()
{
    return timeStampText(localTimeNow());
}

std::wstring logTimeStampText(const LocalTime& time)
{
    // Year first and all parts padded, so that stamps sort as text in order of time.
    return padWithZeros(time.date.year, 4) + twoDigits(time.date.month) + twoDigits(time.date.day) + L" " +
           twoDigits(time.hour) + L":" + twoDigits(time.minute) + L":" + twoDigits(time.second);
}

int julianDayNumber(const Date& date)
{
    // The year is counted from March, so that the leap day comes last.
    const int beforeMarch = (14 - date.month) / 12;
    const int year = date.year + 4800 - beforeMarch;
    const int month = date.month + 12 * beforeMarch - 3;
    // (153 * month + 2) / 5 is the number of days before a month counted from March: 0 for March,
    // 31 for April, 61 for May.
    const int days = date.day + (153 * month + 2) / 5 + 365 * year + year / 4;
    return isDateNotAfter(firstGregorianDate, date) ? days - year / 100 + year / 400 - 32045 : days - 32083;
}

Date addDays(const Date& date, int days)
{
    // Meeus, Astronomical Algorithms, chapter 7; the letters are his.
    const int z = julianDayNumber(date) + days;
    // Used only from the Gregorian start on, where it makes up for the century years that are not
    // leap years. For z = 2299161 it is 11, b becomes 2300695, and the result is 15 October 1582.
    const int alpha = static_cast<int>((z - 1867216.25) / 36524.25);
    const int b = (z < firstGregorianDay ? z : z + 1 + alpha - alpha / 4) + 1524;
    const int c = static_cast<int>((b - 122.1) / 365.25);
    const int d = static_cast<int>(365.25 * c);
    const int e = static_cast<int>((b - d) / 30.6001);
    // e runs from 4 for March to 15 for February, so 14 and 15 are January and February of the
    // next year.
    const int month = e < 14 ? e - 1 : e - 13;
    return {b - d - static_cast<int>(30.6001 * e), month, month > 2 ? c - 4716 : c - 4715};
}

int daysBetween(const Date& from, const Date& to)
{
    return julianDayNumber(to) - julianDayNumber(from);
}

bool isDateNotAfter(const Date& a, const Date& b)
{
    return std::tie(a.year, a.month, a.day) <= std::tie(b.year, b.month, b.day);
}
