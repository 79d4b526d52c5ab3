/*
 * Drives tcp::client against the fixture's scripted server; the tests on both transports take as
 * parameter whether the connection is encrypted. Ordinary messages come back unchanged, but the
 * reply to "hold" waits until script.released is set, which lets a test act while a request is
 * pending. ask returns the reply or a text that starts with "failed: ", and connect returns an
 * empty text on success.
 */
#include "network_fixture.h"
#include "platform/tovnet/certificates.h"
#include "support/scratch.h"

#include <netinet/in.h>

using testing::HasSubstr;
using testing::StartsWith;

TEST_P(EitherTransport, CarriesMessagesOfAnySizeAndCountsThem)
{
    const auto client = connectedClient();
    EXPECT_EQ(client->encrypted(), GetParam());
    std::uint64_t bytes = 0;
    // Covers an empty message and both sides of 64 KiB. Each message costs 12 bytes beyond its
    // content, so the total is 5,131,077 + 60 = 5,131,137 bytes each way.
    for (const std::size_t size : {0, 1, 65'536, 65'537, 5'000'003}) {
        std::string message(size, '\0');
        // 251 is prime, so the pattern does not line up with power-of-two blocks, and a repeated
        // or swapped block shows.
        for (std::size_t index = 0; index < size; ++index)
            message[index] = static_cast<char>(index % 251);
        EXPECT_TRUE(ask(*client, message) == message) << size;
        bytes += 12 + size;
    }
    network_traffic ofClient, ofServer;
    client->traffic(ofClient);
    server->traffic(ofServer);
    for (const auto& traffic : {ofClient, ofServer, clients().at(0).traffic}) {
        EXPECT_EQ(traffic.in, bytes);
        EXPECT_EQ(traffic.out, bytes);
    }
}

TEST_P(EitherTransport, DropsTheLateReplyToARequestThatTimedOut)
{
    const auto client = connectedClient();
    EXPECT_EQ(ask(*client, "hold", 0), "failed: Timed out waiting for the server's reply");
    // The release comes only while "next" is waiting, so the late reply to "hold" arrives on the
    // same connection and must not be taken for the answer to "next".
    EXPECT_EQ(ask(*client, "next", patience, [&] { return script.released = true; }), "next");
    EXPECT_EQ(script.answered, 2);
}

TEST_P(EitherTransport, ARequestThatCannotBeSentInTimeIsNeverRun)
{
    const auto client = connectedClient();
    ask(*client, "hold", 0);
    // 64 MiB cannot leave within a zero time limit. Part of the message may already be on the
    // wire, so the connection cannot carry another one and is given up.
    EXPECT_THAT(ask(*client, std::string(64 << 20, 'x'), 0), HasSubstr("Timed out"));
    std::string error;
    EXPECT_FALSE(client->connected(error));
    script.released = true;
    EXPECT_TRUE(script.logged("disconnected"));
    EXPECT_EQ(script.answered, 1);
}

TEST_P(EitherTransport, SaysWhenEachRequestIsOutWhileTheServerStillWorksOnIt)
{
    auto params = clientParams();
    int calls = 0;
    // The server answers "hold" only after this callback sets released, so a client that reported
    // a request as sent only once its reply came would time out.
    params.request_sent = [&] {
        ++calls;
        EXPECT_TRUE(eventually([&] { return script.held == 1; }));
        script.released = true;
    };
    tcp::client client;
    ASSERT_EQ(connect(client, params), "");
    EXPECT_EQ(ask(client, "hold"), "hold");
    EXPECT_EQ(ask(client, "next"), "next");
    EXPECT_EQ(calls, 2);
}

TEST_P(EitherTransport, BusyMayAskAboutTheConnectionButNotStartASecondRequest)
{
    const auto client = connectedClient();
    const auto busy = [&] {
        std::string error;
        EXPECT_THAT(ask(*client, "nested"), HasSubstr("Another request"));
        script.released = true;
        // The reply is read in here, and must still reach the request that waits for it.
        network_traffic traffic;
        // 16 is 12 bytes plus the four of "hold": the whole reply has been read, and the refused
        // "nested" added nothing.
        EXPECT_TRUE(
            eventually([&] { return !client->connected(error) || (client->traffic(traffic), traffic.in == 16); }));
        return false;
    };
    EXPECT_EQ(ask(*client, "hold", patience, busy), "hold");
}

TEST_P(EitherTransport, BusyMayDestroyTheClient)
{
    auto client = connectedClient();
    const auto busy = [&] {
        // The client goes away in the middle of its own request, so the call must return without
        // touching its members again.
        client.reset();
        return true;
    };
    EXPECT_EQ(ask(*client, "hold", patience, busy), "failed: Not connected to server");
    script.released = true;
}

TEST_P(EitherTransport, NoticesAClosedConnectionWithoutARequestAndConnectsAgain)
{
    const auto client = connectedClient();
    const auto other = connectedClient();
    server->close(ask(*client, "who"));
    std::string error;
    EXPECT_TRUE(eventually([&] { return !client->connected(error); }));
    EXPECT_FALSE(client->encrypted());
    EXPECT_EQ(ask(*client, "anyone?"), "failed: The connection was closed");
    EXPECT_EQ(ask(*other, "still here"), "still here");

    auto params = clientParams();
    params.address = "localhost";
    ASSERT_TRUE(client->connect(params, error));
    EXPECT_TRUE(eventually([&] { return !client->connecting(); }));
    EXPECT_EQ(ask(*client, "back"), "back");

    server->close();
    EXPECT_THAT(clients(), testing::IsEmpty());
    EXPECT_THAT(ask(*other, std::string(8 << 20, 'x')), StartsWith("failed: "));
}

TEST_F(NetworkTest, SaysWhyItCannotConnect)
{
    startServer(true);
    std::string error;
    ASSERT_TRUE(make_certificate_pair(scratchPath(L"other"), error));
    using Params = tcp::client::client_params;
    const std::pair<std::function<void(Params&)>, std::string> cases[]{
        {[](Params& p) { p.address = ""; }, "No server address"},
        {[](Params& p) { p.address = "nowhere.invalid"; }, "Host not found"},
        {[](Params& p) { p.port = 1; }, "127.0.0.1:1: Connection refused"},
        {[](Params& p) { p.ca_cert_path = "/absent.crt"; }, "\"/absent.crt\": No such file"},
        {[](Params& p) { p.ca_cert_path = scratchFile(L"junk.crt", "junk"); }, "Cannot load the CA certificate"},
        {[](Params& p) { p.ca_cert_path = scratchPath(L"other") / ca_cert_file; }, "certificate is not trusted"},
    };
    tcp::client client;
    // One client goes through every case, so a failed attempt must leave it usable for the next
    // and for the good connection at the end.
    for (const auto& [spoil, expected] : cases) {
        auto params = clientParams();
        spoil(params);
        EXPECT_THAT(connect(client, params), HasSubstr(expected));
        EXPECT_FALSE(client.encrypted());
        EXPECT_THAT(ask(client, "secret"), StartsWith("failed: "));
    }
    EXPECT_EQ(script.answered, 0);
    EXPECT_EQ(connect(client, clientParams()), "");
}

TEST_F(NetworkTest, GivesUpOnAServerThatNeverShakesHands)
{
    startServer(true);
    const FileDescriptor mute{::socket(AF_INET, SOCK_STREAM, 0)};
    sockaddr_in address{};
    socklen_t size = sizeof address;
    // Without bind, listen lets the system pick a free port. The kernel completes the TCP
    // connection though accept is never called, so the client waits for a TLS handshake that gets
    // no answer.
    ASSERT_EQ(::listen(mute.get(), 1), 0);
    ASSERT_EQ(::getsockname(mute.get(), reinterpret_cast<sockaddr*>(&address), &size), 0);

    auto params = clientParams();
    params.port = ntohs(address.sin_port);
    params.timeout_seconds = 1;
    tcp::client client;
    std::string error;
    ASSERT_TRUE(client.connect(params, error));
    int calls = 0;
    client.wait_for_connection([&] { return ++calls; });
    EXPECT_THAT(calls, testing::AllOf(testing::Gt(0), testing::Lt(200))) << "neither freezes nor spins";
    EXPECT_FALSE(client.connected(error));
    EXPECT_THAT(error, HasSubstr("Timed out"));
}
