/*
 * Tests the student list, its detail pane and the pages opened from it, as an administrator-like
 * default user and as an instructor. The fixture fills a sample school, adds two students outside
 * its classes and opens the list, so each test starts there. Tests act through the window driver
 * and then check the window, the database or both. Several of them change the database or stop the
 * server just before a chosen request, to reach the gap between a page's check and its write.
 */
#include "Trelna/core/executor.h"
#include "platform/system/text.h"
#include "sample_school/people.h"
#include "students_fixture.h"

namespace {

/// ST-0001 to ST-0004 are in the sample school's two classes. ST-0005 and ST-0006 are in none.
class StudentsPageTest : public ClientTest {
protected:
    StudentsPageTest() : ClientTest{{.students = 4, .studentsPerClass = 2, .termsWithMarks = 0}}
    {
        // The numbers count from zero, so 4 and 5 become ST-0005 and ST-0006. These two are stored
        // with a photo of one pixel, which the photo counts in later tests rely on.
        for (const int number : {4, 5}) {
            const auto student = sampleStudent(number, localTimeNow().date.year, 13, L"Ordinary Level (OL)");
            require(CStudent::insertStudent(student, scratchFile(L"photo", "P5 1 1 255\nx"), error) == Inserted::all,
                    error);
        }
        openList();
    }

    // Must be called again after another user signs in, since the list depends on who is asking.
    WindowDriver& openList() { return user.click("Students").choose("Year", toNarrow(school.year)); }
    Texts listed() const { return user.column("Student ID", "Surname"); }
    bool showsPane() const { return user.shows("Parent/Guardian Information"); }

    WindowDriver& find(const std::string& studentID)
    {
        // Waiting for the result count keeps the next step from acting on the unfiltered list. It
        // needs a search text that matches exactly one student.
        return user.type("Search", studentID).press("Enter").waitFor("1 results for '" + studentID + "'");
    }
};

TEST_F(StudentsPageTest, ShowsTheOneSelectedStudent)
{
    EXPECT_TRUE(user.shows("6 students"));
    EXPECT_EQ(user.select("ST-0006").text("Student Image"), "picture");
    EXPECT_NE(user.select("ST-0001").text("Student Image"), "picture");
    EXPECT_EQ(user.text("Second Name"), "");
    EXPECT_THAT(user.column("Programme", "Programme"), ElementsAre("Ordinary Level (OL)"));

    // Two selected rows give no single student to show, so the pane closes and a message says why.
    EXPECT_THAT(user.selectRows({"ST-0001", "ST-0002"}).lastMessage(),
                isMessage("Reading Student Failed", "Check to make sure a single Student is selected in the list"));
    EXPECT_FALSE(showsPane());

    // The row goes behind the client's back: the list still offers ST-0005, and only reading the
    // student finds that it is gone.
    server.sql("DELETE FROM Students03 WHERE StudentID = 'ST-0005'");
    EXPECT_EQ(user.select("ST-0005").lastMessage().text, "The Student ST-0005 no longer exists");

    // With this setting a selection alone leaves the pane closed, and the double click opens it.
    state().doubleClickForSettings = true;
    user.select("ST-0002");
    EXPECT_FALSE(showsPane());
    user.doubleClick("ST-0002");
    EXPECT_TRUE(showsPane());

    server.stop();
    EXPECT_EQ(user.click("Refresh this page").lastMessage().title, "Reading Students Failed");
    // A failed refresh keeps the old rows. ST-0005 is still counted although its row was deleted
    // above.
    EXPECT_EQ(listed().size(), 6u);
    server.start();
    EXPECT_TRUE(user.choose("Year", "2001").shows("0 students"));
    EXPECT_FALSE(showsPane());
}

TEST_F(StudentsPageTest, DeletesOnlyStudentsWhomNoClassLists)
{
    state().doubleClickForSettings = true;
    const Target remove{"Click to delete the selected student(s)"};
    EXPECT_THAT(user.select("ST-0001").click(remove).click("Yes").lastMessage(),
                isMessage("Deleting Student Failed", "The Student is currently listed in 1 Class"));
    // Both students are in a class, so nothing can be deleted, and here no message stays open.
    EXPECT_FALSE(user.selectRows({"ST-0001", "ST-0002"}).click(remove).click("Yes").messageOpen());

    user.selectRows({"ST-0001", "ST-0005", "ST-0006"}).click(remove).click("No");
    // Still six: neither the two earlier attempts nor the answer No removed a row.
    EXPECT_EQ(rowCount("Students03"), 6);
    // In a mixed selection the students without a class are deleted and ST-0001 stays, yet the
    // message is the plain success.
    EXPECT_THAT(user.click(remove).click("Yes").lastMessage(),
                isMessage("Students Deleted", "The Students have been deleted successfully!"));
    EXPECT_THAT(listed(), ElementsAre("ST-0001", "ST-0002", "ST-0003", "ST-0004"));
    // The photos of ST-0005 and ST-0006 must go with their rows, or they would stay behind without
    // an owner.
    EXPECT_EQ(scalar("SELECT count(*) FROM blobs WHERE key LIKE 'stud%'"), "0");
}

/// The server goes once the student and his photo are deleted, before the list is read again.
TEST_F(StudentsPageTest, ADeleteThatWasDoneIsToldSoWhereTheListCannotBeReadAgain)
{
    user.select("ST-0006").click("Click to delete the selected student(s)");
    bool photoDeleted = false;
    setBeforeSending([&](const std::vector<std::string>& statements) {
        // The flag is set by the batch that deletes the photo, which is still sent. The server
        // stops only when the next batch is about to go, so the delete is complete and the reading
        // after it fails.
        if (photoDeleted)
            return server.stop();
        photoDeleted = std::ranges::any_of(
            statements, [](const std::string& statement) { return statement.starts_with("DELETE FROM blobs"); });
    });
    const auto message = user.click("Yes").lastMessage();
    // The hook has to go before the server starts again: with the flag set, it would stop the
    // server at the next request. It also refers to a local variable of this test.
    setBeforeSending({});
    server.start();
    EXPECT_THAT(message, isMessage("Student Deleted", testing::AllOf(testing::HasSubstr("could not read it back"),
                                                                     testing::HasSubstr("cannot reach the server"))));
    EXPECT_EQ(rowCount("Students03 WHERE StudentID = 'ST-0006'"), 0);
}

TEST_F(StudentsPageTest, AStudentWhomAClassListsJustBeforeTheDeleteStays)
{
    // Another client adds the student to a class after this one found none that lists the student.
    beforeTheRequestWith("DELETE FROM Students03", [&] {
        auto record = CClass::classInfo{};
        require(CClass::readClass(school.classIDs[0], record, error), error);
        record.students.push_back({L"ST-0005"});
        require(CClass::updateClass(record, {}, error), error);
    });
    EXPECT_THAT(user.select("ST-0005").click("Click to delete the selected student(s)").click("Yes").lastMessage(),
                isMessage("Deleting Student Failed", "The Student is currently listed in 1 Class"));
    // The row and both photos are still there, so the refused delete has not removed the photo on
    // its own.
    EXPECT_EQ(rowCount("Students03 WHERE StudentID = 'ST-0005'"), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM blobs WHERE key LIKE 'stud%'"), "2");
    EXPECT_THAT(listed(), testing::Contains("ST-0005"));
}

TEST_F(StudentsPageTest, AnalyticInfoListsTheStudentsClasses)
{
    user.select("ST-0005").click("Click to view analytic info for the student");
    EXPECT_TRUE(user.shows("Student listed in 0 Classes"));

    user.click("Go to previous page").rightClick("ST-0001").click("View Student analytic info");
    EXPECT_EQ(user.text("Student"), "Zoë O'Brien (ST-0001)");
    EXPECT_THAT(user.text("Basics"), testing::StartsWith("Female, born "));
    EXPECT_TRUE(user.shows("Student listed in 1 Class"));
    // The row holds its number, the class ID and a last cell that ends in the instructor's ID.
    EXPECT_THAT(user.rows(), ElementsAre(ElementsAre("1", toNarrow(school.classIDs[0]), testing::EndsWith("(T-01)"))));
    EXPECT_THAT(user.rightClick("1").menuItems(), ElementsAre("View Class", "View Class Instructor"));
}

TEST_F(StudentsPageTest, AnInstructorSeesOnlyOwnStudentsAndCannotEnrolThem)
{
    signIn(SampleSchool::instructor);
    openList();
    // ST-0005 and ST-0006 are in no class, so they are missing from the instructor's list.
    EXPECT_THAT(listed(), ElementsAre("ST-0001", "ST-0002", "ST-0003", "ST-0004"));
    EXPECT_FALSE(user.shows("Click to add a new student"));
    EXPECT_FALSE(user.shows("Click to delete the selected student(s)"));

    const auto noClearance =
        isMessage("Reading Student Failed", "Your clearance level does not permit access to this feature");
    // The search does find a student whom the list leaves out, so the refusal has to come when the
    // student is opened, by double click or by menu.
    EXPECT_THAT(find("ST-0005").doubleClick("Student").lastMessage(), noClearance);
    EXPECT_THAT(user.rightClick("Student").click("Edit").lastMessage(), noClearance);

    find("ST-0001").doubleClick("Student").click("Click to edit the student details");
    EXPECT_FALSE(user.shows("Click to enroll the Student to a Programme"));
    // The double click on a programme must not lead to the enrolment either, so the page stays the
    // same.
    EXPECT_EQ(user.doubleClick("Ordinary Level (OL)").page(), "Edit Student");
    EXPECT_EQ(user.type("Nationality", "Irish").click("Save").page(), "View Student");
    EXPECT_EQ(user.text("Nationality"), "Irish");
    EXPECT_EQ(user.click("Click to view analytic info for the student").page(), "Student Analytic Info");
}

/// Another user changes the student's class between the Instructor's opening of Edit Student and its write.
TEST_F(StudentsPageTest, AnInstructorChangesOnlyAStudentWhomHeStillTeachesAsTheStudentIsWritten)
{
    using Change = std::function<void(CClass::classInfo&, const std::wstring& ownID)>;
    // Hands each course he teaches to the class's own instructor, which leaves him no course in a
    // class that another instructor leads.
    const auto giveAwayOwnCourses = [](CClass::classInfo& record, const std::wstring& ownID) {
        for (auto& course : record.courses)
            if (course.instructor.instructorID == ownID)
                course.instructor = record.classInstructor;
    };
    // Each case names the student edited, the index of the student's class, the change made
    // meanwhile and whether the save should still succeed. The order matters for the second class:
    // the first case gives him all its courses, and the second takes them away again.
    const struct {
        const char* studentID;
        std::size_t classIndex;
        Change change;
        bool stored;
    } cases[]{
        {"ST-0004", 1,
         [](CClass::classInfo& record, const std::wstring& ownID) {
             // He takes over the courses he does not teach yet. The class has changed, but he
             // still teaches the student, so a change as such must not block the save.
             for (auto& course : record.courses)
                 if (course.instructor.instructorID != ownID)
                     course.instructor = {.instructorID = ownID};
         },
         true},
        {"ST-0003", 1, giveAwayOwnCourses, false},
        {"ST-0001", 0, [](CClass::classInfo& record, const std::wstring&) { removeStudents(record, {L"ST-0001"}); },
         false},
    };
    CClass::classInfo first;
    require(CClass::readClass(school.classIDs[0], first, error), error);
    // The instructor who signs in below leads the first class, so his ID is read from there,
    // before the cases change anything.
    const std::wstring ownID = first.classInstructor.instructorID;
    signIn(SampleSchool::instructor);
    openList();
    for (const auto& save : cases) {
        SCOPED_TRACE(save.studentID);
        find(save.studentID).doubleClick("Student").click("Click to edit the student details");
        user.type("Nationality", "Irish");
        // Runs when the page has already let him edit and the write is about to be sent, so only a
        // check made together with the write can notice the change.
        beforeTheRequestWith("UPDATE Students03", [&] {
            CClass::classInfo record;
            require(CClass::readClass(school.classIDs[save.classIndex], record, error), error);
            save.change(record, ownID);
            require(CClass::updateClass(record, {}, error), error);
        });
        user.click("Save");
        CStudent::student stored;
        require(CStudent::readStudent(toWide(save.studentID), stored, error), error);
        // Read from the database, since the form shows Irish in either case.
        EXPECT_EQ(stored.nationality == L"Irish", save.stored) << user.lastMessage().text;
        if (save.stored) {
            EXPECT_EQ(user.page(), "View Student");
            // After a successful save the list is one page back. After a refusal Edit Student is
            // still open, and it takes two steps.
            user.click("Go to previous page");
            continue;
        }
        EXPECT_THAT(user.lastMessage(),
                    isMessage("Updating Student Failed",
                              testing::HasSubstr("your clearance level does not permit you to change the student's "
                                                 "profile any more. Nothing is saved.")));
        EXPECT_EQ(user.page(), "Edit Student");
        EXPECT_EQ(user.text("Nationality"), "Irish") << "what was typed stays";
        // By now his right to the student has ended before the Save begins, so the general refusal
        // comes instead of the one about a change made meanwhile.
        EXPECT_THAT(
            user.click("Save").lastMessage(),
            isMessage("Updating Student Failed", "Your clearance level does not permit access to this feature"));
        user.click("Go to previous page").click("Go to previous page");
    }
}

} // namespace
