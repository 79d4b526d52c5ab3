/*
 * Plays a user on the class register page and on its edit and reason pages, and checks both what
 * is shown and what the database then holds. Tests seed registers with keep(), act through the
 * window driver, and read the result with stored() or rowCount(). Other users are played by direct
 * SQL, by CClassRegister calls, or by hooks that act just before a certain request or lose its
 * reply. The order of steps matters: a save or a disabling is compared with what the page read
 * earlier, so a change by another user must come after that reading to count as one made
 * meanwhile.
 */
#include "Trelna/tables/students.h"
#include "registers_test.h"

using namespace testing;

namespace {

using RegisterPageTest = RegistersTest;
using Texts = WindowDriver::Texts;

// Follows one register through its whole life in a single session; each part starts from the state
// the part before it left.
TEST_F(RegisterPageTest, IsEnabledMarkedWithReasonsSavedEditedAgainAndDisabled)
{
    openRegister();
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    EXPECT_FALSE(user.isOn("Enable Register"));
    EXPECT_FALSE(user.shows("Edit"));

    // Enabling stores the register at once, without a Save, with all three students of the class
    // present. That is why the ratio read back below is 3 / 3, kept as text with six decimals.
    user.toggle("Enable Register", true);
    EXPECT_FALSE(user.messageOpen());
    EXPECT_EQ(user.text("Student Attendance Ratio for this day"), "Present: 3\nAbsent: 0");
    EXPECT_THAT(user.rows(presentList), ElementsAre(ElementsAre("1", "Zoë", "O'Brien", "ST-0001"),
                                                    ElementsAre("2", "Łukasz", "Dvořák", "ST-0002"),
                                                    ElementsAre("3", "Amara Inès", "Banda", "ST-0003")));
    EXPECT_TRUE(user.shows("3 Students present") && user.shows("0 Students absent"));
    auto record = stored(today);
    EXPECT_EQ(record.attendanceRatio, L"1.000000");
    EXPECT_EQ(record.createdBy, L"admin");
    EXPECT_EQ(record.programmeID, L"OL");

    user.click("Edit");
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    user.selectRows({"ST-0001", "ST-0003"}).click("Move to absent list");
    EXPECT_THAT(user.rows(presentList), ElementsAre(ElementsAre("1", "Łukasz", "Dvořák", "ST-0002")));
    EXPECT_TRUE(user.shows("1 Student present") && user.shows("2 Students absent"));
    // The reason belongs to ST-0003 alone, so that row is selected anew before the menu is opened;
    // ST-0001 keeps an empty reason.
    user.select("ST-0003", absentList).rightClick("ST-0003", absentList).click("Reason");
    EXPECT_EQ(user.page(), "Edit Absence Reason");
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    EXPECT_THAT(user.column("Student"), ElementsAre("Amara Inès Banda (ST-0003)"));
    user.type("Reason", "Dentist").click("Save");
    EXPECT_THAT(user.column("Reason", absentList), ElementsAre("", "Dentist"));
    // The notes are on another tab of the same edit page, and the one Save stores them together
    // with the moved students.
    user.click("Notes").type("Register Notes", "Fire drill");
    EXPECT_EQ(user.click("Save").notifications().back().title, "Update Successful");

    EXPECT_EQ(user.page(), "Class Register");
    EXPECT_TRUE(user.shows("1 Student present") && user.shows("2 Students absent"));
    EXPECT_EQ(user.text("Student Attendance Ratio for this day"), "Present: 1\nAbsent: 2");
    record = stored(today);
    // The present students are stored first and then the absent ones, so the order differs from
    // that of the student IDs. One of three is present: 1 / 3 gives 0.333333.
    EXPECT_EQ(record.attendance,
              (std::vector{present(L"ST-0002"), absent(L"ST-0001"), absent(L"ST-0003", L"Dentist")}));
    EXPECT_EQ(record.attendanceRatio, L"0.333333");
    EXPECT_EQ(record.notes, L"Fire drill");
    EXPECT_EQ(record.modifiedBy, L"admin");

    // A reason lives only as long as the student is absent: moving him to the present list and
    // back loses "Dentist". The page is then left without a Save.
    user.click("Edit").click("Register").select("ST-0003", absentList).click("Move to present list");
    EXPECT_THAT(user.rows(presentList).back(), ElementsAre("2", "Amara Inès", "Banda", "ST-0003"));
    user.select("ST-0003", presentList).click("Move to absent list");
    EXPECT_EQ(user.rows(absentList).back(), (Texts{"2", "Amara Inès", "Banda", "", "ST-0003"})) << "Reason gone";
    user.click("Go to previous page");

    // Turning the switch off only asks. After No the switch must be on again and the register
    // kept; only Yes deletes the row.
    user.toggle("Enable Register", false);
    EXPECT_EQ(user.lastMessage().title, "Disable Register");
    user.click("No");
    EXPECT_TRUE(user.isOn("Enable Register"));
    user.toggle("Enable Register", false).click("Yes");
    EXPECT_FALSE(user.isOn("Enable Register"));
    EXPECT_FALSE(user.shows("Edit"));
    EXPECT_EQ(rowCount("ClassRegister01"), 0);
}

TEST_F(RegisterPageTest, RefusesDaysOutsideTheTermAndAfterToday)
{
    // With today's register on show, "Edit" is there to begin with, so its absence after the
    // change of date proves that the page was cleared.
    keep(today, {present(L"ST-0001")});
    openRegister();
    EXPECT_TRUE(user.shows("Edit"));

    const Date outside = addDays(today, -30);
    user.pickDate("Register Date", outside);
    EXPECT_TRUE(user.shows("Outside Term"));
    EXPECT_FALSE(user.shows("Edit")) << "The earlier day's register is not left on show";
    EXPECT_FALSE(user.shows("Enable Register"));

    // The refusal quotes the term's dates as they are stored, so they are read from the database
    // here and not computed from today.
    CTerm::term term;
    ASSERT_OK(CTerm::readTerm(termID, term, error));
    user.click("Refresh this page").toggle("Enable Register", true);
    EXPECT_THAT(user.lastMessage(),
                isMessage("Enabling Register Failed",
                          "The selected date is outside the selected Term/Semester. Valid range is from " +
                              toNarrow(term.termStart) + " to " + toNarrow(term.termEnd)));
    EXPECT_FALSE(user.isOn("Enable Register"));

    // Tomorrow lies inside the term, so the refusal that follows comes from the rule about future
    // days and not from the one about the term.
    user.pickDate("Register Date", addDays(today, 1));
    EXPECT_FALSE(user.shows("Outside Term"));
    user.toggle("Enable Register", true);
    EXPECT_EQ(user.lastMessage().text,
              "Enabling register for date beyond " + toNarrow(todayDateText()) + " not currently permitted");
    EXPECT_FALSE(user.isOn("Enable Register"));
    // The one row is the register stored at the start: neither refused enabling has written
    // anything.
    EXPECT_EQ(rowCount("ClassRegister01"), 1);

    // A day that cannot be looked up must not offer the switch, since the page does not know
    // whether a register exists.
    server.stop();
    EXPECT_EQ(user.pickDate("Register Date", today).lastMessage().title, "Showing Register Failed");
    EXPECT_FALSE(user.shows("Enable Register"));
}

TEST_F(RegisterPageTest, AsksForTheYearAndTermButNotForTheClass)
{
    user.click("Classes").click("Class Register");
    // The years run from 1901 to 2099, both included: 2099 - 1901 + 1 = 199 choices.
    EXPECT_THAT(user.choices("Year"), AllOf(SizeIs(199), Contains("1901"), Contains("2099")));
    EXPECT_THAT(user.click("Refresh this page").lastMessage(),
                isMessage("Showing Register Failed", "Please select the year"));
    user.choose("Year", year());
    EXPECT_TRUE(user.focused("Year"));
    // The tab order follows the order in which the choices are made, starting from the year, which
    // keeps the focus after it is chosen.
    for (const char* next : {"Term", "Class", "Register Date"})
        EXPECT_TRUE(user.press("Tab").focused(next)) << next;
    EXPECT_EQ(user.click("Refresh this page").lastMessage().text, "Please select the term");
    // A missing class gives no message, unlike a missing year or term; the page just shows no
    // register.
    user.choose("Term", toNarrow(termID)).click("Refresh this page");
    EXPECT_FALSE(user.messageOpen());
    EXPECT_FALSE(user.shows("Enable Register"));
}

TEST_F(RegisterPageTest, AStudentWhoHasLeftIsListedByIdAndKeptBySave)
{
    // GONE-1 is not a student of the school, so its row has empty names but still shows the ID and
    // reason. It stands in the middle here to show that a Save moves it behind the present
    // students without losing it.
    keep(today, {present(L"ST-0001"), absent(L"GONE-1", L"Moved away"), present(L"ST-0002")});
    openRegister();
    EXPECT_THAT(user.rows(absentList), ElementsAre(ElementsAre("1", "", "", "Moved away", "GONE-1")));
    EXPECT_THAT(user.column("Student ID", presentList), ElementsAre("ST-0001", "ST-0002"));
    user.rightClick("ST-0002", presentList).click("View Student");
    EXPECT_EQ(user.text("Student ID"), "ST-0002");
    user.click("Go to previous page");

    user.click("Edit").click("Save");
    EXPECT_EQ(stored(today).attendance,
              (std::vector{present(L"ST-0001"), present(L"ST-0002"), absent(L"GONE-1", L"Moved away")}));
}

TEST_F(RegisterPageTest, ASaveWithoutTheServerKeepsThePageAndSucceedsLater)
{
    keep(today, {present(L"ST-0001"), present(L"ST-0002")});
    openRegister().click("Edit").select("ST-0002").click("Move to absent list");
    // The server stops only after the student was moved, so the Save fails with an edit pending.
    // The page must keep that edit, because the second Save below repeats it without any new
    // input.
    server.stop();
    EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Register Failed");
    EXPECT_EQ(user.page(), "Edit Class Register");
    EXPECT_THAT(user.column("Student ID", absentList), ElementsAre("ST-0002"));

    server.start();
    EXPECT_EQ(user.click("Save").notifications().back().title, "Update Successful");
    EXPECT_EQ(stored(today).attendance, (std::vector{present(L"ST-0001"), absent(L"ST-0002")}));
}

/// Other users may delete the register, or its term, between the page's opening and its Save.
TEST_F(RegisterPageTest, AnEditIsNotReportedAsSavedOnceTheRegisterOrItsTermHasGone)
{
    const std::vector attendance{present(L"ST-0001"), present(L"ST-0002")};
    keep(today, attendance);
    // A full copy of the term, needed to put it back after it is deleted below.
    CTerm::term now;
    ASSERT_OK(CTerm::readTerm(termID, now, error));
    openRegister().click("Edit").select("ST-0002").click("Move to absent list");
    // The number of notifications before the first attempt: if it is the same after the refusals,
    // no success was reported in between.
    const auto notified = user.notifications().size();
    // Tries a Save that must fail with this text, and checks that the edit page stays open with
    // the moved student still on the absent list.
    const auto refused = [&](const std::string& text) {
        EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Saving Register Failed", text));
        EXPECT_EQ(user.page(), "Edit Class Register");
        EXPECT_THAT(user.column("Student ID", absentList), ElementsAre("ST-0002"));
    };

    // First the register alone goes. The Save must not create it again, hence the count of zero
    // rows.
    ASSERT_OK(CClassRegister::deleteClassRegister(stored(today).registerID, error));
    refused("The Register of " + toNarrow(dateToText(today)) + " for " + classID() + " no longer exists");
    EXPECT_EQ(rowCount("ClassRegister01"), 0);
    // The register is stored again with the attendance the page was opened with, so that only the
    // missing term can be the reason for the next refusal.
    keep(today, attendance);
    server.sql("DELETE FROM Term03 WHERE TermID = '" + toNarrow(termID) + "'");
    refused("The Term/Semester " + toNarrow(termID) + " no longer exists");
    EXPECT_EQ(stored(today).attendance, attendance);
    EXPECT_EQ(user.notifications().size(), notified);

    // With both the term and the register back, the same open page saves what was refused twice.
    ASSERT_OK(CTerm::insertTerm(now, error));
    EXPECT_EQ(user.click("Save").notifications().back().title, "Update Successful");
    EXPECT_EQ(stored(today).attendance, (std::vector{present(L"ST-0001"), absent(L"ST-0002")}));
}

/// Another user saves the register while it is edited here. Its attendance is one list.
TEST_F(RegisterPageTest, ASaveKeepsWhatAnotherUserSavedMeanwhileAndNamesTheAttendanceWhereBothChangedIt)
{
    // The first half changes different fields on the two sides: the notes by SQL, the attendance
    // on the page. Such changes are merged without a question, and the record ends with both.
    keep(today, {present(L"ST-0001"), present(L"ST-0002"), present(L"ST-0003")});
    openRegister().click("Edit").select("ST-0002").click("Move to absent list");
    server.sql("UPDATE ClassRegister01 SET Notes = 'Fire drill'");
    EXPECT_EQ(user.click("Save").notifications().back().title, "Update Successful");
    auto record = stored(today);
    EXPECT_EQ(record.attendance, (std::vector{present(L"ST-0001"), present(L"ST-0003"), absent(L"ST-0002")}));
    EXPECT_EQ(record.notes + L" " + record.modifiedBy, L"Fire drill admin");

    user.click("Edit").click("Register").select("ST-0001").click("Move to absent list");
    // Starts from the record as it is stored now and changes only the reason of its last entry,
    // the absent ST-0002. The page has moved ST-0001 meanwhile, and since the attendance is
    // compared as a whole, the two edits collide although they concern different students.
    auto theirs = record;
    theirs.attendance.back().status.reason = L"Dentist";
    ASSERT_OK(CClassRegister::updateClassRegister(record, theirs, {}, error));
    const auto notified = user.notifications().size();
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Register Failed",
                          "The Attendance of the Register of " + toNarrow(dateToText(today)) + " for " + classID() +
                              " was changed by another user meanwhile to \"2 Students present, 1 Student absent: "
                              "Łukasz Dvořák (Dentist)\". Nothing is saved: Save again to store what you typed."));
    EXPECT_EQ(user.page(), "Edit Class Register");
    // The refused Save leaves the lists as edited here, with the student moved last at the end,
    // and does not take over "Dentist".
    EXPECT_THAT(user.column("Student ID", absentList), ElementsAre("ST-0002", "ST-0001"));
    EXPECT_EQ(stored(today).attendance, theirs.attendance);
    EXPECT_EQ(user.notifications().size(), notified);

    // Saved again, knowing theirs: the lists as shown here, and their notes.
    server.sql("UPDATE ClassRegister01 SET Notes = 'Assembly'");
    // The refusal has made their attendance known to the page, so the same click now overwrites
    // it. The notes were not touched here, so the value changed by SQL just before is kept.
    EXPECT_EQ(user.click("Save").notifications().back().title, "Update Successful");
    record = stored(today);
    EXPECT_EQ(record.attendance.size(), 3u);
    // The reason must be empty again, so the joined text begins with the space between the two
    // parts.
    EXPECT_EQ(record.attendance.back().status.reason + L" " + record.notes, L" Assembly");
}

TEST_F(RegisterPageTest, EveryFieldThatBothUsersChangedIsNamedAtOnceAndTheSecondSaveStoresWhatWasTyped)
{
    // The record returned here is the state both users start from; the update below needs it as
    // the version being changed.
    const auto record = keep(today, {present(L"ST-0001"), present(L"ST-0002")});
    openRegister().click("Edit").select("ST-0001").click("Move to absent list");
    user.click("Notes").type("Register Notes", "Mine");
    auto theirs = record;
    // Their list drops ST-0002 and adds GONE-1. After the second Save neither change is left,
    // since the list is replaced as a whole and not merged student by student.
    theirs.attendance = {present(L"ST-0001"), absent(L"GONE-1", L"Ill")};
    theirs.notes = L"Theirs";
    ASSERT_OK(CClassRegister::updateClassRegister(record, theirs, {}, error));
    const std::string name = "the Register of " + toNarrow(dateToText(today)) + " for " + classID();
    // One Save reports both conflicts, a line for each field, so the user needs only one more Save
    // and not one for each field.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Register Failed",
                          "The Attendance of " + name +
                              " was changed by another user meanwhile to \"1 Student present, 1 Student absent: "
                              "GONE-1 (Ill)\". Nothing is saved: Save again to store what you typed.\nThe Register "
                              "Notes of " +
                              name +
                              " was changed by another user meanwhile to \"Theirs\". Nothing is saved: Save again to "
                              "store what you typed."));
    EXPECT_EQ(user.click("Save").notifications().back().title, "Update Successful");
    const auto saved = stored(today);
    EXPECT_EQ(saved.attendance, (std::vector{present(L"ST-0002"), absent(L"ST-0001")}));
    EXPECT_EQ(saved.notes, L"Mine");
}

TEST_F(RegisterPageTest, OpeningARegisterThatIsGoneShowsNoPage)
{
    keep(today, {present(L"ST-0001")});
    openRegister();
    // The page still shows the register when it is deleted. "Edit" reads it again, finds nothing,
    // and must leave the user where he was.
    ASSERT_OK(CClassRegister::deleteClassRegister(stored(today).registerID, error));
    EXPECT_THAT(user.click("Edit").lastMessage(),
                isMessage("Reading Register Failed",
                          "The Register of " + toNarrow(dateToText(today)) + " for " + classID() +
                              " is not enabled: another user may have disabled it meanwhile. Look it up again on "
                              "the Class Register page."));
    EXPECT_EQ(user.page(), "Class Register");
}

/// A Save whose reply was lost may be stored: Save again stores it once, and tells so. One that was stored, whose
/// register cannot be shown again after it, is told as saved.
TEST_F(RegisterPageTest, ASaveWhoseReplyWasLostOrWhoseRegisterCannotBeShownAgainIsToldAsSaved)
{
    keep(today, {present(L"ST-0001"), present(L"ST-0002")});
    openRegister().click("Edit").select("ST-0002").click("Move to absent list");
    // No reply is neither success nor failure, so the title differs from that of a refused Save,
    // and the edit page stays open for another try.
    loseTheReplyTo("UPDATE ON ClassRegister01", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Register: No Reply from the Server");
    });
    EXPECT_EQ(user.page(), "Edit Class Register");
    // The retry may meet its own earlier update in the database; that must count as done and not
    // as a change by another user.
    EXPECT_EQ(user.click("Save").notifications().back().title, "Update Successful");
    EXPECT_EQ(stored(today).attendance, (std::vector{present(L"ST-0001"), absent(L"ST-0002")}));

    user.click("Edit").click("Notes").type("Register Notes", "Assembly");
    // The Save itself passes, and the server stops when the page asks for the students to show the
    // register again. The message must therefore begin with the success and only then tell of the
    // failed reading.
    beforeTheRequestWith("Students03", [&] { server.stop(); });
    const auto message = user.click("Save").lastMessage();
    EXPECT_EQ(message.title, "Update Successful");
    EXPECT_THAT(message.text, AllOf(StartsWith("Register has been updated successfully!"),
                                    HasSubstr("could not read it back"), HasSubstr("cannot reach the server")));
    server.start();
    // Confirms that the message was right: the notes had been stored before the server stopped.
    EXPECT_EQ(stored(today).notes, L"Assembly");
}

TEST_F(RegisterPageTest, AnInstructorKeepsOnlyTodaysRegisterOfHisOwnClass)
{
    // Yesterday needs a register, because editing and disabling can only be refused where there is
    // one. The day before yesterday has none, which the refused enabling needs.
    keep(addDays(today, -1), {present(L"ST-0001")});
    signIn(SampleSchool::instructor).click("Classes").click("Class Register").choose("Year", year());
    EXPECT_THAT(user.choices("Class"), ElementsAre(classID(0)));
    user.choose("Term", toNarrow(termID)).choose("Class", classID(0)).pickDate("Register Date", addDays(today, -1));
    // This text hides the date of the same name in the fixture, so the date is written this->today
    // from here on.
    const std::string today = toNarrow(todayDateText());
    EXPECT_EQ(user.click("Edit").lastMessage().text,
              "Your current clearance level only permits editing register for " + today);
    user.toggle("Enable Register", false);
    EXPECT_EQ(user.lastMessage().text, "Your current clearance level only permits disabling register for " + today);
    EXPECT_TRUE(user.isOn("Enable Register"));

    user.pickDate("Register Date", addDays(this->today, -2)).toggle("Enable Register", true);
    EXPECT_EQ(user.lastMessage().text, "Your current clearance level only permits enabling register for " + today);

    user.pickDate("Register Date", this->today).toggle("Enable Register", true);
    EXPECT_FALSE(user.messageOpen());
    EXPECT_THAT(toNarrow(stored(this->today).createdBy), HasSubstr("(T-01)"));

    user.click("Edit");
    // The edit page already shows who will be recorded as modifier; the Save must store exactly
    // that text.
    const std::string modifier = user.text("Modified By:");
    EXPECT_THAT(modifier, HasSubstr("(T-01)"));
    user.click("Save");
    EXPECT_EQ(toNarrow(stored(this->today).modifiedBy), modifier);
}

TEST_F(RegisterPageTest, ReasonsAreTypedOrPickedFromTheSchoolsPresets)
{
    // Two absent students are selected before the menu is opened on one of them. The right click
    // keeps the selection, so a reason given once goes to both.
    keep(today, {absent(L"ST-0001"), absent(L"ST-0002"), present(L"ST-0003")});
    openRegister()
        .click("Edit")
        .selectRows({"ST-0001", "ST-0002"}, absentList)
        .rightClick("ST-0002", absentList)
        .click("Reason");
    EXPECT_THAT(user.column("Student"), ElementsAre("Zoë O'Brien (ST-0001)", "Łukasz Dvořák (ST-0002)"));
    // The counter starts at 30 for an empty reason, and the 40 characters typed below are cut to
    // the first 30.
    EXPECT_TRUE(user.shows("30 left"));
    EXPECT_TRUE(user.focused("Reason"));
    EXPECT_TRUE(user.press("Tab").focused("Preset reason"));
    EXPECT_TRUE(user.press("Tab").focused("Save"));
    user.type("Reason", std::string(40, 'x'));
    EXPECT_EQ(user.text("Reason"), std::string(30, 'x'));
    user.click("Go to previous page");
    EXPECT_THAT(user.column("Reason", absentList), ElementsAre("", "")) << "Back writes nothing";

    // The typed text is left in place when the preset is switched on; the Save then takes the
    // preset and not "Typed".
    user.rightClick("ST-0002", absentList).click("Reason").type("Reason", "Typed").click("Preset reason");
    EXPECT_THAT(user.choices("Reason"), ElementsAre("Illness", "Family matter", "School trip"));
    user.choose("Reason", "Family matter").click("Save");
    EXPECT_THAT(user.column("Reason", absentList), ElementsAre("Family matter", "Family matter"));

    user.rightClick("ST-0001", absentList).click("Reason");
    EXPECT_FALSE(user.isOn("Preset reason")) << "Each opening starts with a typed reason";
    // Nothing was typed, so the Save writes an empty reason to both rows and removes "Family
    // matter".
    user.click("Save");
    EXPECT_THAT(user.column("Reason", absentList), ElementsAre("", "")) << "An empty reason clears them";
}

} // namespace

namespace {

/// Another user acts between what the page found and what it writes.
using RegisterMeanwhileTest = RegistersTest;

// The page has found no register when the switch is turned on; the other user's row appears just
// before the insert goes out. The insert must give way: a single row stays, and the page shows
// theirs.
TEST_F(RegisterMeanwhileTest, EnablingARegisterThatAnotherUserEnabledMeanwhileShowsTheirs)
{
    openRegister();
    ASSERT_FALSE(user.isOn("Enable Register"));
    beforeTheRequestWith("INSERT INTO ClassRegister01", [&] {
        keep(today, {present(L"ST-0001"), absent(L"ST-0002", L"Dentist")});
    });
    EXPECT_THAT(user.toggle("Enable Register", true).lastMessage(),
                isMessage("Enabling Register Failed", "The Register of " + toNarrow(dateToText(today)) + " for " +
                                                          classID() + " was enabled by another user meanwhile"));
    EXPECT_TRUE(user.isOn("Enable Register"));
    EXPECT_THAT(user.column("Student ID", presentList), ElementsAre("ST-0001"));
    EXPECT_THAT(user.column("Reason", absentList), ElementsAre("Dentist"));
    // keep() stores its registers as created by "office", which tells them from those that the
    // signed-in "admin" enables.
    EXPECT_EQ(user.text("Created By:"), "office");
    EXPECT_EQ(rowCount("ClassRegister01"), 1);
    EXPECT_EQ(stored(today).createdBy, L"office");

    // What is shown is what is stored, so it is disabled at once.
    user.toggle("Enable Register", false).click("Yes");
    EXPECT_FALSE(user.messageOpen());
    EXPECT_EQ(rowCount("ClassRegister01"), 0);
}

// The lost reply leaves the row stored while the page shows the switch off. The second try must
// recognise the row as the user's own and not report it as enabled by another user.
TEST_F(RegisterMeanwhileTest, AnEnablingWhoseReplyWasLostIsTheUsersOwnWhenTriedAgain)
{
    // A register of another day, with no students, is there from the start: the counts below are
    // 2, one for it and one for today.
    keep(addDays(today, -1), {});
    openRegister();
    loseTheReplyTo("INSERT ON ClassRegister01", [&] {
        EXPECT_EQ(user.toggle("Enable Register", true).lastMessage().title,
                  "Enabling Register: No Reply from the Server");
    });
    EXPECT_FALSE(user.isOn("Enable Register"));
    EXPECT_EQ(rowCount("ClassRegister01"), 2);

    user.toggle("Enable Register", true);
    EXPECT_FALSE(user.messageOpen()) << user.lastMessage().text;
    EXPECT_TRUE(user.isOn("Enable Register"));
    EXPECT_EQ(user.text("Created By:"), "admin");
    EXPECT_EQ(rowCount("ClassRegister01"), 2);
}

// The row is already deleted when the switch is turned off again, so finding nothing to delete has
// to count as success.
TEST_F(RegisterMeanwhileTest, ADisablingWhoseReplyWasLostIsDoneWhenTriedAgain)
{
    // Yesterday's register must survive; it is the one row counted after today's is deleted.
    keep(addDays(today, -1), {});
    keep(today, {present(L"ST-0001")});
    openRegister();
    loseTheReplyTo("DELETE ON ClassRegister01", [&] {
        EXPECT_EQ(user.toggle("Enable Register", false).click("Yes").lastMessage().title,
                  "Disabling Register: No Reply from the Server");
    });
    // Without a reply the page cannot know that the register is gone, so it leaves the switch on.
    EXPECT_TRUE(user.isOn("Enable Register"));
    EXPECT_EQ(rowCount("ClassRegister01"), 1);

    user.toggle("Enable Register", false).click("Yes");
    EXPECT_FALSE(user.messageOpen()) << user.lastMessage().text;
    EXPECT_FALSE(user.isOn("Enable Register"));
    EXPECT_FALSE(user.shows("Edit"));
}

TEST_F(RegisterMeanwhileTest, AnEnablingWhoseRegisterCannotBeShownAfterItIsToldAsEnabled)
{
    openRegister();
    // The insert has gone through when the students are asked for, and there the server stops. The
    // switch must be on, since the register exists, but "Edit" stays away because its contents
    // could not be read.
    beforeTheRequestWith("Students03", [&] { server.stop(); });
    const auto message = user.toggle("Enable Register", true).lastMessage();
    EXPECT_EQ(message.title, "Register Enabled");
    EXPECT_THAT(message.text, AllOf(StartsWith("The Register of " + toNarrow(dateToText(today)) + " for " + classID() +
                                               " is enabled."),
                                    HasSubstr("cannot reach the server")));
    EXPECT_TRUE(user.isOn("Enable Register"));
    EXPECT_FALSE(user.shows("Edit"));
    server.start();
    EXPECT_EQ(stored(today).attendance.size(), 3u);
    // With the server back, a refresh is enough to show the register; it need not be enabled a
    // second time.
    user.click("Refresh this page");
    EXPECT_TRUE(user.isOn("Enable Register"));
    EXPECT_TRUE(user.shows("3 Students present"));
}

TEST_F(RegisterMeanwhileTest, AnEnablingHoldsTheTermsDatesAndTheInstructorsClassWhereItIsStored)
{
    CTerm::term now;
    ASSERT_OK(CTerm::readTerm(termID, now, error));
    const std::string yesterday = toNarrow(dateToText(addDays(today, -1)));
    // Each case changes something after the page has checked it, so the refusal can only come from
    // a check made where the register is stored.
    const struct {
        std::string name;
        bool instructor;
        std::string change; ///< Another user's, as the register goes out
        std::string refusal;
    } cases[]{
        {"term", false, "UPDATE Term03 SET TermEnd = '" + yesterday + "'",
         "The selected date is outside the selected Term/Semester. Valid range is from " + toNarrow(now.termStart) +
             " to " + yesterday},
        {"class", true, "UPDATE Class06 SET ClassInstructor = ''",
         "The Class Instructor of the Class " + classID() + " was changed by another user meanwhile"},
    };
    // The cases share one session and database, and so depend on their order. After "class" the
    // user is still the instructor and the class has none, so a case added behind it would have to
    // undo both.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        if (each.instructor)
            signIn(SampleSchool::instructor);
        openRegister();
        beforeTheRequestWith("INSERT INTO ClassRegister01", [&] { server.sql(each.change); });
        EXPECT_THAT(user.toggle("Enable Register", true).lastMessage(),
                    isMessage("Enabling Register Failed", each.refusal));
        EXPECT_FALSE(user.isOn("Enable Register"));
        EXPECT_EQ(rowCount("ClassRegister01"), 0);
        // Puts the end of the term back, or the next case would be refused for its date before its
        // own change is tested.
        server.sql("UPDATE Term03 SET TermEnd = '" + toNarrow(now.termEnd) + "'");
    }
}

TEST_F(RegisterMeanwhileTest, DisablingDeletesOnlyTheRegisterAsItWasShown)
{
    // The notes change after the page has shown the register, so the user would delete something
    // he has not seen. The first try therefore deletes nothing and shows the new state; the second
    // then agrees with the database.
    keep(today, {present(L"ST-0001"), present(L"ST-0002")});
    openRegister();
    server.sql("UPDATE ClassRegister01 SET Notes = 'Fire drill'");
    EXPECT_THAT(user.toggle("Enable Register", false).click("Yes").lastMessage(),
                isMessage("Disabling Register Failed",
                          "The Register of " + toNarrow(dateToText(today)) + " for " + classID() +
                              " was changed by another user meanwhile, and is shown as it is now. Nothing is "
                              "deleted: disable it again to delete it."));
    EXPECT_TRUE(user.isOn("Enable Register"));
    EXPECT_EQ(user.click("Notes").text("Register Notes"), "Fire drill");
    EXPECT_EQ(rowCount("ClassRegister01"), 1);

    // Now that the page shows it as it is, it is deleted, also where it went meanwhile.
    user.toggle("Enable Register", false).click("Yes");
    EXPECT_FALSE(user.messageOpen());
    EXPECT_EQ(rowCount("ClassRegister01"), 0);
    keep(today, {present(L"ST-0001")});
    user.click("Refresh this page");
    // The other user deletes the row just before this page's own delete goes out. The aim is
    // reached either way, so no message appears.
    beforeTheRequestWith("DELETE FROM ClassRegister01", [&] { server.sql("DELETE FROM ClassRegister01"); });
    user.toggle("Enable Register", false).click("Yes");
    EXPECT_FALSE(user.messageOpen());
    EXPECT_FALSE(user.isOn("Enable Register"));
}

TEST_F(RegisterMeanwhileTest, AnInstructorDisablesAndEditsOnlyTheRegisterOfAClassThatIsStillHis)
{
    keep(today, {present(L"ST-0001")});
    signIn(SampleSchool::instructor);
    openRegister();
    ASSERT_TRUE(user.isOn("Enable Register"));
    // This only opens the question. The class loses its instructor while the question is open, so
    // the right to disable must be checked again after Yes.
    user.toggle("Enable Register", false);
    server.sql("UPDATE Class06 SET ClassInstructor = ''");
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Disabling Register Failed",
                          "The Class Instructor of the Class " + classID() + " was changed by another user meanwhile"));
    EXPECT_TRUE(user.isOn("Enable Register"));
    EXPECT_EQ(rowCount("ClassRegister01"), 1);

    // Nor does his edit of it store anything once the class is another's.
    server.sql("UPDATE Class06 SET ClassInstructor = 'T-01'");
    // The class is his again while the edit page opens and the student is moved; it is taken away
    // only before the Save, so the Save itself must make the check.
    user.click("Edit").select("ST-0001").click("Move to absent list");
    server.sql("UPDATE Class06 SET ClassInstructor = ''");
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Register Failed",
                          "The Class Instructor of the Class " + classID() + " was changed by another user meanwhile"));
    // As with other refused saves, the edit stays on the page while the stored attendance is
    // unchanged.
    EXPECT_EQ(user.page(), "Edit Class Register");
    EXPECT_THAT(user.column("Student ID", absentList), ElementsAre("ST-0001"));
    EXPECT_EQ(stored(today).attendance, (std::vector{present(L"ST-0001")}));
}

} // namespace
