/*
 * Sends datagrams to a multicast group and checks which receivers on this machine get them. run
 * starts a receiver with a time limit, running turns false once a datagram waits or the limit
 * passes, and get then hands out the text, once.
 */
#include "network_fixture.h"
#include "platform/tovnet/host.h"
#include "platform/tovnet/multicast.h"

using udp::multicast::receiver;
using udp::multicast::sender;

constexpr std::uint16_t port = 50146;
constexpr char group[] = "239.255.0.1";

TEST(Host, ListsLoopbackWhenThereIsNothingElse)
{
    std::vector<std::string> ips{"stale"};
    tcp::get_host_ips(ips);
    EXPECT_THAT(ips, testing::ElementsAre("127.0.0.1"));
}

TEST(Multicast, EveryReceiverGetsItsGroupsDatagramOnce)
{
    receiver receivers[]{{port, group, "0.0.0.0"}, {port, group, "127.0.0.1"}};
    // Shares the port but not the group, so it keeps running only if datagrams are told apart by
    // group and not by port alone.
    receiver ofOtherGroup{port, "239.255.0.2", "0.0.0.0"};
    std::string text, error;
    ASSERT_TRUE(ofOtherGroup.run(patience * 1000, error)) << error;
    for (auto& each : receivers) {
        ASSERT_TRUE(each.run(patience * 1000, error)) << error;
        EXPECT_TRUE(each.running());
    }
    ASSERT_TRUE(sender(port, group).send("here", 1, 10, error)) << error;
    for (auto& each : receivers) {
        EXPECT_TRUE(eventually([&] { return !each.running(); }));
        EXPECT_TRUE(each.run(1, error)) << "must not lose what waits";
        EXPECT_TRUE(each.get(text, error));
        // Emptying text keeps one receiver's result from passing as the next one's.
        EXPECT_EQ(std::exchange(text, ""), "here");
        EXPECT_FALSE(each.get(text, error));
    }
    EXPECT_TRUE(ofOtherGroup.running());
}

TEST(Multicast, ListensAgainAfterATimeOut)
{
    receiver listener{port, group, "0.0.0.0"};
    std::string text, error;
    ASSERT_TRUE(listener.run(1, error));
    EXPECT_TRUE(eventually([&] { return !listener.running(); }));
    EXPECT_FALSE(listener.get(text, error));
    ASSERT_TRUE(listener.run(patience * 1000, error));
    EXPECT_FALSE(sender(port, "127.0.0.1").send("no group", 1, 10, error));
    ASSERT_TRUE(sender(port, group).send("here", 1, 10, error));
    EXPECT_TRUE(eventually([&] { return listener.get(text, error); }));
}
