/*
 * Drives the Streams, Programmes and Head Auto-fill Comments pages as a user would, and checks the
 * messages, the lists and what the database holds afterwards. Streams and programmes are text in
 * two columns of one School04 record, one entry a line with its grading scheme after a "$", so
 * adding, editing or deleting one is an UPDATE of that record. Head comments have a table of their
 * own, keyed by stream name. Many tests therefore slip another user's change in before the write,
 * or lose the reply after it, and check that neither user's work is lost or told wrongly.
 */
#include "Trelna/tables/classes.h"
#include "Trelna/tables/marks/auto_fill_comments.h"
#include "Trelna/tables/marks/grading.h"
#include "Trelna/tables/school.h"
#include "Trelna/tables/students.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using Texts = WindowDriver::Texts;

namespace {

// Shared start of the tests: two school grading schemes exist and the user stands on the School
// page. The helpers write through the table classes, which bypasses the pages, so a page that is
// already open does not learn of it by itself.
class CataloguePagesTest : public ClientTest {
protected:
    // The schemes have to be stored first, because the forms of the tests offer Junior and Senior
    // as choices.
    CataloguePagesTest()
    {
        for (const wchar_t* scheme : {L"Junior", L"Senior"})
            require(CGrading::insertGrading(SchemeKind::school, {scheme, L"50"}, error), error);
        user.click("Admin").click("School");
    }

    // Call this from the School page, where the Streams entry is. The streams are stored before
    // the click, so the list is read with them in it. All of them get the scheme Junior.
    void openStreams(const std::vector<std::wstring>& names)
    {
        for (const auto& name : names)
            require(CSchool::addStream(name, L"Junior", error), error);
        user.click("Streams");
    }

    // The programme is given as the School record names it, the name with the ID in brackets, such
    // as "Level (B)". That text is what links a class to its programme.
    void addClass(const std::wstring& name, const std::wstring& stream, const std::wstring& programme)
    {
        require(CClass::insertClass({name, L"2020", stream, name, programme}, error), error);
    }

    // Only the upper limit is typed, as a band starts where the one before it ended: after a band
    // up to 50, adding 75 makes 50-74.
    void addBand(const std::string& max, const std::string& comment)
    {
        user.type("Max", max).type("Comment", comment).click("Add");
    }

    // Reads the stored comments past the page, so a test can tell what was saved from what is
    // shown. A stream without comments gives an entry whose list is empty.
    CStreamAutoFillComments::entry commentsOf(const std::wstring& stream)
    {
        CStreamAutoFillComments::entry entry;
        require(CStreamAutoFillComments::readStreamAutoFillComments(stream, entry, error), error);
        return entry;
    }
};

TEST_F(CataloguePagesTest, AddsAProgrammeOnceItsFormIsComplete)
{
    const auto refused = [](const char* text) { return isMessage("Saving Programme Failed", text); };
    user.click("Programmes").click("Click to add a new Programme");
    EXPECT_THAT(user.click("Save").lastMessage(), refused("Please enter a Programme Name"));
    // The characters "$", "(" and ")" separate name, ID and scheme in the stored text, so the form
    // does not keep them: "(O$-Level)" ends up as "O-Level", and "O$L" below as "OL".
    user.type("Programme name", "(O$-Level)").click("Save");
    EXPECT_THAT(user.lastMessage(), refused("Please enter a unique Programme ID"));
    user.type("Programme ID", "O$L").click("Save");
    EXPECT_THAT(user.lastMessage(), refused("Please select the Grading Scheme that the Programme uses"));

    // A save that cannot reach the server leaves the form filled in, so once the server runs again
    // the same Save succeeds with nothing typed anew.
    server.stop();
    user.choose("Grading Scheme", "Junior").click("Save");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Saving Programme Failed", HasSubstr("Please check that Trelna Server is running")));
    server.start();
    EXPECT_EQ(user.click("Save").lastMessage().title, "Programme Saved");
    EXPECT_THAT(user.rows(), ElementsAre(Texts{"1", "O-Level", "OL", "Junior"}));

    user.click("Click to add a new Programme");
    EXPECT_EQ(user.text("Programme name"), "");
    // No ID is typed in this round. The refusal expected is the one for an ID already taken, not
    // the one for a missing ID.
    user.type("Programme name", "Other").choose("Grading Scheme", "Senior").click("Save");
    EXPECT_THAT(user.lastMessage(), refused("Programme ID is not unique"));
}

TEST_F(CataloguePagesTest, ChangesAndDeletesOneOfTwoProgrammesWithTheSameName)
{
    // Both programmes are called Level, so the ID alone tells them apart. An edit or delete that
    // went by the name could hit the wrong one.
    ASSERT_OK(CSchool::addProgramme(L"Level", L"A", L"Junior", error));
    ASSERT_OK(CSchool::addProgramme(L"Level", L"B", L"Junior", error));
    // Links a class to B only, which is why B cannot be deleted below while A can.
    addClass(L"Acacia", L"Form 1", L"Level (B)");

    user.click("Programmes").rightClick("B").click("Edit Programme");
    EXPECT_EQ(user.text("Grading Scheme"), "Junior");
    EXPECT_EQ(user.choose("Grading Scheme", "Senior").click("Save").lastMessage().title, "Programme Updated");
    EXPECT_THAT(user.column("Grading Scheme"), ElementsAre("Junior", "Senior"));

    user.rightClick("B").click("Delete Programme").click("Yes");
    EXPECT_THAT(user.lastMessage(), isMessage("Deleting Programme Failed", "The Programme is currently linked to "
                                                                           "1 Class and has 0 Students enrolled"));
    user.rightClick("A").click("Delete Programme").click("Yes");
    EXPECT_EQ(user.lastMessage().title, "Programme Deleted");
    // The remaining programme moves up to row number 1 and keeps the Senior it was given above.
    EXPECT_THAT(user.rows(), ElementsAre(Texts{"1", "Level", "B", "Senior"}));
}

TEST_F(CataloguePagesTest, ADeletionIsReportedDoneThoughTheListCannotBeReadAgain)
{
    // Deleting a programme updates the School04 record, and that update fires the trigger. The
    // delete is therefore stored, while the read that follows finds two records and fails.
    ASSERT_OK(CSchool::addProgramme(L"Level", L"A", L"Junior", error));
    // The deletion goes through, and leaves a second school record behind, which no read accepts.
    server.sql("CREATE TRIGGER twin AFTER UPDATE ON School04 BEGIN "
               "INSERT INTO School04 (SchoolID) VALUES ('Twin'); END");
    user.click("Programmes").rightClick("A").click("Delete Programme").click("Yes");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Programme Deleted",
                          "The Programme has been deleted successfully!\n\nThe page could not read it back to show it, "
                          "though: Trelna cannot read the School's information: the database holds no single record "
                          "of a school. Please have the database of Trelna Server checked."));
    // Leaves out the added record, so the value comes from the real school: its programme list is
    // empty, which proves the deletion.
    EXPECT_EQ(scalar("SELECT Programmes FROM School04 WHERE SchoolID <> 'Twin'"), "");

    // With the trigger gone, no later update can add the second record again. Once that record is
    // deleted too, the page recovers on a refresh.
    server.sql("DROP TRIGGER twin");
    server.sql("DELETE FROM School04 WHERE SchoolID = 'Twin'");
    EXPECT_THAT(user.click("Refresh this page").rows(), IsEmpty());
}

TEST_F(CataloguePagesTest, AddsAndChangesAStream)
{
    user.click("Streams").click("Click to add a new Stream").type("Stream name", "Form$ 1");
    EXPECT_EQ(user.choose("Grading Scheme", "Junior").click("Save").lastMessage().title, "Stream Saved");
    user.rightClick("Form 1").click("Edit Stream").choose("Grading Scheme", "Senior").click("Save");
    EXPECT_EQ(user.lastMessage().title, "Stream Updated");
    // The stored line holds the name without the "$" that was typed. Left in, it would be taken
    // for the mark between name and scheme.
    EXPECT_EQ(scalar("SELECT Streams FROM School04"), "Form 1$Senior");
    EXPECT_FALSE(user.shows("Junior")) << "neither in the list nor in the pane";
}

TEST_F(CataloguePagesTest, DeletesOnlyUnusedStreamsAndReportsWhatHappened)
{
    const char* remove = "Click to delete the selected Stream(s)";
    // With this setting a click merely selects a stream, and a double click opens its pane. The
    // checks after the first refusal rely on that difference.
    state().doubleClickForSettings = true;
    // Two classes use Form 1, so the refusal has to count them and use the plural. Form 2 and Form
    // 3 stay unused.
    addClass(L"Acacia", L"Form 1", L"P (P)");
    addClass(L"Baobab", L"Form 1", L"P (P)");
    openStreams({L"Form 1", L"Form 2", L"Form 3"});

    EXPECT_EQ(user.click(remove).lastMessage().text, "Check to make sure at least one Stream is selected in the list");
    EXPECT_EQ(user.select("Form 1").click(remove).click("Yes").lastMessage().text,
              "The Stream currently has 2 Classes");
    EXPECT_FALSE(user.shows("Head Auto-fill Comments"));
    EXPECT_TRUE(user.doubleClick("Form 2").shows("Head Auto-fill Comments"));

    // Form 2 is still selected from the double click, so this delete is for an unused stream and
    // gets as far as the write, which the database then refuses.
    refuse("UPDATE ON School04");
    EXPECT_THAT(user.click(remove).click("Yes").lastMessage(),
                isMessage("Deleting Stream Failed", HasSubstr("Refused")));
    stopRefusing();

    // A mixed selection is not refused as a whole: Form 1 stays because of its classes, while the
    // other two go.
    user.selectRows({"Form 1", "Form 2", "Form 3"}).click(remove).click("Yes");
    EXPECT_EQ(user.lastMessage().title, "Streams Deleted");
    EXPECT_THAT(user.column("Stream name"), ElementsAre("Form 1"));
    EXPECT_FALSE(user.shows("Form 2")) << "the pane does not show a deleted stream";
}

TEST_F(CataloguePagesTest, AStreamOrAProgrammeThatAClassTakesJustBeforeItsDeleteStays)
{
    ASSERT_OK(CSchool::addProgramme(L"Level", L"A", L"Junior", error));
    ASSERT_OK(CSchool::addStream(L"Form 1", L"Junior", error));
    // Each case names what the user deletes and the class that takes it in the meantime. The class
    // of the first case belongs to the programme Other (O), so the second still counts exactly 1
    // class for Level (A).
    const struct {
        const char* page;
        const char* entry;
        const char* menuItem;
        const char* title;
        const char* refusal;
        const wchar_t* stream; ///< Of the class that takes it
        const wchar_t* programme;
    } cases[]{
        {"Streams", "Form 1", "Delete Stream", "Deleting Stream Failed", "The Stream currently has 1 Class", L"Form 1",
         L"Other (O)"},
        {"Programmes", "A", "Delete Programme", "Deleting Programme Failed",
         "The Programme is currently linked to 1 Class and has 0 Students enrolled", L"Other", L"Level (A)"},
    };
    for (const auto& use : cases) {
        // Another client stores a class under it after this one found none, as the delete goes out.
        beforeTheRequestWith("UPDATE School04", [&] { addClass(toWide(use.page), use.stream, use.programme); });
        // The first round starts on the School page, the next one on the page the round before
        // left open.
        if (user.page() != "School")
            user.click("Go to previous page");
        user.click(use.page).rightClick(use.entry).click(use.menuItem).click("Yes");
        EXPECT_THAT(user.lastMessage(), isMessage(use.title, use.refusal));
        EXPECT_TRUE(user.shows(use.entry));
    }
    // Joins both columns with a "|" so that one query checks them together. The streams stand left
    // of it, the programmes right.
    EXPECT_EQ(scalar("SELECT Streams || '|' || Programmes FROM School04"), "Form 1$Junior|Level (A)$Junior");
}

TEST_F(CataloguePagesTest, AProgrammeInWhichAStudentIsEnrolledJustBeforeItsDeleteStays)
{
    ASSERT_OK(CSchool::addProgramme(L"Level", L"A", L"Junior", error));
    // The student starts without a programme, so the check made when the user clicks Delete finds
    // nobody enrolled.
    ASSERT_OK(CStudent::insertStudents({{.studentID = L"S1", .name = L"Ann", .surname = L"Lee"}}, error));
    // Another client enrols the student in it after this one found nobody, as the delete goes out.
    beforeTheRequestWith("UPDATE School04",
                         [&] { server.sql("UPDATE Students03 SET StudentProgramme = 'Level (A)'"); });
    // The count in the message is 1 student, so it was taken after the other client's change and
    // not from the first check. Deleting on the strength of that first check would leave the
    // student in a programme that no longer exists.
    user.click("Programmes").rightClick("A").click("Delete Programme").click("Yes");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Deleting Programme Failed",
                          "The Programme is currently linked to 0 Classes and has 1 Student enrolled"));
    EXPECT_TRUE(user.shows("A"));
    EXPECT_EQ(scalar("SELECT Programmes FROM School04"), "Level (A)$Junior");
}

TEST_F(CataloguePagesTest, AStreamOrAProgrammeAddedOrDeletedBesideAnotherUsersChangeLeavesItBe)
{
    // The cases build on each other. From Form 1 and Form 2, the first leaves 2 and 3, the second
    // 3 and 4. The third works on the programmes, which start out empty.
    const struct {
        const char* page;
        std::function<void()> mine;
        std::function<void()> theirs; ///< Just before this user's change is written
        Texts stored;
    } cases[]{
        {"Streams",
         [&] {
             user.click("Click to add a new Stream").type("Stream name", "Form 3").choose("Grading Scheme", "Junior");
             EXPECT_EQ(user.click("Save").lastMessage().title, "Stream Saved");
         },
         [&] { require(CSchool::deleteStream(L"Form 1", error), error); }, Texts{"Form 2", "Form 3"}},
        {"Streams",
         [&] {
             EXPECT_EQ(user.rightClick("Form 2").click("Delete Stream").click("Yes").lastMessage().title,
                       "Stream Deleted");
         },
         [&] { require(CSchool::addStream(L"Form 4", L"Junior", error), error); }, Texts{"Form 3", "Form 4"}},
        {"Programmes",
         [&] {
             user.click("Click to add a new Programme").type("Programme name", "Level").type("Programme ID", "B");
             EXPECT_EQ(user.choose("Grading Scheme", "Junior").click("Save").lastMessage().title, "Programme Saved");
         },
         [&] { require(CSchool::addProgramme(L"Level", L"A", L"Junior", error), error); }, Texts{"A", "B"}},
    };
    ASSERT_OK(CSchool::addStream(L"Form 1", L"Junior", error));
    ASSERT_OK(CSchool::addStream(L"Form 2", L"Junior", error));
    for (const auto& change : cases) {
        if (user.page() != "School")
            user.click("Go to previous page");
        user.click(change.page);
        // Has to be set up before the user acts, since the other user's change is to fall between
        // the page's read and its write. Writing back the list as it was read would bring Form 1
        // back in the first case and lose Form 4 in the second.
        beforeTheRequestWith("UPDATE School04", change.theirs);
        change.mine();
        // Made a std::string so that the texts are compared. Two plain char pointers would be
        // compared by address.
        const char* key = change.page == std::string{"Streams"} ? "Stream name" : "Programme ID";
        EXPECT_THAT(user.column(key), ElementsAreArray(change.stored)) << change.page;
    }
    EXPECT_EQ(scalar("SELECT Streams || '|' || Programmes FROM School04"),
              "Form 3$Junior\nForm 4$Junior|Level (A)$Junior\nLevel (B)$Junior");
}

TEST_F(CataloguePagesTest, AnEditOfAStreamOrAProgrammeThatAnotherUserChangedOrDeletedIsRefused)
{
    ASSERT_OK(CSchool::addProgramme(L"Level", L"A", L"Junior", error));
    ASSERT_OK(CSchool::addStream(L"Form 1", L"Junior", error));
    // The stored text also shows the state carried from case to case: first the stream is gone and
    // the programme remains, then both columns are empty and just the "|" is left.
    const struct {
        const char* page;
        const char* entry;
        const char* menuItem;
        std::function<void()> theirs; ///< While this user's Edit form is open
        const char* title;
        const char* refusal;
        const char* stored;
    } cases[]{
        {"Streams", "Form 1", "Edit Stream", [&] { require(CSchool::deleteStream(L"Form 1", error), error); },
         "Saving Stream Failed", "The Stream Form 1 no longer exists", "|Level (A)$Junior"},
        {"Programmes", "A", "Edit Programme", [&] { require(CSchool::deleteProgramme(L"Level (A)", error), error); },
         "Saving Programme Failed", "The Programme Level (A) no longer exists", "|"},
    };
    for (const auto& edit : cases) {
        SCOPED_TRACE(edit.page);
        if (user.page() != "School")
            user.click("Go to previous page");
        user.click(edit.page).rightClick(edit.entry).click(edit.menuItem).choose("Grading Scheme", "Senior");
        // Runs after the scheme is chosen and before Save, so the form holds an entry that has
        // since been deleted. The save must not store it again.
        edit.theirs();
        EXPECT_THAT(user.click("Save").lastMessage(), isMessage(edit.title, edit.refusal));
        EXPECT_EQ(user.text("Grading Scheme"), "Senior") << "the choice stays";
        EXPECT_EQ(scalar("SELECT Streams || '|' || Programmes FROM School04"), edit.stored);
        // Leaving the form is enough for the list to drop the entry, with no refresh by the user.
        EXPECT_FALSE(user.click("Go to previous page").shows(edit.entry)) << "the list shows it gone";
    }

    // Another user moved the stream to Senior and deleted its old scheme, Junior, which this user's form still shows.
    ASSERT_OK(CSchool::addStream(L"Form 1", L"Junior", error));
    user.click("Go to previous page").click("Streams").click("Refresh this page");
    user.rightClick("Form 1").click("Edit Stream");
    // Written straight to the record, so the open form still holds Junior as the stream's scheme.
    // The stream leaves Junior before that scheme is deleted.
    server.sql("UPDATE School04 SET Streams = 'Form 1$Senior'");
    ASSERT_OK(CGrading::deleteGrading(SchemeKind::school, L"Junior", error));
    // Two things are wrong for this save: the stream has moved, and the scheme in the form is
    // gone. The move is the one told, because it explains to the user why Junior no longer fits.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Stream Failed", "The Grading Scheme of the Stream Form 1 was changed by another user "
                                                  "meanwhile to \"Senior\". Nothing is saved: Save again to store "
                                                  "what you typed."));
    EXPECT_EQ(scalar("SELECT Streams FROM School04"), "Form 1$Senior");
    EXPECT_THAT(user.click("Go to previous page").column("Grading Scheme"), ElementsAre("Senior"));
}

TEST_F(CataloguePagesTest, AnEditOfAStreamOrAProgrammeThatAnotherUserMovedMeanwhileIsToldAndSavedAgain)
{
    // A third scheme is needed so that the other user's choice differs both from the old Junior
    // and from the Senior this user picks.
    ASSERT_OK(CGrading::insertGrading(SchemeKind::school, {L"Middle", L"50"}, error));
    ASSERT_OK(CSchool::addProgramme(L"Level", L"A", L"Junior", error));
    ASSERT_OK(CSchool::addStream(L"Form 1", L"Junior", error));
    // Each change by the other user sets one column alone. The second case therefore still finds
    // the stream as Senior, as the first one left it.
    const struct {
        const char* page;
        const char* entry;
        const char* theirs;
        const char* refusal;
        const char* stored;
    } cases[]{
        {"Streams", "Form 1", "UPDATE School04 SET Streams = 'Form 1$Middle'",
         "The Grading Scheme of the Stream Form 1 was changed by another user meanwhile to \"Middle\"",
         "Form 1$Senior|Level (A)$Junior"},
        {"Programmes", "A", "UPDATE School04 SET Programmes = 'Level (A)$Middle'",
         "The Grading Scheme of the Programme Level (A) was changed by another user meanwhile to \"Middle\"",
         "Form 1$Senior|Level (A)$Senior"},
    };
    for (const auto& edit : cases) {
        SCOPED_TRACE(edit.page);
        if (user.page() != "School")
            user.click("Go to previous page");
        const std::string noun = edit.page == std::string{"Streams"} ? "Stream" : "Programme";
        user.click(edit.page).rightClick(edit.entry).click("Edit " + noun).choose("Grading Scheme", "Senior");
        // The change arrives as the save is being written, after the form was filled in. A check
        // made only when the form opens would miss it and overwrite Middle.
        beforeTheRequestWith("UPDATE School04", [&] { server.sql(edit.theirs); });
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage("Saving " + noun + " Failed",
                              std::string{edit.refusal} + ". Nothing is saved: Save again to store what you typed."));
        EXPECT_EQ(user.text("Grading Scheme"), "Senior") << "the choice stays";
        // The refusal has told the user of Middle, so the form now accepts it as the scheme being
        // replaced. The same Save then goes through: Junior became Middle, and Middle becomes
        // Senior.
        EXPECT_THAT(user.click("Save").lastMessage(), isMessage(noun + " Updated", HasSubstr("successfully")));
        EXPECT_EQ(scalar("SELECT Streams || '|' || Programmes FROM School04"), edit.stored);
    }
}

/// The server goes right after an Edit Stream's write, before the stream's pane is read again: the edit is told
/// stored, and that the pane could not show it.
TEST_F(CataloguePagesTest, AnEditOfAStreamStoredJustBeforeTheServerWentIsToldUpdated)
{
    openStreams({L"Form 1"});
    user.rightClick("Form 1").click("Edit Stream").choose("Grading Scheme", "Senior");
    // The write gets through and the read that should follow it finds no server. The edit must not
    // be reported as failed, or the user would take a stored change for lost.
    stopTheServerAfterTheRequestWith("UPDATE");
    const auto told = user.click("Save").lastMessage();
    EXPECT_EQ(told.title, "Stream Updated");
    EXPECT_THAT(told.text, HasSubstr("The Stream has been updated successfully!"));
    EXPECT_THAT(told.text, HasSubstr("could not read it back"));
    EXPECT_FALSE(user.messageOpen()) << "no failure besides";
    EXPECT_EQ(user.page(), "Streams");
    // The server is gone by now, so the list cannot have read Senior from it. The row shows what
    // was just saved.
    EXPECT_THAT(user.column("Grading Scheme"), ElementsAre("Senior"));
    server.start();
    EXPECT_EQ(scalar("SELECT Streams FROM School04"), "Form 1$Senior");
}

TEST_F(CataloguePagesTest, NothingIsGradedUnderASchemeThatAnotherUserDeletedWhileTheFormWasOpen)
{
    ASSERT_OK(CSchool::addProgramme(L"Level", L"A", L"Junior", error));
    user.click("Streams").click("Click to add a new Stream").type("Stream name", "Form 1");
    // The form was opened while Senior existed and still offers it, so the save itself has to find
    // out that the scheme is gone.
    ASSERT_OK(CGrading::deleteGrading(SchemeKind::school, L"Senior", error));
    EXPECT_THAT(user.choose("Grading Scheme", "Senior").click("Save").lastMessage(),
                isMessage("Saving Stream Failed", "The Grading Scheme Senior no longer exists"));

    // Senior is needed again for the programme's form to offer it. The two steps back then lead
    // from the stream's form over the list to the School page.
    ASSERT_OK(CGrading::insertGrading(SchemeKind::school, {L"Senior", L"50"}, error));
    user.click("Go to previous page").click("Go to previous page").click("Programmes");
    user.rightClick("A").click("Edit Programme").choose("Grading Scheme", "Senior");
    // This time the scheme goes after it was chosen, and in an edit instead of a new entry.
    ASSERT_OK(CGrading::deleteGrading(SchemeKind::school, L"Senior", error));
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Programme Failed", "The Grading Scheme Senior no longer exists"));
    EXPECT_EQ(scalar("SELECT Streams || '|' || Programmes FROM School04"), "|Level (A)$Junior");
}

/// The New forms of a stream and of a programme, filled in.
const struct NewEntryForm {
    const char* page;
    const char* noun;
    // Just the text fields, as label and text. The grading scheme is not among them, because it is
    // chosen from a list and the tests do that themselves.
    std::vector<std::pair<const char*, const char*>> fields;
} newEntryForms[]{
    {"Streams", "Stream", {{"Stream name", "Form 1"}}},
    {"Programmes", "Programme", {{"Programme name", "Level"}, {"Programme ID", "A"}}},
};

TEST_F(CataloguePagesTest, AStreamOrAProgrammeWhoseReplyWasLostIsSavedWhenSavedAgainAndStoredOnce)
{
    for (const auto& kind : newEntryForms) {
        SCOPED_TRACE(kind.page);
        const std::string noun = kind.noun;
        user.click(kind.page).click("Click to add a new " + noun);
        for (const auto& [field, text] : kind.fields)
            user.type(field, text);
        user.choose("Grading Scheme", "Junior");
        // The UPDATE is carried out but its answer never arrives, so the page cannot know whether
        // the entry was stored, and its title says so instead of "Failed".
        loseTheReplyTo("UPDATE ON School04", [&] {
            EXPECT_EQ(user.click("Save").lastMessage().title, "Saving " + noun + ": No Reply from the Server");
        });
        // The entry is already there from the first try. The form recognises it as the one it sent
        // and tells it saved, where "not unique" would suggest that someone else had taken the
        // name.
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage(noun + " Saved", "The " + noun + " has been saved successfully!"));
        EXPECT_EQ(user.page(), kind.page);
        EXPECT_EQ(user.rows().size(), 1u);
        user.click("Go to previous page");
    }
    EXPECT_EQ(scalar("SELECT Streams || '|' || Programmes FROM School04"), "Form 1$Junior|Level (A)$Junior");
}

TEST_F(CataloguePagesTest, AStreamOrAProgrammeStoredJustBeforeTheServerWentIsToldSavedThoughTheListIsNotShown)
{
    for (const auto& kind : newEntryForms) {
        SCOPED_TRACE(kind.page);
        const std::string noun = kind.noun;
        user.click(kind.page).click("Click to add a new " + noun);
        for (const auto& [field, text] : kind.fields)
            user.type(field, text);
        user.choose("Grading Scheme", "Junior");
        // Here the reply to the write does arrive, and it is the reading of the list that fails.
        // The title is therefore "Saved", with the failed read told in the same message.
        stopTheServerAfterTheRequestWith("UPDATE");
        const auto told = user.click("Save").lastMessage();
        EXPECT_EQ(told.title, noun + " Saved");
        EXPECT_THAT(told.text, HasSubstr("The " + noun + " has been saved successfully!"));
        EXPECT_THAT(told.text, HasSubstr("could not read it back"));
        EXPECT_THAT(told.text, HasSubstr("it does not answer"));
        EXPECT_EQ(user.page(), kind.page);

        server.start();
        EXPECT_EQ(user.click("Refresh this page").rows().size(), 1u);
        // Not shown it, the user saves it again: it is the one stored, not another's of the same key.
        user.click("Click to add a new " + noun);
        for (const auto& [field, text] : kind.fields)
            user.type(field, text);
        // The new form sends the same name and scheme as the stored entry. The answer is "Saved",
        // and the row count below shows that no second one was added.
        EXPECT_THAT(user.choose("Grading Scheme", "Junior").click("Save").lastMessage(),
                    isMessage(noun + " Saved", "The " + noun + " has been saved successfully!"));
        EXPECT_EQ(user.rows().size(), 1u);
        user.click("Go to previous page");
    }
    EXPECT_EQ(scalar("SELECT Streams || '|' || Programmes FROM School04"), "Form 1$Junior|Level (A)$Junior");
}

TEST_F(CataloguePagesTest, AStreamOfTheNameThatThisFormDidNotSendAsItIsStoredIsStillRefused)
{
    // Presses Save itself and expects the message without a reply. Cases that use it thus save
    // twice: once here, and once in the loop, where the refusal is checked.
    const auto loseTheReply = [&] {
        loseTheReplyTo("UPDATE ON School04", [&] {
            EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Stream: No Reply from the Server");
        });
    };
    // The counterpart of the lost reply that ends in "Saved". The stored stream has the right name
    // in each case, but it either was not sent by this form or differs from what the form now
    // holds.
    const struct {
        const char* name;
        std::function<void()> meanwhile; ///< Between this form's first Save and the one that is refused
        const char* stored;
    } cases[]{
        {"Form 1", // another user's, stored as this form's one Save is written
         [&] {
             beforeTheRequestWith("UPDATE School04",
                                  [&] { require(CSchool::addStream(L"Form 1", L"Junior", error), error); });
         },
         "Form 1$Junior"},
        {"Form 2", // this form's, which another user moved to another scheme after the reply was lost
         [&] {
             loseTheReply();
             // The stream was this form's own until the other user moved it from Junior to Senior.
             // Telling "Saved" now would claim a Junior that is not stored.
             require(CSchool::updateStream(L"Form 2", L"Junior", L"Senior", error), error);
         },
         "Form 2$Senior"},
        {"Form 3", // this form's, sent again with another scheme
         [&] {
             loseTheReply();
             user.choose("Grading Scheme", "Senior");
         },
         "Form 3$Junior"},
    };
    // Opened once for all cases: each one ends in a refusal, which keeps the form open with its
    // text in it.
    user.click("Streams").click("Click to add a new Stream");
    std::string stored;
    for (const auto& add : cases) {
        SCOPED_TRACE(add.name);
        user.type("Stream name", add.name).choose("Grading Scheme", "Junior");
        // Must come after the fields are filled, as two of the cases press Save inside it.
        add.meanwhile();
        EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Saving Stream Failed", "Stream name is not unique"));
        EXPECT_EQ(user.text("Stream name"), add.name) << "what was typed stays";
        // Each case leaves its stream in place, so the expected text grows by a line: "Form
        // 1$Junior", then "Form 2$Senior" below it, then "Form 3$Junior".
        stored += (stored.empty() ? "" : "\n") + std::string{add.stored};
        EXPECT_EQ(scalar("SELECT Streams FROM School04"), stored);
    }
}

TEST_F(CataloguePagesTest, AProgrammeOfTheIDThatAnotherUserStoredUnderAnotherNameIsStillRefused)
{
    user.click("Programmes").click("Click to add a new Programme").type("Programme name", "Level");
    user.type("Programme ID", "A").choose("Grading Scheme", "Junior");
    loseTheReplyTo("UPDATE ON School04", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Programme: No Reply from the Server");
    });
    // Another user gives the ID to a programme of their own.
    ASSERT_OK(CSchool::deleteProgramme(L"Level (A)", error));
    // The ID matches what this form sent, but the name does not: Other (A) instead of Level (A).
    // Going by the ID alone, the form would take the other user's programme for its own.
    ASSERT_OK(CSchool::addProgramme(L"Other", L"A", L"Junior", error));
    EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Saving Programme Failed", "Programme ID is not unique"));
    EXPECT_EQ(scalar("SELECT Programmes FROM School04"), "Other (A)$Junior");
}

TEST_F(CataloguePagesTest, HeadCommentsRiseToAHundred)
{
    openStreams({L"Form 1"});
    user.select("Form 1").click("Click to add Head Auto-fill Comments");
    // The range is shown while the limit is being typed. The upper limit itself is left out, so 50
    // gives 0-49 and the next band starts at 50.
    EXPECT_TRUE(user.type("Max", "50").shows("0-49"));
    EXPECT_EQ(user.click("Add").lastMessage().text, "Please enter an auto-fill comment for the defined range");
    // A comment may have 60 characters: "Weak" uses 4 and leaves 56. Add empties the field, which
    // brings the count back to 60.
    EXPECT_TRUE(user.type("Comment", "Weak").shows("56 left"));
    EXPECT_TRUE(user.click("Add").shows("60 left"));

    // The limits are refused for being empty, for not lying above the last band's 50, and for
    // exceeding 100. The last one is 2 to the power of 32 plus 100, which would pass as 100 if it
    // were cut to 32 bits.
    for (const char* max : {"", "50", "101", "4294967396"}) {
        addBand(max, "Wrong");
        EXPECT_THAT(user.lastMessage(), isMessage("Adding Comment Failed", "Invalid upper limit")) << max;
    }
    // The fraction is dropped, so the band is stored with the limit 75. The bands then end short
    // of 100, and Save refuses them until the last one is added.
    addBand("75.5", "Fair");
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Comments Failed", "The comments should cover the full range from 0 - 100"));
    addBand("100", "Good");
    user.toggle("Select whether to use the Student's raw average mark", false).click("Save");

    EXPECT_EQ(user.notifications().back().text, "Head auto-fill comments for Form 1 have been saved successfully!");
    // The parentheses are needed because the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_EQ(commentsOf(L"Form 1"),
              (CStreamAutoFillComments::entry{{{50, L"Weak"}, {75, L"Fair"}, {100, L"Good"}}, false}));
    // The last band alone includes its upper limit. An average of 100 would otherwise have no
    // comment.
    EXPECT_THAT(user.column("Range"), ElementsAre("0-49", "50-74", "75-100"));
    EXPECT_TRUE(user.shows("Auto-fill criteria: Using percentage of subjects passed"));
}

TEST_F(CataloguePagesTest, HeadCommentsOutliveTheirStreamAndGoOnlyWhenDeleted)
{
    // The comments are stored under the stream's name in another table, so they can exist before
    // the stream does and remain after it is deleted.
    ASSERT_OK(CStreamAutoFillComments::insertStreamAutoFillComments(L"Form 1", {{{100, L"Good"}}}, error));
    openStreams({L"Form 1"});
    EXPECT_EQ(user.rightClick("Form 1").click("Delete Stream").click("Yes").lastMessage().title, "Stream Deleted");
    ASSERT_OK(CSchool::addStream(L"Form 1", L"Junior", error));

    // The stream was added again behind the page's back, so the list has to be refreshed before it
    // can be selected. Under its old name it meets the old comments, and the page refuses to start
    // a second definition.
    user.click("Refresh this page").select("Form 1").click("Click to add Head Auto-fill Comments");
    EXPECT_EQ(user.lastMessage().text, "Auto-fill comments already exist for the selected Stream");
    EXPECT_THAT(user.column("Range"), ElementsAre("0-100"));

    user.click("Click to delete Head Auto-fill Comments").click("Yes");
    EXPECT_THAT(commentsOf(L"Form 1").autoFillComments, IsEmpty());
    EXPECT_THAT(user.column("Range"), IsEmpty());
    // With nothing left to delete, the button asks no question.
    EXPECT_FALSE(user.click("Click to delete Head Auto-fill Comments").messageOpen());
}

/// The reply to a delete is lost: pressed again, it finds the comments gone, shows that and tells them deleted. Where
/// another user deleted them, the section shows that they are gone.
TEST_F(CataloguePagesTest, HeadCommentsWhoseDeleteLostItsReplyAreToldDeletedWhenDeletedAgain)
{
    ASSERT_OK(CStreamAutoFillComments::insertStreamAutoFillComments(L"Form 1", {{{100, L"Good"}}}, error));
    ASSERT_OK(CStreamAutoFillComments::insertStreamAutoFillComments(L"Form 2", {{{100, L"Fair"}}}, error));
    openStreams({L"Form 1", L"Form 2"});
    user.select("Form 1").click("Click to delete Head Auto-fill Comments");
    loseTheReplyTo("DELETE ON StreamAutoFillComments02", [&] {
        EXPECT_EQ(user.click("Yes").lastMessage().title, "Reading Stream: No Reply from the Server");
    });
    // The rest of the test rests on this: the comments are gone from the database while the page,
    // having had no reply, still shows them.
    ASSERT_THAT(commentsOf(L"Form 1").autoFillComments, IsEmpty()) << "the first try deleted them";
    EXPECT_THAT(user.column("Comment"), ElementsAre("Good"));
    // The page looks again before it asks. It finds the comments it tried to delete gone, so it
    // reports the deletion without another question.
    EXPECT_FALSE(user.click("Click to delete Head Auto-fill Comments").messageOpen());
    EXPECT_EQ(user.notifications().back().text, "Head auto-fill comments for Form 1 have been deleted!");
    EXPECT_THAT(user.column("Comment"), IsEmpty());

    // The notification about Form 1 is already in the list, so the count is kept to show that no
    // new one is added for Form 2.
    const std::size_t told = user.notifications().size();
    user.select("Form 2");
    ASSERT_OK(CStreamAutoFillComments::deleteStreamAutoFillComments(L"Form 2", error));
    EXPECT_FALSE(user.click("Click to delete Head Auto-fill Comments").messageOpen());
    EXPECT_THAT(user.column("Comment"), IsEmpty());
    EXPECT_EQ(user.notifications().size(), told) << "this user deleted nothing";
}

TEST_F(CataloguePagesTest, HeadCommentsThatAnotherUserDefinedMeanwhileStayAndAreShown)
{
    const CStreamAutoFillComments::entry theirs{{{50, L"Weak"}, {100, L"Strong"}}};
    ASSERT_OK(CStreamAutoFillComments::insertStreamAutoFillComments(L"Form 1", {{{100, L"Good"}}}, error));
    openStreams({L"Form 1"});

    // While the question is open, another user deletes the comments and defines new ones.
    user.select("Form 1").click("Click to delete Head Auto-fill Comments");
    // The user agreed to delete the comments that were on show. Those stored now are different
    // ones under the same stream name, so a delete by name alone would remove work the user has
    // never seen.
    ASSERT_OK(CStreamAutoFillComments::deleteStreamAutoFillComments(L"Form 1", error));
    ASSERT_OK(CStreamAutoFillComments::insertStreamAutoFillComments(L"Form 1", theirs, error));
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Reading Stream Failed",
                          "The Head auto-fill comments for Form 1 were defined anew by another "
                          "user meanwhile, and are kept. Nothing is deleted: please look at "
                          "them again."));
    EXPECT_EQ(commentsOf(L"Form 1"), theirs);
    EXPECT_THAT(user.column("Comment"), ElementsAre("Weak", "Strong"));
    // The page now shows the new definition, so the question is about those comments and Yes does
    // delete them.
    user.click("Click to delete Head Auto-fill Comments").click("Yes");
    EXPECT_EQ(user.notifications().back().title, "Comments Deleted");
    EXPECT_THAT(commentsOf(L"Form 1").autoFillComments, IsEmpty());

    // While the form is open, another user saves comments of the stream.
    user.click("Click to add Head Auto-fill Comments");
    addBand("100", "Mine");
    // The same clash from the other side: the form was opened while the stream had no comments,
    // and its save must not replace those stored since.
    ASSERT_OK(CStreamAutoFillComments::insertStreamAutoFillComments(L"Form 1", theirs, error));
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Comments Failed",
                          "A definition of Head auto-fill comments for Form 1 was stored by another user meanwhile"));
    EXPECT_THAT(user.column("Comment"), ElementsAre("Mine"));
    EXPECT_EQ(commentsOf(L"Form 1"), theirs);
    // The form keeps "Mine" for as long as it is open. Leaving it shows the stored definition,
    // which is the other user's.
    user.click("Go to previous page");
    EXPECT_THAT(user.column("Comment"), ElementsAre("Weak", "Strong"));
}

TEST_F(CataloguePagesTest, HeadCommentsOfAStreamThatAnotherUserDeletedAreNotStored)
{
    const auto deleteTheStream = [&] { require(CSchool::deleteStream(L"Form 1", error), error); };
    // The stream can vanish at two moments: before Save is clicked, when a check ahead of the
    // write can notice it, or as the comments go out, when such a check has already passed.
    const std::pair<const char*, std::function<void()>> others[] = {
        {"while the form is open", deleteTheStream},
        {"as the comments are stored",
         [&] { beforeTheRequestWith("INSERT INTO StreamAutoFillComments02", deleteTheStream); }},
    };
    for (const auto& [when, other] : others) {
        SCOPED_TRACE(when);
        // Adds Form 1 anew in each round, which works because the round before ended with the
        // stream deleted.
        openStreams({L"Form 1"});
        user.select("Form 1").click("Click to add Head Auto-fill Comments");
        addBand("100", "Mine");
        other();
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage("Saving Comments Failed",
                              "The Stream Form 1 was deleted by another user meanwhile. Nothing is saved."));
        EXPECT_EQ(user.page(), "New Head Auto-fill Comments");
        EXPECT_THAT(user.column("Comment"), ElementsAre("Mine"));
        // Comments left behind here would turn up again on the next stream named Form 1.
        EXPECT_THAT(commentsOf(L"Form 1").autoFillComments, IsEmpty());
        // Goes from the form over the list to the School page, where openStreams has to start.
        user.click("Go to previous page").click("Go to previous page");
    }
}

TEST_F(CataloguePagesTest, HeadCommentsThatAnotherUserDefinedJustAsTheFormHoldsThemAreStillTold)
{
    openStreams({L"Form 1"});
    user.select("Form 1").click("Click to add Head Auto-fill Comments");
    addBand("100", "Mine");
    // The other user's definition equals the one in the form, but this form has not sent anything
    // yet. Equal content alone does not make it this user's, so the save is refused and no success
    // is notified.
    ASSERT_OK(CStreamAutoFillComments::insertStreamAutoFillComments(L"Form 1", {{{100, L"Mine"}}}, error));
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Comments Failed",
                          "A definition of Head auto-fill comments for Form 1 was stored by another user meanwhile"));
    EXPECT_TRUE(user.notifications().empty());
}

TEST_F(CataloguePagesTest, HeadCommentsWhoseSaveLostItsReplyAreSavedOnTheNextSave)
{
    // Comments under another stream name are in the table as well, so the second Save has to find
    // the definition of Form 1 among them.
    ASSERT_OK(CStreamAutoFillComments::insertStreamAutoFillComments(L"Form 2", {{{100, L"Good"}}}, error));
    openStreams({L"Form 1"});
    user.select("Form 1").click("Click to add Head Auto-fill Comments");
    addBand("100", "Mine");
    loseTheReplyTo("INSERT ON StreamAutoFillComments02", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Comments: No Reply from the Server");
    });
    // The first try did store the comments. This Save recognises them as its own and reports
    // success, in place of the refusal for a definition stored by another user.
    user.click("Save");
    EXPECT_EQ(user.notifications().back().text, "Head auto-fill comments for Form 1 have been saved successfully!");
    EXPECT_EQ(commentsOf(L"Form 1"), (CStreamAutoFillComments::entry{{{100, L"Mine"}}}));
    EXPECT_THAT(user.column("Comment"), ElementsAre("Mine"));
}

} // namespace
