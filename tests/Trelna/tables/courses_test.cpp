/*
 * Checks how courses are stored, listed, searched, updated, deleted and upgraded in the tables of
 * the test server. A test stores the fixture's sample courses or its own rows, calls the static
 * functions of CCourse or the upgrade functions, and compares what comes back with its own copies.
 * Those copies do not follow the table, so a test that archives a course changes its copy as well.
 * ElementsAre compares position by position, so the order of a list counts too.
 */
#include "Trelna/tables/courses.h"
#include "platform/system/numbers.h"
#include "platform/system/text.h"
#include "support/server/server_test.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Paper = CCourse::paper;

class CoursesTest : public ServerTest {
protected:
    // The lists below are expected in this order, even where the ids are asked for in another.
    void insertAll()
    {
        for (const auto& course : {maths, czech, art})
            ASSERT_OK(CCourse::insertCourse(course, error));
    }

    // Totals and percentages are written as reading returns them. The columns are real, so "100"
    // would come back as "100.0" and no longer equal this copy.
    CCourse::course maths{L"MATHS", L"M1", L"Strict", false, {{L"P1", L"100.0", L"12.5"}, {L"P2", L"50.0", L"87.5"}}};
    CCourse::course czech{L"Čeština's", L"Č1", L"Strict", false, {{L"Ústní", L"20.0", L""}}};
    CCourse::course art{L"FineArt", L"A1"};
    CCourse::course read;
    std::vector<CCourse::course> courses;
    std::vector<int> percentages;
    Progress progress = [this](int percent) { percentages.push_back(percent); };
};

/// The declarations of all sixteen slots, each after ", ".
std::string paperColumns()
{
    std::string text;
    // Slot 3 gives ", PaperName03 text, PaperTotal03 real, PaperPerc03 real".
    for (int slot = 1; slot <= 16; ++slot)
        text +=
            replaceAll(", PaperName# text, PaperTotal# real, PaperPerc# real", "#", toNarrow(padWithZeros(slot, 2)));
    return text;
}

} // namespace

TEST_F(CoursesTest, AreListedByArchiveStateAndScheme)
{
    insertAll();
    ASSERT_OK(CCourse::setCourseArchived(maths.courseID, true, error));
    maths.archived = true;

    ASSERT_OK(CCourse::readActiveCourses(courses, error));
    EXPECT_THAT(courses, ElementsAre(czech, art));
    ASSERT_OK(CCourse::readArchivedCourses(courses, error));
    EXPECT_THAT(courses, ElementsAre(maths));
    ASSERT_OK(CCourse::readActiveCoursesOfScheme(L"Strict", courses, error));
    EXPECT_THAT(courses, ElementsAre(czech));
    ASSERT_OK(CCourse::readCourses({L"A1", L"gone", L"M1"}, courses, error));
    EXPECT_THAT(courses, ElementsAre(maths, art));
    // The course art has an empty scheme, yet an empty scheme name must not find it.
    ASSERT_OK(CCourse::readActiveCoursesOfScheme(L"", courses, error));
    EXPECT_THAT(courses, IsEmpty());

    int count = 0;
    // Archived courses count too: maths is archived at this point and is one of the two.
    ASSERT_OK(CCourse::countCoursesOfScheme(L"Strict", count, error));
    EXPECT_EQ(count, 2);
    CCourse::schemeUsage usage;
    ASSERT_OK(CCourse::countCoursesWithScheme(usage, error));
    EXPECT_EQ(usage, (CCourse::schemeUsage{3, 2, 1}));

    ASSERT_OK(CCourse::setCourseArchived(maths.courseID, false, error));
    ASSERT_OK(CCourse::deleteCourse(czech.courseID, error));
    maths.archived = false;
    ASSERT_OK(CCourse::readActiveCourses(courses, error));
    EXPECT_THAT(courses, ElementsAre(maths, art));
    EXPECT_FAILS_WITH(CCourse::readCourse(czech.courseID, read, error), L"The Course Č1 no longer exists");
}

TEST_F(CoursesTest, KeepSixteenPapersThatHaveANameAndATotal)
{
    maths.archived = true;
    maths.papers = {{L"P1", L"100", L"60"}, {L"", L"10", L"10"}, {L"No total", L"", L"10"}};
    // Makes 17 papers: the three above and 14 times "More". Slots 4 to 16 take 13 of those and the
    // last finds no slot, so with P1 14 papers are read back.
    maths.papers.resize(17, {L"More", L"5", L""});
    ASSERT_OK(CCourse::insertCourse(maths, error));

    EXPECT_EQ(createTextOf("Course02"),
              "CREATE TABLE Course02(CourseID text primary key not null, CourseName text not "
              "null, CourseGradingScheme text not null, Other1 text, Other2 text, Other3 text" +
                  paperColumns() + ")");
    // A paper without a name leaves its whole slot empty, so its two 10s add nothing here. A name
    // without a total is stored, but reading skips it.
    EXPECT_EQ(scalar("SELECT PaperTotal02 || PaperPerc02 || PaperName03 FROM Course02"), "No total");

    std::vector<Paper> expected{{L"P1", L"100.0", L"60.0"}};
    expected.resize(14, {L"More", L"5.0", L""});
    ASSERT_OK(CCourse::readCourse(maths.courseID, read, error));
    EXPECT_EQ(read.papers, expected);
    // Inserting does not take over the archived flag that was set above.
    EXPECT_FALSE(read.archived);
}

TEST_F(CoursesTest, AnUpdateReadsAndWritesOnceThatEmptiesUnusedSlotsAndKeepsTheArchiveState)
{
    insertAll();
    ASSERT_OK(CCourse::setCourseArchived(maths.courseID, true, error));
    ASSERT_OK(CCourse::readCourse(maths.courseID, read, error));
    CCourse::course changed{L"Algebra", maths.courseID, L"", false, {{L"Only", L"80.0", L""}}};

    const auto requestsBefore = requestCount();
    ASSERT_OK(CCourse::updateCourse({}, {}, progress, error));
    ASSERT_OK(CCourse::updateCourse(read, changed, progress, error));
    EXPECT_EQ(requestCount() - requestsBefore, 2u);
    // These are 18 equal steps rounded down, step * 100 / 18: the first gives 5, the second 11,
    // the last 100.
    EXPECT_THAT(percentages, ElementsAre(5, 11, 16, 22, 27, 33, 38, 44, 50, 55, 61, 66, 72, 77, 83, 88, 94, 100));

    // The update was given false here, but the stored state must stay as setCourseArchived left
    // it.
    changed.archived = true;
    ASSERT_OK(CCourse::readCourses({L"M1", L"Č1"}, courses, error));
    EXPECT_THAT(courses, ElementsAre(changed, czech));
}

TEST_F(CoursesTest, AMissingTableIsAnEmptyOne)
{
    read = art;
    // With no table the call succeeds and leaves the output as it was, so success alone does not
    // mean that the course was found.
    ASSERT_OK(CCourse::readCourse(L"M1", read, error));
    EXPECT_EQ(read, art);
    courses = {art};
    ASSERT_OK(CCourse::readActiveCourses(courses, error));
    EXPECT_THAT(courses, IsEmpty());
    Presence presence{};
    ASSERT_OK(CCourse::probeCourseId(L"M1", presence, error));
    EXPECT_EQ(presence, Presence::absent);
}

TEST_F(CoursesTest, AreFoundByWholeValuesInTheUsualLetterCases)
{
    insertAll();
    // A name or scheme matches as typed, in capitals, or with a capital first letter only, as
    // "čEŠTINA'S" finds "Čeština's". "fineart" finds nothing, because neither "FINEART" nor
    // "Fineart" is the stored name. An id matches only as typed.
    const std::pair<const wchar_t*, std::vector<CCourse::course>> cases[] = {
        {L"maths", {maths}}, {L"čEŠTINA'S", {czech}}, {L"STRICT", {maths, czech}},
        {L"FineArt", {art}}, {L"fineart", {}},        {L"M1", {maths}},
        {L"m1", {}},         {L"MATH", {}},           {L"", {}},
    };
    for (const auto& [text, expected] : cases) {
        ASSERT_OK(CCourse::searchCourses(text, courses, error));
        EXPECT_EQ(courses, expected) << text;
    }
}

TEST_F(CoursesTest, AnUpgradeThatWasCutOffGoesOnAndKeepsEveryRow)
{
    ASSERT_OK(CCourse::insertCourse(maths, error));
    server.sql("CREATE TABLE Course01(CourseID text primary key not null, CourseName text" + paperColumns() + ")");
    // M1 is already in the new table, whose row must win over the stale one. B1 keeps only the
    // paper in slot 16, and A1 keeps none, as its paper has no name.
    server.sql("INSERT INTO Course01(CourseID, CourseName, PaperName01, PaperTotal01, PaperName16, PaperTotal16) "
               "VALUES ('M1', 'stale', '', '', '', ''), ('B1', 'Biology', 'No total', '', 'Last', 40), "
               "('A1', 'FineArt', '', 10, '', '')");

    refuse("INSERT ON Course02 WHEN new.CourseID = 'A1'");
    EXPECT_FAILS_WITH(upgradeCourseTable(progress, error), L"Refused");
    // Progress counts the rows tried, so it reaches 100 although the last of the three was
    // refused.
    EXPECT_THAT(percentages, ElementsAre(33, 66, 100));
    Presence old{};
    ASSERT_OK(probeOldCourseTable(old, error));
    EXPECT_EQ(old, Presence::present);

    stopRefusing();
    ASSERT_OK(upgradeCourseTable({}, error));
    ASSERT_OK(CCourse::readActiveCourses(courses, error));
    EXPECT_THAT(courses,
                ElementsAre(maths, CCourse::course{L"Biology", L"B1", L"", false, {{L"Last", L"40.0", L""}}}, art));
    ASSERT_OK(probeOldCourseTable(old, error));
    EXPECT_EQ(old, Presence::absent);
}
