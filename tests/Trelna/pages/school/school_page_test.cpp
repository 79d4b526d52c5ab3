/*
 * Drives the School page as a user would, through clicks and typed text, and checks each result
 * twice where it matters: on the page, and in what the server holds. The fixture's helpers do the
 * typing and choosing on the form, while `stored` and `storedLogo` read back through `CSchool`,
 * past the page. Other users are played by direct SQL or by calls of
 * `CSchool::saveSchoolInformation` between opening the form and saving it, so the order of these
 * steps is what makes a conflict. Choosing a logo or changing an option on the form stores nothing
 * until the form itself is saved.
 */
#include "Trelna/tables/school.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"
#include "support/scratch.h"

using testing::_;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using Texts = WindowDriver::Texts;

namespace {

// The whole message has to match, title and text, so a refused save cannot pass for a successful
// one.
const auto updated = isMessage("School Updated", "The School Details have been updated successfully!");

// Each test starts on the School page, not in its form, so a test that changes something has to
// click Edit first.
class SchoolPageTest : public ClientTest {
protected:
    SchoolPageTest() { user.click("Admin").click("School"); }

    // Reads from the server at each call. Take it again after a save, for a record fetched earlier
    // does not follow later changes.
    CSchool::school stored()
    {
        CSchool::school record;
        require(CSchool::readSchoolInformation(record, error), error);
        return record;
    }

    /// "320x160", from the header of the stored PNG; empty without a logo.
    std::string storedLogo()
    {
        // Each call fetches the logo anew, under the name that the school has at that moment.
        const auto file = scratchPath(L"stored");
        if (!CSchool::fetchLogo(stored().schoolID, file, error))
            return {};
        const std::string png = contentsOf(file);
        // Joins two bytes, the high one first: 1 and 64 give 1 * 256 + 64 = 320. The cast matters
        // where char is signed, as a byte above 127 would otherwise count as negative. A file too
        // short for the offset makes `at` throw.
        const auto number = [&](std::size_t at) {
            return std::to_string(std::uint8_t(png.at(at)) * 256 + std::uint8_t(png.at(at + 1)));
        };
        // A PNG holds its width in bytes 16 to 19 and its height in bytes 20 to 23. Reading just
        // the lower two bytes of each is enough for sizes up to 65535.
        return number(18) + "x" + number(22);
    }

    // Needs the form to be open. The picture is only chosen here; a later Save stores it.
    void chooseLogo(int width, int height)
    {
        // A binary greymap has a short text header and then one byte for each pixel, so a picture
        // of any size can be made without an encoder. Its content is no PNG in spite of the file
        // name, yet `storedLogo` reads a PNG header afterwards: the client converts what was
        // chosen.
        const std::string greyMap =
            "P5 " + std::to_string(width) + " " + std::to_string(height) + " 255\n" + std::string(width * height, 'x');
        user.click("Click to change the logo").chooseFile(scratchFile(L"logo.png", greyMap));
    }

    bool showsLogo() { return user.text("School logo") == "picture"; }

    // A failed expectation here does not end the test, so the lines after a call still run.
    void save() { EXPECT_THAT(user.click("Save").lastMessage(), updated); }

    // Works from the open form. When the option is refused, the dialog stays open with what was
    // typed, and a test can correct it there without calling this again.
    void addOption(const std::string& title, const std::string& details)
    {
        user.click("Click to add a payment option").type("Title", title).type("Details", details).click("Add");
    }
};

TEST_F(SchoolPageTest, StoresAndShowsTheDetailsAndAShrunkLogo)
{
    EXPECT_FALSE(showsLogo());
    user.click("Edit").type("Email", "office (at)@hill.example").type("Website", "hill.example");
    user.type("Physical Address", "1 Zoë's Way").type("Postal Address", "Box 7");
    // The letters of "tel" are dropped, while the plus sign, the digits, the space and the hyphen
    // stay.
    user.type("Phone 1", "tel+263 4-1").type("Phone 2", "2");
    // Twice as wide as high, so that the expected 320x160 shows both that the picture shrinks and
    // that it keeps its proportions.
    chooseLogo(640, 320);
    save();

    EXPECT_EQ(stored(), (CSchool::school{L"Hillcrest Academy", L"officeat@hill.example", L"hill.example",
                                         L"1 Zoë's Way", L"Box 7", L"+263 4-1", L"2"}));
    EXPECT_EQ(storedLogo(), "320x160");
    EXPECT_EQ(user.page(), "School");
    EXPECT_EQ(user.text("Physical Address"), "1 Zoë's Way");
    EXPECT_TRUE(showsLogo());
    EXPECT_THAT(user.opened(), IsEmpty());

    // A save with no logo chosen must leave the stored one alone, and not take the lack of a
    // choice for a deletion.
    user.click("Edit");
    save();
    EXPECT_EQ(storedLogo(), "320x160");

    user.click("Edit").click("Click to delete the logo");
    save();
    EXPECT_EQ(storedLogo(), "");
    EXPECT_FALSE(showsLogo());
}

TEST_F(SchoolPageTest, OpensTheWebsiteOnlyAsAWebAddress)
{
    // The empty website opens nothing, the second has its scheme already, and the third contains
    // "http" only at its end, so a search for it anywhere in the text would wrongly leave out the
    // prefix.
    for (const char* website : {"", "https://hill.example", "hill.example/http"}) {
        user.click("Edit").type("Website", website);
        save();
        user.click("Click to open the website");
    }
    // Three clicks but two addresses, since the empty website adds none.
    EXPECT_THAT(user.opened(), ElementsAre("https://hill.example", "http://hill.example/http"));
}

TEST_F(SchoolPageTest, ARetryAfterAFailedSaveStoresTheLogoToo)
{
    user.click("Edit").type("Phone 1", "123");
    chooseLogo(20, 10);
    // Stopped only after the logo is chosen, so that the failure falls on Save itself.
    server.stop();
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Updating School Failed", HasSubstr("Please check that Trelna Server is running")));
    EXPECT_EQ(user.text("Phone 1"), "123");

    // Nothing is typed or chosen again before this save: the phone and the logo must both have
    // survived the failure in the form.
    server.start();
    save();
    EXPECT_EQ(stored().phone1, L"123");
    EXPECT_EQ(storedLogo(), "20x10");
}

TEST_F(SchoolPageTest, ALogoThatIsAbandonedUnreadableOrUnwritableChangesNothing)
{
    user.click("Edit");
    chooseLogo(30, 30);
    // Leaving the form drops the chosen picture, so the save that follows has no logo to store.
    user.click("Go to previous page").click("Edit");
    EXPECT_FALSE(showsLogo());
    save();
    EXPECT_EQ(storedLogo(), "");

    user.click("Edit");
    chooseLogo(20, 10);
    // The name ends in .png but the content is plain text. The refusal must keep the earlier
    // choice of 20x10, which the next save then stores.
    user.click("Click to change the logo").chooseFile(scratchFile(L"letter.png", "Dear parents"));
    EXPECT_THAT(user.lastMessage(), isMessage("Changing School Logo Failed", _));
    save();
    EXPECT_EQ(storedLogo(), "20x10");

    user.click("Edit");
    chooseLogo(40, 40);
    // Without the temporary folder the new logo cannot be written on its way to the server. The
    // save has to fail as a whole and leave the 20x10 logo in place.
    removeQuietly(state().tempFolder);
    EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Updating School Failed", Not(IsEmpty())));
    EXPECT_EQ(storedLogo(), "20x10");
}

TEST_F(SchoolPageTest, TheSchoolsNameNamesNoFile)
{
    // Lies beside the temporary folder, just where "../victim" would lead if the school's name
    // were used as a file name in that folder.
    const auto victim = state().tempFolder.parent_path() / "victim";
    require(writeFile(victim, "kept", error), error);
    server.sql("UPDATE School04 SET SchoolID = '../victim'");
    // The page has to load the changed name before the form opens, or the save would still work
    // with the old one.
    user.click("Refresh this page").click("Edit");
    chooseLogo(20, 10);
    save();
    EXPECT_EQ(storedLogo(), "20x10");
    EXPECT_EQ(contentsOf(victim), "kept");
    // The save also has to clear away whatever temporary files it made for the logo.
    EXPECT_TRUE(is_empty(state().tempFolder));
}

TEST_F(SchoolPageTest, PaymentOptionsNeedBothTextsAndAreAtMostThree)
{
    const auto refused = [](const char* text) { return isMessage("Adding Payment Option Failed", text); };
    user.click("Edit");
    addOption("", "A/C 1");
    EXPECT_THAT(user.lastMessage(), refused("Please enter the Title of the Payment Option"));
    // Typed straight into the dialog that the refusal left open. The title is now given and the
    // details are emptied, so the second check is reached.
    user.type("Title", "Bank").type("Details", "").click("Add");
    EXPECT_THAT(user.lastMessage(), refused("Please enter the Details of the Payment Option"));
    user.type("Details", "A/C 1").click("Add");
    // The same title as the option before, with other details, counts as an option of its own.
    addOption("Bank", "A/C 2");
    addOption("Cash", "Bursar");
    addOption("Card", "Office");
    EXPECT_THAT(user.lastMessage(), refused("A maximum of 3 (three) payment options currently permitted"));

    // The first step back leaves the dialog of the refused fourth option, the second leaves the
    // form.
    user.click("Go to previous page").click("Go to previous page").click("Edit");
    EXPECT_THAT(user.rows(), IsEmpty()) << "the options were never saved";
}

TEST_F(SchoolPageTest, PaymentOptionsWithOneTitleAreEditedAndDeletedApart)
{
    user.click("Edit");
    // With one title for all three, an edit or deletion that looked its option up by title would
    // hit the wrong row.
    for (const char* account : {"A/C 1", "A/C 2", "A/C 3"})
        addOption("Bank", account);

    user.rightClick("A/C 2").click("Edit Payment Option").type("Details", "").click("Save");
    EXPECT_THAT(user.lastMessage(),
                isMessage("Editing Payment Option Failed", "Please enter the payment option details"));
    user.type("Details", "A/C 22").click("Save");
    // Answering No must leave A/C 3 in the list, as the rows after the save show.
    user.select("A/C 3").click("Click to delete the selected payment option(s)").click("No");
    user.rightClick("A/C 1").click("Delete Payment Option").click("Yes");
    // The edit and the deletion so far exist only in the form.
    EXPECT_THAT(stored().paymentOptions, IsEmpty());

    save();
    // With A/C 1 deleted, the remaining rows are numbered from 1 again.
    EXPECT_THAT(user.rows(), ElementsAre(Texts{"1", "Bank", "A/C 22"}, Texts{"2", "Bank", "A/C 3"}));
    EXPECT_THAT(stored().paymentOptions,
                ElementsAre(CSchool::paymentOption{L"Bank", L"A/C 22"}, CSchool::paymentOption{L"Bank", L"A/C 3"}));
}

TEST_F(SchoolPageTest, ASaveKeepsWhatAnotherUserSavedMeanwhileOfOtherDetailsAndOptions)
{
    user.click("Edit");
    addOption("Bank", "A/C 1");
    save();

    user.click("Edit").type("Email", "head@hill.example");
    user.rightClick("A/C 1").click("Edit Payment Option").type("Details", "A/C 2").click("Save");
    addOption("Cash", "Bursar");
    // Another user saves the phone and a card while this form is open.
    server.sql("UPDATE School04 SET Phone1 = '777'");
    // Read after the SQL above, so this record already has the phone 777 and saving it does not
    // put the old one back.
    CSchool::school theirs = stored();
    theirs.paymentOptions.push_back({L"Card", L"Office"});
    ASSERT_OK(CSchool::saveSchoolInformation(theirs, false, {}, {}, error));
    save();

    EXPECT_EQ(stored().email, L"head@hill.example");
    EXPECT_EQ(stored().phone1, L"777");
    // The form's changes are applied to the list as it is stored now: Bank is edited in its place,
    // their Card stays, and the added Cash comes last. Writing the form's own list instead would
    // lose Card.
    const auto options =
        ElementsAre(Texts{"1", "Bank", "A/C 2"}, Texts{"2", "Card", "Office"}, Texts{"3", "Cash", "Bursar"});
    EXPECT_THAT(user.rows(), options);
    EXPECT_EQ(user.text("Phone 1"), "777");
    EXPECT_THAT(user.click("Edit").rows(), options);
}

TEST_F(SchoolPageTest, ASaveWhoseReplyWasLostMakesItsChangesOfTheOptionsOnceWhenSavedAgain)
{
    user.click("Edit");
    addOption("Bank", "A/C 1");
    addOption("Cash", "Bursar");
    save();

    user.click("Edit").rightClick("A/C 1").click("Edit Payment Option").type("Details", "A/C 2").click("Save");
    user.rightClick("Bursar").click("Delete Payment Option").click("Yes");
    addOption("Card", "Office");
    // The server carries out the update, but the client never hears of it and cannot tell whether
    // its changes were stored.
    loseTheReplyTo("UPDATE ON School04", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Updating School: No Reply from the Server");
    });
    // The second save meets its own changes on the server. Applied blindly again, they would add
    // Card twice, or report A/C 1 as changed by somebody else.
    save();
    const auto options = ElementsAre(Texts{"1", "Bank", "A/C 2"}, Texts{"2", "Card", "Office"});
    EXPECT_THAT(user.rows(), options);
    EXPECT_THAT(stored().paymentOptions,
                ElementsAre(CSchool::paymentOption{L"Bank", L"A/C 2"}, CSchool::paymentOption{L"Card", L"Office"}));
}

/// Another user stores options while this form adds one: the school would have more than three, so nothing is
/// stored, and the refusal says so in words of the page, also at a second Save, for the form cannot show theirs.
TEST_F(SchoolPageTest, OptionsAddedBesideAnotherUsersAreRefusedWhereTheyWouldBeMoreThanThree)
{
    user.click("Edit");
    addOption("Cash", "Bursar");
    CSchool::school theirs = stored();
    // Stored after the form was opened on an empty list, so the form knows of none of these three;
    // with its own Cash they would make 4.
    theirs.paymentOptions = {{L"Bank", L"A/C 1"}, {L"Card", L"Office"}, {L"Cheque", L"Bursar"}};
    ASSERT_OK(CSchool::saveSchoolInformation(theirs, false, {}, {}, error));
    const auto refusal =
        isMessage("Updating School Failed",
                  "The list of Payment Options was changed by another user meanwhile: with the options that you "
                  "added, the School " +
                      toNarrow(theirs.schoolID) +
                      " would have 4, and at most 3 are permitted. Nothing is saved: please open Edit School again "
                      "to see the options as they are stored, and keep at most 3.");
    // A conflict over one detail lets the second Save through, but this limit holds however often
    // Save is clicked.
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        EXPECT_THAT(user.click("Save").lastMessage(), refusal);
        EXPECT_EQ(stored(), theirs);
    }
    EXPECT_THAT(user.rows(), ElementsAre(Texts{"1", "Cash", "Bursar"})) << "the form keeps what was typed";
}

/// A refusal names the detail or the option and what is stored there; a second Save, made knowing it, stores what was
/// typed, and their change of another detail stays.
TEST_F(SchoolPageTest, ASaveOfWhatAnotherUserChangedMeanwhileStoresNothingAndKeepsWhatWasTypedForASecondSave)
{
    user.click("Edit");
    addOption("Bank", "A/C 1");
    save();

    // Finds its row by "A/C 1", so each case needs that option to be stored when its form opens.
    const std::function<void()> editBank = [&] {
        user.rightClick("A/C 1").click("Edit Payment Option").type("Details", "A/C 2").click("Save");
    };
    const struct {
        const char* name;
        std::function<void()> mine;
        // The assignments of an SQL UPDATE, appended to the one that changes the website.
        std::string theirs;
        const char* refusal;
        std::function<void(const CSchool::school&)> saved;
    } cases[] = {
        {"the same detail", [&] { user.type("Phone 1", "123"); }, "Phone1 = '456'",
         "The Phone 1 of the School Hillcrest Academy was changed by another user meanwhile to \"456\". Nothing is "
         "saved: Save again to store what you typed.",
         [](const CSchool::school& school) { EXPECT_EQ(school.phone1, L"123"); }},
        {"the same option, deleted", editBank, "SchoolInfo1 = ''",
         "The Payment Option Bank of the School Hillcrest Academy was deleted by another user meanwhile. Nothing is "
         "saved: Save again to store what you typed.",
         [](const CSchool::school& school) {
             // The option that the other user deleted is back, with the details typed in the form.
             EXPECT_EQ(school.paymentOptions, (std::vector<CSchool::paymentOption>{{L"Bank", L"A/C 2"}}));
         }},
        {"two details and an option, all named at once",
         [&] {
             user.type("Phone 1", "123");
             editBank();
         },
         "Email = 'their@hill.example', Phone1 = '456', SchoolInfo1 = ''",
         "The Email of the School Hillcrest Academy was changed by another user meanwhile to \"their@hill.example\". "
         "Nothing is saved: Save again to store what you typed.\n"
         "The Phone 1 of the School Hillcrest Academy was changed by another user meanwhile to \"456\". Nothing is "
         "saved: Save again to store what you typed.\n"
         "The Payment Option Bank of the School Hillcrest Academy was deleted by another user meanwhile. Nothing is "
         "saved: Save again to store what you typed.",
         [](const CSchool::school& school) {
             EXPECT_EQ(school.phone1, L"123");
             EXPECT_EQ(school.paymentOptions, (std::vector<CSchool::paymentOption>{{L"Bank", L"A/C 2"}}));
         }},
    };
    for (const auto& [name, mine, theirs, refusal, saved] : cases) {
        SCOPED_TRACE(name);
        // Kept to undo the case at its end.
        const CSchool::school before = stored();
        // Read for each case instead of expected to be empty, because an earlier case may have
        // left a logo.
        const std::string logoBefore = storedLogo();
        user.click("Edit").type("Email", "mine@hill.example");
        mine();
        chooseLogo(20, 10);
        // The form never touches the website, so this change is no conflict: the refusals do not
        // mention it, and it has to outlast the second save.
        server.sql("UPDATE School04 SET Website = 'their.example', " + theirs);
        // Taken after their change and before the first Save, so comparing with it later proves
        // that the refused save stored nothing at all, not even the email that nobody disputed.
        const CSchool::school other = stored();
        EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Updating School Failed", refusal));
        EXPECT_EQ(user.page(), "Edit School");
        EXPECT_EQ(user.text("Email"), "mine@hill.example");
        EXPECT_EQ(stored(), other);
        EXPECT_EQ(storedLogo(), logoBefore);

        save();
        // Checks the merge in both directions: my email is stored, and their website is not
        // overwritten with the older value that the form was opened with.
        EXPECT_EQ(stored().email + L" " + stored().website, L"mine@hill.example their.example");
        saved(stored());
        EXPECT_NE(storedLogo(), "");
        // Puts back the details and the option A/C 1 for the next case. It asserts because the
        // later cases would make no sense without them.
        ASSERT_OK(CSchool::saveSchoolInformation(before, false, {}, {}, error));
    }
}

TEST_F(SchoolPageTest, ALogoThatAnotherUserChangedMeanwhileIsNamedWithTheDetailsAndStoredBySecondSave)
{
    user.click("Edit").type("Phone 1", "123");
    chooseLogo(20, 10);
    // Another user stores another logo and phone while this form is open.
    CSchool::school theirs = stored();
    theirs.phone1 = L"456";
    // These bytes are no picture, and the fetch below returns them unchanged:
    // `saveSchoolInformation` stores the file as it is given, so checking and shrinking a logo
    // happen before it is called.
    ASSERT_OK(CSchool::saveSchoolInformation(theirs, true, scratchFile(L"theirs.png", "their logo"), {}, error));
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Updating School Failed",
                          "The Phone 1 of the School Hillcrest Academy was changed by another user meanwhile to "
                          "\"456\". Nothing is saved: Save again to store what you typed.\nThe Logo of the School "
                          "Hillcrest Academy was changed by another user meanwhile. Nothing is saved: Save again to "
                          "store the logo that you chose."));
    // `storedLogo` would not do here, as these ten bytes end before the offsets at which it reads.
    const auto fetched = scratchPath(L"fetched");
    ASSERT_OK(CSchool::fetchLogo(stored().schoolID, fetched, error));
    EXPECT_EQ(contentsOf(fetched), "their logo");
    EXPECT_EQ(stored().phone1, L"456");

    save();
    EXPECT_EQ(stored().phone1, L"123");
    EXPECT_EQ(storedLogo(), "20x10");
}

TEST_F(SchoolPageTest, ALogoWhoseReplyWasLostIsNoOtherUsersWhenSavedAgain)
{
    user.click("Edit");
    chooseLogo(20, 10);
    // Stores a first logo, so that the next one replaces something and a check for foreign changes
    // has an older logo to compare with.
    save();

    user.click("Edit");
    chooseLogo(40, 20);
    loseTheReplyTo("INSERT ON blobs", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Updating School: No Reply from the Server");
    });
    // The stored logo is no longer the one that the form was opened with, but it is the form's own
    // from the first attempt, so this save must succeed without naming another user.
    save();
    EXPECT_EQ(storedLogo(), "40x20");
}

TEST_F(SchoolPageTest, EachClearanceGetsItsOwnButtons)
{
    // Gives every clearance a row to select and right-click; the test adds it itself before any of
    // them signs in.
    ASSERT_OK(CSchool::addStream(L"Form 1", L"Standard", error));
    // The registrar is the case that tells the two rights apart: lists may be edited, the school's
    // details may not.
    const struct {
        std::wstring name;
        bool editsSchool;
        bool editsLists;
    } cases[] = {{SampleSchool::head, true, true},
                 {SampleSchool::registrar, false, true},
                 {SampleSchool::instructor, false, false}};
    for (const auto& [name, editsSchool, editsLists] : cases) {
        SCOPED_TRACE(testing::PrintToString(name));
        signIn(name).click("Admin").click("School");
        EXPECT_EQ(user.shows("Edit"), editsSchool);
        EXPECT_EQ(user.click("Programmes").shows("Click to add a new Programme"), editsLists);
        user.click("Go to previous page").click("Streams").select("Form 1");
        // Expected for all three, since reading the comments needs no right to edit; only the
        // button that deletes them depends on it.
        EXPECT_TRUE(user.shows("Head Auto-fill Comments"));
        EXPECT_EQ(user.shows("Click to delete the selected Stream(s)"), editsLists);
        EXPECT_EQ(user.shows("Click to delete Head Auto-fill Comments"), editsLists);
        // Without the right to edit lists, the right click must offer no menu items at all, rather
        // than items that are refused later.
        EXPECT_EQ(user.rightClick("Form 1").menuItems().size(), editsLists ? 2u : 0u);
    }
}

} // namespace
