// The join and host pages with discovery, against a scripted discovery driver: the join page lists what
// it hears beside CONNECT, fills an empty field with the first game, puts a chosen game's address in
// the field and joins nothing by itself, keeps a typed address, and stops listening when left; the
// host page announces its port while it waits, and only then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/progress.h"
#include "base/timer.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/text.h"
#include "input/pad.h"
#include "menu/menu.h"
#include "net/discovery.h"
#include "net/netgame.h"
#include "net/transport.h"
#include "netpeer.h"
#include "testkit.h"

namespace {

// ---- the scripted driver: what it will hear, what it was asked to send ----

struct Heard {
    uint8_t data[ANNOUNCE_SIZE];
    uint32_t sender;
};
std::vector<Heard> to_hear;
std::vector<Announcement> sent;
int listener_open = 0;
int sender_open = 0;

int OpenSender()
{
    sender_open = 1;
    return 0;
}
int SendTo(uint32_t /*broadcast*/, uint16_t /*port*/, const uint8_t* data, int length)
{
    Announcement announcement = {};
    EXPECT_EQ(announce_Parse(data, length, &announcement), ANNOUNCE_OK);
    sent.push_back(announcement);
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
    if (to_hear.empty()) {
        return 0;
    }
    std::memcpy(buffer, to_hear.front().data, std::min(size, ANNOUNCE_SIZE));
    *length = ANNOUNCE_SIZE;
    *sender = to_hear.front().sender;
    to_hear.erase(to_hear.begin());
    return 1;
}
void CloseListener()
{
    listener_open = 0;
}
void MachineName(char* out, int size)
{
    std::snprintf(out, size, "test-box");
}
const DiscoveryDriver SCRIPTED = {"scripted",   OpenSender, SendTo,        CloseSender,
                                  OpenListener, Receive,    CloseListener, MachineName};

void Hear(const char* name, uint32_t sender)
{
    Heard heard = {};
    announce_Build(9714, name, heard.data);
    heard.sender = sender;
    to_hear.push_back(heard);
}

constexpr uint32_t Ip(int a, int b, int c, int d)
{
    return (static_cast<uint32_t>(a) << 24) | (b << 16) | (c << 8) | d;
}

Uint8 held[PAD_BUTTON_COUNT];

void HeldButtons(Uint8 buttons[PAD_BUTTON_COUNT])
{
    std::memcpy(buttons, held, sizeof held);
}

// The small glyphs queued along one line, as text; a skipped cell reads as a space.
std::string QueuedText(int colour, int y)
{
    SDL_Surface* sheet = font_sheets[FONT_SMALL * FONT_COLOUR_COUNT + colour];
    const int width = GLYPH_WIDTHS[FONT_SMALL];
    std::vector<std::pair<int, int>> glyphs;
    for (int i = 0; i < fill_count; i++) {
        if (fill_queue[i].surface == sheet && fill_queue[i].dst.y == y) {
            glyphs.emplace_back(fill_queue[i].dst.x, fill_queue[i].src.x / width + 1);
        }
    }
    std::sort(glyphs.begin(), glyphs.end());
    std::string text;
    for (size_t i = 0; i < glyphs.size(); i++) {
        if (i > 0) {
            text.append((glyphs[i].first - glyphs[i - 1].first) / width - 1, ' ');
        }
        const int code = glyphs[i].second;
        text += code >= GLYPH_A && code < GLYPH_A + 26 ? static_cast<char>('A' + code - GLYPH_A)
                : code >= GLYPH_DIGIT_0 && code < GLYPH_DIGIT_0 + 10
                    ? static_cast<char>('0' + code - GLYPH_DIGIT_0)
                : code == GLYPH_FULL_STOP ? '.'
                : code == GLYPH_HYPHEN    ? '-'
                                          : '#';
    }
    return text;
}

class MenuDiscoveryTest : public ::testing::Test {
  protected:
    MenuState state{};

    void SetUp() override
    {
        testkit_StartDisplay();
        display_present = 0;
        timer_UseControlledClock(1000);
        timer_limiter_on = 0;
        std::memset(held, 0, sizeof held);
        std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
        transport_UseDriver("null");
        discovery_SetDriver(&SCRIPTED);
        to_hear.clear();
        sent.clear();
        pad_script = HeldButtons;
        menu_page = PAGE_MAIN;
        quit_game = 0;
        progress_UseDirectory(nullptr); // an empty address to start with
        menu_Enter(&state);
    }

    void TearDown() override
    {
        pad_script = nullptr;
        std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
        transport_UseDriver("tcp");
        transport_port_override = 0;
        discovery_UseDriver("null");
        timer_UseRealClock();
        timer_limiter_on = 1;
        display_present = 1;
        testkit_ClearQueues();
    }

    void Pass(int count = 1)
    {
        for (int i = 0; i < count; i++) {
            menu_RunPass(&state);
        }
    }

    void FireAt(int x, int y)
    {
        pointer_x = x;
        pointer_y = y;
        Pass();
        held[PAD_B] = 1;
        Pass();
        held[PAD_B] = 0;
    }

    void OpenPage(int last_x)
    {
        FireAt(415, 240);    // MULTIPLAYER
        FireAt(415, 240);    // LAN/NET BATTLE
        FireAt(last_x, 240); // JOIN SERVER or HOST SERVER
    }

    std::string Address() const
    {
        return std::string(state.address, state.address_length);
    }
};

TEST_F(MenuDiscoveryTest, TheJoinPageListsWhatItHearsAndJoinsNothingByItself)
{
    OpenPage(225);
    ASSERT_EQ(menu_page, PAGE_JOIN);
    pointer_x = 320;
    pointer_y = 130; // on no element
    Pass();
    EXPECT_TRUE(listener_open);
    ASSERT_EQ(Address(), "");

    // The first game heard fills the empty field, and is listed left of CONNECT: name over address.
    Hear("alpha", Ip(10, 77, 0, 1));
    Pass();
    EXPECT_EQ(Address(), "10.77.0.1");
    EXPECT_EQ(QueuedText(FONT_JAUNE, 250), "ALPHA");
    EXPECT_EQ(QueuedText(FONT_ORANGE, 282), "10.77.0.1");

    // A second one goes first; the first moves right of CONNECT; the field keeps the first.
    Hear("beta", Ip(10, 77, 0, 2));
    Pass();
    EXPECT_EQ(Address(), "10.77.0.1");
    const std::string names = QueuedText(FONT_JAUNE, 250);
    EXPECT_EQ(names.substr(0, 4), "BETA");
    EXPECT_EQ(names.substr(names.size() - 5), "ALPHA");

    // Fire with the pointer on alpha's lines (right of CONNECT) puts its address in the field and
    // joins nothing; then on beta's.
    FireAt(500, 300);
    EXPECT_EQ(Address(), "10.77.0.1");
    pointer_x = 100;
    pointer_y = 300;
    Pass();
    EXPECT_EQ(QueuedText(FONT_ROSE, 250), "BETA") << "the line under the pointer is lit";
    EXPECT_EQ(QueuedText(FONT_JAUNE, 250).substr(QueuedText(FONT_JAUNE, 250).size() - 5), "ALPHA");
    FireAt(100, 300);
    EXPECT_EQ(Address(), "10.77.0.2");
    EXPECT_EQ(state.done, 0);
    EXPECT_EQ(menu_page, PAGE_JOIN);
    EXPECT_EQ(state.error, MENU_ERROR_NONE);

    // Leaving the page stops listening; coming back starts an empty list.
    held[PAD_START] = 1;
    Pass();
    held[PAD_START] = 0;
    EXPECT_EQ(menu_page, PAGE_NETWORK);
    EXPECT_FALSE(listener_open);
    EXPECT_FALSE(discovery_listening);
    Pass(2);
    FireAt(225, 240);
    ASSERT_EQ(menu_page, PAGE_JOIN);
    Pass();
    EXPECT_TRUE(listener_open);
    EXPECT_EQ(discovery_game_count, 0);
}

TEST_F(MenuDiscoveryTest, ATypedAddressIsKeptAndSilentGamesLeaveTheList)
{
    OpenPage(225);
    pointer_x = 320;
    pointer_y = 130;
    Pass(); // the page drawn, the keys seen up
    SDL_GetKeyState(nullptr)[SDLK_1] = 1;
    Pass();
    SDL_GetKeyState(nullptr)[SDLK_1] = 0;
    Hear("alpha", Ip(10, 77, 0, 1));
    Pass();
    EXPECT_EQ(Address(), "1");
    EXPECT_EQ(discovery_game_count, 1);

    // Three silent seconds later the game is gone, its lines painted over; the field is the player's.
    timer_Advance(DISCOVERY_FORGET_MS);
    Pass();
    EXPECT_EQ(discovery_game_count, 0);
    EXPECT_EQ(QueuedText(FONT_JAUNE, 250), "");
    bool repainted = false;
    for (int i = 0; i < fill_count; i++) {
        repainted |= fill_queue[i].surface == bg_full_menu && fill_queue[i].dst.y == 250;
    }
    EXPECT_TRUE(repainted);
    EXPECT_EQ(Address(), "1");
}

// The host page announces its TCP port while it waits, and stops the moment a player connects.
TEST_F(MenuDiscoveryTest, TheHostPageAnnouncesWhileItWaitsAndOnlyThen)
{
    transport_UseDriver("tcp");
    transport_port_override = netpeer_FreePort();
    uint32_t broadcasts[DISCOVERY_BROADCASTS_MAX];
    const int interfaces = localaddr_ListBroadcasts(broadcasts, DISCOVERY_BROADCASTS_MAX);
    OpenPage(415);
    ASSERT_EQ(menu_page, PAGE_HOST);
    EXPECT_TRUE(sent.empty()) << "nothing before the page waits";

    NetPeer peer;
    peer.StartConnecting(transport_port_override, [](NetPeer& p) { p.ReadUntilState(-99); });
    Pass();
    EXPECT_EQ(state.done, 1);
    EXPECT_FALSE(sender_open) << "the announcing stopped with the connection";
    EXPECT_FALSE(discovery_announcing);
    if (interfaces == 0) {
        EXPECT_TRUE(sent.empty());
    } else {
        ASSERT_GE(sent.size(), static_cast<size_t>(interfaces));
        EXPECT_EQ(sent[0].port, transport_port_override);
        EXPECT_STREQ(sent[0].name, "TEST-BOX");
    }
    SDLNet_TCP_Close(&net_peer_socket);
    peer.Join();
}

} // namespace
