/*
 * Exercises the pages that add, edit and show instructors, from the typed text to the stored row
 * and photo. InstructorFormTest starts on the list page and offers short steps for the form;
 * stored() and storedPhoto() read the result back through CInstructor, past the pages.
 * EditInstructorTest adds two stored instructors with a photo each. Many tests break a save
 * halfway, by a lost server, a lost reply, a missing folder or another user's change, and check
 * both what was stored and what the form still holds.
 */
#include "Trelna/pages/entry_points.h"
#include "Trelna/tables/instructors.h"
#include "support/client/client_test.h"
#include "support/scratch.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;
using Texts = WindowDriver::Texts;
using Instructor = CInstructor::instructor;

namespace {

// The two bytes that start every JPEG file. A photo chosen in the form is stored as JPEG, so they
// tell it from one stored directly by a test.
constexpr const char* jpegStart = "\xFF\xD8";

class InstructorFormTest : public ClientTest {
protected:
    InstructorFormTest() { user.click("Instructors").click("Instructor Profile(s)"); }

    Instructor stored(const std::wstring& instructorID)
    {
        Instructor instructor;
        require(CInstructor::readInstructor(instructorID, instructor, error), error);
        return instructor;
    }

    /// Empty without one.
    std::string storedPhoto(const std::wstring& instructorID)
    {
        const auto file = scratchPath(L"fetched");
        // A failed fetch also gives an empty text, so an empty result is proof of a missing photo
        // only while the server can be reached.
        return CInstructor::fetchPhoto(instructorID, file, error) ? contentsOf(file) : "";
    }

    WindowDriver& openNew() { return user.click("Click to add a new instructor"); }
    WindowDriver& edit(const char* row) { return user.rightClick(row).click("Edit Instructor"); }

    // Fills just the four fields that the form insists on. The surname has an apostrophe, a hyphen
    // and letters outside ASCII, which must come through the database unchanged.
    WindowDriver& typeInstructor(const std::string& instructorID)
    {
        user.type("Instructor ID", instructorID).choose("Title", "Dr.");
        return user.type("Name", "Zoë").type("Surname", "O'Brien-Dvořák");
    }

    WindowDriver& choosePhoto(char grey)
    {
        // A binary grey map of 8 by 8 pixels, one byte each, hence the 64 characters. Its content
        // does not match the .png in its name, and the form has to accept it all the same.
        const auto greyMap = scratchFile(L"photo.png", "P5 8 8 255\n" + std::string(64, grey));
        return user.click("Click to change the image").chooseFile(greyMap);
    }

    bool showsPhoto() { return user.text("Instructor Image") == "picture"; }
};

TEST_F(InstructorFormTest, AddsOneInstructorAfterAnother)
{
    EXPECT_TRUE(user.shows("0 instructors"));
    openNew();
    // Each field gets characters that it does not take, to show that they are dropped and not
    // refused.
    typeInstructor("T(.1)").type("National ID", "63/12:X").type("Cell Number", "c+263 7-1").type("Phone Number", "p2");
    user.type("Email", "zoe (at)@hill.example").type("Additional Information", "Chess (Fridays)");
    choosePhoto('a').click("Save");
    EXPECT_THAT(user.notifications(),
                ElementsAre(isMessage("Instructor Saved",
                                      "Dr. Zoë O'Brien-Dvořák (T.1) has been added successfully to the database")));
    // T(.1) has become T.1, 63/12:X is 6312X, and the letters before the two phone numbers are
    // gone. The additional information is free text and keeps its parentheses.
    EXPECT_EQ(stored(L"T.1"), (Instructor{L"T.1", L"Dr.", L"Zoë", L"O'Brien-Dvořák", L"6312X", L"+263 7-1", L"2",
                                          L"zoeat@hill.example", L"Chess (Fridays)"}));
    // After a save the form stays open and empty for the next instructor, without the photo of the
    // last one.
    EXPECT_EQ(user.text("Title"), "");
    EXPECT_FALSE(showsPhoto());

    typeInstructor("T.2").click("Save").click("Go to previous page");
    EXPECT_EQ(stored(L"T.2"), (Instructor{L"T.2", L"Dr.", L"Zoë", L"O'Brien-Dvořák"}));
    EXPECT_TRUE(user.shows("2 instructors"));
    EXPECT_EQ(user.select("T.1").text("Additional Information"), "Chess (Fridays)");
    EXPECT_TRUE(showsPhoto());
    // T.2 was saved without a photo, so selecting it must take away the picture shown for T.1.
    user.select("T.2");
    EXPECT_FALSE(showsPhoto());
}

// The server goes as the lists are read again after the store: the instructor is told as saved, and why the lists do
// not show him.
TEST_F(InstructorFormTest, AnInstructorStoredWhoseListsCannotBeReadAgainIsToldAsSaved)
{
    openNew();
    typeInstructor("T.1");
    // Set up only after the form is filled in, so that the server is still there for the INSERT
    // and stops just before the first request with this text, the one that reads the list again.
    beforeTheRequestWith("from Instructors01 WHERE InstrInfo2", [&] { server.stop(); });
    user.click("Save");
    EXPECT_THAT(
        user.lastMessage(),
        isMessage("Instructor Saved", testing::AllOf(StartsWith("Dr. Zoë O'Brien-Dvořák (T.1) has been added "
                                                                "successfully to the database\n\nThe page could "
                                                                "not read it back to show it, though: "),
                                                     testing::HasSubstr("Trelna cannot reach the server"))));
    // Compared with the old ID and not with an empty text, as the fresh form may propose an ID.
    EXPECT_NE(user.text("Instructor ID"), "T.1") << "The form is ready for the next instructor";
    server.start();
    EXPECT_EQ(stored(L"T.1").surname, L"O'Brien-Dvořák");
}

TEST_F(InstructorFormTest, AsksForWhatIsMissingAndRefusesATakenId)
{
    // With a proposed ID the first message could not appear. From there each Save names the next
    // thing missing, in the order ID, title, name and surname, until the last one stores T1.
    state().autoGenerateIds = false;
    EXPECT_THAT(openNew().click("Save").lastMessage(),
                isMessage("Saving Instructor Failed", "Please enter the Instructor's unique ID"));
    EXPECT_EQ(user.type("Instructor ID", "T1").click("Save").lastMessage().text,
              "Please select the Instructor's title");
    EXPECT_EQ(user.choose("Title", "Ms.").click("Save").lastMessage().text, "Please enter the Instructor's Name");
    EXPECT_EQ(user.type("Name", "Ann").click("Save").lastMessage().text, "Please enter the Instructor's Surname");
    user.type("Surname", "Yeo").click("Save");

    typeInstructor("T1");
    // A photo is chosen as well, so that the checks below can show that neither the row nor the
    // photo of the refused save reached the T1 stored before.
    EXPECT_THAT(choosePhoto('a').click("Save").lastMessage(),
                isMessage("Saving Instructor Failed",
                          "The Instructor ID T1 belongs to Ms. Ann Yeo already: please enter another ID"));
    EXPECT_EQ(user.text("Name"), "Zoë");
    EXPECT_EQ(stored(L"T1").name, L"Ann");
    EXPECT_EQ(storedPhoto(L"T1"), "");

    // Another user stores T2 while the form is open.
    CInstructor::instructor other{.instructorID = L"T2", .title = L"Mr.", .name = L"Abel", .surname = L"Banda"};
    // This goes past the open form, which therefore learns of T2 only when it saves. The page of
    // the stored T2 is then opened, and going back finds the typed text still in the form.
    require(CInstructor::insertInstructor(other, {}, error) == Inserted::all, error);
    EXPECT_THAT(user.type("Instructor ID", "T2").click("Save").lastMessage(),
                isMessage("Saving Instructor Failed",
                          "The Instructor Mr. Abel Banda (T2) was stored by another user meanwhile"));
    EXPECT_EQ(user.page(), "View Instructor");
    EXPECT_TRUE(user.shows("Abel"));
    EXPECT_EQ(user.click("Go to previous page").text("Name"), "Zoë");
    EXPECT_EQ(stored(L"T2").name, L"Abel");
    EXPECT_EQ(storedPhoto(L"T2"), "");
}

/// The first Save stores the row, but its reply is lost before the photo is stored; the user presses Save again.
TEST_F(InstructorFormTest, ASaveSentAgainAfterItsReplyWasLostIsSavedOnceWithThePhoto)
{
    // A row stored beforehand, so that the count of 2 below means this one and a single T1.
    const Instructor other{.instructorID = L"T0", .title = L"Mr.", .name = L"Abel", .surname = L"Banda"};
    require(CInstructor::insertInstructor(other, {}, error) == Inserted::all, error);
    openNew();
    typeInstructor("T1").type("Email", "zoe@hill.example");
    choosePhoto('a');
    loseTheReplyTo("INSERT ON Instructors01", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Instructor: No Reply from the Server");
    });
    // The second Save meets the row that the first one stored. It must take it as its own, not as
    // an ID in use, and still add the photo that was left out.
    user.click("Save");
    EXPECT_THAT(user.notifications(),
                ElementsAre(isMessage("Instructor Saved",
                                      "Dr. Zoë O'Brien-Dvořák (T1) has been added successfully to the database")));
    EXPECT_EQ(rowCount("Instructors01"), 2);
    EXPECT_EQ(stored(L"T1").email, L"zoe@hill.example");
    EXPECT_THAT(storedPhoto(L"T1"), StartsWith(jpegStart));
    EXPECT_EQ(user.text("Name"), "") << "ready for the next instructor";
    EXPECT_TRUE(user.click("Go to previous page").shows("2 instructors"));
}

TEST_F(InstructorFormTest, OpensEmptyWithAProposedIdAndTabsInReadingOrder)
{
    state().autoGenerateIds = true;
    const std::string proposed = openNew().text("Instructor ID");
    EXPECT_THAT(proposed, testing::MatchesRegex("IN-[0-9A-F]{7}"));
    // The first Tab lands on the title, so the ID field has the focus when the form opens.
    for (const char* next :
         {"Title", "Name", "Surname", "National ID", "Cell Number", "Phone Number", "Email", "Additional Information"})
        EXPECT_TRUE(user.press("Tab").focused(next)) << next;

    user.type("Name", "Left over");
    choosePhoto('a').click("Go to previous page");
    // The form left without saving must hand on nothing: neither its ID nor the typed name nor the
    // photo.
    EXPECT_NE(openNew().text("Instructor ID"), proposed);
    EXPECT_EQ(user.text("Name"), "");
    EXPECT_FALSE(showsPhoto());
}

TEST_F(InstructorFormTest, StoresNothingWhenThePictureCannotBeWrittenAndTheRowWhenItIsRefused)
{
    openNew();
    typeInstructor("T1").click("Save");
    typeInstructor("T2");
    choosePhoto('a');
    // The chosen picture goes through the temporary folder on Save. As that step fails before
    // anything is sent, T2 must be missing from the table and the count stays at 1.
    const auto tempFolder = std::exchange(state().tempFolder, scratchPath(L"missing"));
    EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Instructor Failed");
    EXPECT_EQ(rowCount("Instructors01"), 1);

    state().tempFolder = tempFolder;
    // Now the picture can be written but the server refuses it. The row has been stored by then,
    // so the title speaks of the image alone and T2 appears in the list.
    refuse("INSERT ON blobs");
    EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Instructor Image Failed");
    EXPECT_THAT(user.click("Go to previous page").column("Instructor ID"), ElementsAre("T1", "T2"));
}

TEST_F(InstructorFormTest, FindsNobodyInANewSchool)
{
    for (const RecordEntryPoint target :
         {entry::viewInstructor, entry::editInstructor, entry::instructorAnalyticInfo}) {
        user.stop();
        // Each page is started directly by its entry point, without the list page, on a database
        // that has no T1.
        user.start([&] {
            wux_raw window{{.state = &state()}};
            target(window, L"T1");
        });
        EXPECT_THAT(user.lastMessage(), isMessage("Reading Instructor Failed", "The Instructor T1 no longer exists"));
    }
}

/// Ann's ID, which no form would take, names a file beside the client's temporary folder.
class EditInstructorTest : public InstructorFormTest {
protected:
    // The members below are initialised before this body runs, so it can use them although they
    // are declared later. The base class has opened the list while it was still empty, hence the
    // refresh at the end.
    EditInstructorTest()
    {
        const auto photo = scratchFile(L"ann", annsPhoto);
        for (const Instructor& instructor : {ann, Instructor{L"B", L"Mr.", L"Ben", L"Zulu"}})
            require(CInstructor::insertInstructor(instructor, photo, error) == Inserted::all, error);
        user.click("Refresh this page");
    }

    const Instructor ann{L"../A", L"Ms.", L"Ann", L"Yeo", L"63", L"1", L"2", L"ann@hill.example", L"Chess"};
    const std::string annsPhoto = "P5 8 8 255\n" + std::string(64, 'x');
};

TEST_F(EditInstructorTest, UpdatesTheRowAndThePaneAndLeavesThePhoto)
{
    EXPECT_THAT(edit("Ann").type("Surname", "").click("Save").lastMessage(),
                isMessage("Updating Instructor Failed", "Please enter the Instructor's Surname"));
    user.type("Surname", "Yang").click("Save");
    EXPECT_THAT(
        user.notifications(),
        ElementsAre(isMessage("Update Successful", "Profile for Ann Yang (../A) has been updated successfully!")));
    EXPECT_EQ(user.rows().front(), (Texts{"1", "Ann", "Yang", "../A"}));
    EXPECT_EQ(user.text("Surname"), "Yang");
    // A copy with one field changed, so the comparison also proves that all the other fields are
    // as before.
    Instructor renamed = ann;
    renamed.surname = L"Yang";
    EXPECT_EQ(stored(ann.instructorID), renamed);
    // Equality to the byte shows that the photo was not stored again, as a new one would have
    // become a JPEG.
    EXPECT_EQ(storedPhoto(ann.instructorID), annsPhoto);

    edit("Ann").click("Click to delete the image").click("Save");
    EXPECT_EQ(storedPhoto(ann.instructorID), "");
    EXPECT_FALSE(showsPhoto());
}

TEST_F(EditInstructorTest, TheRetryOfAFailedSaveStoresThePhoto)
{
    // The ID ../A appended to the temporary folder leads to a file next to it. A client that named
    // its temporary files after the ID would overwrite this copy, which is compared at the end.
    const auto bystander = state().tempFolder / ann.instructorID;
    std::filesystem::copy_file(scratchPath(L"ann"), bystander);
    edit("Ann").type("Name", "Anna");
    choosePhoto('a');
    // The save fails twice, first for want of the folder and then of the server. Neither may store
    // a part of the change, and the name and photo must still be in the form for the third Save.
    const auto tempFolder = std::exchange(state().tempFolder, scratchPath(L"missing"));
    EXPECT_EQ(user.click("Save").lastMessage().title, "Updating Instructor Failed");
    EXPECT_EQ(stored(ann.instructorID), ann);
    EXPECT_EQ(storedPhoto(ann.instructorID), annsPhoto);
    state().tempFolder = tempFolder;

    server.stop();
    EXPECT_EQ(user.click("Save").lastMessage().title, "Updating Instructor Failed");
    server.start();
    EXPECT_EQ(user.click("Save").page(), "Instructor Profile(s)");
    EXPECT_EQ(stored(ann.instructorID).name, L"Anna");
    EXPECT_THAT(storedPhoto(ann.instructorID), StartsWith(jpegStart));
    EXPECT_EQ(contentsOf(bystander), annsPhoto);
}

TEST_F(EditInstructorTest, NothingOfOneInstructorReachesTheNext)
{
    // The deletion is marked but not saved. If the mark outlived the page, Ben's Save would remove
    // his photo.
    edit("Ann").click("Click to delete the image").click("Go to previous page");
    edit("Ben").click("Save");
    EXPECT_EQ(stored(L"B"), (Instructor{L"B", L"Mr.", L"Ben", L"Zulu"}));
    EXPECT_EQ(storedPhoto(L"B"), annsPhoto);
}

TEST_F(EditInstructorTest, TheSearchOpensTheViewAndTheForm)
{
    user.type("Search", "yeo").press("Enter").doubleClick("Ann Yeo (../A)");
    EXPECT_EQ(user.page(), "View Instructor");
    EXPECT_TRUE(showsPhoto());
    // Save returns to the page from which the form was opened: to the view here, to the search
    // further down and to the list in the other tests.
    EXPECT_EQ(user.click("Edit").type("Email", "yeo@hill.example").click("Save").page(), "View Instructor");
    EXPECT_EQ(user.text("Email"), "yeo@hill.example");

    EXPECT_EQ(user.click("View Analytics").text("Instructor"), "Ms. A. Yeo (../A)");
    EXPECT_THAT(user.rows("Class ID"), IsEmpty());

    // Back twice, from the analytics to the view and from there to the search, whose result is
    // still listed.
    user.click("Go to previous page").click("Go to previous page").rightClick("Ann Yeo (../A)").click("Edit");
    EXPECT_EQ(user.text("Instructor ID"), "../A");
    EXPECT_EQ(user.click("Save").page(), "Search");
}

/// Another user saves Ann while her Edit page is open here.
TEST_F(EditInstructorTest, KeepsWhatAnotherUserSavedMeanwhileAndNamesAFieldThatBothChanged)
{
    const std::string annsRow = "WHERE InstructorID = '../A'";
    // The surname is changed here and the email by the other user, so the two changes do not
    // collide and both must be in the row.
    edit("Ann").type("Surname", "Yang");
    server.sql("UPDATE Instructors01 SET Email = 'ann@theirs.example' " + annsRow);
    user.click("Save");
    EXPECT_EQ(stored(ann.instructorID).surname + L" " + stored(ann.instructorID).email, L"Yang ann@theirs.example");

    // The same field: named, with what they stored; a second Save stores what was typed, and their other change stays.
    edit("Ann").type("Email", "ann@mine.example");
    choosePhoto('a');
    server.sql("UPDATE Instructors01 SET Email = 'yang@theirs.example', PhoneNumber = '99' " + annsRow);
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Updating Instructor Failed",
                          "The Email of the Instructor Ms. Ann Yang (../A) was changed by another user meanwhile to "
                          "\"yang@theirs.example\". Nothing is saved: Save again to store what you typed."));
    EXPECT_EQ(user.page(), "Edit Instructor");
    EXPECT_EQ(user.text("Email"), "ann@mine.example");
    EXPECT_EQ(stored(ann.instructorID).email, L"yang@theirs.example");
    // The refused save must hold back the chosen photo too, not just the row.
    EXPECT_EQ(storedPhoto(ann.instructorID), annsPhoto);
    // Having named the conflict once, the form lets the same Save through. The phone number 99 was
    // not touched here, so it is kept from the other user's change.
    EXPECT_NE(user.click("Save").page(), "Edit Instructor") << user.lastMessage().text;
    EXPECT_EQ(stored(ann.instructorID).email + L" " + stored(ann.instructorID).phoneNumber, L"ann@mine.example 99");
    EXPECT_NE(storedPhoto(ann.instructorID), annsPhoto);
}

} // namespace
