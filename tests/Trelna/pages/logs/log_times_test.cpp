/*
 * Checks the two conversions between a log's time of day and its text with AM or PM, singly and as
 * a round trip, and the 24-hour form that its controls show.
 */
#include "Trelna/pages/logs/log_times.h"
#include "Trelna/tables/teaching_logs.h"

#include <gtest/gtest.h>

namespace {

TEST(LogTimes, AreWrittenOnATwelveHourDialWithHourZeroAsTwoNoughts)
{
    const std::pair<wux::Time, std::wstring> cases[]{
        {{0, 5}, L"00:05 AM"},  {{9, 30}, L"09:30 AM"}, {{11, 59}, L"11:59 AM"},
        {{12, 0}, L"12:00 PM"}, {{13, 7}, L"01:07 PM"}, {{23, 59}, L"11:59 PM"},
    };
    for (const auto& [time, text] : cases)
        EXPECT_EQ(timeToText(time), text);
}

TEST(LogTimes, EveryMinuteOfTheDayReadsBackAsWritten)
{
    for (int hour = 0; hour < 24; ++hour)
        for (int minute = 0; minute < 60; ++minute) {
            const wux::Time time{hour, minute, 0};
            ASSERT_EQ(timeFromText(timeToText(time)), time) << hour << ":" << minute;
        }
}

TEST(LogTimes, ReadWhatTheyCanAndLeaveTheRestZero)
{
    // AM leaves the hour as read and PM adds 12 to an hour below 12, so "12:30 AM" gives 12:30 and
    // "x:y PM" gives 0 + 12 = 12. The mark counts in capitals alone, and without any mark the
    // minutes are lost: "01:15" reads as 1:00.
    const std::pair<std::wstring, wux::Time> cases[]{
        {L"12:30 AM", {12, 30}}, {L"00:30 AM", {0, 30}}, {L"12:15 PM", {12, 15}}, {L"01:15 PM", {13, 15}},
        {L"01:15 pm", {1, 15}},  {L"01:15", {1, 0}},     {L"", {0, 0}},           {L"x:y PM", {12, 0}},
    };
    for (const auto& [text, time] : cases)
        EXPECT_EQ(timeFromText(text), time) << std::string(text.begin(), text.end());
}

TEST(LogTimes, AreNamedAsTheirControlsShowThemOnTheTwentyFourHourClock)
{
    const std::pair<std::wstring, std::wstring> cases[]{
        {L"00:05 AM", L"00:05"}, {L"09:30 AM", L"09:30"}, {L"12:30 AM", L"12:30"},
        {L"12:00 PM", L"12:00"}, {L"02:30 PM", L"14:30"}, {L"11:59 PM", L"23:59"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(CLog::timeAsShown(text), shown) << std::string(text.begin(), text.end());
}

} // namespace
