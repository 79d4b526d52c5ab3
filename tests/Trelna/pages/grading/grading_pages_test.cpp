/*
 * Checks the pages that list, add, edit, clone and delete grading schemes, for the two kinds there
 * are: those of the school and those of courses. Tests of EitherKindTest run once per kind, with
 * the fixture supplying the page names, button hints and navigation that differ; the two smaller
 * fixtures hold what concerns one kind. A test usually fills the tables with store(), acts through
 * the window, and then compares both the message shown and the result of stored(). Many of them
 * change the data or stop the server at a chosen request, to see that the client neither loses a
 * change nor reports one wrongly.
 */
#include "Trelna/tables/courses.h"
#include "Trelna/tables/marks/grading.h"
#include "Trelna/tables/school.h"
#include "support/client/client_test.h"

namespace {

using Scheme = CGrading::gradingScheme;
using testing::_;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Each band holds an upper limit, a grade and points. A limit belongs to the next band, except the
// last: here F is 0-39, P is 40-69 and A is 70-100, and the tests look for these ranges on the
// pages.
const Scheme junior{L"Junior", L"40", {{{40, L"F", L"0"}, {70, L"P", L"1"}, {100, L"A", L"2"}}}};
// Without points, so pages that show this scheme must leave out the Points column.
const Scheme passFail{L"Pass or Fail", L"50", {{{50, L"Fail"}, {100, L"Pass"}}}};

const std::string pointsToggle = "Select whether this Grading Scheme uses points";
const std::string back = "Go to previous page";
const std::string singleSelection = "Check to make sure a single Grading Scheme is selected in the list";

class GradingTest : public ClientTest {
protected:
    explicit GradingTest(SchemeKind kind) : kind{kind} {}

    // Starts from the main menu, where the two kinds part: school schemes are reached through
    // Admin and School, course schemes through Courses. Both then open under the same name.
    WindowDriver& openList()
    {
        if (kind == SchemeKind::school)
            user.click("Admin").click("School");
        else
            user.click("Courses");
        return user.click("Grading Schemes");
    }

    // Inserts directly into the tables of the fixture's kind. A list that is already open doesn't
    // show the schemes until it is refreshed.
    void store(std::initializer_list<Scheme> schemes)
    {
        for (const Scheme& scheme : schemes)
            ASSERT_OK(CGrading::insertGrading(kind, scheme, error));
    }

    // Reads what the tables hold, whatever the window shows. It uses EXPECT_TRUE because a fatal
    // assertion cannot be used in a function that returns a value.
    std::vector<Scheme> stored()
    {
        std::vector<Scheme> schemes;
        EXPECT_TRUE(CGrading::readAllGradings(kind, schemes, error)) << error;
        return schemes;
    }

    // Empty points leave the points field alone, as the form has none until the points toggle is
    // on. Tests that pass points must therefore set the toggle first.
    void typeRow(int row, const std::string& limit, const std::string& grade, const std::string& points = "")
    {
        const std::string number = std::to_string(row);
        user.type("Upper limit of grade " + number, limit).type("Grade " + number, grade);
        if (!points.empty())
            user.type("Points of grade " + number, points);
    }

    // Tab leaves the field after typing, which completes the entry; callers go on to use the
    // changed rows at once.
    void setGradeCount(int count) { user.type("Number of Grades", std::to_string(count)).press("Tab"); }

    WindowDriver::Texts listed() const { return user.column("Scheme name", "Scheme information"); }

    // Must stay the first of these members: they are initialised in the order of declaration, noun
    // and listPage are chosen by kind, and the three button hints are built from noun.
    const SchemeKind kind;
    const std::string noun = kind == SchemeKind::school ? "Grading Scheme" : "Course Grading Scheme";
    const std::string listPage = kind == SchemeKind::school ? "Grading Schemes" : "Courses";
    const std::string add = "Click to add a new " + noun;
    const std::string edit = "Click to edit the selected " + noun;
    const std::string remove = "Click to delete the selected " + noun + "(s)";
};

// Takes the parameter interface alone, since GradingTest already brings in the test base class.
// GoogleTest sets the parameter before it creates the fixture, so the constructor can pass it on.
class EitherKindTest : public testing::WithParamInterface<SchemeKind>, public GradingTest {
protected:
    EitherKindTest() : GradingTest{GetParam()} {}
};

// The last argument names the runs, so that a failure reads School or Course instead of an index.
INSTANTIATE_TEST_SUITE_P(Grading, EitherKindTest, testing::Values(SchemeKind::school, SchemeKind::course),
                         [](const auto& info) { return info.param == SchemeKind::school ? "School" : "Course"; });

TEST_P(EitherKindTest, AddsASchemeAndKeepsItsBandsForTheNext)
{
    openList().click(add);
    EXPECT_EQ(user.page(), "New " + noun);
    // A new form starts with six grades and without points.
    EXPECT_TRUE(user.shows("Grade 6"));
    EXPECT_FALSE(user.shows("Grade 7") || user.shows("Points"));

    // The fields drop characters that they don't take: the name becomes "Junior" and the pass mark
    // "40", and the "F$" typed below becomes "F". The comparison with junior further down depends
    // on it.
    user.type("Scheme name", "Jun/ior").type("Pass Mark", "4o0").toggle(pointsToggle, true);
    typeRow(1, "40", "F$", "0");
    typeRow(2, "70", "P", "1");
    typeRow(3, "100", "A", "2");
    // A limit of 7 after one of 100 doesn't rise. With a fourth row in use, the third is not the
    // last, so it reads 70-99.
    typeRow(4, "7", "Hidden", "9");
    EXPECT_TRUE(user.shows("70-99"));
    user.click("Save");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Saving Grading Scheme Failed", "One of the upper limits is not valid. Please correct it."));

    // Cutting the form to three grades takes the fourth row out of the scheme. The third is now
    // the last, its range includes 100, and the scheme can be saved.
    setGradeCount(3);
    EXPECT_TRUE(user.shows("70-100"));
    user.click("Save");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Grading Scheme Saved", "The Grading Scheme has been saved successfully!"));
    EXPECT_EQ(user.page(), listPage);
    EXPECT_THAT(listed(), ElementsAre("Junior"));
    EXPECT_THAT(stored(), ElementsAre(junior));

    // The name starts empty again. A name that is already in the list is refused and the form
    // stays open, as the next name is typed into it.
    user.click(add);
    EXPECT_EQ(user.text("Scheme name"), "");
    user.type("Scheme name", "Junior").click("Save");
    EXPECT_THAT(user.lastMessage(), isMessage("Saving Grading Scheme Failed",
                                              "A Grading Scheme Junior exists already: please enter another name"));

    // Another user stores a scheme of the name that this form holds, after it opened.
    ASSERT_OK(CGrading::insertGrading(GetParam(), {.id = L"Senior", .passMark = L"50"}, error));
    user.type("Scheme name", "Senior").click("Save");
    EXPECT_THAT(user.lastMessage(), isMessage("Saving Grading Scheme Failed",
                                              "The Grading Scheme Senior was stored by another user meanwhile"));
    // A name taken since the form opened is refused as well, but this time the client returns to
    // the list, which now has the other user's scheme.
    EXPECT_EQ(user.page(), listPage);
    EXPECT_THAT(listed(), ElementsAre("Junior", "Senior"));
    // The bands typed for Junior are still there in the next new form, even after the two
    // refusals.
    EXPECT_EQ(user.click(add).text("Grade 3"), "A");
}

TEST_P(EitherKindTest, ASchemeSentAgainAfterItsReplyWasLostIsSavedOnce)
{
    store({passFail});
    openList().click(add);
    user.type("Scheme name", "Junior").type("Pass Mark", "40").toggle(pointsToggle, true);
    typeRow(1, "40", "F", "0");
    typeRow(2, "70", "P", "1");
    typeRow(3, "100", "A", "2");
    setGradeCount(3);
    const std::string table = kind == SchemeKind::school ? "Grading05" : "CoursesGrading01";
    // The insert reaches the table but its answer doesn't reach the client, which cannot know
    // whether the scheme was stored and must say so.
    loseTheReplyTo("INSERT ON " + table, [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Grading Scheme: No Reply from the Server");
    });
    // The second Save finds the scheme of the first and reports success, where a plain check of
    // the name would call it a duplicate.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Grading Scheme Saved", "The Grading Scheme has been saved successfully!"));
    EXPECT_EQ(user.page(), listPage);
    // Schemes come in the order in which they were stored, not by name.
    EXPECT_THAT(listed(), ElementsAre("Pass or Fail", "Junior"));
    EXPECT_THAT(stored(), ElementsAre(passFail, junior));

    // An edit whose reply is lost is stored, and the Save sent again is told so: it meets its own change.
    user.select("Pass or Fail").click(edit).type("Upper limit of grade 1", "45").type("Pass Mark", "45");
    loseTheReplyTo("UPDATE ON " + table, [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Grading Scheme: No Reply from the Server");
    });
    EXPECT_EQ(user.click("Save").lastMessage().title, "Grading Scheme Updated");
    // The edit is in the table once, with the new limit and pass mark, and the other scheme is
    // untouched.
    EXPECT_THAT(stored(), ElementsAre(Scheme{passFail.id, L"45", {{{45, L"Fail"}, {100, L"Pass"}}}}, junior));
}

/// The server goes just after it stored the scheme, before the list or the scheme is read again.
TEST_P(EitherKindTest, ASaveStoredBeforeTheServerWentIsToldSaved)
{
    store({passFail});
    const std::string table = kind == SchemeKind::school ? "Grading05" : "CoursesGrading01";
    const auto toldSaved = [](const std::string& title, const std::string& text) {
        return isMessage(title, testing::AllOf(testing::StartsWith(text), HasSubstr("could not read it back"),
                                               HasSubstr("Trelna cannot reach the server at")));
    };
    openList().click(add);
    user.type("Scheme name", "Two").type("Pass Mark", "40");
    typeRow(1, "40", "F");
    typeRow(2, "100", "P");
    setGradeCount(2);
    // The match is on a read of the table, which follows the insert, so the server stops with the
    // scheme already stored. The message must tell of the success first and of the failed reading
    // after it.
    beforeTheRequestWith("from " + table, [&] { server.stop(); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                toldSaved("Grading Scheme Saved", "The Grading Scheme has been saved successfully!"));
    server.start();

    user.select("Pass or Fail").click(edit).type("Pass Mark", "45");
    // The same for an edit: the update has gone through when the scheme is read again.
    beforeTheRequestWith("SELECT * from " + table, [&] { server.stop(); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                toldSaved("Grading Scheme Updated", "The grading scheme has been updated successfully!"));
    server.start();
    EXPECT_THAT(stored(), ElementsAre(Scheme{passFail.id, L"45", passFail.bands},
                                      Scheme{L"Two", L"40", {{{40, L"F"}, {100, L"P"}}}}));
}

/// The delete is stored; the list, read again after it, finds the server gone.
TEST_P(EitherKindTest, ADeleteStoredBeforeTheServerWentIsToldSo)
{
    store({passFail});
    ASSERT_OK(CCourse::insertCourse({L"Art", L"ART"}, error)); // graded by no scheme of its own
    openList().select("Pass or Fail").click(remove);
    // Armed while the question is open, so that the DELETE sent by Yes is the request after which
    // the server stops.
    stopTheServerAfterTheRequestWith("DELETE");
    EXPECT_THAT(
        user.click("Yes").lastMessage(),
        isMessage("Grading Scheme Deleted",
                  testing::AllOf(testing::StartsWith("The Grading Scheme has been deleted successfully!"),
                                 HasSubstr("could not read it back"), HasSubstr("Trelna cannot reach the server at"))));
    server.start();
    EXPECT_THAT(stored(), testing::IsEmpty());
}

TEST_P(EitherKindTest, TabRunsThroughTheGradesInTheirOrder)
{
    openList().click(add);
    // Ten grades are more than the six that the form opens with, so the rows added later must take
    // their place in the tab order too.
    setGradeCount(10);
    for (int row = 1; row < 10; ++row) {
        user.type("Grade " + std::to_string(row), "A").press("Tab");
        EXPECT_TRUE(user.focused("Upper limit of grade " + std::to_string(row + 1))) << row;
    }
}

TEST_P(EitherKindTest, EditsASchemeOnceTheServerIsBack)
{
    store({junior, passFail});
    openList().select("Junior").click(edit);
    EXPECT_TRUE(user.isOn(pointsToggle));
    EXPECT_TRUE(user.shows("70-100"));

    // Leaves the first editor without saving and opens another scheme from the context menu.
    // Nothing of Junior may remain: no points and no third grade.
    user.click(back).rightClick("Pass or Fail").click("Edit Scheme");
    EXPECT_EQ(user.page(), "Edit " + noun);
    EXPECT_FALSE(user.isOn(pointsToggle) || user.shows("Grade 3"));
    user.type("Upper limit of grade 1", "45").type("Pass Mark", "45");

    // A Save that fails for want of a server must keep the form and what was typed, since the next
    // Save, sent without typing again, stores 45 for both.
    server.stop();
    user.click("Save");
    EXPECT_THAT(user.lastMessage(), isMessage("Saving Grading Scheme Failed", _));
    server.start();
    user.click("Save");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Grading Scheme Updated", "The grading scheme has been updated successfully!"));
    EXPECT_THAT(stored(), ElementsAre(junior, Scheme{passFail.id, L"45", {{{45, L"Fail"}, {100, L"Pass"}}}}));
    EXPECT_EQ(user.page(), listPage);
    EXPECT_TRUE(user.shows("45-100"));
}

/// Each band and the pass mark are parts of their own: an edit keeps another user's change of a part that it left.
TEST_P(EitherKindTest, AnEditOfASchemeThatAnotherUserChangedMeanwhileIsSavedOnlyAgainKnowingTheirs)
{
    store({junior, passFail});
    openList().select("Pass or Fail").click(edit);
    user.type("Upper limit of grade 1", "45");
    // Names in the two tables differ by this prefix: Grading05 with GradingID and GradingInfo01,
    // or CoursesGrading01 with CoursesGradingID and CoursesGradingInfo01.
    const std::string base = kind == SchemeKind::school ? "Grading" : "CoursesGrading";
    const auto anotherUserSets = [&](const std::string& values, const std::string& scheme = "Pass or Fail") {
        server.sql("UPDATE " + base + (kind == SchemeKind::school ? "05" : "01") + " SET " + values + " WHERE " + base +
                   "ID = '" + scheme + "'");
    };
    anotherUserSets("PassMark = '55'");
    EXPECT_EQ(user.click("Save").lastMessage().title, "Grading Scheme Updated");
    // Both changes survive: the limit of 45 typed here and the pass mark of 55 set by the other
    // user, a part that this editor left alone.
    EXPECT_THAT(stored(), ElementsAre(junior, Scheme{passFail.id, L"55", {{{45, L"Fail"}, {100, L"Pass"}}}}));

    // Both change the first grade and the pass mark: both are named at once, as the editor shows them.
    user.rightClick("Pass or Fail").click("Edit Scheme").type("Upper limit of grade 1", "40").type("Pass Mark", "40");
    // A band is stored as one text, with limit, grade and points separated by "$"; the points are
    // empty here.
    anotherUserSets(base + "Info01 = '50$Fail$', PassMark = '50'");
    EXPECT_THAT(
        user.click("Save").lastMessage(),
        isMessage("Saving Grading Scheme Failed",
                  "The Pass Mark of the Grading Scheme Pass or Fail was changed by another user meanwhile to "
                  "\"50\". Nothing is saved: Save again to store what you typed.\nThe Grade 1 of the Grading "
                  "Scheme Pass or Fail was changed by another user meanwhile to \"Max 50, Grade Fail\". Nothing "
                  "is saved: Save again to store what you typed."));
    // The refusal leaves the typed 40 in the editor, while the table keeps the other user's 50 for
    // both parts.
    EXPECT_EQ(user.text("Upper limit of grade 1"), "40");
    EXPECT_THAT(stored(), ElementsAre(junior, Scheme{passFail.id, L"50", passFail.bands}));

    // Saved again, knowing theirs: the scheme as typed here.
    EXPECT_EQ(user.click("Save").lastMessage().title, "Grading Scheme Updated");
    EXPECT_THAT(stored(), ElementsAre(junior, Scheme{passFail.id, L"40", {{{40, L"Fail"}, {100, L"Pass"}}}}));

    // Where the other user made the same change, it is saved.
    user.rightClick("Pass or Fail").click("Edit Scheme").type("Upper limit of grade 1", "45");
    // The other user also sets 45, so there is nothing to choose between and no question is asked.
    anotherUserSets(base + "Info01 = '45$Fail$'");
    EXPECT_EQ(user.click("Save").lastMessage().title, "Grading Scheme Updated");
    EXPECT_THAT(stored(), ElementsAre(junior, Scheme{passFail.id, L"40", {{{45, L"Fail"}, {100, L"Pass"}}}}));
}

/// The limits must rise on the scheme as it will be stored, with the bands that another user changed meanwhile.
TEST_P(EitherKindTest, AnEditWhoseGradesNoLongerRiseWithAnotherUsersIsNotStored)
{
    store({junior});
    openList().select("Junior").click(edit);
    user.type("Upper limit of grade 2", "80");
    const std::string table = kind == SchemeKind::school ? "Grading05" : "CoursesGrading01";
    const std::string info = kind == SchemeKind::school ? "GradingInfo01" : "CoursesGradingInfo01";
    // The change arrives just before the update, when the form has already accepted its own limits
    // of 40, 80 and 100. Joined with the other user's first band they would be 85, 80 and 100,
    // which don't rise.
    beforeTheRequestWith("UPDATE " + table, [&] { server.sql("UPDATE " + table + " SET " + info + " = '85$F$0'"); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Grading Scheme Failed",
                          "The Grade 1 of the Grading Scheme Junior was changed by another user meanwhile to \"Max 85, "
                          "Grade F, Points 0\".\nTaken with your changes: A higher grade cannot have an upper limit "
                          "that is lower or equal to that of a lower grade. Nothing is saved: Save again to store what "
                          "you typed."));
    EXPECT_EQ(user.page(), "Edit " + noun);
    const auto bands = [](int first, int second) {
        return Scheme{L"Junior", L"40", {{{first, L"F", L"0"}, {second, L"P", L"1"}, {100, L"A", L"2"}}}};
    };
    // Only the other user's 85 is in the table; the 80 typed here was not stored, not even in
    // part.
    EXPECT_THAT(stored(), ElementsAre(bands(85, 70)));

    // Saved again, knowing theirs: the bands as typed here.
    EXPECT_EQ(user.click("Save").lastMessage().title, "Grading Scheme Updated");
    // The second Save writes the whole form, so the first limit goes back from 85 to 40 although
    // it was never typed here.
    EXPECT_THAT(stored(), ElementsAre(bands(40, 80)));
}

TEST_P(EitherKindTest, ASchemeWithoutAFirstGradeCannotBeSavedAsItIs)
{
    // The tables accept a scheme whose first grade is empty, so the editor has to cope with one.
    store({{L"Broken", L"50", {{{50, L""}, {100, L"Pass"}}}}});
    openList().select("Broken").click(edit);
    EXPECT_FALSE(user.shows("Grade 1"));
    user.click("Save");
    EXPECT_EQ(user.lastMessage().text, "One of the grades is not valid. Please correct it.");
    // Asking for three grades brings the rows into view, and the second band's grade was not lost.
    setGradeCount(3);
    EXPECT_EQ(user.text("Grade 2"), "Pass");
}

TEST_P(EitherKindTest, ShowsTheOneSelectedScheme)
{
    store({junior, passFail});
    openList();
    // With no scheme selected, the page shows no details.
    EXPECT_FALSE(user.shows("Pass Mark") || user.shows("Grade"));
    user.select("Junior");
    EXPECT_EQ(user.text("Pass Mark"), "40");
    EXPECT_TRUE(user.shows("40-69") && user.shows("P") && user.shows("Points"));
    user.select("Pass or Fail");
    EXPECT_TRUE(user.shows("50-100"));
    EXPECT_FALSE(user.shows("70-100") || user.shows("Points"));

    // Details belong to a single scheme, so selecting two closes those shown and says why.
    user.selectRows({"Junior", "Pass or Fail"});
    EXPECT_THAT(user.lastMessage(), isMessage("Retrieving Grading Scheme Failed", singleSelection));
    EXPECT_FALSE(user.shows("Pass Mark"));

    // With this setting a plain selection no longer opens the details; a double click does.
    state().doubleClickForSettings = true;
    user.select("Junior");
    EXPECT_FALSE(user.shows("Pass Mark"));
    user.doubleClick("Junior");
    EXPECT_TRUE(user.shows("40-69"));
}

TEST_P(EitherKindTest, ReportsOnlyTheDeletionsThatHappened)
{
    // The last three have neither bands nor uses, so they can be deleted. Junior and Pass or Fail
    // are put to use below, once for each kind, so that the same steps serve both runs.
    store({junior, passFail, {L"Old"}, {L"Older"}, {L"Oldest"}});
    ASSERT_OK(CSchool::addStream(L"Form 1", junior.id, error));
    ASSERT_OK(CSchool::addProgramme(L"Evening", L"EV", passFail.id, error));
    ASSERT_OK(CCourse::insertCourse({L"Art", L"ART", junior.id}, error));
    ASSERT_OK(CCourse::insertCourse({L"Music", L"MUS", passFail.id}, error));

    openList().select("Junior").click(remove).click("Yes");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Deleting Grading Scheme Failed",
                          std::string{"The Grading Scheme is currently being used by "} +
                              (kind == SchemeKind::school ? "0 Programmes and 1 Stream" : "1 Course")));
    // The refused delete leaves the scheme selected with its details open.
    EXPECT_TRUE(user.shows("40-69"));

    // Both are in use, and meanwhile another client deletes a third.
    state().doubleClickForSettings = true;
    // Yes deletes neither of the two, yet the table is one row shorter because of the other
    // client. The missing Oldest must not be reported as a success of this delete.
    user.selectRows({"Junior", "Pass or Fail"}).click(remove);
    ASSERT_OK(CGrading::deleteGrading(kind, L"Oldest", error));
    user.click("Yes");
    EXPECT_FALSE(user.messageOpen());

    // Of these three only Old and Older can go. The message speaks of what was deleted, and Junior
    // stays in the list.
    user.selectRows({"Junior", "Old", "Older"}).click(remove);
    EXPECT_THAT(user.lastMessage(),
                isMessage("Delete Grading Scheme", "Are you sure you would like to delete the Grading Schemes?"));
    user.click("Yes");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Grading Schemes Deleted", "The Grading Schemes have been deleted successfully!"));
    EXPECT_THAT(listed(), ElementsAre("Junior", "Pass or Fail"));
    EXPECT_THAT(stored(), ElementsAre(junior, passFail));
    EXPECT_FALSE(user.shows("Pass Mark"));
}

TEST_P(EitherKindTest, ASchemeThatIsTakenJustBeforeItsDeleteStays)
{
    store({junior});
    // Hides the fixture's own member of this name for the rest of the test.
    const bool school = kind == SchemeKind::school;
    // Another client grades a stream or a course by it after this one found it unused, as the delete goes out.
    beforeTheRequestWith(school ? "DELETE FROM Grading05" : "DELETE FROM CoursesGrading01", [&] {
        require(school ? CSchool::addStream(L"Form 1", junior.id, error)
                       : CCourse::insertCourse({L"Art", L"ART", junior.id}, error),
                error);
    });
    openList().select("Junior").click(remove).click("Yes");
    EXPECT_THAT(user.lastMessage(), isMessage("Deleting Grading Scheme Failed",
                                              std::string{"The Grading Scheme is currently being used by "} +
                                                  (school ? "0 Programmes and 1 Stream" : "1 Course")));
    // The use is found even though it began after the client's own check, so no stream or course
    // is left with a scheme that is gone.
    EXPECT_THAT(stored(), ElementsAre(junior));
}

TEST_P(EitherKindTest, AnInstructorMayOnlyLook)
{
    store({junior});
    // The registrar's menu comes first for comparison: it shows that the empty menu below is due
    // to the role and not to the page.
    signIn(SampleSchool::registrar);
    openList().rightClick("Junior");
    EXPECT_THAT(user.menuItems(), ElementsAre("Edit Scheme", "Delete Scheme"));

    signIn(SampleSchool::instructor);
    openList().rightClick("Junior");
    EXPECT_THAT(user.menuItems(), IsEmpty());
    EXPECT_FALSE(user.shows(add) || user.shows(edit) || user.shows(remove));
    // Looking is still allowed: the right click selects the scheme and its details open.
    EXPECT_TRUE(user.shows("40-69"));
}

class SchoolSchemesTest : public GradingTest {
protected:
    SchoolSchemesTest() : GradingTest{SchemeKind::school} {}
};

TEST_F(SchoolSchemesTest, RefusesTheSeparatorInAName)
{
    // Pasted, not typed, so that the whole text arrives at once. The "$" separates the parts of a
    // stored band.
    openList().click(add).paste("Scheme name", "US$ Scheme");
    EXPECT_THAT(user.text("Scheme name"), testing::Not(HasSubstr("$")));
}

TEST_F(SchoolSchemesTest, RefreshesAndKeepsItsRowsWhenThatFails)
{
    // Nothing is selected yet, as the list is still empty, so the button asks for a selection
    // instead of opening the question.
    openList().click(remove);
    EXPECT_EQ(user.lastMessage().text, "Check to make sure at least one Grading Scheme is selected in the list");
    store({junior});
    user.click("Refresh this page").select("Junior");

    server.stop();
    user.click("Refresh this page");
    EXPECT_THAT(user.lastMessage(), isMessage("Fetching Grading Schemes Failed", _));
    // A failed refresh keeps the rows that were read before, so the user doesn't face an empty
    // list, but it closes the details.
    EXPECT_THAT(listed(), ElementsAre("Junior"));
    EXPECT_FALSE(user.shows("Pass Mark"));

    // Junior is still selected, so the delete gets as far as the question and then fails at the
    // server.
    user.click(remove).click("Yes");
    EXPECT_THAT(user.lastMessage(), isMessage("Deleting Grading Scheme Failed", _));
    // Opening the list anew has no earlier rows to fall back on, so the client doesn't go to the
    // page at all.
    user.click(back).click("Grading Schemes");
    EXPECT_THAT(user.lastMessage(), isMessage("Fetching Grading Schemes Failed", _));
    EXPECT_NE(user.page(), listPage);
}

class CourseSchemesTest : public GradingTest {
protected:
    CourseSchemesTest() : GradingTest{SchemeKind::course} {}
};

TEST_F(CourseSchemesTest, ClonesASchoolScheme)
{
    // Stored as school schemes, in the other table, which is why the list of course schemes still
    // counts none.
    for (const Scheme& scheme : {junior, passFail})
        ASSERT_OK(CGrading::insertGrading(SchemeKind::school, scheme, error));
    state().doubleClickForSettings = true;
    openList();
    EXPECT_TRUE(user.shows("0 schemes"));
    user.click(add).type("Scheme name", "Mine").click("Clone School Grading Scheme");

    // Deleted while the list to clone from is open, so that the client offers a scheme that is no
    // longer there. The failure must leave the name typed in the form.
    ASSERT_OK(CGrading::deleteGrading(SchemeKind::school, passFail.id, error));
    user.rightClick("Pass or Fail").click("Clone Scheme");
    EXPECT_THAT(user.lastMessage(), isMessage("Cloning Grading Scheme Failed", _));
    EXPECT_EQ(user.text("Scheme name"), "Mine");

    user.click("Clone School Grading Scheme").rightClick("Junior").click("View Scheme");
    EXPECT_TRUE(user.shows("40-69"));
    // A clone replaces the name as well as the bands: "Mine" is gone, and what is stored below
    // equals junior, name included.
    user.rightClick("Junior").click("Clone Scheme");
    EXPECT_EQ(user.page(), "New Course Grading Scheme");
    EXPECT_TRUE(user.shows("70-100"));
    user.click("Save");
    EXPECT_EQ(user.lastMessage().title, "Grading Scheme Saved");
    EXPECT_THAT(stored(), ElementsAre(junior));
    EXPECT_EQ(user.page(), "Courses");
    EXPECT_TRUE(user.shows("1 scheme"));
}

TEST_F(CourseSchemesTest, LeadsToTheActiveCoursesOfAScheme)
{
    store({junior});
    ASSERT_OK(CCourse::insertCourse({L"Art", L"ART", junior.id}, error));
    ASSERT_OK(CCourse::insertCourse({L"Latin", L"LAT", junior.id}, error));
    ASSERT_OK(CCourse::insertCourse({L"Music", L"MUS"}, error));
    // Latin uses the scheme but is archived, and Music has no scheme, so Art is the only course to
    // be listed.
    ASSERT_OK(CCourse::setCourseArchived(L"LAT", true, error));

    // With no scheme selected, this button does nothing on the courses page, whereas the school
    // page shows a message.
    openList().click(remove);
    EXPECT_FALSE(user.messageOpen());
    user.select("Junior").select("Art (ART)");
    EXPECT_THAT(user.column("Course", "Courses Using Scheme"), ElementsAre("Art (ART)"));
    user.doubleClick("Art (ART)");
    EXPECT_EQ(user.page(), "View Course");
    EXPECT_EQ(user.text("Course ID"), "ART");
    // Going back finds the scheme's courses still listed, so Art can be reached again without
    // selecting Junior.
    user.click(back).rightClick("Art (ART)").click("View Course");
    EXPECT_EQ(user.page(), "View Course");
}

} // namespace
