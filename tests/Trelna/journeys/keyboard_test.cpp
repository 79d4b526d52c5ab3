/*
 * Opens the client's forms one after another and follows the focus through them with Tab,
 * comparing each stop with a list in reading order. A test opens a form by clicks from the home
 * page, moves the focus to the first control where needed, and hands over the list. The focus is
 * shared state: a list starts where the last key or click has left it.
 */
#include "setup_steps.h"
#include "support/client/client_test.h"

using Texts = WindowDriver::Texts;

namespace {

/// In a date box Tab stops at the day, the month and the year.
constexpr int datePartCount = 3;

/// The forms that set up a school, for somebody who keeps both hands on the keyboard.
class SetupKeyboardTest : public ClientTest {
protected:
    SetupKeyboardTest() : ClientTest{{.students = 2, .studentsPerClass = 2, .termsWithMarks = 0}} {}

    /// The first control has the focus, and Tab leads through the others.
    void expectTabOrder(const std::vector<Target>& controls)
    {
        // A failure names the page, since the same check runs for many forms.
        SCOPED_TRACE(user.page());
        for (const auto& control : controls) {
            // The first control out of order ends the check, because those after it would fail for
            // the same reason.
            if (!user.focused(control))
                return ADD_FAILURE() << control.name << " should have the focus.\n" << user.screen();
            // Tab is pressed until the control loses the focus, three times at most: once for a
            // plain box, three times for a date. Tab is also pressed after the last control, so a
            // second list can go on from there. A control that keeps the focus after three presses
            // makes the check of the next one fail.
            for (int part = 0; part < datePartCount && user.focused(control); ++part)
                user.press("Tab");
        }
    }

    WindowDriver& open(const Texts& clicks)
    {
        // The clicks are a way from the home page, so it doesn't matter which form was open
        // before.
        steps::goHome(user);
        for (const auto& control : clicks)
            user.click(control);
        return user;
    }
};

TEST_F(SetupKeyboardTest, TabRunsThroughEachFormInReadingOrder)
{
    // Shift+Tab goes back to Year, so that the walk begins at the head of the form.
    open({"Admin", "Terms", "Click to add a new term/semester"}).press("Shift+Tab");
    expectTabOrder({"Year", "Name", "Start Date", "End Date", "Save"});

    open({"Admin", "Users"});
    expectTabOrder({"Current Password:", "New Password:", "Confirm New Password:"});
    user.click("Click to add a new user");
    expectTabOrder(
        {"Username:", "Position:", "Select whether this user is also an instructor", "Password:", "Confirm Password:"});

    open({"Admin", "School", "Edit"});
    expectTabOrder({"Email", "Website", "Physical Address", "Postal Address", "Phone 1", "Phone 2",
                    "Click to add a payment option", "Click to delete the selected payment option(s)", "Details",
                    "Save"});
    user.click("Click to add a payment option");
    expectTabOrder({"Title", "Details", "Add"});

    open({"Admin", "School", "Grading Schemes", "Click to add a new Grading Scheme"});
    // The list ends within the second grade's row, which shows that Tab goes from the name of one
    // grade to the limit of the next.
    expectTabOrder({"Scheme name", "Pass Mark", "Number of Grades", "Select whether this Grading Scheme uses points",
                    "Upper limit of grade 1", "Grade 1", "Upper limit of grade 2"});

    open({"Admin", "School", "Programmes", "Click to add a new Programme"});
    expectTabOrder({"Programme name", "Programme ID", "Grading Scheme", "Save"});

    // With no clicks this goes home and no further, which is where addStream has to start.
    open({});
    steps::addStream(user, "Form 9", "Standard");
    open({"Admin", "School", "Streams"}).select("Form 9").click("Click to add Head Auto-fill Comments");
    expectTabOrder({"Max", "e.g. Can do better than this!", "Add"});

    open({"Courses", "Click to add a new Course"});
    expectTabOrder({"Course name", "Course ID", "Select whether this Course uses a Grading Scheme", "Paper 1 name",
                    "Paper 1 out of", "Paper 1 %", "Paper 2 name"});

    // Typing leaves the focus in the first box, where the walk begins.
    open({"Tools", "Options", "Email"}).type("SMTP Server:", "mail");
    expectTabOrder({"SMTP Server:", "Port:", "Timeout (in seconds):", "Email Address:", "Display Name:", "Username:",
                    "Password:", "Include app version signature", "Send Outbox mail automatically",
                    "Daily Email Limit:", "Recipients Limit:", "Save"});
    // Enter, and not a click, leads on from the template's name. The focus must then be in its
    // description.
    user.click("Scheme of Work").type("e.g. New Curriculum Template 2017", "Weekly").press("Enter");
    expectTabOrder({"Template Description", "e.g. Methodology", "e.g. How are you going to deliver the lesson", "Add"});
}

TEST_F(SetupKeyboardTest, TabRunsThroughTheFormsForStudentsAndClasses)
{
    open({"Students", "Click to add a new student"});
    // Name, Surname and Email each stand twice on this form. Number 0 is the student's and number
    // 1 the guardian's.
    expectTabOrder({"Student ID",
                    {"Name", 0},
                    {"Surname", 0},
                    "Second Name",
                    "Date of Birth",
                    "Gender",
                    "Marital Status",
                    "Nationality",
                    "National ID",
                    "Cell Number",
                    "Phone Number",
                    {"Email", 0}});
    // This goes on from the list above, whose last Tab has moved the focus past the student's
    // Email. The next list follows in the same way, so the three must stay in this order with no
    // click between them.
    expectTabOrder({"Residential Address", "Postal Address", "Enrollment", "Click to enroll the Student to a Programme",
                    "Click to edit the selected Enrollment", "Click to delete the selected Enrollment(s)",
                    "Medical Condition", "Additional Information"});
    expectTabOrder({{"Name", 1}, {"Surname", 1}, "Relationship to Student", "Phone", {"Email", 1}, "Address", "Save"});

    // Here it takes two steps back to reach Year.
    open({"Classes", "Manage Classes", "Click to add a new class"}).press("Shift+Tab").press("Shift+Tab");
    expectTabOrder({"Year", "Stream", "Class Name", "Programme", "Class Instructor",
                    "Click to add the Class Instructor", "Click to delete the Class Instructor",
                    "Click to add a Course to the Class", "Click to delete the selected Course(s)", "Course",
                    "Exclude students in other classes", "Click to add a Student to the Class",
                    "Click to delete the selected Student(s)", "Student ID", "Save"});
}

} // namespace
