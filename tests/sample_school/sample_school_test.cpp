/*
 * Fills the school of a real server with sample data and reads it back through the table modules
 * and by SQL. One test checks that classes, students, marks, credentials and logo fit together,
 * the other that equal options give equal rows on two servers.
 */
#include "Trelna/tables/classes.h"
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/users.h"
#include "sample_school/sample_school.h"
#include "support/scratch.h"
#include "support/server/server_test.h"

using SampleSchoolTest = ServerTest;

TEST_F(SampleSchoolTest, HangsTogether)
{
    const SampleSchoolOptions options{.students = 23, .studentsPerClass = 4};
    const SampleSchool school = fillSampleSchool(options);
    EXPECT_THAT(school.streams, testing::ElementsAre(L"Form 1", L"Form 2"));
    // 23 students in classes of 4 need 5.75 classes, rounded up to 6. The check stops the test
    // before front() could meet an empty list.
    ASSERT_EQ(school.classIDs.size(), 6u);

    CClass::classInfo first;
    ASSERT_OK(CClass::readClassForTerm(school.classIDs.front(), school.termIDs.back(), first, error));
    ASSERT_EQ(first.students.size(), 4u);
    EXPECT_EQ(first.students[0].surname, L"O'Brien");
    EXPECT_EQ(first.students[1].surname, L"Dvořák");

    std::vector<CMarks::mark> marks;
    ASSERT_OK(CMarks::readMarksOfTerm(school.termIDs.back(), {first.classID}, marks, error));
    // Four students with nine marks each make 36, and each student of the first student course
    // adds one more.
    EXPECT_EQ(marks.size(), 4 * 9 + first.studentCourses.at(0).students.size());

    ASSERT_OK(CUser::checkCredentials(SampleSchool::instructor, options.password, error));
    ASSERT_OK(CSchool::fetchLogo(L"Hillcrest Academy", scratchPath(L"logo"), error));
    EXPECT_THAT(contentsOf(scratchPath(L"logo")), testing::StartsWith("\x89PNG"));
}

TEST_F(SampleSchoolTest, IsTheSameEveryTime)
{
    fillSampleSchool({.students = 6});
    LocalServer other;
    // From here the table modules talk to the second server, while `server.sql` still asks the
    // first.
    other.connectClient();
    fillSampleSchool({.students = 6});
    for (const std::string table : {"Students03", "Class06", "Marks06"})
        EXPECT_EQ(server.sql("SELECT * FROM " + table), other.sql("SELECT * FROM " + table)) << table;
}
