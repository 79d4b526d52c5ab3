/*
 * Follows the client from its connection page to the sign-in, against a real test server and its
 * database. The address of the server comes from the saved settings, from the user or from an
 * announcement on the network. A connect that succeeds saves the options and upgrades older
 * tables, then leads to the first administrator's page or, once there is a user, to the login. The
 * fixture can start the client again within one test, which shows what was really saved.
 */
#include "Trelna/app/connect/discovery.h"
#include "Trelna/pages/common/settings.h"
#include "platform/system/text.h"
#include "platform/tovnet/certificates.h"
#include "support/client/starting_test.h"
#include "support/scratch.h"

using namespace testing;

namespace {

class ConnectTest : public StartingTest {
protected:
    // Tables under older numbers, each with one row. An upgrade has to carry the rows over into
    // Course02 and Term03.
    void addOldTables()
    {
        server.sql("CREATE TABLE Course01 (CourseID, CourseName)");
        server.sql("INSERT INTO Course01 VALUES ('M1', 'Maths')");
        server.sql("CREATE TABLE Term02 (TermID, TermYear, TermName, TermStart, TermEnd)");
        server.sql("INSERT INTO Term02 VALUES ('2016 Spring', '2016', 'Spring', '04-Jan-2016', '01-Apr-2016')");
    }
};

TEST(DiscoveryTest, PicksTheNearestAddress)
{
    const struct {
        std::vector<std::string> server, host;
        std::string picked;
    } cases[] = {
        {{"10.0.0.5", "127.0.0.1", "192.168.1.10"}, {"192.168.1.10", "10.0.0.5"}, "127.0.0.1"},
        {{"10.0.0.5", "192.168.1.10"}, {"192.168.1.20"}, "192.168.1.10"},
        {{"10.9.9.9", "10.1.2.3"}, {"10.5.5.5"}, "10.1.2.3"},
        {{"192.168.0.9", "10.0.0.9"}, {"192.168.0.7", "10.0.0.7"}, "10.0.0.9"},
        {{"172.16.0.1"}, {"10.0.0.7"}, "172.16.0.1"},
        {{"127.0.0.1"}, {"10.0.0.7"}, ""},
    };
    for (const auto& [server, host, picked] : cases)
        EXPECT_EQ(pickServerAddress(server, host), picked);
}

TEST_F(ConnectTest, FromAnAnnouncementToTheFirstAdministratorAndBackIn)
{
    addOldTables();
    ClientSettings::plain().write(L"ServerAddress", L"192.0.2.1");
    EXPECT_EQ(start().text("Server Address"), "192.0.2.1");
    announceUntil([&] { return user.page() == "New Admin User"; });
    EXPECT_TRUE(isConnectionVerified());
    // The announced address has replaced the saved one after the connection succeeded.
    EXPECT_EQ(ClientSettings::plain().text(L"ServerAddress"), L"127.0.0.1");
    EXPECT_EQ(scalar("SELECT CourseName FROM Course02"), "Maths");
    EXPECT_EQ(scalar("SELECT TermName FROM Term03"), "Spring");

    user.type("Username:", "Zoë").type("Password:", password).type("Confirm Password:", password).click("Create User");
    EXPECT_TRUE(user.shows("Zoë (Administrator)"));

    user.click("Click to sign out").click("Yes");
    // Signing out ends the client successfully but asks for a restart, and the connection must be
    // closed by then.
    EXPECT_EQ(result, true);
    EXPECT_TRUE(restart);
    EXPECT_FALSE(isConnected());

    start({L"/restarted"});
    // A user exists now, so the same path ends at the login and not at the page for a new
    // administrator.
    announceUntil([&] { return user.page() == "Log In"; });
    EXPECT_TRUE(logIn("Zoë", password).shows("Zoë (Administrator)"));
}

TEST_F(ConnectTest, WithoutAutomaticConnectAnAnnouncementOnlyFillsTheAddress)
{
    start().click("Options").toggle("Connect to the server automatically", false);
    start().type("Server Address", "elsewhere");
    // The announcement overwrites even an address the user has typed, but must not connect.
    announceUntil([&] { return user.text("Server Address") == "127.0.0.1"; });
    EXPECT_FALSE(isConnected());
}

TEST_F(ConnectTest, OptionsAreSavedOnlyByASuccessfulConnect)
{
    const ConnectionSettings known = server.clientSettings();
    // No file exists at this path, so the page shows the certificate next to the program instead.
    // The saved value stays as it is until a connect succeeds.
    ClientSettings::plain().write(L"CACert", L"/moved/ca.crt");
    start().click("Options");
    EXPECT_EQ(user.text("CA Certificate:"), programFolder() / "ca.crt");
    EXPECT_FALSE(user.choose("Encryption:", "None").enabled("CA Certificate:"));

    // Another authority's certificate does not vouch for this server.
    std::string reason;
    create_directory(scratchPath(L"other"));
    ASSERT_TRUE(libtov::tovnet::make_certificate_pair(scratchPath(L"other"), reason)) << reason;
    user.choose("Encryption:", "SSL").click("Select CA Certificate").chooseFile(scratchPath(L"other") / "ca.crt");
    // The timeout field drops the letter, so "9x9" becomes 99, the value saved at the end.
    user.type("Connect timeout:", "9x9").click("Go to previous page").click("Connect");
    EXPECT_EQ(user.lastMessage().title, "Connection to Server Failed");
    EXPECT_TRUE(user.shows("Connection to 127.0.0.1 failed!"));
    // The failed connect has not written the chosen certificate to the settings.
    EXPECT_EQ(ClientSettings::plain().text(L"CACert"), L"/moved/ca.crt");

    user.click("Options").click("Select CA Certificate").chooseFile(known.caCertFile).click("Go to previous page");
    EXPECT_EQ(user.click("Connect").page(), "New Admin User");
    EXPECT_EQ(ClientSettings::plain().text(L"CACert"), toWide(known.caCertFile));
    EXPECT_EQ(ClientSettings::plain().text(L"ConnectTimeOut"), L"99");
}

TEST_F(ConnectTest, AFailedUpgradeLetsTheOthersRunAndCanBeTriedAgain)
{
    addOldTables();
    // The target table already exists, so the upgrade of the courses fails while that of the terms
    // goes through.
    server.sql("CREATE TABLE Course02 (CourseID)");
    EXPECT_EQ(start().click("Connect").lastMessage().title, "Upgrading Courses Table Failed");
    EXPECT_EQ(rowCount("Term03"), 1);
    // The failure notice has to stay on screen for as long as nobody reacts to it.
    EXPECT_TRUE(user.stayAway(std::chrono::seconds{2}).shows("Upgrading database failed!"));

    // With the obstacle gone, a second connect copies the course, so the failed attempt must have
    // left Course01 intact.
    server.sql("DROP TABLE Course02");
    EXPECT_EQ(user.click("Help").click("Go to previous page").click("Connect").page(), "New Admin User");
    EXPECT_EQ(rowCount("Course02"), 1);
}

TEST_F(ConnectTest, TheStatusItemFollowsAndDescribesTheConnection)
{
    // With an administrator in the database, connecting leads to the login.
    addAdministrator();
    start().click("Not connected");
    EXPECT_THAT(user.notifications().back(), isMessage("Not connected", "Sent:       0 B\nReceived:   0 B"));

    user.click("Connect").click("Connected");
    EXPECT_THAT(user.notifications().back(),
                isMessage("Connected", StartsWith("Encryption: Yes (SSL)\nAddress:    127.0.0.1\nPort:       ")));
    // The way back is closed while connected and opens again once the connection is lost.
    EXPECT_FALSE(user.enabled("Go to previous page"));

    server.stop();
    // The client has to notice by itself that the server has gone; nothing is clicked before the
    // status changes.
    user.waitFor("Not connected").click("Go to previous page");
    EXPECT_FALSE(user.shows("Connected to 127.0.0.1"));
    server.start();
    EXPECT_EQ(user.click("Connect").page(), "Log In");
}

} // namespace
