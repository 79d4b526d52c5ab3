/*
 * Drives the server program's window as an operator would, while clients connect to the server
 * that it runs. The program runs inside the test process, so signals, resource limits and child
 * processes of the test are also the program's. A typical test prepares a database, settings and
 * certificates, launches the program, works its buttons and dialogs through the window driver, and
 * then checks window, files and client replies against each other.
 */
#include "Confix/settings.h"
#include "Dbwire/broadcast.h"
#include "Postrel/file_encryption.h"
#include "TrelnaSvr/app/activity_panel.h"
#include "TrelnaSvr/app/database_files.h"
#include "TrelnaSvr/app/program.h"
#include "TrelnaSvr/core/engine_process.h"
#include "TrelnaUpd/package/package.h"
#include "local_server/local_server.h"
#include "local_server/peer.h"
#include "measure/measure.h"
#include "platform/system/files.h"
#include "platform/system/process.h"
#include "platform/system/text.h"
#include "platform/tovnet/certificates.h"
#include "platform/tovnet/multicast.h"
#include "support/eventually.h"
#include "support/hostile_sql.h"
#include "support/installed/installed.h"
#include "support/own_time.h"
#include "support/scratch.h"
#include "support/stuck_engine.h"
#include "support/windows/window_driver.h"

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using namespace testing;

namespace {

const std::string password = "marble otter's lantern Ž";

// Member order matters: user comes last and is destroyed first, while succeeded, which the
// function it started writes, still exists. client names the default port and a certificate path
// that need not exist until setUpServer or the window creates it.
class ServerWindowTest : public Test {
protected:
    // Ends the earlier run before it touches the arguments and the flag, which that run may still
    // use. A false succeeded means still running or failed, so tests pair it with user.running()
    // to tell the two apart.
    void launch(std::vector<std::wstring> arguments = {})
    {
        user.stop();
        setCommandLineArguments(std::move(arguments));
        succeeded = false;
        user.start([this] { succeeded = runServerProgram(); });
    }

    /// Leaves what an operator's first run does.
    void setUpServer()
    {
        std::wstring error;
        require(createDatabaseFile({file, toWide(password)}, L"Hillcrest", error), error);
        require(saveDatabaseSettings({file, toWide(password)}, error), error);
        std::string reason;
        require(libtov::tovnet::make_certificate_pair(certificateFolder(), reason), reason);
    }

    WindowDriver& submitNewDatabase(const std::string& school, const std::string& first = password,
                                    const std::string& second = password)
    {
        user.paste("School Name", school).paste("Password", first).paste("Confirm Password", second);
        return user.click("Create Database");
    }

    // Checks the failure from three sides: the message, the buttons of a stopped server, and a
    // client that cannot connect. That client uses the port in client, not the one typed in the
    // window.
    void expectStartFails(const std::string& reason)
    {
        EXPECT_THAT(user.click("Start Server").lastMessage(), FieldsAre("Starting Server Failed", HasSubstr(reason)));
        EXPECT_TRUE(user.shows("Stopped") && user.enabled("Start Server") && !user.enabled("Stop Server"));
        EXPECT_ANY_THROW(Peer{client});
    }

    static std::string schoolOf(Peer&& peer)
    {
        return peer.query({"SELECT SchoolID FROM School04;"}).rows.at(0).at("SchoolID");
    }

    const fs::path file = scratchPath(L"école.tndb");
    ConnectionSettings client = localClientSettings(defaultServerPort, certificateFolder() / "ca.crt");
    bool succeeded = false;
    WindowDriver user;
};

TEST_F(ServerWindowTest, TakesANewOperatorFromNothingToAConnectedClient)
{
    launch();
    expectStartFails("no database yet");
    user.click("New Database");
    submitNewDatabase(" St Mary's ").chooseFile(file);
    EXPECT_EQ(user.text("Database File"), file);
    EXPECT_EQ(status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_THAT(contentsOf(file), Not(HasSubstr("School04")));

    expectStartFails("Create Certificates");
    EXPECT_THAT(user.click("Create Certificates").lastMessage().text, HasSubstr(client.caCertFile));
    EXPECT_EQ(user.text("Certificate for Clients"), client.caCertFile);
    EXPECT_THAT(user.click("Show Folder").opened(), ElementsAre(EndsWith("certificates")));

    user.click("Start Server");
    EXPECT_FALSE(user.enabled("New Database") || user.enabled("Create Certificates") || user.enabled("Port"));
    EXPECT_EQ(schoolOf(Peer{client}), "St Mary's");
    {
        // The inner block limits the connection's life: its row can leave the window only after
        // the peer is destroyed, which the wait after the block relies on.
        Peer peer{client};
        peer.query({"SELECT 1;", "Zoë", "PC-07"});
        user.waitFor("Zoë").select("Zoë");
        // 3000 random bytes become 6000 hex digits, enough to take Sent from B to KB, while the
        // fourth column, after two short requests, must still be in plain bytes.
        peer.query({"SELECT hex(randomblob(3000));", "Zoë", "PC-07"});
        user.waitUntil([&] { return user.column("Sent").at(0).ends_with(" KB"); });
        EXPECT_THAT(user.rows("Address"), ElementsAre(ElementsAre(StartsWith("127.0.0.1:"), "Zoë", "PC-07",
                                                                  MatchesRegex("[1-9][0-9]+ B"), _)));
    }
    user.waitUntil([&] { return user.rows("Address").empty(); });
    user.click("Stop Server");
    EXPECT_THAT(user.column("Event"), IsSupersetOf({"Server started on port 50145 with TLS", "Server stopped"}));
    EXPECT_EQ(user.click("New Database").text("Password"), "");
}

TEST_F(ServerWindowTest, RefusesABadNewDatabaseFormAndKeepsIt)
{
    launch();
    user.click("New Database");
    // Each row breaks one rule in the same open form, so the later rows also show that a refusal
    // leaves it usable. Two spaces count as no school name, yet stay in the field as typed.
    for (const auto& [school, first, second, reason] : std::vector<std::array<std::string, 4>>{
             {"  ", password, password, "name of the school"},
             {"Hillcrest", "", "", "too easy"},
             {"Hillcrest", "Password123", "Password123", "too easy"},
             {"Hillcrest", password, password + "!", "not the same"},
         }) {
        EXPECT_THAT(submitNewDatabase(school, first, second).lastMessage().text, HasSubstr(reason));
        EXPECT_EQ(user.text("School Name"), school);
    }
}

TEST_F(ServerWindowTest, ReplacesADatabaseOnlyWhenAskedAndOnlyWithACompleteOne)
{
    setUpServer();
    const std::string before = contentsOf(file);
    // Stops with the program's own replace question still open, for the caller to answer. The form
    // stays open after No or a failure, so this can be called again.
    const auto replace = [&]() -> WindowDriver& {
        submitNewDatabase("Riverside").chooseFile(file).click("Yes"); // The file dialog's own question.
        EXPECT_EQ(user.lastMessage().title, "Replace Database");
        return user;
    };
    launch();
    user.click("New Database");
    replace().click("No");
    EXPECT_EQ(contentsOf(file), before);

    replace();
    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // Writes past 2000 bytes now fail much as on a full disk. The hard limit stays as it was,
    // since a process without privileges could not raise it again afterwards.
    const rlimit fullDisk{2000, usual.rlim_max};
    // Without this the signal for an exceeded file size would end the whole test process; ignored,
    // it leaves the write to fail with an error.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &fullDisk);
    user.click("Yes");
    setrlimit(RLIMIT_FSIZE, &usual);
    EXPECT_EQ(user.lastMessage().title, "Creating Database Failed");
    EXPECT_EQ(contentsOf(file), before);

    // SQLite takes a journal of this name as belonging to the database beside it and could roll
    // old pages back into the new file, so replacing must remove it.
    const fs::path journal = scratchFile(L"école.tndb-journal", "of the old file");
    replace().click("Yes");
    EXPECT_FALSE(exists(journal));
    user.click("Start Server");
    EXPECT_EQ(schoolOf(Peer{client}), "Riverside");
}

TEST_F(ServerWindowTest, ReplacesCertificatesOnlyWhenAsked)
{
    setUpServer();
    const std::string before = contentsOf(client.caCertFile);
    launch();
    user.click("Create Certificates").click("No");
    EXPECT_EQ(contentsOf(client.caCertFile), before);
    EXPECT_EQ(user.click("Create Certificates").click("Yes").lastMessage().title, "Certificates Created");
    EXPECT_NE(contentsOf(client.caCertFile), before);
}

TEST_F(ServerWindowTest, OpensADatabaseOnlyWithItsPasswordAndRemembersItsSettings)
{
    std::wstring error;
    const fs::path backup = scratchPath(L"Friday.tnbk");
    require(createDatabaseFile({backup, toWide(password)}, L"Riverside", error), error);

    launch();
    user.click("Open Database").chooseFile(scratchFile(L"empty.tndb", "")).click("Open");
    EXPECT_EQ(user.lastMessage().text, "The file is empty.");

    launch({pathText(backup)});
    EXPECT_THAT(user.type("Password", "wrong").click("Open").lastMessage().text, HasSubstr("password is wrong"));
    // A refused password must not leave its file in the settings, or the next plain launch would
    // start from it.
    EXPECT_EQ(readDatabaseSettings().file, "");
    user.paste("Password", password).press("Enter");
    user.type("Port", "50200").choose("Encryption", "None").click("Start Server");

    // Neither password, port nor encryption is given again: a connection on 50200 without TLS
    // shows that all three came from the settings.
    launch({L"/autostart", pathText(backup)});
    client.port = 50200;
    client.useSsl = false;
    EXPECT_EQ(schoolOf(Peer{client}), "Riverside");
    // Zero bytes are removed so that text stored in two-byte characters matches too. Finding
    // Friday proves that the search reaches the stored path, which gives the absence of marble its
    // meaning.
    EXPECT_THAT(outputOf("cat \"$XDG_CONFIG_HOME\"/*/* | tr -d '\\0'"),
                AllOf(HasSubstr("Friday"), Not(HasSubstr("marble"))));

    // A file without encryption has the empty password.
    require(createDatabaseFile({file, L""}, L"Hillcrest", error), error);
    launch({pathText(file), L"/autostart"});
    // Nothing is typed: the empty field is the right password here, and /autostart then starts the
    // server without another click.
    user.click("Open");
    EXPECT_EQ(schoolOf(Peer{client}), "Hillcrest");
}

TEST_F(ServerWindowTest, SaysWhyItCannotStartAndStaysStopped)
{
    setUpServer();
    std::wstring error;
    require(saveDatabaseSettings({file, L"another password"}, error), error);
    launch();
    expectStartFails("password is wrong");

    require(saveDatabaseSettings({file, toWide(password)}, error), error);
    launch();
    for (const char* port : {"0", "65536"}) {
        user.type("Port", port);
        expectStartFails("from 1 to 65535");
    }
    {
        // Holds the port to the end of this block, so that binding fails in the system and not in
        // a check of the number.
        const LocalServer other{{.port = 50200}};
        user.type("Port", "50200");
        expectStartFails("port 50200: Address already in use");
    }
    putFile(certificateFolder() / "server.key", "damaged");
    user.type("Port", "50145");
    expectStartFails("server.key");

    remove(file);
    expectStartFails("Error opening database: File");

    launch({L"/autostart"});
    EXPECT_EQ(user.lastMessage().title, "Starting Server Failed");
    // With /quiet the failure must not leave a window waiting for an answer: the program has
    // ended, and with a false result.
    launch({L"/autostart", L"/quiet"});
    EXPECT_FALSE(user.running() || succeeded);
}

TEST_F(ServerWindowTest, ChecksTheFileAsOpenDatabaseDoesBeforeItServesIt)
{
    setUpServer();
    const std::string sound = contentsOf(file);
    const std::pair<std::string, std::string> cases[] = {
        {"", "The file is empty."},
        {std::string(4096, 'x'), "password is wrong, or the file is not a Trelna database"},
    };
    for (const auto& [contents, reason] : cases) {
        putFile(file, contents);
        launch({L"/autostart"});
        EXPECT_THAT(user.lastMessage(), FieldsAre("Starting Server Failed", HasSubstr(reason)));
        EXPECT_TRUE(user.shows("Stopped"));
        launch({pathText(file), L"/autostart", L"/quiet"});
        EXPECT_FALSE(user.running() || succeeded);
        // SQLite takes an empty file as a new database and could fill it, so the refusal must come
        // before an open that writes.
        EXPECT_EQ(contentsOf(file), contents);
    }
    putFile(file, sound);
    std::wstring error;
    require(saveDatabaseSettings({file, L"another password"}, error), error);
    launch({L"/autostart", L"/quiet"});
    EXPECT_FALSE(user.running() || succeeded);

    require(saveDatabaseSettings({file, toWide(password)}, error), error);
    launch({L"/autostart"});
    EXPECT_EQ(schoolOf(Peer{client}), "Hillcrest");
}

TEST_F(ServerWindowTest, NamesInItsActivityLogEachTableThatItBringsBackToTheClientsFormOrKeepsAsItWas)
{
    setUpServer();
    {
        // The second table is made without rules, takes a row with a NULL PaymentID, and only then
        // gets a stored text with NOT NULL; a rule declared at the start would have refused the
        // row. The block ends the owner's hold on the file before the program opens it.
        bool opened = false;
        std::string error;
        const auto owner = CDatabase::Open(
            file, toWide(password), [] { return true; }, opened, error, CDatabase::Statements::owners);
        require(opened, error);
        // The second table's row holds NULL where its stored form says NOT NULL, and its DEFAULT has it copied.
        for (const char* sql :
             {"CREATE TABLE blobs(key text primary key, value blob CHECK (rtreenode(2)))",
              "CREATE TABLE StudentPayments02(PaymentID text, Amount text)",
              "INSERT INTO StudentPayments02 VALUES (NULL, '5')", "PRAGMA writable_schema = ON",
              "UPDATE sqlite_master SET sql = 'CREATE TABLE StudentPayments02(PaymentID text not null default ''P'', "
              "Amount text)' WHERE name = 'StudentPayments02'",
              "PRAGMA writable_schema = OFF"}) {
            Rows rows;
            require(owner->Execute(sql, rows, error), error);
        }
    }
    launch({L"/autostart"});
    const std::string events[] = {"Table blobs: extra rules removed, all rows kept",
                                  "Table StudentPayments02: kept as it was, cannot be used"};
    for (const std::string& event : events)
        user.waitUntil([&] { return Matches(Contains(event))(user.column("Event")); }, event);
    EXPECT_THAT(user.layoutProblems(), IsEmpty());
    Peer peer{client};
    // An insert evaluates a table's CHECK, so this success backs up the event that reports the
    // rule as removed.
    EXPECT_TRUE(peer.query({"INSERT INTO blobs VALUES ('photo', x'00')"}).success);
    EXPECT_EQ(peer.query({"SELECT Amount FROM StudentPayments02"}).error,
              "Table StudentPayments02 cannot be used: NOT NULL constraint failed: StudentPayments02.PaymentID");
}

TEST_F(ServerWindowTest, TakesWhatAClientMayHaveOfItFromItsSettings)
{
    EXPECT_THAT(readServerLimits(), FieldsAre(10, 500, 32, 512, 512, 128, 128));

    const CSettings settings{CSettings::enScope::currentUser, CSettings::enEncryptionSetting::plain, serverModule};
    std::wstring error;
    for (const auto& [name, value] : {std::pair{L"StatementTimeLimit", L"1"},
                                      {L"ConnectionLimit", L"1"},
                                      {L"AddressConnectionLimit", L"-3"},
                                      {L"ReceiveBudget", L"none"},
                                      {L"ReplyBudget", L"64"},
                                      {L"AddressReceiveBudget", L"300"}})
        ASSERT_TRUE(settings.WriteConfigValue(L"", name, value, error)) << error;
    // Unusable values fall back to the defaults: -3 leaves 32 and none leaves 512. The last number
    // was not written, yet goes from 128 to 16: it follows the reply budget as a quarter, 512 / 4
    // and then 64 / 4.
    EXPECT_THAT(readServerLimits(), FieldsAre(1, 1, 32, 512, 64, 300, 16));

    setUpServer();
    launch({L"/autostart"});
    Peer peer{client};
    const std::vector<pid_t> engine = childrenOf(getpid());
    EXPECT_EQ(engine.size(), 1u);
    EXPECT_EQ(
        peer.query({"WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT count(*) FROM r"}).error,
        "The statement ran longer than 1 second and was stopped");
    EXPECT_EQ(childrenOf(getpid()), engine) << "by the watch, not by the kill of its engine";
    // peer still holds the one connection allowed, so a second is refused; the first must go on
    // being served afterwards.
    EXPECT_ANY_THROW(Peer{client});
    user.waitUntil([&] {
        return std::ranges::any_of(user.column("Event"), [](const std::string& event) {
            return event.ends_with(" refused: the server has 1 connections, as many as it takes");
        });
    });
    EXPECT_TRUE(peer.query({"SELECT 1"}).success);
}

// The lines that an administrator writes by hand, into the file of the user who runs the server and into the
// machine's: the user's count first.
TEST_F(ServerWindowTest, TakesTheLimitsThatAreWrittenByHandIntoTheUsersOrTheMachinesSettingsFile)
{
    std::wstring key, error;
    CSettings::GetRegistryPath(serverModule, key, error);
    EXPECT_THAT(key, StartsWith(L"Software\\Tarnwick PL\\Trelna Server\\"));
    const auto write = [heading = "[" + toNarrow(key) + "]\n"](const fs::path& file, const std::string& lines) {
        fs::create_directories(file.parent_path());
        std::ofstream{file} << heading << lines;
    };
    write(userConfigFolder() / "Trelna/user.hive",
          "\"StatementTimeLimit\"=\"20\"\n\"AddressConnectionLimit\"=\"64\"\n");
    write(machineConfigFolder() / "Trelna/machine.hive",
          "\"AddressConnectionLimit\"=\"7\"\n\"ConnectionLimit\"=\"300\"\n");
    // 20 and 64 come from the user's file, 64 winning over the machine's 7; 300 comes from the
    // machine's, as the user's has no such line; the rest are defaults.
    EXPECT_THAT(readServerLimits(), FieldsAre(20, 300, 64, 512, 512, 128, 128));
}

TEST_F(ServerWindowTest, StopsWhileRequestsAreUnderWayAndLosesNoAcknowledgedWrite)
{
    setUpServer();
    launch({L"/autostart"});
    Peer{client}.query({"CREATE TABLE Marks (Mark text);"});

    // Counted after a successful reply, so it can lag behind the rows stored but not run ahead of
    // them. That is why the final check is at least, not equal: a row may be stored and its reply
    // lost in the stop.
    std::atomic<int> acknowledged = 0;
    std::vector<std::jthread> writers;
    for (int writer = 0; writer < 4; ++writer)
        writers.emplace_back([&, name = "user" + std::to_string(writer)] {
            try {
                // One connection for each thread; the loop ends at the first insert without
                // success or when the connection breaks.
                for (Peer peer{client}; peer.query({"INSERT INTO Marks VALUES ('50');", name}).success;)
                    ++acknowledged;
            } catch (const std::runtime_error&) { // The server has gone.
            }
        });
    EXPECT_NO_THROW(user.waitUntil([&] { return acknowledged > 20 && user.rows("Address").size() == writers.size(); }));
    EXPECT_THAT(user.click("Stop Server").lastMessage(),
                FieldsAre("Stop Server", "4 clients are connected, and lose their connections when the server stops. "
                                         "Stop it?"));
    EXPECT_TRUE(user.click("No").enabled("Stop Server"));
    const int beforeStopping = acknowledged;
    EXPECT_NO_THROW(user.waitUntil([&] { return acknowledged > beforeStopping; }));
    user.click("Stop Server").click("Yes");
    // Joins the threads, so acknowledged is final before it is compared. They end because the
    // stopped server breaks their connections.
    writers.clear();
    EXPECT_THAT(user.rows("Address"), IsEmpty());

    user.click("Start Server");
    EXPECT_GE(Peer{client}.query({"SELECT * FROM Marks;"}).rows.size(), acknowledged);
}

TEST_F(ServerWindowTest, AnnouncesItselfWhileItRuns)
{
    setUpServer();
    libtov::tovnet::udp::multicast::receiver receiver{discoveryPort, discoveryGroup, "0.0.0.0"};
    std::string text, error;
    ASSERT_TRUE(receiver.run(300'000, error)) << error;
    launch();
    // A window without a started server must stay silent on the network; the receiver would end on
    // the first message.
    user.stayAway(std::chrono::seconds{1});
    EXPECT_TRUE(receiver.running());

    user.click("Start Server").waitUntil([&] { return !receiver.running(); });
    CBroadcast broadcast;
    ASSERT_TRUE(receiver.get(text, error) && decodeBroadcast(broadcast, text, error)) << error;
    EXPECT_THAT(broadcast.hostAddresses, ElementsAre("127.0.0.1"));
}

TEST_F(ServerWindowTest, AsksBeforeClosingWhileItRunsButASignalEndsEvenTheQuestion)
{
    setUpServer();
    launch();
    EXPECT_FALSE(user.closeWindow().running());

    launch({L"/autostart"});
    user.closeWindow().click("No");
    EXPECT_EQ(schoolOf(Peer{client}), "Hillcrest");
    EXPECT_FALSE(user.closeWindow().click("Yes").running());
    EXPECT_ANY_THROW(Peer{client});

    for (const int signal : {SIGTERM, SIGINT}) {
        launch({L"/autostart"});
        succeeded = false;
        ASSERT_TRUE(user.closeWindow().messageOpen());
        // The signal arrives with the question open and has to end the program without an answer
        // to it.
        std::raise(signal);
        user.waitUntil([&] { return succeeded; });
        EXPECT_ANY_THROW(Peer{client});
    }
}

TEST_F(ServerWindowTest, ASignalOrStopServerEndsTheServerWithinFiveSecondsWhateverRuns)
{
    setUpServer();
    // Sends the statement from another thread and gives its error text. The text gone stands for a
    // lost connection and matches neither reply accepted at the end, so a client cut off without
    // an answer fails the test.
    const auto runLong = [&](const std::string& statement) {
        return std::async(std::launch::async, [&, statement] {
            try {
                return Peer{client}.query({statement, "ann"}).error;
            } catch (const std::runtime_error&) { // the server has gone before it answered
                return std::string{"gone"};
            }
        });
    };
    const auto engine = [] { return soleEngineOf(getpid()); };
    /// What is under way as the server stops, and what holds the engine there.
    struct UnderWay {
        // Members are destroyed in reverse order. A future from std::async waits for its thread
        // when destroyed, so it stands first and goes last, after the frozen engine and the stuck
        // file.
        std::future<std::string> reply;
        std::optional<StuckFile> stuck;
        std::optional<Frozen> frozen;
    };
    // The server has taken the request, then the engine runs it.
    const auto statement = [&](const std::string& text) {
        return [&, text](UnderWay& underWay) {
            const pid_t running = engine();
            // Taken before the request is sent, so that the later rise belongs to it. The User
            // column alone shows that the server knows the client, not that the engine has begun
            // its statement.
            const std::size_t begun = requestsBegun(running);
            underWay.reply = runLong(text);
            user.waitUntil([&] { return user.column("User") == std::vector<std::string>{"ann"}; });
            EXPECT_TRUE(eventually([&] { return requestsBegun(running) > begun; }));
        };
    };
    // The engine killed while idle: the request starts another, which finds the file stuck as it opens it.
    const auto opening = [&](bool frozen) {
        return [&, frozen](UnderWay& underWay) {
            const pid_t idle = engine();
            ASSERT_TRUE(signalOwn(idle, SIGKILL)) << idle;
            // The file is stuck before the request starts a new engine, and awaited() confirms
            // that the engine hangs on it. engine() below then finds that new process, not the
            // killed one.
            underWay.stuck.emplace(file);
            underWay.reply = runLong("SELECT 1");
            EXPECT_TRUE(eventually([&] { return underWay.stuck->awaited(); }));
            if (frozen)
                underWay.frozen.emplace(engine());
        };
    };
    const auto sentToAFrozenEngine = [&](UnderWay& underWay) {
        // Frozen first, so that it reads nothing: with 4 MiB to send, 64 KiB lying unread is taken
        // as the sign that the send is stuck.
        underWay.frozen.emplace(engine());
        // Far more than the socket's buffers hold: the server's send waits with them full.
        underWay.reply = runLong("SELECT '" + std::string(4 * 1024 * 1024, 'a') + "'");
        EXPECT_TRUE(eventually([] { return mostUnreadByALocalPeer() >= 64 * 1024; }));
    };
    using Clock = std::chrono::steady_clock;
    // begin returns when the server is in the state that name describes. In the first case the
    // pattern ends in b but the text is all a, so GLOB compares up to 40000 characters again from
    // one start after another until the watch ends it.
    struct Case {
        const char* name;
        std::function<void(UnderWay&)> begin;
        Clock::duration waits; ///< The most that the stop waits for what runs, by the engine's rules
    };
    // A statement stops once it has run for a while after the stop, or its engine is killed a second later; a wait
    // for an open, or a send to a frozen engine, ends at once.
    const Case cases[] = {
        {"a statement that the watch stops",
         statement("SELECT printf('%.*c', 100000000, 'a') GLOB '*' || printf('%.*c', 40000, 'a') || 'b'"),
         EngineProcess::longestWhileClosing},
        {"a statement that the watch cannot stop", statement(unstoppableStatement()),
         EngineProcess::longestWhileClosing + EngineProcess::grace},
        {"an engine at work on its open", opening(false), Clock::duration::zero()},
        {"an engine frozen in its open", opening(true), Clock::duration::zero()},
        {"a large request to a frozen engine", sentToAFrozenEngine, Clock::duration::zero()},
    };
    for (const auto& [name, begin, waits] : cases)
        for (const bool bySignal : {false, true}) { // Stop Server leaves the window, which starts it again
            // Stop Server goes first and leaves a stopped window to start from; the signal ends
            // the program, so the next case launches anew.
            if (bySignal)
                user.click("Start Server");
            else
                launch({L"/autostart"});
            SCOPED_TRACE(name + std::string{bySignal ? " by a signal" : " by Stop Server"});
            UnderWay underWay;
            begin(underWay);
            const auto ending = Clock::now();
            // An engine started to replace a killed one would have a pid outside this list.
            const std::vector<pid_t> before = enginesOf(getpid());
            if (bySignal) {
                std::raise(SIGTERM);
                user.waitUntil([&] { return succeeded; });
            } else {
                user.click("Stop Server").click("Yes");
            }
            // And a moment for the end of the engine that it kills.
            EXPECT_LT(Clock::now() - ending, waits + ChildProcess::moment + ownTime);
            // get() blocks until the client's thread is done; it must have had a proper reply,
            // even where its engine was killed.
            EXPECT_THAT(underWay.reply.get(), testing::AnyOf("Operation aborted", HasSubstr("ran longer")));
            EXPECT_ANY_THROW(Peer{client});
            // No engine was started once the stop had begun, and the last is reaped, a moment later where the
            // system held it past its kill.
            EXPECT_THAT(enginesOf(getpid()), Each(AnyOfArray(before)));
            EXPECT_TRUE(eventually([] { return enginesOf(getpid()).empty(); }));
        }
}

TEST_F(ServerWindowTest, LeavesASecondRunNothingToDo)
{
    setUpServer();
    launch();
    // A separate process, unlike launch. The open window is enough to count as running, though its
    // server is stopped. The exit code depends on the argument: 0 for a plain second start, 1 with
    // /autostart.
    const fs::path launcher = programFolder() / "TrelnaSvrLauncher32";
    EXPECT_THAT(Program(launcher, {}).finish(), FieldsAre(0, HasSubstr("already running")));
    EXPECT_THAT(Program(launcher, {"/autostart"}).finish(), FieldsAre(1, HasSubstr("already running")));
}

TEST_F(ServerWindowTest, DistributesOnlyASoundPackageAndOnlyWhenConfirmed)
{
    putFile(scratchPath(L"release") / "VERSION", "1.3.0.0\n");
    putFile(scratchPath(L"release") / "TrelnaLauncher32", "program", true);
    fs::path package;
    std::wstring error;
    require(makePackage(scratchPath(L"release"), package, error), error);
    setUpServer();
    launch({L"/autostart"});

    user.click("Distribute Update").chooseFile(scratchFile(L"damaged.tnup", "no package"));
    EXPECT_EQ(user.lastMessage().title, "Distributing Update Failed");
    user.click("Distribute Update").chooseFile(package).click("No");
    EXPECT_EQ(Peer{client}.exchangeUpdate("1.2.2.1").version, "");

    // Made by another program: an empty name, which the archive's own look at an entry cannot take.
    const fs::path zip = scratchPath(L"nameless.zip"), nameless = scratchPath(L"nameless.tnup");
    const std::string script = "import sys, zipfile\n"
                               "class Nameless(zipfile.ZipInfo):\n"
                               "    def is_dir(self): return False\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w') as archive:\n"
                               "    archive.writestr('VERSION', '1.4.0.0')\n"
                               "    archive.open(Nameless(''), 'w').close()";
    ASSERT_EQ(Program("/usr/bin/python3", {"-c", script, zip}).finish().exitCode, 0);
    // Encrypted with the real package password, so the refusal must come from the nameless entry
    // and not from decryption.
    ASSERT_TRUE(encryptFile(zip, nameless, packagePassword(), error)) << error;
    user.click("Distribute Update").chooseFile(nameless);
    EXPECT_THAT(user.lastMessage(), FieldsAre("Distributing Update Failed", HasSubstr("a file without a name")));

    user.click("Distribute Update").chooseFile(package).click("Yes");
    EXPECT_TRUE(user.shows("Version 1.3.0.0 is in distribution."));
    EXPECT_THAT(Peer{client}.exchangeUpdate("1.2.2.1"), FieldsAre("1.3.0.0", _, contentsOf(package)));
}

TEST(ActivityPanelTest, KeepsOnlyTheNewestEvents)
{
    CServerState state;
    wux_raw window{{.title = L"Main"}};
    ActivityPanel panel{{window, L"Main"}, state, false};
    panel.add(window.pageArea());
    // Counts to mostEvents inclusive, one more than fit, and newest is added after a refresh:
    // mostEvents + 2 in all. So 0 and 1 drop out and 2 is the oldest left, at the bottom.
    for (std::size_t event = 0; event <= ActivityPanel::mostEvents; ++event)
        panel.log(std::to_wstring(event));
    panel.refresh();
    panel.log(L"newest");
    panel.refresh();

    WindowDriver user;
    const auto events = user.start([&] { window.create(); }).column("Event");
    ASSERT_EQ(events.size(), ActivityPanel::mostEvents);
    EXPECT_EQ(events.front(), "newest");
    EXPECT_EQ(events.back(), "2");
}

} // namespace
