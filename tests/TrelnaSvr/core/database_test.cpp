/*
 * Runs CDatabase on an encrypted file of its own, from creation through single statements, lists
 * and blobs to requests that take turns on the engine process. The fixture creates and opens the
 * file before each of its tests, and its helpers share opened and error with the test bodies.
 * Requests run in the name of a claim that must outlive them, so a test resets the database before
 * claims with turns still to give back go. Comparing engine process ids tells a statement stopped
 * within its engine from one whose engine was killed.
 */
#include "TrelnaSvr/core/database.h"
#include "TrelnaSvr/core/engine_process.h"
#include "TrelnaSvr/core/new_database.h"
#include "platform/system/files.h"
#include "platform/system/text.h"
#include "processes/processes.h"
#include "support/eventually.h"
#include "support/hostile_sql.h"
#include "support/own_time.h"
#include "support/scratch.h"
#include "support/stuck_engine.h"

#include <gmock/gmock.h>
#include <sqlcipher/sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <future>
#include <list>
#include <optional>
#include <thread>

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class DatabaseTest : public testing::Test {
protected:
    // The school's name has an apostrophe and letters outside Latin-1, the password an apostrophe
    // and the file name a letter outside ASCII, so each test also depends on their quoting and
    // conversion.
    void SetUp() override
    {
        ASSERT_TRUE(createDatabase(file, password, L"St. Mary's Łódź", error)) << error;
        database = open(file, password);
        ASSERT_TRUE(opened) << error;
    }

    // The callback reads keepGoing at each call, so a test can replace it while the database is
    // open. When the result is assigned to database, the new file is opened first and the old
    // object destroyed after that.
    std::unique_ptr<CDatabase> open(const std::filesystem::path& path, const std::wstring& key)
    {
        return CDatabase::Open(
            path, key, [this] { return keepGoing(); }, opened, error);
    }

    // Uses EXPECT, as ASSERT cannot stand in a function that returns a value: a failure is
    // recorded and the test goes on with the rows it got.
    Rows query(const std::string& sql)
    {
        Rows rows;
        EXPECT_TRUE(database->Query(sql, rows, error)) << sql << ": " << error;
        return rows;
    }

    // Clears the shared error first, so that the text returned comes from this statement and is
    // not left over from an earlier one.
    std::string errorOf(const std::string& sql)
    {
        Rows rows;
        error.clear();
        EXPECT_FALSE(database->Query(sql, rows, error)) << sql;
        return error;
    }

    const std::filesystem::path file = scratchPath(L"škola.tndb");
    const std::wstring password = L"it's secret";
    std::function<bool()> keepGoing = [] { return true; };
    // Declared after keepGoing and so destroyed before it, since the callback given to Open reads
    // keepGoing through this.
    std::unique_ptr<CDatabase> database;
    bool opened = false;
    std::string error;
};

} // namespace

TEST_F(DatabaseTest, ANewFileIsEncryptedAndOpensInTheSqlcipherProgram)
{
    // A plain SQLite file would show the table's name in the text of its schema.
    EXPECT_THAT(contentsOf(file), testing::Not(HasSubstr("School04")));
    const auto script = scratchFile(L"script", "PRAGMA key = 'it''s secret'; PRAGMA kdf_iter = 4000;\n"
                                               "SELECT Version FROM TrelnaDBVersion;\n"
                                               "SELECT sql FROM sqlite_master WHERE name = 'School04';\n");
    EXPECT_EQ(outputOf("sqlcipher " + file.native() + " < " + script.native()),
              "1.2.0.0\nCREATE TABLE School04(SchoolID text primary key not null, Email text, Website text, "
              "Address text, PostalAd text, Phone1 text, Phone2 text, Streams text, Programmes text, SchoolInfo1 text, "
              "SchoolInfo2 text, SchoolInfo3 text, SchoolInfo4 text, SchoolInfo5 text, SchoolInfo6 text, "
              "SchoolInfo7 text, SchoolInfo8 text)\n");
    EXPECT_THAT(query("SELECT SchoolID, Email FROM School04"),
                ElementsAre(Row{{"SchoolID", "St. Mary's Łódź"}, {"Email", ""}}));
}

TEST_F(DatabaseTest, AFailedOpenSaysWhyAndLeavesNothingOpen)
{
    const std::tuple<std::filesystem::path, std::wstring, std::string> cases[] = {
        {file, L"wrong", "not a database"},
        {file, L"", "not a database"},
        {file.parent_path(), password, "File not found"},
        {scratchPath(L"absent"), password, "File not found: "},
    };
    for (const auto& [path, key, expected] : cases) {
        // A failed open still returns an object, which takes the place of the one before. It must
        // answer with an error of its own instead of reaching a file opened earlier.
        database = open(path, key);
        EXPECT_FALSE(opened);
        EXPECT_THAT(error, HasSubstr(expected));
        EXPECT_EQ(errorOf("SELECT 1"), "Database not open");
    }
}

TEST_F(DatabaseTest, AFailedCreationLeavesNothingOfItsOwn)
{
    EXPECT_FALSE(createDatabase(file, password, L"Another", error));
    EXPECT_EQ(error, "Table TrelnaDBVersion already exists");
    EXPECT_EQ(query("SELECT * FROM TrelnaDBVersion").size(), 1u);

    // With this table gone, the next creation gets past its first step and meets School04, which
    // is still there. Only School04 may remain, so the TrelnaDBVersion made on the way has to be
    // undone.
    query("DROP TABLE TrelnaDBVersion");
    EXPECT_FALSE(createDatabase(file, password, L"Another", error));
    EXPECT_THAT(query("SELECT name FROM sqlite_master WHERE type = 'table'"), ElementsAre(Row{{"name", "School04"}}));

    // A disk that fills up after the first table.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    // Lowers the soft limit only: a process without privileges could not raise a lowered hard
    // limit again.
    const rlimit small{4096, before.rlim_max};
    // A write past the limit raises SIGXFSZ, which ends a process by default. Ignored, it lets the
    // write fail with an error that can be reported. A child process inherits both the limit and
    // the ignored signal.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool created = createDatabase(scratchPath(L"full.tndb"), password, L"Another", error);
    // Restored before the checks, as the limit holds for whatever file this process writes, even
    // its own output if that goes to a file.
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_FALSE(created);
    EXPECT_FALSE(exists(scratchPath(L"full.tndb")));
}

TEST_F(DatabaseTest, RunsOneStatementAloneAndReadsEveryValueAsText)
{
    // Of two columns with the same name the first one counts, so x is 1.5 and not 2. NULL reads as
    // an empty text.
    EXPECT_THAT(query("SELECT 1.5 AS x, 2 AS x, NULL AS a; -- and a comment"),
                ElementsAre(Row{{"a", ""}, {"x", "1.5"}}));
    EXPECT_EQ(errorOf("SELECT 1.5 AS x; DROP TABLE School04"),
              "Not authorized: each text holds one statement, with nothing after it but blanks and comments");
    EXPECT_EQ(query("SELECT * FROM School04").size(), 1u);
    EXPECT_THAT(query("-- nothing"), ElementsAre());
    EXPECT_EQ(errorOf("SELECT * FROM Absent"), "No such table: Absent");

    keepGoing = [] { return false; };
    EXPECT_EQ(errorOf("SELECT 1"), "Operation aborted");
}

TEST_F(DatabaseTest, StoresLatin1AsSingleBytesAndLosesNoOtherCharacter)
{
    // The é is stored as the one byte E9, while the ř, which Latin-1 lacks, still comes back
    // whole. Bytes C3 A9 in a text are read as two Latin-1 characters, although they would be a
    // single é in UTF-8.
    EXPECT_THAT(query("SELECT hex('José') AS stored, 'Dvořák' AS name, CAST(x'C3A9' AS text) AS old"),
                ElementsAre(Row{{"stored", "4A6F73E9"}, {"name", "Dvořák"}, {"old", "Ã©"}}));
}

TEST_F(DatabaseTest, StatementsCannotReachBeyondTheTables)
{
    const std::string other = scratchPath(L"other.db");
    // The texts are matched without their first letter, which may be a capital or not.
    for (const std::string& sql :
         {"ATTACH '" + other + "' AS other KEY ''", "PRAGMA rekey = 'mine'"s, "PRAGMA synchronous = OFF"s, "BEGIN"s,
          "SAVEPOINT s"s, "SELECT FTS3_tokenizer('simple')"s, "SELECT sqlcipher_export('main')"s})
        EXPECT_THAT(errorOf(sql), HasSubstr("ot authorized"));
    EXPECT_FALSE(isRegularFile(other));

    // Had the rekey gone through, the old password would no longer open the file.
    database = open(file, password);
    EXPECT_TRUE(opened) << error;
}

TEST_F(DatabaseTest, ALockedFileIsTriedSixTimesAndAListLeavesNothing)
{
    // Another program that is in the middle of a write keeps the server from writing.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    const auto exec = [&](const char* sql) { return sqlite3_exec(other, sql, nullptr, nullptr, nullptr); };
    // The key and its settings must come before the first access to the file. Their result is not
    // checked here: with a wrong one, the BEGIN IMMEDIATE below would fail.
    exec("PRAGMA key = 'it''s secret'; PRAGMA cipher_compatibility = 2; PRAGMA kdf_iter = 4000;");
    // BEGIN IMMEDIATE takes the write lock at once, and the transaction stays open until the
    // ROLLBACK below.
    ASSERT_EQ(exec("BEGIN IMMEDIATE; UPDATE School04 SET Email = 'other';"), SQLITE_OK);

    int asked = 0;
    // Counts the calls and answers true each time, so only the number of tries ends the statement.
    keepGoing = [&] { return ++asked > 0; };
    EXPECT_EQ(errorOf("DELETE FROM School04"), "Database is locked");
    EXPECT_EQ(asked, 6) << "once as it starts and before each of the five waits";
    Rows rows;
    EXPECT_FALSE(database->ExecuteAll({"UPDATE School04 SET Email = 'x'", "DELETE FROM School04"}, rows, error));
    EXPECT_EQ(error, "Database is locked");

    exec("ROLLBACK;");
    sqlite3_close(other);
    // Neither the list's UPDATE nor the other program's, which was rolled back, may show here.
    EXPECT_THAT(query("SELECT count(*) AS n, Email FROM School04"), ElementsAre(Row{{"n", "1"}, {"Email", ""}}));
}

TEST_F(DatabaseTest, TheTimeLimitIsThatOfTheWholeList)
{
    // Each takes a small part of the limit, and all of them together far more than it.
    query("CREATE TABLE filler(x text)");
    query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) INSERT INTO filler SELECT i "
          "FROM n");
    // Joins the 150 rows with themselves twice, so each run counts 150 * 150 * 150 = 3,375,000
    // combinations, and a hundred runs 337,500,000.
    const std::string slow = "SELECT count(*) AS n FROM filler a, filler b, filler c";
    database->limitStatementTime(std::chrono::seconds{1});
    const int engine = database->engineProcessId();
    Rows rows;
    EXPECT_TRUE(database->ExecuteAll({slow}, rows, error)) << error;
    EXPECT_FALSE(database->ExecuteAll(std::vector<std::string>(100, slow), rows, error));
    EXPECT_EQ(error, "The statement ran longer than 1 second and was stopped");
    EXPECT_EQ(database->engineProcessId(), engine) << "the watch stops it, not the kill of its engine";
}

TEST_F(DatabaseTest, AResultWithoutEndFailsWhereverItGrows)
{
    // On the size, however slowly this build reaches it.
    database->limitStatementTime(std::chrono::minutes{2});
    const std::string endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) ";
    // Three ways to grow: rows of a million characters each, the same rows held back by a sort
    // that must read them all before it gives the first, and short rows without number.
    for (const char* select : {"SELECT printf('%1000000d', i) FROM n",
                               "SELECT printf('%1000000d', i) FROM n ORDER BY -i", "SELECT i FROM n"})
        EXPECT_EQ(errorOf(endless + select), "The result is too large");
    EXPECT_EQ(errorOf("SELECT randomblob(300000000)"), "String or blob too big");
    // The bound is on size and leaves room for ordinary long results: 50,000 short rows still come
    // through.
    EXPECT_EQ(query(endless + "SELECT i FROM n LIMIT 50000").size(), 50'000u);
}

TEST_F(DatabaseTest, WhileClosingAnEndlessWriteFailsWholeAndAShortOneGoesThrough)
{
    query("CREATE TABLE Marks(Mark text)");
    const int engine = database->engineProcessId();
    database->abortLongStatements();
    // Only 999 rows qualify, but the recursion behind them has no end, so the statement has rows
    // written and still runs when it is stopped. The last check finds only the row 'short', so
    // those rows were undone.
    EXPECT_EQ(errorOf("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                      "INSERT INTO Marks SELECT i FROM n WHERE i < 1000"),
              "Operation aborted");
    EXPECT_EQ(database->engineProcessId(), engine) << "the watch stops it, not the kill of its engine";
    query("INSERT INTO Marks VALUES ('short')");
    EXPECT_THAT(query("SELECT * FROM Marks"), ElementsAre(Row{{"Mark", "short"}}));
}

TEST_F(DatabaseTest, ARequestThatFindsTheEngineFreeRunsAtOnceOnTheThreadThatWorksForItsClaimAndOthersOnTheEngines)
{
    Turns::Claim claim{"127.0.0.2"};
    // Only the first case may run on the calling thread: the second does not work for the claim,
    // and in the third the engine has to be replaced first.
    const struct {
        bool onBehalf;
        bool engineGone; ///< Killed since the last request: the engine's thread reaps it and opens the next
        bool here;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string{test.onBehalf ? "on behalf" : "elsewhere"} + (test.engineGone ? ", engine gone" : ""));
        if (test.engineGone) {
            const pid_t engine = database->engineProcessId();
            ASSERT_TRUE(signalOwn(engine, SIGKILL));
            // Waits for the process to end, as a signal sent is not yet an engine gone, and the
            // request might still find it running.
            ASSERT_TRUE(eventually([engine] { return hasEnded(engine); }));
        }
        // Shared with the request, which may still be returning when this thread goes on.
        const auto ran = std::make_shared<std::promise<std::thread::id>>();
        auto where = ran->get_future();
        {
            std::optional<Turns::OnBehalfOf> party;
            // Held in an optional so that only some cases work on the claim's behalf. It ends with
            // the block, before the next case and before the claim.
            if (test.onBehalf)
                party.emplace(claim);
            database->runInTurn(claim, std::chrono::steady_clock::now(), [this, ran](CDatabase::Turn turn) {
                Rows rows;
                EXPECT_EQ(turn, CDatabase::Turn::held);
                EXPECT_TRUE(database->Query("SELECT 1 AS one", rows, error)) << error;
                ran->set_value(std::this_thread::get_id());
            });
            if (test.here) {
                // A wait of zero seconds succeeds only if the request has already run, that is,
                // within the call to runInTurn.
                EXPECT_EQ(where.wait_for(std::chrono::seconds{0}), std::future_status::ready) << "before it returned";
            }
        }
        EXPECT_EQ(where.get() == std::this_thread::get_id(), test.here);
    }
    // A request gives its turn back in its claim's name, which must outlive it: closed now, the database waits for
    // that while the claim is still here.
    database.reset();
}

TEST_F(DatabaseTest, ARequestNotRunAsItsTurnComesIsChargedToNobodyAndLeavesANewAddressNew)
{
    using Clock = std::chrono::steady_clock;
    const TurnOrder& order = *database->turnOrder();
    // Makes a request that does nothing but report the turn it was given. It owns a share of the
    // promise, which therefore lasts as long as the request does.
    const auto told = [](std::shared_ptr<std::promise<CDatabase::Turn>> turn) {
        return [turn](CDatabase::Turn given) { turn->set_value(given); };
    };

    // Its client has gone as its turn comes, while another address's request held the engine.
    {
        Turns::Claim holder{"127.0.0.3"};
        const auto release = std::make_shared<std::promise<void>>();
        const auto holding = std::make_shared<std::promise<void>>();
        // Signals that it has the engine, then keeps it until release is set, so the next request
        // has to queue behind it.
        database->runInTurn(holder, Clock::now(), [release, holding](CDatabase::Turn turn) {
            EXPECT_EQ(turn, CDatabase::Turn::held);
            holding->set_value();
            release->get_future().wait();
        });
        // Without this wait the second request could get its turn first and find its client still
        // there.
        holding->get_future().wait();
        std::atomic<bool> there = true;
        Turns::Claim gone{"127.0.0.2", [&there] { return there.load(); }};
        const auto turn = std::make_shared<std::promise<CDatabase::Turn>>();
        database->runInTurn(gone, Clock::now(), told(turn));
        // Must come before the release: the claim is asked whether its client is there as the turn
        // comes, and would otherwise be given the engine.
        there = false;
        release->set_value();
        EXPECT_EQ(turn->get_future().get(), CDatabase::Turn::abandoned);
        query("SELECT 1"); // once the turn has been given back
        EXPECT_FALSE(order.known("127.0.0.2"));
        EXPECT_EQ(order.used("127.0.0.2"), Clock::duration{});
        // The holder did run, so its address is known, in contrast to the one whose turn was
        // abandoned.
        EXPECT_TRUE(order.known("127.0.0.3"));
    }

    // It is told that the database is being opened as its turn comes: the statement before it ended its engine, and
    // this one came longer ago than its limit and 2 seconds.
    database->limitStatementTime(std::chrono::seconds{1});
    const pid_t engine = database->engineProcessId();
    {
        // A frozen process cannot stop its own statement, so the time limit can only be kept by
        // ending the engine, which the changed process id below confirms.
        const Frozen frozen{engine};
        EXPECT_EQ(errorOf("SELECT 1"), CDatabase::timedOutText(std::chrono::seconds{1}));
    }
    ASSERT_NE(database->engineProcessId(), engine);
    Turns::Claim late{"127.0.0.4"};
    const auto turn = std::make_shared<std::promise<CDatabase::Turn>>();
    // Dated a minute back, well past the 1 + 2 seconds, so that the test need not wait them out.
    database->runInTurn(late, Clock::now() - std::chrono::minutes{1}, told(turn));
    EXPECT_EQ(turn->get_future().get(), CDatabase::Turn::beingOpened);
    // Once the turn has been given back, and the new engine has opened the file.
    EXPECT_THAT(query("SELECT 1 AS one"), ElementsAre(Row{{"one", "1"}}));
    EXPECT_FALSE(order.known("127.0.0.4"));
    EXPECT_EQ(order.used("127.0.0.4"), Clock::duration{});
    database.reset(); // before the claims, in whose names the last turns are given back
}

TEST_F(DatabaseTest, ANewPartysSliceThatTheWatchCannotStopEndsASecondPastItHavingChangedNothingAndRunsInFullOnce)
{
    using Clock = std::chrono::steady_clock;
    query("CREATE TABLE Marks(Mark text)");
    // Well past a slice and its second, and well within the limit, which is set far above it: a busy machine may take
    // the statement several times as long as it took here.
    database->limitStatementTime(std::chrono::minutes{1});
    // The function passed in runs a candidate statement and returns the seconds it took, so that
    // the statement is fitted to about 4 seconds on this machine.
    const Unstoppable made = unstoppableFor(std::chrono::seconds{4}, [&](const std::string& sql) {
        const auto start = Clock::now();
        query(sql);
        return std::chrono::duration<double>(Clock::now() - start).count();
    });
    const std::string& unstoppable = made.statement;
    // Gets its columns from the statement itself, so that the second case can insert the
    // statement's result.
    query("CREATE TABLE Checks(" + made.tableColumns() + ")");
    const struct {
        std::string name;
        std::function<bool(std::string& error)> write;
        std::string stored; ///< Counted by a request of its own
    } cases[]{
        {"a list whose last statement the watch cannot stop",
         [&](std::string& error) {
             Rows rows;
             return database->ExecuteAll({"INSERT INTO Marks VALUES ('a')", unstoppable}, rows, error);
         },
         "SELECT count(*) AS n FROM Marks"},
        {"an INSERT whose values the watch cannot stop",
         [&](std::string& error) {
             Rows rows;
             return database->Execute("INSERT INTO Checks " + unstoppable, rows, error);
         },
         "SELECT count(*) AS n FROM Checks"},
    };
    for (int address = 10; const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Turns::Claim newcomer{"127.0.0." + std::to_string(address++)};
        const pid_t engine = database->engineProcessId();
        // What a request saw while it held its turn. The engine's id is read after the write, so
        // for a slice that failed it is that of the engine opened since.
        struct Ran {
            bool succeeded;
            bool stoppedAtSlice;
            Clock::duration took;
            pid_t engine;
            std::string error;
        };
        // Each run, in its turn, on a promise of its own: the slice's, then that of its run in full.
        const auto run = [&](CDatabase::Run how) {
            const auto ran = std::make_shared<std::promise<Ran>>();
            database->runInTurn(
                newcomer, Clock::now(),
                [&, ran](CDatabase::Turn turn) {
                    EXPECT_EQ(turn, CDatabase::Turn::held);
                    std::string why;
                    const auto start = Clock::now();
                    const bool succeeded = test.write(why);
                    ran->set_value({succeeded, database->stoppedAtSlice(), Clock::now() - start,
                                    database->engineProcessId(), why});
                },
                how);
            return ran->get_future().get();
        };

        const Ran slice = run(CDatabase::Run::asItCame);
        EXPECT_FALSE(slice.succeeded);
        EXPECT_TRUE(slice.stoppedAtSlice) << slice.error;
        // Its engine was ended a second past the slice, and the next one's open undid what it had written.
        EXPECT_GE(slice.took, TurnOrder::firstSlice + EngineProcess::grace);
        EXPECT_LT(slice.took, TurnOrder::firstSlice + EngineProcess::grace + ownTime)
            << std::chrono::duration<double>(slice.took).count() << " s";
        EXPECT_NE(slice.engine, engine);
        // In the first case the INSERT of 'a' had succeeded before the slice ran out, and must be
        // gone with the rest of its list.
        EXPECT_THAT(query(test.stored), ElementsAre(Row{{"n", "0"}}));

        const Ran inFull = run(CDatabase::Run::inFull);
        EXPECT_TRUE(inFull.succeeded) << inFull.error;
        EXPECT_FALSE(inFull.stoppedAtSlice);
        // The same engine as after the slice: the run in full ended by itself, with nothing
        // killed. The count of 1 below shows that the write took effect once, not a second time on
        // top of the slice.
        EXPECT_EQ(inFull.engine, slice.engine);
        EXPECT_THAT(query(test.stored), ElementsAre(Row{{"n", "1"}}));
    }
    database.reset(); // before the claims, in whose names the last turns are given back
}

TEST_F(DatabaseTest, RequestsThatWaitForTheirTurnPastTheirLimitAndTwoSecondsKeepNoThreadBusy)
{
    using Clock = std::chrono::steady_clock;
    const auto limit = std::chrono::seconds{1};
    database->limitStatementTime(limit);
    const std::string toTheLimit =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) AS n FROM n";
    // One address's 8 connections, each asking again once it has been answered: each request waits for the 7 others'
    // statements, past the time at which it would be told that an engine is being opened, while the engine runs.
    constexpr int connections = 8;
    // A list keeps each claim at its address, to which the threads and the waiting requests refer.
    std::list<Turns::Claim> claims;
    for (int connection = 0; connection < connections; ++connection)
        claims.emplace_back("127.0.0.2");
    std::atomic<bool> over = false;
    std::atomic<int> answered = 0;
    const auto start = Clock::now();
    {
        std::vector<std::jthread> clients;
        for (Turns::Claim& claim : claims)
            clients.emplace_back([&] {
                // Each thread waits for its answer before it asks again, so it has one request
                // under way at a time.
                while (!over) {
                    const auto done = std::make_shared<std::promise<CDatabase::Turn>>();
                    auto turn = done->get_future();
                    database->runInTurn(claim, Clock::now(), [this, &toTheLimit, done](CDatabase::Turn given) {
                        Rows rows;
                        std::string failed;
                        if (given == CDatabase::Turn::held)
                            database->Query(toTheLimit, rows, failed);
                        done->set_value(given);
                    });
                    EXPECT_EQ(turn.get(), CDatabase::Turn::held);
                    ++answered;
                }
            });

        // From when the first requests have waited their limit and 2 seconds, over three statements of the others.
        std::this_thread::sleep_until(start + limit + std::chrono::seconds{2});
        // Adds up user and system time of all threads of this process. RUSAGE_SELF leaves out
        // child processes, so the work of the engine does not count.
        const auto cpuTime = [] {
            rusage used{};
            getrusage(RUSAGE_SELF, &used);
            const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
            return seconds(used.ru_utime) + seconds(used.ru_stime);
        };
        const double cpuBefore = cpuTime();
        const auto watchedFrom = Clock::now();
        // Watches from second 3 to second 6. Eight statements of at least 1 second each need 8, so
        // fewer than 8 can have been answered by then.
        std::this_thread::sleep_for(3 * limit);
        const double cpu = cpuTime() - cpuBefore;
        const double watched = std::chrono::duration<double>(Clock::now() - watchedFrom).count();
        // Each statement holds the engine for its limit at least, so the first 8 have not all been answered yet.
        EXPECT_LT(answered, connections) << "nobody waited past the time watched";
        // Allows 0.15 s of processor time in 3 s watched; a single thread that kept polling for
        // its turn would use far more.
        EXPECT_LT(cpu, 0.05 * watched) << cpu << " s of the processor in " << watched << " s";
        // Must be set before the block ends, where the jthreads are joined: their loops stop on
        // nothing else.
        over = true;
    }
    database.reset(); // before the claims, in whose names the last turns are given back
}

TEST_F(DatabaseTest, AListOfStatementsTakesEffectWholeAndGivesTheRowsOfEach)
{
    query("CREATE TABLE Marks(Mark text)");
    // Starts with a row in it, to show that results are added behind what the caller already
    // holds.
    Rows rows{Row{{"kept", "1"}}};
    ASSERT_TRUE(database->ExecuteAll({"INSERT INTO Marks VALUES ('a')", "SELECT count(*) AS n FROM Marks;",
                                      "INSERT INTO Marks SELECT Mark || 'b' FROM Marks; -- and a comment",
                                      "SELECT Mark FROM Marks ORDER BY Mark"},
                                     rows, error))
        << error;
    // The count gives 1 after the first INSERT, the second INSERT makes 'ab' out of 'a', and the
    // last SELECT sees both, so each statement works on what those before it wrote.
    EXPECT_THAT(rows, ElementsAre(Row{{"kept", "1"}}, Row{{"n", "1"}}, Row{{"Mark", "a"}}, Row{{"Mark", "ab"}}));
    rows.clear();
    EXPECT_TRUE(database->ExecuteAll({}, rows, error)) << error;
    EXPECT_THAT(rows, ElementsAre());
}

TEST_F(DatabaseTest, AListThatFailsAnywhereLeavesNothingAndNoTransactionOpen)
{
    query("CREATE TABLE Marks(Mark text primary key)");
    query("INSERT INTO Marks VALUES ('stored')");
    const int engine = database->engineProcessId(); // the watch stops what fails by time, not the kill of its engine
    const std::string endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) ";
    using namespace std::chrono_literals;
    // The failing statement, a part of its error, and the time limit to run it under.
    const std::tuple<std::string, std::string, std::chrono::milliseconds> failures[] = {
        {"INSERT INTO Marks VALUES ('stored')", "UNIQUE constraint failed: Marks.Mark", 10s},
        {"SELECT * FROM Absent", "No such table: Absent", 10s},
        {endless + "INSERT INTO Marks SELECT i FROM n", "The statement ran longer than 1 second and was stopped", 1s},
        // The result's bound comes long before this limit, however slowly the engine goes.
        {endless + "SELECT printf('%1000000d', i) FROM n", "The result is too large", 60s},
        {"INSERT INTO Marks VALUES ('c'); DROP TABLE Marks", "each text holds one statement", 10s},
        {"COMMIT", "ot authorized", 10s},
        {"END", "ot authorized", 10s},
        {"BEGIN", "ot authorized", 10s},
        {"SAVEPOINT s", "ot authorized", 10s},
        {"PRAGMA synchronous = OFF", "ot authorized", 10s},
        {"ATTACH '" + scratchPath(L"other.db").string() + "' AS other KEY ''", "ot authorized", 10s},
    };
    // The failing statement is third of four, after a write and a SELECT that gave a row. Neither
    // may remain: the write is undone, and rows holds just what it held before. A COMMIT let
    // through would have kept the 'a'.
    for (const auto& [failing, reason, limit] : failures) {
        database->limitStatementTime(limit);
        Rows rows{Row{{"kept", "1"}}};
        error.clear();
        EXPECT_FALSE(database->ExecuteAll(
            {"INSERT INTO Marks VALUES ('a')", "SELECT Mark FROM Marks", failing, "INSERT INTO Marks VALUES ('b')"},
            rows, error))
            << failing;
        EXPECT_THAT(error, HasSubstr(reason)) << failing;
        EXPECT_THAT(rows, ElementsAre(Row{{"kept", "1"}})) << failing;
        EXPECT_EQ(database->engineProcessId(), engine) << failing;
        // No transaction stays open: this write stands on its own, and the next list can begin.
        query("INSERT INTO Marks VALUES ('after')");
        EXPECT_THAT(query("SELECT Mark FROM Marks ORDER BY rowid"),
                    ElementsAre(Row{{"Mark", "stored"}}, Row{{"Mark", "after"}}))
            << failing;
        // Brings the table back to its one stored row, from which the next failure starts.
        query("DELETE FROM Marks WHERE Mark = 'after'");
    }

    database->limitStatementTime(10s);
    database->abortLongStatements();
    Rows rows;
    // No row ever satisfies i < 0, so the SELECT runs on without a result. The limit is 10 seconds
    // away, and the error shows that the abort stopped it instead.
    EXPECT_FALSE(
        database->ExecuteAll({"INSERT INTO Marks VALUES ('a')", endless + "SELECT i FROM n WHERE i < 0"}, rows, error));
    EXPECT_EQ(error, "Operation aborted");
    EXPECT_EQ(database->engineProcessId(), engine);
    EXPECT_EQ(query("SELECT count(*) AS n FROM Marks").front().at("n"), "1");
}

TEST_F(DatabaseTest, AFailedBlobReplacementKeepsTheOldValue)
{
    query("CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)");
    ASSERT_TRUE(database->PutBlob("O'Dvořák", "first", error));
    // The suffix s keeps the length of the literal, 3 bytes; read as a C string it would end at
    // the zero byte.
    ASSERT_TRUE(database->PutBlob("O'Dvořák", "a\0\xFF"s, error));

    // A second connection to the same file, opened for owners' statements, plants a trigger that
    // makes each later INSERT into blobs fail.
    const auto owner = CDatabase::Open(
        file, password, [] { return true; }, opened, error, CDatabase::Statements::owners);
    Rows none;
    ASSERT_TRUE(
        owner->Query("CREATE TRIGGER full BEFORE INSERT ON blobs BEGIN SELECT RAISE(ABORT, 'full'); END", none, error))
        << error;
    EXPECT_FALSE(database->PutBlob("O'Dvořák", "third", error));
    std::string value;
    ASSERT_TRUE(database->GetBlob("O'Dvořák", value, error));
    EXPECT_EQ(value, "a\0\xFF"s);

    // The trigger still refuses an INSERT, yet this succeeds: an empty value removes the entry,
    // and the read after it finds none.
    ASSERT_TRUE(database->PutBlob("O'Dvořák", "", error));
    EXPECT_FALSE(database->GetBlob("O'Dvořák", value, error));
    EXPECT_EQ(error, "No such database entry: O'Dvořák");
}

TEST_F(DatabaseTest, AReadAsksRoomForTheBytesOfTheStoredValueBlobOrText)
{
    query("CREATE TABLE blobs(key TEXT PRIMARY KEY NOT NULL, value BLOB)");
    // A statement may store text, whose characters here take four bytes each.
    query("INSERT INTO blobs VALUES ('text', replace(hex(zeroblob(1000)), '00', char(128512)))");
    ASSERT_TRUE(database->PutBlob("blob", std::string(3000, '\xFF'), error));
    // hex gives '00' a thousand times, and each pair becomes one character of four bytes: 1000 * 4
    // = 4000 bytes, not 1000. The blob's 3000 bytes count as they are.
    for (const auto& [key, bytes] : {std::pair{"text", 4000U}, {"blob", 3000U}}) {
        std::vector<std::size_t> asked;
        std::string value;
        // Notes the size asked for and agrees to it. The comparison below also requires that it be
        // asked exactly once.
        ASSERT_TRUE(database->GetBlob(key, value, error, [&](std::size_t size) { return asked.push_back(size), true; }))
            << error;
        EXPECT_EQ(value.size(), bytes) << key;
        EXPECT_EQ(asked, std::vector<std::size_t>{bytes}) << key;
    }
}

TEST(EngineVersions, AreThoseOfTheLinkedEngine)
{
    const std::string reported = outputOf("echo 'PRAGMA cipher_version;' | sqlcipher");
    // The program's output ends in a line break, which is added to the library's text. Program and
    // linked library must be of the same version for this to hold.
    EXPECT_EQ(toNarrow(getSqlCipherVersionText()) + "\n", "SQLCipher " + reported);
    EXPECT_THAT(toNarrow(getSqliteVersionText()),
                testing::MatchesRegex("SQLite 3[0-9.]+ [0-9]{2} [A-Z][a-z]{2} [0-9]{4}"));
}
