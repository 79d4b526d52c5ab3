// A delete whose uses only the client can count is made only while the rows that it counted are as it read them.

#include "note_table.h"
#include "support/server/server_test.h"

namespace {

class RowsAsReadTest : public ServerTest {
protected:
    int othersThan(const Rows& read)
    {
        const RowsOf others = noteTable.rowsOtherThan(read, {"NoteID", "Text"});
        int count = -1;
        require(others.table->count(others.where, count, error), error);
        return count;
    }
};

/// Texts that an unwary comparison takes for others, or for one another: none, quoted, beyond ASCII, or whose
/// values run together alike.
TEST_F(RowsAsReadTest, AreThoseStoredOrChangedSinceByTheTextsThatTheyHold)
{
    server.sql("CREATE TABLE Notes01 (NoteID text primary key not null, Text text)");
    server.sql("INSERT INTO Notes01 VALUES ('ab', 'c'), ('none', NULL), ('empty', ''), ('Dvořák 😀', 'O''Neil')");
    Rows read;
    ASSERT_OK(noteTable.selectRows({}, read, error));
    EXPECT_EQ(othersThan(read), 0);
    EXPECT_EQ(othersThan({}), 4);

    server.sql("INSERT INTO Notes01 VALUES ('a', 'bc')");
    EXPECT_EQ(othersThan(read), 1);
    server.sql("UPDATE Notes01 SET Text = 'O''Neill' WHERE Text = 'O''Neil'");
    EXPECT_EQ(othersThan(read), 2);
    server.sql("DELETE FROM Notes01 WHERE NoteID IN ('ab', 'none')"); // a row that has gone is no other
    EXPECT_EQ(othersThan(read), 2);
}

} // namespace
