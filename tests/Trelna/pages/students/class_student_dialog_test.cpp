/*
 * Runs the dialog that adds a new student to a class, and checks which students it accepts, what
 * it returns and what it remembers for its next opening. The fixture replaces the usual client
 * window with a small one whose single button opens the dialog and keeps the returned student in a
 * member. The tests fill in the form through the shared student helpers and compare that member
 * with the stored row.
 */
#include "Trelna/pages/entry_points.h"
#include "students_fixture.h"

namespace {

/// The dialog over a window of its own, for a class of 2026 in the programme Craft.
class ClassStudentDialogTest : public StudentsFixture {
protected:
    ClassStudentDialogTest()
    {
        user.stop();
        user.start([this] {
            constexpr int add = 1;
            // Each press of the button assigns the dialog's return value, so a dialog that is
            // abandoned also clears the student left by the one before.
            const auto procedure = [this](wux_raw& window, int, void*) {
                result = newClassStudent(window, 2026, L"Craft (C)");
            };
            wux_raw window{{.title = L"Class", .procedure = procedure, .state = &state()}};
            window.addButton(L"Class", {.id = add, .rect = wux::Rect::at(20, 50, 100, 30), .caption = L"Add"});
            window.create();
        });
        state().autoGenerateIds = false;
        user.click("Add");
    }

    // The window's procedure captures this fixture and writes to result, so the window is stopped
    // here, before the members are destroyed.
    ~ClassStudentDialogTest() override { user.stop(); }

    std::optional<CStudent::student> result;
};

TEST_F(ClassStudentDialogTest, SavesOnlyAStudentWhoFitsTheClass)
{
    // The dialog proposes an ID although autoGenerateIds is off.
    EXPECT_THAT(user.text("Student ID"), testing::StartsWith("ST-"));
    typeStudent("S1");
    choosePhoto('a');
    EXPECT_THAT(enrol("Arts (A)").click("Save").lastMessage(),
                isMessage("Saving Student Failed", "The Student must be enrolled to the Class Programme"));
    // An enrolment from 2024 to 2025 is in the right programme but ends before the class year.
    EXPECT_EQ(enrol("Craft (C)", 2024, 2025).click("Save").lastMessage().text,
              "The Student's enrollment must contain the Class Year of 2026.");

    user.rightClick("Craft (C)").click("Edit Enrollment");
    EXPECT_EQ(user.text("Start Date"), "05-Jan-2024");
    // The first day of 2026 is enough: the enrolment has to reach into the class year, not cover
    // it.
    user.pickDate("End Date", {1, 1, 2026}).click("Save");
    server.stop();
    EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Student Failed");
    server.start();
    // The title of the small window shows that the dialog has closed after the successful Save.
    EXPECT_EQ(user.click("Save").title(), "Class");
    EXPECT_EQ(result, stored(L"S1"));
    EXPECT_NE(storedPhoto(L"S1"), "");

    // The next dialog starts with the enrolments that were saved, not with those that were abandoned.
    EXPECT_THAT(user.click("Add").column("End Date"), ElementsAre("04-Dec-2027", "01-Jan-2026"));
    EXPECT_FALSE(showsPhoto());
    enrol("Drama (D)").closeWindow();
    EXPECT_FALSE(result);
    EXPECT_EQ(user.click("Add").rows().size(), 2u);
}

TEST_F(ClassStudentDialogTest, ListsAProgrammeOnceAndRefusesAFourth)
{
    // The programme of the class is preselected.
    EXPECT_EQ(user.click("Click to enroll the Student to a Programme").text("Programme"), "Craft (C)");
    user.closeWindow();
    // Arts is enrolled in twice but listed once, so these four calls fill three places, and it
    // takes Drama to exceed the maximum.
    for (const char* programme : {"Arts (A)", "Arts (A)", "Business (B)", "Craft (C)"})
        EXPECT_EQ(enrol(programme).title(), "New Class Student");
    EXPECT_THAT(
        enrol("Drama (D)").lastMessage(),
        isMessage("Adding Enrollment Failed", "A maximum of 3 (three) enrollments per-student currently permitted"));
    EXPECT_THAT(user.closeWindow().column("Programme"), ElementsAre("Arts (A)", "Business (B)", "Craft (C)"));

    EXPECT_FALSE(user.click("Click to delete the selected Enrollment(s)").messageOpen());
    EXPECT_THAT(user.click("Click to edit the selected Enrollment").lastMessage(),
                isMessage("Editing Enrollment Failed", "Please select a single entry"));
}

} // namespace
