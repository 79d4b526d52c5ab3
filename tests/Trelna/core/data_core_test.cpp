/*
 * Exercises the client's data layer against a real local server: the connection, the building of
 * statements, and files stored as blobs. Calls return false and fill an error text when they fail,
 * and the tests check that text together with what is left in the tables. The connection is shared
 * by the whole process and carries one exchange at a time. A lost one is reopened by the next
 * exchange, but one closed by disconnectFromServer is not.
 */
#include "Trelna/core/blob_store.h"
#include "Trelna/core/executor.h"
#include "Trelna/core/statements.h"
#include "local_server/peer.h"
#include "platform/system/keep_alive.h"
#include "platform/system/text.h"
#include "support/eventually.h"
#include "support/scratch.h"
#include "support/server/server_test.h"

#include <atomic>
#include <thread>

using namespace std::string_literals;
using testing::ElementsAre;

namespace {

class DataCoreTest : public ServerTest {
protected:
    // The primary key is what makes the database refuse a second row with the same PupilID.
    DataCoreTest() { server.sql("CREATE TABLE Pupils(PupilID text primary key, Stream, Notes)"); }

    // Gives the identifiers in the order in which the rows came back, so the expected lists depend
    // on that order too. A failed query is reported here, and the helper then goes on with
    // whatever rows held before.
    std::vector<std::string> idsOf(const Where& where)
    {
        EXPECT_TRUE(executeQuery(rows, reason, buildSelectSql("Pupils", where, {"PupilID"}))) << reason;
        std::vector<std::string> ids;
        for (const Row& row : rows)
            ids.push_back(row.at("PupilID"));
        return ids;
    }

    // Gives the file's content, or the error text in its place, so that one comparison covers both
    // outcomes.
    std::string fetched(const std::wstring& prefix, const std::wstring& keyFile)
    {
        const auto target = scratchPath(L"fetched");
        return getBlobToFile(prefix, keyFile, target, error) ? contentsOf(target) : toNarrow(error);
    }

    Rows rows;
    std::string reason;
};

} // namespace

TEST_F(DataCoreTest, AnExchangeReopensALostConnectionButNotAClosedOne)
{
    ASSERT_TRUE(executeSql(rows, reason, "SELECT 1 AS n"));
    EXPECT_TRUE(isConnectionVerified());

    // Closed by the server between requests, as one that makes room for another's.
    server.state().server->close();
    // The client has to have noticed the loss first; only then does the next statement show that a
    // connection is reopened.
    EXPECT_TRUE(eventually([] { return !isConnected(); }));
    EXPECT_TRUE(executeSql(rows, reason, "SELECT 1 AS n")) << reason;

    server.stop();
    EXPECT_FALSE(executeSql(rows, reason, "SELECT 2 AS n"));
    EXPECT_EQ(reason, "Trelna cannot reach the server at 127.0.0.1:" + std::to_string(server.clientSettings().port) +
                          ": it does not answer. Please check that Trelna Server is running on that computer and "
                          "that this computer is connected to the school's network, then try again.");
    // A failed exchange leaves the rows of the one before untouched, so callers have to go by the
    // return value and not by the rows.
    EXPECT_THAT(rows, ElementsAre(Row{{"n", "1"}}));
    EXPECT_FALSE(isConnected());

    server.start();
    ASSERT_TRUE(executeSql(rows, reason, "SELECT 3 AS n")) << reason;
    EXPECT_THAT(rows, ElementsAre(Row{{"n", "3"}}));

    // Closing on purpose differs from losing the connection: the server is up, yet no new
    // connection is made.
    disconnectFromServer();
    EXPECT_FALSE(executeSql(rows, reason, "SELECT 4"));
    EXPECT_EQ(reason, "Not connected to server");
}

// What a member of staff reads when the server has no room for the computer's connection, and that a later try
// connects once there is room.
TEST(ServerConnectionTest, ARefusalAtEitherConnectionLimitSaysThatTheServerClosedTheConnection)
{
    using Params = libtov::tovnet::tcp::server::server_params;
    // All connections come from one address, so a limit of 2 in total and a limit of 2 for each
    // address both refuse the third.
    for (const Params& limit : {Params{.connection_limit = 2}, Params{.address_connection_limit = 2}}) {
        LocalServer server{{.network = limit}};
        // Held by pointer so that this connection can be dropped before the end of the round to
        // make room.
        auto first = std::make_unique<Peer>(server.clientSettings());
        const Peer second{server.clientSettings()};
        std::string error;
        EXPECT_FALSE(connectToServer(server.clientSettings(), error));
        EXPECT_EQ(error, "The server at 127.0.0.1:" + std::to_string(server.clientSettings().port) +
                             " closed the connection before Trelna could use it: it may have too many connections "
                             "just now, or be stopping. Please try again in a moment.");

        first.reset();
        // The server notices the dropped peer in its own time, so the first tries may still be
        // refused.
        EXPECT_TRUE(eventually([&] { return reconnectToServer(error); })) << error;
        disconnectFromServer();
    }
}

TEST_F(DataCoreTest, NoSecondExchangeStartsWhileOneWaits)
{
    // The server's threads call the same hook, and stay in it until the client's wait has had its turn.
    static const auto clientThread = std::this_thread::get_id();
    // Static variables can be used by the hook without a capture.
    static std::atomic<bool> tried;
    static std::string nestedError;
    // Static values outlive the test, so a repeated run has to start from false again.
    tried = false;
    setKeepAlive([] {
        if (std::this_thread::get_id() == clientThread && !tried) {
            // Runs while the outer SELECT waits for its reply, and has to be refused at once
            // without disturbing it.
            EXPECT_FALSE(executeStatement(nestedError, "DROP TABLE Pupils"));
            tried = true;
            // The flag is set before the notice goes out, since a thread that wakes and still
            // finds false goes on waiting.
            tried.notify_all();
        }
        // Returns at once when the flag is set, so only the server's threads are held here, which
        // keeps the reply back until the nested statement has been tried.
        tried.wait(false);
        return true;
    });
    EXPECT_TRUE(executeSql(rows, reason, "SELECT 1 AS n")) << reason;
    // The hook is taken out before the next request, so that it cannot act on that one or on later
    // tests.
    setKeepAlive(nullptr);

    EXPECT_THAT(rows, ElementsAre(Row{{"n", "1"}}));
    EXPECT_EQ(nestedError, "Another request is still under way");
    // Nothing was ever inserted; what counts is that the table can still be counted after the
    // refused DROP.
    EXPECT_EQ(rowCount("Pupils"), 0);
}

TEST_F(DataCoreTest, ValuesAreOnlyEverValues)
{
    // Put into a statement as it stands, its first quote would end the text and the OR would make
    // the condition true for every row.
    const std::wstring sly = L"O'Dvořák' OR '1'='1";
    ASSERT_TRUE(insertRows(reason, "Pupils", {{"Z", "Blue", ""}, {toNarrow(sly), "Red", "',"}, {"A", "Blue", "x"}}));

    EXPECT_THAT(idsOf({}), ElementsAre("Z", toNarrow(sly), "A"));
    EXPECT_THAT(idsOf({{"PupilID", sly}}), ElementsAre(toNarrow(sly)));
    // An empty value is a condition like any other: Z and A are both Blue, but only Z has empty
    // notes. With skippingEmpty that condition is dropped, and both are found.
    EXPECT_THAT(idsOf({{"Stream", L"Blue"}, {"Notes", L""}}), ElementsAre("Z"));
    EXPECT_THAT(idsOf(Where::skippingEmpty({{"Stream", L"Blue"}, {"Notes", L""}})), ElementsAre("Z", "A"));
    // The first part finds the sly name by Red and A by its note x; the second keeps only A and Z,
    // which leaves A.
    EXPECT_THAT(idsOf(Where::anyOf({{"Stream", L"Red"}, {"Notes", L"x"}}) && Where::in("PupilID", {L"A", L"Z"})),
                ElementsAre("A"));
    // An empty list matches no row; it must not be taken for a missing condition, which would
    // match them all.
    EXPECT_THAT(idsOf(Where::in("PupilID", {})), ElementsAre());

    ASSERT_TRUE(updateColumns(reason, "Pupils", {"PupilID", sly}, {{"Stream", L"'"}, {"Notes", sly}}));
    EXPECT_THAT(idsOf({{"Stream", L"'"}, {"Notes", sly}}), ElementsAre(toNarrow(sly)));
    ASSERT_TRUE(deleteRow(reason, "Pupils", {"PupilID", sly}));
    EXPECT_THAT(idsOf({}), ElementsAre("Z", "A"));

    EXPECT_FALSE(insertRow(reason, "Pupils", {"A", "", ""}));
    EXPECT_THAT(reason, testing::HasSubstr("UNIQUE"));
}

TEST_F(DataCoreTest, AValueThatNamesAColumnIsRefused)
{
    ASSERT_TRUE(insertRow(reason, "Pupils", {"A", "Blue", ""}));
    // Both values match a column name once case is ignored. The message names one of them, Notes,
    // spelled as in the table.
    EXPECT_FALSE(insertRow(reason, "Pupils", {"B", "stream", "NOTES"}));
    EXPECT_EQ(reason, "Value conflict with column Notes");
    // The value in a condition is held to the same rule as an inserted one.
    EXPECT_FALSE(deleteRow(reason, "Pupils", {"PupilID", L"pupilid"}));
    EXPECT_EQ(reason, "Value conflict with column PupilID");
}

TEST_F(DataCoreTest, AnUpdateOfManyRowsChangesThoseAndNoOthers)
{
    std::vector<std::vector<std::string>> pupils{{"Other", "Red", ""}};
    std::vector<RowUpdate> updates;
    for (int number = 0; number < 1200; ++number) {
        pupils.push_back({std::to_string(number), "Blue", ""});
        updates.push_back({{"PupilID", std::to_wstring(number)}, {{"Stream", L"S" + std::to_wstring(number)}}});
    }
    ASSERT_TRUE(insertRows(reason, "Pupils", pupils)) << reason;
    EXPECT_TRUE(updateRows(reason, "Pupils", updates)) << reason;
    // An empty key is still a condition. It fits no row, which is no error; treated as missing, it
    // would turn every Stream into Nobody's.
    EXPECT_TRUE(updateRows(reason, "Pupils", {{{"PupilID", L""}, {{"Stream", L"Nobody's"}}}})) << reason;

    // Row 7 has to hold S7, row 1199 S1199: each row got its own value, not just some value.
    EXPECT_EQ(scalar("SELECT count(*) FROM Pupils WHERE Stream = 'S' || PupilID"), "1200");
    EXPECT_THAT(idsOf({{"Stream", L"Red"}}), ElementsAre("Other"));
}

TEST_F(DataCoreTest, AStatementMayCarryMegabytes)
{
    const std::string attachment(5'000'000, 'x');
    ASSERT_TRUE(insertRow(reason, "Pupils", {"A", "Blue", attachment})) << reason;
    EXPECT_EQ(scalar("SELECT length(Notes) FROM Pupils"), "5000000");
}

TEST_F(DataCoreTest, FilesAreStoredReplacedAndRemoved)
{
    ASSERT_OK(createBlobTable(error));
    // The key drops the folder, whichever slash separates it, and the last extension only, and
    // doubles the quote: the prefix stud gives stud$O''Dvořák.1.
    const std::wstring keyFile = L"C:\\photos/O'Dvořák.1.jpg";
    ASSERT_OK(putFileAsBlob(L"stud", keyFile, scratchFile(L"first", "first"), error));
    // Replaces the first content with three bytes, among them a zero and 0xFF, so nothing on the
    // way may stop at a zero or treat the content as text. The s suffix keeps the bytes after the
    // zero.
    ASSERT_OK(putFileAsBlob(L"stud", keyFile, scratchFile(L"ř", "a\0\xFF"s), error));
    EXPECT_EQ(fetched(L"stud", keyFile), "a\0\xFF"s);
    EXPECT_EQ(scalar("SELECT key FROM blobs"), "stud$O''Dvořák.1");
    EXPECT_EQ(fetched(L"instr", L"x.jpg"), "No such database entry: instr$x");

    ASSERT_OK(deleteBlob(L"stud", keyFile, error));
    EXPECT_EQ(rowCount("blobs"), 0);

    // An empty file and a missing one both mean that there is nothing to store, so putting either
    // removes the entry. The first put of each round makes sure that there is one to remove.
    for (const auto& nothing : {scratchFile(L"empty", ""), scratchPath(L"absent")}) {
        ASSERT_OK(putFileAsBlob(L"stud", keyFile, scratchPath(L"first"), error));
        ASSERT_OK(putFileAsBlob(L"stud", keyFile, nothing, error));
        EXPECT_EQ(rowCount("blobs"), 0);
    }
}

TEST_F(DataCoreTest, AFileLargerThanTheServerStoresIsRefusedByTheClientBeforeItIsSentAndByTheServer)
{
    ASSERT_OK(createBlobTable(error));
    const std::string refusal = "The file is too large to store: at most 99 MB";
    // The limit counts decimal megabytes: 99 * 1,000,000 = 99,000,000 bytes. It is inclusive: one
    // byte more is refused, exactly this many are stored.
    const std::size_t largest = largestFileMegabytes * 1'000'000;
    const auto before = connectionTraffic();
    EXPECT_FALSE(putBlob("stud$scan", std::string(largest + 1, 's'), reason));
    EXPECT_EQ(reason, refusal);
    // Not a byte went out: the client refuses by the size alone.
    EXPECT_EQ(connectionTraffic().out, before.out);

    // However short the message that carries it.
    Peer other{server.clientSettings()};
    EXPECT_EQ(
        other.exchangeBlob(sqlMode::putBlob, {.blobKey = "stud$scan", .blobValue = std::string(largest + 1, 's')}),
        (CDbwire{.error = refusal, .blobKey = "stud$scan"}));
    EXPECT_EQ(rowCount("blobs"), 0);

    EXPECT_EQ(other.exchangeBlob(sqlMode::putBlob, {.blobKey = "stud$scan", .blobValue = std::string(largest, 's')}),
              (CDbwire{.success = true, .blobKey = "stud$scan"}));
    std::string value;
    ASSERT_TRUE(getBlob(value, reason, "stud$scan")) << reason;
    // Compared inside EXPECT_TRUE, so that a failure does not print 99 million characters.
    EXPECT_TRUE(value == std::string(largest, 's'));
}

TEST_F(DataCoreTest, AFileThatCannotBeReadOrWrittenIsAnErrorAndKeepsTheEntry)
{
    ASSERT_OK(createBlobTable(error));
    ASSERT_OK(putFileAsBlob(L"sch", L"logo", scratchFile(L"logo", "logo"), error));
    // The empty name gives the scratch folder itself, which is there but cannot be read as a file.
    // Unlike a missing file, this is an error and does not remove the entry.
    EXPECT_FAILS_WITH(putFileAsBlob(L"sch", L"logo", scratchPath(L""), error), L"Error opening source file");
    // This Linux device can be opened but fails each write as if the disk were full.
    EXPECT_FAILS_WITH(getBlobToFile(L"sch", L"logo", "/dev/full", error), L"Error opening destination file");
    EXPECT_EQ(fetched(L"sch", L"logo"), "logo");
}
