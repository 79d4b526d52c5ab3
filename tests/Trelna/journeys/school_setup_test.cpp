/*
 * Sets up a school through the client, restarts client and server, and then signs in with four
 * accounts to compare what each position gets to see. The accounts and details at the top are used
 * both to enter the data and to check it. The first account is created by the client's first start
 * and the others by that administrator. Each check starts from the home page and returns to it, so
 * that the next can follow.
 */
#include "setup_steps.h"
#include "support/client/starting_test.h"

using testing::_;
using testing::ElementsAre;
using testing::UnorderedElementsAre;
using Texts = WindowDriver::Texts;

namespace {

constexpr const char* back = "Go to previous page";

// Labels and texts are typed in as they stand and later read back by the same labels. Quotes,
// accents and a plus sign must come through unchanged.
const steps::Fields schoolDetails{
    {"Email", "office@hill.example"},  {"Website", "hill.example"}, {"Physical Address", "1 Zoë's Way"},
    {"Postal Address", "Box 7, Łódź"}, {"Phone 1", "+263 4-1"},     {"Phone 2", "+263 4-2"}};
const steps::Instructor teacher{"T1", "Ms.", "Ada", "Banda"};

/// The whole client, from its first start, against a database that has nothing but the school's name.
class SchoolSetupTest : public StartingTest {
protected:
    void setUpSchool();

    // Each looks at its pages as the user of that position, and returns to the home page.
    void checkSchool(const std::string& position);
    void checkTerms(const std::string& position);
    // This one takes the whole account, because the page shows a user's own name and instructor
    // besides the position.
    void checkUsers(const steps::Account& account);
    void checkCourses(const std::string& position);

    /// The tools that add, edit and delete are there for all but an Instructor.
    void checkTools(const std::string& position, const std::string& noun)
    {
        // The noun has to be spelt as in the tips of the page's tools, including "term/semester".
        for (const auto& tool : {"Click to add a new " + noun, "Click to edit the selected " + noun,
                                 "Click to delete the selected " + noun + "(s)"})
            EXPECT_EQ(user.shows(tool), position != "Instructor") << tool;
    }

    // The administrator has to be first, since setUpSchool treats the front of the list as the
    // account from the first start. The last one is tied to the teacher, and the others have no
    // instructor.
    const std::vector<steps::Account> accounts{{"admin", "Administrator", password},
                                               {"moyo", "Head", "quiet-heron-atlas"},
                                               {"o'neil", "Registrar", "copper-fjord-tulip"},
                                               {"banda", "Instructor", "velvet-anchor-prism", teacher.displayName()}};
};

void SchoolSetupTest::setUpSchool()
{
    steps::createFirstAdministrator(start(), accounts.front().name, password);
    // Each number is where the next grade begins and 100 is included, which gives the ranges 0-39,
    // 40-69 and 70-100 that checkSchool looks for.
    steps::addGradingScheme(user, {"Junior", 40, {{40, "F", "0"}, {70, "P", "1"}, {100, "A", "2"}}});
    steps::addProgramme(user, "O-Level", "GCE-O", "Junior");
    steps::addStream(user, "Form 1", "Junior");
    steps::describeSchool(user, schoolDetails);
    steps::addTerm(user, "Term 1", {12, 1, 2026}, {3, 4, 2026});
    // The teacher must be there before the accounts, one of which names her.
    steps::addInstructor(user, teacher);
    // The first account exists already, so it is left out here.
    for (const auto& account : accounts)
        if (account.name != accounts.front().name)
            steps::addUser(user, account);
    // This scheme has no points, unlike Junior, and Music below refers to it by name.
    steps::addCourseGradingScheme(user, {"Practical", 50, {{50, "Not yet"}, {100, "Achieved"}}});
    // No weights are given, so they follow from the marks: 60 of 80 makes 75% and 20 of 80 makes
    // 25%.
    steps::addCourse(user, {"Mathematics", "MATH", {{"Algebra", "60"}, {"Geometry", "20"}}});
    // These weights are typed in. The marks alone would give 66.7% and 33.3%, so checkCourses can
    // tell that 62.5 and 37.5 were kept.
    steps::addCourse(user, {"Music", "MUS", {{"Theory", "80", "62.5"}, {"Recital", "40", "37.5"}}, "Practical"});
}

void SchoolSetupTest::checkSchool(const std::string& position)
{
    user.click("Admin").click("School");
    for (const auto& [label, text] : schoolDetails)
        EXPECT_EQ(user.text(label), text);
    EXPECT_EQ(user.text("School logo"), "picture");
    // Fewer positions may edit the school than may use the tools below: a Registrar has the tools
    // but no Edit.
    EXPECT_EQ(user.shows("Edit"), position == "Administrator" || position == "Head");

    EXPECT_EQ(user.click("Grading Schemes").select("Junior").text("Pass Mark"), "40");
    for (const char* cell : {"0-39", "F", "40-69", "P", "70-100", "A", "Points"})
        EXPECT_TRUE(user.shows(cell)) << cell;
    checkTools(position, "Grading Scheme");

    // From here the way leads back to the school's page before each further list, since all three
    // are opened from there.
    EXPECT_THAT(user.click(back).click("Programmes").rows(), ElementsAre(Texts{"1", "O-Level", "GCE-O", "Junior"}));
    checkTools(position, "Programme");

    EXPECT_THAT(user.click(back).click("Streams").rows(), ElementsAre(Texts{"1", "Form 1", "Junior"}));
    checkTools(position, "Stream");
    // The tool is looked for with a stream selected, and follows the same rule as the others.
    EXPECT_EQ(user.select("Form 1").shows("Click to add Head Auto-fill Comments"), position != "Instructor");
    steps::goHome(user);
}

void SchoolSetupTest::checkTerms(const std::string& position)
{
    EXPECT_THAT(user.click("Admin").click("Terms").choose("Year", "2026").rows(),
                ElementsAre(Texts{"1", "2026 Term 1", "12-Jan-2026", "03-Apr-2026"}));
    checkTools(position, "term/semester");
    steps::goHome(user);
}

void SchoolSetupTest::checkUsers(const steps::Account& account)
{
    user.click("Admin").click("Users");
    EXPECT_TRUE(user.shows(account.name) && user.shows(account.position));
    // This is empty for an account without an instructor, and must then be empty on the page as
    // well.
    EXPECT_EQ(user.text("Instructor Credentials"), account.instructor);
    // An administrator gets the list of all four users, in whatever order. The others see neither
    // the first administrator nor the tool for adding users.
    if (account.position == "Administrator")
        EXPECT_THAT(user.rows(),
                    UnorderedElementsAre(ElementsAre(_, "admin", "Administrator", ""),
                                         ElementsAre(_, "moyo", "Head", ""), ElementsAre(_, "o'neil", "Registrar", ""),
                                         ElementsAre(_, "banda", "Instructor", "T1")));
    else
        EXPECT_FALSE(user.shows("admin") || user.shows("Click to add a new user"));
    // The instructor's name is a link to the record, so the surname there shows that the account
    // is tied to the right person.
    if (!account.instructor.empty()) {
        EXPECT_EQ(user.click(account.instructor).text("Surname"), teacher.surname);
    }
    steps::goHome(user);
}

void SchoolSetupTest::checkCourses(const std::string& position)
{
    const bool seesAll = position != "Instructor"; // She has no class yet, and so no course.
    user.click("Courses");
    checkTools(position, "Course");
    // The parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_EQ(user.column("Course ID", "Course ID"), (seesAll ? Texts{"MATH", "MUS"} : Texts{}));
    if (seesAll) {
        // The columns are the paper's name, what it is out of, and its weight.
        EXPECT_THAT(user.select("MATH").rows("Paper Name"),
                    ElementsAre(Texts{"Algebra", "60.0", "75.0"}, Texts{"Geometry", "20.0", "25.0"}));
    }

    EXPECT_EQ(user.click("Grading Schemes").select("Practical").text("Pass Mark"), "50");
    // Here the last range starts at the pass mark, and without points in the scheme no column for
    // them may appear.
    EXPECT_TRUE(user.shows("50-100") && user.shows("Achieved") && !user.shows("Points"));
    checkTools(position, "Course Grading Scheme");
    // The scheme lists the courses that use it. An Instructor sees the name there too, but opening
    // it must end in a refusal, while the others get the papers.
    user.doubleClick("Music (MUS)");
    if (seesAll)
        EXPECT_THAT(user.rows(), ElementsAre(Texts{"Theory", "80.0", "62.5"}, Texts{"Recital", "40.0", "37.5"}));
    else
        EXPECT_EQ(user.lastMessage().text, "Your clearance level does not permit access to this feature");
    steps::goHome(user);
}

TEST_F(SchoolSetupTest, AllOfItSurvivesARestartAndEachClearanceSeesItsShare)
{
    setUpSchool();
    // The client ends before the server, and both start anew, so what the checks find has to come
    // from the database and not from a running program.
    user.stop();
    server.stop();
    server.start();

    for (const auto& account : accounts) {
        // The checks are the same for all accounts, so a failure has to name the position it
        // belongs to.
        SCOPED_TRACE(account.position);
        steps::signIn(start(), account.name, account.password);
        checkSchool(account.position);
        checkTerms(account.position);
        checkUsers(account);
        checkCourses(account.position);
    }
}

} // namespace
