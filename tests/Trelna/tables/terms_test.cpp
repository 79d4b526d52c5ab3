/*
 * Checks how terms and their mark journal intervals are stored, read, changed and upgraded, by
 * calling CTerm and the upgrade functions against a test server and then looking at Term03. The
 * tests on TermsTest work as a single client. Those on TermChangesTest play two: a hook changes
 * the stored term just before this client's UPDATE runs, so the call has to merge with, or give
 * way to, values that its caller never saw. Their tables of cases reset the term, arm the hook,
 * make the change and then compare the result, in that order.
 */
#include "Trelna/tables/terms.h"
#include "support/server/server_test.h"

using namespace std::string_literals;
using testing::ElementsAre;

namespace {

class TermsTest : public ServerTest {
protected:
    // The apostrophe would end an SQL string that is not quoted properly, and ř lies beyond
    // Latin-1, so a round trip of this term covers quoting and wide characters in the key.
    CTerm::term spring{L"2016 Jař's", L"2016", L"Jař's", L"01-Feb-2016", L"30-Apr-2016", {{L"I", L"ř", L"a", L"b"}}};
    CTerm::term read;
    std::vector<CTerm::term> terms;
};

} // namespace

TEST_F(TermsTest, AreStoredReadChangedAndDeleted)
{
    const CTerm::term autumn{L"2016 Autumn", L"2016", L"Autumn", L"01-Sep-2016", L"30-Nov-2016"};
    // The third term has the year 2017, which keeps it out of the list for 2016. Spring is
    // expected before autumn, although "2016 Autumn" sorts before "2016 Jař's" by ID.
    for (const auto& term : {spring, autumn, CTerm::term{L"2017 Spring", L"2017"}})
        ASSERT_OK(CTerm::insertTerm(term, error));
    ASSERT_OK(CTerm::readTermsOfYear(L"2016", terms, error));
    EXPECT_THAT(terms, ElementsAre(spring, autumn));

    // An update takes the dates and intervals but leaves year and name as stored: "1999" and
    // "Renamed" are passed in and must not arrive. No intervals are given, so the stored list must
    // come back empty instead of keeping the one of spring.
    CTerm::term changed{spring.termID, L"1999", L"Renamed", L"02-Feb-2016", L"29-Apr-2016"};
    std::vector<int> progress;
    // The inserts and the read above sent requests too, so a difference is taken. The four
    // progress steps of 25 percent belong to one request, not to four.
    const auto requestsBefore = requestCount();
    ASSERT_OK(CTerm::updateTerm(
        changed, [&](int percent) { progress.push_back(percent); }, error));
    EXPECT_EQ(requestCount() - requestsBefore, 1u);
    EXPECT_THAT(progress, ElementsAre(25, 50, 75, 100));

    changed.termYear = spring.termYear;
    changed.termName = spring.termName;
    ASSERT_OK(CTerm::readTerm(spring.termID, read, error));
    EXPECT_EQ(read, changed);

    ASSERT_OK(CTerm::deleteTerm(spring.termID, error));
    EXPECT_FAILS_WITH(CTerm::readTerm(spring.termID, read, error), L"no longer exists");
}

TEST_F(TermsTest, HaveTheirStoredForm)
{
    ASSERT_OK(CTerm::insertTerm(spring, error));
    EXPECT_EQ(createTextOf("Term03"),
              "CREATE TABLE Term03(TermID text primary key not null, TermYear text not null, TermName text not null, "
              "TermStart text not null, TermEnd text not null, MarkJournalIntervals text not null, Other1 text, "
              "Other2 text, Other3 text, Other4 text, Other5 text)");
    // In the archive a string is its length, a space and then its characters in two bytes, the low
    // one first: ř, U+0159, becomes 59 01. The s suffix keeps the whole literal, since a plain C
    // string would end at the first zero byte.
    EXPECT_EQ(archiveOf("SELECT MarkJournalIntervals FROM Term03"), "0 0 1 0 0 0 1 I\0 1 \x59\x01 1 a\0 1 b\0"s);

    // The column now holds text that is not compressed data. The read has to fail as a whole: a
    // term returned without its intervals could be saved again and so wipe them.
    server.sql("UPDATE Term03 SET MarkJournalIntervals = 'damaged'");
    EXPECT_FAILS_WITH(CTerm::readTermsOfYear(L"2016", terms, error), L"zlib error");
}

TEST_F(TermsTest, OnlyProbesTakeAMissingTableForAnEmptyOne)
{
    Presence presence{};
    ASSERT_OK(CTerm::probeTermId(spring.termID, presence, error));
    EXPECT_EQ(presence, Presence::absent);
    EXPECT_FAILS_WITH(CTerm::readTermsOfYear(L"2016", terms, error), L"No such table");
}

TEST_F(TermsTest, HoldTheirFirstAndLastDay)
{
    ASSERT_OK(CTerm::insertTerm(spring, error));
    // Spring runs from 01-Feb-2016 to 30-Apr-2016 and both days belong to it; 31 January and 1
    // May, one day outside on either side, do not.
    const std::pair<Date, bool> cases[] = {
        {{31, 1, 2016}, false}, {{1, 2, 2016}, true}, {{30, 4, 2016}, true}, {{1, 5, 2016}, false}};
    for (const auto& [date, expected] : cases) {
        // Starts as the wrong answer, so a call that succeeds without setting it fails the check.
        bool inTerm = !expected;
        ASSERT_OK(CTerm::checkDateInTerm(spring.termID, date, inTerm, read, error));
        EXPECT_EQ(inTerm, expected) << dateToText(date);
    }
}

TEST_F(TermsTest, AnUpgradeTakesManyRowsAndAnyValue)
{
    server.sql("CREATE TABLE Term02(TermID text primary key, TermYear, TermName, TermStart, TermEnd)");
    // The IDs are the numbers 1 to 450. The name 'Other1' is also a column of Term03, and SQL that
    // took it for an identifier instead of a text would read that column.
    server.sql("WITH RECURSIVE Numbers(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM Numbers WHERE n < 450) "
               "INSERT INTO Term02 SELECT n, '2016', 'Other1', '', '' FROM Numbers");

    ASSERT_OK(CTerm::insertTerm(spring, error));
    refuse("INSERT ON Term03 WHEN new.TermID = '450'");
    EXPECT_FAILS_WITH(upgradeTermTable({}, error), L"Refused");
    // Some rows had moved before the refusal, so the upgrade is not one transaction. The sum stays
    // 450 + 1 = 451, the 1 being spring: a row has to leave Term02 together with its arrival in
    // Term03, or a cut in between would lose it or count it twice.
    EXPECT_LT(rowCount("Term02"), 450);
    EXPECT_EQ(rowCount("Term02") + rowCount("Term03"), 451);

    stopRefusing();
    ASSERT_OK(upgradeTermTable({}, error));
    EXPECT_EQ(rowCount("Term03"), 451) << "a name that is also a column's must not keep everyone from signing in";
}

TEST_F(TermsTest, AnUpgradeThatWasCutOffGoesOnAndKeepsEveryRow)
{
    ASSERT_OK(CTerm::insertTerm(spring, error));
    server.sql("CREATE TABLE Term02(TermID text primary key, TermYear, TermName, TermStart, TermEnd)");
    // The first row has the ID of spring, which Term03 holds already. The upgrade must drop such
    // an old row and not let 'stale' overwrite the newer name.
    server.sql("INSERT INTO Term02 VALUES ('2016 Jař''s', '2016', 'stale', '', ''), ('B', '2016', 'b', 's', 'e'), "
               "('C', '2016', 'c', 's', 'e')");

    refuse("INSERT ON Term03 WHEN new.TermID = 'C'");
    std::vector<int> progress;
    EXPECT_FAILS_WITH(upgradeTermTable([&](int percent) { progress.push_back(percent); }, error), L"Refused");
    // Three rows give whole percents rounded down: 1/3 is 33, 2/3 is 66 and 3/3 is 100. The
    // refused C is counted too, so 100 does not mean that the upgrade succeeded.
    EXPECT_THAT(progress, ElementsAre(33, 66, 100));

    Presence old{};
    ASSERT_OK(probeOldTermTable(old, error));
    EXPECT_EQ(old, Presence::present);

    stopRefusing();
    ASSERT_OK(upgradeTermTable({}, error));
    ASSERT_OK(CTerm::readTermsOfYear(L"2016", terms, error));
    EXPECT_THAT(terms, ElementsAre(spring, CTerm::term{L"B", L"2016", L"b", L"s", L"e"},
                                   CTerm::term{L"C", L"2016", L"c", L"s", L"e"}));
    ASSERT_OK(probeOldTermTable(old, error));
    EXPECT_EQ(old, Presence::absent);
}

namespace {

using Interval = CTerm::markJournalInterval;

/// A term whose form opened on two intervals, while another user changes it before this client's write lands.
class TermChangesTest : public TermsTest {
protected:
    void SetUp() override { ASSERT_OK(CTerm::insertTerm(opened, error)); }

    /// Just before this client writes the term, another user leaves it as `theirs` is.
    void meanwhile(const CTerm::term& theirs)
    {
        // The tables of cases call this repeatedly, and the row of the case before would clash
        // with the primary key.
        server.sql("DELETE FROM Term03 WHERE TermID = 'Theirs'");
        // The row 'Theirs' is a carrier: insertTerm writes the intervals in their stored form, and
        // the hook then copies the finished column. It has to exist before the hook runs.
        require(
            CTerm::insertTerm(
                {L"Theirs", L"2099", L"Theirs", theirs.termStart, theirs.termEnd, theirs.markJournalIntervals}, error),
            error);
        // The term 2016 Spring stays untouched until a request with this text is about to run.
        // Where `theirs` differs from `opened`, finding it stored therefore proves that the client
        // got as far as sending its UPDATE. Dates and intervals are copied; the name and year of
        // `theirs` are ignored.
        beforeTheRequestWith("UPDATE Term03", [this] {
            server.sql("UPDATE Term03 SET (TermStart, TermEnd, MarkJournalIntervals) = (SELECT TermStart, TermEnd, "
                       "MarkJournalIntervals FROM Term03 WHERE TermID = 'Theirs') WHERE TermID = '2016 Spring'");
        });
    }

    CTerm::term stored()
    {
        require(CTerm::readTerm(opened.termID, read, error), error);
        return read;
    }

    CTerm::term withIntervals(std::vector<Interval> intervals) const
    {
        auto term = opened;
        term.markJournalIntervals = std::move(intervals);
        return term;
    }

    const Interval a{L"A", L"Set A", L"01-Feb-2016", L"01-Mar-2016"};
    const Interval b{L"B", L"Set B", L"01-Mar-2016", L"01-Apr-2016"};
    const Interval c{L"C", L"Set C", L"01-Apr-2016", L"30-Apr-2016"};
    // Members are initialised in the order of their declaration, so `a` and `b` have to stand
    // above the term that copies them. They share the day 01-Mar-2016, which does not count as an
    // overlap.
    const CTerm::term opened{L"2016 Spring", L"2016", L"Spring", L"01-Feb-2016", L"30-Apr-2016", {a, b}};
    CTerm::term written;
};

} // namespace

TEST_F(TermChangesTest, AnIntervalIsChangedInTheListAsAnotherUserLeftIt)
{
    const Interval renamed{L"B", L"Set B2", L"01-Mar-2016", L"20-Mar-2016"};
    const Interval theirB{L"B", L"Their B", L"01-Mar-2016", L"01-Apr-2016"};
    // Its ID is new and its name differs from Set C in case alone, which is enough for the name to
    // count as taken.
    const Interval theirD{L"D", L"set c", L"01-Apr-2016", L"30-Apr-2016"};
    const auto add = [&](std::wstring& error) { return CTerm::addInterval(opened.termID, c, written, {}, error); };
    // `b` is the interval as the form showed it and `renamed` is what the user typed. They are
    // merged with the stored one field by field: if another user moved the start to 05-Mar-2016,
    // the result is the new name Set B2, their start 05-Mar-2016 and the new end 20-Mar-2016.
    const auto edit = [&](std::wstring& error) {
        return CTerm::editInterval(opened.termID, b, renamed, written, {}, error);
    };
    const auto remove = [&](const std::vector<Interval>& shown) {
        // `shown` is copied, since the returned function is called after the list passed to remove
        // is gone. The other captures stay references, as the fixture outlives them.
        return [&, shown](std::wstring& error) {
            return CTerm::deleteIntervals(opened.termID, shown, written, {}, error);
        };
    };
    const struct {
        const char* what;
        std::vector<Interval> theirs;
        std::function<bool(std::wstring& error)> ours;
        std::vector<Interval> kept;
        // Left out, and so empty, where the change is to succeed. An identical edit by the other
        // user is such a case: both wanted the same values, so nothing is in conflict.
        std::wstring refusal;
    } cases[]{
        {"two adds", {a, b, theirD}, add, {a, b, theirD}, L"Mark Journal Interval name is not unique"},
        {"an add beside theirs",
         {{L"A", L"Their A", L"01-Feb-2016", L"01-Mar-2016"}, b},
         add,
         {{L"A", L"Their A", L"01-Feb-2016", L"01-Mar-2016"}, b, c}},
        {"an edit beside their add", {a, b, c}, edit, {a, renamed, c}},
        {"a delete beside their add", {a, b, c}, remove({a}), {b, c}},
        {"the same edit", {a, renamed}, edit, {a, renamed}},
        {"an edit of one that they changed",
         {a, theirB},
         edit,
         {a, theirB},
         L"The Mark Journal Interval Name of the Mark Journal Interval Set B was changed by another user meanwhile to "
         L"\"Their B\". Nothing is saved: Save again to store what you typed."},
        {"an edit beside their change of another field",
         {a, {L"B", L"Set B", L"05-Mar-2016", L"01-Apr-2016"}},
         edit,
         {a, {L"B", L"Set B2", L"05-Mar-2016", L"20-Mar-2016"}}},
        {"an edit to the name of theirs",
         {a, b, {L"D", L"set b2", L"01-Apr-2016", L"30-Apr-2016"}},
         edit,
         {a, b, {L"D", L"set b2", L"01-Apr-2016", L"30-Apr-2016"}},
         L"Mark Journal Interval name is not unique"},
        {"an edit of one that they deleted", {a}, edit, {a}, L"The Mark Journal Interval Set B no longer exists"},
        {"a delete of one that they deleted",
         {b},
         remove({a, b}),
         {b},
         L"The Mark Journal Interval Set A no longer exists"},
        {"a delete of one that they changed",
         {a, theirB},
         remove({b}),
         {a, theirB},
         L"The Mark Journal Interval Set B was changed by another user meanwhile"},
    };
    for (const auto& [what, theirs, ours, kept, refusal] : cases) {
        // Puts back the term as the form opened on it. This comes before the hook is armed, or
        // this UPDATE would be the one that sets it off.
        ASSERT_OK(CTerm::updateTerm(opened, {}, error));
        meanwhile(withIntervals(theirs));
        error.clear();
        EXPECT_EQ(ours(error), refusal.empty()) << what;
        EXPECT_THAT(error, testing::StartsWith(refusal)) << what;
        EXPECT_EQ(stored(), withIntervals(kept)) << what;
        if (refusal.empty()) {
            EXPECT_EQ(written, withIntervals(kept)) << what;
        }
    }
}

TEST_F(TermChangesTest, AnIntervalIsStoredOnlyWhereItKeepsItsPlaceAmongThoseStored)
{
    const Interval d{L"D", L"Set D", L"01-Apr-2016", L"05-Apr-2016"};
    const auto add = [&](const Interval& interval) {
        return [&, interval](std::wstring& error) {
            return CTerm::addInterval(opened.termID, interval, written, {}, error);
        };
    };
    const auto edit = [&](const Interval& edited) {
        return [&, edited](std::wstring& error) {
            return CTerm::editInterval(opened.termID, b, edited, written, {}, error);
        };
    };
    const std::wstring againText = L"), which another user stored meanwhile. Nothing is saved: please choose the days "
                                   L"again.";
    // Ends on 20-Apr-2016, before `c` does: days that lay within the term when the form opened no
    // longer do.
    CTerm::term shortened = opened;
    shortened.termEnd = L"20-Apr-2016";
    // An added interval has to come after the last one stored. Hence 01-Apr to 05-Apr is refused
    // beside one from 10-Apr to 20-Apr although these days are free, and nothing can be added once
    // the last interval ends with the term. Meeting on a day is allowed, and so is a rename whose
    // days stay as they were, even if another user's interval now overlaps them.
    const struct {
        const char* what;
        CTerm::term theirs;
        std::function<bool(std::wstring& error)> ours;
        std::wstring refusal;
    } cases[]{
        {"an add for their days", withIntervals({a, b, d}), add(c),
         L"These days overlap the Mark Journal Interval Set D (01-Apr-2016 to 05-Apr-2016" + againText},
        {"an add before theirs", withIntervals({a, b, {L"E", L"Set E", L"10-Apr-2016", L"20-Apr-2016"}}),
         add({L"C", L"Set C", L"01-Apr-2016", L"05-Apr-2016"}),
         L"These days do not keep their place beside the Mark Journal Interval Set E (10-Apr-2016 to 20-Apr-2016" +
             againText},
        {"an add after theirs, which end the term", withIntervals({a, b, c}),
         add({L"F", L"Set F", L"30-Apr-2016", L"30-Apr-2016"}),
         L"There is no more room within the selected Term/Semester for another Mark Journal Interval. To create some "
         L"room, shorten the span of the latest Interval first."},
        {"an add past the end that they gave the term", shortened, add(c),
         L"These days no longer lie within the Term/Semester 2016 Spring, which another user changed meanwhile to run "
         L"from 01-Feb-2016 to 20-Apr-2016. Nothing is saved: please choose the days again."},
        {"an edit past the end that they gave the term", shortened,
         edit({L"B", L"Set B", L"01-Mar-2016", L"25-Apr-2016"}),
         L"These days no longer lie within the Term/Semester 2016 Spring, which another user changed meanwhile to run "
         L"from 01-Feb-2016 to 20-Apr-2016. Nothing is saved: please choose the days again."},
        {"an add that meets theirs", withIntervals({a, b, d}), add({L"C", L"Set C", L"05-Apr-2016", L"30-Apr-2016"})},
        {"an edit into their days", withIntervals({a, b, d}), edit({L"B", L"Set B", L"01-Mar-2016", L"10-Apr-2016"}),
         L"These days overlap the Mark Journal Interval Set D (01-Apr-2016 to 05-Apr-2016" + againText},
        {"an edit up to theirs", withIntervals({a, b, {L"D", L"Set D", L"05-Apr-2016", L"10-Apr-2016"}}),
         edit({L"B", L"Set B", L"01-Mar-2016", L"05-Apr-2016"})},
        {"a rename among theirs, which overlap",
         withIntervals({a, b, {L"D", L"Set D", L"15-Mar-2016", L"05-Apr-2016"}}),
         edit({L"B", L"Set B2", L"01-Mar-2016", L"01-Apr-2016"})},
        // Days that the form could not keep in order, with nobody else writing.
        {"an add that ends before it starts", opened, add({L"C", L"Set C", L"10-Apr-2016", L"05-Apr-2016"}),
         L"The End Date \"05-Apr-2016\" comes before the Start Date \"10-Apr-2016\". Nothing is saved: please choose "
         L"the days again."},
        {"an edit that ends before it starts", opened, edit({L"B", L"Set B", L"20-Mar-2016", L"10-Mar-2016"}),
         L"The End Date \"10-Mar-2016\" comes before the Start Date \"20-Mar-2016\". Nothing is saved: please choose "
         L"the days again."},
    };
    for (const auto& [what, theirs, ours, refusal] : cases) {
        ASSERT_OK(CTerm::updateTerm(opened, {}, error));
        meanwhile(theirs);
        error.clear();
        EXPECT_EQ(ours(error), refusal.empty()) << what;
        EXPECT_EQ(error, refusal) << what;
        if (!refusal.empty()) {
            EXPECT_EQ(stored(), theirs) << what;
        }
    }
}

TEST_F(TermChangesTest, AnEditOfTheDatesWritesThoseThatItsUserChanged)
{
    const auto withDates = [](CTerm::term term, const std::wstring& start, const std::wstring& end) {
        term.termStart = start;
        term.termEnd = end;
        return term;
    };
    // Differs from `opened` in the end alone. A user who sends 31-Jan-2016 and 30-Apr-2016 has
    // changed just the start, because 30-Apr-2016 is what the form opened with, so the merged term
    // runs from 31-Jan-2016 to 25-Apr-2016.
    const CTerm::term theirEnd = withDates(opened, L"01-Feb-2016", L"25-Apr-2016");
    const Interval shortC{L"C", L"Set C", L"01-Apr-2016", L"20-Apr-2016"};
    // Its third interval ends on 28-Apr-2016: a new end of 27-Apr-2016 would cut it off and is
    // refused, while 28-Apr-2016 itself is accepted.
    const CTerm::term thirdInterval = withIntervals({a, b, {L"C", L"Set C", L"01-Apr-2016", L"28-Apr-2016"}});
    const std::wstring intervalsMoved = L"The Mark Journal Interval Set C (01-Apr-2016 to 28-Apr-2016), which another "
                                        L"user added or moved meanwhile, does not lie within these dates. Nothing is "
                                        L"saved: please choose the dates again.";
    const struct {
        const char* what;
        CTerm::term theirs;
        CTerm::term ours;
        CTerm::term kept;
        std::wstring refusal;
    } cases[]{
        // An earlier start, which keeps the interval Set A within the term.
        {"another date", theirEnd, withDates(opened, L"31-Jan-2016", L"30-Apr-2016"),
         withDates(opened, L"31-Jan-2016", L"25-Apr-2016")},
        {"the same date to another", theirEnd, withDates(opened, L"01-Feb-2016", L"20-Apr-2016"), theirEnd,
         L"The End Date of the Term/Semester 2016 Spring was changed by another user meanwhile to \"25-Apr-2016\". "
         L"Nothing is saved: Save again to store what you typed."},
        {"the same date to the same", theirEnd, theirEnd, theirEnd},
        {"an interval beside", withIntervals({a, b, shortC}), withDates(opened, L"01-Feb-2016", L"25-Apr-2016"),
         withDates(withIntervals({a, b, shortC}), L"01-Feb-2016", L"25-Apr-2016")},
        {"an interval past the new end", thirdInterval, withDates(opened, L"01-Feb-2016", L"27-Apr-2016"),
         thirdInterval, intervalsMoved},
        {"an interval within the new end", thirdInterval, withDates(opened, L"01-Feb-2016", L"28-Apr-2016"),
         withDates(thirdInterval, L"01-Feb-2016", L"28-Apr-2016")},
        // The form's own dates, where it could not keep them around the intervals that it opened with.
        {"a start past an interval that was there", opened, withDates(opened, L"15-Feb-2016", L"30-Apr-2016"), opened,
         L"The Mark Journal Interval Set A (01-Feb-2016 to 01-Mar-2016) does not lie within these dates. Nothing is "
         L"saved: please choose the dates again."},
    };
    // The check of the clash below refers to cases[1], the row in which both users changed the end
    // to different days, so the order of the rows matters.
    for (const auto& [what, theirs, ours, kept, refusal] : cases) {
        ASSERT_OK(CTerm::updateTerm(opened, {}, error));
        meanwhile(theirs);
        error.clear();
        EditClash<CTerm::term> clash;
        EXPECT_EQ(CTerm::saveTermDates(opened, ours, written, {}, error, &clash), refusal.empty()) << what;
        EXPECT_EQ(error, refusal) << what;
        EXPECT_EQ(stored(), kept) << what;
        // A date named in the refusal: saved again from the term as stored, the user's date is written.
        EXPECT_EQ(clash.fields.empty(), refusal != cases[1].refusal) << what;
        if (!clash.fields.empty()) {
            // The stored term now serves as the one that the form opened with. Against it, the end
            // 25-Apr-2016 is no longer another user's change, so 20-Apr-2016 is written.
            ASSERT_OK(CTerm::saveTermDates(clash.stored, ours, written, {}, error));
            EXPECT_EQ(stored(), ours) << what;
        }
    }

    // Deleted by another user between this client's read of the term and its write, and then before both.
    ASSERT_OK(CTerm::updateTerm(opened, {}, error));
    // The client's read still finds the term, but its UPDATE then meets no row. That has to be
    // reported, and the term must not be created again, which the count of 0 confirms.
    beforeTheRequestWith("UPDATE Term03", [&] { server.sql("DELETE FROM Term03 WHERE TermID = '2016 Spring'"); });
    EXPECT_FAILS_WITH(CTerm::saveTermDates(opened, theirEnd, written, {}, error),
                      L"The Term/Semester 2016 Spring no longer exists");
    EXPECT_EQ(scalar("SELECT count(*) FROM Term03 WHERE TermID = '2016 Spring'"), "0");
    EXPECT_FAILS_WITH(CTerm::saveTermDates(opened, theirEnd, written, {}, error),
                      L"The Term/Semester 2016 Spring no longer exists");
    EXPECT_FAILS_WITH(CTerm::addInterval(opened.termID, c, written, {}, error),
                      L"The Term/Semester 2016 Spring no longer exists");
    EXPECT_FAILS_WITH(
        CTerm::editInterval(opened.termID, b, {L"B", L"Set B2", b.startDate, b.endDate}, written, {}, error),
        L"The Term/Semester 2016 Spring no longer exists");
    EXPECT_FAILS_WITH(CTerm::deleteIntervals(opened.termID, {a}, written, {}, error),
                      L"The Term/Semester 2016 Spring no longer exists");
}

/// Each user changes the dates of a term or an interval: where both changed the same, each such date is named at once;
/// where each changed one, as they will be stored they must still run forwards, or the save is refused naming the
/// other user's date. Either way a second Save stores the dates of the form.
TEST_F(TermChangesTest, TwoDatesThatTwoUsersChangedAreNamedAtOnceAndMustStillRunForwards)
{
    const auto withDates = [](CTerm::term term, const std::wstring& start, const std::wstring& end) {
        term.termStart = start;
        term.termEnd = end;
        return term;
    };
    // Has no intervals, so that the dates can move freely: with Set A in it, an end of 15-Feb-2016
    // would cut off an interval that runs to 01-Mar-2016.
    const CTerm::term bare = withIntervals({});
    // What a refused save gives back, from which the second Save starts.
    EditClash<CTerm::term> termClash;
    Interval intervalClash;
    // `start` and `end` are copied, as the texts passed in are gone when the returned function
    // runs. `again` changes only the base of the comparison; the dates typed are the same in both
    // Saves.
    const auto dates = [&](const std::wstring& start, const std::wstring& end) {
        return [&, start, end](bool again, std::wstring& error) {
            return CTerm::saveTermDates(again ? termClash.stored : bare, withDates(bare, start, end), written, {},
                                        error, &termClash);
        };
    };
    const auto intervalB = [&](const std::wstring& start, const std::wstring& end) {
        return [&, start, end](bool again, std::wstring& error) {
            return CTerm::editInterval(opened.termID, again ? intervalClash : b, {L"B", L"Set B", start, end}, written,
                                       {}, error, &intervalClash);
        };
    };
    const std::wstring again =
        L" chosen here. Nothing is saved: Save again to store the dates shown, or choose others.";
    // Changes to different dates are put together first and then checked. A start of 01-Mar-2016
    // with their end of 15-Feb-2016 runs backwards and is refused, whereas 01-Mar-2016 to
    // 02-Mar-2016 is stored. A term must end after the day it starts on, so 10-Feb-2016 to
    // 10-Feb-2016 fails; an interval may last a single day, so 20-Mar-2016 to 20-Mar-2016 passes.
    const struct {
        const char* what;
        CTerm::term before;
        CTerm::term theirs;
        std::function<bool(bool again, std::wstring& error)> ours;
        std::wstring refusal;
        CTerm::term saved; // by the first Save, or by the second where the first was refused
    } cases[]{
        {"both dates, which they changed too", bare, withDates(bare, L"02-Feb-2016", L"29-Apr-2016"),
         dates(L"03-Feb-2016", L"28-Apr-2016"),
         L"The Start Date of the Term/Semester 2016 Spring was changed by another user meanwhile to \"02-Feb-2016\". "
         L"Nothing is saved: Save again to store what you typed.\nThe End Date of the Term/Semester 2016 Spring was "
         L"changed by another user meanwhile to \"29-Apr-2016\". Nothing is saved: Save again to store what you typed.",
         withDates(bare, L"03-Feb-2016", L"28-Apr-2016")},
        {"a start after their end", bare, withDates(bare, L"01-Feb-2016", L"15-Feb-2016"),
         dates(L"01-Mar-2016", L"30-Apr-2016"),
         L"The End Date of the Term/Semester 2016 Spring was changed by another user meanwhile to \"15-Feb-2016\", "
         L"which does not come after the Start Date \"01-Mar-2016\"" +
             again,
         withDates(bare, L"01-Mar-2016", L"30-Apr-2016")},
        {"an end on their start", bare, withDates(bare, L"10-Feb-2016", L"30-Apr-2016"),
         dates(L"01-Feb-2016", L"10-Feb-2016"),
         L"The Start Date of the Term/Semester 2016 Spring was changed by another user meanwhile to \"10-Feb-2016\", "
         L"which does not come before the End Date \"10-Feb-2016\"" +
             again,
         withDates(bare, L"01-Feb-2016", L"10-Feb-2016")},
        {"a start before their end", bare, withDates(bare, L"01-Feb-2016", L"02-Mar-2016"),
         dates(L"01-Mar-2016", L"30-Apr-2016"), L"", withDates(bare, L"01-Mar-2016", L"02-Mar-2016")},
        {"an interval's start after their end", opened,
         withIntervals({a, {L"B", L"Set B", L"01-Mar-2016", L"10-Mar-2016"}}),
         intervalB(L"20-Mar-2016", L"01-Apr-2016"),
         L"The End Date of the Mark Journal Interval Set B was changed by another user meanwhile to \"10-Mar-2016\", "
         L"which comes before the Start Date \"20-Mar-2016\"" +
             again,
         withIntervals({a, {L"B", L"Set B", L"20-Mar-2016", L"01-Apr-2016"}})},
        {"an interval's start on their end", opened,
         withIntervals({a, {L"B", L"Set B", L"01-Mar-2016", L"20-Mar-2016"}}),
         intervalB(L"20-Mar-2016", L"01-Apr-2016"), L"",
         withIntervals({a, {L"B", L"Set B", L"20-Mar-2016", L"20-Mar-2016"}})},
    };
    for (const auto& [what, before, theirs, ours, refusal, saved] : cases) {
        ASSERT_OK(CTerm::updateTerm(before, {}, error));
        meanwhile(theirs);
        error.clear();
        EXPECT_EQ(ours(false, error), refusal.empty()) << what;
        EXPECT_EQ(error, refusal) << what;
        if (!refusal.empty()) {
            EXPECT_EQ(stored(), theirs) << what;
            // The second Save starts from the values that the refused one gave back, so the other
            // user's dates no longer count as a change and the form's dates replace them.
            ASSERT_OK(ours(true, error)) << what;
        }
        EXPECT_EQ(stored(), saved) << what;
    }
}
