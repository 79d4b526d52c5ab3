#include "Trelna/tables/common/table.h"
#include "support/server/server_test.h"

namespace {

struct Note {
    std::wstring noteID;
    std::wstring text;
};

const Table<Note> noteTable{"Notes", "01", {key("NoteID", &Note::noteID), optional("Text", &Note::text)}};

class TableInsertTest : public ServerTest {
protected:
    /// The requests that storing the note took, or -1 when it failed.
    int requestsToInsert(const Note& note, const TableSight& sight = {})
    {
        const auto before = requestCount();
        return noteTable.insert(note, error, sight) ? static_cast<int>(requestCount() - before) : -1;
    }

    std::vector<Note> notes;
};

} // namespace

TEST_F(TableInsertTest, CreatesTheTableOnlyWhenItIsNotThereAndReadsItsColumnsOnlyForAValueThatNamesOne)
{
    EXPECT_EQ(requestsToInsert({L"1", L"first"}), 3); // refused for want of a table, which is made, then stored
    EXPECT_EQ(requestsToInsert({L"2", L"second"}), 1);
    EXPECT_EQ(requestsToInsert({L"3", L"TEXT"}), -1);
    EXPECT_EQ(error, L"Value conflict with column Text");
    EXPECT_EQ(requestsToInsert({L"1", L"again"}), -1);
    EXPECT_THAT(error, testing::HasSubstr(L"UNIQUE"));
    EXPECT_EQ(rowCount("Notes01"), 2);

    // An empty table names no columns, so nothing is refused for naming one.
    server.sql("DELETE FROM Notes01");
    EXPECT_EQ(requestsToInsert({L"3", L"Text"}), 2);
    server.sql("DROP TABLE Notes01");
    EXPECT_EQ(requestsToInsert({L"4", L"noteID"}), 3);
    EXPECT_EQ(rowCount("Notes01"), 1);
}

TEST_F(TableInsertTest, AsksNothingThatTheOperationsReadsHaveShown)
{
    TableSight sight;
    ASSERT_OK(noteTable.select({{"NoteID", L"9"}}, notes, sight, error));
    EXPECT_EQ(requestsToInsert({L"1", L"Text"}, sight), 2); // made now, so empty: nothing to refuse
    ASSERT_OK(noteTable.select({{"NoteID", L"9"}}, notes, sight, error));
    EXPECT_EQ(requestsToInsert({L"2", L"Text"}, sight), -1); // there, but no row showed its columns
    EXPECT_EQ(error, L"Value conflict with column Text");

    ASSERT_OK(noteTable.select({{"NoteID", L"1"}}, notes, sight, error));
    EXPECT_EQ(requestsToInsert({L"2", L"noteid"}, sight), -1);
    EXPECT_EQ(error, L"Value conflict with column NoteID");
    EXPECT_EQ(requestsToInsert({L"2", L"second"}, sight), 1);

    Rows rows;
    server.sql("DELETE FROM Notes01");
    ASSERT_OK(noteTable.selectWithLargest("NoteID", rows, sight, error));
    EXPECT_EQ(requestsToInsert({L"3", L"Text"}, sight), 1); // the whole table was read, and had no rows
    EXPECT_EQ(rowCount("Notes01"), 1);
}

TEST_F(TableInsertTest, FindsTheRowWithTheLargestNumberBesideThoseAsked)
{
    for (const auto* id : {L"9", L"10", L"x", L"2"})
        ASSERT_OK(noteTable.insert({id, std::wstring{L"note "} + id}, error));
    Rows rows;
    TableSight sight;
    ASSERT_OK(noteTable.selectWithLargest("NoteID", rows, sight, error));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().at("NoteID"), "10");
    ASSERT_OK(noteTable.selectWithLargest("NoteID", rows, sight, error, Where{{"Text", L"note x"}}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.front().at("NoteID") + rows.back().at("NoteID"), "10x");
    ASSERT_OK(noteTable.selectWithLargest("NoteID", rows, sight, error, Where{{"Text", L"note 10"}}));
    EXPECT_EQ(rows.size(), 1u);
}
