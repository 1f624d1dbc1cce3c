// Network play against a scripted peer over real TCP on 127.0.0.1: the packet layout, the checks of
// every received value, the receiver thread and the network steps of the battle loop, and a hostile
// peer that sends garbage, floods, truncates, falls silent or closes the link at every stage.
#include <gtest/gtest.h>
#include <netdb.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

#include "base/timer.h"
#include "battle/loop.h"
#include "battle/match.h"
#include "battle/netbattle.h"
#include "board/field.h"
#include "display/text.h"
#include "harness.h"
#include "menu/menu.h"
#include "net/netgame.h"
#include "net/transport.h"
#include "netpeer.h"
#include "testkit.h"

namespace {

PlayerField* const p1 = &player1_field;
PlayerField* const p2 = &player2_field;

int GetInt16(const NetgamePacket& packet, int offset)
{
    int16_t value = 0;
    std::memcpy(&value, packet.bytes + offset, sizeof value);
    return value;
}

int Byte(const NetgamePacket& packet, int offset)
{
    return static_cast<int8_t>(packet.bytes[offset]);
}

// ---- the transport drivers -----------------------------------------------------------------------

TEST(TransportDrivers, TcpByDefaultTheNullDriverOnRequest)
{
    EXPECT_EQ(transport_driver, &transport_tcp_driver);
    EXPECT_EQ(SDLNet_Init(), 0);
    EXPECT_EQ(SDLNet_ResolveHost("127.0.0.1", NET_PORT), 0);
    // A machine without "localhost" in /etc/hosts (a minimal install) cannot resolve it at all.
    addrinfo* system_answer = nullptr;
    if (getaddrinfo("localhost", nullptr, nullptr, &system_answer) == 0) {
        freeaddrinfo(system_answer);
        EXPECT_EQ(SDLNet_ResolveHost("localhost", NET_PORT), 0) << "host names resolve too";
    }
    EXPECT_EQ(SDLNet_ResolveHost("no-such-host.invalid", NET_PORT), -1);

    // Nothing open: closing is harmless, and there is no peer to send to or read from.
    SDLNet_TCP_Close(&net_peer_socket);
    SDLNet_TCP_Close(&net_listen_socket);
    char byte = 0;
    EXPECT_EQ(SDLNet_TCP_Send(&byte, 1), -1);
    EXPECT_LE(SDLNet_TCP_Recv(&byte, 1), 0);

    // The accept is polled: with nobody connecting it returns at once, never putting the thread to sleep
    // (a wait, however short, is a voluntary context switch; a loaded machine adds only involuntary ones).
    transport_port_override = netpeer_FreePort();
    ASSERT_EQ(SDLNet_ResolveHost(nullptr, NET_PORT), 0);
    ASSERT_EQ(SDLNet_TCP_Open(&net_listen_socket), 0);
    rusage before = {};
    ASSERT_EQ(getrusage(RUSAGE_THREAD, &before), 0);
    for (int i = 0; i < 100; i++) {
        EXPECT_EQ(SDLNet_TCP_Accept(), -1);
    }
    rusage after = {};
    ASSERT_EQ(getrusage(RUSAGE_THREAD, &after), 0);
    EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, 10) << "voluntary context switches in 100 accepts";
    SDLNet_TCP_Close(&net_listen_socket);
    EXPECT_EQ(net_listen_socket, nullptr);

    EXPECT_EQ(transport_UseDriver("no such driver"), -1);
    EXPECT_EQ(transport_driver, &transport_tcp_driver);
    ASSERT_EQ(transport_UseDriver("null"), 0);
    EXPECT_EQ(SDLNet_Init(), 0);
    EXPECT_EQ(SDLNet_ResolveHost("127.0.0.1", NET_PORT), -1);
    EXPECT_EQ(SDLNet_ResolveHost(nullptr, NET_PORT), -1);
    EXPECT_EQ(SDLNet_TCP_Open(&net_peer_socket), -1);
    EXPECT_EQ(SDLNet_TCP_Accept(), -1);
    SDLNet_TCP_Close(&net_peer_socket);
    SDLNet_Quit();
    ASSERT_EQ(transport_UseDriver("tcp"), 0);
    transport_port_override = 0;
}

// ---- one packet, built and applied --------------------------------------------------------------

class NetPacket : public testing::Test {
  protected:
    void SetUp() override
    {
        testkit_ResetRules(MODE_NETWORK);
        mailbox_Init();
        const NetLauncher launcher = {};
        mailbox_Reset(&launcher);
    }
};

TEST_F(NetPacket, BuiltPacketCarriesPlayerOneInItsLayout)
{
    // The battle loop hands over the launcher in whole units, truncated as the packet carries it.
    p1->shot_x = 123.9;
    p1->shot_y = -7.5;
    p1->shot_colour = 3;
    p1->next_colour = 7;
    p1->angle = 97.9;
    NetLocalReport report = {};
    report.launcher = {static_cast<int>(p1->shot_x), static_cast<int>(p1->shot_y), 3, 7,
                       static_cast<int>(p1->angle)};
    report.penalty = 130;
    mailbox_PostLocal(&report);
    net_local_lost = 0;
    net_out_events[0] = {5, 9, 4, NET_EVENT_SHOT};
    net_out_events[1] = {1, 2, 6, NET_EVENT_PENALTY};
    net_out_count = 2;

    NetgamePacket packet;
    mailbox_BuildPacket(&packet);
    EXPECT_EQ(GetInt16(packet, 0), 123);
    EXPECT_EQ(GetInt16(packet, 2), -7);
    EXPECT_EQ(Byte(packet, 4), 3);
    EXPECT_EQ(Byte(packet, 5), 7);
    EXPECT_EQ(Byte(packet, 6), NET_EVENT_SHOT);
    EXPECT_EQ(Byte(packet, 7), 5);
    EXPECT_EQ(Byte(packet, 8), 9);
    EXPECT_EQ(Byte(packet, 9), 4);
    EXPECT_EQ(Byte(packet, 10), 127) << "a signed byte carries 127 at most";
    EXPECT_EQ(net_out_penalty, 3) << "the rest goes with the next packet";
    EXPECT_EQ(GetInt16(packet, 12), 97);
    for (int c = 0; c < 8; c++) {
        EXPECT_EQ(Byte(packet, 14 + c), -1);
    }
    EXPECT_EQ(Byte(packet, 22), 0);
    EXPECT_EQ(Byte(packet, 23), NET_STATE_PLAYING);
    EXPECT_EQ(net_out_count, 1);
    EXPECT_EQ(net_out_events[0].kind, NET_EVENT_PENALTY);
    EXPECT_EQ(net_out_shots, 1);

    // A penalty event never counts toward the row; the packet after the queue empties is the last.
    net_local_lost = 1;
    mailbox_BuildPacket(&packet);
    EXPECT_EQ(Byte(packet, 6), NET_EVENT_PENALTY);
    EXPECT_EQ(net_out_shots, 1);
    EXPECT_EQ(Byte(packet, 22), 1);
    EXPECT_EQ(Byte(packet, 23), NET_STATE_OVER);
    EXPECT_EQ(net_send_mode, 2);
    EXPECT_EQ(Byte(packet, 6 + 1), 1);
}

TEST_F(NetPacket, TheRowTravelsWithTheSeventeenthShot)
{
    for (int c = 0; c < 8; c++) {
        net_out_rows[c][0] = c < 7 ? c : -1;
        net_out_rows[c][1] = 5;
    }
    net_out_rows_count = 2;
    net_out_shots = 15;
    NetgamePacket packet;
    for (int shot = 16; shot <= 17; shot++) {
        net_out_events[0] = {0, 6, 1, NET_EVENT_SHOT};
        net_out_count = 1;
        mailbox_BuildPacket(&packet);
        const int expected = shot == 17 ? 0 : -1;
        EXPECT_EQ(Byte(packet, 14), expected) << "shot " << shot;
    }
    for (int c = 0; c < 8; c++) {
        EXPECT_EQ(Byte(packet, 14 + c), c < 7 ? c : -1);
    }
    EXPECT_EQ(net_out_shots, 0);
    EXPECT_EQ(net_out_rows_count, 1);
    EXPECT_EQ(net_out_rows[3][0], 5);
}

TEST_F(NetPacket, AppliedPacketDrivesTheMirrorAndTheQueues)
{
    NetgamePacket packet = netpeer_QuietPacket();
    packet.bytes[0] = 100; // shot x 100 on the peer's field
    packet.bytes[1] = 0;
    netpeer_SetEvent(&packet, NET_EVENT_SHOT, 7, 12, 5);
    const int row[8] = {1, 2, 3, 4, 5, 6, 7, -1};
    netpeer_SetRow(&packet, row);
    packet.bytes[PACKET_PENALTY] = 9;
    net_in_penalty = 2;
    ASSERT_EQ(mailbox_ApplyPacket(&packet), 0);
    NetLauncher peer;
    ASSERT_EQ(mailbox_TakePeerLauncher(&peer), 1);
    EXPECT_EQ(peer.shot_x, 404);
    EXPECT_EQ(peer.shot_y, 392);
    EXPECT_EQ(peer.shot_colour, 1);
    EXPECT_EQ(peer.next_colour, 2);
    EXPECT_EQ(peer.angle, 90);
    EXPECT_EQ(mailbox_TakePeerLauncher(&peer), 0) << "taken once per packet";
    ASSERT_EQ(net_in_count, 1);
    EXPECT_EQ(net_in_events[0].column, 7);
    EXPECT_EQ(net_in_events[0].row, 12);
    EXPECT_EQ(net_in_events[0].colour, 5);
    EXPECT_EQ(net_in_events[0].kind, NET_EVENT_SHOT);
    ASSERT_EQ(net_in_rows_count, 1);
    EXPECT_EQ(net_in_rows[6][0], 7);
    EXPECT_EQ(net_in_rows[7][0], -1);
    EXPECT_EQ(mailbox_TakePeerPenalty(), 11);

    // Byte 6 of 0 adds no event whatever the event bytes hold; an empty row adds no row.
    packet = netpeer_QuietPacket();
    netpeer_SetEvent(&packet, NET_EVENT_NONE, 99, -77, 42);
    ASSERT_EQ(mailbox_ApplyPacket(&packet), 0);
    EXPECT_EQ(net_in_count, 1);
    EXPECT_EQ(net_in_rows_count, 1);
}

TEST_F(NetPacket, PeerStatesEndTheReceivingSide)
{
    struct Case {
        int local_state, peer_sends, receiving, local_after, peer_after;
    };
    const Case cases[] = {
        {NET_STATE_PLAYING, NET_STATE_PLAYING, 1, NET_STATE_PLAYING, NET_STATE_PLAYING},
        {NET_STATE_PLAYING, NET_STATE_OVER, 0, NET_STATE_PLAYING, NET_STATE_OVER},
        {NET_STATE_LEFT, NET_STATE_OVER, 0, NET_STATE_LEFT, NET_STATE_LEFT},
        {NET_STATE_PLAYING, NET_STATE_LEFT, 0, NET_STATE_LEFT, NET_STATE_LEFT},
    };
    for (const Case& c : cases) {
        net_receiving = 1;
        net_local_state = c.local_state;
        NetgamePacket packet = netpeer_QuietPacket();
        packet.bytes[PACKET_STATE] = static_cast<unsigned char>(c.peer_sends);
        packet.bytes[PACKET_LOST] = 1;
        ASSERT_EQ(mailbox_ApplyPacket(&packet), 0);
        EXPECT_EQ(net_receiving, c.receiving) << c.peer_sends;
        EXPECT_EQ(net_local_state, c.local_after) << c.peer_sends;
        EXPECT_EQ(net_peer_state, c.peer_after) << c.peer_sends;
        EXPECT_EQ(net_peer_lost, 1);
    }
}

// Every value a peer sends, pushed out of range one at a time: the packet is refused as a whole.
TEST_F(NetPacket, EveryValueOutOfRangeIsRefusedAndChangesNothing)
{
    struct Case {
        const char* what;
        int offset;
        int value;
        const char* message;
    };
    const Case cases[] = {
        {"shot colour", PACKET_SHOT_COLOUR, 8, "launcher colour out of range"},
        {"next colour", PACKET_NEXT_COLOUR, -1, "launcher colour out of range"},
        {"event kind", PACKET_EVENT_KIND, 3, "event of unknown kind"},
        {"event column", PACKET_EVENT_COLUMN, 8, "event outside the grid"},
        {"negative column", PACKET_EVENT_COLUMN, -1, "event outside the grid"},
        {"event row", PACKET_EVENT_ROW, 14, "event outside the grid"},
        {"event colour", PACKET_EVENT_COLOUR, 8, "event colour out of range"},
        {"row cell", PACKET_ROW + 5, 9, "row cell out of range"},
        {"penalty -128", PACKET_PENALTY, -128, "penalty count out of range"},
        {"angle", PACKET_ANGLE, 4, "angle out of range"},
        {"loss flag", PACKET_LOST, 2, "loss flag out of range"},
        {"state", PACKET_STATE, 3, "state out of range"},
        {"shot x", PACKET_SHOT_X + 1, 10, "shot position off the screen"},
    };
    for (const Case& c : cases) {
        NetgamePacket packet = netpeer_QuietPacket();
        netpeer_SetEvent(&packet, NET_EVENT_SHOT, 3, 5, 2);
        const int row[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        netpeer_SetRow(&packet, row);
        packet.bytes[c.offset] = static_cast<unsigned char>(c.value);
        net_peer_launcher_fresh = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(mailbox_ApplyPacket(&packet), -1) << c.what;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(net_in_count, 0) << c.what;
        EXPECT_EQ(net_in_rows_count, 0) << c.what;
        EXPECT_EQ(net_in_penalty, 0) << c.what;
        EXPECT_EQ(net_peer_launcher_fresh, 0) << c.what;
        EXPECT_EQ(net_receiving, 1) << c.what;
    }
}

// The penalty bubbles shown as on their way are those the mailbox took, not those it dropped for
// making more than 10,000 owed.
TEST_F(NetPacket, OnlyThePenaltyPostedCountsAsSent)
{
    net_sent_penalty = 0;
    net_out_penalty = NET_PENALTY_OWED_MAX - 5;
    p1->penalty_owed = 6;
    netbattle_Exchange(p1);
    EXPECT_EQ(net_sent_penalty, 0);
    EXPECT_EQ(net_out_penalty, NET_PENALTY_OWED_MAX - 5);
    EXPECT_EQ(p1->penalty_owed, 0);
    p1->penalty_owed = 5;
    netbattle_Exchange(p1);
    EXPECT_EQ(net_sent_penalty, 5);
    EXPECT_EQ(net_out_penalty, NET_PENALTY_OWED_MAX);
}

// The value in the message is the one the peer sent, not where this side would have drawn it.
TEST_F(NetPacket, AShotOffTheScreenIsReportedAsSent)
{
    struct Case {
        int offset;
        int16_t value;
        const char* message;
    };
    const Case cases[] = {
        {PACKET_SHOT_X, 400, "shot position off the screen (400)"},
        {PACKET_SHOT_X, -400, "shot position off the screen (-400)"},
        {PACKET_SHOT_Y, 900, "shot position off the screen (900)"},
    };
    for (const Case& c : cases) {
        NetgamePacket packet = netpeer_QuietPacket();
        std::memcpy(packet.bytes + c.offset, &c.value, sizeof c.value);
        testing::internal::CaptureStderr();
        EXPECT_EQ(mailbox_ApplyPacket(&packet), -1) << c.message;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

TEST_F(NetPacket, FullQueuesRefuseMore)
{
    NetgamePacket packet = netpeer_QuietPacket();
    netpeer_SetEvent(&packet, NET_EVENT_PENALTY, 0, 5, 1);
    net_in_count = NET_EVENT_QUEUE_SIZE;
    testing::internal::CaptureStderr();
    EXPECT_EQ(mailbox_ApplyPacket(&packet), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("overflow the event queue"), std::string::npos);
    EXPECT_EQ(net_in_count, NET_EVENT_QUEUE_SIZE);

    packet = netpeer_QuietPacket();
    const int row[8] = {1, 2, 1, 2, 1, 2, 1, 2};
    netpeer_SetRow(&packet, row);
    net_in_count = 0;
    net_in_rows_count = NET_ROW_QUEUE_SIZE;
    testing::internal::CaptureStderr();
    EXPECT_EQ(mailbox_ApplyPacket(&packet), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("overflow the row queue"), std::string::npos);
    EXPECT_EQ(net_in_rows_count, NET_ROW_QUEUE_SIZE);
}

// ---- whole matches against a scripted peer ------------------------------------------------------

constexpr int FRAME_SLEEP_US = 1000;

// What our side showed and did in one match.
struct MatchSeen {
    std::string err;
    int peer_gone_text = 0; // THE OTHER PART HAS DISCONNECTED!
    int left_text = 0;      // YOU CHOOSE TO DISCONNECT!
    int win_text = 0;
    int lose_text = 0;
    int draw_text = 0;
    int frames = 0;
};

class NetMatch : public testing::Test {
  protected:
    NetPeer peer;

    void SetUp() override
    {
        harness_Start();
        transport_UseDriver("tcp");
    }

    void TearDown() override
    {
        peer.Join();
        transport_port_override = 0;
        SDLNet_TCP_Close(&net_peer_socket);
    }

    // Our side joins the scripted peer, which hosts and deals.
    void JoinPeer(NetPeerScript script)
    {
        peer.Listen();
        peer.StartAccepting(std::move(script));
        ASSERT_EQ(SDLNet_ResolveHost("127.0.0.1", NET_PORT), 0);
        ASSERT_EQ(SDLNet_TCP_Open(&net_peer_socket), 0);
        is_host = 0;
    }

    // Our side hosts; the scripted peer joins.
    void HostPeer(NetPeerScript script)
    {
        transport_port_override = netpeer_FreePort();
        ASSERT_EQ(SDLNet_ResolveHost(nullptr, NET_PORT), 0);
        ASSERT_EQ(SDLNet_TCP_Open(&net_listen_socket), 0);
        peer.StartConnecting(transport_port_override, std::move(script));
        int accepted = -1;
        for (int tries = 0; tries < 1000 && accepted == -1; tries++) {
            accepted = SDLNet_TCP_Accept();
            SDL_Delay(5);
        }
        SDLNet_TCP_Close(&net_listen_socket);
        ASSERT_NE(accepted, -1);
        is_host = 1;
    }

    MatchSeen Play(HarnessScript script = nullptr)
    {
        MatchSeen seen;
        testing::internal::CaptureStderr();
        harness_PlayMatch(MODE_NETWORK, [&](int frame, Uint8 buttons[PAD_BUTTON_COUNT]) {
            seen.peer_gone_text |=
                harness_TextDrawn("THE OTHER PART HAS DISCONNECTED!", FONT_SMALL, FONT_ROUGE, 50, 200);
            seen.left_text |=
                harness_TextDrawn("YOU CHOOSE TO DISCONNECT!", FONT_SMALL, FONT_ROUGE, 100, 200);
            seen.win_text |= harness_TextDrawn("YOU WIN!", FONT_LARGE, FONT_ORANGE, p1->field_left + 15, 150);
            seen.lose_text |= harness_TextDrawn("YOU LOSE!", FONT_LARGE, FONT_ORANGE, p1->field_left, 150);
            seen.draw_text |= harness_TextDrawn("DRAW!", FONT_LARGE, FONT_ORANGE, p1->field_left + 150, 150);
            if (script) {
                script(frame, buttons);
            }
            // A real frame takes a few milliseconds; headless ones would outrun the link.
            std::this_thread::sleep_for(std::chrono::microseconds(FRAME_SLEEP_US));
        });
        seen.err = testing::internal::GetCapturedStderr();
        seen.frames = harness_frame_count;
        EXPECT_EQ(harness_timed_out, 0) << "the match had to be ended by the harness";
        EXPECT_EQ(menu_page, PAGE_NETWORK);
        return seen;
    }
};

std::string GridOf(const PlayerField* field)
{
    return testkit_GridText(field);
}

const char* const OPENING_TEXT = "01234567\n 2345670\n45670123\n 6701234\n";

// The pad is read in the opening's waits too, so on a loaded machine the first reads may see the dealt
// rows still arriving. The opening the battle started with is the last pair of grids seen before
// anything landed in the mirror below the opening's rows.
struct OpeningWatch {
    std::string mirror; // player 2's field, the peer's
    std::string own;
    bool passed = false;

    void See()
    {
        std::string now = GridOf(&player2_field);
        passed = passed || now.size() > std::strlen(OPENING_TEXT);
        if (!passed) {
            mirror = std::move(now);
            own = GridOf(&player1_field);
        }
    }
};

// The peer hosts and deals; its shots land in the mirror one per frame; the 17th pushes the row it
// sent; then it loses, our side wins the battle and shows YOU WIN!; it then leaves during the end
// screen and the next opening finds the link gone.
TEST_F(NetMatch, MirrorReplaysThePeersShotsAndItsRowThenTheBattleIsWon)
{
    const int row[8] = {7, 6, 5, 4, 3, 2, 1, 0};
    JoinPeer([&](NetPeer& p) {
        if (!p.Deal(NETPEER_OPENING)) {
            return;
        }
        // 17 shots down column 0 from row 4, colours alternating so that nothing pops.
        for (int shot = 0; shot < 17; shot++) {
            NetgamePacket packet = netpeer_QuietPacket();
            netpeer_SetEvent(&packet, NET_EVENT_SHOT, 0, 4 + shot % 8, shot % 2 == 0 ? 5 : 6);
            if (shot == 16) {
                netpeer_SetRow(&packet, row);
            }
            if (!p.Exchange(packet)) {
                return;
            }
        }
        NetgamePacket lost = netpeer_QuietPacket();
        lost.bytes[PACKET_LOST] = 1;
        lost.bytes[PACKET_STATE] = NET_STATE_OVER;
        if (p.Exchange(lost)) {
            p.ReadUntilState(NET_STATE_OVER);
        }
        p.Close();
    });
    OpeningWatch opening;
    std::string before_push, after_push;
    MatchSeen seen = Play([&](int, Uint8*) {
        opening.See();
        if (p2->shots_since_push == 16 && before_push.empty()) {
            before_push = GridOf(p2);
        }
        if (p2->shots_since_push == 0 && !before_push.empty() && after_push.empty()) {
            after_push = GridOf(p2);
        }
    });
    EXPECT_EQ(opening.mirror, OPENING_TEXT);
    EXPECT_EQ(opening.own, OPENING_TEXT) << "the joiner's own field opens with the dealt rows";
    EXPECT_EQ(before_push, std::string(OPENING_TEXT) + "5-------\n 6------\n5-------\n 6------\n"
                                                       "5-------\n 6------\n5-------\n 6------\n");
    EXPECT_EQ(after_push,
              std::string(" 7654321\n01234567\n 2345670\n45670123\n 6701234\n") +
                  "5-------\n 6------\n5-------\n 6------\n5-------\n 6------\n5-------\n 6------\n");
    EXPECT_EQ(seen.win_text, 1);
    EXPECT_EQ(p1->battles_won, 1);
    EXPECT_EQ(p2->battles_won, 0);
    EXPECT_EQ(seen.peer_gone_text, 1) << "the second battle's opening found the link gone";
    EXPECT_NE(seen.err.find("SDLNet_TCP_Recv"), std::string::npos) << seen.err;
    EXPECT_EQ(network_ok, 0);
}

NetgamePacket StatePacket(int state, int lost = 0)
{
    NetgamePacket packet = netpeer_QuietPacket();
    packet.bytes[PACKET_STATE] = static_cast<unsigned char>(state);
    packet.bytes[PACKET_LOST] = static_cast<unsigned char>(lost);
    return packet;
}

// The peer answers every packet of ours until ours carries the state, answers that one with its own
// state, then waits for our side to close the link.
void AnswerUntil(NetPeer& p, int ours_state, const NetgamePacket& last)
{
    NetgamePacket ours;
    while (p.ReadPacket(&ours)) {
        if (Byte(ours, PACKET_STATE) == ours_state) {
            p.SendPacket(last);
            break;
        }
        p.SendPacket(netpeer_QuietPacket());
    }
    p.ReadUntilState(-99); // until the link closes
}

TEST_F(NetMatch, StartLeavesTheMatchOnBothSides)
{
    JoinPeer([](NetPeer& p) {
        if (p.Deal(NETPEER_OPENING)) {
            AnswerUntil(p, NET_STATE_LEFT, StatePacket(NET_STATE_LEFT));
        }
    });
    MatchSeen seen = Play([](int frame, Uint8 buttons[]) {
        if (frame == 20) {
            buttons[PAD_START] = 1;
        }
    });
    EXPECT_EQ(seen.left_text, 1);
    EXPECT_EQ(seen.peer_gone_text, 0);
    EXPECT_EQ(peer.last_state_read, NET_STATE_LEFT);
    EXPECT_EQ(seen.err, "");
}

// A network battle has no pause: the peer plays on. The pause key changes nothing, and START still
// leaves.
TEST_F(NetMatch, ThePauseKeyDoesNothingInANetworkBattle)
{
    JoinPeer([](NetPeer& p) {
        if (p.Deal(NETPEER_OPENING)) {
            AnswerUntil(p, NET_STATE_LEFT, StatePacket(NET_STATE_LEFT));
        }
    });
    int paused = 0;
    MatchSeen seen = Play([&](int frame, Uint8 buttons[]) {
        buttons[PAD_SELECT] = (frame == 10 || frame == 14);
        paused |= timer_Paused();
        buttons[PAD_START] = (frame == 20);
    });
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(seen.left_text, 1);
    EXPECT_EQ(peer.last_state_read, NET_STATE_LEFT);
}

TEST_F(NetMatch, ThePeerLeavingEndsOurMatch)
{
    JoinPeer([](NetPeer& p) {
        if (p.Deal(NETPEER_OPENING) && p.Exchange(netpeer_QuietPacket()) &&
            p.Exchange(StatePacket(NET_STATE_LEFT))) {
            p.ReadUntilState(NET_STATE_LEFT);
            p.ReadUntilState(-99);
        }
    });
    MatchSeen seen = Play();
    EXPECT_EQ(seen.peer_gone_text, 1);
    EXPECT_EQ(seen.left_text, 0);
    EXPECT_EQ(peer.last_state_read, NET_STATE_LEFT) << "our last packet says that we left too";
    EXPECT_EQ(seen.err, "");
}

// Our side loses (or both do): each side reports its end, the winner's count goes up, and the end
// screen says so; then the peer closes the link and the next opening ends the match.
TEST_F(NetMatch, EndOfBattleHandshakeWhenWeLoseAndWhenBothLose)
{
    for (int peer_lost : {0, 1}) {
        SCOPED_TRACE(peer_lost ? "both lost" : "we lost");
        harness_Start();
        NetPeer p;
        p.Listen();
        p.StartAccepting([peer_lost](NetPeer& q) {
            if (!q.Deal(NETPEER_OPENING)) {
                return;
            }
            NetgamePacket ours;
            while (q.ReadPacket(&ours)) {
                if (Byte(ours, PACKET_STATE) == NET_STATE_OVER) {
                    q.SendPacket(StatePacket(NET_STATE_OVER, peer_lost));
                    break;
                }
                q.SendPacket(StatePacket(NET_STATE_PLAYING, peer_lost));
            }
            q.Close();
        });
        ASSERT_EQ(SDLNet_ResolveHost("127.0.0.1", NET_PORT), 0);
        ASSERT_EQ(SDLNet_TCP_Open(&net_peer_socket), 0);
        testing::internal::CaptureStdout();
        MatchSeen seen = Play([](int frame, Uint8*) {
            if (frame == 10) {
                p1->lost = 1; // as a reload finds the last row reached
            }
        });
        std::string out = testing::internal::GetCapturedStdout();
        p.Join();
        EXPECT_EQ(seen.lose_text, peer_lost ? 0 : 1);
        EXPECT_EQ(seen.draw_text, peer_lost) << seen.err << out;
        EXPECT_EQ(p1->battles_won, 0);
        EXPECT_EQ(p2->battles_won, peer_lost ? 0 : 1);
        EXPECT_EQ(out.find("\xe9galit\xe9 ! Moi qui le dit") != std::string::npos, peer_lost == 1);
        EXPECT_EQ(seen.peer_gone_text, 1);
    }
}

// Hosting, our side deals the opening and the peer gets exactly our rows.
TEST_F(NetMatch, TheHostDealsTheOpening)
{
    int cells[NETPEER_OPENING_CELLS] = {};
    HostPeer([&cells](NetPeer& p) {
        if (p.ReadOpening(cells) && p.Exchange(StatePacket(NET_STATE_LEFT))) {
            p.ReadUntilState(NET_STATE_LEFT);
            p.ReadUntilState(-99);
        }
    });
    MatchSeen seen = Play();
    peer.Join();
    int i = 0;
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 8 - row % 2; column++) {
            EXPECT_EQ(cells[i], p1->grid[column][row]) << column << "," << row;
            EXPECT_EQ(p2->grid[column][row], p1->grid[column][row]);
            i++;
        }
    }
    EXPECT_EQ(seen.peer_gone_text, 1);
}

// ---- a hostile peer -----------------------------------------------------------------------------

struct Hostile {
    const char* name;
    NetPeerScript script;
    const char* message; // on standard error
    int slow_first_frame_ms = 0;
};

void PrintTo(const Hostile& hostile, std::ostream* os)
{
    *os << hostile.name;
}

NetgamePacket WithByte(int offset, int value)
{
    NetgamePacket packet = netpeer_QuietPacket();
    packet.bytes[offset] = static_cast<unsigned char>(value);
    return packet;
}

// Deals, then answers with quiet packets and one bad one, then keeps answering until our side closes.
NetPeerScript DealThenSend(NetgamePacket bad)
{
    return [bad](NetPeer& p) {
        if (p.Deal(NETPEER_OPENING) && p.Exchange(netpeer_QuietPacket()) && p.Exchange(bad)) {
            while (p.Exchange(netpeer_QuietPacket())) {
            }
        }
    };
}

NetPeerScript Flood(NetgamePacket packet, int count)
{
    return [packet, count](NetPeer& p) {
        if (p.Deal(NETPEER_OPENING)) {
            for (int i = 0; i < count && p.Exchange(packet); i++) {
            }
            while (p.Exchange(netpeer_QuietPacket())) {
            }
        }
    };
}

NetgamePacket EventPacket(int kind, int column, int row, int colour)
{
    NetgamePacket packet = netpeer_QuietPacket();
    netpeer_SetEvent(&packet, kind, column, row, colour);
    return packet;
}

NetgamePacket RowPacket(int bad_cell)
{
    NetgamePacket packet = netpeer_QuietPacket();
    const int row[8] = {1, 2, 3, bad_cell, 5, 6, 7, 0};
    netpeer_SetRow(&packet, row);
    return packet;
}

NetgamePacket Garbage()
{
    NetgamePacket packet;
    std::memset(packet.bytes, 0x5A, sizeof packet.bytes);
    return packet;
}

const Hostile HOSTILE_PEERS[] = {
    {"closes before the opening", [](NetPeer& p) { p.Close(); }, "SDLNet_TCP_Recv"},
    {"closes mid-opening",
     [](NetPeer& p) {
         p.SendBytes(NETPEER_OPENING, 10 * 4 + 2); // ten cells and half of one
         p.Close();
     },
     "SDLNet_TCP_Recv"},
    {"deals a colour out of range",
     [](NetPeer& p) {
         int cells[NETPEER_OPENING_CELLS];
         std::memcpy(cells, NETPEER_OPENING, sizeof cells);
         cells[12] = 9;
         p.Deal(cells);
         p.ReadUntilState(-99);
     },
     "received opening colour out of range"},
    {"sends garbage", DealThenSend(Garbage()), "WriteNetgamePacket: received"},
    {"sends an event outside the grid", DealThenSend(EventPacket(NET_EVENT_SHOT, 8, 3, 1)),
     "received event outside the grid"},
    {"sends an event in the missing cell of a shortened row",
     DealThenSend(EventPacket(NET_EVENT_SHOT, 7, 1, 1)), "received event outside the grid"},
    {"sends an event row out of range", DealThenSend(EventPacket(NET_EVENT_PENALTY, 2, 14, 1)),
     "received event outside the grid"},
    {"sends a row cell out of range", DealThenSend(RowPacket(8)), "received row cell out of range"},
    {"sends a penalty of -128", DealThenSend(WithByte(PACKET_PENALTY, -128)),
     "received penalty count out of range"},
    {"floods the row queue", Flood(RowPacket(4), 30), "received rows overflow the row queue", 2000},
    {"truncates a packet and closes",
     [](NetPeer& p) {
         NetgamePacket ours;
         if (p.Deal(NETPEER_OPENING) && p.Exchange(netpeer_QuietPacket()) && p.ReadPacket(&ours)) {
             p.SendBytes(netpeer_QuietPacket().bytes, 10);
         }
         p.Close();
     },
     "read failed: connection closed by the peer"},
    {"closes mid-battle",
     [](NetPeer& p) {
         if (p.Deal(NETPEER_OPENING)) {
             for (int i = 0; i < 5 && p.Exchange(netpeer_QuietPacket()); i++) {
             }
         }
         p.Close();
     },
     "read failed"},
};

class HostilePeer : public NetMatch, public testing::WithParamInterface<Hostile> {};

TEST_P(HostilePeer, EndsTheMatchCleanlyAndTheMenuReturns)
{
    const Hostile& h = GetParam();
    JoinPeer(h.script);
    MatchSeen seen = Play([&h](int frame, Uint8*) {
        if (frame == 0 && h.slow_first_frame_ms > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(h.slow_first_frame_ms));
        }
    });
    EXPECT_NE(seen.err.find(h.message), std::string::npos) << seen.err;
    EXPECT_EQ(seen.peer_gone_text, 1);
    EXPECT_EQ(network_ok, 0);
    EXPECT_EQ(netgame_ReceiverDone(), 1);
}

INSTANTIATE_TEST_SUITE_P(NetMatch, HostilePeer, testing::ValuesIn(HOSTILE_PEERS),
                         [](const testing::TestParamInfo<Hostile>& param) {
                             std::string name;
                             for (const char* c = param.param.name; *c != '\0'; c++) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) {
                                     name += *c;
                                 } else if (*c == '-') {
                                     name += "minus";
                                 } else {
                                     name += '_';
                                 }
                             }
                             return name;
                         });

// The receiver reads one packet per frame and the battle loop shows one event per frame: however many
// events a peer sends, they never pile up.
TEST_F(NetMatch, AFloodOfEventsIsTakenOnePerFrameAndNeverPilesUp)
{
    JoinPeer([](NetPeer& p) {
        if (!p.Deal(NETPEER_OPENING)) {
            return;
        }
        for (int i = 0; i < NET_EVENT_QUEUE_SIZE + 100; i++) {
            if (!p.Exchange(EventPacket(NET_EVENT_PENALTY, 0, 6, 3))) {
                return;
            }
        }
        if (p.Exchange(StatePacket(NET_STATE_LEFT))) {
            p.ReadUntilState(NET_STATE_LEFT);
        }
    });
    int most_waiting = 0;
    MatchSeen seen = Play([&most_waiting](int, Uint8*) {
        NetStates states;
        mailbox_ReadStates(&states);
        most_waiting = std::max(most_waiting, states.events_waiting);
    });
    EXPECT_LE(most_waiting, 2);
    EXPECT_GT(seen.frames, NET_EVENT_QUEUE_SIZE);
    EXPECT_EQ(seen.err, "");
    EXPECT_EQ(seen.peer_gone_text, 1);
}

// A peer that deals and then says nothing is let go once the phase limit (15 s in the game, shortened
// here) has passed.
TEST_F(NetMatch, SilentPeerIsTakenAsGoneAfterThePhaseLimit)
{
    JoinPeer([](NetPeer& p) {
        if (p.Deal(NETPEER_OPENING)) {
            p.ReadUntilState(-99); // reads ours, answers nothing, until our side closes
        }
    });
    EXPECT_EQ(net_phase_limit_ms, 15000);
    net_phase_limit_ms = 2000;
    harness_frame_limit = 100000;
    const Uint32 start = SDL_GetTicks();
    MatchSeen seen = Play();
    const Uint32 waited = SDL_GetTicks() - start;
    net_phase_limit_ms = NET_PHASE_LIMIT_MS;
    // The message names the shortened limit (the game's own 15 s would read "15 s"); a loaded machine
    // may only make the wait longer, never shorter.
    EXPECT_NE(seen.err.find("peer silent for 2 s during the battle"), std::string::npos) << seen.err;
    EXPECT_GE(waited, 2000u);
    EXPECT_EQ(seen.peer_gone_text, 1);
}

// Our side hosts and the peer vanishes at once: whether the opening's sends or the first read finds
// the link gone, the match ends the same way.
TEST_F(NetMatch, PeerVanishingBeforeTheHostsOpeningEndsTheMatch)
{
    HostPeer([](NetPeer& p) { p.Close(); });
    peer.Join();
    MatchSeen seen = Play();
    EXPECT_FALSE(seen.err.empty());
    EXPECT_EQ(seen.peer_gone_text, 1);
}

// A peer whose bytes arrive in small pieces: every cell and packet is put together whole, and the
// match goes on until the peer leaves.
TEST_F(NetMatch, CellsAndPacketsArrivingInPiecesArePutTogether)
{
    // Set by our side's frame once the mirror shows the five shots, so that the peer leaves only then,
    // however slowly a loaded machine runs our frames.
    std::atomic<bool> five_shown{false};
    JoinPeer([&five_shown](NetPeer& p) {
        auto dribble = [&p](const unsigned char* bytes, int length) {
            for (int sent = 0; sent < length; sent += 5) {
                if (!p.SendBytes(bytes + sent, std::min(5, length - sent))) {
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return true;
        };
        int32_t cells[NETPEER_OPENING_CELLS];
        for (int i = 0; i < NETPEER_OPENING_CELLS; i++) {
            cells[i] = NETPEER_OPENING[i];
        }
        if (!dribble(reinterpret_cast<const unsigned char*>(cells), sizeof cells)) {
            return;
        }
        NetgamePacket ours;
        for (int i = 0; i < 6; i++) {
            NetgamePacket packet = EventPacket(NET_EVENT_SHOT, i, 4, i % 2 == 0 ? 5 : 6);
            if (i == 5) {
                packet = StatePacket(NET_STATE_LEFT);
                for (int waited = 0; !five_shown && waited < 10000; waited += 5) { // our side shows the five
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
            if (!p.ReadPacket(&ours) || !dribble(packet.bytes, NET_PACKET_SIZE)) {
                return;
            }
        }
        p.ReadUntilState(NET_STATE_LEFT);
        p.ReadUntilState(-99);
    });
    OpeningWatch opening;
    MatchSeen seen = Play([&opening, &five_shown](int, Uint8*) {
        opening.See();
        if (GridOf(p2) == std::string(OPENING_TEXT) + "56565---\n") {
            five_shown = true;
        }
    });
    EXPECT_EQ(opening.mirror, OPENING_TEXT);
    EXPECT_EQ(GridOf(p2), std::string(OPENING_TEXT) + "56565---\n");
    EXPECT_EQ(seen.peer_gone_text, 1);
    EXPECT_EQ(seen.err, "");
}

} // namespace

// ---- peers that are slow, endless or contradictory ------------------------------------------------

namespace guard {

// Sends bytes one at a time, ms_per_byte apart, until done or the link is gone.
bool Dribble(NetPeer& p, const void* data, int length, int ms_per_byte)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; i < length; i++) {
        if (!p.SendBytes(bytes + i, 1)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms_per_byte));
    }
    return true;
}

bool DribbleOpening(NetPeer& p, int ms_per_byte)
{
    int32_t cells[NETPEER_OPENING_CELLS];
    for (int i = 0; i < NETPEER_OPENING_CELLS; i++) {
        cells[i] = NETPEER_OPENING[i];
    }
    return Dribble(p, cells, sizeof cells, ms_per_byte);
}

// What the main loop did while the peer held it: the longest time between two reads of the pad (every
// frame, and every slice of a wait, reads it), and the wall time from the first START to the end.
struct LoopWatch {
    Uint32 start = SDL_GetTicks();
    Uint32 last_read = SDL_GetTicks();
    Uint32 longest_gap = 0;
    Uint32 first_start = 0;

    void Read()
    {
        const Uint32 now = SDL_GetTicks();
        longest_gap = std::max(longest_gap, now - last_read);
        last_read = now;
    }
    Uint32 Since() const
    {
        return SDL_GetTicks() - start;
    }
};

constexpr int SHORT_LIMIT_MS = 1500; // the phase limit while these tests run
// A loop held by the peer reads the pad once in the whole wait, a gap of the whole phase limit; a loop
// that keeps drawing reads it every frame or slice of a wait (a few milliseconds, some hundreds on a
// machine loaded beyond its cores).
constexpr Uint32 LONGEST_GAP_MS = SHORT_LIMIT_MS * 2 / 3;
constexpr int LOSS_FRAME = 10;

struct Hung {
    const char* name;
    NetPeerScript script;
    const char* message;
    int we_lose = 0; // player 1 loses at LOSS_FRAME and then keeps pressing START, which is refused
};

void PrintTo(const Hung& hung, std::ostream* os)
{
    *os << hung.name;
}

const Hung HUNG_PEERS[] = {
    {"is silent for the opening", [](NetPeer& p) { p.ReadUntilState(-99); },
     "peer silent for 1.5 s during the opening"},
    {"dribbles the opening a byte at a time",
     [](NetPeer& p) {
         DribbleOpening(p, 100);
         p.ReadUntilState(-99);
     },
     "during the opening"},
    {"dribbles a packet a byte at a time",
     [](NetPeer& p) {
         if (p.Deal(NETPEER_OPENING)) {
             NetgamePacket quiet = netpeer_QuietPacket();
             Dribble(p, quiet.bytes, NET_PACKET_SIZE, 100);
             p.ReadUntilState(-99);
         }
     },
     "peer too slow"},
    {"plays on for ever after our loss",
     [](NetPeer& p) {
         NetgamePacket ours;
         if (p.Deal(NETPEER_OPENING)) {
             // Answers until our last packet, then keeps sending "playing" packets without reading.
             while (p.ReadPacket(&ours) && p.SendPacket(netpeer_QuietPacket()) &&
                    Byte(ours, PACKET_STATE) == NET_STATE_PLAYING) {
             }
             while (p.SendPacket(netpeer_QuietPacket())) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
             }
         }
     },
     "peer did not end the battle within 1.5 s of this side", 1},
    {"falls silent after our loss",
     [](NetPeer& p) {
         NetgamePacket ours;
         if (p.Deal(NETPEER_OPENING)) {
             while (p.ReadPacket(&ours) && Byte(ours, PACKET_LOST) == 0 &&
                    p.SendPacket(netpeer_QuietPacket())) {
             }
             p.ReadUntilState(-99);
         }
     },
     "during the end of the battle", 1},
    {"says its battle is over without a loss",
     [](NetPeer& p) {
         if (p.Deal(NETPEER_OPENING) && p.Exchange(netpeer_QuietPacket()) &&
             p.Exchange(StatePacket(NET_STATE_OVER, 0))) {
             p.ReadUntilState(-99);
         }
     },
     "received the battle over without a loss"},
    {"takes its loss back",
     [](NetPeer& p) {
         if (p.Deal(NETPEER_OPENING) && p.Exchange(StatePacket(NET_STATE_PLAYING, 1)) &&
             p.Exchange(StatePacket(NET_STATE_PLAYING, 0))) {
             p.ReadUntilState(-99);
         }
     },
     "received a loss taken back"},
};

class HungPeer : public NetMatch, public testing::WithParamInterface<Hung> {
  protected:
    void SetUp() override
    {
        NetMatch::SetUp();
        net_phase_limit_ms = SHORT_LIMIT_MS;
    }
    void TearDown() override
    {
        net_phase_limit_ms = NET_PHASE_LIMIT_MS;
        NetMatch::TearDown();
    }
};

// Whatever the peer does, the window keeps drawing, the phase's deadline ends the wait with a message
// naming what went wrong, nothing is counted as a win, and the menu comes back.
TEST_P(HungPeer, TheDeadlineEndsTheMatchWhileTheWindowKeepsDrawing)
{
    const Hung& h = GetParam();
    JoinPeer(h.script);
    LoopWatch watch;
    harness_frame_limit = 100000;
    MatchSeen seen = Play([&](int frame, Uint8* buttons) {
        watch.Read();
        if (h.we_lose && frame == LOSS_FRAME) {
            p1->lost = 1;
        }
        if (h.we_lose && frame > LOSS_FRAME && frame % 4 < 2) {
            buttons[PAD_START] = 1; // refused while our loss is shown
        }
    });
    EXPECT_NE(seen.err.find(h.message), std::string::npos) << seen.err;
    EXPECT_EQ(seen.peer_gone_text, 1);
    EXPECT_EQ(seen.win_text, 0);
    EXPECT_EQ(p1->battles_won + p2->battles_won, 0);
    EXPECT_EQ(network_ok, 0);
    EXPECT_EQ(netgame_ReceiverDone(), 1);
    EXPECT_LT(watch.longest_gap, LONGEST_GAP_MS);
}

INSTANTIATE_TEST_SUITE_P(NetMatch, HungPeer, testing::ValuesIn(HUNG_PEERS),
                         [](const testing::TestParamInfo<Hung>& param) {
                             std::string name;
                             for (const char* c = param.param.name; *c != '\0'; c++) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// START while a peer holds the opening or a packet: the match is given up at once, YOU CHOOSE TO
// DISCONNECT! shows, and START again brings the menu back, long before any deadline.
TEST_F(NetMatch, StartGivesUpAHeldOpeningOrPacketAtOnce)
{
    // Whether the peer sent its last byte: START given up at once cuts the dribble (seconds long) short,
    // however slowly a loaded machine runs both.
    std::atomic<bool> dribbled_whole{false};
    const NetPeerScript holds[] = {
        [&](NetPeer& p) {
            dribbled_whole = DribbleOpening(p, 300);
            p.ReadUntilState(-99);
        },
        [&](NetPeer& p) {
            if (p.Deal(NETPEER_OPENING)) {
                NetgamePacket quiet = netpeer_QuietPacket();
                dribbled_whole = Dribble(p, quiet.bytes, NET_PACKET_SIZE, 300);
                p.ReadUntilState(-99);
            }
        },
    };
    for (const NetPeerScript& hold : holds) {
        SCOPED_TRACE(&hold == &holds[0] ? "opening" : "packet");
        harness_Start();
        NetPeer peer_here;
        peer_here.Listen();
        peer_here.StartAccepting(hold);
        ASSERT_EQ(SDLNet_ResolveHost("127.0.0.1", NET_PORT), 0);
        ASSERT_EQ(SDLNet_TCP_Open(&net_peer_socket), 0);
        is_host = 0;
        LoopWatch watch;
        Uint32 pressed_at = 0;
        harness_frame_limit = 100000;
        MatchSeen seen = Play([&](int, Uint8* buttons) {
            watch.Read();
            const Uint32 t = watch.Since();
            // START held, released, held again: the second press leaves the end screen.
            if (t > 600 && pressed_at == 0) {
                pressed_at = t;
            }
            if (pressed_at != 0 && (t - pressed_at < 100 || t - pressed_at > 300)) {
                buttons[PAD_START] = 1;
            }
        });
        // Our side has closed the link: the peer's next byte fails and its script ends.
        peer_here.Join();
        EXPECT_EQ(seen.left_text, 1);
        EXPECT_EQ(seen.peer_gone_text, 0);
        EXPECT_FALSE(dribbled_whole) << "START waited for the peer's last byte";
        EXPECT_LT(watch.longest_gap, LONGEST_GAP_MS);
        EXPECT_EQ(netgame_ReceiverDone(), 1);
    }
}

} // namespace guard
