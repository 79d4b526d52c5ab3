/*
 * Checks the plain functions that find the band of a percentage, round it and write the legend,
 * and then the schemes stored on a test server. School and course schemes share one struct but
 * have tables of their own, chosen by SchemeKind. The stored tests cover the text form of a band,
 * the separator it relies on, and the empty name, which stands for a scheme only as long as there
 * is just one.
 */
#include "Trelna/tables/marks/grading.h"
#include "support/server/server_test.h"

using testing::ElementsAre;

namespace {

// A band is its limit, grade and points, and the limit itself belongs to the next band: F covers 0
// up to but not including 40. The pass mark 50.5 is not whole, so that a test can show how it is
// cut.
const CGrading::gradingScheme standard{
    L"Dvořák's", L"50.5", {{{40, L"F", L"0"}, {70, L"Č", L"1"}, {100, L"A'", L"2"}}}};

class GradingTest : public ServerTest {
protected:
    CGrading::gradingScheme read;
    std::vector<CGrading::gradingScheme> all;
    std::wstring text;
    int passMark = -1;
};

} // namespace

TEST(GradeBands, HoldThePercentagesBelowTheirLimit)
{
    // 40 falls in the second band, -5 in the first, and 100 and 150 in the last. 69.95 stays below
    // 70 because this lookup does not round.
    const std::pair<double, int> cases[] = {{-5, 0}, {39.99, 0}, {40, 1}, {69.95, 1}, {100, 2}, {150, 2}};
    for (const auto& [percentage, band] : cases)
        EXPECT_EQ(gradeBandOf(standard, percentage), standard.bands[band]) << percentage;
    // A scheme without bands gives an empty band, not an error.
    EXPECT_EQ(gradeBandOf({}, 50), CGrading::gradeBand{});
}

// Rounding to one decimal before the lookup can change the band: with a limit of 40, 39.96 is
// shown as 40.0 and so belongs to the band above.
TEST(GradeBands, AreLookedUpForThePercentageAsShown)
{
    // A hair below a half rounds like the half, as the sum of weighted papers often is.
    for (const auto& [percentage, shown] : {std::pair{59.96, 60.0},
                                            {59.94, 59.9},
                                            {49.95, 50.0},
                                            {49.9499999999, 50.0},
                                            {49.94, 49.9},
                                            {0.04, 0.0},
                                            {100.0, 100.0}})
        EXPECT_DOUBLE_EQ(roundedAsShown(percentage), shown) << percentage;
}

TEST(GradingLegend, ListsTheBandsThatHaveARange)
{
    // A limit of 40 is written as 39, and the next band starts at 40. Points are left out when
    // empty, an empty grade still gets its brackets, and without bands only the pass mark remains.
    const std::pair<CGrading::gradingScheme, std::wstring> cases[] = {
        {standard, L"0-39 (F, 0 pts), 40-69 (Č, 1 pts), 70-100 (A', 2 pts), Pass Mark = 50.5"},
        {{L"", L"50", {{{100, L"P"}}}}, L"0-99 (P), Pass Mark = 50"},
        {{L"", L"50", {{{1, L"U"}, {50, L"F"}, {100, L"P"}}}}, L"50-100 (P), Pass Mark = 50"},
        {{L"", L"50", {{{50, L"F"}, {100, L""}}}}, L"0-49 (F), 50-99 (), Pass Mark = 50"},
        {{L"", L"50"}, L"Pass Mark = 50"},
    };
    for (const auto& [scheme, legend] : cases)
        EXPECT_EQ(gradingLegendOf(scheme), legend);
}

TEST_F(GradingTest, EachKindIsStoredChangedAndDeletedApart)
{
    ASSERT_OK(CGrading::insertGrading(SchemeKind::school, standard, error));
    // The same name is stored under both kinds, so that a change to one would show if it reached
    // the other.
    ASSERT_OK(CGrading::insertGrading(SchemeKind::course, standard, error));

    // One band in place of three: the update must also empty the bands that are no longer used.
    const CGrading::gradingScheme changed{standard.id, L"40", {{{100, L"P"}}}};
    std::vector<int> reported;
    const Progress progress = [&](int percent) { reported.push_back(percent); };
    ASSERT_OK(CGrading::updateGrading(SchemeKind::course, standard, changed, progress, error));
    // Seventeen steps, the pass mark and sixteen bands. Step k gives k * 100 / 17 rounded down, so
    // 1 gives 5, 9 gives 52 and 17 gives 100.
    EXPECT_THAT(reported, ElementsAre(5, 11, 17, 23, 29, 35, 41, 47, 52, 58, 64, 70, 76, 82, 88, 94, 100));
    ASSERT_OK(CGrading::readGrading(SchemeKind::course, standard.id, read, error));
    EXPECT_EQ(read, changed);

    ASSERT_OK(CGrading::deleteGrading(SchemeKind::course, standard.id, error));
    EXPECT_FAILS_WITH(CGrading::readGrading(SchemeKind::course, standard.id, read, error),
                      L"The Grading Scheme " + standard.id + L" no longer exists");
    ASSERT_OK(CGrading::readAllGradings(SchemeKind::school, all, error));
    EXPECT_THAT(all, ElementsAre(standard));
}

TEST_F(GradingTest, HasItsStoredForm)
{
    ASSERT_OK(CGrading::insertGrading(SchemeKind::course, standard, error));
    EXPECT_THAT(createTextOf("CoursesGrading01"),
                testing::MatchesRegex("CREATE TABLE CoursesGrading01\\(CoursesGradingID text primary key not null, "
                                      "PassMark text(, CoursesGradingInfo[01][0-9] text){16}\\)"));
    ASSERT_OK(CGrading::insertGrading(SchemeKind::school, standard, error));
    // A band is stored as limit$grade$points, and an unused one as "0$$".
    EXPECT_EQ(scalar("SELECT GradingInfo01 || ' ' || GradingInfo16 FROM Grading05"), "40$F$0 0$$");

    // Reading copes with other forms too: missing points become empty, 75.5 is cut to 75, the last
    // of four parts is taken as the points, and an empty text or a lone "$" gives an empty band.
    server.sql("UPDATE Grading05 SET GradingInfo01 = '75$B', GradingInfo02 = '75.5$B$2$x', GradingInfo03 = '', "
               "GradingInfo04 = '$'");
    ASSERT_OK(CGrading::readGrading(SchemeKind::school, standard.id, read, error));
    EXPECT_EQ(read, (CGrading::gradingScheme{standard.id, standard.passMark, {{{75, L"B"}, {75, L"B", L"x"}}}}));
}

TEST_F(GradingTest, RefusesTheSeparatorInAGradeOrInPoints)
{
    // A "$" inside a grade would split it into two parts when the band is read back.
    EXPECT_FAILS_WITH(CGrading::insertGrading(SchemeKind::school, {L"S", L"50", {{{100, L"A$B"}}}}, error), L"\"$\"");
    ASSERT_OK(CGrading::insertGrading(SchemeKind::school, standard, error));
    EXPECT_FAILS_WITH(
        CGrading::updateGrading(SchemeKind::school, standard, {standard.id, L"1", {{{100, L"A", L"$"}}}}, {}, error),
        L"\"$\"");
    // The refused update has changed nothing, not even the pass mark.
    ASSERT_OK(CGrading::readAllGradings(SchemeKind::school, all, error));
    EXPECT_THAT(all, ElementsAre(standard));
}

TEST_F(GradingTest, AnEmptyNameStandsForTheOnlySchemeButHasNoPassMark)
{
    const auto kind = SchemeKind::school;
    // The list keeps what it holds and the names are added after it, so "None" is still first at
    // the end. Listing works without a table, while reading a scheme does not.
    std::vector<std::wstring> ids{L"None"};
    ASSERT_OK(CGrading::readGradingIds(kind, ids, error));
    EXPECT_FAILS_WITH(CGrading::readGrading(kind, L"", read, error), L"No such table");

    ASSERT_OK(CGrading::insertGrading(kind, standard, error));
    // 55 lies between the limits 40 and 70, which gives the second band.
    ASSERT_OK(CGrading::lookupGradingGrade(kind, L"", 55, text, error));
    EXPECT_EQ(text, L"Č");
    ASSERT_OK(CGrading::lookupGradingPoints(kind, L"", 55, text, error));
    EXPECT_EQ(text, L"1");
    EXPECT_NE(findGrading({standard}, L"", error), nullptr);
    ASSERT_OK(CGrading::readGradingPassMark(kind, standard.id, passMark, error));
    // The pass mark 50.5 is cut to a whole number.
    EXPECT_EQ(passMark, 50);
    // Here the empty name does not stand for the only scheme: the result is 0, without an error.
    ASSERT_OK(CGrading::readGradingPassMark(kind, L"", passMark, error));
    EXPECT_EQ(passMark, 0);

    // With a second scheme the empty name is ambiguous. The legend then fails and clears the text
    // left from the lookup above, and findGrading() finds nothing.
    ASSERT_OK(CGrading::insertGrading(kind, {L"Another"}, error));
    EXPECT_FAILS_WITH(CGrading::buildGradingLegend(kind, L"", text, error), unexpectedResults);
    EXPECT_EQ(text, L"");
    EXPECT_EQ(findGrading({standard, {L"Another"}}, L"", error), nullptr);
    ASSERT_OK(CGrading::readGradingIds(kind, ids, error));
    EXPECT_THAT(ids, ElementsAre(L"None", standard.id, L"Another"));
}
