// A change of a row is made to what the row holds when it is written, so that another client's write in between stays.

#include "Trelna/core/executor.h"
#include "note_table.h"
#include "platform/system/text.h"
#include "support/server/server_test.h"

#include <algorithm>

namespace {

/// A record whose columns different people write: two texts, and the stamp of whoever saved last.
struct Card {
    std::wstring cardID;
    std::wstring front;
    std::wstring back;
    std::wstring savedBy;
};

const Table<Card> cardTable{"Cards",
                            "01",
                            {key("CardID", &Card::cardID), optional("Front", &Card::front),
                             optional("Back", &Card::back), optional("SavedBy", &Card::savedBy)}};

class ChangedAsStoredTest : public ServerTest {
protected:
    void SetUp() override
    {
        server.sql("CREATE TABLE Notes01 (NoteID text primary key not null, Text text)");
        server.sql("INSERT INTO Notes01 VALUES ('list', 'Dvořák 😀'), ('other', 'O''Neil')");
    }

    /// Adds a line to the note's text as it is stored.
    bool addLine(const std::wstring& line, const std::vector<RowsOf>& uses = {}, std::vector<int>* counts = nullptr)
    {
        const auto append = [&](const Row& stored, ColumnValues& values, std::wstring& refusal) {
            const std::wstring text = valueOf(stored, "Text");
            if (text.find(line) != std::wstring::npos)
                return fail(refusal, line + L" is there already");
            values = {{"Text", text + L"\n" + line}};
            return true;
        };
        return noteTable.changeAsStored(L"list", {"Text"}, append, L"The list no longer exists", error, uses, counts);
    }

    /// As another client, just before each of the next so many updates of the note goes out.
    void beforeEachUpdate(int times, const std::function<void(int time)>& write)
    {
        setBeforeSending([=, this, done = 0](const std::vector<std::string>& statements) mutable {
            if (done < times &&
                std::ranges::any_of(statements, [](const auto& sql) { return sql.starts_with("UPDATE Notes01"); }))
                write(done++);
        });
    }
};

TEST_F(ChangedAsStoredTest, KeepsWhatAnotherClientWroteBetweenTheReadAndTheWrite)
{
    beforeEachUpdate(2, [&](int time) {
        server.sql("UPDATE Notes01 SET Text = Text || char(10) || 'theirs " + std::to_string(time) + "'");
    });
    ASSERT_OK(addLine(L"mine"));
    EXPECT_EQ(scalar("SELECT Text FROM Notes01 WHERE NoteID = 'list'"), "Dvořák 😀\ntheirs 0\ntheirs 1\nmine");
    EXPECT_EQ(scalar("SELECT Text FROM Notes01 WHERE NoteID = 'other'"), "O'Neil\ntheirs 0\ntheirs 1");

    // The change is made anew to what is stored, which may refuse it.
    beforeEachUpdate(1, [&](int) { server.sql("UPDATE Notes01 SET Text = 'mine too' WHERE NoteID = 'list'"); });
    EXPECT_FAILS_WITH(addLine(L"mine too"), L"mine too is there already");
    EXPECT_EQ(scalar("SELECT Text FROM Notes01 WHERE NoteID = 'list'"), "mine too");
}

TEST_F(ChangedAsStoredTest, TellsARowThatWentAndGivesUpOnOneThatKeepsChanging)
{
    beforeEachUpdate(1, [&](int) { server.sql("DELETE FROM Notes01 WHERE NoteID = 'list'"); });
    EXPECT_FAILS_WITH(addLine(L"mine"), L"The list no longer exists");
    EXPECT_EQ(rowCount("Notes01"), 1);

    server.sql("INSERT INTO Notes01 VALUES ('list', NULL)");
    beforeEachUpdate(100, [&](int time) {
        server.sql("UPDATE Notes01 SET Text = '" + std::to_string(time) + "' WHERE NoteID = 'list'");
    });
    EXPECT_FAILS_WITH(addLine(L"mine"), L"Other users changed it while it was being saved. Please try again.");
    EXPECT_EQ(scalar("SELECT Text FROM Notes01 WHERE NoteID = 'list'"), "4");
}

TEST_F(ChangedAsStoredTest, WritesNothingWhileAUseHasRows)
{
    const RowsOf uses{&noteTable, {{"NoteID", L"other"}}};
    std::vector<int> counts;
    ASSERT_OK(addLine(L"mine", {uses}, &counts));
    EXPECT_EQ(counts, std::vector<int>{1});
    EXPECT_EQ(scalar("SELECT Text FROM Notes01 WHERE NoteID = 'list'"), "Dvořák 😀");

    server.sql("DELETE FROM Notes01 WHERE NoteID = 'other'");
    ASSERT_OK(addLine(L"mine", {uses}, &counts));
    EXPECT_EQ(counts, std::vector<int>{0});
    EXPECT_EQ(scalar("SELECT Text FROM Notes01 WHERE NoteID = 'list'"), "Dvořák 😀\nmine");
}

/// What a change names anew is what the row does not name as it is written, and not as it was read before.
TEST_F(ChangedAsStoredTest, AChangeUnderWhatItNamesAnewChecksItAsTheRowIsWritten)
{
    server.sql("INSERT INTO Notes01 VALUES ('x', NULL)");
    server.sql("UPDATE Notes01 SET Text = 'x' WHERE NoteID = 'list'");
    const auto nameBoth = [&](const Row& stored, ColumnValues& values, Parents& parents, std::wstring&) {
        const auto named = split(valueOf(stored, "Text"), L'\n');
        for (const wchar_t* noteID : {L"x", L"other"})
            if (!std::ranges::count(named, noteID))
                parents.push_back({&noteTable, noteID, L"The Note " + std::wstring{noteID}});
        values = {{"Text", L"x\nother"}};
        return true;
    };
    // Another client takes x off the list and deletes it after the list was read.
    beforeEachUpdate(1, [&](int) {
        server.sql("UPDATE Notes01 SET Text = '' WHERE NoteID = 'list'");
        server.sql("DELETE FROM Notes01 WHERE NoteID = 'x'");
    });
    EXPECT_FAILS_WITH(noteTable.changeAsStoredUnder(L"list", {"Text"}, nameBoth, L"The list no longer exists", error),
                      L"The Note x no longer exists");
    EXPECT_EQ(scalar("SELECT Text FROM Notes01 WHERE NoteID = 'list'"), "");
}

/// Writes made of several rows go out in one transaction only while every row that they were made of is as it was read.
TEST_F(ChangedAsStoredTest, WritesMadeOfRowsAsReadAreMadeAnewWhereOneOfThemChanges)
{
    int rounds = 0;
    const auto joinAll = [&](WritesAsRead& writes, std::wstring& refusal) {
        ++rounds;
        std::vector<Note> notes;
        if (!noteTable.selectKept(Where::except({"NoteID", L"list"}), notes, writes, refusal))
            return false;
        std::wstring text = L"list";
        for (const auto& note : notes)
            text += L"|" + note.text;
        return noteTable.updatingAll({{L"list", text}}, {"Text"}, writes.statements, refusal);
    };
    const auto list = [&] { return scalar("SELECT Text FROM Notes01 WHERE NoteID = 'list'"); };

    beforeEachUpdate(2, [&](int time) {
        server.sql(time == 0 ? "UPDATE Notes01 SET Text = 'theirs' WHERE NoteID = 'other'"
                             : "INSERT INTO Notes01 VALUES ('new', 'added')");
    });
    ASSERT_OK(writeAsRead(joinAll, error));
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(list(), "list|theirs|added");

    beforeEachUpdate(100, [&](int time) {
        server.sql("UPDATE Notes01 SET Text = '" + std::to_string(time) + "' WHERE NoteID = 'other'");
    });
    EXPECT_FAILS_WITH(writeAsRead(joinAll, error),
                      L"Other users changed it while it was being saved. Please try again.");
    EXPECT_EQ(list(), "list|theirs|added");
}

/// A form that was opened before another user's save writes only what its own user changed.
TEST_F(ChangedAsStoredTest, AnEditWritesOnlyWhatItsUserChangedAndRefusesWhereAnotherChangedTheSame)
{
    const Card opened{L"C1", L"Dvořák", L"O'Neil", L"ann"};
    ASSERT_OK(cardTable.insert(opened, error));
    const auto save = [&](Card edited) {
        edited.savedBy = L"bob";
        return cardTable.saveChanges(opened, edited, {"Front", "Back"}, {"SavedBy"}, L"The Card C1 no longer exists",
                                     L"Another user changed the Card C1 meanwhile", error);
    };
    const auto stored = [&] { return scalar("SELECT Front || '|' || Back || '|' || SavedBy FROM Cards01"); };

    server.sql("UPDATE Cards01 SET Back = 'theirs', SavedBy = 'cy'");
    ASSERT_OK(save({L"C1", L"mine", L"O'Neil"}));
    EXPECT_EQ(stored(), "mine|theirs|bob");

    // The same column changed by both: refused, unless to the same text.
    EXPECT_FAILS_WITH(save({L"C1", L"Dvořák", L"mine"}), L"Another user changed the Card C1 meanwhile");
    EXPECT_EQ(stored(), "mine|theirs|bob");
    ASSERT_OK(save({L"C1", L"mine", L"O'Neil"}));

    // Nothing changed writes nothing, but still tells a card that has gone.
    server.sql("UPDATE Cards01 SET SavedBy = 'cy'");
    ASSERT_OK(save(opened));
    EXPECT_EQ(stored(), "mine|theirs|cy");
    server.sql("DELETE FROM Cards01");
    EXPECT_FAILS_WITH(save(opened), L"The Card C1 no longer exists");
    EXPECT_FAILS_WITH(save({L"C1", L"mine", L"O'Neil"}), L"The Card C1 no longer exists");
    EXPECT_EQ(rowCount("Cards01"), 0);
}

/// Where a list takes two columns, a form's edit of it is one change, and a Save of nothing still tells who saved last.
TEST_F(ChangedAsStoredTest, AnEditByFieldsTakesAListOfColumnsWholeAndStampsASaveOfNothing)
{
    const Card opened{L"C1", L"Dvořák", L"O'Neil", L"ann"};
    ASSERT_OK(cardTable.insert(opened, error));
    const auto save = [&](Card edited) {
        edited.savedBy = L"bob";
        return cardTable.saveFieldChanges(opened, edited, {{"Front", "Back"}}, {"SavedBy"},
                                          L"The Card C1 no longer exists",
                                          L"Another user changed the Card C1 meanwhile", error);
    };
    const auto stored = [&] { return scalar("SELECT Front || '|' || Back || '|' || SavedBy FROM Cards01"); };

    // Another client's change of one column of the list meets this one's change of the other.
    server.sql("UPDATE Cards01 SET Back = 'theirs', SavedBy = 'cy'");
    EXPECT_FAILS_WITH(save({L"C1", L"mine", L"O'Neil"}), L"Another user changed the Card C1 meanwhile");
    EXPECT_EQ(stored(), "Dvořák|theirs|cy");

    // A list left as it opened keeps theirs, and the stamp says who saved.
    ASSERT_OK(save(opened));
    EXPECT_EQ(stored(), "Dvořák|theirs|bob");
    server.sql("UPDATE Cards01 SET Back = 'O''Neil'");
    ASSERT_OK(save({L"C1", L"mine", L"O'Neil"}));
    EXPECT_EQ(stored(), "mine|O'Neil|bob");

    server.sql("DELETE FROM Cards01");
    EXPECT_FAILS_WITH(save(opened), L"The Card C1 no longer exists");
    EXPECT_EQ(rowCount("Cards01"), 0);
}

/// A refused edit tells which of its fields another client changed, and gives the card as stored: taken as the one the
/// form opened with, it lets a second Save write the user's values, while what else the other client wrote stays.
TEST_F(ChangedAsStoredTest, ARefusedEditTellsTheFieldsThatClashedAndTheCardAsStored)
{
    const Card opened{L"C1", L"Dvořák", L"O'Neil", L"ann"};
    ASSERT_OK(cardTable.insert(opened, error));
    EditClash<Card> clash{{{"stale"}}, {}};
    const auto save = [&](const Card& from, Card edited) {
        edited.savedBy = L"bob";
        return cardTable.saveFieldChanges(from, edited, {{"Front"}, {"Back"}}, {"SavedBy"},
                                          L"The Card C1 no longer exists",
                                          L"Another user changed the Card C1 meanwhile", error, {}, &clash);
    };
    const auto stored = [&] { return scalar("SELECT Front || '|' || Back || '|' || SavedBy FROM Cards01"); };

    // The front changed here; there, the front and the back. The card given back holds their front, but the back as
    // this form opened with it, which its user left alone: a second Save keeps their back.
    server.sql("UPDATE Cards01 SET Front = 'theirs', Back = 'theirs', SavedBy = 'cy'");
    const Card typed{L"C1", L"mine", L"O'Neil"};
    EXPECT_FAILS_WITH(save(opened, typed), L"Another user changed the Card C1 meanwhile");
    EXPECT_EQ(clash.fields, (std::vector<FormField>{{"Front"}}));
    EXPECT_EQ(toNarrow(clash.stored.cardID + L"|" + clash.stored.front + L"|" + clash.stored.back), "C1|theirs|O'Neil");
    EXPECT_EQ(stored(), "theirs|theirs|cy");

    ASSERT_OK(save(clash.stored, typed));
    EXPECT_TRUE(clash.fields.empty());
    EXPECT_EQ(stored(), "mine|theirs|bob");

    // A card that has gone is no clash.
    clash.fields = {{"stale"}};
    server.sql("DELETE FROM Cards01");
    EXPECT_FAILS_WITH(save(opened, typed), L"The Card C1 no longer exists");
    EXPECT_TRUE(clash.fields.empty());
}

} // namespace
