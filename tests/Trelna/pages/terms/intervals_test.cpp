/*
 * Tests how a term's mark journal intervals are added, edited and deleted, and what happens when
 * another user or a lost connection interferes. Each test starts with one stored term without
 * intervals, which it may replace before opening the Terms page. The window driver plays this
 * user, while direct writes to the same term play the other one, either at once or just before
 * this client's next update. The checks compare the window with the intervals read back from the
 * database, because a refused save must keep what was typed and leave the stored term alone.
 */
#include "Trelna/tables/terms.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"

using namespace testing;

namespace {

// Must equal the ID that addTerm stores, as the driver finds the term's row by it.
constexpr const char* termID = "2022 Term 1";
// The term's dates come first; the date fields are the interval's.
const Target intervalStart{"Start Date", 1};
const Target intervalEnd{"End Date", 1};
// These bare labels are for picking dates. On the form of the term itself the same End Date label
// picks the term's own end.
const char* const startField = "Start Date";
const char* const endField = "End Date";

class IntervalsTest : public ClientTest {
protected:
    IntervalsTest() { addTerm({}); }

    // Replaces the term: an earlier one with the same ID is deleted first. There may be none, so
    // the outcome of that delete is ignored, while the insert has to succeed.
    void addTerm(std::vector<CTerm::markJournalInterval> intervals)
    {
        CTerm::term term{L"2022 Term 1", L"2022", L"Term 1", L"10-Jan-2022", L"08-Apr-2022", std::move(intervals)};
        std::wstring ignored;
        CTerm::deleteTerm(term.termID, ignored);
        ASSERT_OK(CTerm::insertTerm(term, error));
    }

    WindowDriver& openTerm() { return user.click("Admin").click("Terms").choose("Year", "2022").select(termID); }

    WindowDriver& openAdd() { return user.rightClick(termID).click("Add Mark Journal Interval"); }

    /// Another user, who leaves the term with these intervals: at once, or just before this client's next write of
    /// the term.
    void anotherUserStores(std::vector<CTerm::markJournalInterval> intervals, bool beforeTheNextWrite = false)
    {
        std::wstring ignored;
        CTerm::deleteTerm(L"Theirs", ignored);
        require(CTerm::insertTerm({L"Theirs", L"2099", L"Theirs", L"", L"", std::move(intervals)}, error), error);
        // Captures only the fixture, because with beforeTheNextWrite it runs after this method has
        // returned and its parameters are gone.
        const auto store = [this] {
            server.sql("UPDATE Term03 SET MarkJournalIntervals = (SELECT MarkJournalIntervals FROM Term03 WHERE "
                       "TermID = 'Theirs') WHERE TermID = '2022 Term 1'");
        };
        if (beforeTheNextWrite)
            beforeTheRequestWith("UPDATE Term03", store);
        else
            store();
    }

    // Reads past the page, so it also shows what was stored when the window still displays older
    // rows.
    std::vector<CTerm::markJournalInterval> stored()
    {
        CTerm::term term;
        require(CTerm::readTerm(L"2022 Term 1", term, error), error);
        return term.markJournalIntervals;
    }
};

TEST_F(IntervalsTest, AreProposedOneAfterTheOtherUntilTheTermIsFull)
{
    openTerm();
    openAdd();
    // The form has to fit a small and a large window.
    for (const auto& [width, height] : {std::pair{1000, 600}, {1600, 1000}}) {
        user.resize(width, height);
        EXPECT_THAT(user.layoutProblems(), IsEmpty()) << width;
    }
    EXPECT_TRUE(user.focused("Mark Journal Interval Name"));
    EXPECT_TRUE(user.press("Tab").focused(intervalStart));
    // The first proposal starts with the term and lasts 30 days: 21 days to the end of January and
    // 9 in February.
    EXPECT_EQ(user.text(intervalStart), "10-Jan-2022");
    EXPECT_EQ(user.text(intervalEnd), "09-Feb-2022");
    EXPECT_TRUE(user.shows("30 days"));
    EXPECT_EQ(user.click("Add").lastMessage().text, "Please name the Mark Journal Interval");
    user.type("Mark Journal Interval Name", "Mark Set 1").click("Add");
    EXPECT_EQ(user.page(), "Terms/Semesters");
    EXPECT_EQ(user.notifications().back().text, "2022 Term 1 has been updated successfully!");

    // Names are compared without regard to case, so this one counts as taken.
    openAdd().type("Mark Journal Interval Name", "MARK SET 1").click("Add");
    EXPECT_THAT(user.lastMessage(), isMessage("Adding Interval Failed", "Mark Journal Interval name is not unique"));
    // The next interval starts on the day the last one ends, and 30 days from 9 February is 11
    // March. A shared day is therefore no overlap.
    EXPECT_EQ(user.text(intervalStart), "09-Feb-2022");
    EXPECT_EQ(user.text(intervalEnd), "11-Mar-2022");
    user.type("Mark Journal Interval Name", "Mark Set 2").click("Add");

    openAdd().type("Mark Journal Interval Name", "Mark Set 3");
    // Thirty days from 11 March would be 10 April. The term ends on 8 April, so the proposal is
    // cut to 28 days.
    EXPECT_EQ(user.text(intervalEnd), "08-Apr-2022");
    EXPECT_TRUE(user.shows("28 days"));
    user.click("Add");

    EXPECT_THAT(user.rows("Days"), ElementsAre(ElementsAre("1", "Mark Set 1", "10-Jan-2022", "09-Feb-2022", "30", _),
                                               ElementsAre("2", "Mark Set 2", "09-Feb-2022", "11-Mar-2022", "30", _),
                                               ElementsAre("3", "Mark Set 3", "11-Mar-2022", "08-Apr-2022", "28", _)));
    // The third interval ends with the term, so the Add page has nothing left to propose.
    EXPECT_THAT(openAdd().lastMessage().text, StartsWith("There is no more room within the selected Term/Semester"));
    ASSERT_EQ(stored().size(), 3u);
    EXPECT_THAT(toNarrow(stored()[0].intervalID), MatchesRegex("MJI-[0-9A-F]{8}-[0-9A-F]"));
}

TEST_F(IntervalsTest, TheAddPageKeepsItsDatesInsideTheTermAndAfterTheLastInterval)
{
    addTerm({{L"MJI-1", L"Mark Set 1", L"10-Jan-2022", L"20-Jan-2022"}});
    openTerm();
    // 15 January lies inside the stored interval, so the start moves to that interval's end.
    openAdd().pickDate(startField, {15, 1, 2022});
    EXPECT_EQ(user.text(intervalStart), "20-Jan-2022");
    // One day past the end of the term is brought back to its last day.
    user.pickDate(endField, {9, 4, 2022});
    EXPECT_EQ(user.text(intervalEnd), "08-Apr-2022");
    // A start beyond the term is brought back as well. It then equals the end, and an interval of
    // 0 days is allowed.
    user.pickDate(startField, {10, 4, 2022});
    EXPECT_EQ(user.text(intervalStart), "08-Apr-2022");
    EXPECT_TRUE(user.shows("0 days"));
    user.pickDate(startField, {7, 4, 2022});
    EXPECT_TRUE(user.shows("1 day"));
}

/// Days chosen while the term cannot be read are not kept in order as they are chosen: the Add and the Save refuse
/// them all the same.
TEST_F(IntervalsTest, DaysThatThePageCouldNotKeepInOrderAreNotStored)
{
    addTerm({{L"MJI-1", L"Mark Set 1", L"10-Jan-2022", L"09-Feb-2022"}});
    // Picking a date reads the term to find its limits. The server stops just before that read, so
    // the picked day stays in the field unadjusted, and it starts again before the next step.
    const auto pickWithoutTheServer = [&](const char* field, const Date& date) {
        beforeTheRequestWith("from Term03 WHERE TermID", [&] { server.stop(); });
        EXPECT_EQ(user.pickDate(field, date).lastMessage().title, "Setting Date Failed");
        server.start();
    };
    const std::string refusal = "The End Date \"05-Feb-2022\" comes before the Start Date \"09-Feb-2022\". Nothing is "
                                "saved: please choose the days again.";
    openTerm();
    openAdd().type("Mark Journal Interval Name", "Mark Set 2");
    // The proposed start is 9 February, so this end comes four days before it.
    pickWithoutTheServer(endField, {5, 2, 2022});
    EXPECT_THAT(user.click("Add").lastMessage(), isMessage("Adding Interval Failed", refusal));
    EXPECT_EQ(stored().size(), 1u);

    user.click("Go to previous page").rightClick("Mark Set 1").click("Edit Mark Journal Interval");
    // The start is picked too, so that the edited interval has the same two dates as the refused
    // Add and one expected text serves both.
    pickWithoutTheServer(startField, {9, 2, 2022});
    pickWithoutTheServer(endField, {5, 2, 2022});
    EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Editing Interval Failed", refusal));
    // The end is still the one stored at the beginning, so the refused Save wrote nothing.
    EXPECT_EQ(stored()[0].endDate, L"09-Feb-2022");
}

TEST_F(IntervalsTest, AnEditedIntervalStaysBetweenItsNeighboursAndOneOfNoDaysCanGrow)
{
    // The third interval starts and ends on the same day, which makes it the one that has to grow
    // below.
    addTerm({{L"MJI-1", L"Mark Set 1", L"10-Jan-2022", L"09-Feb-2022"},
             {L"MJI-2", L"Mark Set 2", L"09-Feb-2022", L"11-Mar-2022"},
             {L"MJI-3", L"Mark Set 3", L"11-Mar-2022", L"11-Mar-2022"}});
    openTerm().rightClick("Mark Set 2").click("Edit Mark Journal Interval");
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    EXPECT_EQ(user.text("Mark Journal Interval ID"), "MJI-2");
    // 1 February falls into the first interval and 20 March lies past the start of the third, so
    // both dates are moved to the neighbours' edges.
    user.pickDate(startField, {1, 2, 2022}).pickDate(endField, {20, 3, 2022});
    EXPECT_EQ(user.text(intervalStart), "09-Feb-2022");
    EXPECT_EQ(user.text(intervalEnd), "11-Mar-2022");
    user.type("Mark Journal Interval Name", "mark set 1").click("Save");
    EXPECT_EQ(user.lastMessage().text, "Mark Journal Interval name is not unique");
    // Ending on 1 March leaves free days before the third interval: neighbours need not touch, and
    // the third does not move.
    user.type("Mark Journal Interval Name", "Mark Set 2").pickDate(endField, {1, 3, 2022}).click("Save");
    EXPECT_EQ(user.page(), "Terms/Semesters");

    // The last interval is no neighbour of itself.
    user.rightClick("Mark Set 3").click("Edit Mark Journal Interval").pickDate(endField, {25, 3, 2022});
    EXPECT_EQ(user.text(intervalEnd), "25-Mar-2022");
    user.click("Save");
    EXPECT_EQ(stored(),
              (std::vector<CTerm::markJournalInterval>{{L"MJI-1", L"Mark Set 1", L"10-Jan-2022", L"09-Feb-2022"},
                                                       {L"MJI-2", L"Mark Set 2", L"09-Feb-2022", L"01-Mar-2022"},
                                                       {L"MJI-3", L"Mark Set 3", L"11-Mar-2022", L"25-Mar-2022"}}));
}

TEST_F(IntervalsTest, DeletingSomeKeepsTheOthersInOrder)
{
    addTerm({{L"MJI-1", L"A", L"10-Jan-2022", L"20-Jan-2022"},
             {L"MJI-2", L"B", L"20-Jan-2022", L"30-Jan-2022"},
             {L"MJI-3", L"C", L"30-Jan-2022", L"09-Feb-2022"}});
    // Answering No has to leave all three, since the next step selects two of them.
    openTerm().rightClick("MJI-2").click("Delete Mark Journal Interval");
    EXPECT_EQ(user.lastMessage().text, "Are you sure you would like to delete the Interval?");
    // With two rows selected, the menu of one of them acts on both, and the question changes to
    // the plural.
    user.click("No").selectRows({"MJI-1", "MJI-3"}, "Days").rightClick("MJI-3").click("Delete Mark Journal Interval");
    EXPECT_EQ(user.lastMessage().text, "Are you sure you would like to delete the Intervals?");
    user.click("Yes");
    EXPECT_EQ(user.notifications().back().title, "Intervals Deleted");
    EXPECT_THAT(user.column("ID", "Days"), ElementsAre("MJI-2"));
    EXPECT_EQ(stored(), (std::vector<CTerm::markJournalInterval>{{L"MJI-2", L"B", L"20-Jan-2022", L"30-Jan-2022"}}));
}

TEST_F(IntervalsTest, ADeleteWhoseReplyWasLostIsReportedDoneWhenMadeAgainButAnotherUsersIsNot)
{
    const CTerm::markJournalInterval a{L"MJI-1", L"A", L"10-Jan-2022", L"20-Jan-2022"};
    const CTerm::markJournalInterval b{L"MJI-2", L"B", L"20-Jan-2022", L"30-Jan-2022"};
    const CTerm::markJournalInterval c{L"MJI-3", L"C", L"30-Jan-2022", L"09-Feb-2022"};
    addTerm({a, b, c});
    // The menu is opened on one row but acts on the whole selection, so this deletes whatever the
    // test selected before.
    const auto deleteSelected = [&] {
        return user.rightClick("MJI-3").click("Delete Mark Journal Interval").click("Yes").lastMessage();
    };
    openTerm().selectRows({"MJI-1", "MJI-3"}, "Days");
    // The server carries out the delete, but the client never learns of it.
    loseTheReplyTo("UPDATE ON Term03",
                   [&] { EXPECT_EQ(deleteSelected().title, "Deleting Interval: No Reply from the Server"); });
    EXPECT_EQ(stored(), (std::vector{b}));
    // The window still lists all three although only b is stored, because without a reply the
    // client cannot tell whether the delete was done.
    EXPECT_THAT(user.column("ID", "Days"), ElementsAre("MJI-1", "MJI-2", "MJI-3"));

    // The same delete finds both intervals gone. As its own unanswered attempt may have removed
    // them, it is reported as done and not as a failure.
    user.rightClick("MJI-3").click("Delete Mark Journal Interval").click("Yes");
    EXPECT_THAT(user.notifications().back(),
                isMessage("Intervals Deleted", "The Mark Journal Intervals have been deleted successfully!"));
    EXPECT_THAT(user.column("ID", "Days"), ElementsAre("MJI-2"));
    EXPECT_EQ(stored(), (std::vector{b}));

    // Answered, the delete is over: one that another user deleted since is gone for this one.
    addTerm({b, c});
    // The page has to show C again before the other user removes it. Otherwise there would be no
    // row to select.
    user.click("Refresh this page").select(termID).select("MJI-3", "Days");
    anotherUserStores({b});
    // Same starting point as before, an interval that is already gone, but with no unanswered
    // attempt it is now an error.
    EXPECT_THAT(deleteSelected(),
                isMessage("Deleting Interval Failed", "The Mark Journal Interval C no longer exists"));
}

/// Each of these works on the term as it is stored when it saves, not as its page read it.
TEST_F(IntervalsTest, AnotherUsersIntervalsStayAndThoseThatTheyDeletedAreNotSaved)
{
    const CTerm::markJournalInterval first{L"MJI-1", L"Mark Set 1", L"10-Jan-2022", L"09-Feb-2022"};
    const CTerm::markJournalInterval second{L"MJI-2", L"Mark Set 2", L"09-Feb-2022", L"11-Mar-2022"};
    const CTerm::markJournalInterval theirs{L"MJI-3", L"Mark Set 3", L"11-Mar-2022", L"08-Apr-2022"};
    addTerm({first, second});

    // While the question is open, another user adds an interval.
    openTerm().rightClick("Mark Set 2").click("Delete Mark Journal Interval");
    // The new interval is stored after the page read the term. Writing back the page's own copy
    // without the second interval would lose it.
    anotherUserStores({first, second, theirs});
    user.click("Yes");
    EXPECT_EQ(user.notifications().back().title, "Interval Deleted");
    EXPECT_THAT(user.column("Name", "Days"), ElementsAre("Mark Set 1", "Mark Set 3"));
    EXPECT_EQ(stored(), (std::vector{first, theirs}));

    // While the form is open, another user deletes the interval: it is not brought back.
    user.rightClick("Mark Set 3").click("Edit Mark Journal Interval").type("Mark Journal Interval Name", "Mine");
    // Both the second and third intervals are absent now, and the Save must not restore the third
    // from the form.
    anotherUserStores({first});
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Editing Interval Failed", "The Mark Journal Interval Mark Set 3 no longer exists"));
    EXPECT_EQ(user.text("Mark Journal Interval Name"), "Mine");
    EXPECT_EQ(stored(), (std::vector{first}));

    // Between the read and the write of a save of the term's dates, another user adds an interval.
    user.click("Go to previous page").select(termID).rightClick(termID).click("Edit Term/Semester");
    // This picks the term's own end, one day later than before.
    user.pickDate(endField, {9, 4, 2022});
    // The change waits for the update of the term, so it comes after the Save has read the term.
    anotherUserStores({first, theirs}, true);
    EXPECT_EQ(user.click("Save").lastMessage().title, "Term/Semester Updated");
    EXPECT_THAT(user.column("Name", "Days"), ElementsAre("Mark Set 1", "Mark Set 3"));
    // Both changes survive: the other user's interval here and this user's new term end below.
    EXPECT_EQ(stored(), (std::vector{first, theirs}));
    EXPECT_EQ(scalar("SELECT TermEnd FROM Term03 WHERE TermID = '2022 Term 1'"), "09-Apr-2022");
}

TEST_F(IntervalsTest, TwoAddedAtOnceForTheSameDaysAreNotBothStored)
{
    // These are exactly the days that the Add page proposes for an empty term.
    const CTerm::markJournalInterval theirs{L"MJI-T", L"Theirs", L"10-Jan-2022", L"09-Feb-2022"};
    openTerm();
    openAdd().type("Mark Journal Interval Name", "Mine");
    // The page saw an empty term, so only the write can discover that the days are taken.
    anotherUserStores({theirs}, true);
    EXPECT_THAT(user.click("Add").lastMessage(),
                isMessage("Adding Interval Failed",
                          "These days overlap the Mark Journal Interval Theirs (10-Jan-2022 to 09-Feb-2022), which "
                          "another user stored meanwhile. Nothing is saved: please choose the days again."));
    EXPECT_EQ(user.text("Mark Journal Interval Name"), "Mine");
    EXPECT_EQ(stored(), (std::vector{theirs}));

    // The days are chosen again after theirs.
    user.pickDate(startField, {12, 1, 2022});
    EXPECT_EQ(user.text(intervalStart), "09-Feb-2022");
    user.pickDate(endField, {1, 3, 2022}).click("Add");
    ASSERT_EQ(user.page(), "Terms/Semesters") << user.lastMessage().text;
    EXPECT_THAT(user.column("Name", "Days"), ElementsAre("Theirs", "Mine"));

    // An edit into days that another user takes meanwhile is not saved either.
    const auto mine = stored().at(1);
    // Starts on 1 March, the day on which mine ends, so the two only touch. The edit to 20 March
    // is what makes them overlap.
    const CTerm::markJournalInterval later{L"MJI-L", L"Later", L"01-Mar-2022", L"11-Mar-2022"};
    user.rightClick("Mine").click("Edit Mark Journal Interval").pickDate(endField, {20, 3, 2022});
    anotherUserStores({theirs, mine, later}, true);
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Editing Interval Failed",
                          "These days overlap the Mark Journal Interval Later (01-Mar-2022 to 11-Mar-2022), which "
                          "another user stored meanwhile. Nothing is saved: please choose the days again."));
    EXPECT_EQ(stored(), (std::vector{theirs, mine, later}));
}

TEST_F(IntervalsTest, AnEditOfAFieldThatAnotherUserChangedMeanwhileIsToldAndSavedAgain)
{
    addTerm({{L"MJI-1", L"Mark Set 1", L"10-Jan-2022", L"09-Feb-2022"}});
    openTerm().rightClick("Mark Set 1").click("Edit Mark Journal Interval");
    // This user changes the name and the end. The other one changes the name and the start, so
    // only the name is in conflict.
    user.type("Mark Journal Interval Name", "Mine").pickDate(endField, {20, 2, 2022});
    // They rename it and move its start, which this user left as it was.
    anotherUserStores({{L"MJI-1", L"Theirs", L"12-Jan-2022", L"09-Feb-2022"}}, true);
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Editing Interval Failed",
                          "The Mark Journal Interval Name of the Mark Journal Interval Mark Set 1 was changed by "
                          "another user meanwhile to \"Theirs\". Nothing is saved: Save again to store what you "
                          "typed."));
    EXPECT_EQ(user.text("Mark Journal Interval Name"), "Mine");
    EXPECT_EQ(stored(),
              (std::vector<CTerm::markJournalInterval>{{L"MJI-1", L"Theirs", L"12-Jan-2022", L"09-Feb-2022"}}));

    // After the message, a second Save is taken as the decision to replace their name. The start
    // was never touched here, so their 12 January is kept.
    ASSERT_EQ(user.click("Save").page(), "Terms/Semesters") << user.lastMessage().text;
    EXPECT_THAT(user.column("Name", "Days"), ElementsAre("Mine"));
    EXPECT_EQ(stored(), (std::vector<CTerm::markJournalInterval>{{L"MJI-1", L"Mine", L"12-Jan-2022", L"20-Feb-2022"}}))
        << "the user's name and end, and their start";
}

TEST_F(IntervalsTest, AStartAfterTheEndThatAnotherUserStoredMeanwhileIsRefusedAndSavedAgainOnce)
{
    addTerm({{L"MJI-1", L"Mark Set 1", L"10-Jan-2022", L"09-Feb-2022"}});
    // Moving the start to 1 February is valid against the end this page read, 9 February.
    openTerm().rightClick("Mark Set 1").click("Edit Mark Journal Interval").pickDate(startField, {1, 2, 2022});
    // Their end is valid too, but joining both edits would give an interval from 1 February to 20
    // January. No field was changed by both, so it takes a check of the combined dates to find
    // this.
    anotherUserStores({{L"MJI-1", L"Mark Set 1", L"10-Jan-2022", L"20-Jan-2022"}}, true);
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Editing Interval Failed",
                          "The End Date of the Mark Journal Interval Mark Set 1 was changed by another user meanwhile "
                          "to \"20-Jan-2022\", which comes before the Start Date \"01-Feb-2022\" chosen here. Nothing "
                          "is saved: Save again to store the dates shown, or choose others."));
    // The form keeps its own dates and does not take over their end, so the next Save stores what
    // the user sees.
    EXPECT_EQ(user.text(intervalStart) + " " + user.text(intervalEnd), "01-Feb-2022 09-Feb-2022");
    EXPECT_EQ(stored(),
              (std::vector<CTerm::markJournalInterval>{{L"MJI-1", L"Mark Set 1", L"10-Jan-2022", L"20-Jan-2022"}}));

    // The second Save is stored, but its reply is lost. The third must recognise its own result
    // and report success, not another conflict.
    loseTheReplyTo("UPDATE ON Term03", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Editing Interval: No Reply from the Server");
    });
    ASSERT_EQ(user.click("Save").page(), "Terms/Semesters") << user.lastMessage().text;
    EXPECT_EQ(user.notifications().back().title, "Term/Semester Updated");
    // The end is 9 February again, although this user never edited it: saving after the message
    // stores both dates shown.
    EXPECT_EQ(stored(),
              (std::vector<CTerm::markJournalInterval>{{L"MJI-1", L"Mark Set 1", L"01-Feb-2022", L"09-Feb-2022"}}));
}

TEST_F(IntervalsTest, OnlyThoseWhoMayChangeTermsMayChangeTheirIntervals)
{
    addTerm({{L"MJI-1", L"Mark Set 1", L"10-Jan-2022", L"20-Jan-2022"}});
    signIn(SampleSchool::instructor);
    openTerm();
    EXPECT_THAT(user.column("Name", "Days"), ElementsAre("Mark Set 1"));
    // An instructor can read the intervals, but neither their rows nor the term's row offers a
    // menu.
    EXPECT_THAT(user.rightClick("Mark Set 1").menuItems(), IsEmpty());
    EXPECT_THAT(user.rightClick(termID).menuItems(), IsEmpty());

    signIn(SampleSchool::registrar);
    EXPECT_THAT(openTerm().rightClick(termID).menuItems(),
                ElementsAre("Edit Term/Semester", "Delete Term/Semester", "Add Mark Journal Interval"));
}

TEST_F(IntervalsTest, WithTheJournalOffATermHasNoIntervals)
{
    // Set before the Terms page opens, so that the page is built without the intervals and the
    // menu without its Add entry.
    state().markJournalEnabled = false;
    openTerm();
    EXPECT_FALSE(user.shows("Mark Journal Intervals"));
    EXPECT_THAT(user.rightClick(termID).menuItems(), ElementsAre("Edit Term/Semester", "Delete Term/Semester"));
}

TEST_F(IntervalsTest, ASaveWithoutTheServerKeepsTheFormAndSucceedsLater)
{
    openTerm();
    openAdd().type("Mark Journal Interval Name", "Mark Set 1");
    server.stop();
    EXPECT_EQ(user.click("Add").lastMessage().title, "Adding Interval Failed");
    // The typed name survives the failure, so the second Add needs no new input.
    EXPECT_EQ(user.text("Mark Journal Interval Name"), "Mark Set 1");
    server.start();
    user.click("Add");
    EXPECT_EQ(user.page(), "Terms/Semesters");
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].intervalName, L"Mark Set 1");
}

TEST_F(IntervalsTest, AnIntervalWhoseReplyIsLostIsAddedOnceAndTheAddAfterItSucceeds)
{
    openTerm();
    openAdd().type("Mark Journal Interval Name", "Mark Set 1");
    loseTheReplyTo("UPDATE ON Term03", [&] {
        EXPECT_EQ(user.click("Add").lastMessage().title, "Adding Interval: No Reply from the Server");
    });
    // The interval was stored although the client got no reply, so another plain insert would make
    // two.
    ASSERT_EQ(stored().size(), 1u);
    // What it stored is no neighbour of its own, which would keep it from starting earlier.
    user.type("Mark Journal Interval Name", "Mark Set A").pickDate(startField, {12, 1, 2022});
    EXPECT_EQ(user.text(intervalStart), "12-Jan-2022");
    user.pickDate(endField, {20, 1, 2022}).click("Add");
    ASSERT_EQ(user.page(), "Terms/Semesters") << user.lastMessage().text;
    EXPECT_EQ(user.notifications().back().title, "Term/Semester Updated");
    // Still one: the second Add replaces the unanswered attempt with the new name and days.
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].intervalName, L"Mark Set A");
    EXPECT_EQ(stored()[0].startDate, L"12-Jan-2022");
    EXPECT_EQ(stored()[0].endDate, L"20-Jan-2022");
}

} // namespace
