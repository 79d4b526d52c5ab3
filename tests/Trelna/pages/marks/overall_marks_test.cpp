/*
 * Checks how a student's marks in a term become course results and one overall average, on records
 * built in memory without a server or a page. Calls to take add courses to the records, and
 * compute works on what has gathered so far.
 */
#include "Trelna/pages/marks/overall_marks.h"

#include <gmock/gmock.h>

namespace {

class OverallMarksTest : public testing::Test {
protected:
    /// A course with one paper out of 100.
    void take(const std::wstring& courseID, const std::wstring& mark, const std::wstring& effort = {},
              const std::wstring& ownScheme = {})
    {
        const std::wstring courseText = nameWithId(L"Course", courseID);
        records.classInfo.courses.push_back({courseText});
        records.schemeByCourseId[courseID] = ownScheme;
        // The course is then taken but has neither papers nor effort on record, which is how a
        // missing mark looks to the computation.
        if (mark.empty())
            return;
        const std::wstring markID = makeMarkId(L"T", courseText, L"S", L"C");
        records.papersByMarkId[markID] = {{L"Paper", mark, L"100"}};
        records.effortByMarkId[markID] = effort;
    }

    bool compute(bool force = false) { return computeOverallMarks({L"S"}, records, {L"Main", force}, overall, error); }

    ClassTermRecords records{
        .classInfo = {.classID = L"C"},
        .termID = L"T",
        .schoolSchemes = {{L"Main", L"50", {{{40, L"F", L"0"}, {60, L"D", L"1"}, {100, L"A", L"2"}}}}},
        .courseSchemes = {{L"Own", L"50", {{{50, L"Fail"}, {100, L"Pass"}}}}}};
    OverallMarks overall;
    std::wstring error;
};

TEST_F(OverallMarksTest, GradesWhatIsShownAndCountsAMissingMarkAsZero)
{
    ASSERT_TRUE(compute());
    EXPECT_EQ(overall.summary, L"0.0% [Grade F, 0 Points]");

    take(L"A", L"59.96", L"3");
    take(L"B", L"80", L"4");
    take(L"C", L"");
    take(L"D", L"40");
    ASSERT_TRUE(compute());
    // The mark 59.96 is shown as 60.0 and graded as that. A limit belongs to the grade above it,
    // so 60.0 is an A, where 59.96 would be a D.
    EXPECT_EQ(overall.courses[0].result.text(), L"60.0% [Grade A, 2 Points]");
    EXPECT_EQ(overall.courses[2].result.percentage, L"");
    // (60 + 80 + 0 + 40) / 4 = 45.0. The effort averages just the two ratings given: (3 + 4) / 2 =
    // 3.5, rounded to 4.
    EXPECT_EQ(overall.summary, L"45.0% [Grade D, 1 Point]");
    EXPECT_EQ(overall.effort, 4);
}

TEST_F(OverallMarksTest, AveragesACourseWithItsOwnSchemeOnlyWhenForced)
{
    take(L"A", L"80", L"5");
    take(L"B", L"65", L"1", L"Own");
    ASSERT_TRUE(compute());
    EXPECT_EQ(overall.courses[1].result.text(), L"65.0% [Grade Pass]");
    EXPECT_EQ(overall.summary, L"80.0% [Grade A, 2 Points]");
    EXPECT_EQ(overall.effort, 5);

    ASSERT_TRUE(compute(true));
    // (80 + 65) / 2 = 72.5, without a grade, as the two courses share no scheme. The effort is (5
    // + 1) / 2 = 3.
    EXPECT_EQ(overall.summary, L"72.5%");
    EXPECT_EQ(overall.effort, 3);
}

} // namespace
