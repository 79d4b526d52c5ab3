/*
 * Tests rangeTexts(), which turns upper limits into range texts, and makeScheme(), which turns the
 * texts typed for a grading scheme into a scheme or one error text. The makeScheme() tests start
 * from the valid scheme of threeGrades() and change a few fields, so the change alone accounts for
 * the result.
 */
#include "Trelna/pages/grading/scheme_rules.h"

#include <gmock/gmock.h>

namespace {

TEST(SchemeRulesTest, OnlyTheLastGradeIncludesItsLimit)
{
    // A limit is where the next grade starts, so 40 and 50 give 40-49. The third of three grades
    // ends on its limit, as in 50-100, but counting a fourth grade makes the third 70-99. A limit
    // equal to the one before, as in 40 and 40, gives a blank text.
    const struct {
        PerBand<int> limits;
        int gradeCount;
        PerBand<std::wstring> texts;
    } cases[]{
        {{40, 50, 100}, 3, {L"0-39", L"40-49", L"50-100"}},
        {{40, 70, 100}, 4, {L"0-39", L"40-69", L"70-99"}},
        {{100}, 1, {L"0-99"}},
        {{1, 50, 100}, 3, {L"", L"", L"50-100"}},
        {{40, 40, 100}, 3, {L"0-39", L"", L"40-100"}},
    };
    for (const auto& [limits, gradeCount, texts] : cases)
        EXPECT_EQ(rangeTexts(limits, gradeCount), texts);
}

TypedScheme threeGrades()
{
    return {L"Junior", L"050", true, 3, {{{L"040", L"F", L"0"}, {L"70", L" ", L"150"}, {L"100", L"A", L"05"}}}};
}

TEST(SchemeRulesTest, KeepsTheTextsAsTypedAndClearsWhatIsHidden)
{
    TypedScheme typed = threeGrades();
    // The fourth row lies beyond the three grades counted, so its texts neither fail the call nor
    // reach the scheme, although points with a fraction are refused in a counted row.
    typed.rows[3] = {L"50.5", L"Hidden", L"1.5"};
    CGrading::gradingScheme scheme;
    std::wstring error;
    ASSERT_TRUE(makeScheme(typed, scheme, error)) << error;
    EXPECT_EQ(scheme, (CGrading::gradingScheme{
                          L"Junior", L"050", {{{40, L"F", L"0"}, {70, L" ", L"150"}, {100, L"A", L"05"}}}}));

    // Without points the 2.5 is not checked, and the points that the first call left in the scheme
    // must be gone.
    typed.usesPoints = false;
    typed.rows[0].points = L"2.5";
    ASSERT_TRUE(makeScheme(typed, scheme, error)) << error;
    EXPECT_THAT(scheme.bands, testing::Each(testing::Field(&CGrading::gradeBand::points, L"")));
}

TEST(SchemeRulesTest, NamesTheFirstThingToCorrect)
{
    const std::wstring passMark = L"Please enter a valid pass mark";
    const std::wstring limits = L"One of the upper limits is not valid. Please correct it.";
    const std::wstring grades = L"One of the grades is not valid. Please correct it.";
    const std::wstring points = L"One of the points is not valid. Please correct it.";
    const std::wstring coverage = L"Grades should cover 0 - 100%";
    const std::wstring order =
        L"A higher grade cannot have an upper limit that is lower or equal to that of a lower grade";
    // Some cases break two things at once to pin the order of the checks: all limits come before
    // the grades, and all grades before the points. A count of 0 still has its first row checked,
    // and limits of 100 and 70 name the order rather than the coverage. An empty text means that
    // the scheme is accepted.
    const std::pair<void (*)(TypedScheme&), std::wstring> cases[]{
        {[](auto& typed) { typed.name = typed.passMark = L""; }, L"Please enter a name for the Grading Scheme"},
        {[](auto& typed) { typed.passMark = typed.rows[0].upperLimit = L""; }, passMark},
        {[](auto& typed) { typed.passMark = L"40.5"; }, passMark},
        {[](auto& typed) { typed.passMark = L"101"; }, passMark},
        {[](auto& typed) { typed.passMark = L"99999999999"; }, passMark},
        {[](auto& typed) { typed.passMark = L"00"; }, L""},
        {[](auto& typed) { typed.rows[2].upperLimit = typed.rows[1].grade = L""; }, limits},
        {[](auto& typed) { typed.gradeCount = 4; }, limits},
        {[](auto& typed) { typed.rows[2].grade = typed.rows[1].points = L""; }, grades},
        {[](auto& typed) { typed.rows[0].grade = L""; }, grades},
        {[](auto& typed) { typed.gradeCount = 0, typed.rows[0].grade = L""; }, grades},
        {[](auto& typed) { typed.rows[0].points = L""; }, points},
        {[](auto& typed) { typed.rows[2].points = L"2.5"; }, points},
        {[](auto& typed) { typed.rows[2].upperLimit = L"99"; }, coverage},
        {[](auto& typed) { typed.gradeCount = 1; }, coverage},
        {[](auto& typed) { typed.gradeCount = 1, typed.rows[0].upperLimit = L"100"; }, L""},
        {[](auto& typed) { typed.gradeCount = 2, typed.rows[0].upperLimit = L"100"; }, order},
        {[](auto& typed) { typed.rows[1].upperLimit = L"40"; }, order},
    };
    for (int number = 0; const auto& [change, expected] : cases) {
        SCOPED_TRACE(number++);
        TypedScheme typed = threeGrades();
        change(typed);
        CGrading::gradingScheme scheme;
        std::wstring error;
        EXPECT_EQ(makeScheme(typed, scheme, error), expected.empty());
        EXPECT_EQ(error, expected);
    }
}

} // namespace
