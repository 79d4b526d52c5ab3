/*
 * Checks the journal's rules without a window or a server: which paper rows of a test are kept,
 * how weights are filled in and shown, and which days belong to an interval.
 */
#include "Trelna/pages/journal/journal_rules.h"
#include "platform/system/text.h"

#include <gmock/gmock.h>

using namespace testing;

namespace {

using Paper = CMarkJournalTests::paper;
using Papers = std::vector<Paper>;

struct WeightCase {
    Papers rows;
    std::vector<std::wstring> stored; ///< The weights stored, or none when the rows are refused.
    std::string refusal;
};

class TestPapers : public TestWithParam<WeightCase> {};

TEST_P(TestPapers, KeepRowsWithANameAndATotalAndWeightsThatAddUpToAHundred)
{
    const auto& [rows, stored, refusal] = GetParam();
    Papers papers;
    std::wstring error;
    ASSERT_EQ(testPapersOf(rows, papers, error), refusal.empty()) << toNarrow(error);
    // An empty refusal is a prefix of any text, so this line constrains just the refused cases.
    EXPECT_THAT(toNarrow(error), StartsWith(refusal));
    std::vector<std::wstring> weights;
    for (const auto& paper : papers)
        weights.push_back(paper.percentage);
    if (refusal.empty()) {
        EXPECT_EQ(weights, stored);
    }
}

// Without weights the totals decide: 50 and 100 give 50/150 = 33.333333 and 100/150 = 66.666667.
// Three times 33.33 is 99.99 and is refused. In the seventh case A has no total and the second row
// no name; C and D remain with weights of 0, so their equal totals give 50 each.
INSTANTIATE_TEST_SUITE_P(
    Journal, TestPapers,
    Values(WeightCase{{{L"A", L"50", L""}, {L"B", L"100", L""}}, {L"33.333333", L"66.666667"}},
           WeightCase{{{L"A", L"10", L"33.4"}, {L"B", L"10", L"33.3"}, {L"C", L"10", L"33.3"}},
                      {L"33.4", L"33.3", L"33.3"}},
           WeightCase{{{L"A", L"10", L"33.3"}, {L"B", L"10", L"33.3"}, {L"C", L"10", L"33.4"}},
                      {L"33.3", L"33.3", L"33.4"}},
           WeightCase{{{L"A", L"10", L"33.33"}, {L"B", L"10", L"33.33"}, {L"C", L"10", L"33.33"}}, {}, "Invalid"},
           WeightCase{{{L"A", L"10", L"50"}, {L"B", L"10", L"40"}}, {}, "Invalid"},
           WeightCase{{{L"A", L"10", L"100"}, {L"B", L"10", L""}}, {L"100", L""}},
           WeightCase{{{L"A", L"", L"60"}, {L"", L"10", L"40"}, {L"C", L"20", L"0"}, {L"D", L"20", L"0"}},
                      {L"50.000000", L"50.000000"}},
           WeightCase{{{L"A", L"0", L""}, {L"B", L"", L"100"}}, {}, "A Test must have at least one paper"}));

TEST(JournalRules, ShowWeightsOnlyWhenTheyAddUpToAHundred)
{
    EXPECT_EQ(papersAsShown({{L"A", L"40", L"12.5"}, {L"B", L"10", L"87.5"}})[0].percentage, L"12.5");
    EXPECT_EQ(papersAsShown({{L"A", L"40", L"50"}, {L"B", L"10", L"49.99"}})[0].percentage, L"");
    // Sums of doubles need not hit 100 exactly, so a rounding error has to pass, while a gap of
    // 0.01 must not.
    EXPECT_TRUE(isHundred(33.4 + 33.3 + 33.3));
    EXPECT_FALSE(isHundred(99.99));
}

TEST(JournalRules, AnIntervalsDaysIncludeBothEnds)
{
    EXPECT_TRUE(isDateInInterval({10, 1, 2022}, L"10-Jan-2022", L"09-Feb-2022"));
    EXPECT_TRUE(isDateInInterval({9, 2, 2022}, L"10-Jan-2022", L"09-Feb-2022"));
    EXPECT_FALSE(isDateInInterval({10, 2, 2022}, L"10-Jan-2022", L"09-Feb-2022"));
    // An interval without an end holds no day.
    EXPECT_FALSE(isDateInInterval({20, 1, 2022}, L"10-Jan-2022", L""));
    EXPECT_EQ(yearOfDateText(L"05-Jan-2021"), L"2021");
    EXPECT_EQ(yearOfDateText(L"2021-"), L"");
}

} // namespace
