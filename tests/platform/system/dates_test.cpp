/*
 * Checks how dates are parsed, written as text and moved by days, with tables of cases that
 * include failed parsing and the change of calendar.
 */
#include "platform/system/dates.h"

#include <gtest/gtest.h>

TEST(Dates, ParsingKeepsTheFieldsReadSoFar)
{
    const struct {
        std::wstring text;
        bool read;
        Date date;
    } cases[] = {
        {L"05-Mar-2019", true, {5, 3, 2019}},  {L"5-Mar-2019", true, {5, 3, 2019}}, {L"2019", true, {9, 9, 2019}},
        {L"05-mar-2019", false, {5, 9, 1999}}, {L"05-Mar-19", false, {5, 3, 1999}}, {L"", false, {0, 1, -1}},
    };
    for (const auto& [text, read, expected] : cases) {
        // Starting from 9, 9, 1999 shows which fields were written. "05-mar-2019" sets the day,
        // then fails on the lower-case month and leaves the rest.
        Date date{9, 9, 1999};
        EXPECT_EQ(parseDateText(text, date), read) << text;
        EXPECT_EQ(date, expected) << text;
    }
}

TEST(Dates, HaveTheirTexts)
{
    EXPECT_EQ(dateToText({5, 3, 2019}), L"05-Mar-2019");
    // Month 13 has no name, so nothing stands between the dashes.
    EXPECT_EQ(dateToText({5, 13, 2019}), L"05--2019");
    EXPECT_EQ(timeStampText({{5, 3, 2019}, 9, 5, 3}), L"09:05 Hrs, 05-Mar-2019");
    EXPECT_EQ(logTimeStampText({{7, 3, 2024}, 9, 5, 3}), L"20240307 09:05:03");
}

TEST(Dates, CountDaysAcrossLeapYearsAndTheCalendarReform)
{
    EXPECT_EQ(julianDayNumber({1, 1, 2000}), 2451545);
    // In the 1582 reform, 4 October was followed directly by 15 October.
    const std::tuple<Date, int, Date> cases[] = {
        {{28, 2, 2020}, 1, {29, 2, 2020}},  {{31, 12, 2019}, 1, {1, 1, 2020}}, {{1, 3, 2019}, -1, {28, 2, 2019}},
        {{4, 10, 1582}, 1, {15, 10, 1582}}, {{1, 1, 2019}, 365, {1, 1, 2020}}, {{15, 10, 1582}, -1, {4, 10, 1582}},
    };
    for (const auto& [from, days, to] : cases) {
        EXPECT_EQ(addDays(from, days), to);
        EXPECT_EQ(daysBetween(from, to), days);
        // No row moves by zero days, so the sign alone decides.
        EXPECT_EQ(isDateNotAfter(from, to), days > 0);
    }
}
