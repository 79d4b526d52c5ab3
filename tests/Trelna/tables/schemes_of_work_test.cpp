/*
 * Checks how templates, weekly entries and covers of schemes of work are stored, listed, edited
 * and deleted on a test server. Entries and covers lie under a term, a class and a course, which
 * the fixture stores first, and its helpers insert a record and hand it back with its new key.
 * Edits pass the record as it was read along with the changed one, so that changes of other users
 * can be told apart. Several tests hook a rival change in just before a write, to show that
 * clashes are caught then and not only beforehand.
 */
#include "Trelna/tables/schemes_of_work.h"
#include "parents_fixture.h"
#include "platform/system/text.h"
#include "support/server/server_test.h"

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;

namespace {

using Templates = CSchemeOfWorkTemplate;
using Entries = CSchemeOfWorkEntry;
using Covers = CSchemeOfWorkCover;

class SchemesOfWorkTest : public ServerTest {
protected:
    // The parents that the sample item names must exist before an entry or a cover is stored under
    // them. The term T2 gets the dates 12-Jan-2026 to 03-Apr-2026.
    SchemesOfWorkTest() { storeParents({L"T2"}, {L"C7"}, {L"MUŠ"}); }

    // With an empty key passed, the insert makes one and writes it over "stale", so callers must
    // use the returned entry. It checks with EXPECT because the fatal ASSERT macros work only in
    // functions that return void.
    Entries::weekEntry insertedEntry(const SchemeItem& item, const std::wstring& week)
    {
        Entries::weekEntry entry{item, L"stale", L"03-Feb-2020", L"07-Feb-2020", week, {{L"ř", L"d", content}}};
        EXPECT_TRUE(Entries::insertSchemeOfWorkEntry(entry, {}, error)) << error;
        return entry;
    }

    Covers::schemeOfWorkCover insertedCover(const SchemeItem& item)
    {
        Covers::schemeOfWorkCover cover{item, L"stale", content};
        EXPECT_TRUE(Covers::insertSchemeOfWorkCover(cover, {}, error)) << error;
        return cover;
    }

    const SchemeItem music{{L"ann", L"created", L"ann", L"created"}, L"2020", L"T2", L"P1", L"S1", L"C7", L"MUŠ", L"A"};
    // Everything but the edit stamp is empty here. An update given this item must therefore leave
    // the year, the parents and the creation stamp as stored, or the comparison after it fails.
    const SchemeItem onlyEditStamp{{.modifiedBy = L"bob", .dateModified = L"modified"}};
    // The content is bytes, not text: the lone byte E9 is not valid UTF-8 and must survive storing
    // unchanged.
    const SchemeContent content{L"RTF", "{\\'e9 \xe9}"};
    const Templates::schemeOfWorkTemplate weekly{L"Ann's", L"Týdenní", L"t", L"td", {{L"ř", L"d"}, {L"b", L""}}};
    std::vector<int> progress;
    // Appends to the shared list, which is not cleared in between, so a test that passes it to two
    // calls would see the steps of both.
    const Progress record = [this](int percent) { progress.push_back(percent); };
};

} // namespace

TEST_F(SchemesOfWorkTest, TemplatesAreStoredOnceUnderTheNameGiven)
{
    // Filled beforehand, so that the comparison shows the read resets it. A template that is not
    // stored reads as an empty one, without an error.
    auto read = weekly;
    ASSERT_OK(Templates::readSchemeOfWorkTemplate(weekly.templateID, read, error));
    EXPECT_EQ(read, Templates::schemeOfWorkTemplate{});

    // The name passed in is the key, not the templateID inside the template. Names that differ
    // only in case are two templates, and an empty name is accepted but stores nothing, hence two
    // names below.
    for (const auto* name : {L"ann's", L"Ann's", L""})
        ASSERT_OK(Templates::insertSchemeOfWorkTemplate(name, weekly, error));
    EXPECT_FAILS_WITH(Templates::insertSchemeOfWorkTemplate(L"Ann's", {}, error), L"UNIQUE");

    std::vector<std::wstring> names;
    ASSERT_OK(Templates::readSchemeOfWorkTemplateIds(names, error));
    EXPECT_THAT(names, ElementsAre(L"ann's", L"Ann's"));
    Presence presence = Presence::absent;
    ASSERT_OK(Templates::probeSchemeOfWorkTemplate(L"Ann's", presence, error));
    EXPECT_EQ(presence, Presence::present);
    ASSERT_OK(Templates::readSchemeOfWorkTemplate(L"Ann's", read, error));
    EXPECT_EQ(read, weekly);
}

TEST_F(SchemesOfWorkTest, AnEditedEntryKeepsItsPlaceAndCreationStamp)
{
    auto expected = insertedEntry(music, L"Week 3");
    EXPECT_THAT(toNarrow(expected.entryID), MatchesRegex("SCHENT-[0-9A-F]{8}-[0-9A-F]"));

    // The edit carries no entry data, and that is written: the stored fields become empty, while
    // the empty place and creation stamp of the item are ignored.
    const Entries::weekEntry edit{onlyEditStamp, expected.entryID, L"10-Feb-2020", L"14-Feb-2020", L"Week 4"};
    ASSERT_OK(Entries::updateSchemeOfWorkEntry(expected, edit, record, error));
    // Seven equal steps, rounded down: two of seven are 28.57 percent, reported as 28.
    EXPECT_THAT(progress, ElementsAre(14, 28, 42, 57, 71, 85, 100));

    expected = {music, edit.entryID, edit.startDate, edit.endDate, edit.weekNumber};
    expected.modifiedBy = L"bob";
    expected.dateModified = L"modified";
    Entries::weekEntry read;
    ASSERT_OK(Entries::readSchemeOfWorkEntry(edit.entryID, read, error));
    EXPECT_EQ(read, expected);

    ASSERT_OK(Entries::deleteSchemeOfWorkEntry(edit.entryID, error));
    EXPECT_FAILS_WITH(Entries::readSchemeOfWorkEntry(edit.entryID, read, error),
                      L"The Scheme Entry " + edit.entryID + L" no longer exists: another user deleted it meanwhile");
}

TEST_F(SchemesOfWorkTest, AnEditedCoverKeepsItsPlaceAndCreationStamp)
{
    auto expected = insertedCover(music);
    EXPECT_THAT(toNarrow(expected.coverID), MatchesRegex("SCHCVR-[0-9A-F]{8}-[0-9A-F]"));

    // The update needs the cover as it was before the edit, so it is copied before the data is
    // changed.
    const auto stored = expected;
    expected.data = {L"Text", "plain"};
    ASSERT_OK(Covers::updateSchemeOfWorkCover(stored, {onlyEditStamp, expected.coverID, expected.data}, record, error));
    EXPECT_THAT(progress, ElementsAre(25, 50, 75, 100));

    expected.modifiedBy = L"bob";
    expected.dateModified = L"modified";
    Covers::schemeOfWorkCover read;
    ASSERT_OK(Covers::readSchemeOfWorkCover(expected.coverID, read, error));
    EXPECT_EQ(read, expected);

    ASSERT_OK(Covers::deleteSchemeOfWorkCover(expected.coverID, error));
    EXPECT_FAILS_WITH(Covers::readSchemeOfWorkCover(expected.coverID, read, error),
                      L"The Scheme Cover " + expected.coverID +
                          L" no longer exists: another user deleted it meanwhile");
}

TEST_F(SchemesOfWorkTest, AnEntryAndACoverSentAgainUnderTheirEditorsKeysAreStoredOnceAndAreNoOthersToThemselves)
{
    // Keys made before the first insert let a record be sent twice and still be one record.
    const std::wstring entryID = Entries::makeEntryId(), coverID = Covers::makeCoverId();
    EXPECT_THAT(toNarrow(entryID), MatchesRegex("SCHENT-[0-9A-F]{8}-[0-9A-F]"));
    EXPECT_THAT(toNarrow(coverID), MatchesRegex("SCHCVR-[0-9A-F]{8}-[0-9A-F]"));
    Entries::weekEntry entry{music, L"stale", L"03-Feb-2020", L"07-Feb-2020", L"Week 3", {{L"ř", L"d", content}}};
    Covers::schemeOfWorkCover cover{music, L"stale", content};
    // The second round sends other texts under the same keys. It must overwrite the first, so that
    // each list below holds one record with the texts of "second".
    for (const auto& text : {"first"s, "second"s}) {
        entry.entryData.front().data.content = cover.data.content = text;
        entry.weekNumber = L"Week " + toWide(text);
        entry.modifiedBy = cover.modifiedBy = toWide(text);
        ASSERT_OK(Entries::insertSchemeOfWorkEntry(entry, entryID, error));
        ASSERT_OK(Covers::insertSchemeOfWorkCover(cover, coverID, error));
        EXPECT_EQ(entry.entryID, entryID);
        EXPECT_EQ(cover.coverID, coverID);
    }
    std::vector<Entries::weekEntry> entries;
    ASSERT_OK(Entries::readSchemeOfWorkEntryList(L"T2", L"C7", L"MUŠ", entries, error));
    EXPECT_THAT(entries, ElementsAre(entry));
    std::vector<Covers::schemeOfWorkCover> covers;
    ASSERT_OK(Covers::readSchemeOfWorkCoverList(L"T2", L"C7", L"MUŠ", covers, error));
    EXPECT_THAT(covers, ElementsAre(cover));

    bool exists = true;
    // The last argument names a record to leave out of the search. With the cover's own key
    // nothing else is found; with a foreign or an empty key the cover itself counts.
    for (const auto& [besides, expected] : {std::pair{coverID, false}, {L"SCHCVR-OTHER"s, true}, {L""s, true}}) {
        ASSERT_OK(Covers::hasSchemeOfWorkCover(L"T2", L"C7", L"MUŠ", exists, error, besides));
        EXPECT_EQ(exists, expected) << toNarrow(besides);
    }
    for (const auto& [besides, expected] : {std::pair{entryID, false}, {L"SCHENT-OTHER"s, true}, {L""s, true}}) {
        ASSERT_OK(Entries::hasSchemeOfWorkEntryOfWeek(L"T2", L"C7", L"MUŠ", L"Week second", exists, error, besides));
        EXPECT_EQ(exists, expected) << toNarrow(besides);
    }
}

TEST_F(SchemesOfWorkTest, ASchemeTakesOneCoverAndOneEntryForEachWeekAsTheyAreStored)
{
    const auto first = insertedEntry(music, L"Week 3");
    const auto cover = insertedCover(music);
    // The year is no part of what makes two covers clash: one for 2021 is refused as well, since
    // term, class and course are the same.
    auto ofAnotherYear = music;
    ofAnotherYear.year = L"2021";
    const std::wstring entryText = L"An entry with these parameters already exists for the selected week";
    const std::wstring coverText = L"A cover with these parameters already exists";

    Entries::weekEntry entry{music, L"", L"03-Feb-2020", L"07-Feb-2020", L"Week 3", {}}, theirEntry;
    const std::wstring entryID = Entries::makeEntryId();
    // The refused insert also hands back the stored entry that is in the way, so a caller can show
    // it.
    EXPECT_FAILS_WITH(Entries::insertSchemeOfWorkEntry(entry, entryID, error, &theirEntry), entryText);
    EXPECT_EQ(theirEntry, first);
    Covers::schemeOfWorkCover another{ofAnotherYear, L"", content}, theirCover;
    EXPECT_FAILS_WITH(Covers::insertSchemeOfWorkCover(another, {}, error, &theirCover), coverText);
    EXPECT_EQ(theirCover, cover);
    EXPECT_EQ(rowCount("SchemeOfWorkEntry01"), 1);
    EXPECT_EQ(rowCount("SchemeOfWorkCover01"), 1);

    // Another week is no clash, nor is the entry itself sent again; but moved into a week that is taken, it stays.
    entry.weekNumber = L"Week 3 - Week 4";
    ASSERT_OK(Entries::insertSchemeOfWorkEntry(entry, entryID, error));
    ASSERT_OK(Entries::insertSchemeOfWorkEntry(entry, entryID, error));
    entry.weekNumber = L"Week 3";
    // Sending an entry again under its key is checked for its week too: Week 3 belongs to the
    // first entry, so the stored week must stay as it was.
    EXPECT_FAILS_WITH(Entries::insertSchemeOfWorkEntry(entry, entryID, error), entryText);
    Entries::weekEntry stored;
    ASSERT_OK(Entries::readSchemeOfWorkEntry(entryID, stored, error));
    EXPECT_EQ(stored.weekNumber, L"Week 3 - Week 4");
    auto ofAnotherCourse = music;
    ofAnotherCourse.courseID = L"C";
    // The other course has to exist before a cover can be stored under it. The helper then checks
    // that the same term and class with another course do not clash.
    storeParents({}, {}, {L"C"});
    insertedCover(ofAnotherCourse);
}

TEST_F(SchemesOfWorkTest, AreListedByTermClassAndCourse)
{
    std::vector<Entries::weekEntry> entries;
    ASSERT_OK(Entries::readSchemeOfWorkEntryList(L"T2", L"C7", L"MUŠ", entries, error));
    EXPECT_THAT(entries, IsEmpty());

    const auto twoWeeks = insertedEntry(music, L"Week 3 - Week 4");
    const auto oneWeek = insertedEntry(music, L"Week 3");
    const auto cover = insertedCover(music);
    // Stores three decoys, each lacking one of term, class and course but matching in the other
    // two. A list that left one of these out of its condition would return a decoy.
    for (const auto part : {&SchemeItem::termID, &SchemeItem::classID, &SchemeItem::courseID}) {
        auto other = music;
        (other.*part).clear();
        insertedEntry(other, L"Week 3");
        insertedCover(other);
    }

    ASSERT_OK(Entries::readSchemeOfWorkEntryList(L"T2", L"C7", L"MUŠ", entries, error));
    EXPECT_THAT(entries, ElementsAre(twoWeeks, oneWeek));
    ASSERT_OK(Entries::readSchemeOfWorkEntriesOfWeek(L"T2", L"C7", L"MUŠ", L"Week 3", entries, error));
    // Weeks are compared as whole texts, so the entry for "Week 3 - Week 4" is not among those of
    // "Week 3".
    EXPECT_THAT(entries, ElementsAre(oneWeek));

    std::vector<Covers::schemeOfWorkCover> covers;
    ASSERT_OK(Covers::readSchemeOfWorkCoverList(L"T2", L"C7", L"MUŠ", covers, error));
    EXPECT_THAT(covers, ElementsAre(cover));
    // An empty course gives an empty list, even though the loop has stored a cover with that term
    // and class and no course.
    ASSERT_OK(Covers::readSchemeOfWorkCoverList(L"T2", L"C7", L"", covers, error));
    EXPECT_THAT(covers, IsEmpty());
}

TEST_F(SchemesOfWorkTest, ListsKeysAndTellsWhatExistsWithoutReadingTheTexts)
{
    bool exists = true;
    std::vector<std::wstring> coverIDs{L"stale"};
    std::vector<Entries::weekEntry> keys;
    // The flag starts as true, so the answer false must have been written by the call.
    ASSERT_OK(Covers::hasSchemeOfWorkCover(L"T2", L"C7", L"MUŠ", exists, error));
    EXPECT_FALSE(exists) << "no table yet";
    ASSERT_OK(Covers::readSchemeOfWorkCoverIds(L"T2", L"C7", L"MUŠ", coverIDs, error));
    EXPECT_THAT(coverIDs, IsEmpty());

    const auto twoWeeks = insertedEntry(music, L"Week 3 - Week 4");
    const auto oneWeek = insertedEntry(music, L"Week 3");
    const auto cover = insertedCover(music);
    ASSERT_OK(Entries::readSchemeOfWorkEntryKeys(L"T2", L"C7", L"MUŠ", keys, error));
    // Stops the test if the size is wrong, as the lines below index the second element.
    ASSERT_THAT(keys, testing::SizeIs(2));
    EXPECT_EQ(keys[1].entryID, oneWeek.entryID);
    EXPECT_EQ(keys[1].weekNumber, L"Week 3");
    EXPECT_EQ(keys[1].startDate, L"03-Feb-2020");
    // The keys come with week and dates, but the entry data stays unread, although this entry has
    // some stored.
    EXPECT_THAT(keys[1].entryData, IsEmpty());
    ASSERT_OK(Covers::readSchemeOfWorkCoverIds(L"T2", L"C7", L"MUŠ", coverIDs, error));
    EXPECT_THAT(coverIDs, ElementsAre(cover.coverID));

    for (const auto& [week, expected] : {std::pair{L"Week 3", true}, {L"Week 4", false}, {L"", false}}) {
        ASSERT_OK(Entries::hasSchemeOfWorkEntryOfWeek(L"T2", L"C7", L"MUŠ", week, exists, error));
        EXPECT_EQ(exists, expected) << toNarrow(week);
    }
    ASSERT_OK(Covers::hasSchemeOfWorkCover(L"T2", L"C7", L"MUŠ", exists, error));
    EXPECT_TRUE(exists);
    ASSERT_OK(Covers::hasSchemeOfWorkCover(L"T2", L"C8", L"MUŠ", exists, error));
    EXPECT_FALSE(exists);

    std::vector<Entries::weekEntry> entries;
    // The entries come back in the order asked for, not that of storing, and a key that matches
    // nothing is skipped without an error.
    ASSERT_OK(Entries::readSchemeOfWorkEntries({oneWeek.entryID, L"SCHENT-NONE", twoWeeks.entryID}, entries, error));
    EXPECT_THAT(entries, ElementsAre(oneWeek, twoWeeks));
}

TEST_F(SchemesOfWorkTest, HaveTheirStoredForm)
{
    ASSERT_OK(Templates::insertSchemeOfWorkTemplate(weekly.templateID, weekly, error));
    insertedEntry(music, L"Week 3");
    insertedCover(music);

    EXPECT_EQ(createTextOf("SchemeOfWorkTemplate01"),
              "CREATE TABLE SchemeOfWorkTemplate01(TemplateID text primary key not null, "
              "TemplateDescription text not null, Title text not null, TitleDescription text not null, "
              "FieldsList text not null, Other1 text, Other2 text, Other3 text, Other4 text, Other5 text, "
              "Other6 text, Other7 text, Other8 text)");
    // The columns that entries and covers share, to be put after the name of the key column. The
    // tail below closes the definition.
    const std::string head = " text primary key not null, Year text not null, TermID text not null, "
                             "ProgrammeID text not null, StreamID text not null, ClassID text not null, "
                             "CourseID text, TemplateID text, ";
    const std::string tail = "CreatedBy text not null, DateCreated text not null, ModifiedBy text not null, "
                             "DateModified text not null, Other1 text, Other2 text, Other3 text, Other4 text, "
                             "Other5 text)";
    EXPECT_EQ(createTextOf("SchemeOfWorkEntry01"),
              "CREATE TABLE SchemeOfWorkEntry01(EntryID" + head +
                  "StartDate text, EndDate text, WeekNumber text, EntryData text, " + tail);
    EXPECT_EQ(createTextOf("SchemeOfWorkCover01"),
              "CREATE TABLE SchemeOfWorkCover01(CoverID" + head + "CoverData text, " + tail);

    // The s suffix keeps the zero bytes, at which a plain literal would end. The type is stored
    // with two bytes for each character, 3 being its length, and the content as its 8 raw bytes.
    const auto storedContent = "0 0 3 R\0T\0F\0 8 {\\'e9 \xe9}"s;
    // The 2 counts the fields. The letter ř is U+0159, stored low byte first as 59 01, each text
    // follows its length, and the final 0 is the empty text of the second field.
    EXPECT_EQ(archiveOf("SELECT FieldsList FROM SchemeOfWorkTemplate01"), "0 0 2 0 0 0 1 \x59\x01 1 d\0 1 b\0 0 "s);
    EXPECT_EQ(archiveOf("SELECT EntryData FROM SchemeOfWorkEntry01"), "0 0 1 0 0 0 1 \x59\x01 1 d\0 "s + storedContent);
    EXPECT_EQ(archiveOf("SELECT CoverData FROM SchemeOfWorkCover01"), storedContent);
}

// An edit may move an entry onto another week, alone or while another user stores an entry of that week.
TEST_F(SchemesOfWorkTest, AnEntryMovedOntoAWeekThatTheSchemeHasIsNotStored)
{
    const auto third = insertedEntry(music, L"Week 3");
    const auto first = insertedEntry(music, L"Week 1");
    const auto moved = [&](const std::wstring& week) {
        auto edited = first;
        edited.weekNumber = week;
        edited.startDate = edited.endDate = L"01-Mar-2020";
        return edited;
    };
    Entries::weekEntry theirs;
    // Week 3 is taken by the third week's entry before the edit begins, and that entry is handed
    // back through the last argument.
    EXPECT_FAILS_WITH(Entries::updateSchemeOfWorkEntry(first, moved(L"Week 3"), {}, error, nullptr, &theirs),
                      Entries::weekTaken);
    EXPECT_EQ(theirs, third);

    // The rival entry for Week 4 arrives just before the update is handled. A look at the weeks
    // made earlier would find Week 4 free, so that alone could not prevent two entries for one
    // week.
    beforeTheRequestWith("UPDATE SchemeOfWorkEntry01", [&] {
        std::wstring reason;
        Entries::weekEntry fourth{music, L"", L"24-Feb-2020", L"28-Feb-2020", L"Week 4", {}};
        ASSERT_TRUE(Entries::insertSchemeOfWorkEntry(fourth, {}, reason)) << reason;
    });
    EXPECT_FAILS_WITH(Entries::updateSchemeOfWorkEntry(first, moved(L"Week 4"), {}, error), Entries::weekTaken);
    Entries::weekEntry stored;
    ASSERT_OK(Entries::readSchemeOfWorkEntry(first.entryID, stored, error));
    EXPECT_EQ(stored, first);

    // Another week is stored; so is the entry's own week, and the same entry sent again.
    for (const auto* week : {L"Week 5", L"Week 5", L"Week 1"}) {
        // Each round edits from the entry as just read. The second Week 5 changes nothing and must
        // not clash with itself, and Week 1 is free again because this entry left it.
        ASSERT_OK(Entries::updateSchemeOfWorkEntry(stored, moved(week), {}, error));
        ASSERT_OK(Entries::readSchemeOfWorkEntry(first.entryID, stored, error));
        EXPECT_EQ(stored.weekNumber, week);
    }
}

// The start that one user moves and the end that another moves meanwhile are one span, which is refused whole.
TEST_F(SchemesOfWorkTest, AnEditedSpanIsWrittenWholeAndNeverMergedWithAnotherUsersSpan)
{
    const auto stored = insertedEntry(music, L"Week 1");
    // From 03-Feb to 07-Feb, one user moves the start to 06-Feb and the other the end to 04-Feb.
    // Merged field by field, the span would end before it starts.
    auto mine = stored, theirs = stored;
    mine.startDate = L"06-Feb-2020";
    theirs.endDate = L"04-Feb-2020";
    ASSERT_OK(Entries::updateSchemeOfWorkEntry(stored, theirs, {}, error));
    EditClash<Entries::weekEntry> clash;
    EXPECT_FAILS_WITH(Entries::updateSchemeOfWorkEntry(stored, mine, {}, error, &clash), L"changed by another user");
    // Start, end and week are reported as one field, although the other user changed only the end.
    ASSERT_THAT(clash.fields, ElementsAre(FormField{"StartDate", "EndDate", "WeekNumber"}));
    EXPECT_EQ(clash.stored.endDate, L"04-Feb-2020");
    Entries::weekEntry read;
    ASSERT_OK(Entries::readSchemeOfWorkEntry(stored.entryID, read, error));
    EXPECT_EQ(read.startDate, stored.startDate);

    // Knowing theirs, a second Save writes the user's span; their change of the fields alone stays.
    theirs = read;
    theirs.entryData.front().data.content = "theirs";
    ASSERT_OK(Entries::updateSchemeOfWorkEntry(read, theirs, {}, error));
    // The base is the entry as the clash reported it, older than the other user's new content.
    // This user's content equals that base, so it counts as unchanged and is not written over
    // theirs.
    ASSERT_OK(Entries::updateSchemeOfWorkEntry(clash.stored, mine, {}, error));
    ASSERT_OK(Entries::readSchemeOfWorkEntry(stored.entryID, read, error));
    EXPECT_EQ(std::tie(read.startDate, read.endDate), std::tie(mine.startDate, mine.endDate));
    EXPECT_EQ(read.entryData.front().data.content, "theirs");
}

// A span is kept within its term as the editor read it, and its week counted from the term's first day.
TEST_F(SchemesOfWorkTest, AnEntryIsStoredOnlyWhileItsTermHasTheDatesThatItsSpanWasKeptWithin)
{
    CTerm::term term;
    ASSERT_OK(CTerm::readTerm(L"T2", term, error));
    const Parents within{Entries::termOfSpan(term)};
    // The dates of this entry lie in 2020, outside the term, and it is stored all the same: no
    // term is passed along with it, so none is checked.
    const auto stored = insertedEntry(music, L"Week 1");
    auto changed = term;
    changed.termEnd = L"20-Feb-2026";
    // The term is shortened just before the insert. The new span, 02-Mar to 06-Mar, fits the end
    // that was read, 03-Apr, but not the end now stored, 20-Feb.
    beforeTheRequestWith("INSERT INTO SchemeOfWorkEntry01",
                         [&] { server.sql("UPDATE Term03 SET TermEnd = '20-Feb-2026' WHERE TermID = 'T2'"); });
    Entries::weekEntry entry{music, L"", L"02-Mar-2026", L"06-Mar-2026", L"Week 8", {}};
    EXPECT_FAILS_WITH(Entries::insertSchemeOfWorkEntry(entry, {}, error, nullptr, within), Entries::termChanged(L"T2"));
    EXPECT_EQ(rowCount("SchemeOfWorkEntry01"), 1);

    auto edited = stored;
    edited.weekNumber = L"Week 2";
    // An edit is refused for the same reason, as it still passes the old dates of the term.
    EXPECT_FAILS_WITH(Entries::updateSchemeOfWorkEntry(stored, edited, {}, error, nullptr, nullptr, within),
                      Entries::termChanged(L"T2"));
    // With the dates that the term has now, the same edit goes through: what counts is that the
    // dates passed match the stored ones.
    ASSERT_OK(
        Entries::updateSchemeOfWorkEntry(stored, edited, {}, error, nullptr, nullptr, {Entries::termOfSpan(changed)}));
}
