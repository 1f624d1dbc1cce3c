// Main menu: page navigation, START and fire latches, hover zones, the join page's address entry and
// the network errors, driven pass by pass from a scripted pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/progress.h"
#include "base/timer.h"
#include "battle/match.h"
#include "board/field.h"
#include "board/level.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/text.h"
#include "frame/frame.h"
#include "input/pad.h"
#include "menu/menu.h"
#include "menu/records.h"
#include "net/discovery.h"
#include "net/netgame.h"
#include "net/transport.h"
#include "netpeer.h"
#include "sound/music.h"
#include "testkit.h"

namespace {

Uint8 held[PAD_BUTTON_COUNT];
int pad_reads = 0;

// SDL 1.2 hands out its own key array; writing into it stands in for keys held on a keyboard, which
// reach the join page through the desktop key layer.
Uint8* Keyboard()
{
    return SDL_GetKeyState(nullptr);
}

void ReleaseKeyboard()
{
    std::memset(Keyboard(), 0, SDLK_LAST);
}

void HeldButtons(Uint8 buttons[PAD_BUTTON_COUNT])
{
    pad_reads++;
    std::memcpy(buttons, held, sizeof held);
}

// Centre of a 150-wide button whose corner is (x, y).
constexpr int Mid(int corner)
{
    return corner + 75;
}

// Whether the level chooser's world preview, right of the button, is a piece of that scene.
bool PreviewShows(SDL_Surface* scene)
{
    for (int i = 0; i < fill_count; i++) {
        if (fill_queue[i].surface == scene && fill_queue[i].dst.x == 424 && fill_queue[i].dst.y == 108) {
            return true;
        }
    }
    return false;
}

// The text queued in the fill queue in one colour and size along one line, read back from the glyph
// cells: a skipped cell reads as a space.
std::string QueuedText(int colour, int size, int y)
{
    int width = 16 << size;
    SDL_Surface* sheet = font_sheets[size * FONT_COLOUR_COUNT + colour];
    std::vector<std::pair<int, int>> glyphs; // x, code
    for (int i = 0; i < fill_count; i++) {
        const FillRecord& r = fill_queue[i];
        if (r.surface == sheet && r.dst.y == y) {
            glyphs.emplace_back(r.dst.x, r.src.x / width + 1);
        }
    }
    std::sort(glyphs.begin(), glyphs.end());
    std::string text;
    for (size_t i = 0; i < glyphs.size(); i++) {
        if (i > 0) {
            text.append((glyphs[i].first - glyphs[i - 1].first) / width - 1, ' ');
        }
        int code = glyphs[i].second;
        if (code >= GLYPH_A && code < GLYPH_A + 26) {
            text += static_cast<char>('A' + code - GLYPH_A);
        } else if (code >= GLYPH_DIGIT_0 && code < GLYPH_DIGIT_0 + 10) {
            text += static_cast<char>('0' + code - GLYPH_DIGIT_0);
        } else {
            const char* marks = "?)(/?.:!-";
            text += code >= 37 && code <= 45 ? marks[code - 37] : '#';
        }
    }
    return text;
}

int QueuedAt(SDL_Surface* surface, int x, int y)
{
    for (int i = 0; i < fill_count; i++) {
        if (fill_queue[i].surface == surface && fill_queue[i].dst.x == x && fill_queue[i].dst.y == y) {
            return i;
        }
    }
    return -1;
}

class MenuTest : public ::testing::Test {
  protected:
    MenuState state{};

    void SetUp() override
    {
        testkit_StartDisplay();
        display_present = 0;
        timer_UseControlledClock(1000);
        timer_limiter_on = 0; // passes are timed exactly here; the limiter has its own test
        std::memset(held, 0, sizeof held);
        std::memset(KeyState, 0, sizeof KeyState);
        ReleaseKeyboard();
        transport_UseDriver("null");
        discovery_UseDriver("null"); // no page of a test announces to this machine's networks
        pad_reads = 0;
        pad_script = HeldButtons;
        pointer_x = 0;
        pointer_y = 0;
        menu_page = PAGE_MAIN;
        quit_game = 0;
        game_mode = -1;
        progress_UseDirectory(nullptr); // nothing kept: level 1 and an empty address
        menu_Enter(&state);
    }

    void TearDown() override
    {
        pad_script = nullptr;
        ReleaseKeyboard();
        transport_UseDriver("tcp");
        timer_UseRealClock();
        timer_limiter_on = 1;
        display_present = 1;
        quit_game = 0;
        testkit_ClearQueues();
    }

    void Pass(int count = 1)
    {
        for (int i = 0; i < count; i++) {
            menu_RunPass(&state);
        }
    }

    // Points at (x, y), lets one pass see fire released, then fires for one pass and lets go.
    void FireAt(int x, int y)
    {
        pointer_x = x;
        pointer_y = y;
        Pass();
        held[PAD_B] = 1;
        Pass();
        held[PAD_B] = 0;
    }

    // Holds START for one pass, then releases it.
    void PressStart()
    {
        held[PAD_START] = 1;
        Pass();
        held[PAD_START] = 0;
    }

    // Presses a key of the keyboard for one pass.
    void TypeKey(SDLKey key)
    {
        Keyboard()[key] = 1;
        Pass();
        Keyboard()[key] = 0;
        Pass();
    }

    void OpenJoinPage()
    {
        FireAt(Mid(340), Mid(165)); // MULTIPLAYER
        FireAt(Mid(340), Mid(165)); // LAN/NET BATTLE
        FireAt(Mid(150), Mid(165)); // JOIN SERVER
        ASSERT_EQ(menu_page, PAGE_JOIN);
        Pass();
    }

    std::string Hint()
    {
        return QueuedText(FONT_ROSE, FONT_SMALL, 408);
    }
    std::string RedText(int y)
    {
        return QueuedText(FONT_ROUGE, FONT_SMALL, y);
    }
};

struct Choice {
    const char* name;
    std::vector<std::pair<int, int>> clicks; // pointer positions fired at, from the main page
    int page;                                // the page the menu ends on
    int done;
    int mode;
    int player1_level, player2_level;
};

TEST_F(MenuTest, EveryButtonLeadsWhereItSays)
{
    const int left = Mid(50), middle = Mid(245), right = Mid(440), y = Mid(165);
    const std::pair<int, int> single{Mid(150), y}, multi{Mid(340), y}, x_button{20, 440};
    const Choice choices[] = {
        {"classic adventure", {single, {left, y}}, PAGE_SINGLE, 1, MODE_SOLO, 0, 0},
        {"cpu vs cpu", {single, {right, y}}, PAGE_SINGLE, 1, MODE_CPU_VERSUS_CPU, 4, 4},
        {"easy", {single, {middle, y}, {left, y}}, PAGE_VS_CPU, 1, MODE_VERSUS_CPU, 0, 1},
        {"medium", {single, {middle, y}, {middle, y}}, PAGE_VS_CPU, 1, MODE_VERSUS_CPU, 0, 2},
        {"crazy", {single, {middle, y}, {right, y}}, PAGE_VS_CPU, 1, MODE_VERSUS_CPU, 0, 3},
        {"local battle", {multi, {Mid(150), y}}, PAGE_MULTI, 1, MODE_TWO_PLAYERS, 0, 0},
        {"back from cpu strength", {single, {middle, y}, x_button}, PAGE_SINGLE, 0, MODE_SOLO, 9, 9},
        {"back from single", {single, x_button}, PAGE_MAIN, 0, MODE_SOLO, 9, 9},
        {"back from network", {multi, {Mid(340), y}, x_button}, PAGE_MULTI, 0, MODE_SOLO, 9, 9},
        {"back from join", {multi, {Mid(340), y}, {Mid(150), y}, x_button}, PAGE_NETWORK, 0, MODE_SOLO, 9, 9},
        {"between the buttons", {single, {220, y}}, PAGE_SINGLE, 0, MODE_SOLO, 9, 9},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.name);
        menu_page = PAGE_MAIN;
        state = MenuState{};
        menu_Enter(&state);
        player1_field.cpu_level = 9;
        player2_field.cpu_level = 9;
        for (auto [x, y_at] : choice.clicks) {
            FireAt(x, y_at);
        }
        EXPECT_EQ(menu_page, choice.page);
        EXPECT_EQ(state.done, choice.done);
        EXPECT_EQ(game_mode, choice.mode);
        EXPECT_EQ(player1_field.cpu_level, choice.player1_level);
        EXPECT_EQ(player2_field.cpu_level, choice.player2_level);
        EXPECT_EQ(quit_game, 0);
    }
}

TEST_F(MenuTest, QuitsFromTheMainPageByXOrStart)
{
    FireAt(20, 440);
    EXPECT_EQ(quit_game, 1);

    quit_game = 0;
    state = MenuState{};
    Pass();
    PressStart();
    EXPECT_EQ(quit_game, 1);
}

TEST_F(MenuTest, StartHeldOnEntryDoesNotQuit)
{
    // START held from the first pad read, then released, then pressed again.
    pad_script = [](Uint8 buttons[PAD_BUTTON_COUNT]) {
        pad_reads++;
        buttons[PAD_START] = pad_reads <= 40 || pad_reads > 80;
    };
    MainMenu();
    EXPECT_EQ(quit_game, 1);
    EXPECT_GT(pad_reads, 80);
}

TEST_F(MenuTest, MainMenuReturnsOnceAGameIsChosen)
{
    // A player who points at SINGLE PLAYER, then CLASSIC ADVENTURE, tapping fire now and then.
    pad_script = [](Uint8 buttons[PAD_BUTTON_COUNT]) {
        pad_reads++;
        pointer_x = menu_page == PAGE_MAIN ? Mid(150) : Mid(50);
        pointer_y = Mid(165);
        buttons[PAD_B] = pad_reads % 16 >= 8;
        if (pad_reads > 100000) {
            quit_game = 1; // lost in the menu: stop and fail below
        }
    };
    MainMenu();
    EXPECT_EQ(quit_game, 0);
    EXPECT_EQ(game_mode, MODE_SOLO);
    EXPECT_EQ(menu_page, PAGE_SINGLE); // the menu reopens where the game was chosen
}

TEST_F(MenuTest, StartGoesBackOnceSeenReleased)
{
    const std::pair<int, int> parents[] = {{PAGE_SINGLE, PAGE_MAIN},
                                           {PAGE_MULTI, PAGE_MAIN},
                                           {PAGE_VS_CPU, PAGE_SINGLE},
                                           {PAGE_NETWORK, PAGE_MULTI}};
    for (auto [page, parent] : parents) {
        SCOPED_TRACE(page);
        menu_page = page;
        state = MenuState{};
        held[PAD_START] = 1;
        Pass(3);
        EXPECT_EQ(menu_page, page);
        held[PAD_START] = 0;
        Pass();
        PressStart();
        EXPECT_EQ(menu_page, parent);
        EXPECT_EQ(state.menu_deja_affiche, 0); // the parent is drawn afresh
    }
}

TEST_F(MenuTest, JoinPageLeavesOnStartAtOnceAndTheNetworkPageWaits)
{
    menu_page = PAGE_JOIN;
    held[PAD_START] = 1;
    Pass();
    EXPECT_EQ(menu_page, PAGE_NETWORK);
    Pass(3);
    EXPECT_EQ(menu_page, PAGE_NETWORK);
    held[PAD_START] = 0;
    Pass();
    PressStart();
    EXPECT_EQ(menu_page, PAGE_MULTI);
}

TEST_F(MenuTest, StartSeenReleasedOnTheJoinPageCountsOnTheNetworkPage)
{
    menu_page = PAGE_JOIN;
    FireAt(20, 440); // BACK, with START up all along
    ASSERT_EQ(menu_page, PAGE_NETWORK);
    PressStart();
    EXPECT_EQ(menu_page, PAGE_MULTI);
}

TEST_F(MenuTest, FireHeldAcrossAPageChangeWaitsForARelease)
{
    // PLAYER VS CPU on the one-player page lies under SINGLE PLAYER of the main page.
    pointer_x = 260;
    pointer_y = 200;
    Pass();
    held[PAD_B] = 1;
    Pass();
    ASSERT_EQ(menu_page, PAGE_SINGLE);
    Pass(5);
    EXPECT_EQ(menu_page, PAGE_SINGLE);
    held[PAD_B] = 0;
    Pass();
    held[PAD_B] = 1;
    Pass();
    EXPECT_EQ(menu_page, PAGE_VS_CPU);
}

TEST_F(MenuTest, HoverZonesReachFurtherDownOnTheSinglePlayerPage)
{
    struct Case {
        int page, x, y;
        const char* hint;
    };
    const Case cases[] = {
        {PAGE_SINGLE, 60, 340, "CLASSIC ADVENTURE"},
        {PAGE_SINGLE, 589, 344, "CPU VS CPU"},
        {PAGE_SINGLE, 60, 345, ""},
        {PAGE_SINGLE, 245, 165, "PLAYER VS CPU"},
        {PAGE_VS_CPU, 60, 314, "EASY"},
        {PAGE_VS_CPU, 60, 315, ""},
        {PAGE_VS_CPU, 60, 340, ""},
        {PAGE_MAIN, 149, 200, ""},
        {PAGE_MAIN, 299, 314, "SINGLE PLAYER"},
        {PAGE_MAIN, 300, 200, ""},
        {PAGE_MULTI, 489, 165, "LAN/NET BATTLE"},
        {PAGE_NETWORK, 340, 164, ""},
        {PAGE_NETWORK, 415, 314, "HOST SERVER"},
        {PAGE_JOIN, 394, 399, "CONNECT"},
        {PAGE_JOIN, 394, 400, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " at " << c.x << "," << c.y);
        menu_page = c.page;
        state = MenuState{};
        pointer_x = c.x;
        pointer_y = c.y;
        Pass();
        EXPECT_EQ(Hint(), c.hint);
    }
}

TEST_F(MenuTest, ButtonsLightUpAndDimWithTheirHints)
{
    pointer_x = Mid(150);
    pointer_y = Mid(165);
    Pass();
    EXPECT_GE(QueuedAt(btn_1joueur_on, 150, 165), 0);
    EXPECT_EQ(Hint(), "SINGLE PLAYER");

    Pass(); // nothing changed: nothing queued again
    EXPECT_EQ(QueuedAt(btn_1joueur_on, 150, 165), -1);

    pointer_y = 400;
    Pass();
    EXPECT_GE(QueuedAt(btn_1joueur_off, 150, 165), 0);
    EXPECT_GE(QueuedAt(bg_full_menu, 160, 408), 0); // the hint line is erased

    // A jump from the X straight onto a button (the mouse can) keeps the button's hint.
    pointer_x = 20;
    pointer_y = 440;
    Pass();
    EXPECT_EQ(RedText(408), "QUIT GAME!");
    pointer_x = Mid(340);
    pointer_y = Mid(165);
    Pass();
    int erase = QueuedAt(bg_full_menu, 160, 408);
    int hint = QueuedAt(font_sheets[FONT_ROSE], 230, 408);
    ASSERT_GE(erase, 0);
    ASSERT_GE(hint, 0);
    EXPECT_LT(erase, hint);
    EXPECT_EQ(Hint(), "MULTIPLAYER");
}

TEST_F(MenuTest, FirstPassDrawsThePageWithTheXAlreadyLitUnderThePointer)
{
    pointer_x = 49;
    pointer_y = 469;
    Pass();
    EXPECT_EQ(fill_queue[0].surface, bg_full_menu);
    EXPECT_GE(QueuedAt(btn_1joueur_off, 150, 165), 0);
    EXPECT_GE(QueuedAt(btn_multi_off, 340, 165), 0);
    EXPECT_EQ(QueuedText(FONT_ORANGE, FONT_SMALL, 440), "ZORBIX 0.9.1");
    int dim_x = QueuedAt(font_sheets[FONT_MEDIUM * FONT_COLOUR_COUNT + FONT_BLEU], 10, 410);
    int lit_x = QueuedAt(font_sheets[FONT_MEDIUM * FONT_COLOUR_COUNT + FONT_ROUGE], 10, 410);
    ASSERT_GE(dim_x, 0);
    EXPECT_GT(lit_x, dim_x);
    EXPECT_EQ(RedText(408), "QUIT GAME!");
}

TEST_F(MenuTest, PassesArePacedAtSixtyASecond)
{
    timer_limiter_on = 1;
    Pass(); // the first paced pass starts the pacing
    const Uint32 before = timer_GetTicks();
    Pass(60);
    EXPECT_EQ(timer_GetTicks() - before, 1000u);
}

TEST_F(MenuTest, JoinPageDrawsItsAddressPanel)
{
    OpenJoinPage();
    EXPECT_EQ(QueuedText(FONT_ORANGE, FONT_SMALL, 200), "SERVER IP :");
    EXPECT_GE(QueuedAt(ip_fond, 200, 200), 0);
    EXPECT_GE(QueuedAt(btn_connect_off, 245, 250), 0);
}

TEST_F(MenuTest, ConnectWithoutAddressShowsItsErrorThenRedrawsTheJoinPage)
{
    OpenJoinPage();
    Uint32 before = timer_GetTicks();
    FireAt(Mid(245), Mid(250));
    EXPECT_EQ(RedText(120), "PLEASE ENTER ADDRESS!");
    EXPECT_EQ(timer_GetTicks() - before, MENU_ERROR_PAUSE_MS);
    EXPECT_EQ(menu_page, PAGE_JOIN);
    EXPECT_EQ(state.done, 0);

    before = timer_GetTicks();
    Pass();
    EXPECT_EQ(fill_queue[0].surface, bg_full_menu); // drawn afresh
    EXPECT_EQ(timer_GetTicks(), before);
}

// The address typed is kept: the page drawn afresh after the error starts with it, ready to correct.
TEST_F(MenuTest, TypedAddressIsRefusedByTheTransportAndComesBack)
{
    OpenJoinPage();
    for (SDLKey key :
         {SDLK_1, SDLK_0, SDLK_PERIOD, SDLK_KP0, SDLK_KP_PERIOD, SDLK_KP0, SDLK_PERIOD, SDLK_7}) {
        TypeKey(key);
    }
    ASSERT_EQ(std::string(state.address, state.address_length), "10.0.0.7");
    FireAt(Mid(245), Mid(250));
    EXPECT_STREQ(state.address, "10.0.0.7");
    EXPECT_EQ(RedText(120), "THE ADDRESS COULD NOT BE RESOLVED!");
    EXPECT_STREQ(progress.address, "10.0.0.7");
    Pass();
    EXPECT_EQ(std::string(state.address, state.address_length), "10.0.0.7");
    EXPECT_EQ(fill_queue[0].surface, bg_full_menu); // drawn afresh
    EXPECT_EQ(menu_page, PAGE_JOIN);
}

// The join page opens with the address kept from an earlier session, its glyphs in place, and
// Backspace edits it as if it had just been typed.
TEST_F(MenuTest, JoinPageStartsWithTheKeptAddress)
{
    char pattern[] = "/tmp/zorbix-menu-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string directory = pattern;
    {
        std::ofstream(directory + "/progress") << "ZORBIX PROGRESS 1\nADDRESS 192.168.1.20\n";
    }
    progress_UseDirectory(directory.c_str());
    OpenJoinPage();
    EXPECT_EQ(std::string(state.address, state.address_length), "192.168.1.20");
    SDL_Surface* red = font_sheets[FONT_SMALL * FONT_COLOUR_COUNT + FONT_ROUGE];
    Keyboard()[SDLK_BACKSPACE] = 1;
    Pass();
    Keyboard()[SDLK_BACKSPACE] = 0;
    EXPECT_EQ(std::string(state.address, state.address_length), "192.168.1.2");
    EXPECT_GE(QueuedAt(cache_ip, 200 + 16 * 11, 200), 0);
    EXPECT_EQ(QueuedAt(red, 200 + 16 * 11, 200), -1);
    progress_UseDirectory(nullptr);
    std::filesystem::remove_all(directory);
}

TEST_F(MenuTest, TypingPlacesGlyphsAndStopsAtFifteenCharacters)
{
    OpenJoinPage();
    SDL_Surface* red = font_sheets[FONT_SMALL * FONT_COLOUR_COUNT + FONT_ROUGE];

    // Several keys in one pass type in digit order; the keypad and main key of one digit type it once.
    Keyboard()[SDLK_3] = Keyboard()[SDLK_1] = Keyboard()[SDLK_KP1] = Keyboard()[SDLK_KP_PERIOD] = 1;
    Pass();
    EXPECT_EQ(std::string(state.address, state.address_length), "13.");
    int one = QueuedAt(red, 200, 200);
    ASSERT_GE(one, 0);
    EXPECT_EQ(fill_queue[one].src.x, 416 + 16);
    int stop = QueuedAt(red, 232, 200);
    ASSERT_GE(stop, 0);
    EXPECT_EQ(fill_queue[stop].src.x, 656);

    Pass(3); // keys still held: typed once only
    EXPECT_EQ(state.address_length, 3);
    ReleaseKeyboard();
    Pass();

    for (int i = 0; i < 12; i++) {
        TypeKey(SDLK_9);
    }
    ASSERT_EQ(state.address_length, 15);
    Keyboard()[SDLK_9] = 1;
    Pass();
    EXPECT_EQ(state.address_length, 15);
    EXPECT_EQ(QueuedAt(red, 200 + 16 * 15, 200), -1);
}

TEST_F(MenuTest, BackspaceErasesOneCharacterPerPress)
{
    OpenJoinPage();

    // At length 0 Backspace only takes its latch: held on, it does not erase what is typed next.
    Keyboard()[SDLK_BACKSPACE] = 1;
    Pass();
    EXPECT_EQ(QueuedAt(cache_ip, 200, 200), -1);
    TypeKey(SDLK_7);
    EXPECT_EQ(state.address_length, 1);

    Keyboard()[SDLK_BACKSPACE] = 0;
    Pass();
    Keyboard()[SDLK_BACKSPACE] = 1;
    Pass();
    EXPECT_EQ(state.address_length, 0);
    EXPECT_GE(QueuedAt(cache_ip, 200, 200), 0);
    Pass(); // still held: nothing more
    EXPECT_EQ(QueuedAt(cache_ip, 200, 200), -1);
}

TEST_F(MenuTest, HostPageReportsTheUnresolvedAddressAndFallsBackToTheNetworkPage)
{
    FireAt(Mid(340), Mid(165)); // MULTIPLAYER
    FireAt(Mid(340), Mid(165)); // LAN/NET BATTLE
    FireAt(Mid(340), Mid(165)); // HOST SERVER
    ASSERT_EQ(menu_page, PAGE_HOST);

    Uint32 before = timer_GetTicks();
    Pass();
    // The error stands alone on the page's picture: nobody can come, so the waiting text has gone.
    EXPECT_EQ(fill_queue[0].surface, bg_plage_2j);
    EXPECT_EQ(QueuedText(FONT_ORANGE, FONT_SMALL, 130), "");
    EXPECT_EQ(QueuedText(FONT_ORANGE, FONT_SMALL, 170), "");
    EXPECT_EQ(RedText(120), "THE ADDRESS COULD NOT BE RESOLVED!");
    EXPECT_EQ(timer_GetTicks() - before, MENU_ERROR_PAUSE_MS);
    EXPECT_EQ(menu_page, PAGE_NETWORK);
    EXPECT_EQ(state.done, 0);

    // START right after the error leaves the network page; no further pause follows.
    before = timer_GetTicks();
    PressStart();
    EXPECT_EQ(menu_page, PAGE_MULTI);
    Pass(3);
    EXPECT_EQ(timer_GetTicks(), before);
}

// The join and host pages against the TCP transport on 127.0.0.1, with a scripted peer at the other end.
class MenuTcpTest : public MenuTest {
  protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        transport_UseDriver("tcp");
    }

    void TearDown() override
    {
        SDLNet_TCP_Close(&net_peer_socket);
        SDLNet_TCP_Close(&net_listen_socket);
        transport_port_override = 0;
        MenuTest::TearDown();
    }

    void OpenHostPage()
    {
        FireAt(Mid(340), Mid(165)); // MULTIPLAYER
        FireAt(Mid(340), Mid(165)); // LAN/NET BATTLE
        FireAt(Mid(340), Mid(165)); // HOST SERVER
        ASSERT_EQ(menu_page, PAGE_HOST);
    }

    void TypeAddress(const char* text)
    {
        for (const char* c = text; *c != '\0'; c++) {
            TypeKey(*c == '.' ? SDLK_PERIOD : static_cast<SDLKey>(SDLK_0 + (*c - '0')));
        }
    }
};

TEST_F(MenuTcpTest, JoinTakesATypedAddressWithACorrectionAndConnects)
{
    NetPeer peer;
    peer.Listen();
    peer.StartAccepting([](NetPeer& p) { p.ReadUntilState(-99); });
    OpenJoinPage();
    TypeAddress("127.0.0.2");
    TypeKey(SDLK_BACKSPACE);
    TypeKey(SDLK_KP1);
    ASSERT_EQ(std::string(state.address, state.address_length), "127.0.0.1");
    FireAt(Mid(245), Mid(250)); // CONNECT
    EXPECT_EQ(state.done, 1);
    EXPECT_EQ(state.error, MENU_ERROR_NONE);
    EXPECT_EQ(game_mode, MODE_NETWORK);
    EXPECT_EQ(is_host, 0);
    SDLNet_TCP_Close(&net_peer_socket);
    peer.Join();
}

TEST_F(MenuTcpTest, JoinReportsAnAddressWhereNobodyHosts)
{
    transport_port_override = netpeer_FreePort();
    OpenJoinPage();
    TypeAddress("127.0.0.1");
    FireAt(Mid(245), Mid(250));
    EXPECT_EQ(RedText(120), "CANNOT CONNECT TO SERVER!");
    EXPECT_EQ(state.done, 0);
    EXPECT_EQ(menu_page, PAGE_JOIN);
}

// A client comes, the match is played and the link closed; hosting again at once works.
TEST_F(MenuTcpTest, HostWaitsForAClientAndHostsAgainRightAfterAMatch)
{
    transport_port_override = netpeer_FreePort();
    OpenHostPage();
    for (int match = 0; match < 2; match++) {
        NetPeer peer;
        peer.StartConnecting(transport_port_override, [](NetPeer& p) { p.ReadUntilState(-99); });
        Pass();
        EXPECT_EQ(state.done, 1) << "match " << match;
        EXPECT_EQ(is_host, 1);
        EXPECT_EQ(game_mode, MODE_NETWORK);
        SDLNet_TCP_Close(&net_peer_socket); // the end of the match
        peer.Join();
        state = MenuState{};
        menu_Enter(&state);
        ASSERT_EQ(menu_page, PAGE_HOST);
    }
}

TEST_F(MenuTcpTest, HostReportsThePortInUse)
{
    NetPeer squatter;
    squatter.Listen(); // holds the port that transport_port_override now names
    OpenHostPage();
    Pass();
    EXPECT_EQ(RedText(230), "PORT ALREADY IN USE!");
    EXPECT_EQ(menu_page, PAGE_NETWORK);
    EXPECT_EQ(state.done, 0);
    // The error is shown on the page's background, without the waiting text.
    EXPECT_EQ(QueuedText(FONT_ORANGE, FONT_SMALL, 130), "");
    const int background = QueuedAt(bg_plage_2j, 0, 0);
    ASSERT_GE(background, 0);
    EXPECT_LT(background, QueuedAt(font_sheets[FONT_ROUGE], 160, 230));
}

TEST_F(MenuTcpTest, StartCancelsTheWaitAndFreesThePort)
{
    transport_port_override = netpeer_FreePort();
    OpenHostPage();
    held[PAD_START] = 1;
    Uint32 before = timer_GetTicks();
    Pass();
    held[PAD_START] = 0;
    EXPECT_EQ(menu_page, PAGE_NETWORK);
    EXPECT_EQ(state.done, 0);
    EXPECT_EQ(timer_GetTicks(), before) << "a cancelled wait shows no error";
    ASSERT_EQ(SDLNet_ResolveHost(nullptr, NET_PORT), 0);
    EXPECT_EQ(SDLNet_TCP_Open(&net_listen_socket), 0) << "the listening socket was closed";
}

} // namespace

namespace {

// Enter and keypad Enter press the button under the pointer, as fire does; with Alt held (the window
// switch) they do not.
TEST_F(MenuTest, EnterPressesTheButtonUnderThePointer)
{
    for (SDLKey key : {SDLK_RETURN, SDLK_KP_ENTER}) {
        SCOPED_TRACE(key);
        menu_page = PAGE_MAIN;
        state = {};
        menu_Enter(&state);
        pointer_x = Mid(150);
        pointer_y = Mid(165);
        Pass();
        SDL_SetModState(KMOD_LALT);
        Keyboard()[key] = 1;
        Pass();
        EXPECT_EQ(menu_page, PAGE_MAIN) << "Alt+Enter switches the window and presses nothing";
        Keyboard()[key] = 0;
        SDL_SetModState(KMOD_NONE);
        Pass();
        Keyboard()[key] = 1;
        Pass();
        Keyboard()[key] = 0;
        EXPECT_EQ(menu_page, PAGE_SINGLE);
    }
}

// A player who has reached level 2 or beyond gets the chooser from CLASSIC ADVENTURE: it opens at the
// level reached, left and right step (repeating while held) between 1 and that level, fire plays the
// level chosen. START goes back to the one-player page. No progress: level 1 at once.
class LevelChooserTest : public MenuTest {
  protected:
    void Keep(const char* text)
    {
        char pattern[] = "/tmp/zorbix-menu-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        std::ofstream(directory + "/progress") << text;
        progress_UseDirectory(directory.c_str());
    }
    void TearDown() override
    {
        progress_UseDirectory(nullptr);
        if (!directory.empty()) {
            std::filesystem::remove_all(directory);
        }
        menu_start_level = 1;
        MenuTest::TearDown();
    }
    void OpenAdventure()
    {
        FireAt(Mid(150), Mid(165)); // SINGLE PLAYER
        FireAt(Mid(50), Mid(165));  // CLASSIC ADVENTURE
    }
    std::string Shown()
    {
        return QueuedText(FONT_ORANGE, FONT_MEDIUM, 262);
    }
    // The name a level file gives itself, as the font draws it.
    static std::string UpperName(int level)
    {
        char name[LEVELFILE_NAME_SIZE];
        EXPECT_EQ(level_ReadName(level, name, sizeof name), 1);
        std::string upper = name;
        for (char& c : upper) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        EXPECT_FALSE(upper.empty());
        return upper;
    }
    void Hold(int button, int passes)
    {
        held[button] = 1;
        Pass(passes);
        held[button] = 0;
        Pass();
    }
    std::string directory;
};

TEST_F(LevelChooserTest, NoProgressStartsLevelOneAtOnce)
{
    OpenAdventure();
    EXPECT_EQ(state.done, 1);
    EXPECT_EQ(game_mode, MODE_SOLO);
    EXPECT_EQ(menu_start_level, 1);
}

TEST_F(LevelChooserTest, ChoosesAmongTheLevelsReached)
{
    Keep("ZORBIX PROGRESS 1\nLEVEL 40\n");
    OpenAdventure();
    ASSERT_EQ(menu_page, PAGE_LEVELS);
    EXPECT_EQ(state.done, 0);
    Pass();
    EXPECT_EQ(Shown(), "LEVEL 40");
    EXPECT_EQ(QueuedText(FONT_ORANGE, FONT_SMALL, 366), "LEFT/RIGHT: 1 TO 40   FIRE: PLAY");
    EXPECT_EQ(QueuedText(FONT_JAUNE, FONT_SMALL, 330), UpperName(40));
    // The level's world: its number and name, and a piece of its scene.
    EXPECT_EQ(QueuedText(FONT_CYAN, FONT_SMALL, 124), "WORLD 4");
    EXPECT_EQ(QueuedText(FONT_JAUNE, FONT_SMALL, 164), "ICE CAVES");
    EXPECT_TRUE(PreviewShows(world_backgrounds[3]));

    Hold(PAD_RIGHT, 1); // already the highest
    EXPECT_EQ(state.chosen_level, 40);
    held[PAD_LEFT] = 1;
    Pass();
    held[PAD_LEFT] = 0;
    EXPECT_EQ(state.chosen_level, 39);
    EXPECT_EQ(Shown(), "LEVEL 39");
    EXPECT_EQ(QueuedText(FONT_JAUNE, FONT_SMALL, 330), UpperName(39));
    Pass();
    // Held for a second: one step, a pause of 400 ms, then a step every 50 ms.
    timer_limiter_on = 1;
    Hold(PAD_LEFT, 60);
    timer_limiter_on = 0;
    EXPECT_GE(state.chosen_level, 39 - 14);
    EXPECT_LE(state.chosen_level, 39 - 8);
    timer_limiter_on = 1;
    Hold(PAD_LEFT, 200);
    timer_limiter_on = 0;
    EXPECT_EQ(state.chosen_level, 1) << "never below level 1";
    Hold(PAD_RIGHT, 1);
    Hold(PAD_RIGHT, 1);
    ASSERT_EQ(state.chosen_level, 3);
    held[PAD_RIGHT] = 1;
    Pass();
    held[PAD_RIGHT] = 0;
    ASSERT_EQ(state.chosen_level, 4);
    EXPECT_EQ(QueuedText(FONT_CYAN, FONT_SMALL, 124), "WORLD 1");
    EXPECT_EQ(QueuedText(FONT_JAUNE, FONT_SMALL, 164), "BEACH");
    EXPECT_TRUE(PreviewShows(bg_plage_1j));

    held[PAD_B] = 1;
    Pass();
    held[PAD_B] = 0;
    EXPECT_EQ(state.done, 1);
    EXPECT_EQ(game_mode, MODE_SOLO);
    EXPECT_EQ(menu_start_level, 4);
}

TEST_F(LevelChooserTest, OffersNoLevelBeyondTheLevelFilesAndStartGoesBack)
{
    Keep("ZORBIX PROGRESS 1\nLEVEL 9999\n");
    OpenAdventure();
    ASSERT_EQ(menu_page, PAGE_LEVELS);
    EXPECT_EQ(state.chosen_level, level_CountLevels());
    PressStart();
    EXPECT_EQ(menu_page, PAGE_SINGLE);
    EXPECT_EQ(state.done, 0);
}

// A level left part-way with START brings the menu back on the chooser, in a new MainMenu call: the
// chooser opens again at the level reached, with its name, and fire plays it.
TEST_F(LevelChooserTest, ComesBackWholeAfterALevelIsLeft)
{
    Keep("ZORBIX PROGRESS 1\nLEVEL 13\n");
    OpenAdventure();
    ASSERT_EQ(menu_page, PAGE_LEVELS);
    Pass();
    held[PAD_B] = 1;
    Pass();
    held[PAD_B] = 0;
    ASSERT_EQ(state.done, 1);
    ASSERT_EQ(menu_start_level, 13);

    menu_start_level = 1; // the level played
    state = {};
    menu_Enter(&state);
    Pass();
    EXPECT_EQ(Shown(), "LEVEL 13");
    EXPECT_EQ(QueuedText(FONT_ORANGE, FONT_SMALL, 366), "LEFT/RIGHT: 1 TO 13   FIRE: PLAY");
    EXPECT_EQ(QueuedText(FONT_JAUNE, FONT_SMALL, 330), UpperName(13));
    for (int button : {PAD_LEFT, PAD_RIGHT}) {
        held[button] = 1;
        Pass();
        held[button] = 0;
        EXPECT_EQ(Shown(), button == PAD_LEFT ? "LEVEL 12" : "LEVEL 13");
        Pass();
    }
    held[PAD_B] = 1;
    Pass();
    held[PAD_B] = 0;
    EXPECT_EQ(state.done, 1);
    EXPECT_EQ(menu_start_level, 13);
}

// After GAME OVER the menu comes back on the one-player page with the pointer on no button: fire
// starts nothing.
TEST_F(MenuTest, AfterGameOverFireStartsNothing)
{
    menu_ReturnAfterGameOver();
    state = {};
    menu_Enter(&state);
    Pass();
    held[PAD_B] = 1;
    Pass(3);
    held[PAD_B] = 0;
    EXPECT_EQ(menu_page, PAGE_SINGLE);
    EXPECT_EQ(state.done, 0);
}

// A run that entered the table: the letters, then the table, play the jingle; back on the one-player
// page the menu's theme returns, and the table opened from there is one more page of the menu.
TEST_F(MenuTest, ARunsHighScorePlaysTheJingleAndTheMenuThemeComesBack)
{
    Pass();
    EXPECT_EQ(music_theme, MUSIC_MENU);
    menu_ReturnAfterGameOver();
    records_StartEntry(500, 4);
    state = {};
    menu_Enter(&state);
    Pass();
    ASSERT_EQ(menu_page, PAGE_NEW_HIGH);
    EXPECT_EQ(music_theme, MUSIC_JINGLE);
    PressStart(); // keeps the letters
    Pass();
    ASSERT_EQ(menu_page, PAGE_HIGH_SCORES);
    EXPECT_EQ(music_theme, MUSIC_JINGLE);
    PressStart();
    Pass();
    ASSERT_EQ(menu_page, PAGE_SINGLE);
    EXPECT_EQ(music_theme, MUSIC_MENU);
    FireAt(100, 452); // HIGH SCORES, bottom left
    Pass();
    ASSERT_EQ(menu_page, PAGE_HIGH_SCORES);
    EXPECT_EQ(music_theme, MUSIC_MENU);
}

} // namespace
