/*
 * Plays a registrar who enrols students, builds two classes, upgrades one and moves a student, and
 * then checks what the client shows. The constants at the top serve both as input and as expected
 * results, so a change to one reaches both sides. Filling comes first, then a fresh sign-in, then
 * the checks, each of which starts and ends on the home page. What the pages must show depends on
 * the order of the steps in fillSchool.
 */
#include "people_steps.h"
#include "support/client/client_test.h"

using testing::_;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr const char* back = "Go to previous page";

// Name and ID must match what the fixture gives to addProgramme. The constants below copy this
// one, and as they are initialised in the order they stand, it has to come first.
const std::string oLevel = "O-Level (OL)";
const steps::Student::Enrolment fourYears{oLevel, {5, 1, 2026}, {4, 12, 2029}};
// This ends with 2026, so whoever has it drops out of lists and classes for 2027.
const steps::Student::Enrolment oneYear{oLevel, {5, 1, 2026}, {4, 12, 2026}};
const steps::Student::Enrolment later{"A-Level (AL)", {7, 1, 2030}, {5, 12, 2031}};

// Mathematics names no students and is for the whole class. Music is for S1 and S2 alone.
const steps::Class east{
    2026, "Form 1", "East", oLevel, "T1", {"S1", "S2", "S3"}, {{"MATH", "T1"}, {"MUS", "T2", {"S1", "S2"}}}};
const steps::Class west{2026, "Form 1", "West", oLevel, "T2", {"S4"}, {{"MATH", "T2"}}};

/// A school that has its programmes, streams and courses, and nobody in it yet.
class PeopleTest : public ClientTest {
protected:
    // The grading scheme is first because the programmes and streams refer to it by name.
    PeopleTest()
    {
        steps::addGradingScheme(user, {"Junior", 50, {{50, "F"}, {100, "P"}}});
        steps::addProgramme(user, "O-Level", "OL", "Junior");
        steps::addProgramme(user, "A-Level", "AL", "Junior");
        steps::addStream(user, "Form 1", "Junior");
        steps::addStream(user, "Form 2", "Junior");
        steps::addCourse(user, {"Mathematics", "MATH", {{"Algebra", "60"}}});
        steps::addCourse(user, {"Music", "MUS", {{"Theory", "80"}}});
    }

    void fillSchool();

    // Each looks at its pages, and returns to the home page.
    void checkStudents();
    void checkClasses();
    void checkSearch();

    WindowDriver::Texts listedStudents() { return user.column("Student ID", "Student ID"); }
};

void PeopleTest::fillSchool()
{
    // Instructors and students must exist before the classes that pick them from lists.
    steps::addInstructor(user, {"T1", "Ms.", "Ada", "Banda"});
    steps::addInstructor(user, {"T2", "Dr.", "Jiří", "Novák"});
    steps::addStudent(user, {"S1", "Zoë", "O'Brien-Dvořák", "Female", {fourYears, later}, "kate@home.example", true});
    steps::addStudent(user, {"S2", "Ben", "Moyo", "Male", {oneYear}});
    steps::addStudent(user, {"S3", "Chen", "Li", "Male", {fourYears}, "", true});
    steps::addStudent(user, {"S4", "Dana", "Roy", "Female", {fourYears}});
    steps::addClass(user, east);
    steps::addClass(user, west);
    steps::addStudentToClass(user, east.id(), {"S5", "Émile", "Zulu", "Male", {fourYears}, "", true});
    // The upgrade copies the class while S1 is still in it and S5 has just joined. Were S1 moved
    // first, she would not be in 2027 Form 2 East.
    steps::upgradeClass(user, east.id(), "Form 2");
    steps::moveStudent(user, "S1", east.id(), west.id());
}

void PeopleTest::checkStudents()
{
    // S2 is missing because his enrolment ended in December 2026.
    EXPECT_THAT(user.click("Students").choose("Year", "2027").column("Student ID"),
                ElementsAre("S1", "S3", "S4", "S5"));
    // S1 comes last on purpose of the lines below: she stays selected, and her guardian's address
    // and her enrolments are read next.
    for (const auto& [studentID, hasPhoto] : {std::pair{"S5", true}, {"S4", false}, {"S1", true}})
        EXPECT_EQ(user.select(studentID, "Student ID").text("Student Image") == "picture", hasPhoto) << studentID;
    EXPECT_TRUE(user.shows("kate@home.example"));
    EXPECT_THAT(user.rows("Enrollment"), ElementsAre(ElementsAre("1", oLevel, "05-Jan-2026", "04-Dec-2029"),
                                                     ElementsAre("2", "A-Level (AL)", "07-Jan-2030", "05-Dec-2031")));
    // For 2026 she has the class she was moved to and not the one she left. The class for 2027
    // comes from the upgrade.
    EXPECT_THAT(user.click("Click to view analytic info for the student").rows(),
                ElementsAre(ElementsAre("1", west.id(), "Dr. J. Novák (T2)"),
                            ElementsAre("2", "2027 Form 2 East", "Ms. A. Banda (T1)")));
    steps::goHome(user);
}

void PeopleTest::checkClasses()
{
    const std::string ada = "Ms. Ada Banda (T1)", jiri = "Dr. Jiří Novák (T2)", zoe = "Zoë O'Brien-Dvořák (S1);";
    // Musicians is the text in the students' cell of the Music row, each name ending in a
    // semicolon. The cell for Mathematics must be empty, as the whole class takes it.
    const auto check = [&](const std::string& classID, const std::string& instructor,
                           const WindowDriver::Texts& studentIDs, const std::string& musicians) {
        SCOPED_TRACE(classID);
        EXPECT_EQ(steps::showClass(user, classID).text("Class Instructor"), instructor);
        // The order counts too: a student who has been moved in stands last, as S1 does after S4.
        EXPECT_EQ(listedStudents(), studentIDs);
        EXPECT_THAT(user.rows("2 Courses"), ElementsAre(ElementsAre(_, "Mathematics (MATH)", instructor, IsEmpty()),
                                                        ElementsAre(_, "Music (MUS)", jiri, musicians)));
        // A click on the instructor must lead to that person's page, and goHome then leaves it for
        // the next class.
        EXPECT_EQ(user.click("Class Instructor").page(), "View Instructor");
        steps::goHome(user);
    };
    check(east.id(), ada, {"S2", "S3", "S5"}, "Ben Moyo (S2);");
    check(west.id(), jiri, {"S4", "S1"}, zoe);               // She has brought her Music along.
    check("2027 Form 2 East", ada, {"S1", "S3", "S5"}, zoe); // Ben's enrolment has ended.
}

void PeopleTest::checkSearch()
{
    // The last text must be visible both when the record is viewed and when it is edited. For the
    // class that is a student's name.
    const struct {
        std::string text, kind, shownOnBothPages;
    } searches[]{{"O'Brien-Dvořák", "Student", "S1"},
                 {"Novák", "Instructor", "T2"},
                 {"West", "Class", "Zoë"},
                 {"Music", "Course", "MUS"}};
    for (const auto& [text, kind, shown] : searches) {
        SCOPED_TRACE(text);
        // Exactly one record may be found. The menu below is opened on its type, so without that
        // row there would be nothing to click.
        ASSERT_THAT(user.type("Search", text).press("Enter").column("Type"), ElementsAre(kind));
        for (const std::string command : {"View", "Edit"}) {
            EXPECT_EQ(user.rightClick(kind).click(command).page(), command + " " + kind);
            EXPECT_TRUE(user.shows(shown));
            // Back to the results, where the next command needs the same row.
            user.click(back);
        }
    }
    steps::goHome(user);
}

TEST_F(PeopleTest, ARegistrarEnrolsStudentsAndBuildsClasses)
{
    signIn(SampleSchool::registrar);
    fillSchool();

    signIn(SampleSchool::registrar); // Now nothing can come from a form's memory.
    checkStudents();
    checkClasses();
    checkSearch();
}

} // namespace
