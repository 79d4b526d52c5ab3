/*
 * Plays a teacher's work in the mark journal through a simulated user: adding and editing tests,
 * entering, changing and deleting marks, and charting them. Many tests share one course of events:
 * a form is opened, the database changes or the server fails before the write is done, and Save is
 * clicked. They then check the message, the page and typed text that remain, and the stored rows.
 * The fixture's helpers write through the table classes and not through the pages, so an open page
 * does not know of their changes until it reads again.
 */
#include "Trelna/tables/marks/journal_marks.h"
#include "Trelna/tables/marks/journal_tests.h"
#include "Trelna/tables/student_move.h"
#include "Trelna/tables/terms.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"
#include "support/scratch.h"

#include <fstream>

using namespace testing;

namespace {

using Paper = CMarkJournalTests::paper;
using Texts = WindowDriver::Texts;

constexpr const char* addTestTool = "Click to add a new test";
constexpr const char* addMarksTool = "Click to add new marks to the database";
constexpr const char* deleteMarksTool = "Click to delete the selected marks";
const std::wstring maths = L"Mathematics (MATH)";

/// Two classes of three, ST-0001 to ST-0006. The first term has an interval of thirty days, from 12 January.
class JournalTest : public ClientTest {
protected:
    // Six students at three per class make two classes, so there is one to move a student into and
    // a second instructor to give a course to.
    JournalTest() : ClientTest{{.students = 6, .studentsPerClass = 3, .termsWithMarks = 1}}
    {
        // The term is read first so that the update changes its intervals and leaves its other
        // fields as they were.
        CTerm::term term;
        require(CTerm::readTerm(termID(), term, error), error);
        // The two sets meet on 11 February, which is the last day of the first and the first day
        // of the second. The second term gets no interval here, and some tests depend on that.
        term.markJournalIntervals = {{L"MJI-1", L"Mark Set 1", term.termStart, L"11-Feb-" + school.year},
                                     {L"MJI-2", L"Mark Set 2", L"11-Feb-" + school.year, L"13-Mar-" + school.year}};
        require(CTerm::updateTerm(term, {}, error), error);
    }

    const std::wstring& termID(int index = 0) const { return school.termIDs.at(index); }
    const std::wstring& classID() const { return school.classIDs.front(); }
    std::string year() const { return toNarrow(school.year); }
    // The order is day, then month: on(1, 2) is the first of February.
    Date on(int day, int month) const { return {day, month, std::stoi(school.year)}; }

    WindowDriver& open() { return user.click("Marks").click("Mark Journal"); }

    WindowDriver& chooseMaths(const std::string& interval = "Mark Set 1")
    {
        // The choices go from the year down to the course because the later ones depend on the
        // earlier: another term, for example, brings other intervals. It needs the Mark Journal
        // page to be open.
        return user.choose("Year", year())
            .choose("Term", toNarrow(termID()))
            .choose("Mark Journal Interval", interval)
            .choose("Class", toNarrow(classID()))
            .choose("Course", toNarrow(maths));
    }

    /// A test of Mark Set 1 in Mathematics, whose ID it gives.
    std::wstring addTest(const std::wstring& name, std::vector<Paper> papers)
    {
        // Written straight to the table, so an open page does not list the test until it reads
        // again. The date, 20 January, lies within Mark Set 1 of the first term.
        require(CMarkJournalTests::insertMarkJournalTest({.TermID = termID(),
                                                          .Year = school.year,
                                                          .MarkJournalIntervalID = L"MJI-1",
                                                          .ClassID = classID(),
                                                          .StreamID = L"Form 1",
                                                          .CourseID = L"MATH",
                                                          .Date = L"20-Jan-" + school.year,
                                                          .Name = name,
                                                          .Type = L"Quiz",
                                                          .papers = std::move(papers)},
                                                         L"Mark Set 1", {}, error),
                error);
        std::vector<CMarkJournalTests::journalTest> tests;
        require(CMarkJournalTests::readMarkJournalTests(termID(), L"MJI-1", classID(), L"MATH", tests, error), error);
        // The insert does not hand out the ID, so the test is found again by its name. Names must
        // therefore differ among the tests that one test body adds.
        return std::ranges::find(tests, name, &CMarkJournalTests::journalTest::Name)->TestID;
    }

    std::wstring markIdOf(const std::wstring& studentID, const std::wstring& testID) const
    {
        // The ID follows entirely from the term, course, student, class and test, so a second mark
        // of a student in the same test would have the same ID. The course goes in with its full
        // text here, while the record itself holds "MATH".
        return makeMarkJournalMarkId(termID(), maths, studentID, classID(), testID);
    }

    void addMark(const std::wstring& studentID, const std::wstring& testID, std::vector<MarkedPaper> papers)
    {
        // Also serves as the other user in the tests where a mark turns up while a form is open.
        require(CMarkJournalMarks::insertMarkJournalMark({.MarkID = markIdOf(studentID, testID),
                                                          .Term = termID(),
                                                          .StudentID = studentID,
                                                          .ClassID = classID(),
                                                          .Course = L"MATH",
                                                          .test = {testID, std::move(papers)}},
                                                         {}, error),
                error);
    }

    CMarkJournalMarks::journalMark storedMark(const std::wstring& studentID, const std::wstring& testID)
    {
        CMarkJournalMarks::journalMark mark;
        // A mark that does not exist is not an error: the record comes back with an empty MarkID,
        // which the tests use to show that nothing was stored.
        require(CMarkJournalMarks::readMarkJournalMark(markIdOf(studentID, testID), mark, error), error);
        return mark;
    }

    std::vector<CMarkJournalTests::journalTest> storedTests()
    {
        std::vector<CMarkJournalTests::journalTest> tests;
        // Tests index the result in the order in which the tests were added, so back() is the
        // latest one.
        require(CMarkJournalTests::readMarkJournalTests(termID(), L"MJI-1", classID(), L"MATH", tests, error), error);
        return tests;
    }

    void typePaper(int row, const std::string& name, const std::string& total, const std::string& weight = "")
    {
        // Rows count from 1, as the labels do. An empty weight is typed as well and clears
        // whatever the field held, so that the weight is worked out from the totals again.
        const std::string number = std::to_string(row);
        user.type("Name of paper " + number, name).type("What paper " + number + " is out of", total);
        user.type("Weight of paper " + number + " in per cent", weight);
    }

    Texts exists() const { return user.column("Exists", "Exists"); }

    void checkLayout()
    {
        // A small and a large window, since a layout can fail at either end. The small size is set
        // again at the end so that the test goes on at a known size.
        for (const auto& [width, height] : {std::pair{1000, 600}, {1600, 1000}}) {
            user.resize(width, height);
            EXPECT_THAT(user.layoutProblems(), IsEmpty()) << user.page() << " at " << width << " x " << height;
        }
        user.resize(1000, 600);
    }
};

TEST_F(JournalTest, ATestOfThreePapersIsAddedMarkedEditedAndCharted)
{
    // The constructor gave intervals to the first term alone, so this one is made through the
    // Terms page, as a user would.
    user.click("Admin").click("Terms").choose("Year", year()).rightClick(toNarrow(termID(1)));
    user.click("Add Mark Journal Interval").type("Mark Journal Interval Name", "Mark Set 1").click("Add");
    user.click("Go to previous page").click("Go to previous page");

    open();
    checkLayout();
    user.choose("Year", year())
        .choose("Term", toNarrow(termID(1)))
        .choose("Mark Journal Interval", "Mark Set 1")
        .choose("Class", toNarrow(classID()))
        .choose("Course", toNarrow(maths))
        .click(addTestTool);
    checkLayout();
    // Within the date, Tab goes from the day to the month and the year.
    for (const std::string field : {"Test name", "Type", "Date"}) {
        EXPECT_TRUE(user.focused(field)) << field;
        user.press("Tab");
    }
    user.type("Description", "Chapters 1 to 3");
    for (const std::string field : {"Description", "Name of paper 1", "What paper 1 is out of",
                                    "Weight of paper 1 in per cent", "Name of paper 2"}) {
        EXPECT_TRUE(user.focused(field)) << field;
        user.press("Tab");
    }
    user.type("Test name", "Algebra").choose("Type", "Test").pickDate("Date", on(20, 5));
    EXPECT_FALSE(user.shows("Outside Interval"));
    // 33.4 + 33.3 + 33.3 = 100, so the weights are accepted as typed.
    typePaper(1, "Written", "50", "33.4");
    typePaper(2, "Oral", "20", "33.3");
    typePaper(3, "Practical", "30", "33.3");
    // A name without a total, below an empty fourth row: the row is dropped, and the stored test
    // has three papers.
    user.type("Name of paper 5", "Lost");
    user.click("Add");
    EXPECT_EQ(user.page(), "Mark Journal");
    EXPECT_EQ(user.notifications().back().text, "Algebra has been added successfully to the Mark Journal Interval");
    EXPECT_THAT(user.column("Name", "Type"), ElementsAre("Algebra"));
    std::vector<CMarkJournalTests::journalTest> tests;
    CTerm::term term;
    // The interval was made through the page, so its ID is read from the term and not assumed to
    // be like those of the constructor.
    ASSERT_OK(CTerm::readTerm(termID(1), term, error));
    ASSERT_OK(CMarkJournalTests::readMarkJournalTests(termID(1), term.markJournalIntervals.at(0).intervalID, classID(),
                                                      L"MATH", tests, error));
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(tests[0].Year, school.year);
    EXPECT_EQ(
        tests[0].papers,
        (std::vector<Paper>{{L"Written", L"50", L"33.4"}, {L"Oral", L"20", L"33.3"}, {L"Practical", L"30", L"33.3"}}));
    user.rightClick("Algebra").click("View Test");
    checkLayout();
    user.click("Go to previous page");

    user.doubleClick("Algebra");
    // One row for each of the class's three students, whether or not a mark is stored.
    EXPECT_THAT(exists(), ElementsAre("no", "no", "no"));
    user.select("ST-0001").click(addMarksTool);
    checkLayout();
    for (const std::string field : {"Written", "Oral", "Practical", "Save"}) {
        EXPECT_TRUE(user.focused(field)) << field;
        user.press("Tab");
    }
    // The result appears once all papers have a mark. 25 of 50, 10 of 20 and 15 of 30 are half of
    // each weight: 16.7 + 16.65 + 16.65 = 50.0.
    user.type("Written", "25").type("Oral", "10");
    EXPECT_FALSE(user.shows("50.0% [Grade D, 2 Points]"));
    EXPECT_TRUE(user.type("Practical", "15").shows("50.0% [Grade D, 2 Points]"));
    EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Marks Saved", "The marks have been saved successfully!"));
    EXPECT_THAT(exists(), ElementsAre("yes", "no", "no"));
    // The fixture's storedMark is bound to the first term, and this mark belongs to the second.
    const auto stored = [&] {
        CMarkJournalMarks::journalMark mark;
        require(CMarkJournalMarks::readMarkJournalMark(
                    makeMarkJournalMarkId(termID(1), maths, L"ST-0001", classID(), tests[0].TestID), mark, error),
                error);
        return mark;
    };
    EXPECT_EQ(stored().CreatedBy, L"admin");

    user.rightClick("ST-0001").click("Edit Mark");
    checkLayout();
    user.type("Written", "50");
    EXPECT_EQ(user.click("Save").lastMessage().text, "The marks have been changed successfully!");
    EXPECT_EQ(stored().test.papers[0].mark, L"50");

    user.selectRows({"ST-0001", "ST-0002"}).rightClick("ST-0002").click("Progress in Mark Journal Interval");
    EXPECT_EQ(user.page(), "Mark Journal Line Chart");
    checkLayout();
    const std::string chart = year() + " Term 2 (Mark Set 1), " + year() + " Form 1 Acacia - Mathematics";
    // ST-0002 has no mark and is still drawn, as 0.
    EXPECT_EQ(user.text(chart), "Zoë O'Brien (ST-0001): 100\nŁukasz Dvořák (ST-0002): 0");

    user.toggle("Change scale mechanism", false);
    EXPECT_THAT(user.click("Export").suggestedFile(), StartsWith(year() + " Term 2 (Mark Set 1)"));
    const auto image = scratchPath(L"progress.png");
    EXPECT_EQ(user.chooseFile(image).lastMessage().title, "Export Successful");
    user.click("No");
    // Another program reads the picture back, at twice the chart's size on the screen.
    const auto script = scratchPath(L"size.py");
    std::ofstream{script} << "from PIL import Image; import sys; i = Image.open(sys.argv[1]); print(i.format, i.size)";
    // A whole number doubled is even, so both sides of the picture must end in an even digit. The
    // check needs Python with Pillow at that path.
    EXPECT_THAT(outputOf("/usr/bin/python3 '" + script.string() + "' '" + image.string() + "'"),
                MatchesRegex("PNG \\([0-9]+[02468], [0-9]+[02468]\\)\n"));
}

TEST_F(JournalTest, WeightsMustAddUpToAHundredAndAreKeptAsTyped)
{
    open();
    chooseMaths().click(addTestTool).type("Test name", "Thirds").choose("Type", "Quiz").pickDate("Date", on(1, 2));
    // Three times 33.33 makes 99.99, which is not taken as a hundred.
    typePaper(1, "A", "10", "33.33");
    typePaper(2, "B", "10", "33.33");
    typePaper(3, "C", "10", "33.33");
    EXPECT_THAT(user.click("Add").lastMessage(), isMessage("Saving Test Failed", StartsWith("Invalid percentages")));
    // One day after the interval's end on 11 February. The page warns as soon as the date is
    // picked, and Add refuses it too.
    user.pickDate("Date", on(12, 2));
    EXPECT_TRUE(user.shows("Outside Interval"));
    EXPECT_EQ(user.click("Add").lastMessage().text, "Please select a valid date");
    // The last day itself is allowed. With all three weights emptied, the equal totals decide: 10
    // of 30 is 33.333333.
    user.pickDate("Date", on(11, 2))
        .type("Weight of paper 3 in per cent", "")
        .type("Weight of paper 2 in per cent", "");
    user.type("Weight of paper 1 in per cent", "");
    user.click("Add");
    EXPECT_EQ(storedTests().at(0).papers[0].percentage, L"33.333333");

    const std::wstring testID = addTest(L"Eighths", {{L"Essay", L"40", L"12.5"}, {L"Oral", L"10", L"87.5"}});
    addMark(L"ST-0001", testID, {{L"Essay", L"20", L"40", L"12.5"}, {L"Oral", L"5", L"10", L"87.5"}});
    // addTest wrote past the page; going to another interval and back makes the page read its
    // tests again.
    user.choose("Mark Journal Interval", "Mark Set 2").choose("Mark Journal Interval", "Mark Set 1");
    user.rightClick("Eighths").click("Edit Test");
    checkLayout();
    EXPECT_EQ(user.text("Weight of paper 1 in per cent"), "12.5");
    user.type("Test name", "Eighths again").click("Save");
    EXPECT_EQ(user.page(), "Mark Journal");
    // An edit that changes just the name must leave typed weights alone: 87.5 stays "87.5" and is
    // not written anew with six decimals. The copy of the weight in the stored mark stays the same
    // as well.
    EXPECT_EQ(storedTests().at(1).papers[1], (Paper{L"Oral", L"10", L"87.5"}));
    EXPECT_EQ(storedMark(L"ST-0001", testID).test.papers[0].percentage, L"12.5");
}

TEST_F(JournalTest, AListShowsAOnePaperTestsPercentageAndGradeAndSaysOnceWhenItCannotGrade)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    addTest(L"Quiz 2", {{L"A", L"10", L"50"}, {L"B", L"10", L"50"}});
    addMark(L"ST-0001", testID, {{L"Written", L"17", L"20", L"100"}});
    // A paper out of 0 must not lead to a division by zero: 5 of 0 is listed as 0.0 and F. The
    // mark above it gives 17 of 20, which is 85.0.
    addMark(L"ST-0002", testID, {{L"Written", L"5", L"0", L"100"}});
    open();
    chooseMaths().doubleClick("Quiz 1");
    EXPECT_THAT(user.rows("Exists"),
                ElementsAre(ElementsAre("1", "Zoë", "O'Brien", "ST-0001", "yes", "85.0", "A", "17", "20"),
                            ElementsAre("2", "Łukasz", "Dvořák", "ST-0002", "yes", "0.0", "F", "5", "0"),
                            ElementsAre("3", "Amara Inès", "Banda", "ST-0003", "no", "", "", "", "")));

    server.sql("DELETE FROM Grading05 WHERE GradingID = 'Standard'");
    // Selecting the other test and coming back reads the marks again, now without their grading
    // scheme.
    user.select("Quiz 2").select("Quiz 1");
    EXPECT_THAT(user.lastMessage(), isMessage("Reading Marks Failed", "The Grading Scheme Standard no longer exists"));
    // Percentages do not depend on the scheme, so they stay and just the grades go blank.
    EXPECT_THAT(user.column("%", "Exists"), ElementsAre("85.0", "0.0", ""));
    EXPECT_THAT(user.column("Grade", "Exists"), ElementsAre("", "", ""));
}

TEST_F(JournalTest, AnotherTermTakesTheTestsAwayWithIt)
{
    addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    open();
    chooseMaths();
    EXPECT_THAT(user.column("Name", "Type"), ElementsAre("Quiz 1"));
    user.choose("Term", toNarrow(termID(1)));
    // The second term has no intervals, so neither tests nor intervals may be left over from the
    // first. The class remains chosen, as the new term is in the same year.
    EXPECT_THAT(user.rows("Type"), IsEmpty());
    EXPECT_THAT(user.choices("Mark Journal Interval"), IsEmpty());
    EXPECT_EQ(user.text("Class"), toNarrow(classID()));
}

TEST_F(JournalTest, MarksThatCannotBeReadAreDrawnAsNoughtAndSaidSo)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    addMark(L"ST-0001", testID, {{L"Written", L"10", L"20", L"100"}});
    open();
    chooseMaths().doubleClick("Quiz 1").selectRows({"ST-0001", "ST-0003"});
    // A table of that name without the expected columns makes the read itself fail, which is not
    // the same as finding no marks. ST-0001 has 10 of 20 stored, yet the chart shows 0 for him,
    // and the message says why.
    server.sql("DROP TABLE MarkJournalMarks01");
    server.sql("CREATE TABLE MarkJournalMarks01 (Other TEXT)");
    user.rightClick("ST-0003").click("Progress in Mark Journal Interval");
    EXPECT_EQ(user.lastMessage().title, "Capturing Marks Failed");
    EXPECT_EQ(user.page(), "Mark Journal Line Chart");
    EXPECT_EQ(user.text(year() + " Term 1 (Mark Set 1), " + year() + " Form 1 Acacia - Mathematics"),
              "Zoë O'Brien (ST-0001): 0\nAmara Inès Banda (ST-0003): 0");
}

TEST_F(JournalTest, MarksAreDeletedButTestsAreNot)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    addMark(L"ST-0001", testID, {{L"Written", L"10", L"20", L"100"}});
    open();
    chooseMaths().doubleClick("Quiz 1");
    EXPECT_THAT(user.click("Click to delete the selected test").lastMessage(),
                isMessage("Deleting Test Failed", "Deleting tests currently not permitted"));
    // ST-0002 has no mark. The question speaks of Marks because two rows are selected; the outcome
    // says "Mark Deleted" because one was there to delete.
    user.selectRows({"ST-0001", "ST-0002"}).click(deleteMarksTool);
    EXPECT_EQ(user.lastMessage().text, "Are you sure you would like to delete the Marks?");
    EXPECT_EQ(user.click("Yes").lastMessage().title, "Mark Deleted");
    EXPECT_THAT(exists(), ElementsAre("no", "no", "no"));
    EXPECT_EQ(storedTests().size(), 1u);
    EXPECT_TRUE(storedMark(L"ST-0001", testID).MarkID.empty());
}

TEST_F(JournalTest, MarksChangedOrStoredWhileTheQuestionWasOpenAreKept)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    addMark(L"ST-0001", testID, {{L"Written", L"10", L"20", L"100"}});
    addMark(L"ST-0002", testID, {{L"Written", L"11", L"20", L"100"}});
    open();
    // When the question opens, the first two students have marks and the third has none. The
    // delete must keep to that state, which the user saw when he asked.
    chooseMaths().doubleClick("Quiz 1").selectRows({"ST-0001", "ST-0002", "ST-0003"}).click(deleteMarksTool);
    EXPECT_EQ(user.lastMessage().text, "Are you sure you would like to delete the Marks?");
    server.sql("UPDATE MarkJournalMarks01 SET Comments = 'Redo' WHERE StudentID = 'ST-0001'");
    addMark(L"ST-0003", testID, {{L"Written", L"12", L"20", L"100"}});
    const std::string test = " in the Test " + toNarrow(testID);
    // Three outcomes in one message: the mark of ST-0001 is no longer the one listed, that of
    // ST-0003 was not there when the question was asked, and that of ST-0002 is unchanged and
    // goes. The success line therefore counts one mark.
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Deleting Marks Failed",
                          "The Mark of ST-0001" + test +
                              " was changed by another user meanwhile, and is kept: please look at it again.\n"
                              "The Mark of ST-0003" +
                              test +
                              " was stored by another user meanwhile, and is kept: please look at it again.\n"
                              "The Mark has been deleted successfully!"));
    EXPECT_THAT(exists(), ElementsAre("yes", "no", "yes"));
    EXPECT_EQ(storedMark(L"ST-0001", testID).Comments, L"Redo");

    // A mark that another user deleted meanwhile counts as deleted.
    user.selectRows({"ST-0001", "ST-0003"}).click(deleteMarksTool);
    server.sql("DELETE FROM MarkJournalMarks01");
    // Both rows were already gone when "Yes" was clicked. The user has what he wanted, so this is
    // reported as a success for both.
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Marks Deleted", "The Marks have been deleted successfully!"));
    EXPECT_THAT(exists(), ElementsAre("no", "no", "no"));
}

TEST_F(JournalTest, ASaveWithoutTheServerKeepsTheFormAndSucceedsLater)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    open();
    chooseMaths().doubleClick("Quiz 1").select("ST-0002").click(addMarksTool).type("Written", "12");
    // The form is open and filled in before the server goes, so the failure comes with the Save
    // and there is typed text to lose.
    server.stop();
    const auto told = user.click("Save").lastMessage();
    EXPECT_EQ(told.title, "Capturing Marks Failed");
    EXPECT_THAT(told.text, StartsWith("Trelna cannot reach the server at 127.0.0.1:"));
    EXPECT_EQ(user.text("Written"), "12");
    server.start();
    EXPECT_EQ(user.click("Save").lastMessage().title, "Marks Saved");
    EXPECT_EQ(storedMark(L"ST-0002", testID).test.papers[0].mark, L"12");
    // One row after two Saves: the failed one left nothing behind, and the second did not store
    // the mark twice.
    EXPECT_EQ(rowCount("MarkJournalMarks01"), 1);

    // An edit that the database refuses changes nothing, and goes through once it is allowed.
    user.rightClick("ST-0002").click("Edit Mark").type("Written", "14");
    refuse("UPDATE ON MarkJournalMarks01");
    EXPECT_EQ(user.click("Save").lastMessage().title, "Capturing Marks Failed");
    EXPECT_EQ(storedMark(L"ST-0002", testID).test.papers[0].mark, L"12");
    stopRefusing();
    EXPECT_EQ(user.click("Save").lastMessage().title, "Marks Saved");
    EXPECT_EQ(storedMark(L"ST-0002", testID).test.papers[0].mark, L"14");

    // The same sequence for a test's own form: a failed Save, the server back, and a second Save
    // from the form as it stood.
    user.rightClick("Quiz 1").click("Edit Test").type("Test name", "Quiz One");
    server.stop();
    EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Test Failed");
    server.start();
    user.click("Save");
    EXPECT_EQ(storedTests().at(0).Name, L"Quiz One");
}

TEST_F(JournalTest, ATestWhoseReplyIsLostIsStoredOnceWithTheValuesOfTheAddAfterIt)
{
    // Of another term, so that the table is there for the slow write.
    require(CTerm::insertTerm({L"Another", L"1999", L"Another", L"11-Jan-1999", L"02-Apr-1999"}, error) &&
                CMarkJournalTests::insertMarkJournalTest({.TermID = L"Another"}, {}, {}, error),
            error);
    open();
    chooseMaths().click(addTestTool).type("Test name", "Halves").choose("Type", "Quiz").pickDate("Date", on(2, 2));
    typePaper(1, "Written", "20");
    // The write reaches the database while the client is left without an answer, so it can tell
    // the user neither success nor failure. The next line shows that the test is in fact stored.
    loseTheReplyTo("INSERT ON MarkJournalTests01",
                   [&] { EXPECT_EQ(user.click("Add").lastMessage().title, "Saving Test: No Reply from the Server"); });
    ASSERT_THAT(storedTests(), SizeIs(1));
    // The second Add carries another name, yet it belongs to the same form. It has to change the
    // test stored by the first, not add a second one: the count stays 1 and the new name wins.
    user.type("Test name", "Halves again").click("Add");
    ASSERT_EQ(user.page(), "Mark Journal") << user.lastMessage().text;
    EXPECT_EQ(user.notifications().back().title, "Test Saved");
    ASSERT_THAT(storedTests(), SizeIs(1));
    EXPECT_EQ(storedTests()[0].Name, L"Halves again");

    // The page opened anew adds another test, though it holds the same.
    user.click(addTestTool).type("Test name", "Halves again");
    typePaper(1, "Written", "20");
    user.click("Add");
    EXPECT_THAT(storedTests(), SizeIs(2));
}

// The server goes right after a test's write: the test is stored, so the user is told so, and that the list could not
// be read again; a Save then stores it once.
TEST_F(JournalTest, ATestStoredJustBeforeTheServerWentIsToldSaved)
{
    addTest(L"Quiz 1", {{L"Written", L"20", L"100"}}); // so that the table is there for the write
    // Counted by name, because Quiz 1 is in the same list.
    const auto halves = [&] {
        const auto tests = storedTests();
        return std::ranges::count(tests, L"Halves", &CMarkJournalTests::journalTest::Name);
    };
    struct Case {
        std::string tool, write, told, total;
    };
    // The order matters: the Edit round works on the test that the Add round stored. The totals
    // differ, 20 and then 25, so that the last check can tell the second write from the first.
    for (const auto& [tool, write, told, total] :
         {Case{"Add", "INSERT INTO MarkJournalTests01",
               "Halves has been added successfully to the Mark Journal Interval", "20"},
          Case{"Edit", "UPDATE MarkJournalTests01", "Changes to Halves have been saved successfully!", "25"}}) {
        SCOPED_TRACE(tool);
        if (tool == "Edit")
            user.click("Go to previous page");
        open();
        chooseMaths();
        if (tool == "Add")
            user.click(addTestTool).choose("Type", "Quiz").pickDate("Date", on(2, 2));
        else
            user.rightClick("Halves").click("Edit Test");
        user.type("Test name", "Halves");
        typePaper(1, "Written", total);
        // The write goes through and the read after it does not. An error here would make the user
        // add the test again.
        stopTheServerAfterTheRequestWith(write);
        const auto saved = user.click(tool == "Add" ? "Add" : "Save").lastMessage();
        EXPECT_EQ(saved.title, "Test Saved");
        EXPECT_THAT(saved.text, StartsWith(told + "\n\nThe page could not read it back"));
        EXPECT_EQ(user.page(), "Mark Journal");
        // The server has to be back before halves() and storedTests() can read, and before the
        // next round opens the page.
        server.start();
        EXPECT_EQ(halves(), 1);
        EXPECT_EQ(storedTests().back().papers.at(0).total, toWide(total));
    }
}

TEST_F(JournalTest, ATestIsNotStoredInAnIntervalThatAnotherUserDeletedMeanwhile)
{
    open();
    chooseMaths().click(addTestTool).type("Test name", "Halves").choose("Type", "Quiz").pickDate("Date", on(2, 2));
    typePaper(1, "Written", "20");
    CTerm::term term, written;
    ASSERT_OK(CTerm::readTerm(termID(), term, error));
    // The form still has Mark Set 1 chosen, so the client cannot know that the interval is gone
    // until it tries to store the test.
    ASSERT_OK(CTerm::deleteIntervals(termID(), {term.markJournalIntervals.at(0)}, written, {}, error));
    EXPECT_THAT(user.click("Add").lastMessage(),
                isMessage("Saving Test Failed", "The Mark Journal Interval Mark Set 1 no longer exists"));
    EXPECT_EQ(user.text("Test name"), "Halves");
    EXPECT_THAT(storedTests(), IsEmpty());
}

TEST_F(JournalTest, AnEditOfATestKeepsWhatAnotherUserChangedMeanwhileAndNamesTheSame)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    open();
    chooseMaths().rightClick("Quiz 1").click("Edit Test").type("Test name", "Quiz One");
    // The other user changes a field that this form left alone, so there is no conflict: the Save
    // stores the new name and keeps his description.
    server.sql("UPDATE MarkJournalTests01 SET Description = 'Theirs'");
    EXPECT_EQ(user.click("Save").page(), "Mark Journal") << user.lastMessage().text;
    EXPECT_EQ(storedTests().at(0).Name, L"Quiz One");
    EXPECT_EQ(storedTests().at(0).Description, L"Theirs");

    user.rightClick("Quiz One").click("Edit Test").type("Test name", "Quiz 1");
    // Now both have changed the name, and the other user the description as well. The first Save
    // names just the field that clashes and stores nothing.
    server.sql("UPDATE MarkJournalTests01 SET Name = 'Their quiz', Description = 'Theirs again'");
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Test Failed", "The Test name of the Test Quiz One (" + toNarrow(testID) +
                                                    ") was changed by another user meanwhile to \"Their quiz\". "
                                                    "Nothing is saved: Save again to store what you typed."));
    EXPECT_EQ(user.text("Test name"), "Quiz 1");
    EXPECT_EQ(storedTests().at(0).Name, L"Their quiz");
    // Having been told, the user confirms by saving again. His name replaces "Their quiz", while
    // "Theirs again" stays, as he never typed a description.
    EXPECT_EQ(user.click("Save").page(), "Mark Journal") << user.lastMessage().text;
    EXPECT_EQ(storedTests().at(0).Name + L" " + storedTests().at(0).Description, L"Quiz 1 Theirs again");
}

TEST_F(JournalTest, MarksDeletedWhileTheyWereEditedAreNotReportedAsChanged)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    addMark(L"ST-0001", testID, {{L"Written", L"10", L"20", L"100"}});
    open();
    chooseMaths().doubleClick("Quiz 1").rightClick("ST-0001").click("Edit Mark").type("Written", "15");
    ASSERT_OK(CMarkJournalMarks::deleteMarkJournalMark(markIdOf(L"ST-0001", testID), error)); // by another user
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Capturing Marks Failed",
                          "The Mark of ST-0001 in the Test " + toNarrow(testID) + " no longer exists"));
    EXPECT_EQ(user.page(), "Mark Journal - Edit Marks");
    EXPECT_EQ(user.text("Written"), "15");
    // An edit of a mark that is gone must not turn into an insert, so the table stays empty and
    // the typed 15 is left in the form.
    EXPECT_EQ(rowCount("MarkJournalMarks01"), 0);
}

TEST_F(JournalTest, NewMarksSavedAgainAfterTheReplyWasLostAreToldTheyWereSaved)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    addMark(L"ST-0003", testID, {{L"Written", L"5", L"20", L"100"}}); // so that the table is there for the slow write
    open();
    chooseMaths().doubleClick("Quiz 1").select("ST-0001").click(addMarksTool).type("Written", "12");
    // The first Save stores the mark without the client learning of it. When it saves again it
    // finds a mark with the same ID, and has to recognise it as its own and not report another
    // user's.
    loseTheReplyTo("INSERT ON MarkJournalMarks01", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Capturing Marks: No Reply from the Server");
    });
    EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Marks Saved", "The marks have been saved successfully!"));
    EXPECT_EQ(user.page(), "Mark Journal");
    EXPECT_THAT(exists(), ElementsAre("yes", "no", "yes"));
    // The mark of ST-0003 from the start and the one of ST-0001; the repeated Save added no third.
    EXPECT_EQ(rowCount("MarkJournalMarks01"), 2);

    // Where another user changed what the lost Save stored, it is theirs, and the form goes on as an edit of it.
    user.select("ST-0002").click(addMarksTool).type("Written", "14");
    loseTheReplyTo("INSERT ON MarkJournalMarks01", [&] { user.click("Save").lastMessage(); });
    // The stored mark now differs from what the lost Save sent, so it no longer passes for the
    // form's own. The form becomes an edit and keeps the typed 14.
    server.sql("UPDATE MarkJournalMarks01 SET Comments = 'Theirs' WHERE StudentID = 'ST-0002'");
    EXPECT_THAT(user.click("Save").lastMessage().text,
                StartsWith("The Mark of ST-0002 in the Test " + toNarrow(testID) + " was stored by another user"));
    EXPECT_EQ(user.page(), "Mark Journal - Edit Marks");
    EXPECT_EQ(user.text("Written"), "14");
}

TEST_F(JournalTest, AnEditedTestSavedAgainAfterItsReplyWasLostIsToldSaved)
{
    addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    open();
    chooseMaths().rightClick("Quiz 1").click("Edit Test").type("Test name", "Quiz One");
    typePaper(1, "Written", "25");
    // After the lost reply the stored name and total already differ from those that the form
    // opened with. The second Save must see that they are its own values and not report a change
    // by another user.
    loseTheReplyTo("UPDATE ON MarkJournalTests01",
                   [&] { EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Test: No Reply from the Server"); });
    EXPECT_EQ(user.click("Save").page(), "Mark Journal") << user.lastMessage().text;
    EXPECT_THAT(user.notifications().back(),
                isMessage("Test Saved", "Changes to Quiz One have been saved successfully!"));
    ASSERT_THAT(storedTests(), SizeIs(1));
    EXPECT_EQ(storedTests()[0].papers.at(0).total, L"25");
}

TEST_F(JournalTest, AnEditSavedAgainAfterItsReplyWasLostIsToldChanged)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    addMark(L"ST-0001", testID, {{L"Written", L"5", L"20", L"100"}});
    open();
    chooseMaths().doubleClick("Quiz 1").rightClick("ST-0001").click("Edit Mark").type("Written", "12");
    loseTheReplyTo("UPDATE ON MarkJournalMarks01", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Capturing Marks: No Reply from the Server");
    });
    // The wording is that of an edit, "changed" and not "saved", although the retry finds the mark
    // already at 12.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Marks Saved", "The marks have been changed successfully!"));
    EXPECT_EQ(user.page(), "Mark Journal");
    EXPECT_EQ(storedMark(L"ST-0001", testID).test.papers.at(0).mark, L"12");
    EXPECT_EQ(rowCount("MarkJournalMarks01"), 1);
}

// Another user acts between the form's opening and its Save.
TEST_F(JournalTest, ANewMarkStoredMeanwhileGoesOnAsAnEditAndOneOfAStudentMovedMeanwhileIsRefused)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    open();
    chooseMaths().doubleClick("Quiz 1").select("ST-0002").click(addMarksTool).type("Written", "12");
    // The other user's mark arrives when the insert is due, after the form was opened for a
    // student without one. Both have the same ID, so the insert cannot simply go ahead.
    beforeTheRequestWith("INSERT INTO MarkJournalMarks01", [&] {
        addMark(L"ST-0002", testID, {{L"Written", L"5", L"20", L"100"}});
    });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Capturing Marks Failed", "The Mark of ST-0002 in the Test " + toNarrow(testID) +
                                                        " was stored by another user meanwhile. Edit Marks shows it "
                                                        "with what you typed: Save to store your marks in its place."));
    EXPECT_EQ(user.page(), "Mark Journal - Edit Marks");
    EXPECT_EQ(user.text("Written"), "12");
    // Still the other user's 5: the refused Save changed nothing. The next Save is an edit made
    // knowingly, and replaces it with 12.
    EXPECT_EQ(storedMark(L"ST-0002", testID).test.papers[0].mark, L"5");
    EXPECT_EQ(user.click("Save").lastMessage().title, "Marks Saved");
    EXPECT_EQ(storedMark(L"ST-0002", testID).test.papers[0].mark, L"12");
    EXPECT_EQ(user.page(), "Mark Journal");

    user.select("ST-0003").click(addMarksTool).type("Written", "7");
    // The student leaves the class while the form is open. No mark may be stored for him under a
    // class that no longer lists him.
    beforeTheRequestWith("INSERT INTO MarkJournalMarks01", [&] {
        require(moveStudent({L"ST-0003", classID(), school.classIDs[1]}, {}, error), error);
    });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Capturing Marks Failed", "The Student ST-0003 is no longer listed in the Class " +
                                                        toNarrow(classID()) +
                                                        ": another user moved or removed the student meanwhile"));
    EXPECT_EQ(user.page(), "Mark Journal - New Marks");
    EXPECT_EQ(user.text("Written"), "7");
    EXPECT_TRUE(storedMark(L"ST-0003", testID).MarkID.empty());

    // An edit too, of a student whom another user takes out of the class: his mark stays as it was stored.
    CClass::classInfo record;
    ASSERT_OK(CClass::readClass(classID(), record, error));
    // The record was read after the move above, so ST-0003 is no longer in it, and writing it back
    // takes out ST-0002 alone.
    std::erase_if(record.students, [](const CClass::student& student) { return student.studentID == L"ST-0002"; });
    user.click("Go to previous page").rightClick("ST-0002").click("Edit Mark").type("Written", "14");
    beforeTheRequestWith("UPDATE MarkJournalMarks01", [&] { require(CClass::updateClass(record, {}, error), error); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Capturing Marks Failed", "The Student ST-0002 is no longer listed in the Class " +
                                                        toNarrow(classID()) +
                                                        ": another user moved or removed the student meanwhile"));
    EXPECT_EQ(user.text("Written"), "14");
    EXPECT_EQ(storedMark(L"ST-0002", testID).test.papers[0].mark, L"12");
}

// Another user makes the course one for some of the class, without the student, between the list's check and the Save.
TEST_F(JournalTest, ANewMarkIsStoredOnlyWhileTheStudentTakesTheCourse)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    CClass::classInfo record;
    require(CClass::readClass(classID(), record, error), error);
    const auto course = std::ranges::find(record.courses, maths, &CClass::course::courseText);
    ASSERT_NE(course, record.courses.end());
    // The course is copied into the list of courses for some students before it is erased, since
    // the erase invalidates the iterator. ST-0002 is the one student who still takes it.
    record.studentCourses.push_back({*course, {{L"ST-0002"}}});
    record.courses.erase(course);
    open();
    chooseMaths().doubleClick("Quiz 1").select("ST-0001").click(addMarksTool).type("Written", "12");
    // The record was changed in memory when the test began but is written just now, so the list
    // and the form were still opened under the old courses.
    beforeTheRequestWith("INSERT INTO MarkJournalMarks01",
                         [&] { require(CClass::updateClass(record, {}, error), error); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Capturing Marks Failed", "The Courses of the Class " + toNarrow(classID()) +
                                                        " were changed by another user meanwhile. The student is not "
                                                        "enrolled to the selected course"));
    EXPECT_EQ(user.text("Written"), "12");
    EXPECT_TRUE(storedMark(L"ST-0001", testID).MarkID.empty());

    // An edit too: the list refuses to edit the mark of a student who does not take the course, and so does its write.
    addMark(L"ST-0002", testID, {{L"Written", L"5", L"20", L"100"}});
    // The roles are swapped: ST-0001 takes the course and ST-0002, whose mark is being edited,
    // does not. The write comes again at the moment of the update.
    record.studentCourses.back().students = {{L"ST-0001"}};
    user.click("Go to previous page").rightClick("ST-0002").click("Edit Mark").type("Written", "14");
    beforeTheRequestWith("UPDATE MarkJournalMarks01", [&] { require(CClass::updateClass(record, {}, error), error); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Capturing Marks Failed", "The Courses of the Class " + toNarrow(classID()) +
                                                        " were changed by another user meanwhile. The student is not "
                                                        "enrolled to the selected course"));
    EXPECT_EQ(user.text("Written"), "14");
    EXPECT_EQ(storedMark(L"ST-0002", testID).test.papers[0].mark, L"5");
}

// He leads no class but teaches Mathematics to some of the first; an Administrator gives that to another instructor.
TEST_F(JournalTest, AnInstructorsNewMarkIsStoredOnlyWhileHeStillTeachesTheCourse)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    CClass::classInfo record, other;
    require(CClass::readClass(classID(), record, error) && CClass::readClass(school.classIDs[1], other, error), error);
    const std::wstring own = record.classInstructor.instructorID;
    // These checks guard what the test builds on: the two classes have different leaders, and the
    // first one's leader also teaches its Mathematics. Otherwise the change below would take
    // nothing from him.
    ASSERT_NE(own, other.classInstructor.instructorID);
    const auto course = std::ranges::find(record.courses, maths, &CClass::course::courseText);
    ASSERT_NE(course, record.courses.end());
    ASSERT_EQ(course->instructor.instructorID, own);
    record.studentCourses.push_back({*course, {{L"ST-0001"}, {L"ST-0002"}}});
    record.courses.erase(course);
    // The class goes to the other leader, and this is stored before the instructor signs in. What
    // lets him enter marks is then his Mathematics course for ST-0001 and ST-0002 alone.
    record.classInstructor = other.classInstructor;
    require(CClass::updateClass(record, {}, error), error);
    // Changed in memory here and stored by the hook below, so he still teaches the course when he
    // opens the form.
    record.studentCourses.back().course.instructor = other.classInstructor;

    signIn(SampleSchool::instructor);
    open();
    chooseMaths().doubleClick("Quiz 1").select("ST-0001").click(addMarksTool).type("Written", "12");
    beforeTheRequestWith("INSERT INTO MarkJournalMarks01",
                         [&] { require(CClass::updateClass(record, {}, error), error); });
    const auto refused =
        isMessage("Capturing Marks Failed",
                  "Another user gave the Class " + toNarrow(classID()) + " or its Course " + toNarrow(maths) +
                      " to another instructor meanwhile, and your clearance level does not permit "
                      "you to store its marks any more. Nothing is saved.");
    EXPECT_THAT(user.click("Save").lastMessage(), refused);
    // A second Save gets the same refusal: repeating it must not pass for a confirmation, as it
    // does where two users changed the same field.
    EXPECT_THAT(user.click("Save").lastMessage(), refused);
    EXPECT_EQ(user.page(), "Mark Journal - New Marks");
    EXPECT_EQ(user.text("Written"), "12");
    EXPECT_TRUE(storedMark(L"ST-0001", testID).MarkID.empty());
}

// Between an Instructor's opening of a form and its write, another user gives the class and its course to another
// instructor: the edit of a mark, its delete, a new test and the edit of a test are refused, and change nothing.
TEST_F(JournalTest, AnInstructorsEditsDeletesAndTestsAreWrittenOnlyWhileHeStillTeachesTheCourse)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    addMark(L"ST-0001", testID, {{L"Written", L"12", L"20", L"100"}});
    const std::string inClass = " WHERE ClassID = '" + toNarrow(classID()) + "'";
    const std::string own = scalar("SELECT ClassInstructor FROM Class06" + inClass);
    const std::string other =
        scalar("SELECT ClassInstructor FROM Class06 WHERE ClassID = '" + toNarrow(school.classIDs[1]) + "'");
    ASSERT_NE(own, other);
    // Gives back a function that can serve as a hook or be called at once. It copies from and to,
    // as the parameters are gone by the time it runs. The replacement is tied to "(MATH)$" so that
    // the instructor's other courses stay his.
    const auto giveTo = [&](const std::string& from, const std::string& to) {
        return [&, from, to] {
            server.sql("UPDATE Class06 SET ClassInstructor = '" + to + "', Courses = replace(Courses, '(MATH)$" + from +
                       "', '(MATH)$" + to + "')" + inClass);
        };
    };
    const std::string cleared = "Another user gave the Class " + toNarrow(classID()) +
                                " or its Course Mathematics (MATH) to another instructor meanwhile, and your clearance "
                                "level does not permit you to store its marks any more. Nothing is saved.";
    // For each task, start opens the form or the question, sent is the request before which the
    // class changes hands, and button is the click that causes that request.
    const struct {
        std::string task;
        std::function<void()> start;
        std::string sent;
        std::string button;
        std::string title;
    } cases[]{
        {"edit a mark", [&] { user.rightClick("ST-0001").click("Edit Mark").type("Written", "14"); },
         "UPDATE MarkJournalMarks01", "Save", "Capturing Marks Failed"},
        {"delete a mark", [&] { user.select("ST-0001").click(deleteMarksTool); }, "DELETE FROM MarkJournalMarks01",
         "Yes", "Deleting Marks Failed"},
        {"edit a test", [&] { user.rightClick("Quiz 1").click("Edit Test").type("Test name", "Quiz One"); },
         "UPDATE MarkJournalTests01", "Save", "Saving Test Failed"},
        {"add a test",
         [&] {
             user.click(addTestTool).type("Test name", "Halves").choose("Type", "Quiz").pickDate("Date", on(2, 2));
             typePaper(1, "Written", "20");
         },
         "INSERT INTO MarkJournalTests01", "Add", "Saving Test Failed"},
    };
    signIn(SampleSchool::instructor);
    open();
    chooseMaths().doubleClick("Quiz 1");
    for (const auto& [task, start, sent, button, title] : cases) {
        // The form has to open before the hook is set and while the course is still his; otherwise
        // the opening would be refused and not the write.
        start();
        beforeTheRequestWith(sent, giveTo(own, other));
        EXPECT_THAT(user.click(button).lastMessage(), isMessage(title, cleared)) << task;
        // Hands the class and the course back, so that the next task can be started by the same
        // instructor.
        giveTo(other, own)();
        // A refused form stays open and has to be left by hand. The delete asks its question on
        // the list itself, so there is nothing to go back from.
        if (user.page() != "Mark Journal")
            user.click("Go to previous page");
    }
    EXPECT_EQ(storedMark(L"ST-0001", testID).test.papers.at(0).mark, L"12");
    ASSERT_THAT(storedTests(), SizeIs(1));
    EXPECT_EQ(storedTests()[0].Name, L"Quiz 1");
}

// Another user lowers what a paper of the test is out of between the form's opening and its Save: the form shows the
// papers as they are now, and holds the marks to them.
TEST_F(JournalTest, ANewMarkIsStoredOnlyUnderThePapersThatTheFormShows)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    open();
    chooseMaths().doubleClick("Quiz 1").select("ST-0002").click(addMarksTool).type("Written", "15");
    const CMarkJournalTests::journalTest opened = storedTests().at(0);
    // The update takes the test as it was read and the test as it should be, so both are prepared
    // before the hook runs. The typed 15 fits a paper out of 20 but not one out of 10.
    auto lowered = opened;
    lowered.papers.at(0).total = L"10";
    beforeTheRequestWith("INSERT INTO MarkJournalMarks01",
                         [&] { require(CMarkJournalTests::updateMarkJournalTest(opened, lowered, {}, error), error); });
    EXPECT_THAT(
        user.click("Save").lastMessage(),
        isMessage("Capturing Marks Failed", "The Papers of the Test Quiz 1 (" + toNarrow(testID) +
                                                ") were changed by another user meanwhile: Written is out of "
                                                "10. Nothing is saved: please check the marks and Save again."));
    EXPECT_EQ(user.text("Written"), "15");
    EXPECT_EQ(rowCount("MarkJournalMarks01"), 0);
    // After the first refusal the form works with the new total, so its own check now stops 15 of
    // 10.
    EXPECT_EQ(user.click("Save").lastMessage().text,
              "At least one paper mark is greater than the maximum possible mark");
    EXPECT_EQ(user.type("Written", "8").click("Save").lastMessage().title, "Marks Saved");
    const auto stored = storedMark(L"ST-0002", testID).test.papers.at(0);
    EXPECT_EQ(stored.mark + L" of " + stored.total, L"8 of 10");
}

// Another user shortens the interval between the Edit Test form's check of the date and its write.
TEST_F(JournalTest, AnEditedTestKeepsItsDateWithinTheIntervalAsStored)
{
    addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    CTerm::term term;
    ASSERT_OK(CTerm::readTerm(termID(), term, error));
    auto shorter = term;
    // 5 February lies within the interval that the form knows, which runs to 11 February, but not
    // within the shortened one. The form's own check therefore passes and the write has to refuse.
    shorter.markJournalIntervals.at(0).endDate = L"01-Feb-" + school.year;
    open();
    chooseMaths().rightClick("Quiz 1").click("Edit Test").pickDate("Date", on(5, 2));
    beforeTheRequestWith("UPDATE MarkJournalTests01", [&] { require(CTerm::updateTerm(shorter, {}, error), error); });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Test Failed", "The Mark Journal Interval Mark Set 1 was changed by another user "
                                                "meanwhile. Nothing is saved: please look at it again. Its days are " +
                                                    toNarrow(term.termStart) + " to 01-Feb-" + year() +
                                                    ": please select a valid date"));
    EXPECT_EQ(user.page(), "Edit Test");
    EXPECT_EQ(storedTests().at(0).Date, L"20-Jan-" + school.year);
    // The new last day, 1 February, still counts as inside.
    EXPECT_EQ(user.pickDate("Date", on(1, 2)).click("Save").page(), "Mark Journal") << user.lastMessage().text;
    EXPECT_EQ(storedTests().at(0).Date, L"01-Feb-" + school.year);
}

// The marks are stored, so the user is told so, and that the list could not be read again.
TEST_F(JournalTest, MarksStoredButNotReadBackAreToldSaved)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    open();
    chooseMaths().doubleClick("Quiz 1").select("ST-0002").click(addMarksTool).type("Written", "12");
    // The page reads the class again after the marks are stored. Replacing the table just before
    // that read makes it fail while the write stands.
    beforeTheRequestWith("SELECT * from Class06", [&] {
        server.sql("DROP TABLE Class06");
        server.sql("CREATE TABLE Class06 (Other TEXT)");
    });
    const auto told = user.click("Save").lastMessage();
    EXPECT_EQ(told.title, "Marks Saved");
    // The success comes first in the text and the failed read after a blank line, so that the user
    // does not enter the marks again.
    EXPECT_THAT(told.text, StartsWith("The marks have been saved successfully!\n\nThe page could not read it back"));
    EXPECT_EQ(user.page(), "Mark Journal");
    EXPECT_EQ(storedMark(L"ST-0002", testID).test.papers.at(0).mark, L"12");
}

TEST_F(JournalTest, AnEditOfAMarkThatAnotherUserChangedMeanwhileNamesItAndASecondSaveStoresWhatWasTyped)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    addMark(L"ST-0001", testID, {{L"Written", L"10", L"20", L"100"}});
    // Hides the fixture's function of the same name and is bound to the one mark that this test
    // follows.
    const auto storedMark = [&] {
        CMarkJournalMarks::journalMark mark;
        EXPECT_TRUE(CMarkJournalMarks::readMarkJournalMark(markIdOf(L"ST-0001", testID), mark, error));
        return mark;
    };
    open();
    chooseMaths().doubleClick("Quiz 1").rightClick("ST-0001").click("Edit Mark").type("Written", "15");
    auto theirs = storedMark();
    theirs.test.papers.at(0).mark = L"12";
    // The other user's change goes through the table class, with the mark as it stands and the
    // mark as he wants it. The form was opened on 10 and does not know of his 12.
    ASSERT_OK(CMarkJournalMarks::updateMarkJournalMark(storedMark(), theirs, {}, error)); // by another user
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Capturing Marks Failed", "The Written mark of the Mark of ST-0001 in the Test " +
                                                        toNarrow(testID) +
                                                        " was changed by another user meanwhile to \"" +
                                                        toNarrow(storedMark().test.papers.at(0).mark) +
                                                        "\". Nothing is saved: Save again to store what you typed."));
    EXPECT_EQ(user.text("Written"), "15");
    EXPECT_EQ(user.click("Save").lastMessage().text, "The marks have been changed successfully!");
    // Compared as a number, so the check does not depend on how the mark is written as text.
    EXPECT_EQ(toDouble(storedMark().test.papers.at(0).mark), 15);
}

TEST_F(JournalTest, AddingAndEditingAMarkKeepToTheRowsState)
{
    const std::wstring testID = addTest(L"Quiz 1", {{L"Written", L"20", L"100"}});
    addMark(L"ST-0001", testID, {{L"Written", L"10", L"20", L"100"}});
    open();
    chooseMaths().doubleClick("Quiz 1").select("ST-0001");
    // Adding needs a student without a stored mark and editing one with a mark, so each command is
    // tried on the wrong kind of row. The selection of both students fails earlier, as adding
    // takes a single one.
    EXPECT_EQ(user.click(addMarksTool).lastMessage().text, "The mark already exists in the database");
    EXPECT_EQ(user.rightClick("ST-0002").click("Edit Mark").lastMessage().text,
              "There are no marks in the database for the current selection");
    EXPECT_EQ(user.selectRows({"ST-0001", "ST-0002"}).click(addMarksTool).lastMessage().text,
              "Check to make sure a single Student is selected in the list");
    // One more than the paper's total of 20, the smallest whole mark that has to be refused.
    user.rightClick("ST-0003").click("Add Mark").type("Written", "21");
    EXPECT_EQ(user.click("Save").lastMessage().text,
              "At least one paper mark is greater than the maximum possible mark");
}

} // namespace
