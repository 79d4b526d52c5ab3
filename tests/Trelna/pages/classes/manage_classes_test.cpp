/*
 * Drives Manage Classes and the pages reached from it, then compares what the window shows with
 * the rows in the tables. A test arranges its data by SQL or direct calls, acts through the driver
 * and reads the result back. Several tests slip a change, a refusal or a lost reply between a
 * click and the server's answer. They hold the pages to one rule: the user is told what was in
 * fact stored, and a refused action leaves the data as it was.
 */
#include "Trelna/core/executor.h"
#include "Trelna/pages/common/settings.h"
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/student_move.h"
#include "Trelna/tables/users.h"
#include "classes_test.h"

using namespace testing;

namespace {

class MarkedClassesTest : public ClassesTest {
protected:
    MarkedClassesTest() : ClassesTest{1} {}

    // Counts the rows of ST-0001 alone, so a result of 10 is that student's marks and not the
    // class's. The table must have both a StudentID and a ClassID column, and the ID goes into the
    // SQL between quotes, so it must not hold an apostrophe.
    int marksIn(const std::string& classID, const std::string& table = "Marks06")
    {
        return rowCount(table + " WHERE StudentID = 'ST-0001' AND ClassID = '" + classID + "'");
    }
};

TEST_F(ClassesTest, ShowsTheSelectedClassAndEachOfItsCourses)
{
    openClasses();
    EXPECT_TRUE(user.shows("3 classes"));
    EXPECT_FALSE(user.shows("Programme"));

    user.select(acacia);
    EXPECT_EQ(user.text("Programme"), programme);
    EXPECT_THAT(user.column("Student ID", "4 Students"), ElementsAre("ST-0001", "ST-0002", "ST-0003", "ST-0004"));
    // French is taken by two of the four students, so its row names them, each name closed by a
    // semicolon. A course for the whole class, such as Biology below, opens with four rows
    // instead.
    EXPECT_THAT(user.rows("10 Courses").back(), ElementsAre("10", "French (FRE)", EndsWith("(T-10)"),
                                                            "Zoë O'Brien (ST-0001);Amara Inès Banda (ST-0003);"));

    user.doubleClick("French (FRE)");
    EXPECT_EQ(user.text("Class"), acacia);
    EXPECT_THAT(user.rows(), SizeIs(2));
    EXPECT_TRUE(user.shows("This is a Student Course"));
    user.click("Go to previous page").rightClick("Biology (BIO)").click("View Entry");
    EXPECT_THAT(user.rows(), SizeIs(4));
    EXPECT_FALSE(user.shows("This is a Student Course"));
    EXPECT_EQ(user.click("Biology (BIO)").page(), "View Course");
    EXPECT_EQ(user.click("Go to previous page").doubleClick("Zoë O'Brien (ST-0001)").page(), "View Student");

    // The first step back leaves View Student and the second leaves the course's entry, so the
    // rows are selected on Manage Classes again. With two classes selected, the details pane is
    // emptied as well as the message shown.
    user.click("Go to previous page").click("Go to previous page").selectRows({acacia, baobab});
    EXPECT_THAT(user.lastMessage(),
                isMessage("Reading Class Failed", "Check to make sure a single Class is selected in the list"));
    EXPECT_FALSE(user.shows("Programme"));
}

TEST_F(MarkedClassesTest, DeletesOnlyClassesWithoutMarksAndCountsThoseLeft)
{
    // Marks block a delete, so Cedar is stripped of its marks to be the one class that can go.
    server.sql("DELETE FROM Marks06 WHERE ClassName = 'Cedar'");
    user.click("Classes").click("Manage Classes").click("Click to delete the selected class(es)");
    EXPECT_THAT(user.lastMessage(), isMessage("Deleting Class Failed", "Class year not selected"));

    user.choose("Year", year).rightClick(acacia).click("Delete Class").click("Yes");
    // The 38 follows from one term of marks: nine courses taken by all four students give 36, and
    // French adds one for each of its two students.
    EXPECT_THAT(user.lastMessage(), isMessage("Deleting Class Failed", "The Class has 38 marks"));

    user.select(cedar).selectRows({baobab, cedar}).lastMessage();
    // Baobab has marks and Cedar has none, so one delete of both takes Cedar only, and the count
    // falls from 3 to 2.
    user.click("Click to delete the selected class(es)").click("Yes");
    EXPECT_EQ(user.lastMessage().title, "Class Deleted");
    EXPECT_THAT(user.column("Class ID"), ElementsAre(acacia, baobab));
    EXPECT_TRUE(user.shows("2 classes"));
}

/// The server goes right after the delete's reply, before the list is read again: the delete is told as done.
TEST_F(MarkedClassesTest, ADeleteThatWasDoneIsToldSoWhereTheListCannotBeReadAgain)
{
    server.sql("DELETE FROM Marks06 WHERE ClassName = 'Cedar'");
    openClasses().select(cedar).click("Click to delete the selected class(es)");
    bool deleteSent = false;
    setBeforeSending([&](const std::vector<std::string>& statements) {
        // The flag is tested before it is set, so the request that carries the delete still goes
        // out and the server stops only at the next one. In the other order the class would never
        // be deleted.
        if (deleteSent)
            return server.stop();
        deleteSent = std::ranges::any_of(
            statements, [](const std::string& statement) { return statement.find("DELETE FROM Class06") == 0; });
    });
    const auto message = user.click("Yes").lastMessage();
    // The hook refers to a local flag that is now true, so left in place it would stop the server
    // again at the next request it sees. It is taken out before the restart and the count below.
    setBeforeSending({});
    server.start();
    EXPECT_THAT(message, isMessage("Class Deleted",
                                   AllOf(HasSubstr("could not read it back"), HasSubstr("cannot reach the server"))));
    EXPECT_EQ(rowCount("Class06 WHERE ClassID = '" + cedar + "'"), 0);
}

TEST_F(MarkedClassesTest, AClassThatAMarkIsStoredUnderJustBeforeItsDeleteStays)
{
    server.sql("DELETE FROM Marks06 WHERE ClassName = 'Cedar'");
    const CMarks::mark mark{.MarkID = makeMarkId(school.termIDs[0], L"Mathematics (MATH)", L"ST-0009", toWide(cedar)),
                            .TermID = school.termIDs[0],
                            .StudentID = L"ST-0009",
                            .ClassID = toWide(cedar),
                            .course = {L"Mathematics", L"MATH", {}}};
    // Another client stores a mark after this one found the class without any, as the delete goes out.
    beforeTheRequestWith("DELETE FROM Class06", [&] { require(CMarks::insertMarks(mark, {}, error), error); });
    // When the delete is confirmed Cedar has no marks, and by the time it reaches the server it
    // has one. Marks must therefore be checked along with the delete itself; relying on an earlier
    // look would remove the class and leave the mark pointing at nothing.
    openClasses().select(cedar).click("Click to delete the selected class(es)").click("Yes");
    EXPECT_THAT(user.lastMessage(), isMessage("Deleting Class Failed", "The Class has 1 mark"));
    EXPECT_THAT(user.column("Class ID"), ElementsAre(acacia, baobab, cedar));
    EXPECT_EQ(rowCount("Marks06 WHERE ClassID = '" + cedar + "'"), 1);
}

TEST_F(ClassesTest, AnInstructorSeesTheClassesTaughtAndChangesOnlyThoseLed)
{
    // With its courses cleared, Cedar has nothing that the Instructor teaches, so it drops out of
    // the list. Baobab stays as a class taught but not led, and Acacia as the one led.
    auto untaught = stored(cedar);
    untaught.courses.clear();
    store(untaught);

    signIn(SampleSchool::instructor);
    EXPECT_THAT(openClasses().column("Class ID"), ElementsAre(acacia, baobab));
    EXPECT_FALSE(user.shows("Click to add a new class"));
    // The menu offers both entries even for a class the Instructor does not lead; the clearance is
    // checked when one is used. A delete is refused only after the user has answered Yes.
    EXPECT_THAT(user.rightClick(baobab).menuItems(), ElementsAre("Edit Class", "Delete Class"));
    EXPECT_THAT(user.click("Edit Class").lastMessage(), isMessage("Editing Class Failed", noClearance));
    EXPECT_THAT(user.click("Click to upgrade the selected class").lastMessage(),
                isMessage("Upgrading Class Failed", noClearance));
    EXPECT_THAT(user.click("Click to delete the selected class(es)").click("Yes").lastMessage(),
                isMessage("Deleting Class Failed", noClearance));

    user.rightClick(acacia).click("Edit Class");
    // Leading a class lets the Instructor edit its students and courses, but not choose who leads
    // it.
    EXPECT_FALSE(user.shows("Click to add the Class Instructor"));
    EXPECT_THAT(user.rightClick("ST-0001").menuItems(),
                ElementsAre("View Student", "Delete Entry", "Enroll to Course"));
    user.press("Esc").click("Go to previous page");

    // A class saved by way of Upgrade does not uncover the others.
    user.click("Click to upgrade the selected class").choose("Year", year).choose("Stream", "Form 1");
    // The ID is put together from year, stream and name, so this copy of Acacia is stored as Form
    // 1 Fig of the same year. The count is 3 with Fig in it, while Cedar stays hidden.
    user.type("Class Name", "Fig").click("Save").lastMessage();
    EXPECT_THAT(user.click("Go to previous page").column("Class ID", "Class ID"),
                ElementsAre(acacia, baobab, year + " Form 1 Fig"));
    EXPECT_TRUE(user.shows("3 classes"));
}

/// The sample Instructor deletes Acacia, which he leads, as the Administrator gives it to another instructor.
TEST_F(ClassesTest, AnInstructorDeletesOnlyAClassThatHeStillLeadsAsItIsDeleted)
{
    signIn(SampleSchool::instructor);
    openClasses().select(acacia).click("Click to delete the selected class(es)");
    beforeTheRequestWith("DELETE FROM Class06", [&] {
        auto record = stored(acacia);
        // The whole instructor is replaced, not just the ID, so no other detail of the former one
        // is kept in the record.
        record.classInstructor = {.instructorID = L"T-03"};
        store(record);
    });
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Deleting Class Failed", "Another user gave the Class " + acacia +
                                                       " to another instructor meanwhile, and your clearance level "
                                                       "does not permit you to change it any more. Nothing is saved."));
    EXPECT_EQ(rowCount("Class06 WHERE ClassID = '" + acacia + "'"), 1);
}

TEST_F(ClassesTest, AnAccountWithoutAnInstructorDoesNotLeadAClassWithoutOne)
{
    require(CUser::insertUser(L"visitor", password, positionName(userPosition::instructor), {}, error), error);
    // There is no WHERE, so all classes lose their instructor. The account has none either, and a
    // plain comparison of two empty IDs would make the visitor the leader of every class.
    server.sql("UPDATE Class06 SET ClassInstructor = ''");
    signIn(L"visitor").type("Search", "Cedar").press("Enter");
    EXPECT_THAT(user.rightClick(cedar).click("Edit").lastMessage(), isMessage("Editing Class Failed", noClearance));
    EXPECT_THAT(user.rightClick(cedar).click("View").lastMessage(), isMessage("Reading Class Failed", noClearance));
}

TEST_F(ClassesTest, UpgradesAClassWithTheStudentsWhoAreStillEnrolled)
{
    // The programme of ST-0003 ends on the last day of the current year, so this student is no
    // longer enrolled in the year that the upgrade leads to. The student must drop out of both the
    // class and its French list, which leaves ST-0001 alone in French.
    server.sql("UPDATE Students03 SET ProgrammeEndDate = '31-Dec-" + year + "' WHERE StudentID = 'ST-0003'");
    ClientSettings::plain().write(L"EditClassFilterStudents", L"false");
    const auto before = stored(acacia);
    const std::string nextYear = std::to_string(std::stoi(year) + 1);

    openClasses().rightClick(acacia).click("Upgrade Class");
    EXPECT_TRUE(user.shows("Show all students within the selected year"));
    EXPECT_EQ(user.click("Save").lastMessage().text, "Please select the Class Stream");
    // Only the stream has to be chosen: the form already holds the following year and the old
    // name. From 2024 the new class is "2025 Form 1 Acacia".
    EXPECT_EQ(user.choose("Stream", "Form 1").click("Save").lastMessage().title, "Class Added");

    const auto next = stored(nextYear + " Form 1 Acacia");
    EXPECT_THAT(studentIdsOf(next.students), ElementsAre(L"ST-0001", L"ST-0002", L"ST-0004"));
    EXPECT_THAT(studentIdsOf(next.studentCourses.at(0).students), ElementsAre(L"ST-0001"));
    EXPECT_EQ(next.courses, before.courses);
    EXPECT_EQ(next.classInstructor, before.classInstructor);
    // An upgrade adds a class and must leave the one it started from exactly as it was.
    EXPECT_EQ(stored(acacia), before);
}

TEST_F(ClassesTest, AnUpgradeStopsWhenTheEnrolmentsCannotBeRead)
{
    // The names can still be read, and with them the class; the end date overflows.
    server.sql("ALTER TABLE Students03 RENAME TO Hidden");
    // The smallest 64-bit integer has no positive counterpart, as the largest is
    // 9223372036854775807, so abs fails when it is worked out. That happens only for a query that
    // reads ProgrammeEndDate; one that asks for the names alone succeeds.
    server.sql("CREATE VIEW Students03 AS SELECT StudentID, Name, SecondName, Surname, "
               "abs(-9223372036854775808) AS ProgrammeEndDate FROM Hidden");
    // Shows first that the class itself can be read, so the failure that follows can only come
    // from the enrolments.
    ASSERT_TRUE(openClasses().select(acacia).shows("4 Students"));
    EXPECT_THAT(user.click("Click to upgrade the selected class").lastMessage(),
                isMessage("Reading Class Failed", "The server could not do it: the database refused the request."));
    EXPECT_EQ(user.page(), "Manage Classes");
}

TEST_F(MarkedClassesTest, MovesAStudentOfTheClassThatIsBeingEditedWhicheverIsSelected)
{
    // Cedar is selected on Manage Classes, and Acacia is reached through View Class.
    openClasses().select(cedar).doubleClick("Biology (BIO)").click("Biology (BIO)").click("View Analytics");
    user.rightClick(acacia).click("View Class").click("Edit");
    user.rightClick("ST-0001").click("Move Student to Another Class");
    EXPECT_EQ(user.text("Current Class:"), acacia);
    EXPECT_THAT(user.click("Move").lastMessage(),
                isMessage("Moving Student Failed", "Please select the destination Class"));
    EXPECT_EQ(user.choose("Move To:", acacia).click("Move").click("Yes").lastMessage().text,
              "The Student is already listed in the destination Class");

    // Makes the move fail at one of its writes. The same move then succeeds once the refusal is
    // lifted, so the failed attempt must not have left marks or comments behind in either class.
    refuse("DELETE ON StudentTermMarkComments02");
    const std::string route = " from '" + acacia + "' to '" + baobab + "'";
    EXPECT_EQ(user.choose("Move To:", baobab).click("Move").lastMessage().text,
              "Are you sure you would like to move Zoë O'Brien" + route + "?");
    EXPECT_THAT(user.click("Yes").lastMessage(), isMessage("Moving Student Failed", "Refused by the test"));
    stopRefusing();
    user.click("Move").click("Yes");

    EXPECT_THAT(user.notifications().back(),
                isMessage("Move Successful", "Zoë O'Brien was moved successfully" + route + "!"));
    // One term gives ST-0001 one mark in each of the 10 courses, and one comment. All must follow
    // the student, which is why Acacia's two counts are added and expected to be 0.
    EXPECT_EQ(marksIn(baobab), 10);
    EXPECT_EQ(marksIn(baobab, "StudentTermMarkComments02"), 1);
    EXPECT_EQ(marksIn(acacia) + marksIn(acacia, "StudentTermMarkComments02"), 0);
    // The pages lie on top of each other, Edit Class above View Class. Both were opened before the
    // move, so each has to drop the student and not just the one returned to first.
    for (const char* page : {"Edit Class", "View Class"}) {
        EXPECT_EQ(user.page(), page);
        EXPECT_THAT(user.column("Student ID", "Student ID"), ElementsAre("ST-0002", "ST-0003", "ST-0004"));
        user.click("Go to previous page");
    }
}

TEST_F(MarkedClassesTest, AMoveWhoseReplyWasLostIsReportedWhenPressedAgainAndMovesOnce)
{
    edit(acacia).rightClick("ST-0001").click("Move Student to Another Class").choose("Move To:", baobab);
    // The condition picks the write to the destination class. The move is stored although the
    // window reports no reply, so pressing Move again finds the student in Baobab already and must
    // report success instead of a refusal.
    loseTheReplyTo("UPDATE ON Class06 WHEN new.ClassID = '" + baobab + "'", [&] {
        EXPECT_EQ(user.click("Move").click("Yes").lastMessage().title, "Moving Student: No Reply from the Server");
    });
    EXPECT_EQ(user.page(), "Move Student");

    user.click("Move").click("Yes");
    EXPECT_THAT(user.notifications().back(), isMessage("Move Successful", "Zoë O'Brien was moved successfully from '" +
                                                                              acacia + "' to '" + baobab + "'!"));
    EXPECT_EQ(user.page(), "Edit Class");
    EXPECT_THAT(user.column("Student ID", "Student ID"), ElementsAre("ST-0002", "ST-0003", "ST-0004"));
    // Listing the student twice in Baobab is the harm that a repeated move could do, and the list
    // of IDs would show it as a count of 2.
    EXPECT_EQ(std::ranges::count(studentIdsOf(stored(baobab).students), L"ST-0001"), 1);
    EXPECT_EQ(marksIn(baobab), 10);
    EXPECT_EQ(marksIn(acacia), 0);
}

TEST_F(MarkedClassesTest, AStudentWhomAnotherUserMovedMeanwhileIsStillRefusedAsListedThere)
{
    // This form's move of another student, whose reply was lost, makes this one no move sent again.
    edit(acacia).rightClick("ST-0002").click("Move Student to Another Class").choose("Move To:", baobab);
    loseTheReplyTo("UPDATE ON Class06 WHEN new.ClassID = '" + baobab + "'",
                   [&] { user.click("Move").click("Yes").lastMessage(); });
    user.click("Go to previous page").rightClick("ST-0001").click("Move Student to Another Class");
    user.choose("Move To:", baobab);
    // This move goes straight to the tables and not through the page. What is stored looks just as
    // it would after a lost reply, but the page never sent a move of ST-0001, so it has no success
    // of its own to report.
    require(moveStudent({L"ST-0001", toWide(acacia), toWide(baobab)}, {}, error), error);
    EXPECT_THAT(user.click("Move").click("Yes").lastMessage(),
                isMessage("Moving Student Failed", "The Student is already listed in the destination Class"));
    EXPECT_EQ(user.page(), "Move Student");
    EXPECT_EQ(marksIn(baobab), 10);
}

TEST_F(MarkedClassesTest, AMoveThatIsCutOffMovesNothingAndCostsTheFormNoneOfItsChanges)
{
    refuse("DELETE ON Marks06");
    // The return type is spelled out because a lambda would otherwise return a copy of the driver,
    // and the calls chained to it need the driver itself.
    const auto failToMove = [&](const std::string& studentID, const std::string& destination) -> WindowDriver& {
        user.rightClick(studentID).click("Move Student to Another Class").choose("Move To:", destination);
        EXPECT_EQ(user.click("Move").click("Yes").lastMessage().title, "Moving Student Failed");
        return user;
    };

    // Refused outright or cut off as it writes, a move leaves the form's unsaved changes and the marks as they were.
    edit(acacia).click("Click to delete the Class Instructor");
    EXPECT_EQ(failToMove("ST-0001", acacia).click("Go to previous page").text("Class Instructor"), "");
    EXPECT_EQ(failToMove("ST-0001", baobab).click("Go to previous page").text("Class Instructor"), "");
    // The refusal strikes when marks are deleted, part of the way through the move. All 10 marks
    // still being in Acacia and none in Baobab shows that the writes before it were undone too.
    EXPECT_EQ(marksIn(acacia), 10);
    EXPECT_EQ(marksIn(baobab), 0);

    user.click("Save");
    const auto record = stored(acacia);
    // Saving after the two failures stores the form as the user left it: ST-0001 is still listed,
    // as no move was made, and the instructor is gone.
    EXPECT_THAT(studentIdsOf(record.students), ElementsAre(L"ST-0001", L"ST-0002", L"ST-0003", L"ST-0004"));
    EXPECT_EQ(record.classInstructor.instructorID, L"");
}

} // namespace
