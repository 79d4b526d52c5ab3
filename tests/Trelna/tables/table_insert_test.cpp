#include "note_table.h"
#include "support/server/server_test.h"

namespace {

class TableInsertTest : public ServerTest {
protected:
    /// The requests that storing the note took, or -1 when it failed.
    int requestsToInsert(const Note& note)
    {
        const auto before = requestCount();
        return noteTable.insert(note, error) ? static_cast<int>(requestCount() - before) : -1;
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
