/*
 * Fills in the forms for a new and for an existing student and checks the stored row, the photo
 * and the messages that follow a Save. The first fixture opens an empty form, and the second
 * stores two students and opens their list. Several tests put another user's change before or in
 * the middle of a Save, or lose the server's reply, to see whether the form refuses, merges or
 * recognises its own earlier write. After a refusal what was typed has to stay, so that a second
 * Save can store it.
 */
#include "platform/system/text.h"
#include "students_fixture.h"

#include <utility>

namespace {

// These are also the dates that enrol gives a programme when none are passed, so an enrolment made
// through the form can be compared with this constant.
const Enrolment arts{L"Arts (A)", L"05-Jan-2026", L"04-Dec-2027"};

class NewStudentTest : public StudentsFixture {
protected:
    // Opens the form before the test body runs. A test that needs something stored or set
    // beforehand has to go back and open the form again.
    NewStudentTest() { user.click("Students").choose("Year", "2026").click("Click to add a new student"); }

    /// Another user's, as the form is open.
    void storeAbel()
    {
        const CStudent::student abel{
            .studentID = L"S0", .name = L"Abel", .surname = L"Banda", .gender = L"Male", .enrolmentSlots = {arts}};
        require(CStudent::insertStudents({abel}, error), error);
    }
};

TEST_F(NewStudentTest, StoresEveryFieldAndTheSearchFindsTheStudent)
{
    // The proposed ID is a prefix and seven hexadecimal digits.
    EXPECT_THAT(user.text("Student ID"), testing::MatchesRegex("ST-[0-9A-F]{7}"));
    typeStudent("S(1)").type("Second Name", "Anne").pickDate("Date of Birth", {5, 3, 2010});
    user.choose("Marital Status", "Single").type("Nationality", "Czech").type("National ID", "N1");
    user.type("Cell Number", "tel+1").type("Phone Number", "2").type({"Email", 0}, "z oe@a.example");
    user.type("Residential Address", "Home").type("Postal Address", "Box").type("Medical Condition", "Asthma");
    // The student and the guardian have fields with the same label, so the index picks one: 0 is
    // the student's and 1 the guardian's.
    user.type("Additional Information", "Chess").type({"Name", 1}, "Jan").type({"Surname", 1}, "Dvořák");
    user.type("Relationship to Student", "Uncle").type("Phone", "3").type({"Email", 1}, "jan@a.example");
    user.type("Address", "Flat");
    enrol("Arts (A)");
    choosePhoto('a').click("Save");

    EXPECT_THAT(user.notifications(),
                ElementsAre(isMessage("Student Saved",
                                      "Zoë Anne O'Brien-Dvořák (S1) has been added successfully to the database")));
    // The values are given by position, in the order of the struct's members. A member added or
    // moved there shifts the ones after it here.
    EXPECT_EQ(stored(L"S1"), (CStudent::student{L"S1",
                                                L"Zoë",
                                                L"Anne",
                                                L"O'Brien-Dvořák",
                                                L"N1",
                                                L"zoe@a.example",
                                                L"05-Mar-2010",
                                                L"+1",
                                                L"2",
                                                L"Female",
                                                L"Single",
                                                L"Czech",
                                                L"Home",
                                                L"Box",
                                                L"Asthma",
                                                L"Chess",
                                                L"Jan",
                                                L"Dvořák",
                                                L"Uncle",
                                                L"3",
                                                L"jan@a.example",
                                                L"Flat",
                                                {arts}}));

    // The form is ready for a classmate.
    EXPECT_THAT(user.text("Student ID"), testing::StartsWith("ST-"));
    for (const Target field : {"Second Name", "Gender", "Relationship to Student", "Address"})
        EXPECT_EQ(user.text(field), "") << field.name;
    EXPECT_FALSE(showsPhoto());
    // The date of birth and the enrolments carry over to the next student, while the fields
    // checked above and the photo are cleared.
    EXPECT_EQ(user.text("Date of Birth"), "05-Mar-2010");
    EXPECT_THAT(user.column("Programme"), ElementsAre("Arts (A)"));

    user.click("Go to previous page");
    // The list joins the first and the second name in one column.
    EXPECT_THAT(user.rows(), ElementsAre(Texts{"1", "Zoë Anne", "O'Brien-Dvořák", "S1"}));
    EXPECT_TRUE(user.shows("1 student"));

    user.type("Search", "O'Brien-Dvořák").press("Enter").waitFor("Student").doubleClick("Student");
    EXPECT_EQ(user.page(), "View Student");
    EXPECT_EQ(user.text({"Surname", 0}), "O'Brien-Dvořák");
    EXPECT_EQ(user.text("Relationship to Student"), "Uncle");
    EXPECT_TRUE(showsPhoto());
    // The picture written for the Save and the one fetched for viewing must both be gone.
    EXPECT_TRUE(std::filesystem::is_empty(state().tempFolder));
}

TEST_F(NewStudentTest, SaysWhatIsMissingInTabOrder)
{
    // The fixture's form was opened with the flag as it was, so it is opened again after the
    // change and now starts without an ID.
    state().autoGenerateIds = false;
    user.click("Go to previous page").click("Click to add a new student");
    const auto refusal = [&] { return user.click("Save").lastMessage().text; };
    user.click("Save");
    EXPECT_THAT(user.lastMessage(), isMessage("Saving Student Failed", "Please enter the Student's unique ID"));
    user.type("Student ID", "S1");
    EXPECT_EQ(refusal(), "Please enter the Student's Name");
    // typeKeys writes to whichever field has the focus, so these keys check the tab order: one Tab
    // leads from the ID to the name.
    user.type("Student ID", "S1").press("Tab").typeKeys("Zoë");
    EXPECT_EQ(refusal(), "Please enter the Student's Surname");
    // One Tab from the name reaches the surname, where "Li" is found at the end, and two more
    // reach the date of birth.
    user.type({"Name", 0}, "Zoë").press("Tab").typeKeys("Li").press("Tab").press("Tab");
    EXPECT_TRUE(user.focused("Date of Birth"));
    EXPECT_EQ(refusal(), "Please select the Student's gender");
    user.choose("Gender", "Female");
    EXPECT_EQ(refusal(), "The Student must be enrolled to at least one Programme");
    EXPECT_EQ(user.text({"Surname", 0}), "Li");
}

TEST_F(NewStudentTest, KeepsTheFormUntilTheServerIsBack)
{
    // The enrolment has to be made while the server runs, because the enrolment page reads the
    // programmes from it, as the failure further down shows.
    enrol("Arts (A)");
    typeStudent("S1");
    choosePhoto('a');
    server.stop();
    EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Student Failed");
    EXPECT_EQ(user.click("Click to enroll the Student to a Programme").lastMessage().title,
              "Reading Programmes Failed");
    server.start();
    // Nothing is entered or chosen again: the fields, the enrolment and the photo must have
    // outlasted both failures.
    user.click("Save");
    EXPECT_NE(storedPhoto(L"S1"), "");

    // A taken ID touches neither that student nor the photo.
    EXPECT_THAT(typeStudent("S1").type({"Name", 0}, "Ann").click("Save").lastMessage(),
                isMessage("Saving Student Failed",
                          "The Student ID S1 belongs to Zoë O'Brien-Dvořák already: please enter another ID"));
    // The name is still Zoë and not the Ann that was typed for the refused Save.
    EXPECT_EQ(stored(L"S1").name, L"Zoë");
    EXPECT_NE(storedPhoto(L"S1"), "");
}

/// Another registrar stores a student under the ID that this form holds, after it opened.
TEST_F(NewStudentTest, TellsOfAStudentStoredMeanwhileAndShowsHim)
{
    // Inserts directly into the table, past the open form, as another client would.
    const auto other = [&](const std::wstring& studentID, const std::wstring& name) {
        const CStudent::student record{
            .studentID = studentID, .name = name, .surname = L"Banda", .gender = L"Male", .enrolmentSlots = {arts}};
        require(CStudent::insertStudent(record, {}, error) == Inserted::all, error);
    };
    // S1 is stored before the form is opened, so the form can refuse the ID as one that is taken
    // and stays where it is.
    other(L"S1", L"Abel");
    user.click("Go to previous page").click("Click to add a new student");
    enrol("Arts (A)");
    EXPECT_EQ(typeStudent("S1").click("Save").lastMessage().text,
              "The Student ID S1 belongs to Abel Banda already: please enter another ID");

    // S2 is stored while the form is open, so the Save finds out too late. The message differs for
    // that reason, and the page of the stored student is shown.
    other(L"S2", L"Bob");
    typeStudent("S2").type("Nationality", "Czech");
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Student Failed", "The Student Bob Banda (S2) was stored by another user meanwhile"));
    EXPECT_EQ(user.page(), "View Student");
    EXPECT_EQ(user.text({"Name", 0}), "Bob");

    // What was typed is there to be saved under another ID; once told, the ID counts as taken.
    EXPECT_EQ(user.click("Go to previous page").text("Nationality"), "Czech");
    EXPECT_EQ(user.click("Save").lastMessage().text,
              "The Student ID S2 belongs to Bob Banda already: please enter another ID");
    // A new ID is enough to save the rest of what was typed, and Bob's row stays as it was.
    user.type("Student ID", "S3").click("Save");
    EXPECT_EQ(stored(L"S3").nationality, L"Czech");
    EXPECT_EQ(stored(L"S2").name, L"Bob");
}

/// The first Save stores the row, but its reply is lost before the photo is stored; the user presses Save again.
TEST_F(NewStudentTest, ASaveSentAgainAfterItsReplyWasLostIsSavedOnceWithThePhoto)
{
    storeAbel();
    enrol("Arts (A)");
    typeStudent("S1").type("Nationality", "Czech");
    choosePhoto('a');
    // The insert itself takes effect and just its answer is lost, so the form cannot tell whether
    // the student was stored. The photo would have been sent afterwards, so there is none yet.
    loseTheReplyTo("INSERT ON Students03", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Student: No Reply from the Server");
    });
    EXPECT_EQ(storedPhoto(L"S1"), "");

    user.click("Save");
    EXPECT_THAT(
        user.notifications(),
        ElementsAre(isMessage("Student Saved", "Zoë O'Brien-Dvořák (S1) has been added successfully to the database")));
    // Abel's row and one for S1 make two: the second Save has recognised the row that the first
    // one wrote, and has gone on to the photo instead of inserting again or refusing the ID.
    EXPECT_EQ(rowCount("Students03"), 2);
    EXPECT_EQ(stored(L"S1").nationality, L"Czech");
    EXPECT_THAT(storedPhoto(L"S1"), testing::StartsWith("\xFF\xD8"));
    EXPECT_THAT(user.text("Student ID"), testing::StartsWith("ST-")) << "ready for the next student";
    EXPECT_THAT(user.click("Go to previous page").column("Student ID"), ElementsAre("S0", "S1"));
}

/// A student of the ID that is stored otherwise than this form's last Save sent it, or where that Save was answered.
TEST_F(NewStudentTest, AStudentThatThisFormDidNotSendAsItIsStoredIsStillRefused)
{
    // The order of the cases matters: the second copies the row of S1, which the first one stores.
    const struct {
        const char* studentID;
        std::function<void()> meanwhile; ///< After the form is filled in, before the Save that is refused
    } cases[]{
        {"S1", // this form's, whose reply was lost, and which another user has changed since
         [&] {
             loseTheReplyTo("INSERT ON Students03", [&] {
                 EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Student: No Reply from the Server");
             });
             // The row now has a nationality that the form never sent, so it no longer equals the
             // lost Save, and the next Save must not take it for its own.
             CStudent::student changed = stored(L"S1");
             changed.nationality = L"Czech";
             require(CStudent::updateStudent(stored(L"S1"), changed, false, {}, {}, error), error);
         }},
        {"S2", // another user's, holding just what this form holds, stored as this form's one Save is sent
         [&] {
             // Runs the insert when the form's own INSERT is about to be sent, after any earlier
             // check of the ID has passed.
             beforeTheRequestWith("INSERT INTO Students03", [&] {
                 CStudent::student same = stored(L"S1");
                 same.studentID = L"S2";
                 // The first case has changed the nationality of S1 to Czech. Clearing it makes
                 // the copy equal to what the form holds, so the contents alone cannot tell whose
                 // row it is. What differs is that this Save was answered.
                 same.nationality.clear();
                 require(CStudent::insertStudent(same, {}, error) == Inserted::all, error);
             });
         }},
    };
    storeAbel();
    enrol("Arts (A)");
    for (const auto& save : cases) {
        SCOPED_TRACE(save.studentID);
        typeStudent(save.studentID);
        save.meanwhile();
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage("Saving Student Failed", "The Student Zoë O'Brien-Dvořák (" +
                                                           std::string{save.studentID} +
                                                           ") was stored by another user meanwhile"));
        EXPECT_EQ(user.page(), "View Student");
        EXPECT_EQ(user.click("Go to previous page").text("Student ID"), save.studentID) << "what was typed stays";
    }
    EXPECT_EQ(stored(L"S1").nationality, L"Czech");
    // Abel, S1 and S2 are stored once each, so neither refused Save has added a row.
    EXPECT_EQ(rowCount("Students03"), 3);
}

/// Another user deletes a programme that the student is enrolled in here, while nobody else was enrolled in it.
TEST_F(NewStudentTest, RefusesAProgrammeDeletedMeanwhile)
{
    // Business stays valid and Arts is deleted, so one bad enrolment among two must stop the whole
    // Save.
    enrol("Business (B)");
    enrol("Arts (A)");
    ASSERT_OK(CSchool::deleteProgramme(L"Arts (A)", error));
    EXPECT_THAT(typeStudent("S1").click("Save").lastMessage(),
                isMessage("Saving Student Failed", "The Programme Arts (A) no longer exists"));
    EXPECT_EQ(rowCount("Students03"), 0);
    EXPECT_EQ(user.text("Student ID"), "S1");

    // Removing the deleted programme is all that is needed, and the student is then stored with
    // Business alone.
    user.rightClick("Arts (A)").click("Delete Enrollment").click("Yes").click("Save");
    EXPECT_EQ(stored(L"S1").enrolments().size(), 1u);
}

TEST_F(NewStudentTest, IdsThatDifferAfterADotHaveTheirOwnPhotos)
{
    // If a photo's name were cut at the dot as though an extension followed, both IDs would become
    // "2024" and the second student would show the photo of the first.
    enrol("Arts (A)");
    typeStudent("2024.01");
    choosePhoto('a').click("Save");
    typeStudent("2024.02").click("Save");
    EXPECT_NE(storedPhoto(L"2024.01"), "");
    EXPECT_EQ(storedPhoto(L"2024.02"), "");
}

TEST_F(NewStudentTest, CountsAsSavedWhenOnlyThePhotoIsRefused)
{
    enrol("Arts (A)");
    typeStudent("S1").click("Save");
    // Set after S1 has been saved, this makes the server reject the photo of S2 while it still
    // accepts the row.
    refuse("INSERT ON blobs");
    typeStudent("S2");
    EXPECT_EQ(choosePhoto('a').click("Save").lastMessage().title, "Saving Student Image Failed");
    // Two notifications, one for each student: the rejected photo is reported on its own and does
    // not undo the student, who is listed below.
    EXPECT_EQ(user.notifications().size(), 2u);
    EXPECT_THAT(user.click("Go to previous page").column("Student ID"), ElementsAre("S1", "S2"));
}

TEST_F(NewStudentTest, StoresNothingWhenThePictureCannotBeWritten)
{
    enrol("Arts (A)");
    typeStudent("S1").click("Save");
    typeStudent("S2");
    choosePhoto('a');
    // exchange puts in a folder that does not exist and hands back the real one, which is restored
    // for the retry.
    const auto tempFolder = std::exchange(state().tempFolder, scratchPath(L"missing"));
    EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Student Failed");
    // The one row is that of S1. The picture has to be written before the student is sent, or S2
    // would be stored by now without the photo.
    EXPECT_EQ(rowCount("Students03"), 1);
    EXPECT_EQ(user.text("Student ID"), "S2");
    EXPECT_TRUE(showsPhoto());

    state().tempFolder = tempFolder;
    // The retry takes the photo that was chosen before the failure, as the form has kept it.
    EXPECT_EQ(user.click("Save").notifications().size(), 2u);
    EXPECT_THAT(storedPhoto(L"S2"), testing::StartsWith("\xFF\xD8"));
}

TEST_F(NewStudentTest, TakesAtMostThreeEnrolmentsThatEndAfterTheyStart)
{
    typeStudent("S1").click("Click to enroll the Student to a Programme");
    EXPECT_EQ(user.text("Student name"), "Zoë O'Brien-Dvořák (S1)");
    EXPECT_THAT(user.click("Enroll").lastMessage(), isMessage("Adding Enrollment Failed", "Please select a Programme"));
    // The end has to be later than the start: 5 January to 5 January is refused, and 6 January, a
    // single day later, is accepted.
    user.choose("Programme", "Arts (A)").pickDate("Start Date", {5, 1, 2026}).pickDate("End Date", {5, 1, 2026});
    EXPECT_EQ(user.click("Enroll").lastMessage().text, "Start date should be before end date");
    user.pickDate("End Date", {6, 1, 2026}).click("Enroll");
    // The same programme may be entered twice here, with other dates. The list now holds Arts to 6
    // January, Arts to December and Craft, so Drama would be the fourth.
    enrol("Arts (A)");
    enrol("Craft (C)");
    EXPECT_EQ(enrol("Drama (D)").lastMessage().text,
              "A maximum of 3 (three) enrollments per-student currently permitted");
    EXPECT_EQ(user.page(), "Enrollment - New Student");
    user.click("Go to previous page");

    EXPECT_THAT(
        user.click("Click to delete the selected Enrollment(s)").lastMessage(),
        isMessage("Deleting Enrollment Failed", "Check to make sure at least one Enrollment is selected in the list"));
    EXPECT_THAT(
        user.selectRows({"1", "3"}).click("Click to edit the selected Enrollment").lastMessage(),
        isMessage("Reading Enrollment Failed", "Check to make sure a single Enrollment is selected in the list"));

    user.doubleClick("Craft (C)").pickDate("End Date", {1, 2, 2030}).click("Save");
    // Both entries of Arts have the same programme and start date, so the row is picked by its end
    // date.
    user.rightClick("06-Jan-2026").click("Delete Enrollment");
    EXPECT_EQ(user.lastMessage().text, "Are you sure you would like to delete the Enrollment? (Changes will take "
                                       "effect after clicking the Save button)");
    // The remaining entries move up and are numbered anew, and Craft has its changed end date.
    EXPECT_THAT(user.click("Yes").rows(), ElementsAre(Texts{"1", "Arts (A)", "05-Jan-2026", "04-Dec-2027"},
                                                      Texts{"2", "Craft (C)", "05-Jan-2026", "01-Feb-2030"}));
    user.click("Save");
    // The three columns joined hold just the programme and end date of the second entry, so
    // nothing of the entry that moved up from third place is left behind in them.
    EXPECT_EQ(scalar("SELECT StudInfo1 || StudInfo3 || StudInfo4 FROM Students03"), "Craft (C)01-Feb-2030");
}

/// Ann has a photo; Ben has none, dates that cannot be read, and a gap among his enrolments.
class EditStudentTest : public StudentsFixture {
protected:
    // The initialisers of annID and annsPhoto run before this body, although they stand below it,
    // so both can be used here. The list is opened last, when both students are stored.
    EditStudentTest()
    {
        const CStudent::student ann{.studentID = annID,
                                    .name = L"Ann",
                                    .surname = L"Li",
                                    .dob = L"05-Mar-2010",
                                    .gender = L"Female",
                                    .nationality = L"Czech",
                                    .enrolmentSlots = {arts}};
        const CStudent::student ben{.studentID = L"B",
                                    .name = L"Ben",
                                    .surname = L"Ito",
                                    .dob = L"unknown",
                                    .gender = L"Male",
                                    .enrolmentSlots = {arts, {}, {L"Drama (D)", L"?", L"?"}}};
        // insertStudent is used for Ann because it takes a photo file, which the insertStudents
        // call for Ben does not.
        require(CStudent::insertStudent(ann, scratchFile(L"ann", annsPhoto), error) == Inserted::all, error);
        require(CStudent::insertStudents({ben}, error), error);
        user.click("Students").choose("Year", "2026");
    }

    // Works from the students' list, so the form has to be closed first. The text may be any that
    // picks out the row, such as a first name or a surname, and must be the one shown at that
    // moment.
    WindowDriver& edit(const char* name) { return user.select(name).click("Click to edit the selected student"); }

    const std::wstring annID = L"../A"; // As a file's name it would leave the temporary folder.
    // A photo saved through the form begins with other bytes, so a test can tell whether this one
    // has been replaced.
    const std::string annsPhoto = "P5 1 1 255\nx";
};

TEST_F(EditStudentTest, UpdatesTheRowAndThePaneAndLeavesThePhoto)
{
    edit("Ann").type("Second Name", "Mae").type({"Surname", 0}, "Yang").click("Save");
    EXPECT_THAT(
        user.notifications(),
        ElementsAre(isMessage("Update Successful", "Profile for Ann Mae Yang (../A) has been updated successfully!")));
    EXPECT_EQ(user.rows("Surname").front(), (Texts{"1", "Ann Mae", "Yang", "../A"}));
    EXPECT_EQ(user.text("Second Name"), "Mae");
    EXPECT_TRUE(showsPhoto());
    EXPECT_EQ(stored(annID).nationality, L"Czech");
    // The bytes are exactly those stored at the start: a Save without a new photo does not write
    // the shown one back.
    EXPECT_EQ(storedPhoto(annID), annsPhoto);

    // The list already shows the new surname, so Ann is found by it now.
    edit("Yang").click("Click to delete the image").click("Save");
    EXPECT_EQ(storedPhoto(annID), "");
}

TEST_F(EditStudentTest, TheRetryOfAFailedSaveStoresThePhoto)
{
    edit("Ann");
    choosePhoto('a');
    // The first failure comes from the picture that cannot be written, the second from the stopped
    // server. The chosen photo has to survive both for the third Save to store it.
    const auto tempFolder = std::exchange(state().tempFolder, scratchPath(L"missing"));
    EXPECT_EQ(user.click("Save").lastMessage().title, "Updating Student Failed");
    EXPECT_EQ(storedPhoto(annID), annsPhoto);
    state().tempFolder = tempFolder;

    server.stop();
    EXPECT_EQ(user.click("Save").lastMessage().title, "Updating Student Failed");
    server.start();
    EXPECT_EQ(user.click("Save").page(), "Students");
    EXPECT_THAT(storedPhoto(annID), testing::StartsWith("\xFF\xD8"));
}

TEST_F(EditStudentTest, NothingOfOneStudentReachesTheNext)
{
    // Ann's enrolment and a new photo are opened and then abandoned, so that the form has
    // something of hers left to show if it is not cleared.
    edit("Ann").doubleClick("Arts (A)").click("Go to previous page");
    choosePhoto('a').click("Go to previous page");

    edit("Ben");
    EXPECT_NE(user.text("Date of Birth"), "05-Mar-2010");
    // The empty place between Ben's enrolments is skipped, so the rows are numbered 1 and 2.
    EXPECT_THAT(user.column("#"), ElementsAre("1", "2"));
    // Ben's end date cannot be read. The page must then not show the date it had for Ann's
    // enrolment.
    EXPECT_NE(user.doubleClick("Drama (D)").text("End Date"), "04-Dec-2027");
    user.click("Go to previous page").click("Save");

    const auto ben = stored(L"B");
    EXPECT_EQ(ben.nationality, L"");
    // Saving closes the gap, so Drama moves from the third place to the second, and the dates that
    // cannot be read are stored as they were.
    EXPECT_EQ(ben.enrolmentSlots, (EnrolmentSlots{arts, {L"Drama (D)", L"?", L"?"}}));
    EXPECT_EQ(storedPhoto(L"B"), "");
    EXPECT_EQ(storedPhoto(annID), annsPhoto);
}

/// Edit Student with the server gone, then with the reply to its write lost: a second Save stores what was typed.
TEST_F(EditStudentTest, TellsAGoneServerAndALostReplyPlainlyAndSavesOnce)
{
    edit("Ann").type("Nationality", "Slovak").type("Second Name", "Mae");
    server.stop();
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Updating Student Failed", testing::HasSubstr("cannot reach the server")));
    server.start();
    // The update takes effect and its reply is lost, so the row already holds the new values when
    // Save is pressed again.
    loseTheReplyTo("UPDATE ON Students03", [&] {
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage("Updating Student: No Reply from the Server", testing::HasSubstr("stored only once")));
    });
    EXPECT_EQ(user.page(), "Edit Student");
    // The row differs from what the form loaded, but by this form's own write. It must not be
    // reported as another user's change.
    EXPECT_EQ(user.click("Save").page(), "Students") << user.lastMessage().text;
    EXPECT_THAT(user.notifications().back(),
                isMessage("Update Successful", "Profile for Ann Mae Li (../A) has been updated successfully!"));
    EXPECT_EQ(stored(annID).nationality + L" " + stored(annID).secondName, L"Slovak Mae");
}

/// A programme that the form enrols Ann in anew is listed by the school as she is saved: this user deletes it on
/// another page before the Save, or another user just before the student is written.
TEST_F(EditStudentTest, AnEnrollmentInAProgrammeThatIsDeletedMeanwhileIsNotSaved)
{
    // The flag picks the moment: false deletes the programme before Save is pressed, true when the
    // update is about to be sent, after any check made earlier in the Save.
    const struct {
        const char* programme;
        bool meanwhile;
    } cases[]{{"Craft (C)", false}, {"Drama (D)", true}};
    for (const auto& save : cases) {
        SCOPED_TRACE(save.programme);
        edit("Li");
        enrol(save.programme);
        const auto deleteProgramme = [&] { require(CSchool::deleteProgramme(toWide(save.programme), error), error); };
        if (save.meanwhile)
            beforeTheRequestWith("UPDATE Students03", deleteProgramme);
        else
            deleteProgramme();
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage("Updating Student Failed", "The Programme " + std::string{save.programme} +
                                                             " no longer exists: another user deleted it meanwhile. "
                                                             "Nothing is saved."));
        EXPECT_EQ(user.page(), "Edit Student");
        EXPECT_THAT(user.column("Programme"), ElementsAre("Arts (A)", save.programme)) << "what was typed stays";
        // The stored student still has the one enrolment from the start, so no part of the update
        // went through.
        EXPECT_EQ(stored(annID).enrolments(), std::vector{arts});
        // Leaves without saving, so the next case starts again from Ann with Arts alone.
        user.click("Go to previous page");
    }
}

/// Another user saves Ann while her Edit page is open here.
TEST_F(EditStudentTest, KeepsWhatAnotherUserSavedMeanwhileAndNamesEachFieldThatBothChanged)
{
    const std::string ann = "WHERE StudentID = '../A'";
    edit("Ann").type("Nationality", "Slovak");
    // A different field from the one typed here, so the two changes do not conflict: the Save goes
    // through and the row ends up with both.
    server.sql("UPDATE Students03 SET Email = 'ann@theirs.example' " + ann);
    server.sql("UPDATE blobs SET value = 'theirs' WHERE key = 'stud$../A'");
    user.click("Save");
    EXPECT_EQ(user.page(), "Students") << user.lastMessage().text;
    EXPECT_EQ(stored(annID).nationality + L" " + stored(annID).email, L"Slovak ann@theirs.example");
    // No photo was chosen on this form, so the one stored meanwhile has to stay.
    EXPECT_EQ(storedPhoto(annID), "theirs");

    // The same fields: each named, with what they stored there; the form keeps what was typed, and a second Save
    // stores it and keeps their change of another field.
    edit("Li").type("Nationality", "Polish").type({"Surname", 1}, "Novak");
    // Nationality and the guardian's surname were typed here too, the cell number was not. The
    // message therefore names two fields, and the second Save gives "Polish Novak 555": two values
    // from here and one from there.
    server.sql("UPDATE Students03 SET Nationality = 'Czech', GuardianSurname = 'Banda', CellNumber = '555' " + ann);
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Updating Student Failed",
                          "The Nationality of the Student Ann Li (../A) was changed by another user meanwhile to "
                          "\"Czech\". Nothing is saved: Save again to store what you typed.\n"
                          "The Parent/Guardian's Surname of the Student Ann Li (../A) was changed by another user "
                          "meanwhile to \"Banda\". Nothing is saved: Save again to store what you typed."));
    EXPECT_EQ(user.page(), "Edit Student");
    EXPECT_EQ(user.text("Nationality"), "Polish");
    EXPECT_EQ(stored(annID).nationality, L"Czech");
    EXPECT_EQ(user.click("Save").page(), "Students") << user.lastMessage().text;
    const auto saved = stored(annID);
    EXPECT_EQ(saved.nationality + L" " + saved.guardianSurname + L" " + saved.cellNumber, L"Polish Novak 555");

    // The enrolments are one list: a new one here, a changed date there.
    edit("Li");
    enrol("Craft (C)");
    // The other user changes the first enrolment and the form adds a second. They touch different
    // entries and still conflict, because the list is compared as a whole.
    server.sql("UPDATE Students03 SET ProgrammeEndDate = '31-Dec-2030' " + ann);
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Updating Student Failed",
                          "The Enrollment of the Student Ann Li (../A) was changed by another user meanwhile to "
                          "\"Arts (A) 05-Jan-2026 - 31-Dec-2030\". Nothing is saved: Save again to store what you "
                          "typed."));
    // The second place is still empty after the refusal, while the form goes on showing Craft.
    EXPECT_EQ(stored(annID).enrolmentSlots[1], Enrolment{});
    EXPECT_THAT(user.column("Programme"), ElementsAre("Arts (A)", "Craft (C)"));
    EXPECT_EQ(user.click("Save").page(), "Students") << user.lastMessage().text;
    EXPECT_EQ(stored(annID).enrolmentSlots[1].programme, L"Craft (C)");

    // A photo chosen here, after another was stored there: refused, and stored by a second Save.
    edit("Li");
    choosePhoto('a');
    // Unlike the first change of the photo in this test, this one meets a photo chosen on the
    // form, so it is a conflict and the Save is refused once.
    server.sql("UPDATE blobs SET value = 'theirs again' WHERE key = 'stud$../A'");
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Updating Student Failed", "The Student Image of the Student Ann Li (../A) was changed by "
                                                     "another user meanwhile. Nothing is saved: Save again to store "
                                                     "what you chose."));
    EXPECT_EQ(storedPhoto(annID), "theirs again");
    EXPECT_TRUE(showsPhoto());
    EXPECT_EQ(user.click("Save").page(), "Students") << user.lastMessage().text;
    EXPECT_THAT(storedPhoto(annID), testing::StartsWith("\xFF\xD8"));
}

} // namespace
