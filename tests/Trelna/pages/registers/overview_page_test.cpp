/*
 * Stores a few registers, opens the overview page as a user would, and checks its table per
 * student, its summary line and its messages. keep() fills the database first; openOverview() then
 * chooses only the year, so that a test decides itself when, or whether, the term and class
 * follow.
 */
#include "Trelna/tables/students.h"
#include "registers_test.h"

using namespace testing;

namespace {

class OverviewPageTest : public RegistersTest {
protected:
    WindowDriver& openOverview() { return user.click("Classes").click("Register Overview").choose("Year", year()); }
};

TEST_F(OverviewPageTest, CountsEachStudentOnTheDaysThatListHim)
{
    // ST-0001 is listed on four days and present on three, so 3 of 4 gives 75.0; ST-0003 is
    // missing from the last two registers, and those days do not count against it.
    keep(addDays(today, -4), {present(L"ST-0001"), present(L"ST-0002"), absent(L"ST-0003")});
    keep(addDays(today, -3), {present(L"ST-0001"), absent(L"ST-0002"), absent(L"ST-0003")});
    keep(addDays(today, -2), {absent(L"ST-0001"), present(L"ST-0002")});
    keep(addDays(today, -1), {present(L"ST-0001"), present(L"GONE-1")});
    openOverview().choose("Term", toNarrow(termID)).choose("Class", classID());
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    EXPECT_THAT(user.rows(), ElementsAre(ElementsAre("1", "", "", "GONE-1", "1 of 1", "100.0"),
                                         ElementsAre("2", "Zoë", "O'Brien", "ST-0001", "3 of 4", "75.0"),
                                         ElementsAre("3", "Łukasz", "Dvořák", "ST-0002", "2 of 3", "66.7"),
                                         ElementsAre("4", "Amara Inès", "Banda", "ST-0003", "0 of 2", "0.0")));
    // The averages run over the four rows below: (1 + 3 + 2 + 0) / 4 = 1.5 days present of (1 + 4
    // + 3 + 2) / 4 = 2.5 days listed.
    EXPECT_TRUE(user.shows("4 Students, average attendance: 1.5 of 2.5"));
    EXPECT_EQ(user.text("Average Student Attendance Ratio for this term"), "Present: 6\nAbsent: 4");
    EXPECT_FALSE(user.shows("No register stats for selection"));

    user.rightClick("ST-0002").click("View Student");
    EXPECT_EQ(user.page(), "View Student");
}

TEST_F(OverviewPageTest, SaysSoWhenAClassHasNoRegisterInTheTerm)
{
    keep(addDays(today, -1), {present(L"ST-0001")});
    openOverview().choose("Class", classID(0));
    EXPECT_THAT(user.lastMessage(), isMessage("Showing Attendance Failed", "Please select the term"));

    user.choose("Term", toNarrow(termID)).choose("Class", classID(1));
    EXPECT_TRUE(user.shows("No register stats for selection"));
    EXPECT_FALSE(user.shows("Students"));

    user.choose("Class", classID(0));
    EXPECT_TRUE(user.shows("1 Student, average attendance: 1.0 of 1.0"));
    // The year chosen is the one already in use, so it is the choosing itself that clears the
    // results.
    user.choose("Year", year());
    EXPECT_FALSE(user.shows("1 Student, average attendance: 1.0 of 1.0")) << "A new year hides the results";
}

TEST_F(OverviewPageTest, AnInstructorSeesOnlyTheClassesHeLeads)
{
    signIn(SampleSchool::instructor);
    EXPECT_THAT(openOverview().choices("Class"), ElementsAre(classID(0)));
    user.click("Go to previous page").click("Register Overview").choose("Year", "2001");
    EXPECT_EQ(user.notifications().back().text,
              "There is no Class in the year 2001 within which you're a Class Instructor");
}

} // namespace
