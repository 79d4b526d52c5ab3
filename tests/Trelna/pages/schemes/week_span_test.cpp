/*
 * Checks how a span of dates is described in days and term weeks, and how it is cut to the term.
 * Date is written day, month, year, while dayOfWeek takes year, month, day and gives 0 for Sunday.
 */
#include "Trelna/pages/schemes/week_span.h"

#include <gmock/gmock.h>

namespace {

using testing::FieldsAre;

TEST(WeekSpanTest, CountsWeeksFromTheSundayBeforeTheTermsFirstDay)
{
    EXPECT_EQ(dayOfWeek(2020, 2, 29), 6);
    EXPECT_EQ(dayOfWeek(2021, 1, 1), 5);
    EXPECT_EQ(dayOfWeek(2000, 3, 1), 3);

    const Date wednesday{2, 9, 2020};
    // 2 September 2020 is a Wednesday, so week 1 began on Sunday 30 August and 6 September opens
    // week 2. Both end days count: 2 to 5 is 4 days.
    EXPECT_THAT(describeSpan({2, 9, 2020}, {5, 9, 2020}, wednesday), FieldsAre(L"4", L"days", L"Week 1"));
    EXPECT_THAT(describeSpan({6, 9, 2020}, {12, 9, 2020}, wednesday), FieldsAre(L"7", L"days", L"Week 2"));
    EXPECT_THAT(describeSpan({4, 9, 2020}, {8, 9, 2020}, wednesday), FieldsAre(L"5", L"days", L"Week 1 - Week 2"));
    EXPECT_THAT(describeSpan({6, 9, 2020}, {6, 9, 2020}, {6, 9, 2020}), FieldsAre(L"1", L"day", L"Week 1"));
    EXPECT_THAT(describeSpan({13, 9, 2020}, {13, 9, 2020}, {6, 9, 2020}), FieldsAre(L"1", L"day", L"Week 2"));
    EXPECT_EQ(describeSpan({30, 12, 2020}, {2, 1, 2021}, {30, 12, 2020}).days, L"4");
}

TEST(WeekSpanTest, KeepsTheSpanInsideTheTerm)
{
    const Date first{7, 9, 2020};
    const Date last{11, 12, 2020};
    const auto kept = [&](Date start, Date end) {
        keepSpanInTerm(start, end, first, last);
        return std::pair{start, end};
    };
    EXPECT_EQ(kept({1, 9, 2020}, {9, 9, 2020}), std::pair(first, Date{9, 9, 2020}));
    EXPECT_EQ(kept({7, 12, 2020}, {20, 12, 2020}), std::pair(Date{7, 12, 2020}, last));
    // An end before its start is raised to the start, leaving one day.
    EXPECT_EQ(kept({10, 9, 2020}, {8, 9, 2020}), std::pair(Date{10, 9, 2020}, Date{10, 9, 2020}));
    // A start after the term's last day does not drag the end out of the term.
    EXPECT_EQ(kept({5, 1, 2021}, {6, 1, 2021}), std::pair(last, last));
}

} // namespace
