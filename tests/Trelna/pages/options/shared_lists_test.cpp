/*
 * Drives the Options page as a user would and compares what it shows with what the tables hold,
 * for comments, absence reasons and scheme of work templates. The fixture opens a tab, types into
 * an edit and clicks Add, while its store and read helpers go straight to the tables and so play
 * another user or check a write. Several tests set a hook that changes the list, refuses the write
 * or loses its reply, and the hook has to be in place before the click that sends the request.
 * What they check is that the page merges its change into the stored state, keeps the user's text
 * after a failure and stores a repeated entry once.
 */
#include "Trelna/core/executor.h"
#include "Trelna/tables/preset_lists.h"
#include "Trelna/tables/schemes_of_work.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Cells = WindowDriver::Texts;

namespace {

// These strings tell the driver which control is meant. type() fills that control, and text()
// gives its present content, such as "60 left" for the counter, not the string itself.
constexpr const char* commentEdit = "e.g. Well done!";
constexpr const char* reasonEdit = "e.g. Sick";
constexpr const char* templateEdit = "e.g. New Curriculum Template 2017";
constexpr const char* counter = "The number of characters left";

class SharedListsTest : public ClientTest {
protected:
    WindowDriver& open(const char* tab) { return user.click("Tools").click("Options").click(tab); }
    // Does not look at the outcome. The returned driver lets the caller go on to the message, the
    // rows or a column, so the same helper serves entries that are taken and entries that are
    // refused.
    WindowDriver& add(const char* edit, const std::string& text) { return user.type(edit, text).click("Add"); }

    // Reads the table and not the page, so a test can tell a list that was written from one that
    // is merely displayed.
    std::vector<std::wstring> storedComments()
    {
        std::vector<std::wstring> comments;
        require(CComments::readCommentList(state().schoolId, comments, error), error);
        return comments;
    }

    // Replaces the whole stored list, so an entry left out of the argument is gone afterwards. The
    // tests open Options beforehand, because opening it is what first inserts a new school's
    // lists.
    void storeComments(const std::vector<std::wstring>& comments)
    {
        require(CComments::updateCommentList(state().schoolId, comments, {}, error), error);
    }

    // Each template stored this way has the single field Aim with the description Why. Tests look
    // for these two words to see whether such a template is on display.
    void storeTemplate(const std::wstring& name)
    {
        require(CSchemeOfWorkTemplate::insertSchemeOfWorkTemplate(name, {.fields = {{L"Aim", L"Why"}}}, error), error);
    }
};

TEST_F(SharedListsTest, ANewSchoolGetsCommentsAndReasonsEachInItsOwnList)
{
    EXPECT_THAT(open("Marks").click("Add").lastMessage(), isMessage("Adding Comment Failed", "Please enter a comment"));
    add(commentEdit, "Výborně, it's good");
    // Differs from the first comment only in the case of its first letter and counts as another
    // text. Enter adds it just as the button does.
    user.type(commentEdit, "výborně, it's good").press("Enter");
    EXPECT_THAT(add(commentEdit, "Výborně, it's good").lastMessage(),
                isMessage("Adding Comment Failed", "The comment is already in the list"));
    EXPECT_EQ(user.text(counter), "60 left");
    EXPECT_THAT(user.rows(), ElementsAre(Cells{"1", "Výborně, it's good"}, Cells{"2", "výborně, it's good"}));

    // Of the 31 characters typed the edit keeps 30, so the counter stands at 0 and the reason read
    // back below is 30 characters long.
    EXPECT_EQ(user.click("Register").type(reasonEdit, std::string(31, 'x')).text(counter), "0 left");
    user.click("Add");
    // Sick is added only to be deleted again, which leaves the long reason alone in the list. The
    // comments read at the end must be untouched by all of this.
    add(reasonEdit, "Sick").rightClick("Sick").click("Delete Reason");
    EXPECT_THAT(user.lastMessage(), isMessage("Delete Reasons", "Are you sure you would like to delete the reason?"));
    user.click("Yes");

    std::vector<std::wstring> reasons;
    ASSERT_OK(CReason::readReasons(state().schoolId, reasons, error));
    EXPECT_THAT(reasons, ElementsAre(std::wstring(30, L'x')));
    EXPECT_THAT(storedComments(), ElementsAre(L"Výborně, it's good", L"výborně, it's good"));
}

TEST_F(SharedListsTest, KeepsWhatOthersAddMeanwhile)
{
    open("Marks");
    // The page has already loaded its list and knows nothing of these two. Writing back the page's
    // own list with Three added would lose them, so Add has to start from what is stored.
    storeComments({L"One", L"Two"});
    EXPECT_THAT(add(commentEdit, "Three").column("Comment"), ElementsAre("One", "Two", "Three"));

    // Answering No must leave Two in place; the rows expected further down depend on it.
    user.rightClick("Two").click("Delete Comment").click("No");
    user.selectRows({"One", "Three"}).rightClick("One").click("Delete Comment");
    EXPECT_EQ(user.lastMessage().text, "Are you sure you would like to delete the comments?");
    // Four arrives while the question is still open. Yes takes One and Three out of the list as it
    // is stored now, which leaves Two and Four, numbered from 1 again.
    storeComments({L"One", L"Two", L"Three", L"Four"});
    EXPECT_THAT(user.click("Yes").rows(), ElementsAre(Cells{"1", "Two"}, Cells{"2", "Four"}));
    EXPECT_THAT(storedComments(), ElementsAre(L"Two", L"Four"));
}

TEST_F(SharedListsTest, KeepsWhatOthersAddOrDeleteAsTheListIsWritten)
{
    open("Marks");
    storeComments({L"One", L"Two"});
    // The hook runs after Add was clicked and just before its UPDATE leaves, so a list read
    // earlier in the same click is already out of date. Mine must land behind Theirs instead of
    // replacing it.
    beforeTheRequestWith("UPDATE Comments01", [&] { storeComments({L"One", L"Two", L"Theirs"}); });
    EXPECT_THAT(add(commentEdit, "Mine").column("Comment"), ElementsAre("One", "Two", "Theirs", "Mine"));

    // The other user drops One and adds Later while Mine is being deleted. Taking Mine out of Two,
    // Theirs, Mine, Later gives Two, Theirs, Later; One coming back would mean that the page wrote
    // its own older list.
    beforeTheRequestWith("UPDATE Comments01", [&] { storeComments({L"Two", L"Theirs", L"Mine", L"Later"}); });
    user.rightClick("Mine").click("Delete Comment").click("Yes");
    EXPECT_THAT(user.column("Comment"), ElementsAre("Two", "Theirs", "Later"));
    EXPECT_THAT(storedComments(), ElementsAre(L"Two", L"Theirs", L"Later"));

    user.click("Register");
    // The same race for reasons, starting from an empty list: the other user's entry comes first
    // and Mine follows it.
    beforeTheRequestWith("UPDATE Reasons01",
                         [&] { require(CReason::updateReasons(state().schoolId, {L"Theirs"}, {}, error), error); });
    EXPECT_THAT(add(reasonEdit, "Mine").column("Reason"), ElementsAre("Theirs", "Mine"));
}

/// Two users open Options at once on a school that has no lists yet: the other one stores them first.
TEST_F(SharedListsTest, ListsThatAnotherUserStoredJustAsTheyWereFirstStoredAreShown)
{
    bool acted = false;
    // One request can carry several statements, so all of them are searched. An INSERT into either
    // table starts the other user's turn, whichever list the page stores first.
    setBeforeSending([&](const std::vector<std::string>& statements) {
        const bool storesAList = std::ranges::any_of(statements, [](const std::string& statement) {
            return statement.find("INSERT INTO Comments01") != statement.npos ||
                   statement.find("INSERT INTO Reasons01") != statement.npos;
        });
        if (acted || !storesAList)
            return;
        // Set before the inserts below, so that a later INSERT into these tables returns above and
        // does not start the other user's turn a second time.
        acted = true;
        // Both lists are stored in this one turn, so the page finds each of them taken, not just
        // the one whose INSERT set off the hook.
        asAnotherClient([&] {
            ASSERT_OK(CComments::insertCommentList(state().schoolId, {L"Theirs"}, error));
            ASSERT_OK(CReason::insertReasons(state().schoolId, {L"Away"}, error));
        });
    });
    open("Marks");
    // Confirms that opening the page did try to store a list. Coming second is no error to the
    // user, hence no message.
    EXPECT_TRUE(acted);
    EXPECT_FALSE(user.messageOpen()) << user.lastMessage().text;
    EXPECT_THAT(user.column("Comment"), ElementsAre("Theirs"));
    EXPECT_THAT(user.click("Register").column("Reason"), ElementsAre("Away"));
    // The list taken over from the other user is a working one: Sick is added behind Away.
    EXPECT_THAT(add(reasonEdit, "Sick").column("Reason"), ElementsAre("Away", "Sick"));
    EXPECT_THAT(storedComments(), ElementsAre(L"Theirs"));
}

TEST_F(SharedListsTest, ARefusedWriteLeavesTheListAndTheEdit)
{
    open("Marks");
    add(commentEdit, "One");
    // Names an event and a table, whereas beforeTheRequestWith looks for a piece of the
    // statement's own text, such as "UPDATE Comments01".
    refuse("UPDATE ON Comments01");
    EXPECT_THAT(add(commentEdit, "Two").lastMessage(), isMessage("Adding Comment Failed", HasSubstr("Refused")));
    EXPECT_THAT(user.rightClick("One").click("Delete Comment").click("Yes").lastMessage(),
                isMessage("Deleting Comments Failed", HasSubstr("Refused")));
    EXPECT_THAT(user.column("Comment"), ElementsAre("One"));

    stopRefusing();
    // Nothing is typed here. Add succeeds because the edit still holds Two from the refused
    // attempt, even after the failed deletion in between.
    EXPECT_THAT(user.click("Add").column("Comment"), ElementsAre("One", "Two"));
}

TEST_F(SharedListsTest, AnAddWhoseReplyWasLostIsDoneWhenPressedAgainAndStoresTheTextOnce)
{
    // Both tabs go through the same steps. Each row gives the tab, its edit, the column heading
    // that also supplies the word used in messages, and the table that the add updates.
    const struct {
        const char* tab;
        const char* edit;
        const char* column;
        const char* table;
    } tabs[]{
        {"Marks", commentEdit, "Comment", "Comments01"},
        {"Register", reasonEdit, "Reason", "Reasons01"},
    };
    open("Marks");
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.tab);
        // "Comment" becomes "comment", as the message "The comment is already in the list" has it.
        const std::string noun = toNarrow(toLower(toWide(tab.column)));
        user.click(tab.tab).type(tab.edit, "Away");
        WindowDriver::Message lost;
        // The update is carried out and only its answer is lost, so the client cannot tell whether
        // Away was stored.
        loseTheReplyTo(std::string{"UPDATE ON "} + tab.table, [&] { lost = user.click("Add").lastMessage(); });
        EXPECT_EQ(lost.title, "Adding " + std::string{tab.column} + ": No Reply from the Server");
        // The text has to stay in the edit, since pressing Add again sends it a second time.
        EXPECT_EQ(user.text(tab.edit), "Away");

        // Away is in the stored list by now. The page must take it for its own unanswered add and
        // finish without a message, clearing the edit, instead of reporting a duplicate.
        EXPECT_FALSE(user.click("Add").messageOpen());
        EXPECT_EQ(user.text(tab.edit), "");
        EXPECT_THAT(user.column(tab.column), ElementsAre("Away"));

        // Answered, the add is over: the same text once more is another one.
        EXPECT_THAT(add(tab.edit, "Away").lastMessage().text, "The " + noun + " is already in the list");
        // An add updates the row that holds the whole list, so one row is expected however often
        // Add is pressed. A text stored twice inside that row would not show here, which is why
        // both lists are read back after the loop.
        EXPECT_EQ(scalar(std::string{"SELECT count(*) FROM "} + tab.table), "1");
    }
    EXPECT_THAT(storedComments(), ElementsAre(L"Away"));
    std::vector<std::wstring> reasons;
    ASSERT_OK(CReason::readReasons(state().schoolId, reasons, error));
    EXPECT_THAT(reasons, ElementsAre(L"Away"));
}

TEST_F(SharedListsTest, AnAddAfterALostReplyOfAnotherTextIsStillRefusedWhereTheTextIsThere)
{
    open("Marks");
    user.type(commentEdit, "Mine");
    loseTheReplyTo("UPDATE ON Comments01", [&] {
        EXPECT_EQ(user.click("Add").lastMessage().title, "Adding Comment: No Reply from the Server");
    });
    // Mine, the unanswered text, is now stored together with Theirs. Only a repeat of Mine may
    // pass as the lost add; Theirs is a different text that somebody else stored, so it is refused
    // as a duplicate.
    storeComments({L"Mine", L"Theirs"});
    EXPECT_THAT(add(commentEdit, "Theirs").lastMessage(),
                isMessage("Adding Comment Failed", "The comment is already in the list"));
    EXPECT_THAT(user.column("Comment"), ElementsAre("Mine", "Theirs"));
}

TEST_F(SharedListsTest, OpensDespiteADamagedListButNotWithoutTheServer)
{
    // The first visit stores the school's lists, so that the UPDATE below has a row to damage.
    open("Marks").click("Go to previous page");
    server.sql("UPDATE Reasons01 SET ReasonList = 'damaged'");
    // An unreadable list is reported, yet the page opens. Without the server, further down, the
    // user stays on Tools instead.
    EXPECT_EQ(user.click("Options").lastMessage().title, "Reading Reasons Failed");
    EXPECT_EQ(user.page(), "Options");

    user.click("Go to previous page");
    server.stop();
    EXPECT_THAT(user.click("Options").lastMessage(),
                isMessage("Reading Comments Failed", HasSubstr("Please check that Trelna Server is running")));
    EXPECT_EQ(user.page(), "Tools");
}

TEST_F(SharedListsTest, AnInstructorOnlyLooks)
{
    storeTemplate(L"Weekly");
    open("Marks");
    add(commentEdit, "Well done");

    signIn(SampleSchool::instructor);
    EXPECT_THAT(open("Marks").column("Comment"), ElementsAre("Well done"));
    // The loop ends on Scheme of Work, the tab on which the template Weekly is right-clicked next.
    for (const char* tab : {"Marks", "Register", "Scheme of Work"})
        EXPECT_FALSE(user.click(tab).shows("Add")) << tab;
    EXPECT_THAT(user.rightClick("Weekly").menuItems(), ElementsAre("View Template"));
    EXPECT_THAT(user.click("View Template").rows("Field Name"), ElementsAre(Cells{"1", "Aim", "Why"}));
    EXPECT_THAT(user.click("Marks").rightClick("Well done").menuItems(), IsEmpty());

    signIn(SampleSchool::registrar);
    // The same page offers Add to the registrar, so it is the instructor's role that withholds it
    // and not the state of the lists.
    EXPECT_TRUE(open("Marks").shows("Add"));
}

TEST_F(SharedListsTest, ATemplateIsSavedWithItsFieldsOnceTheServerIsBack)
{
    open("Scheme of Work");
    // The brackets are not kept: the template is saved and listed as Weekly 2026.
    add(templateEdit, "Weekly (2026)").type("Template Description", "For all courses");
    // Once a template name has been accepted, Add on this tab enters fields.
    for (const std::string name : {"Aim", "Method", "Notes"})
        user.type("Field Name", name).type("Field Description", "The " + name).click("Add");
    user.rightClick("Method").click("Delete Field").click("Yes");
    // With Method deleted, Notes moves up from number 3 to 2. The matcher is used again after the
    // save, so the fields read back must equal the ones entered.
    const auto fields = ElementsAre(Cells{"1", "Aim", "The Aim"}, Cells{"2", "Notes", "The Notes"});
    EXPECT_THAT(user.rows(), fields);

    server.stop();
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Template Failed", HasSubstr("Please check that Trelna Server is running")));
    server.start();
    // Nothing is typed again, so the name, description and fields must have survived the failed
    // save. Exactly one notification follows, because the first attempt left none.
    user.click("Save");
    EXPECT_THAT(user.notifications(),
                ElementsAre(isMessage("Template Saved", "The template 'Weekly 2026' has been saved successfully!")));
    EXPECT_EQ(user.text(templateEdit), "");
    EXPECT_THAT(user.select("Weekly 2026").rows("Field Name"), fields);
    EXPECT_TRUE(user.shows("For all courses"));
}

TEST_F(SharedListsTest, ATemplateStoredJustBeforeTheServerWentIsToldSaved)
{
    storeTemplate(L"Daily");
    open("Scheme of Work");
    add(templateEdit, "Weekly").type("Template Description", "For all courses");
    user.type("Field Name", "Aim").type("Field Description", "The aim").click("Add");
    // The INSERT gets through and the server is gone for the reading that follows it. The message
    // therefore has to say both that the template is saved and that it could not be read back.
    stopTheServerAfterTheRequestWith("INSERT");
    const auto told = user.click("Save").lastMessage();
    EXPECT_EQ(told.title, "Template Saved");
    EXPECT_THAT(told.text, HasSubstr("The template 'Weekly' has been saved successfully!"));
    EXPECT_THAT(told.text, HasSubstr("could not read it back"));
    EXPECT_EQ(user.page(), "Options");
    // Counting the rows needs the server again. Daily and Weekly make two.
    server.start();
    EXPECT_EQ(rowCount("SchemeOfWorkTemplate01"), 2);
}

TEST_F(SharedListsTest, ATemplateSentAgainAfterItsReplyWasLostIsSavedOnce)
{
    storeTemplate(L"Daily");
    open("Scheme of Work");
    add(templateEdit, "Weekly").type("Template Description", "For all courses");
    user.type("Field Name", "Aim").type("Field Description", "The aim").click("Add");
    loseTheReplyTo("INSERT ON SchemeOfWorkTemplate01", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Template: No Reply from the Server");
    });
    // Sends the same template once more although the first INSERT was carried out. It must end as
    // an ordinary success, with Daily and one Weekly in the table and not a third row.
    user.click("Save");
    EXPECT_THAT(user.notifications(),
                ElementsAre(isMessage("Template Saved", "The template 'Weekly' has been saved successfully!")));
    EXPECT_THAT(user.rows("Scheme of Work Template Name"), ElementsAre(Cells{"1", "Daily"}, Cells{"2", "Weekly"}));
    EXPECT_EQ(rowCount("SchemeOfWorkTemplate01"), 2);
}

TEST_F(SharedListsTest, RefusesBadTemplatesAndFields)
{
    storeTemplate(L"Weekly");
    EXPECT_THAT(open("Scheme of Work").click("Add").lastMessage(),
                isMessage("Adding Template Failed", "Please enter a template name"));
    EXPECT_EQ(add(templateEdit, "Weekly").lastMessage().text, "A template with this name already exists");

    // Names are compared with their case, so "weekly" is accepted next to the stored "Weekly".
    // From here on Add enters fields.
    add(templateEdit, "weekly");
    EXPECT_THAT(user.click("Add").lastMessage(), isMessage("Adding Field Failed", "Please enter a field name"));
    add("Field Name", "A");
    EXPECT_EQ(add("Field Name", "A").lastMessage().text, "A field with this name already exists in the list");
    // A is already listed, and a, B, C, D, E, F and G bring the fields to 8. H would be the ninth
    // and is refused.
    for (const char* name : {"a", "B", "C", "D", "E", "F", "G", "H"})
        add("Field Name", name);
    EXPECT_EQ(user.lastMessage().text, "A maximum of 8 fields are currently permitted");
    EXPECT_EQ(user.rows().size(), 8u);

    // Another user stores a template of this name meanwhile: the list shows it, and the fields stay for another name.
    storeTemplate(L"weekly");
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Template Failed",
                          "The template 'weekly' was stored by another user meanwhile. Nothing is saved: the page "
                          "shows theirs, and your description and fields are kept for a template of another name."));
    // Why is the description in the template that the other user stored, so its appearance shows
    // that theirs is on display.
    EXPECT_TRUE(user.shows("Why"));
    EXPECT_THAT(user.rows("Scheme of Work Template Name"), ElementsAre(Cells{"1", "Weekly"}, Cells{"2", "weekly"}));
    EXPECT_EQ(add(templateEdit, "weekly").lastMessage().text, "A template with this name already exists");
    // Under a free name the eight fields entered before the conflict are there again. Saving them
    // makes the third template, after Weekly and weekly.
    EXPECT_EQ(add(templateEdit, "Daily").rows().size(), 8u);
    EXPECT_EQ(user.click("Save").notifications().back().title, "Template Saved");
    EXPECT_EQ(rowCount("SchemeOfWorkTemplate01"), 3);
}

TEST_F(SharedListsTest, TemplatesAreViewedOneAtATimeAndNeverDeleted)
{
    storeTemplate(L"Daily");
    storeTemplate(L"Weekly");
    // With this option on, selecting a template does not load it; only the double click does.
    open("General").toggle("Double click to load information in lists", true).click("Scheme of Work");
    EXPECT_FALSE(user.select("Daily").shows("Aim"));
    EXPECT_TRUE(user.doubleClick("Daily").shows("Aim"));

    user.selectRows({"Daily", "Weekly"}).rightClick("Daily").click("View Template");
    EXPECT_EQ(user.lastMessage().text, "Check to make sure a single Template is selected in the list");
    // Aim was on display after the double click. Asking for two templates at once must also take
    // that view away.
    EXPECT_FALSE(user.shows("Aim"));

    user.rightClick("Daily").click("Delete Template");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Delete Template", "Are you sure you would like to delete the Templates?"));
    // The question is asked first and the refusal comes only after Yes, so the row count below is
    // what shows that nothing was deleted.
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Deleting Template Failed", "Deleting templates is currently not permitted"));
    EXPECT_EQ(rowCount("SchemeOfWorkTemplate01"), 2);
}

} // namespace
