// What the engine's connection commits of a request that must ask before it commits.

#include "TrelnaSvr/core/engine_connection.h"
#include "TrelnaSvr/core/new_database.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace {

// Collects the rows of a result in memory so that a test can compare them; it has room for any
// number, and a restart drops what it has gathered so far.
class Kept final : public RowSink {
public:
    bool room(std::size_t) override { return true; }
    void take(Row row) override { rows.push_back(std::move(row)); }
    void restart() override { rows.clear(); }

    Rows rows;
};

} // namespace

TEST(EngineConnection, ARequestThatAsksBeforeItCommitsChangesNothingUnlessItIsLetAndIsThenStoppedAtItsLimit)
{
    const auto file = scratchPath(L"asks.tndb");
    std::string error;
    ASSERT_TRUE(createDatabase(file, L"key", L"School", error)) << error;
    EngineConnection connection{[] { return true; }};
    ASSERT_TRUE(connection.open(file, L"key", false, EngineConnection::Statements::clients, error)) << error;
    Kept kept;
    ASSERT_TRUE(connection.execute("CREATE TABLE Marks(Mark text)", kept, error)) << error;

    const struct {
        std::string name;
        std::function<bool(std::string& error)> write;
    } writes[]{
        {"a statement",
         [&](std::string& why) { return connection.execute("INSERT INTO Marks VALUES ('a')", kept, why); }},
        {"a list",
         [&](std::string& why) {
             // Two statements but one commit, so the list as a whole must ask once, not once for
             // each.
             return connection.executeAll({"INSERT INTO Marks VALUES ('b')", "SELECT count(*) AS n FROM Marks"}, kept,
                                          why);
         }},
    };
    std::uint64_t request = 0;
    // The refused round runs first: had it stored anything, the last query would give more than
    // "a,b". It also shows that a stop at the limit doesn't carry over to the requests that
    // follow.
    for (const bool let : {false, true})
        for (const auto& test : writes) {
            SCOPED_TRACE(test.name + (let ? ", let commit" : ", not let"));
            connection.beginRequest(++request);
            int asked = 0;
            // The comma counts the question, then gives the answer: with let false, asked becomes
            // 1 and the commit is refused.
            connection.confirmCommits([&] { return ++asked, let; });
            std::string why;
            EXPECT_EQ(test.write(why), let) << why;
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(connection.stoppedAtLimit(), !let);
            // The callback holds a reference to this pass's asked, so it is taken away before that
            // variable goes out of scope.
            connection.confirmCommits({});
        }
    // Only those let commit are stored; a read asks nothing.
    connection.beginRequest(++request);
    int asked = 0;
    // This one would refuse, so a read that asked would fail as well as be counted.
    connection.confirmCommits([&] { return ++asked, false; });
    // take() only appends, so rows from the list's SELECT could otherwise stand before the one
    // expected here.
    kept.rows.clear();
    ASSERT_TRUE(connection.execute("SELECT group_concat(Mark) AS marks FROM Marks", kept, error)) << error;
    EXPECT_THAT(kept.rows, testing::ElementsAre(Row{{"marks", "a,b"}}));
    EXPECT_EQ(asked, 0);
}
