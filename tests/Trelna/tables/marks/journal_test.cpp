/*
 * Runs the journal's test and mark stores against a test server and checks what they read back,
 * refuse, report as progress and leave in their tables. Every case starts from a class, a term
 * with one interval and the records that the fixture prepares. A mark needs the test it belongs
 * to, so cases about marks first call the helper that stores tests. Changes by a second user are
 * played either through a second save from the same starting record or through SQL run between two
 * requests of one call. Exact table texts and archives are compared at the end.
 */
#include "../parents_fixture.h"
#include "Trelna/tables/marks/journal_marks.h"
#include "Trelna/tables/marks/journal_tests.h"
#include "marks_fixture.h"
#include "platform/system/text.h"

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Tests = CMarkJournalTests;
using Marks = CMarkJournalMarks;

// Adds to the base fixture a term T with one interval, a class C, a student S and one sample
// record of each store. The quiz belongs to class C, while the mark belongs to the class east,
// which is why S has to be listed among the students of east.
class MarkJournalTest : public MarksFixture {
protected:
    // The base runs first because it inserts the row of east, which updateClass then changes. The
    // term is updated last, to give it the interval that quiz names by its ID I.
    void SetUp() override
    {
        MarksFixture::SetUp();
        storeParents({L"T"}, {L"C"}, {}, {L"S"});
        east.students.push_back({L"S"});
        ASSERT_OK(CClass::updateClass(east, {}, error));
        ASSERT_OK(CTerm::updateTerm({L"T", L"2026", L"T", L"12-Jan-2026", L"03-Apr-2026", {interval}}, {}, error));
    }

    /// The tests of the marks, which are stored only while their tests exist.
    void storeTests(const std::vector<std::wstring>& testIDs)
    {
        // The same quiz is stored once for each ID, since the ID comes from the argument and not
        // from the record. The interval's name is left empty here.
        for (const auto& testID : testIDs)
            ASSERT_OK(Tests::insertMarkJournalTest(quiz, {}, testID, error));
    }

    // Its days enclose the quiz's date, 01-Feb-2026, so the quiz is accepted until a case changes
    // them.
    const CTerm::markJournalInterval interval{L"I", L"Set I", L"12-Jan-2026", L"03-Apr-2026"};
    // The TestID in the record is not the one stored: the insert uses its own argument, or a new
    // ID if that is empty. The quote and the characters beyond ASCII check that text survives both
    // the SQL and the archive. The paper holds a name, a total and a weight.
    Tests::journalTest quiz{L"unused", L"T",           L"2026",    L"I",    L"C",      L"Form 1",
                            L"MUS",    L"01-Feb-2026", L"€ quiz'", L"Quiz", L"Scales", {{L"ř", L"5", L""}}};
    // Its one paper weighs 100 by itself, so the weight is kept and the record reads back equal.
    Marks::journalMark mark{L"key", L"T", L"S", east.classID, L"MUS", L"Dobře",
                            L"a",   L"b", L"c", L"d",         L"",    {L"Q", {{L"ř", L"4", L"5", L"100"}}}};
    Marks::journalMark read;
};

} // namespace

TEST_F(MarkJournalTest, TestsGetNewIdsAndAreListedAndChanged)
{
    // No test has been stored yet. The read still succeeds and leaves the record as the caller
    // filled it, so the copy must stay equal to quiz.
    Tests::journalTest one = quiz;
    ASSERT_OK(Tests::readMarkJournalTest(L"MJT-1", one, error));
    EXPECT_EQ(one, quiz);

    auto elsewhere = quiz;
    elsewhere.MarkJournalIntervalID = L"";
    // The first two records are the same and still become two tests, as each insert with an empty
    // ID makes a new one. The third has neither an interval ID nor an interval name.
    for (const auto& [test, interval] : {std::pair{quiz, L"Set I"}, {quiz, L"Set I"}, {elsewhere, L""}})
        ASSERT_OK(Tests::insertMarkJournalTest(test, interval, {}, error));
    EXPECT_THAT(scalar("SELECT TestID FROM MarkJournalTests01"), testing::MatchesRegex("MJT-[0-9A-F]{8}-[0-9A-F]"));
    // Now that there are rows, an unknown ID is an error. The ID "unused" was never stored,
    // although all three inserted records carried it.
    EXPECT_FAILS_WITH(Tests::readMarkJournalTest(quiz.TestID, one, error),
                      L"The Test " + quiz.TestID + L" no longer exists");

    std::vector<Tests::journalTest> tests;
    // An empty interval ID lists nothing, not even the third test, which was stored with an empty
    // one.
    ASSERT_OK(Tests::readMarkJournalTests(L"T", L"", L"C", L"MUS", tests, error));
    EXPECT_THAT(tests, IsEmpty());
    ASSERT_OK(Tests::readMarkJournalTests(L"T", L"I", L"C", L"MUS", tests, error));
    ASSERT_EQ(tests.size(), 2u);
    // The generated ID is taken over from the list before comparing, and the update below needs it
    // to find its row.
    quiz.TestID = tests[0].TestID;
    EXPECT_EQ(tests[0], quiz);

    // The fields left out are empty. Term, year, interval, class and course stay as stored
    // nevertheless, while the empty list of papers does replace the quiz's paper, as the record
    // expected below shows.
    const Tests::journalTest edit{.TestID = quiz.TestID, .Date = L"d", .Name = L"n", .Type = L"t", .Description = L"x"};
    ASSERT_OK(Tests::updateMarkJournalTest(quiz, edit, progress, error));
    // Six equal steps in whole numbers: 1 * 100 / 6 is 16 and 4 * 100 / 6 is 66.
    EXPECT_THAT(reported, ElementsAre(16, 33, 50, 66, 83, 100));
    ASSERT_OK(Tests::readMarkJournalTest(quiz.TestID, one, error));
    EXPECT_EQ(one,
              (Tests::journalTest{quiz.TestID, L"T", L"2026", L"I", L"C", L"Form 1", L"MUS", L"d", L"n", L"t", L"x"}));
}

TEST_F(MarkJournalTest, ATestSentAgainUnderItsFormsKeyIsStoredOnceWithItsLastValues)
{
    // The caller makes the ID before the first save, so that a repeated save can be recognised as
    // the same test.
    const std::wstring testID = Tests::makeMarkJournalTestId();
    EXPECT_THAT(toNarrow(testID), testing::MatchesRegex("MJT-[0-9A-F]{8}-[0-9A-F]"));
    ASSERT_OK(Tests::insertMarkJournalTest(quiz, L"Set I", testID, error));
    // The second insert under this ID changes the name and replaces one paper with two, which
    // shows that the later values win instead of being ignored or refused.
    auto again = quiz;
    again.Name = L"Scales quiz";
    again.papers = {{L"Major", L"10", L"50"}, {L"Minor", L"10", L"50"}};
    ASSERT_OK(Tests::insertMarkJournalTest(again, L"Set I", testID, error));
    // And a test of the same values from a form opened anew is another test.
    ASSERT_OK(Tests::insertMarkJournalTest(again, L"Set I", Tests::makeMarkJournalTestId(), error));

    std::vector<Tests::journalTest> tests;
    ASSERT_OK(Tests::readMarkJournalTests(L"T", L"I", L"C", L"MUS", tests, error));
    ASSERT_EQ(tests.size(), 2u);
    // The copy still carries "unused" and needs the ID it was stored under. The list has the
    // replaced test first, so the second insert has not moved it behind the newer one.
    again.TestID = testID;
    EXPECT_EQ(tests[0], again);
    EXPECT_NE(tests[1].TestID, testID);
}

TEST_F(MarkJournalTest, MarksAreStoredFoundChangedAndDeleted)
{
    storeTests({L"Q", L"R"});
    // Storing the tests has not made the table of marks. Reading a mark by its ID reports that as
    // an error, whereas finding it succeeds and says absent.
    EXPECT_FAILS_WITH(Marks::readMarkJournalMark(mark.MarkID, read, error), L"No such table");
    ASSERT_OK(Marks::findMarkJournalMark(mark.MarkID, presence, read, error));
    EXPECT_EQ(presence, Presence::absent);

    ASSERT_OK(Marks::insertMarkJournalMark(mark, progress, error));
    EXPECT_THAT(reported, ElementsAre(25, 50, 75, 100));
    // A class that is named must exist. The record after this one names no class and no term, just
    // the test R, and is accepted.
    EXPECT_FAILS_WITH(Marks::insertMarkJournalMark({.MarkID = L"stray", .ClassID = L"Gone"}, {}, error),
                      L"The Class Gone no longer exists");
    ASSERT_OK(Marks::insertMarkJournalMark({.MarkID = L"other", .test = {L"R"}}, {}, error));
    ASSERT_OK(Marks::findMarkJournalMark(mark.MarkID, presence, read, error));
    EXPECT_EQ(presence, Presence::present);
    EXPECT_EQ(read, mark);

    // The callback appends to one list for the whole case, so the insert's steps must go before
    // the update's are compared.
    reported.clear();
    // An "x" marks a value that must not reach the row. Comments, modifier, modification date,
    // effort rating and papers are written; the parents and the two creation fields keep what the
    // insert stored.
    const Marks::journalMark edit{L"key", L"x",    L"x", L"x",
                                  L"x",   L"Good", L"x", L"x",
                                  L"bob", L"now",  L"2", {L"Q", {{L"A", L"1", L"2", L"60"}, {L"B", L"1", L"", L"40"}}}};
    storeParents({L"x"}, {L"x"}, {L"x"}, {L"x"}); // The edit names other parents, which exist; it writes none of them
    ASSERT_OK(Marks::updateMarkJournalMark(read, edit, progress, error));
    // Six steps lead to 100, and then 100 is reported once more.
    EXPECT_THAT(reported, ElementsAre(16, 33, 50, 66, 83, 100, 100));

    // A paper without a total keeps its place, but its weight does not make up the 100.
    std::vector<Marks::journalMark> marks;
    // The mark named "other" belongs to the test R and must not appear. Of the weights 60 and 40
    // just the 60 counts, because B has no total; that is not 100, so both papers come back
    // without a weight.
    ASSERT_OK(Marks::readMarkJournalMarksOfTests({L"Q"}, marks, error));
    EXPECT_THAT(marks, ElementsAre(Marks::journalMark{L"key",
                                                      L"T",
                                                      L"S",
                                                      east.classID,
                                                      L"MUS",
                                                      L"Good",
                                                      L"a",
                                                      L"b",
                                                      L"bob",
                                                      L"now",
                                                      L"2",
                                                      {L"Q", {{L"A", L"1", L"2"}, {L"B", L"1"}}}}));

    ASSERT_OK(Marks::deleteMarkJournalMark(mark.MarkID, error));
    // The table still exists, so a missing row is no error here. The read empties the record,
    // which still held the mark from the read before the update.
    ASSERT_OK(Marks::readMarkJournalMark(mark.MarkID, read, error));
    EXPECT_EQ(read, Marks::journalMark{});
}

/// Two users edit the same mark, each from the mark as it was before either saved.
TEST_F(MarkJournalTest, AnEditOfMarksThatAnotherUserChangedMeanwhileIsNotSaved)
{
    storeTests({L"Q"});
    ASSERT_OK(Marks::insertMarkJournalMark(mark, {}, error));
    // The stored mark is 4. Their save turns it into 3; mine, also made from 4, wants 5 and is
    // refused because the row holds neither 4 nor 5. Below, repeating 4 to 3 passes as the row
    // already says 3, and 3 to 5 passes as it starts from the stored value.
    auto theirs = mark, mine = mark;
    theirs.test.papers[0].mark = L"3";
    mine.test.papers[0].mark = L"5";
    ASSERT_OK(Marks::updateMarkJournalMark(mark, theirs, {}, error));
    EXPECT_FAILS_WITH(Marks::updateMarkJournalMark(mark, mine, {}, error),
                      L"The Mark of S in the Test Q was changed by another user meanwhile");
    ASSERT_OK(Marks::readMarkJournalMark(mark.MarkID, read, error));
    EXPECT_EQ(read.test, theirs.test);

    // The same change, and one made to the marks as they are now, are saved.
    ASSERT_OK(Marks::updateMarkJournalMark(mark, theirs, {}, error));
    ASSERT_OK(Marks::updateMarkJournalMark(theirs, mine, {}, error));
    ASSERT_OK(Marks::readMarkJournalMark(mark.MarkID, read, error));
    EXPECT_EQ(read.test, mine.test);
}

TEST_F(MarkJournalTest, KeepWeightsThatAddUpToAHundredAsATestsMust)
{
    // 12.5 and 87.5 are no 100 by their whole-number parts; 33.3333 and 66.6666 would be for a course's marks.
    const std::pair<std::vector<std::wstring>, bool> cases[] = {
        {{L"12.5", L"87.5"}, true},
        {{L"33.4", L"33.3", L"33.3"}, true},
        {{L"50.5", L"50.5"}, true},
        {{L"33.3333", L"66.6666"}, false},
    };
    storeTests({L"Q"});
    for (const auto& [weights, kept] : cases) {
        // The record is reused from case to case, so the papers of the one before must go first.
        mark.test.papers.clear();
        std::vector<Marks::paper> expected;
        for (const auto& weight : weights) {
            mark.test.papers.push_back({L"P", L"1", L"10", weight});
            expected.push_back({L"P", L"1", L"10", kept ? weight : L""});
        }
        ASSERT_OK(Marks::insertMarkJournalMark(mark, {}, error));
        ASSERT_OK(Marks::readMarkJournalMark(mark.MarkID, read, error));
        EXPECT_EQ(read.test.papers, expected) << toNarrow(weights.front());
        // Each case stores its mark under the same ID, which has to be free again for the next
        // one.
        ASSERT_OK(Marks::deleteMarkJournalMark(mark.MarkID, error));
    }
}

/// The interval is an entry of the term's list, which another user changes between the store's read of it and its
/// write.
TEST_F(MarkJournalTest, ATestIsStoredOnlyInAnIntervalThatTheTermStillHolds)
{
    const CTerm::markJournalInterval other{L"J", L"Set J", L"12-Jan-2026", L"03-Apr-2026"};
    // An empty refusal means that the test must be stored. In the last case the interval now
    // begins on 02-Feb-2026, one day after the quiz's date, so the message adds the new days to
    // its report of the change.
    const struct {
        const char* what;
        std::vector<CTerm::markJournalInterval> theirs;
        std::wstring refusal;
    } cases[]{
        {"another interval beside", {interval, other}},
        {"the interval taken out", {other}, L"The Mark Journal Interval Set I no longer exists"},
        {"none of the name from the first", {}, L"The Mark Journal Interval Set I no longer exists"},
        {"its days changed without the test's",
         {{L"I", L"Set I", L"02-Feb-2026", L"03-Apr-2026"}},
         L"The Mark Journal Interval Set I was changed by another user meanwhile. Nothing is saved: please look at it "
         L"again. Its days are 02-Feb-2026 to 03-Apr-2026: please select a valid date"},
    };
    for (const auto& [what, theirs, refusal] : cases) {
        server.sql("DELETE FROM Term03 WHERE TermID = 'Theirs'");
        // A second term carries the other user's intervals, so that the store itself writes the
        // column in its stored form. The SQL below then copies that column into the term T without
        // having to know the form.
        ASSERT_OK(CTerm::insertTerm({L"Theirs", L"2099", L"Theirs", L"", L"", theirs}, error));
        const auto takeTheirs = [this] {
            server.sql("UPDATE Term03 SET MarkJournalIntervals = (SELECT MarkJournalIntervals FROM Term03 WHERE TermID "
                       "= 'Theirs') WHERE TermID = 'T'");
        };
        // An empty list takes effect at once, so the store finds no interval on its first read.
        // The other lists wait until the request with the insert is about to go out, after the
        // store has read the term.
        if (theirs.empty())
            takeTheirs();
        else
            beforeTheRequestWith("INSERT INTO MarkJournalTests01", takeTheirs);
        error.clear();
        EXPECT_EQ(Tests::insertMarkJournalTest(quiz, L"Set I", {}, error), refusal.empty()) << what;
        EXPECT_EQ(error, refusal) << what;
        // Joining the IDs checks the number of rows too: "I" stands for one row, two would give
        // "I,I", and none gives an empty text.
        EXPECT_EQ(scalar("SELECT group_concat(MarkJournalIntervalID) FROM MarkJournalTests01"),
                  refusal.empty() ? "I" : "")
            << what;
        // The next case needs an empty table and a term that holds the original interval again.
        server.sql("DELETE FROM MarkJournalTests01");
        ASSERT_OK(CTerm::updateTerm({L"T", L"2026", L"T", L"12-Jan-2026", L"03-Apr-2026", {interval}}, {}, error));
    }
}

TEST_F(MarkJournalTest, HasItsStoredForm)
{
    ASSERT_OK(Tests::insertMarkJournalTest(quiz, L"Set I", {}, error));
    EXPECT_EQ(createTextOf("MarkJournalTests01"),
              "CREATE TABLE MarkJournalTests01(TestID text primary key not null, TermID text not null, "
              "Year text not null, MarkJournalIntervalID text not null, ClassID text not null, StreamID text not null, "
              "CourseID text not null, Date text not null, Name text not null, Type text not null, "
              "Description text not null, Papers text not null, Other1 text, Other2 text, Other3 text, Other4 text, "
              "Other5 text)");
    // The s suffix makes this a std::string that counts its null bytes; as a plain literal it
    // would end at the first one.
    EXPECT_EQ(archiveOf("SELECT Papers FROM MarkJournalTests01"), "0 0 1 0 0 0 1 \x59\x01 1 5\0 0 "s);

    storeTests({L"Q"});
    ASSERT_OK(Marks::insertMarkJournalMark(mark, {}, error));
    EXPECT_EQ(createTextOf("MarkJournalMarks01"),
              "CREATE TABLE MarkJournalMarks01(MarkID text primary key not null, Term text not null, "
              "Course text not null, TestID text not null, StudentID text not null, StudentProgramme text not null, "
              "ClassID text not null, ClassYear text not null, ClassStream text not null, ClassName text not null, "
              "Comments text not null, CreatedBy text not null, DateCreated text not null, ModifiedBy text not null, "
              "DateModified text not null, EffortRating text not null, Marks text, Other1 text not null, "
              "Other2 text not null, Other3 text not null)");
    // The literal is split because a "\0" directly followed by the digit 0 would be read as one
    // longer octal escape. The pieces are joined after their escapes are read, so the digits of
    // the weight 100 each keep their null byte.
    EXPECT_EQ(archiveOf("SELECT Marks FROM MarkJournalMarks01"), "0 0 1 Q\0 0 0 1 0 0 0 1 \x59\x01 1 4\0 1 5\0 3 1\0"
                                                                 "0\0"
                                                                 "0\0"s);
    // The record holds no more than the class's ID; these details come from the stored class.
    EXPECT_EQ(classDetailsIn("MarkJournalMarks01"), "Junior (J)|2026|Form 1|East");
    EXPECT_EQ(makeMarkJournalMarkId(L"T", L"Music (M)", L"S", L"C", L"Q"), L"T <Music (M)> S <C> Q");

    // A value that cannot be unpacked must come out as an error and not as an absent mark.
    server.sql("UPDATE MarkJournalMarks01 SET Marks = 'damaged'");
    EXPECT_FAILS_WITH(Marks::findMarkJournalMark(mark.MarkID, presence, read, error), L"zlib error");
}
