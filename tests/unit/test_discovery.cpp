// Discovery's two sides against a scripted driver: the host's announcements (when, where, and that
// they stop), and the join page's list (newest first, at most four, forgotten after 3 s, every
// malformed datagram counted and never listed, a flood read a few datagrams a pass); then the UDP
// driver itself over the loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "net/discovery.h"

namespace {

// Runs discovery against a scripted driver whose receive side reads from a fixed queue of
// datagrams and whose send side records each send in an array, so announcing and listing work with
// no network. Each fixture test clears the queue and the send record in SetUp, and TearDown stops
// both sides and returns to the "null" driver, so the next test starts from nothing. Test
// datagrams come from announce_Build, and then single bytes or the length are overwritten to
// trigger each verdict. The last test swaps in the real UDP driver on the loopback.
constexpr uint32_t T0 = 50000;
// Hear and HearBytes index the queue by queued directly, so a test may queue at most this many
// datagrams in all; the flood test queues 1001.
constexpr int QUEUE_MAX = 2000;

// length is what Receive reports and may exceed the 64 stored bytes, so a test can present an
// oversized datagram such as 9000 bytes.
struct Datagram {
    uint8_t data[64];
    int length;
    uint32_t sender;
};

// What the scripted driver hears (a queue) and what it was asked to send.
Datagram queue[QUEUE_MAX];
// queued counts datagrams added and taken counts those Receive has handed out; when the two are
// equal, nothing is waiting.
int queued = 0;
int taken = 0;
struct Sent {
    uint32_t broadcast;
    uint16_t port;
    int length;
};
// Only the first 64 sends are recorded, and later ones are dropped, so the announcing test can
// only pass while 3 times the broadcast count stays within 64.
Sent sent[64];
int sent_count = 0;
// These flags let tests check that stopping closes the driver's sockets.
int sender_open = 0;
int listener_open = 0;

int OpenSender()
{
    sender_open = 1;
    return 0;
}
int SendTo(uint32_t broadcast, uint16_t port, const uint8_t* /*data*/, int length)
{
    // A send outside OpenSender and CloseSender fails the test.
    EXPECT_TRUE(sender_open);
    if (sent_count < 64) {
        sent[sent_count++] = {broadcast, port, length};
    }
    return 0;
}
void CloseSender()
{
    sender_open = 0;
}
int OpenListener(uint16_t /*port*/)
{
    listener_open = 1;
    return 0;
}
int Receive(uint8_t* buffer, int size, int* length, uint32_t* sender)
{
    // Returning 0 means nothing is waiting, the way a nonblocking socket would answer; 1 means one
    // datagram was delivered.
    if (taken == queued) {
        return 0;
    }
    const Datagram& d = queue[taken++];
    // The copy is cut to the caller's buffer, but the full length is still reported, so discovery
    // can reject the datagram as ANNOUNCE_BAD_LENGTH.
    std::memcpy(buffer, d.data, d.length < size ? d.length : size);
    *length = d.length;
    *sender = d.sender;
    return 1;
}
void CloseListener()
{
    listener_open = 0;
}
void MachineName(char* out, int size)
{
    std::snprintf(out, size, "test-box.example");
}

// The initialiser order must follow DiscoveryDriver's members: the name, then open, send and close
// for the sender, then open, receive and close for the listener, then the machine name.
const DiscoveryDriver SCRIPTED = {"scripted",   OpenSender, SendTo,        CloseSender,
                                  OpenListener, Receive,    CloseListener, MachineName};

// Ip(10, 77, 0, 1) gives 0x0A4D0001, which the list shows as 10.77.0.1.
constexpr uint32_t Ip(int a, int b, int c, int d)
{
    return (static_cast<uint32_t>(a) << 24) | (b << 16) | (c << 8) | d;
}

// port is the game's port written into the announcement; a second port from the same sender makes
// a second game.
void Hear(const char* name, uint32_t sender, uint16_t port = 9714)
{
    Datagram& d = queue[queued++];
    d.length = announce_Build(port, name, d.data);
    d.sender = sender;
}

void HearBytes(const Datagram& d)
{
    queue[queued++] = d;
}

// The text is each entry as name@address in list order, separated by spaces; the expectations show
// names upper-cased.
std::string Listed()
{
    std::string text;
    for (int i = 0; i < discovery_game_count; i++) {
        text += std::string(i ? " " : "") + discovery_games[i].name + "@" + discovery_games[i].address;
    }
    return text;
}

class DiscoveryTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        queued = taken = sent_count = 0;
        discovery_SetDriver(&SCRIPTED);
    }
    void TearDown() override
    {
        discovery_StopListening();
        discovery_StopAnnouncing();
        // Restoring "null" keeps later tests off this driver and its global queue.
        discovery_UseDriver("null");
    }
};

TEST_F(DiscoveryTest, TheHostAnnouncesOnceASecondToItsBroadcastAddressesUntilItStops)
{
    uint32_t broadcasts[DISCOVERY_BROADCASTS_MAX];
    // Announcing goes to this machine's real interfaces, so the expected addresses come from the
    // same listing.
    const int count = localaddr_ListBroadcasts(broadcasts, DISCOVERY_BROADCASTS_MAX);
    discovery_StartAnnouncing(9714, T0);
    if (count == 0) {
        EXPECT_FALSE(discovery_announcing) << "nowhere to announce, nothing opened";
        GTEST_SKIP() << "this machine has no interface with a broadcast address";
    }
    ASSERT_TRUE(discovery_announcing);
    // Steps of 15 ms over 3 s produce rounds at T0, T0 + 1000 and T0 + 2000, each sent to every
    // broadcast address.
    for (uint32_t now = T0; now < T0 + 3000; now += 15) { // the host page's wait turns every 15 ms
        discovery_Announce(now);
    }
    ASSERT_EQ(sent_count, 3 * count) << "at once, then at 1 s and 2 s";
    for (int i = 0; i < sent_count; i++) {
        // Within each round, the addresses are sent in the order localaddr_ListBroadcasts returned
        // them.
        EXPECT_EQ(sent[i].broadcast, broadcasts[i % count]) << "only this machine's broadcast addresses";
        EXPECT_EQ(sent[i].port, DISCOVERY_PORT);
        EXPECT_EQ(sent[i].length, ANNOUNCE_SIZE);
    }
    discovery_StopAnnouncing();
    EXPECT_FALSE(sender_open);
    discovery_Announce(T0 + 10000);
    EXPECT_EQ(sent_count, 3 * count) << "nothing once stopped";
}

TEST_F(DiscoveryTest, TheListIsNewestFirstHoldsFourAndForgetsTheSilent)
{
    discovery_StartListening(T0);
    ASSERT_TRUE(listener_open);
    Hear("alpha", Ip(10, 77, 0, 1));
    EXPECT_EQ(discovery_Listen(T0), DISCOVERY_LIST_CHANGED | DISCOVERY_GAME_FOUND);
    Hear("beta", Ip(10, 77, 0, 2));
    Hear("alpha", Ip(10, 77, 0, 1)); // heard again: refreshed, not listed twice
    EXPECT_EQ(discovery_Listen(T0 + 1000), DISCOVERY_LIST_CHANGED | DISCOVERY_GAME_FOUND);
    EXPECT_EQ(Listed(), "BETA@10.77.0.2 ALPHA@10.77.0.1");
    // 0 means no change, so the page has nothing to redraw.
    EXPECT_EQ(discovery_Listen(T0 + 1500), 0) << "nothing new, nothing redrawn";

    // Two more fill the list; a fifth waits for room. One machine on two ports is two games.
    Hear("gamma", Ip(192, 168, 1, 200));
    Hear("delta", Ip(10, 77, 0, 2), 9800);
    Hear("epsilon", Ip(10, 77, 0, 5));
    discovery_Listen(T0 + 2000);
    EXPECT_EQ(Listed(), "DELTA@10.77.0.2 GAMMA@192.168.1.200 BETA@10.77.0.2 ALPHA@10.77.0.1");

    // A game renamed is redrawn in place.
    Hear("alpha2", Ip(10, 77, 0, 1));
    EXPECT_EQ(discovery_Listen(T0 + 2100), DISCOVERY_LIST_CHANGED);
    EXPECT_EQ(Listed(), "DELTA@10.77.0.2 GAMMA@192.168.1.200 BETA@10.77.0.2 ALPHA2@10.77.0.1");

    // Beta, last heard at T0 + 1000, is gone 3 s later; the others follow when their time comes.
    EXPECT_EQ(discovery_Listen(T0 + 3999), 0);
    // At T0 + 3999 beta is 2999 ms old; at T0 + 4000 it is exactly 3000 ms old and is dropped, so
    // the limit is inclusive.
    EXPECT_EQ(discovery_Listen(T0 + 4000), DISCOVERY_LIST_CHANGED);
    EXPECT_EQ(Listed(), "DELTA@10.77.0.2 GAMMA@192.168.1.200 ALPHA2@10.77.0.1");
    Hear("epsilon", Ip(10, 77, 0, 5));
    EXPECT_EQ(discovery_Listen(T0 + 4100), DISCOVERY_LIST_CHANGED | DISCOVERY_GAME_FOUND);
    // Delta and gamma (heard at T0 + 2000) and alpha2 (T0 + 2100) are all 3 s old by T0 + 5100,
    // which leaves only epsilon, heard at T0 + 4100.
    EXPECT_EQ(discovery_Listen(T0 + 5100), DISCOVERY_LIST_CHANGED);
    EXPECT_EQ(Listed(), "EPSILON@10.77.0.5");
    EXPECT_EQ(discovery_ignored_total, 0u);

    // Leaving the page closes the socket and empties the list; coming back starts afresh.
    discovery_StopListening();
    EXPECT_FALSE(listener_open);
    EXPECT_EQ(discovery_game_count, 0);
    discovery_StartListening(T0 + 6000);
    Hear("alpha", Ip(10, 77, 0, 1));
    discovery_Listen(T0 + 6000);
    EXPECT_EQ(Listed(), "ALPHA@10.77.0.1");
}

TEST_F(DiscoveryTest, MalformedDatagramsAreCountedAndNeverListed)
{
    discovery_StartListening(T0);
    Datagram valid = {};
    valid.length = announce_Build(9714, "host", valid.data);
    valid.sender = Ip(10, 77, 0, 9);
    const struct {
        int at;
        uint8_t value;
        int length;
        AnnounceVerdict verdict;
    } bad[] = {
        {0, 'X', ANNOUNCE_SIZE, ANNOUNCE_BAD_MAGIC},       {8, 2, ANNOUNCE_SIZE, ANNOUNCE_BAD_VERSION},
        {9, 7, ANNOUNCE_SIZE, ANNOUNCE_OTHER_GAME},        {15, 0x07, ANNOUNCE_SIZE, ANNOUNCE_BAD_NAME},
        {0, 'Z', ANNOUNCE_SIZE + 20, ANNOUNCE_BAD_LENGTH}, {0, 'Z', 9000, ANNOUNCE_BAD_LENGTH},
    };
    for (const auto& b : bad) {
        Datagram d = valid;
        d.data[b.at] = b.value;
        d.length = b.length;
        HearBytes(d);
    }
    Datagram port0 = valid;
    // Zeroing bytes 12 and 13 yields ANNOUNCE_BAD_PORT.
    port0.data[12] = port0.data[13] = 0;
    HearBytes(port0);
    EXPECT_EQ(discovery_Listen(T0), 0);
    EXPECT_EQ(discovery_game_count, 0);
    // Six bad cases plus the port-0 datagram make 7; both length cases fall under
    // ANNOUNCE_BAD_LENGTH, so that verdict counts 2 and every other verdict at least 1.
    EXPECT_EQ(discovery_ignored_total, 7u);
    EXPECT_EQ(discovery_ignored[ANNOUNCE_BAD_LENGTH], 2u);
    for (const auto& b : bad) {
        EXPECT_GE(discovery_ignored[b.verdict], 1u);
    }
    EXPECT_EQ(discovery_ignored[ANNOUNCE_BAD_PORT], 1u);
    EXPECT_EQ(discovery_ignored[ANNOUNCE_OK], 0u);
}

TEST_F(DiscoveryTest, AFloodIsReadAFewDatagramsAPassAndAValidOneStillComesThrough)
{
    discovery_StartListening(T0);
    Datagram junk = {};
    junk.length = 40;
    std::memset(junk.data, 0xEE, sizeof junk.data);
    for (int i = 0; i < 1000; i++) {
        HearBytes(junk);
    }
    Hear("real", Ip(10, 77, 0, 1));
    EXPECT_EQ(discovery_Listen(T0), 0);
    // A single pass stops after DISCOVERY_READS_PER_PASS reads, so a flood cannot hold one pass
    // for long.
    EXPECT_EQ(taken, DISCOVERY_READS_PER_PASS);
    int passes = 1;
    while (discovery_game_count == 0 && passes < 1000) {
        discovery_Listen(T0 + passes++);
    }
    // The valid datagram is the 1001st, so it is reached after 1001 divided by the reads per pass,
    // rounded up, passes.
    EXPECT_EQ(passes, (1000 + 1 + DISCOVERY_READS_PER_PASS - 1) / DISCOVERY_READS_PER_PASS);
    EXPECT_EQ(Listed(), "REAL@10.77.0.1");
    EXPECT_EQ(discovery_ignored_total, 1000u);
}

// The UDP driver on the loopback: a socket of the test sends to the listener's port.
TEST(DiscoveryUdp, TheListenerHearsAnnouncementsWithoutWaiting)
{
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(probe, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 lets the system choose a free port; reading it back and closing the probe
    // leaves that port for the listener through discovery_port_override.
    bind(probe, reinterpret_cast<sockaddr*>(&to), sizeof to); // a free port, taken for the listener
    socklen_t length = sizeof to;
    getsockname(probe, reinterpret_cast<sockaddr*>(&to), &length);
    close(probe);
    discovery_port_override = ntohs(to.sin_port);
    discovery_UseDriver("udp");
    discovery_StartListening(T0);
    ASSERT_TRUE(discovery_listening);
    EXPECT_EQ(discovery_Listen(T0), 0) << "nothing waiting, no wait";

    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    uint8_t bytes[200] = {};
    announce_Build(9714, "loop", bytes);
    // The 200-byte datagram is counted as ANNOUNCE_BAD_LENGTH; only the ANNOUNCE_SIZE copy is
    // listed.
    sendto(sender, bytes, 200, 0, reinterpret_cast<sockaddr*>(&to), sizeof to); // oversized
    sendto(sender, bytes, ANNOUNCE_SIZE, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(sender);
    int changes = 0;
    // Up to 200 passes 1 ms apart give the loopback time to deliver.
    for (int pass = 0; pass < 200 && discovery_game_count == 0; pass++) {
        changes |= discovery_Listen(T0 + pass);
        usleep(1000);
    }
    EXPECT_EQ(changes & DISCOVERY_GAME_FOUND, DISCOVERY_GAME_FOUND);
    EXPECT_EQ(Listed(), "LOOP@127.0.0.1");
    EXPECT_EQ(discovery_ignored[ANNOUNCE_BAD_LENGTH], 1u);
    discovery_StopListening();
    // Clearing the override and returning to "null" keeps later tests off this port and the real
    // sockets.
    discovery_port_override = 0;
    discovery_UseDriver("null");
    EXPECT_FALSE(discovery_listening);
}

} // namespace
