/*
 * Drives the Terms page as a user would, then checks the message shown, the fields or rows on
 * screen and, in many cases, what the database holds. Terms a test needs beforehand are written
 * straight to the database, so the page under test takes no part in its own setup. Server stops,
 * lost replies and other users' writes are timed by the text of a request, which ties those tests
 * to the wording of the page's SQL. The last two tests run on a school that already has marks,
 * where deleting a term can be refused because of what is stored under it.
 */
#include "Trelna/tables/fees/fee_structures.h"
#include "Trelna/tables/marks/marks.h"
#include "Trelna/tables/terms.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"

using namespace testing;

namespace {

// These labels serve both to click a tool and to check that it is absent. An outdated label would
// let the absence check pass for nothing, but the tests that click the tool depend on the same
// text.
constexpr const char* addTool = "Click to add a new term/semester";
constexpr const char* editTool = "Click to edit the selected term/semester";
constexpr const char* deleteTool = "Click to delete the selected term/semester(s)";
// Title of a Save that was refused or could not reach the server. A Save whose reply was lost has
// a different title, as its outcome is unknown to the user.
constexpr const char* savingFailed = "Saving Term/Semester Failed";

// Inherits the constructors of ClientTest so that a derived fixture can pass its own school setup
// through.
class TermsPageTest : public ClientTest {
protected:
    using ClientTest::ClientTest;

    WindowDriver& openYear(const std::string& year = "2026")
    {
        return user.click("Admin").click("Terms").choose("Year", year);
    }

    // Stores a term without using the page, always from 12-Jan-2026 to 03-Apr-2026. The ID is the
    // year and the name joined, so L"Term 1" is listed as "2026 Term 1"; tests select rows by that
    // ID.
    void addTerm(const std::wstring& name, std::vector<CTerm::markJournalInterval> intervals = {})
    {
        ASSERT_OK(
            CTerm::insertTerm({L"2026 " + name, L"2026", name, L"12-Jan-2026", L"03-Apr-2026", intervals}, error));
    }

    // The start is picked before the end, so for a moment the form holds the new start with the
    // old end. Tests that need one date changed call pickDate themselves.
    WindowDriver& pickDates(const Date& start, const Date& end)
    {
        return user.pickDate("Start Date", start).pickDate("End Date", end);
    }
};

// Corrects one fault per Save, which also fixes the order of the checks: year, then name, then
// dates.
TEST_F(TermsPageTest, AddsANewSchoolsFirstTermOnceTheFormIsRight)
{
    EXPECT_FALSE(openYear().messageOpen());
    EXPECT_THAT(user.click(addTool).click("Save").lastMessage(), isMessage(savingFailed, "Please select the Year"));
    EXPECT_EQ(user.choose("Year", "2026").click("Save").lastMessage().text,
              "Please enter the name of the Term/Semester");
    // The brackets do not reach the stored name: "Term (1)" is listed below as "2026 Term 1".
    user.type("Name", "Term (1)");
    // Equal dates are refused as well, so the end has to be strictly later than the start.
    EXPECT_EQ(pickDates({12, 1, 2026}, {12, 1, 2026}).click("Save").lastMessage().text,
              "Start date should be before end date");

    EXPECT_EQ(user.pickDate("End Date", {3, 4, 2026}).click("Save").lastMessage().title, "Term/Semester Added");
    EXPECT_THAT(user.rows(), ElementsAre(ElementsAre("1", "2026 Term 1", "12-Jan-2026", "03-Apr-2026")));

    // Nothing is typed before this Save, so the form still holds the values of the term just
    // added. The refusal names that term, and the row count shows that no second copy was written.
    EXPECT_THAT(user.click(addTool).click("Save").lastMessage(),
                isMessage(savingFailed, "The Term/Semester 2026 Term 1 exists already"))
        << "The same term again";
    EXPECT_EQ(rowCount("Term03"), 1);
}

TEST_F(TermsPageTest, ASaveWithoutTheServerKeepsTheFormAndSucceedsLater)
{
    openYear().click(addTool).choose("Year", "2026").type("Name", "Term 1");
    pickDates({12, 1, 2026}, {3, 4, 2026});
    // Stopped after the form is filled in, so that the Save is what meets the dead server. The
    // retry types nothing again and so relies on the form having kept its values.
    server.stop();
    EXPECT_EQ(user.click("Save").lastMessage().title, savingFailed);
    EXPECT_EQ(user.text("Name"), "Term 1");

    server.start();
    EXPECT_EQ(user.click("Save").lastMessage().title, "Term/Semester Added");
    EXPECT_EQ(scalar("SELECT TermEnd FROM Term03"), "03-Apr-2026");
}

TEST_F(TermsPageTest, ANewTermThatAnotherUserStoredMeanwhileIsToldAndShownAndOneWhoseReplyWasLostIsAdded)
{
    openYear().click(addTool).choose("Year", "2026").type("Name", "Term 1");
    // Starts one day later than the term addTerm stores next, so the two differ in content and the
    // stored one cannot pass for this form's own.
    pickDates({13, 1, 2026}, {3, 4, 2026});
    addTerm(L"Term 1"); // from 12-Jan-2026
    ASSERT_OK(CTerm::insertTerm({L"2026 Term 2", L"2026", L"Term 2", L"20-Apr-2026", L"31-Jul-2026"}, error));
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage(savingFailed, "The Term/Semester 2026 Term 1 was stored by another user meanwhile"));
    EXPECT_EQ(user.text("Name"), "Term 1");
    user.click("Go to previous page");
    EXPECT_THAT(user.column("Term"), ElementsAre("2026 Term 1", "2026 Term 2"));
    EXPECT_EQ(user.text("Start Date"), "12-Jan-2026");

    user.click(addTool).type("Name", "Term 3");
    pickDates({1, 9, 2026}, {4, 12, 2026});
    // The insert takes effect but its answer does not arrive. The next Save finds the same term
    // already stored and reports it as added; the count stays at 3, for Term 1, Term 2 and Term 3.
    loseTheReplyTo("INSERT ON Term03", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Term/Semester: No Reply from the Server");
    });
    EXPECT_EQ(user.click("Save").lastMessage().title, "Term/Semester Added");
    EXPECT_EQ(rowCount("Term03"), 3);

    // Another user's term, just as this form holds it, where this form's last Save was answered.
    user.click(addTool).type("Name", "Term 4");
    pickDates({7, 12, 2026}, {20, 12, 2026});
    // The content matches the form exactly, as in the lost reply case above, yet the result must
    // differ: an identical row counts as this form's own just when an earlier Save of it went
    // unanswered.
    ASSERT_OK(CTerm::insertTerm({L"2026 Term 4", L"2026", L"Term 4", L"07-Dec-2026", L"20-Dec-2026"}, error));
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage(savingFailed, "The Term/Semester 2026 Term 4 was stored by another user meanwhile"));
}

TEST_F(TermsPageTest, EditedDatesStayInTheirYearAndAroundTheIntervals)
{
    const CTerm::markJournalInterval interval{L"I1", L"Mid-term", L"10-Feb-2026", L"20-Feb-2026"};
    addTerm(L"Term 1", {interval});
    openYear().select("2026 Term 1").click(editTool);
    EXPECT_EQ(pickDates({12, 1, 2026}, {3, 4, 2027}).click("Save").lastMessage().text,
              "Changing the year when editing a term is currently not permitted");

    // The interval runs from 10 to 20 February. A start of the 15th would cut into it and is moved
    // back to the 10th; an end of the 16th is moved on to the 20th. The Save then succeeds with
    // the moved dates.
    pickDates({15, 2, 2026}, {16, 2, 2026});
    EXPECT_EQ(user.click("Save").lastMessage().title, "Term/Semester Updated");
    EXPECT_THAT(user.rows("Term"), ElementsAre(ElementsAre("1", "2026 Term 1", "10-Feb-2026", "20-Feb-2026")));

    CTerm::term stored;
    ASSERT_OK(CTerm::readTerm(L"2026 Term 1", stored, error));
    // Compares the whole record, so an update that dropped or altered the interval would fail here
    // even with the right dates.
    EXPECT_EQ(stored, (CTerm::term{L"2026 Term 1", L"2026", L"Term 1", L"10-Feb-2026", L"20-Feb-2026", {interval}}));
}

/// A date chosen while the term cannot be read is not kept around the intervals as it is chosen: the Save keeps them
/// within the term all the same.
TEST_F(TermsPageTest, DatesThatTheFormCouldNotKeepAroundTheIntervalsAreNotSaved)
{
    addTerm(L"Term 1", {{L"I1", L"Mid-term", L"10-Feb-2026", L"20-Feb-2026"}});
    openYear().select("2026 Term 1").click(editTool);
    // Picking a date reads the term to learn its intervals. Stopping the server just before that
    // read leaves the form unable to move the date, so 15-Feb-2026 stays as chosen and it is up to
    // the Save to refuse it.
    beforeTheRequestWith("from Term03 WHERE TermID", [&] { server.stop(); });
    EXPECT_EQ(user.pickDate("Start Date", {15, 2, 2026}).lastMessage().title, "Editing Term/Semester Failed");
    server.start();
    EXPECT_EQ(user.text("Start Date"), "15-Feb-2026");
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage(savingFailed, "The Mark Journal Interval Mid-term (10-Feb-2026 to 20-Feb-2026) does not lie "
                                        "within these dates. Nothing is saved: please choose the dates again."));
    EXPECT_EQ(user.page(), "Edit Term/Semester");
    EXPECT_EQ(scalar("SELECT TermStart || ' ' || TermEnd FROM Term03"), "12-Jan-2026 03-Apr-2026");
}

/// The start moved here and the end by another user meanwhile: as they would be stored, the term would end before it
/// starts.
TEST_F(TermsPageTest, AStartAfterTheEndThatAnotherUserStoredMeanwhileIsRefusedAndSavedAgainOnce)
{
    addTerm(L"Term 1"); // from 12-Jan-2026 to 03-Apr-2026
    openYear().select("2026 Term 1").click(editTool).pickDate("Start Date", {1, 3, 2026});
    // Runs once the Save has gone as far as its UPDATE, so the form still believes the end is
    // 03-Apr-2026. The new start of 01-Mar-2026 would then stand beside the other user's end of
    // 01-Feb-2026.
    beforeTheRequestWith("UPDATE Term03", [&] { server.sql("UPDATE Term03 SET TermEnd = '01-Feb-2026'"); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage(savingFailed, "The End Date of the Term/Semester 2026 Term 1 was changed by another user "
                                        "meanwhile to \"01-Feb-2026\", which does not come after the Start Date "
                                        "\"01-Mar-2026\" chosen here. Nothing is saved: Save again to store the dates "
                                        "shown, or choose others."));
    EXPECT_EQ(user.page(), "Edit Term/Semester");
    // The form keeps its own dates while the database keeps the other user's end and the old
    // start: the refused Save wrote neither date.
    EXPECT_EQ(user.text("Start Date") + " " + user.text("End Date"), "01-Mar-2026 03-Apr-2026");
    EXPECT_EQ(scalar("SELECT TermStart || ' ' || TermEnd FROM Term03"), "12-Jan-2026 01-Feb-2026");

    // Saved again, knowing theirs, and its reply lost: the dates shown are stored, and the Save after it is told so.
    loseTheReplyTo("UPDATE ON Term03", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Term/Semester: No Reply from the Server");
    });
    EXPECT_EQ(user.click("Save").lastMessage().title, "Term/Semester Updated");
    EXPECT_EQ(scalar("SELECT TermStart || ' ' || TermEnd FROM Term03"), "01-Mar-2026 03-Apr-2026");
    EXPECT_THAT(user.rows("Term"), ElementsAre(ElementsAre("1", "2026 Term 1", "01-Mar-2026", "03-Apr-2026")));
}

/// Stored, and then the list cannot be read again: told as done, and why the list does not show it.
TEST_F(TermsPageTest, AnAddOrADeleteWhoseListCannotBeReadAgainIsToldAsDone)
{
    // The list is read by year, so this stops the server after the write and before the list is
    // read back. Arm it directly before the confirming click, because opening the year or
    // refreshing reads the list too and would trigger it early.
    const auto cutOffAfterTheWrite = [&] {
        beforeTheRequestWith("from Term03 WHERE TermYear", [&] { server.stop(); });
    };
    // Takes the message first and then restarts the server, which the row counts and the next
    // steps rely on.
    const auto expectDone = [&](const std::string& title, const std::string& text) {
        const auto message = user.lastMessage();
        EXPECT_EQ(message.title, title);
        EXPECT_THAT(message.text,
                    AllOf(StartsWith(text), HasSubstr("could not read it back"), HasSubstr("cannot reach the server")));
        server.start();
    };
    openYear().click(addTool).choose("Year", "2026").type("Name", "Term 1");
    pickDates({12, 1, 2026}, {3, 4, 2026});
    cutOffAfterTheWrite();
    user.click("Save");
    expectDone("Term/Semester Added", "The term/semester has been added successfully to the database!");
    EXPECT_EQ(rowCount("Term03"), 1);

    // The list could not be read after the add, so it has to be refreshed before the new term can
    // be selected.
    user.click("Refresh this page").select("2026 Term 1").click(deleteTool);
    cutOffAfterTheWrite();
    user.click("Yes");
    expectDone("Term Deleted", "The Term has been deleted successfully!");
    EXPECT_EQ(rowCount("Term03"), 0);
}

TEST_F(TermsPageTest, DetailsFollowTheSelectionOrWaitForADoubleClick)
{
    addTerm(L"Term 1");
    addTerm(L"Term 2");
    EXPECT_EQ(openYear().select("2026 Term 2").text("Term/Semester"), "2026 Term 2");
    // The refresh also clears the details, so the checks after it start with none on show.
    EXPECT_FALSE(user.click("Refresh this page").shows("Term/Semester"));

    state().doubleClickForSettings = true;
    EXPECT_FALSE(user.select("2026 Term 1").shows("Term/Semester"));
    EXPECT_EQ(user.doubleClick("2026 Term 1").text("Term/Semester"), "2026 Term 1");
}

TEST_F(TermsPageTest, RefreshDoesNothingBeforeAYearIsChosen)
{
    addTerm(L"Term 1");
    user.click("Admin").click("Terms");
    // With the server down, a request would bring up a failure message; its absence shows that the
    // refresh sent none. The stored term ensures that the empty list is not merely an empty table.
    server.stop();
    EXPECT_FALSE(user.click("Refresh this page").messageOpen());
    EXPECT_THAT(user.rows(), IsEmpty());
}

TEST_F(TermsPageTest, AnInstructorOnlyLooks)
{
    addTerm(L"Term 1");
    signIn(SampleSchool::instructor);
    EXPECT_EQ(openYear().select("2026 Term 1").text("Term/Semester"), "2026 Term 1");
    for (const char* tool : {addTool, editTool, deleteTool})
        EXPECT_FALSE(user.shows(tool)) << tool;
    EXPECT_THAT(user.rightClick("2026 Term 1").menuItems(), IsEmpty());

    // The registrar's menu is the counterpart: it shows that the same right click does offer
    // entries to a user who may edit.
    signIn(SampleSchool::registrar);
    EXPECT_THAT(openYear().rightClick("2026 Term 1").menuItems(),
                ElementsAre("Edit Term/Semester", "Delete Term/Semester", "Add Mark Journal Interval"));
}

TEST_F(TermsPageTest, ADeletionThatFailsIsNeverReportedAsDone)
{
    addTerm(L"Term 1");
    EXPECT_EQ(openYear().click(deleteTool).lastMessage().text,
              "Check to make sure at least one Term is selected in the list");

    refuse("DELETE ON Term03");
    EXPECT_THAT(user.select("2026 Term 1").click(deleteTool).click("Yes").lastMessage(),
                isMessage("Deleting Term Failed", HasSubstr("Refused by the test")));
    stopRefusing();

    server.sql("DROP TABLE IF EXISTS StreamFeeStructure01");
    // Fee structures are counted before a term may go. A table without the expected columns makes
    // that count fail, and a failed count must not be taken for zero uses. Refusing is switched
    // off first, so this failure has its own cause.
    server.sql("CREATE TABLE StreamFeeStructure01 (Damaged)");
    EXPECT_EQ(user.select("2026 Term 1").click(deleteTool).click("Yes").lastMessage().title, "Deleting Term Failed");
    EXPECT_EQ(rowCount("Term03"), 1);
}

class TermsWithMarksTest : public TermsPageTest {
protected:
    TermsWithMarksTest() : TermsPageTest{{.students = 1, .termsWithMarks = 1}} {}

    // Index 0 is the term with marks; 1 and 2 start out free of marks and fee structures. The
    // index must lie within the school's terms.
    std::string term(int index) const { return toNarrow(school.termIDs[index]); }
};

TEST_F(TermsWithMarksTest, ATermWithMarksStays)
{
    openYear(toNarrow(school.year)).select(term(0)).click(deleteTool).click("Yes");
    EXPECT_EQ(user.lastMessage().text, "The Term currently has 10 marks and is used by 0 Fee Structures");

    // Details need a single row, so selecting two brings a message, but the delete tool accepts
    // several. Of the two, term(0) stays for its marks and term(1) is deleted: one refusal does
    // not hold back the rest.
    EXPECT_EQ(user.selectRows({term(0), term(1)}).lastMessage().text,
              "Check to make sure a single Term is selected in the list");
    EXPECT_EQ(user.click(deleteTool).lastMessage().text, "Are you sure you would like to delete the Terms?");
    EXPECT_EQ(user.click("Yes").lastMessage().title, "Term Deleted");
    EXPECT_THAT(user.column("Term"), ElementsAre(term(0), term(2)));
}

// A check made before the delete is not enough, as a use can be stored between the two. The delete
// has to notice it at the last moment and refuse with up-to-date counts.
TEST_F(TermsWithMarksTest, ATermThatSomethingIsStoredUnderJustBeforeItsDeleteStays)
{
    const auto markIn = [&](const std::wstring& termID) {
        return CMarks::mark{.MarkID = makeMarkId(termID, L"Mathematics (MATH)", L"ST-0001", school.classIDs[0]),
                            .TermID = termID,
                            .StudentID = L"ST-0001",
                            .ClassID = school.classIDs[0],
                            .course = {L"Mathematics", L"MATH", {}}};
    };
    const auto feesIn = [&](const std::wstring& termID) {
        CStreamFeeStructure::streamFeeStructure fees;
        fees.year = school.year;
        fees.termID = termID;
        fees.currency = L"US$";
        fees.fixedFeeItems = {{L"Tuition", L"100"}};
        fees.streamFeeStructID = termID + L" <Form 1>";
        fees.stream = L"Form 1";
        return fees;
    };
    // One case for marks and one for fee structures, each on its own free term so that neither
    // count affects the other. The refusals also cover the singular: "1 mark" beside "0 marks".
    const struct {
        int term;
        std::function<bool(const std::wstring& termID, std::wstring& error)> store;
        const char* refusal;
    } uses[]{
        {1, [&](auto& termID, auto& error) { return CMarks::insertMarks(markIn(termID), {}, error); },
         "The Term currently has 1 mark and is used by 0 Fee Structures"},
        {2,
         [&](auto& termID, auto& error) {
             return CStreamFeeStructure::insertStreamFeeStructure(feesIn(termID), error);
         },
         "The Term currently has 0 marks and is used by 1 Fee Structure"},
    };
    openYear(toNarrow(school.year));
    for (const auto& use : uses) {
        const std::wstring termID = school.termIDs[use.term];
        // Another client stores under the term after this one found it free, as the delete goes out.
        beforeTheRequestWith("DELETE FROM Term03", [&] { require(use.store(termID, error), error); });
        user.select(term(use.term)).click(deleteTool).click("Yes");
        EXPECT_THAT(user.lastMessage(), isMessage("Deleting Term Failed", use.refusal));
        EXPECT_EQ(rowCount("Term03 WHERE TermID = '" + term(use.term) + "'"), 1);
    }
    // The refused deletes must leave the other client's mark and fee structure in place, not just
    // the terms.
    EXPECT_EQ(rowCount("Marks06 WHERE Term = '" + term(1) + "'"), 1);
    EXPECT_EQ(rowCount("StreamFeeStructure01 WHERE StreamFeeStructTermID = '" + term(2) + "'"), 1);
    EXPECT_THAT(user.column("Term"), ElementsAre(term(0), term(1), term(2)));
}

} // namespace
