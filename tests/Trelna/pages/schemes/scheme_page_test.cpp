/*
 * Drives the Scheme of Work pages as a user would and compares what they tell with what the tables
 * hold. The fixture's helpers open a scheme, write entries through the editor and read the stored
 * covers and entries back. Many tests change the server's data behind the client, either between
 * two clicks or in a hook that runs just before a given request, and then check the refusal, the
 * text kept in the editor and the stored rows. A scheme here is one term, class and course,
 * holding a cover, listed as Week 0, and weekly entries.
 */
#include "Trelna/tables/schemes_of_work.h"
#include "Trelna/tables/terms.h"
#include "platform/system/text.h"
#include "support/client/client_test.h"
#include "support/documents/documents.h"
#include "support/scratch.h"

namespace {

using namespace testing;

// The course as the page offers it; the tables know it as MATH, which the helpers below use as the
// key.
const std::string mathematics = "Mathematics (MATH)";

// Holds two classes of six students, two templates and the first term. Tests open the scheme
// first, since the other page helpers start from its list or its editor.
class SchemePageTest : public ClientTest {
protected:
    SchemePageTest() : ClientTest{{.students = 12, .studentsPerClass = 6, .termsWithMarks = 0}}
    {
        // Both templates have the same two fields in this order, so in a stored entry the first
        // item of `entryData` is the Topic and the second the Activities. One template is named
        // Cover on purpose, like the entry type, for the test that must tell the two apart.
        for (const auto& name : {L"Weekly Plan", L"Cover"})
            EXPECT_TRUE(CSchemeOfWorkTemplate::insertSchemeOfWorkTemplate(
                name, {L"", L"A plan", L"Plan", L"", {{L"Topic", L"What is taught"}, {L"Activities", L"How"}}}, error))
                << error;
        // The dates of the tests are counted from the stored term, so they hold whatever year the
        // sample uses. A constructor cannot use ASSERT, which returns a value-less result, so a
        // failure is recorded and the test goes on.
        EXPECT_TRUE(CTerm::readTerm(school.termIDs.front(), term, error)) << error;
    }

    // Leaves the list of the first term, the first class and Mathematics open, the same scheme
    // that `covers` and `entries` read.
    WindowDriver& openScheme()
    {
        user.click("Instructors").click("Scheme of Work");
        return user.choose("Year", toNarrow(school.year))
            .choose("Term", toNarrow(term.termID))
            .choose("Class", toNarrow(school.classIDs.front()))
            .choose("Course", mathematics);
    }

    // Goes from the list through the page of choices to the editor. Template and type are chosen
    // separately: a cover is started with a template selected too.
    WindowDriver& startNew(const std::string& type, const std::string& templateID = "Weekly Plan")
    {
        return user.click("Click to add a new entry")
            .choose("Template", templateID)
            .choose("Entry Type", type)
            .click("Next");
    }

    /// Writes a weekly entry of the term's week, counted from 0, through the editor.
    void writeEntry(int week, const std::string& topic)
    {
        startNew("Scheme");
        // Week 0 starts on the term's first day and week 2 fourteen days later. The page numbers
        // weeks from 1, so `writeEntry(2, ...)` is stored as Week 3.
        const Date start = addDays(storedDate(term.termStart), 7 * week);
        // The end is picked first, so that on the way to a later week the start does not pass the
        // end, which would pull the end along with it.
        user.pickDate("End Date", addDays(start, 4)).pickDate("Start Date", start);
        user.type("Topic", topic).click("Activities").type("Activities", "Work in pairs");
        user.click("Save");
    }

    /// Moves the open entry editor's span onto the days of the term's week, counted from 0, as a user picks them.
    void pickWeek(int week)
    {
        // Same count and same order of picks as in `writeEntry`: `pickWeek(3)` gives the days of
        // Week 4, from day 21 to day 25 after the term's first day.
        const Date start = addDays(storedDate(term.termStart), 7 * week);
        user.pickDate("End Date", addDays(start, 4)).pickDate("Start Date", start);
    }

    // Gives the weeks in the order in which the entries are read, so a test with several weeks
    // compares them without regard to order.
    std::vector<std::wstring> storedWeeks()
    {
        std::vector<std::wstring> weeks;
        for (const auto& entry : entries())
            weeks.push_back(entry.weekNumber);
        return weeks;
    }

    // Asks the server anew at each call, past the page, so a test sees what is stored and not what
    // the client still shows. The server must be running. Callers that take `front()` need a
    // stored cover, as the list is empty otherwise.
    std::vector<CSchemeOfWorkCover::schemeOfWorkCover> covers()
    {
        std::vector<CSchemeOfWorkCover::schemeOfWorkCover> stored;
        EXPECT_TRUE(CSchemeOfWorkCover::readSchemeOfWorkCoverList(term.termID, school.classIDs.front(), L"MATH", stored,
                                                                  error));
        return stored;
    }

    // Like `covers`, a fresh read for each call: two calls in one expression are two reads, and a
    // change made by another user in between shows in the second.
    std::vector<CSchemeOfWorkEntry::weekEntry> entries()
    {
        std::vector<CSchemeOfWorkEntry::weekEntry> stored;
        EXPECT_TRUE(CSchemeOfWorkEntry::readSchemeOfWorkEntryList(term.termID, school.classIDs.front(), L"MATH", stored,
                                                                  error));
        return stored;
    }

    /// Prints the selected rows to the PDF file, and waits until that is done.
    std::string printSelected(const std::string& row)
    {
        // A file left by an earlier print would otherwise pass for the result of this one.
        removeQuietly(pdf);
        // The count is taken before the click, so the wait below ends on a new notification and
        // not on one that was already there.
        const auto notified = user.notifications().size();
        // The answer is arranged before Print is clicked, since the dialog opens during that
        // click.
        answerPrintDialog(pdf);
        user.rightClick(row).click("Print");
        // A message ends the wait too, so a print that is refused does not leave the test waiting
        // for a notification that will not come.
        user.waitUntil([&] { return user.notifications().size() > notified || user.messageOpen(); });
        return user.notifications().back().title;
    }

    // A copy read once in the constructor. Tests that change or delete the term with SQL leave it
    // as it was, so its dates may then differ from the stored ones while its ID still finds the
    // entries.
    CTerm::term term;
    std::filesystem::path pdf = scratchPath(L"scheme.pdf");
};

// Takes one scheme through its whole course: a formatted cover, twelve weeks, an edit that changes
// nothing, and a print of each kind.
TEST_F(SchemePageTest, ACoverAndTwelveWeeksAreWrittenInRichTextReopenedUnchangedAndPrinted)
{
    openScheme();
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    startNew("Cover");
    EXPECT_EQ(user.page(), "New Scheme Entry - Cover");
    EXPECT_THAT(user.layoutProblems(), IsEmpty());

    // `type` sets the field's text, while `typeKeys` goes on at the caret, so the formatting keys
    // between the calls apply only to what follows. Each key is pressed twice, to switch the style
    // on and off again.
    user.type("Cover", "Plan ").press("Ctrl+B").typeKeys("bold").press("Ctrl+B").typeKeys(" and ");
    // Enter comes before Bullets, so the first line stays a plain paragraph and only the two names
    // below it become list items.
    user.press("Ctrl+I").typeKeys("italic").press("Ctrl+I").press("Enter").click("Bullets");
    user.typeKeys("Dvořák").press("Enter").typeKeys("Ελληνικά");
    user.click("Save");
    EXPECT_THAT(user.notifications().back().title, "Cover Saved");
    ASSERT_THAT(covers(), SizeIs(1));
    // Kept to compare with the content after the cover was opened and saved again.
    const std::string rtf = covers().front().data.content;
    // The brace after each word shows that its style ends there and does not run on into the next
    // text. RTF writes letters outside the code page as decimal code points with a fallback: 345
    // is ř and 917 the Greek capital Ε.
    EXPECT_THAT(rtf, AllOf(HasSubstr("\\b bold}"), HasSubstr("\\i italic}"), HasSubstr("\\pnlvlblt"),
                           HasSubstr("\\u345?"), HasSubstr("\\u917?")));

    // Weeks 0 to 11 become Week 1 to Week 12, so with the cover the list has 13 rows.
    for (int week = 0; week < 12; ++week)
        writeEntry(week, "Topic " + std::to_string(week + 1));
    EXPECT_THAT(user.column("Week Number"), Contains("Week 12"));
    ASSERT_THAT(user.column("Entry Type"), SizeIs(13));
    // The cover has no week of its own; the list shows it as Week 0, ahead of the entries.
    EXPECT_EQ(user.column("Week Number").front(), "Week 0");

    // Opened and saved again, the cover is what it was.
    user.select("Week 0").click("Click to edit the selected entry");
    // The plain text drops styles and bullets but keeps the line breaks.
    EXPECT_EQ(user.text("Cover"), "Plan bold and italic\nDvořák\nΕλληνικά");
    user.click("Save");
    // The whole RTF must match, not only its text: loading and writing it again may not add or
    // lose any formatting. The creator stays the same as well.
    EXPECT_EQ(covers().front().data.content, rtf);
    EXPECT_EQ(covers().front().createdBy, L"admin");

    user.select("Week 0");
    EXPECT_EQ(printSelected("Week 0"), "Cover Printed");
    // Other lines, such as headings, may stand in the file too. The bullets prove that the list
    // was printed as a list, and the names that their letters came through.
    EXPECT_THAT(pdfLines(pdf), IsSupersetOf({"Scheme of Work for:", "Mathematics (MATH)", "Plan bold and italic",
                                             "• Dvořák", "• Ελληνικά"}));

    // Week 0 is left out, so the selection holds entries only.
    std::vector<std::string> weeks;
    for (int week = 1; week <= 12; ++week)
        weeks.push_back("Week " + std::to_string(week));
    state().doubleClickForSettings = true; // Else each row that joins the selection asks for a single one.
    user.selectRows(weeks);
    // The click lands on one selected row, yet all twelve are printed, and the title is in the
    // plural.
    EXPECT_EQ(printSelected("Week 3"), "Entries Printed");
    // Each week must be one printed row, with the topic and the activities side by side. The two
    // lists are compared in order, so Week 10 printed after Week 1, as text would sort, fails.
    std::vector<std::string> rows, expected;
    for (int week = 1; week <= 12; ++week)
        expected.push_back("Topic " + std::to_string(week) + " Work in pairs");
    for (const auto& line : pdfLines(pdf))
        if (line.ends_with("Work in pairs"))
            rows.push_back(line);
    EXPECT_EQ(rows, expected);
    EXPECT_THAT(pdfLines(pdf, 1), Contains("Topic Activities"));
}

// Covers two rules that the page keeps by itself, without another user: a scheme has one cover and
// one entry for a week, and an entry's days lie within the term.
TEST_F(SchemePageTest, RefusesASecondCoverOrWeekAndKeepsTheSpanInsideTheTerm)
{
    openScheme();
    startNew("Cover").click("Save");
    user.click("Click to add a new entry");
    // With a cover stored, the type Cover is no longer offered, so a second one cannot even be
    // started.
    EXPECT_THAT(user.choices("Entry Type"), ElementsAre("Scheme"));

    user.click("Go to previous page");
    writeEntry(2, "Fractions");
    EXPECT_THAT(user.column("Week Number"), ElementsAre("Week 0", "Week 3"));
    // The same week once more: the save is refused and the editor stays open, which the date
    // checks below rely on.
    writeEntry(2, "Again");
    EXPECT_THAT(user.lastMessage(), isMessage("Saving Scheme Entry Failed",
                                              "An entry with these parameters already exists for the selected week"));
    EXPECT_THAT(entries(), SizeIs(1));

    // A start before the term moves to its first day, and one after its last day to that day.
    user.pickDate("Start Date", addDays(storedDate(term.termStart), -3));
    EXPECT_EQ(user.text("Start Date"), toNarrow(term.termStart));
    // The start was asked for nine days past the term's end. It stops at the last day, and the end
    // goes with it, so the span never ends before it starts.
    user.pickDate("Start Date", addDays(storedDate(term.termEnd), 9));
    EXPECT_EQ(user.text("Start Date"), toNarrow(term.termEnd));
    EXPECT_EQ(user.text("End Date"), toNarrow(term.termEnd));
    // First and last day are both counted, so a span that starts and ends on the same day is one
    // day long.
    EXPECT_TRUE(user.shows("1") && user.shows("day"));
}

TEST_F(SchemePageTest, ACoverOrAWeekThatAnotherUserStoresJustBeforeTheSaveIsToldAndShown)
{
    // Theirs are stored under another term first, and moved into this scheme just before this client's write.
    CSchemeOfWorkCover::schemeOfWorkCover cover;
    // Only the part that covers and entries share is assigned, through `SchemeItem`; the week of
    // the entry is set apart below.
    CSchemeOfWorkEntry::weekEntry entry;
    static_cast<SchemeItem&>(cover) = static_cast<SchemeItem&>(entry) = {
        .year = school.year, .termID = L"Another", .classID = school.classIDs.front(), .courseID = L"MATH"};
    entry.weekNumber = L"Week 1";
    // The conditions run from left to right, so the term is there before the rows that name it.
    // The inserts also provide the `coverID` and `entryID` used further down.
    ASSERT_TRUE(CTerm::insertTerm({L"Another", L"1999", L"Another", L"11-Jan-1999", L"02-Apr-1999"}, error) &&
                CSchemeOfWorkCover::insertSchemeOfWorkCover(cover, {}, error) &&
                CSchemeOfWorkEntry::insertSchemeOfWorkEntry(entry, {}, error))
        << error;
    // Queues a change that puts a row into the open scheme right before the client's INSERT. By
    // then the client's own look for duplicates has found nothing, so the refusal has to come from
    // the write itself.
    const auto moveIn = [this](const std::string& table, const std::string& keyColumn, const std::wstring& key) {
        // The strings are captured by copy, because the hook runs during a later click, when the
        // arguments of `moveIn` are gone.
        beforeTheRequestWith("INSERT INTO " + table, [=, this] {
            server.sql("UPDATE " + table + " SET TermID = '" + toNarrow(term.termID) + "' WHERE " + keyColumn + " = '" +
                       toNarrow(key) + "'");
        });
    };

    openScheme();
    startNew("Cover").type("Cover", "Mine");
    moveIn("SchemeOfWorkCover01", "CoverID", cover.coverID);
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Adding Entry Failed", "A cover with these parameters was stored by another user meanwhile"));
    EXPECT_EQ(user.text("Cover"), "Mine");
    // The ID shows that the one cover is theirs, and that this client's text was not stored beside
    // it or over it.
    EXPECT_THAT(covers(), ElementsAre(Field(&CSchemeOfWorkCover::schemeOfWorkCover::coverID, cover.coverID)));

    // Two steps back: from the editor to the choices, and from there to the list.
    user.click("Go to previous page").click("Go to previous page");
    startNew("Scheme").type("Topic", "Mine");
    moveIn("SchemeOfWorkEntry01", "EntryID", entry.entryID);
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Scheme Entry Failed",
                          "An entry with these parameters for Week 1 was stored by another user meanwhile"));
    EXPECT_EQ(user.page(), "New Scheme Entry | Weekly Plan");
    EXPECT_THAT(entries(), ElementsAre(Field(&CSchemeOfWorkEntry::weekEntry::entryID, entry.entryID)));
    user.click("Go to previous page").click("Go to previous page");
    // The list now shows both rows of the other user, so the user finds what the refusals spoke
    // of.
    EXPECT_THAT(user.column("Entry ID"), ElementsAre(toNarrow(cover.coverID), toNarrow(entry.entryID)));
}

// The type decides which editor opens, not the template's name. The heading reads the same as for
// a real cover, so the test looks for the hint of the Topic field, which comes from the template.
TEST_F(SchemePageTest, ATemplateNamedCoverOpensAnEntryEditor)
{
    openScheme();
    startNew("Scheme", "Cover");
    EXPECT_TRUE(user.shows("New Scheme Entry - Cover"));
    EXPECT_TRUE(user.shows("What is taught"));
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    user.click("Start Date").press("Tab");
    EXPECT_TRUE(user.focused("End Date"));
    user.type("Topic", "Shapes").click("Save");
    ASSERT_THAT(entries(), SizeIs(1));
    // The name is kept as the entry's template, and nothing goes to the table of covers.
    EXPECT_EQ(entries().front().templateID, L"Cover");
    EXPECT_THAT(covers(), IsEmpty());
}

TEST_F(SchemePageTest, DeletingTheCoverLeavesTheWeeks)
{
    openScheme();
    startNew("Cover").click("Save");
    writeEntry(0, "Counting");
    // Week 0 is the cover's row, so this takes the cover's way of deleting, though the question
    // and the notification speak of an entry.
    user.select("Week 0").click("Click to delete the selected entry(s)");
    EXPECT_THAT(user.lastMessage(), isMessage("Delete Entry", "Are you sure you would like to delete the entry?"));
    user.click("Yes");
    EXPECT_EQ(user.notifications().back().title, "Entry Deleted");
    EXPECT_THAT(user.column("Week Number"), ElementsAre("Week 1"));
    EXPECT_THAT(covers(), IsEmpty());
    EXPECT_THAT(entries(), SizeIs(1));
}

/// A scheme does not keep its term: an administrator may delete it while an entry or the cover is edited.
TEST_F(SchemePageTest, AnEditIsNotSavedOnceItsTermHasGoneAndKeepsWhatWasTyped)
{
    openScheme();
    startNew("Cover").type("Cover", "Plan").click("Save");
    writeEntry(0, "Counting");
    // No save below may succeed, so the count of notifications must still be the same at the end.
    const auto notified = user.notifications().size();
    const std::string gone = "The Term/Semester " + toNarrow(term.termID) + " no longer exists";

    user.select("Week 1").click("Click to edit the selected entry").type("Topic", "Counting again");
    // Deleted behind the client, while the editor holds a term that it read before. The entry
    // itself stays, so it can still be read by the term's ID.
    server.sql("DELETE FROM Term03 WHERE TermID = '" + toNarrow(term.termID) + "'");
    EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Saving Scheme Entry Failed", gone));
    EXPECT_TRUE(user.shows("Counting again"));
    // The typed text is still in the editor, and the stored entry keeps its former topic.
    EXPECT_THAT(entries().front().entryData.front().data.content, Not(HasSubstr("again")));

    // The cover is saved by another route with its own message title, so the same rule is checked
    // there too.
    user.click("Go to previous page").select("Week 0").click("Click to edit the selected entry");
    user.type("Cover", "Plan changed");
    EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Editing Entry Failed", gone));
    EXPECT_EQ(user.text("Cover"), "Plan changed");
    EXPECT_THAT(covers().front().data.content, Not(HasSubstr("changed")));
    EXPECT_EQ(user.notifications().size(), notified);
}

/// Another user saves the entry, or the cover, while it is edited here. An entry's fields are one text.
TEST_F(SchemePageTest, AnEditKeepsWhatAnotherUserSavedMeanwhileAndNamesTheTextThatBothChanged)
{
    openScheme();
    startNew("Cover").type("Cover", "Plan").click("Save");
    writeEntry(0, "Counting");
    // Plays the other user: reads the entry as it is now and writes it back with one word
    // replaced. The word must be in the first field, as `replace` throws when `find` gives no
    // position.
    const auto theirEdit = [&](const std::string& from, const std::string& to) {
        auto stored = entries().front();
        auto theirs = stored;
        auto& content = theirs.entryData.front().data.content;
        content.replace(content.find(from), from.size(), to);
        ASSERT_OK(CSchemeOfWorkEntry::updateSchemeOfWorkEntry(stored, theirs, {}, error));
    };

    user.select("Week 1").click("Click to edit the selected entry");
    // The user moves only the days, from Week 1 to Week 2, and the other user changes only the
    // topic. The two changes do not meet, so both are stored.
    const Date start = addDays(storedDate(term.termStart), 7);
    user.pickDate("End Date", addDays(start, 4)).pickDate("Start Date", start);
    theirEdit("Counting", "Adding");
    user.click("Save");
    ASSERT_EQ(user.page(), "Scheme of Work") << user.lastMessage().text;
    EXPECT_EQ(entries().front().weekNumber, L"Week 2");
    EXPECT_THAT(entries().front().entryData.front().data.content, HasSubstr("Adding"));

    // Refused, naming the field; saved again, knowing theirs, what was typed here.
    const std::string refusal =
        " was changed by another user meanwhile. Nothing is saved: Save again to store what you "
        "typed.";
    // Now both change the topic. The first save is refused and leaves their text stored; it also
    // makes their version known here, so the second save is a deliberate overwrite and goes
    // through.
    user.select("Week 1").click("Click to edit the selected entry").type("Topic", "Adding up");
    theirEdit("Adding", "Taking away");
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Scheme Entry Failed",
                          "The Topic of the Scheme Entry " + toNarrow(entries().front().entryID) + refusal));
    EXPECT_TRUE(user.shows("Adding up"));
    EXPECT_THAT(entries().front().entryData.front().data.content, HasSubstr("Taking away"));
    user.click("Save");
    ASSERT_EQ(user.page(), "Scheme of Work") << user.lastMessage().text;
    EXPECT_THAT(entries().front().entryData.front().data.content, HasSubstr("Adding up"));

    user.select("Week 0").click("Click to edit the selected entry");
    user.type("Cover", "Plan changed");
    // The cover is updated from the version just read to theirs, so this write is not itself
    // refused as outdated.
    auto cover = covers().front();
    auto theirs = cover;
    theirs.data.content = "{\\rtf1 Their plan}";
    ASSERT_OK(CSchemeOfWorkCover::updateSchemeOfWorkCover(cover, theirs, {}, error));
    EXPECT_THAT(
        user.click("Save").lastMessage(),
        isMessage("Editing Entry Failed", "The Cover of the Scheme Cover " + toNarrow(cover.coverID) + refusal));
    EXPECT_EQ(user.text("Cover"), "Plan changed");
    // Their plan is untouched until the user saves again.
    EXPECT_EQ(covers().front().data.content, theirs.data.content);
    user.click("Save");
    ASSERT_EQ(user.page(), "Scheme of Work") << user.lastMessage().text;
    EXPECT_THAT(covers().front().data.content, HasSubstr("Plan changed"));
}

// A failed connection must not cost the user any text: the same editor stays open, and a second
// click on Save is enough once the server answers.
TEST_F(SchemePageTest, WithTheServerGoneASaveKeepsTheTextAndSucceedsOnceItIsBack)
{
    openScheme();
    startNew("Cover");
    user.type("Cover", "Kept text");
    server.stop();
    // Only the start is compared, as the rest of the message depends on the run.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Adding Entry Failed", StartsWith("Trelna cannot reach the server at 127.0.0.1:")));
    EXPECT_EQ(user.text("Cover"), "Kept text");

    server.start();
    user.click("Save");
    ASSERT_THAT(covers(), SizeIs(1));
    EXPECT_EQ(user.page(), "Scheme of Work");
}

// The server stores the row but its answer does not arrive, so the client cannot know whether the
// save worked. Saving again must then neither add a second row nor be refused as a duplicate.
TEST_F(SchemePageTest, ACoverOrAnEntryWhoseReplyIsLostIsStoredOnceAndTheSaveAfterItSucceeds)
{
    // Of another term, so that the tables are there for the slow writes.
    CSchemeOfWorkCover::schemeOfWorkCover cover;
    CSchemeOfWorkEntry::weekEntry entry;
    // Class and course stay empty, so these rows belong to no scheme that the test looks at.
    cover.termID = entry.termID = L"Another";
    ASSERT_TRUE(CTerm::insertTerm({L"Another", L"1999", L"Another", L"11-Jan-1999", L"02-Apr-1999"}, error) &&
                CSchemeOfWorkCover::insertSchemeOfWorkCover(cover, {}, error) &&
                CSchemeOfWorkEntry::insertSchemeOfWorkEntry(entry, {}, error))
        << error;

    openScheme();
    startNew("Cover").type("Cover", "First draft");
    loseTheReplyTo("INSERT ON SchemeOfWorkCover01", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Adding Entry: No Reply from the Server");
    });
    // Shows that the first save did reach the table, although the user was told that no reply
    // came.
    ASSERT_THAT(covers(), SizeIs(1));
    // The text is changed before the second save, so that save has to update the cover stored by
    // the first one, not merely find it there.
    user.type("Cover", "Final plan").click("Save");
    ASSERT_EQ(user.page(), "Scheme of Work") << user.lastMessage().text;
    EXPECT_EQ(user.notifications().back().title, "Cover Saved");
    ASSERT_THAT(covers(), SizeIs(1));
    EXPECT_THAT(covers().front().data.content, HasSubstr("Final plan"));

    startNew("Scheme").type("Topic", "Counting");
    loseTheReplyTo("INSERT ON SchemeOfWorkEntry01", [&] {
        EXPECT_EQ(user.click("Save").lastMessage().title, "Saving Scheme Entry: No Reply from the Server");
    });
    ASSERT_THAT(entries(), SizeIs(1));
    // Here nothing is changed in between. The week is already taken, but by this very entry, so
    // the check that refuses a second entry for a week must let it pass.
    user.click("Save");
    ASSERT_EQ(user.page(), "Scheme of Work") << user.lastMessage().text;
    EXPECT_EQ(user.notifications().back().title, "Entry Saved");
    EXPECT_THAT(user.column("Week Number"), ElementsAre("Week 0", "Week 1"));
    EXPECT_THAT(entries(), SizeIs(1));
}

// The entry is written straight to the table, as 150 lines would be slow to type.
TEST_F(SchemePageTest, AnEntryLongerThanAPageGoesOnOverTheNextPages)
{
    std::string rtf = R"({\rtf1 )";
    // `\par` ends each paragraph, so every number stands on a printed line of its own; the brace
    // that closes the text is added where the field is filled.
    for (int line = 1; line <= 150; ++line)
        rtf += "Line " + std::to_string(line) + "\\par ";
    CSchemeOfWorkEntry::weekEntry entry;
    entry.termID = term.termID;
    entry.classID = school.classIDs.front();
    entry.courseID = L"MATH";
    entry.year = school.year;
    entry.templateID = L"Weekly Plan";
    entry.weekNumber = L"Week 1";
    entry.entryData = {{L"Topic", L"", {L"RTF", rtf + "}"}}, {L"Activities", L"", {L"RTF", R"({\rtf1 Short})"}}};
    ASSERT_TRUE(CSchemeOfWorkEntry::insertSchemeOfWorkEntry(entry, {}, error)) << error;

    openScheme();
    EXPECT_EQ(printSelected("Week 1"), "Entry Printed");
    // The line break right after the digit limits the match to 3 to 9 pages, so a count of 10 or
    // more fails as well.
    EXPECT_THAT(outputOf("pdfinfo " + shellWord(pdf)), ContainsRegex("Pages: +[3-9]\n"));
    EXPECT_THAT(pdfLines(pdf, 2), AllOf(Contains("Topic Activities"), Not(Contains("Line 1")), Contains("Line 60")));
}

TEST_F(SchemePageTest, AnInstructorSeesOnlyOwnClassesAndCannotDelete)
{
    // The sign-in comes before the page is opened, so that the page is built for the instructor's
    // rights.
    signIn(SampleSchool::instructor);
    openScheme();
    EXPECT_FALSE(user.shows("Click to delete the selected entry(s)"));
    EXPECT_THAT(user.choices("Class"), Contains(toNarrow(school.classIDs.front())));
    startNew("Cover");
    user.type("Cover", "Mine").click("Save");
    ASSERT_THAT(covers(), SizeIs(1));
    EXPECT_THAT(toNarrow(covers().front().createdBy), HasSubstr("("));
}

// Week 1 edited onto the days of Week 3, which has an entry; then onto Week 4, whose entry another user stores just
// before the write.
TEST_F(SchemePageTest, AnEntryEditedOntoAWeekThatTheSchemeHasIsRefusedAndKeepsWhatWasTyped)
{
    openScheme();
    writeEntry(0, "Counting");
    writeEntry(2, "Fractions");
    user.select("Week 1").click("Click to edit the selected entry").type("Topic", "Counting on");
    // Onto the third week, whose entry was written above. This one is found before the write,
    // hence the message without a week.
    pickWeek(2);
    EXPECT_THAT(
        user.click("Save").lastMessage(),
        isMessage("Saving Scheme Entry Failed", "An entry with these parameters already exists for the selected week"));
    EXPECT_TRUE(user.shows("Counting on"));
    EXPECT_THAT(storedWeeks(), UnorderedElementsAre(L"Week 1", L"Week 3"));

    // The fourth week is free when the client checks it. The hook then stores an entry there just
    // before the UPDATE, so the refusal comes from the write and names the week.
    pickWeek(3);
    beforeTheRequestWith("UPDATE SchemeOfWorkEntry01", [&] {
        CSchemeOfWorkEntry::weekEntry theirs;
        static_cast<SchemeItem&>(theirs) = {
            .year = school.year, .termID = term.termID, .classID = school.classIDs.front(), .courseID = L"MATH"};
        theirs.weekNumber = L"Week 4";
        // A string of its own keeps the hook from writing into the fixture's `error` in the middle
        // of a save.
        std::wstring reason;
        ASSERT_TRUE(CSchemeOfWorkEntry::insertSchemeOfWorkEntry(theirs, {}, reason)) << reason;
    });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Scheme Entry Failed",
                          "An entry with these parameters for Week 4 was stored by another user meanwhile"));
    EXPECT_THAT(storedWeeks(), UnorderedElementsAre(L"Week 1", L"Week 3", L"Week 4"));

    // The fifth week is free, so the save goes through. The entry moves instead of being copied:
    // Week 1 is gone, and their two weeks remain.
    pickWeek(4);
    ASSERT_EQ(user.click("Save").page(), "Scheme of Work") << user.lastMessage().text;
    EXPECT_THAT(storedWeeks(), UnorderedElementsAre(L"Week 5", L"Week 3", L"Week 4"));
    EXPECT_THAT(user.column("Week Number"), Contains("Week 4")) << "theirs is shown";
}

// Another user moves the term's end before the span that the editor kept within the term as it opened.
TEST_F(SchemePageTest, ASpanIsKeptWithinItsTermAsStoredWhenAnotherUserChangedItsDates)
{
    openScheme();
    startNew("Scheme").type("Topic", "Shapes");
    // The span is now days 14 to 18 after the term's first day, within the term as the editor
    // knows it.
    pickWeek(2);
    // The term will end on day 10, before the whole span.
    const std::string end = toNarrow(dateToText(addDays(storedDate(term.termStart), 10)));
    server.sql("UPDATE Term03 SET TermEnd = '" + end + "' WHERE TermID = '" + toNarrow(term.termID) + "'");
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Scheme Entry Failed",
                          "The End Date of the Term/Semester " + toNarrow(term.termID) +
                              " was changed by another user meanwhile to \"" + end +
                              "\".\nNothing is saved: the entry's dates are kept within the term as it is now, and "
                              "its week is counted from its first day. Please look at them, and Save again."));
    EXPECT_THAT(entries(), IsEmpty());
    // Both ends were moved back to the new last day, so the user sees the corrected span before
    // anything is stored.
    EXPECT_EQ(user.text("Start Date"), end);
    EXPECT_EQ(user.text("End Date"), end);
    EXPECT_TRUE(user.shows("Shapes"));

    ASSERT_EQ(user.click("Save").page(), "Scheme of Work") << user.lastMessage().text;
    ASSERT_THAT(entries(), SizeIs(1));
    EXPECT_EQ(entries().front().startDate, toWide(end));
    // Day 10 lies in the second week, as 10 / 7 is 1 and weeks count from 1; the Week 3 that the
    // user picked is no longer right.
    EXPECT_EQ(entries().front().weekNumber, L"Week 2");
}

// The user moves a stored entry onto later days; another user meanwhile moves the term's end before them.
TEST_F(SchemePageTest, AnEditedSpanIsKeptWithinItsTermAsStoredWhenAnotherUserChangedItsDates)
{
    openScheme();
    writeEntry(0, "Counting");
    user.select("Week 1").click("Click to edit the selected entry").type("Topic", "Counting on");
    pickWeek(2);
    const std::string end = toNarrow(dateToText(addDays(storedDate(term.termStart), 10)));
    // The term changes only when the UPDATE is about to go out, after any check made earlier in
    // the save, so the write itself must notice it.
    beforeTheRequestWith("UPDATE SchemeOfWorkEntry01", [&] {
        server.sql("UPDATE Term03 SET TermEnd = '" + end + "' WHERE TermID = '" + toNarrow(term.termID) + "'");
    });
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Scheme Entry Failed",
                          StartsWith("The End Date of the Term/Semester " + toNarrow(term.termID) +
                                     " was changed by another user meanwhile to \"" + end + "\".\nNothing is saved")));
    // The refused edit leaves the old week and the old topic in the table, while the editor keeps
    // the new topic with the corrected dates.
    EXPECT_THAT(storedWeeks(), ElementsAre(L"Week 1"));
    EXPECT_THAT(entries().front().entryData.front().data.content, Not(HasSubstr("Counting on")));
    EXPECT_EQ(user.text("Start Date"), end);
    EXPECT_EQ(user.text("End Date"), end);
    EXPECT_TRUE(user.shows("Counting on"));

    ASSERT_EQ(user.click("Save").page(), "Scheme of Work") << user.lastMessage().text;
    // Still one entry: it moved from Week 1 to Week 2, counted from day 10 as in the test above.
    ASSERT_THAT(entries(), SizeIs(1));
    EXPECT_EQ(entries().front().startDate, toWide(end));
    EXPECT_EQ(entries().front().weekNumber, L"Week 2");
    EXPECT_THAT(entries().front().entryData.front().data.content, HasSubstr("Counting on"));
}

// The user changes the activities and another user the topic, meanwhile: each keeps his, and nothing is refused; where
// both changed the activities, the refusal names only those.
TEST_F(SchemePageTest, AnEditKeepsTheFieldsThatAnotherUserChangedAndThisUserLeft)
{
    openScheme();
    writeEntry(0, "Counting");
    // Replaces the whole content of one field, 0 for the Topic and 1 for the Activities. It reads
    // the entry afresh each time, so a second call builds on the first instead of undoing it.
    const auto theirEdit = [&](std::size_t field, const std::string& text) {
        auto stored = entries().front();
        auto theirs = stored;
        theirs.entryData.at(field).data.content = "{\\rtf1 " + text + "}";
        ASSERT_OK(CSchemeOfWorkEntry::updateSchemeOfWorkEntry(stored, theirs, {}, error));
    };
    const auto contentOf = [&](std::size_t field) { return entries().front().entryData.at(field).data.content; };

    user.select("Week 1").click("Click to edit the selected entry").click("Activities").type("Activities", "Games");
    // Written after the editor opened, so the editor still holds the old topic. Saving must not
    // put that old topic back.
    theirEdit(0, "Their topic");
    ASSERT_EQ(user.click("Save").page(), "Scheme of Work") << user.lastMessage().text;
    EXPECT_THAT(contentOf(0), HasSubstr("Their topic"));
    EXPECT_THAT(contentOf(1), HasSubstr("Games"));

    user.select("Week 1").click("Click to edit the selected entry").click("Activities").type("Activities", "Songs");
    // They change both fields, but the user only the second. Their topic is taken over silently,
    // and only the activities are in dispute.
    theirEdit(0, "Another topic");
    theirEdit(1, "Their games");
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Scheme Entry Failed",
                          "The Activities of the Scheme Entry " + toNarrow(entries().front().entryID) +
                              " was changed by another user meanwhile. Nothing is saved: Save again to store what you "
                              "typed."));
    ASSERT_EQ(user.click("Save").page(), "Scheme of Work") << user.lastMessage().text;
    // The second save overwrites the disputed field alone: their topic is still there afterwards.
    EXPECT_THAT(contentOf(0), HasSubstr("Another topic"));
    EXPECT_THAT(contentOf(1), HasSubstr("Songs"));
}

// The user moves the start and changes the topic; another user meanwhile moves the end and changes the topic too.
TEST_F(SchemePageTest, AnEditNamesEveryFieldThatAnotherUserChangedMeanwhileAndASecondSaveStoresTheUsersSpan)
{
    openScheme();
    writeEntry(0, "Counting");
    const Date start = storedDate(term.termStart);
    user.select("Week 1").click("Click to edit the selected entry").type("Topic", "Adding up");
    // The entry runs from day 0 to day 4 of the term. The user makes it day 3 to day 4, while the
    // other user makes it day 0 to day 1.
    user.pickDate("Start Date", addDays(start, 3));
    auto stored = entries().front();
    auto theirs = stored;
    theirs.endDate = dateToText(addDays(start, 1));
    theirs.entryData.front().data.content = "{\\rtf1 Taking away}";
    ASSERT_OK(CSchemeOfWorkEntry::updateSchemeOfWorkEntry(stored, theirs, {}, error));

    const std::string entry =
        " of the Scheme Entry " + toNarrow(stored.entryID) + " was changed by another user meanwhile";
    // Joined field by field, the span would run from day 3 to day 1. So the End Date is reported,
    // though the user did not touch it, together with the Topic, and each has its own sentence in
    // the one message.
    EXPECT_THAT(user.click("Save").lastMessage(),
                isMessage("Saving Scheme Entry Failed",
                          "The End Date" + entry + " to \"" + toNarrow(theirs.endDate) +
                              "\". Nothing is saved: Save again to store what you typed.\nThe Topic" + entry +
                              ". Nothing is saved: Save again to store what you typed."));
    EXPECT_EQ(entries().front().endDate, theirs.endDate);
    EXPECT_EQ(entries().front().startDate, stored.startDate);

    ASSERT_EQ(user.click("Save").page(), "Scheme of Work") << user.lastMessage().text;
    EXPECT_EQ(entries().front().startDate, dateToText(addDays(start, 3)));
    // The user's whole span is stored, day 3 to day 4: the end returns to the one that the editor
    // held, not to theirs.
    EXPECT_EQ(entries().front().endDate, stored.endDate);
    EXPECT_THAT(entries().front().entryData.front().data.content, HasSubstr("Adding up"));
}

// An Administrator gives the class and its course to another instructor between the Instructor's check and his write.
TEST_F(SchemePageTest, AnInstructorsCoverOrEntryIsStoredOnlyWhileHeStillTeachesItsCourse)
{
    signIn(SampleSchool::instructor);
    openScheme();
    // Written while the instructor still teaches the class; the second half of the test edits it.
    writeEntry(0, "Counting");
    ASSERT_THAT(entries(), SizeIs(1));
    const std::string classID = toNarrow(school.classIDs.front());
    const std::string inClass = " WHERE ClassID = '" + classID + "'";
    // The sample's last class supplies another existing instructor. The check below makes sure
    // that it is a different one, as otherwise the class would not change hands.
    const std::string other =
        scalar("SELECT ClassInstructor FROM Class06 WHERE ClassID = '" + toNarrow(school.classIDs.back()) + "'");
    ASSERT_NE(other, scalar("SELECT ClassInstructor FROM Class06" + inClass));
    const auto giveAway = [&] {
        // The course lists are emptied along with the class's instructor, so that no link through
        // a single course is left.
        server.sql("UPDATE Class06 SET ClassInstructor = '" + other + "', Courses = '', StudentCourses = ''" + inClass);
    };
    const auto refusal = [&](const std::string& title) {
        return isMessage(title, "Another user gave the Class " + classID + " or its Course " + mathematics +
                                    " to another instructor meanwhile, and your clearance level does not permit you "
                                    "to write its scheme of work any more. Nothing is saved.");
    };
    // Kept before the class is given away, to give it back between the two halves.
    const Rows kept = server.sql("SELECT ClassInstructor, Courses, StudentCourses FROM Class06" + inClass);

    startNew("Cover").type("Cover", "Mine");
    // The instructor had the right when the editor opened and loses it just before the INSERT, so
    // the right must be tested again with the write.
    beforeTheRequestWith("INSERT INTO SchemeOfWorkCover01", giveAway);
    EXPECT_THAT(user.click("Save").lastMessage(), refusal("Adding Entry Failed"));
    EXPECT_THAT(covers(), IsEmpty());
    EXPECT_EQ(user.text("Cover"), "Mine");

    const auto& row = kept.front();
    // The class and its courses return to the instructor; without this the edit below could be
    // refused for the first change and prove nothing about the second.
    server.sql("UPDATE Class06 SET ClassInstructor = '" + row.at("ClassInstructor") + "', Courses = '" +
               row.at("Courses") + "', StudentCourses = '" + row.at("StudentCourses") + "'" + inClass);
    user.click("Go to previous page").click("Go to previous page");
    user.select("Week 1").click("Click to edit the selected entry").type("Topic", "Counting on");
    beforeTheRequestWith("UPDATE SchemeOfWorkEntry01", giveAway);
    EXPECT_THAT(user.click("Save").lastMessage(), refusal("Saving Scheme Entry Failed"));
    EXPECT_THAT(entries().front().entryData.front().data.content, Not(HasSubstr("Counting on")));
}

// After the lost reply the stored row already holds the user's edit. The next save must recognise
// it as his own, and not report it as another user's change or as a week already taken.
TEST_F(SchemePageTest, AnEditWhoseReplyIsLostIsToldSoAndTheSaveAfterItStoresItOnce)
{
    openScheme();
    startNew("Cover").type("Cover", "Plan").click("Save");
    writeEntry(0, "Counting");
    user.select("Week 1").click("Click to edit the selected entry").type("Topic", "Counting on");
    // Moves the entry to Week 2, so the repeated save meets its own row under the new week.
    pickWeek(1);
    loseTheReplyTo("UPDATE ON SchemeOfWorkEntry01", [&] {
        EXPECT_THAT(user.click("Save").lastMessage(), isMessage("Saving Scheme Entry: No Reply from the Server",
                                                                HasSubstr("press the same button again")));
    });
    ASSERT_EQ(user.click("Save").page(), "Scheme of Work") << user.lastMessage().text;
    EXPECT_EQ(user.notifications().back().title, "Entry Saved");
    EXPECT_THAT(storedWeeks(), ElementsAre(L"Week 2"));
    EXPECT_THAT(entries().front().entryData.front().data.content, HasSubstr("Counting on"));

    user.select("Week 0").click("Click to edit the selected entry").type("Cover", "Plan changed");
    loseTheReplyTo("UPDATE ON SchemeOfWorkCover01", [&] {
        EXPECT_THAT(user.click("Save").lastMessage(),
                    isMessage("Editing Entry: No Reply from the Server", HasSubstr("press the same button again")));
    });
    ASSERT_EQ(user.click("Save").page(), "Scheme of Work") << user.lastMessage().text;
    EXPECT_EQ(user.notifications().back().title, "Cover Saved");
    ASSERT_THAT(covers(), SizeIs(1));
    EXPECT_THAT(covers().front().data.content, HasSubstr("Plan changed"));
}

// The server goes away just after it stored the cover, before the list is read again.
TEST_F(SchemePageTest, ASaveThatWasStoredIsToldSavedWhereTheListCannotBeReadAgain)
{
    openScheme();
    startNew("Cover").type("Cover", "Plan");
    // This request reads the covers for the list, after the write is done. The hook is found by
    // the request's text, so a change to that query has to be made here as well.
    beforeTheRequestWith("SELECT CoverID from SchemeOfWorkCover01", [&] { server.stop(); });
    const auto told = user.click("Save").lastMessage();
    EXPECT_EQ(told.title, "Cover Saved");
    // One message tells both: the save succeeded, and the list could not be refreshed. Reported as
    // a failure, it would lead the user to save again.
    EXPECT_THAT(told.text, AllOf(StartsWith("The cover has been saved successfully to the database!"),
                                 HasSubstr("Trelna cannot reach the server")));
    // The server must be back before `covers` can read.
    server.start();
    ASSERT_THAT(covers(), SizeIs(1));
    EXPECT_EQ(user.page(), "Scheme of Work");
    EXPECT_THAT(user.click("Refresh this page").column("Entry Type"), ElementsAre("Cover"));
}

// The server goes away just after it deleted the entry, before the list is read again.
TEST_F(SchemePageTest, ADeleteThatWasStoredIsToldDeletedWhereTheListCannotBeReadAgain)
{
    openScheme();
    writeEntry(0, "Counting");
    user.select("Week 1").click("Click to delete the selected entry(s)");
    // The list reads the covers whichever kind of row was deleted, so the same request marks the
    // moment after an entry's delete.
    beforeTheRequestWith("SELECT CoverID from SchemeOfWorkCover01", [&] { server.stop(); });
    const auto told = user.click("Yes").lastMessage();
    EXPECT_EQ(told.title, "Entry Deleted");
    EXPECT_THAT(told.text, AllOf(StartsWith("The entry has been deleted successfully!"),
                                 HasSubstr("Trelna cannot reach the server")));
    server.start();
    EXPECT_THAT(entries(), IsEmpty());
    EXPECT_THAT(user.click("Refresh this page").column("Entry Type"), IsEmpty());
}

// The server goes away just after it stored the edit, before the record is read again into the details.
TEST_F(SchemePageTest, AnEditThatWasStoredIsToldSavedWhereTheRecordCannotBeReadAgain)
{
    openScheme();
    startNew("Cover").type("Cover", "Plan").click("Save");
    writeEntry(0, "Counting");
    // The cover and the entry are read from different tables and report in different words, so
    // each has a row here.
    const struct {
        std::string row, field, table, title, text;
    } cases[]{
        {"Week 0", "Cover", "SchemeOfWorkCover01", "Cover Saved", "The cover has been saved successfully"},
        {"Week 1", "Topic", "SchemeOfWorkEntry01", "Entry Saved", "The entry has been saved successfully"},
    };
    for (const auto& edit : cases) {
        SCOPED_TRACE(edit.row);
        user.select(edit.row).click("Click to edit the selected entry").type(edit.field, "Changed");
        // Reads one full record, unlike the list's query in the two tests above. The save is
        // stored and only the read for the details fails.
        beforeTheRequestWith("SELECT * from " + edit.table + " WHERE", [&] { server.stop(); });
        const auto told = user.click("Save").lastMessage();
        EXPECT_EQ(told.title, edit.title);
        EXPECT_THAT(told.text, AllOf(StartsWith(edit.text), HasSubstr("Trelna cannot reach the server")));
        // Started again inside the loop, since the next case has to open its editor from the
        // server.
        server.start();
        EXPECT_EQ(user.page(), "Scheme of Work");
    }
    EXPECT_THAT(covers().front().data.content, HasSubstr("Changed"));
    EXPECT_THAT(entries().front().entryData.front().data.content, HasSubstr("Changed"));
}

TEST_F(SchemePageTest, AnEntryThatAnotherUserDeletedIsToldSoAsItIsSelected)
{
    openScheme();
    writeEntry(0, "Counting");
    // Taken before the row goes, as the message names the entry by its ID.
    const std::wstring entryID = entries().front().entryID;
    server.sql("DELETE FROM SchemeOfWorkEntry01");
    // The list on the page is older than the delete and still shows Week 1; selecting it reads the
    // entry, and there the loss is noticed.
    EXPECT_THAT(user.select("Week 1").lastMessage(),
                isMessage("Reading Entry Failed",
                          "The Scheme Entry " + toNarrow(entryID) +
                              " no longer exists: another user deleted it meanwhile. Refresh the list to see what is "
                              "stored."));
}

// While the question is open, another user changes the entry, or deletes the cover.
TEST_F(SchemePageTest, ADeleteRemovesTheEntryOnlyAsItStoodWhenTheUserWasAsked)
{
    openScheme();
    startNew("Cover").click("Save");
    writeEntry(0, "Counting");
    const auto stored = entries().front();
    // The question now stands for the entry as it was when it was asked, so an answer of Yes
    // covers that version only.
    user.select("Week 1").click("Click to delete the selected entry(s)");
    auto theirs = stored;
    theirs.entryData.front().data.content = "{\\rtf1 Their plan}";
    // Their change is stored between the question and the answer. Deleting now would remove a plan
    // that the user has never seen.
    ASSERT_OK(CSchemeOfWorkEntry::updateSchemeOfWorkEntry(stored, theirs, {}, error));
    EXPECT_THAT(user.click("Yes").lastMessage(),
                isMessage("Deleting Entry Failed",
                          "The Scheme Entry " + toNarrow(stored.entryID) +
                              " was changed by another user while you were asked, so it is kept. Nothing is deleted: "
                              "please look at it again, and delete it then if you still wish to."));
    ASSERT_THAT(entries(), SizeIs(1));
    EXPECT_EQ(entries().front().entryData.front().data.content, theirs.entryData.front().data.content);

    // Asked again, it is deleted, though the reply is lost, and the delete pressed again after it is told so; a cover
    // that another user deleted meanwhile counts as deleted too.
    user.select("Week 1").click("Click to delete the selected entry(s)");
    loseTheReplyTo("DELETE ON SchemeOfWorkEntry01", [&] {
        EXPECT_EQ(user.click("Yes").lastMessage().title, "Deleting Entry: No Reply from the Server");
    });
    EXPECT_THAT(entries(), IsEmpty());
    // The row is still selected, so the delete can be pressed again at once. It finds no entry any
    // more, and that is what the user wanted, so it is told as deleted.
    user.click("Click to delete the selected entry(s)").click("Yes");
    EXPECT_EQ(user.notifications().back().title, "Entry Deleted");
    user.select("Week 0").click("Click to delete the selected entry(s)");
    // The cover goes while the question is open. Unlike a changed entry, a missing one leaves
    // nothing to protect, so the answer ends in success.
    server.sql("DELETE FROM SchemeOfWorkCover01");
    user.click("Yes");
    EXPECT_EQ(user.notifications().back().title, "Entry Deleted");
    EXPECT_THAT(user.column("Entry Type"), IsEmpty());
}

} // namespace
