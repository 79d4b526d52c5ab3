/*
 * Runs two plain functions over small case tables, one working out a course's percentage from its
 * papers and the other deciding whether a stored list of papers keeps its weights.
 */
#include "Trelna/tables/marks/marks.h"

#include <gtest/gtest.h>

using Papers = std::vector<MarkedPaper>;

TEST(CoursePercentage, FollowsTheWeightsOnlyWhenEveryNamedPaperHasOne)
{
    // With weights, a paper adds its share times its weight: 30/50 of 40 plus 40/50 of 60 is 24 +
    // 48 = 72. Out of 0 it adds nothing, which leaves 48.
    const std::tuple<const char*, Papers, double> cases[] = {
        {"weighted", {{L"A", L"30", L"50", L"40"}, {L"B", L"40", L"50", L"60"}}, 72},
        {"unweighted", {{L"A", L"30", L"50"}, {L"B", L"40", L"50"}}, 70},
        {"mixed", {{L"A", L"30", L"50", L"100"}, {L"B", L"10", L"50"}}, 20},
        {"unnamed", {{L"A", L"30", L"50", L"100"}, {L"", L"10", L"50"}, {L"", L"10", L"50", L"50"}}, 60},
        {"weighted out of 0", {{L"A", L"30", L"0", L"40"}, {L"B", L"40", L"50", L"60"}}, 48},
        {"unweighted out of 0", {{L"A", L"30", L"0"}}, 0},
        {"rounded", {{L"A", L"2", L"3"}}, 66.66667},
        {"no papers", {}, 0},
    };
    for (const auto& [name, papers, expected] : cases)
        EXPECT_EQ(coursePercentage(papers), expected) << name;
}

TEST(PaperWeights, AreKeptOnlyWhenTheyAddUpToAHundred)
{
    // 33.3333 + 66.6666 = 99.9999 still passes for a hundred, while three times 33.33 = 99.99 does
    // not.
    const std::pair<std::vector<std::wstring>, bool> cases[] = {
        {{L"50", L"30", L"20"}, true},    {{L"60", L"40", L""}, true},
        {{L"12.5", L"87.5"}, true},       {{L"33.4", L"33.3", L"33.3"}, true}, // whose sum as doubles is just below 100
        {{L"50.5", L"50.5"}, true},                                            // by their whole-number parts
        {{L"33.3333", L"66.6666"}, true}, {{L"33.33", L"33.33", L"33.33"}, false},
        {{L"60", L"30"}, false},
    };
    for (const auto& [weights, kept] : cases) {
        // The paper without a total is dropped and its 25 is not counted, or 50 + 30 + 20 would
        // come to 125.
        Papers stored{{L"No total", L"1", L"", L"25"}}, expected;
        for (const auto& weight : weights) {
            stored.push_back({L"P", L"1", L"10", weight});
            expected.push_back({L"P", L"1", L"10", kept ? weight : L""});
        }
        EXPECT_EQ(soundPapers(stored), expected) << weights.front();
    }
}
