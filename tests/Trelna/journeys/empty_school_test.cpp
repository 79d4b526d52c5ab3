/*
 * Walks through the client's pages along fixed ways of clicks, against a school that has no
 * records yet. Each way starts from the home page, and its steps must be taken in order because
 * each one opens the page or form that holds the next. A message on the way is accepted if it is
 * the one about missing classes, and at the end no notification may be left.
 */
#include "setup_steps.h"
#include "support/client/client_test.h"

using namespace testing;

namespace {

using EmptySchoolTest = ClientTest;

/// A table comes into being with its first record, so here every page reads from one that is not there.
TEST_F(EmptySchoolTest, NoPageComplainsOfAMissingTable)
{
    const std::string year = "Year";
    const WindowDriver::Texts ways[] = {
        {"Admin", "School", "Grading Schemes", "Click to add a new Grading Scheme"},
        {"Admin", "School", "Programmes", "Click to add a new Programme"},
        {"Admin", "School", "Streams", "Click to add a new Stream"},
        {"Admin", "Terms", year},
        {"Admin", "Users", "Click to add a new user", "Select whether this user is also an instructor"},
        {"Courses", "Click to add a new Course", "Select whether this Course uses a Grading Scheme"},
        {"Courses", "Archived", "Grading Schemes", "Click to add a new Course Grading Scheme",
         "Clone School Grading Scheme"},
        {"Instructors", "Instructor Profile(s)", "Archived"},
        {"Students", year, "Click to add a new student", "Click to enroll the Student to a Programme"},
        {"Classes", "Manage Classes", year, "Click to add a new class", "Click to add the Class Instructor"},
        {"Classes", "Manage Classes", "Click to add a new class", "Click to add a Course to the Class",
         "Click to select a Course"},
        {"Marks", "Manage Marks", year, "Class Instructor/Head", year},
        {"Reports", "Term Reports", "Student Term Reports", year},
        {"Reports", "Term Reports", "Class Term Reports", year},
        {"Reports", "Term Reports", "Stream Term Reports", year},
        {"Reports", "Streaming Report", year},
        {"Reports", "Class Schedule Report", year},
        {"Tools", "Options", "Marks", "Register", "Scheme of Work"},
    };
    for (const auto& way : ways) {
        for (const std::string& step : way) {
            // A step equal to "Year" picks 2026 in a box, and the others are clicked. One way can
            // hold "Year" twice, as under Marks, where the second page has a box of its own.
            if ((step == year ? user.choose(year, "2026") : user.click(step)).messageOpen()) {
                EXPECT_THAT(user.lastMessage().text, StartsWith("There doesn't seem to be any classes"))
                    << PrintToString(way);
            }
        }
        // Without this the next way would look for its first step on the page where this one
        // ended.
        steps::goHome(user);
    }
    EXPECT_THAT(user.notifications(), IsEmpty());
}

} // namespace
