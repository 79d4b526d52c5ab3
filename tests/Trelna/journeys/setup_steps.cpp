/*
 * Fills in the client's setup forms by the labels on their fields, with one function for each kind
 * of record. Most of them open a page, type or choose the values and press the button through
 * submit, which expects a message box, or through clickAndBeNotified, which expects a
 * notification; goHome then leads back for the next step. Order matters between calls: programmes,
 * streams and courses choose their grading scheme by name, and an account chooses its instructor,
 * so those records have to be on offer first.
 */
#include "setup_steps.h"

#include "support/scratch.h"

namespace steps {
namespace {

constexpr const char* back = "Go to previous page";

WindowDriver& openSchool(WindowDriver& user)
{
    return user.click("Admin").click("School");
}

// For forms that confirm in a message box. A wrong title throws before goHome, so the window is
// left on the form that was refused.
void submit(WindowDriver& user, const Target& button, const std::string& successTitle)
{
    acknowledge(user.click(button), successTitle);
    goHome(user);
}

void saveScheme(WindowDriver& user, const Scheme& scheme)
{
    // The first band decides for the whole scheme, and front() needs at least one band to be
    // there.
    const bool withPoints = !scheme.bands.front().points.empty();
    user.type("Scheme name", scheme.name).type("Pass Mark", std::to_string(scheme.passMark));
    user.type("Number of Grades", std::to_string(scheme.bands.size())).press("Tab");
    user.toggle("Select whether this Grading Scheme uses points", withPoints);
    // Rows are numbered from 1 in the labels: the second band goes to "Upper limit of grade 2" and
    // "Grade 2".
    for (int row = 1; const auto& [upperLimit, grade, points] : scheme.bands) {
        const std::string number = std::to_string(row++);
        user.type("Upper limit of grade " + number, std::to_string(upperLimit)).type("Grade " + number, grade);
        if (withPoints)
            user.type("Points of grade " + number, points);
    }
    submit(user, "Save", "Grading Scheme Saved");
}

} // namespace

void goHome(WindowDriver& user)
{
    // A step may end several pages deep, so this clicks until the button is gone. On a page
    // without it, nothing happens.
    while (user.shows(back))
        user.click(back);
}

void acknowledge(WindowDriver& user, const std::string& title)
{
    if (const auto message = user.lastMessage(); message.title != title)
        throw DriverError{"Expected \"" + title + "\", but read \"" + message.title + ": " + message.text + "\"."};
}

void clickAndBeNotified(WindowDriver& user, const Target& button, const std::string& title)
{
    // Notifications add up over a journey. Without this count, the "Course Saved" of an earlier
    // course would pass for that of the next one.
    const std::size_t earlier = user.notifications().size();
    user.click(button);
    // The sizes are compared first, so back() is not reached when the list was empty and has
    // stayed so.
    if (user.notifications().size() == earlier || user.notifications().back().title != title)
        throw DriverError{"There was no notification \"" + title + "\".\n" + user.screen()};
}

void createFirstAdministrator(WindowDriver& user, const std::string& name, const std::string& password)
{
    user.click("Connect").type("Username:", name).type("Password:", password).type("Confirm Password:", password);
    user.click("Create User").waitFor("Admin");
}

void signIn(WindowDriver& user, const std::string& name, const std::string& password)
{
    // The click is skipped when the window is already past "Connect", so this serves both after a
    // start and after a sign-out.
    if (user.shows("Connect"))
        user.click("Connect");
    user.waitFor("Username:").type("Username:", name).type("Password:", password).press("Enter").waitFor("Admin");
}

void addGradingScheme(WindowDriver& user, const Scheme& scheme)
{
    saveScheme(openSchool(user).click("Grading Schemes").click("Click to add a new Grading Scheme"), scheme);
}

void addCourseGradingScheme(WindowDriver& user, const Scheme& scheme)
{
    // Course schemes are reached through Courses, not Admin, but their form has the same labels,
    // so saveScheme fills both.
    saveScheme(user.click("Courses").click("Grading Schemes").click("Click to add a new Course Grading Scheme"),
               scheme);
}

void addProgramme(WindowDriver& user, const std::string& name, const std::string& id, const std::string& scheme)
{
    openSchool(user).click("Programmes").click("Click to add a new Programme");
    user.type("Programme name", name).type("Programme ID", id).choose("Grading Scheme", scheme);
    submit(user, "Save", "Programme Saved");
}

void addStream(WindowDriver& user, const std::string& name, const std::string& scheme)
{
    openSchool(user).click("Streams").click("Click to add a new Stream");
    user.type("Stream name", name).choose("Grading Scheme", scheme);
    submit(user, "Save", "Stream Saved");
}

void describeSchool(WindowDriver& user, const Fields& details)
{
    openSchool(user).click("Edit");
    for (const auto& [label, text] : details)
        user.type(label, text);
    // A binary grey map: the header announces 16 by 16 pixels of one byte each, so exactly 256
    // bytes have to follow it.
    const auto greyMap = scratchFile(L"logo.png", "P5 16 16 255\n" + std::string(16 * 16, 'x'));
    user.click("Click to change the logo").chooseFile(greyMap);
    submit(user, "Save", "School Updated");
}

void addTerm(WindowDriver& user, const std::string& name, const Date& start, const Date& end)
{
    user.click("Admin").click("Terms").click("Click to add a new term/semester");
    // The year is not passed separately: a term that starts in 2024 is filed under "2024", even if
    // it ends in 2025.
    user.choose("Year", std::to_string(start.year)).type("Name", name);
    user.pickDate("Start Date", start).pickDate("End Date", end);
    submit(user, "Save", "Term/Semester Added");
}

void addInstructor(WindowDriver& user, const Instructor& instructor)
{
    user.click("Instructors").click("Instructor Profile(s)").click("Click to add a new instructor");
    user.type("Instructor ID", instructor.id).choose("Title", instructor.title);
    user.type("Name", instructor.name).type("Surname", instructor.surname);
    clickAndBeNotified(user, "Save", "Instructor Saved");
    goHome(user);
}

void addUser(WindowDriver& user, const Account& account)
{
    user.click("Admin").click("Users").click("Click to add a new user");
    user.type("Username:", account.name).choose("Position:", account.position);
    // The toggle is left alone for the position "Instructor". For other positions it follows from
    // whether credentials were given.
    if (account.position != "Instructor")
        user.toggle("Select whether this user is also an instructor", !account.instructor.empty());
    if (!account.instructor.empty())
        user.choose("Instructor Credentials:", account.instructor);
    user.type("Password:", account.password).type("Confirm Password:", account.password);
    submit(user, "Create Account", "User Added");
}

void addCourse(WindowDriver& user, const Course& course)
{
    // The page comes back on the tab on which it was left.
    user.click("Courses").click("Manage Courses that are in active use").click("Click to add a new Course");
    user.type("Course name", course.name).type("Course ID", course.id);
    // An empty scheme leaves the toggle as the form shows it.
    if (!course.scheme.empty())
        user.toggle("Select whether this Course uses a Grading Scheme", true).choose("Grading Scheme", course.scheme);
    // The labels count from 1, as in "Paper 1 out of"; a course without papers fills none.
    for (int row = 1; const auto& [name, outOf, percentage] : course.papers) {
        const std::string paper = "Paper " + std::to_string(row++);
        user.type(paper + " name", name).type(paper + " out of", outOf).type(paper + " %", percentage);
    }
    clickAndBeNotified(user, "Save", "Course Saved");
    goHome(user);
}

} // namespace steps
