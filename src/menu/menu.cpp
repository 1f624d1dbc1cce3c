// The main menu: its pages of picture buttons, the pointer-driven highlights, and the join and host
// pages that drive the network transport.
#include "menu/menu.h"

#include <cstdio>

#include "base/gamemode.h"
#include "base/platform.h"
#include "base/progress.h"
#include "base/sys.h"
#include "base/timer.h"
#include "base/utils.h"
#include "board/field.h"
#include "board/level.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/text.h"
#include "input/pad.h"
#include "menu/editor.h"
#include "menu/ownlevels.h"
#include "net/localaddr.h"
#include "net/netgame.h"
#include "net/transport.h"
#include "sound/sound.h"

int quit_game = 0;
int menu_page = PAGE_MAIN;
int menu_start_level = 1;
static int own_levels_page = PAGE_MY_LEVELS; // where a match of own levels returns to

namespace {

// What pressing fire on an element does.
enum ActionKind {
    ACTION_GO_TO_PAGE, // value: the page
    ACTION_QUIT,
    ACTION_SOLO,
    ACTION_VERSUS_CPU, // value: player 2's cpu_level
    ACTION_CPU_VERSUS_CPU,
    ACTION_TWO_PLAYERS,
    ACTION_JOIN
};

struct MenuAction {
    ActionKind kind;
    int value;
};

struct MenuButton {
    int x, y;
    SDL_Surface** off_picture; // the catalogue's pointers, filled at start-up
    SDL_Surface** on_picture;
    const char* hint;
    int hint_x;
    MenuAction action;
};

struct MenuPageInfo {
    int page;
    const char* title;
    int title_x;
    int zone_height; // how far down from a button's top its hover zone reaches
    int button_count;
    MenuButton buttons[MENU_MAX_BUTTONS];
    const char* x_hint;
    int x_hint_x;
    MenuAction x_action;
    int start_parent; // where START goes; PAGE_MAIN quits instead
};

constexpr int BUTTON_ZONE = 150;        // a button lights up over the 150 × 150 square from its corner
constexpr int SINGLE_ZONE_HEIGHT = 180; // the one-player page's zones reach down to y 344
constexpr int X_GLYPH_X = 10;
constexpr int X_GLYPH_Y = 410;
constexpr int X_ZONE_LEFT = 10, X_ZONE_RIGHT = 49, X_ZONE_TOP = 430, X_ZONE_BOTTOM = 469;
constexpr int HINT_Y = 408;
constexpr int HINT_ERASE_X = 160;
constexpr int PRODUCT_X = 384, PRODUCT_Y = 440;
constexpr const char* PRODUCT_LINE = "ZORBIX 0.9.1";
constexpr Uint32 HOST_POLL_MS = 15; // between two tries of the host page's accept

// MY LEVELS, a word in the bottom-right corner of the one-player page, lit under the pointer.
constexpr const char* MY_LEVELS_WORD = "MY LEVELS";
constexpr int MY_LEVELS_X = 470, MY_LEVELS_Y = 462;
// It lights up over the corner under the product line, down to the screen's edge.
constexpr int MY_LEVELS_ZONE_LEFT = 440, MY_LEVELS_ZONE_TOP = 458;

// Join page layout.
constexpr int ADDRESS_X = 200, ADDRESS_Y = 200; // the typed address, one 16-wide cell per character
constexpr int ADDRESS_CELL = 16;
constexpr int SERVER_IP_X = 16, SERVER_IP_Y = 200;
constexpr int DIGIT_GLYPH_SOURCE_X = 416; // digit d of a small strip starts at 416 + 16 d
constexpr int FULL_STOP_GLYPH_SOURCE_X = 656;
constexpr int ADDRESS_FONT_SHEET = FONT_SMALL * FONT_COLOUR_COUNT + FONT_ROUGE;

// Host page: this machine's addresses under the waiting text, one a line, centred.
constexpr int HOST_ADDRESSES_LABEL_Y = 270;
constexpr int HOST_ADDRESSES_Y = 310;
constexpr int HOST_ADDRESS_LINE = 36;

// Level chooser layout and pace.
constexpr int LEVELS_TITLE_X = 96;                            // "CHOOSE A LEVEL", 14 medium glyphs, centred
constexpr int LEVELS_PICTURE_X = 245, LEVELS_PICTURE_Y = 100; // CLASSIC ADVENTURE's button, lit
constexpr int LEVELS_NUMBER_Y = 262;                          // "LEVEL 12", medium
constexpr int LEVELS_NAME_Y = 330;                            // the level's name, small
constexpr int LEVELS_NAME_GLYPHS_MAX = LOGICAL_WIDTH / GLYPH_WIDTHS[FONT_SMALL]; // across the screen
static_assert(LEVELS_NAME_GLYPHS_MAX < LEVELFILE_NAME_SIZE);
constexpr int LEVELS_HELP_Y = 366; // the keys, small, above the X's hint
constexpr int LEVELS_TEXT_SIZE = 40;
constexpr Uint32 LEVELS_REPEAT_DELAY_MS = 400; // a held arrow steps again after this
constexpr Uint32 LEVELS_REPEAT_MS = 50;        // and then this often
// Where the pointer waits after GAME OVER: on the one-player page, below the buttons and off the X.
constexpr int AFTER_GAME_OVER_X = 320, AFTER_GAME_OVER_Y = 380;

constexpr MenuAction GO(int page)
{
    return {ACTION_GO_TO_PAGE, page};
}

// clang-format off
const MenuPageInfo PAGES[] = {
    {PAGE_MAIN, "MAIN MENU", 190, BUTTON_ZONE, 2,
     {{150, 165, &btn_1joueur_off, &btn_1joueur_on, "SINGLE PLAYER", 210, GO(PAGE_SINGLE)},
      {340, 165, &btn_multi_off, &btn_multi_on, "MULTIPLAYER", 230, GO(PAGE_MULTI)}},
     "QUIT GAME!", 260, {ACTION_QUIT, 0}, PAGE_MAIN},
    {PAGE_SINGLE, "SINGLE PLAYER", 130, SINGLE_ZONE_HEIGHT, 3,
     {{50, 165, &btn_seul_off, &btn_seul_on, "CLASSIC ADVENTURE", 180, {ACTION_SOLO, 0}},
      {245, 165, &btn_vs_cpu_off, &btn_vs_cpu_on, "PLAYER VS CPU", 210, GO(PAGE_VS_CPU)},
      {440, 165, &btn_cpu_vs_cpu_off, &btn_cpu_vs_cpu_on, "CPU VS CPU", 240, {ACTION_CPU_VERSUS_CPU, 0}}},
     "BACK", 300, GO(PAGE_MAIN), PAGE_MAIN},
    {PAGE_MULTI, "MULTIPLAYER", 160, BUTTON_ZONE, 2,
     {{150, 165, &btn_local_off, &btn_local_on, "LOCAL BATTLE", 220, {ACTION_TWO_PLAYERS, 0}},
      {340, 165, &btn_lan_net_off, &btn_lan_net_on, "LAN/NET BATTLE", 210, GO(PAGE_NETWORK)}},
     "BACK", 300, GO(PAGE_MAIN), PAGE_MAIN},
    {PAGE_VS_CPU, "PLAYER VS CPU", 130, BUTTON_ZONE, 3,
     {{50, 165, &btn_vs_cpu_easy_off, &btn_vs_cpu_easy_on, "EASY", 280, {ACTION_VERSUS_CPU, 1}},
      {245, 165, &btn_vs_cpu_medium_off, &btn_vs_cpu_medium_on, "MEDIUM", 270, {ACTION_VERSUS_CPU, 2}},
      {440, 165, &btn_vs_cpu_crazy_off, &btn_vs_cpu_crazy_on, "CRAZY!", 270, {ACTION_VERSUS_CPU, 3}}},
     "BACK", 300, GO(PAGE_SINGLE), PAGE_SINGLE},
    {PAGE_NETWORK, "LAN/NET BATTLE", 120, BUTTON_ZONE, 2,
     {{150, 165, &btn_join_off, &btn_join_on, "JOIN SERVER", 240, GO(PAGE_JOIN)},
      {340, 165, &btn_host_off, &btn_host_on, "HOST SERVER", 240, GO(PAGE_HOST)}},
     "BACK", 300, GO(PAGE_MULTI), PAGE_MULTI},
    {PAGE_JOIN, "JOIN SERVER", 130, BUTTON_ZONE, 1,
     {{245, 250, &btn_connect_off, &btn_connect_on, "CONNECT", 260, {ACTION_JOIN, 0}}},
     "BACK", 300, GO(PAGE_NETWORK), PAGE_NETWORK},
    {PAGE_LEVELS, "CHOOSE A LEVEL", LEVELS_TITLE_X, BUTTON_ZONE, 0, {},
     "BACK", 300, GO(PAGE_SINGLE), PAGE_SINGLE},
};
// clang-format on

constexpr int CPU_LEVEL_HUMAN = 0;
constexpr int CPU_LEVEL_DEMO = 4; // both sides of CPU VS CPU

constexpr int FULL_STOP_CHARACTER = 10; // characters 0–9 are the digits

const MenuPageInfo* FindPage(int page)
{
    for (const MenuPageInfo& info : PAGES) {
        if (info.page == page) {
            return &info;
        }
    }
    return nullptr;
}

void DrawLabel(const char* text, int colour, int size, int x, int y)
{
    int count = display_SetText(text);
    display_DrawText(count, colour, size, x, y);
}

void QueueFullScreen(SDL_Surface* picture)
{
    display_AddFill(picture, &full_screen_rect, &full_screen_rect);
}

void QueueButton(SDL_Surface* picture, int x, int y)
{
    button_dst_rect.x = x;
    button_dst_rect.y = y;
    display_AddFill(picture, &button_src_rect, &button_dst_rect);
}

void DrawX(int colour)
{
    DrawLabel("X", colour, FONT_MEDIUM, X_GLYPH_X, X_GLYPH_Y);
}

void EraseHint()
{
    text_erase_rect.x = HINT_ERASE_X;
    text_erase_rect.y = HINT_Y;
    display_AddFill(bg_full_menu, &text_erase_rect, &text_erase_rect);
}

void ClearPageState(MenuState* state)
{
    state->menu_deja_affiche = 0;
    state->fire_released = 0;
    for (int i = 0; i < MENU_ELEMENT_COUNT; i++) {
        state->hovered[i] = 0;
        state->was_hovered[i] = 0;
    }
}

void GoToPage(MenuState* state, int page)
{
    menu_page = page;
    ClearPageState(state);
}

void StartTitle(MenuState* state, const MenuPageInfo* info)
{
    state->title_length = display_SetText(info->title);
    display_StartWaveText(state->title_length, &state->colour_counter);
}

void DrawProductLine()
{
    DrawLabel(PRODUCT_LINE, FONT_ORANGE, FONT_SMALL, PRODUCT_X, PRODUCT_Y);
}

// Hover flags from the pointer: each button in table order, then the X.
void ComputeHover(MenuState* state, const MenuPageInfo* info, int x, int y)
{
    for (int i = 0; i < MENU_MAX_BUTTONS; i++) {
        const MenuButton& button = info->buttons[i];
        state->hovered[i] = i < info->button_count && x >= button.x && x <= button.x + BUTTON_ZONE - 1 &&
                            y >= button.y && y <= button.y + info->zone_height - 1;
    }
    state->hovered[MENU_X_ELEMENT] =
        x >= X_ZONE_LEFT && x <= X_ZONE_RIGHT && y >= X_ZONE_TOP && y <= X_ZONE_BOTTOM;
}

void LightElement(const MenuPageInfo* info, int element)
{
    sound_Play(SOUND_MENU_MOVE, 0, SOUND_CENTRE);
    if (element == MENU_X_ELEMENT) {
        DrawX(FONT_ROUGE);
        DrawLabel(info->x_hint, FONT_ROUGE, FONT_SMALL, info->x_hint_x, HINT_Y);
    } else {
        const MenuButton& button = info->buttons[element];
        QueueButton(*button.on_picture, button.x, button.y);
        DrawLabel(button.hint, FONT_ROSE, FONT_SMALL, button.hint_x, HINT_Y);
    }
}

void DimElement(const MenuPageInfo* info, int element)
{
    if (element == MENU_X_ELEMENT) {
        DrawX(FONT_BLEU);
    } else {
        const MenuButton& button = info->buttons[element];
        QueueButton(*button.off_picture, button.x, button.y);
    }
    EraseHint();
}

// Lights up what the pointer entered and dims what it left. Everything left is dimmed before anything
// entered is lit, so a pointer that jumps from one element to another (the mouse can) keeps the hint
// of the element it reached instead of erasing it.
void UpdateHighlights(MenuState* state, const MenuPageInfo* info)
{
    for (int i = 0; i < MENU_ELEMENT_COUNT; i++) {
        if (state->was_hovered[i] && !state->hovered[i]) {
            DimElement(info, i);
            state->was_hovered[i] = 0;
        }
    }
    for (int i = 0; i < MENU_ELEMENT_COUNT; i++) {
        if (state->hovered[i] && !state->was_hovered[i]) {
            LightElement(info, i);
            state->was_hovered[i] = 1;
        }
    }
}

// A chosen game ends the menu. Human sides get cpu_level 0, so that a side a CPU played in an earlier
// match is never taken for a CPU again.
void ChooseGame(MenuState* state, int mode, int player1_level, int player2_level)
{
    state->done = 1;
    gamemode_Set(mode);
    player1_field.cpu_level = player1_level;
    player2_field.cpu_level = player2_level;
}

void Join(MenuState* state);

// The highest level the chooser offers: the one reached, as far as level files exist.
int LevelsReached()
{
    const int count = level_CountLevels();
    return progress.highest_level < count ? progress.highest_level : count;
}

// CLASSIC ADVENTURE: straight into level 1 for a new player, else the chooser, at the level reached.
void StartAdventure(MenuState* state)
{
    const int reached = LevelsReached();
    if (reached > 1) {
        GoToPage(state, PAGE_LEVELS);
        state->levels_reached = reached;
        state->chosen_level = reached;
        state->turn_key = 0;
        return;
    }
    menu_start_level = 1;
    ChooseGame(state, MODE_SOLO, CPU_LEVEL_HUMAN, CPU_LEVEL_HUMAN);
}

void Activate(MenuState* state, MenuAction action)
{
    sound_Play(SOUND_MENU_PRESS, 0, SOUND_CENTRE);
    switch (action.kind) {
    case ACTION_GO_TO_PAGE:
        GoToPage(state, action.value);
        break;
    case ACTION_QUIT:
        quit_game = 1;
        break;
    case ACTION_SOLO:
        StartAdventure(state);
        break;
    case ACTION_VERSUS_CPU:
        ChooseGame(state, MODE_VERSUS_CPU, CPU_LEVEL_HUMAN, action.value);
        break;
    case ACTION_CPU_VERSUS_CPU:
        ChooseGame(state, MODE_CPU_VERSUS_CPU, CPU_LEVEL_DEMO, CPU_LEVEL_DEMO);
        break;
    case ACTION_TWO_PLAYERS:
        ChooseGame(state, MODE_TWO_PLAYERS, CPU_LEVEL_HUMAN, CPU_LEVEL_HUMAN);
        break;
    case ACTION_JOIN:
        Join(state);
        break;
    }
}

// Fire acts on the hovered element; the zones never overlap, so at most one is hovered.
void ActivateHovered(MenuState* state, const MenuPageInfo* info)
{
    for (int i = 0; i < info->button_count; i++) {
        if (state->hovered[i]) {
            Activate(state, info->buttons[i].action);
            return;
        }
    }
    if (state->hovered[MENU_X_ELEMENT]) {
        Activate(state, info->x_action);
    }
}

void DrawPage(MenuState* state, const MenuPageInfo* info)
{
    if (info->page == PAGE_MAIN) {
        puts("MainMenu: in if (!menu_deja_affiche)");
    }
    QueueFullScreen(bg_full_menu);
    if (info->page == PAGE_MAIN) {
        puts("MainMenu: returned from display_AddFill");
    }
    state->menu_deja_affiche = 1;
    StartTitle(state, info);
    for (int i = 0; i < info->button_count; i++) {
        QueueButton(*info->buttons[i].off_picture, info->buttons[i].x, info->buttons[i].y);
    }
    DrawX(FONT_BLEU);
    DrawProductLine();
}

int my_levels_lit = -1; // the MY LEVELS word's state as last drawn, -1 for not drawn

int OverMyLevels(int x, int y)
{
    return x >= MY_LEVELS_ZONE_LEFT && y >= MY_LEVELS_ZONE_TOP;
}

// The one-player page's MY LEVELS word: lit under the pointer, and fire there opens the page.
int RunMyLevelsWord(MenuState* state, int x, int y)
{
    const int lit = OverMyLevels(x, y);
    if (lit != my_levels_lit) {
        if (lit) {
            sound_Play(SOUND_MENU_MOVE, 0, SOUND_CENTRE);
        }
        DrawLabel(MY_LEVELS_WORD, lit ? FONT_ROUGE : FONT_BLEU, FONT_SMALL, MY_LEVELS_X, MY_LEVELS_Y);
        my_levels_lit = lit;
    }
    if (lit && UpdateMenuCursor(nullptr, nullptr) && state->fire_released) {
        sound_Play(SOUND_MENU_PRESS, 0, SOUND_CENTRE);
        GoToPage(state, PAGE_MY_LEVELS);
        return 1;
    }
    return 0;
}

// One pass of the pages of picture buttons (main, one-player, two-player, CPU strength, network).
void RunButtonPage(MenuState* state, const MenuPageInfo* info)
{
    // Read the pad
    int x = 0;
    int y = 0;
    platform_PumpEvents();
    UpdateMenuCursor(&x, &y);
    const Uint8* keys = GP2X_GetKeyState(nullptr);

    // START: quit from the main page, back one page elsewhere; only once seen released
    if (!keys[SDLK_ESCAPE]) {
        state->start_released = 1;
    } else if (state->start_released) {
        if (info->page == PAGE_MAIN) {
            quit_game = 1;
        } else {
            GoToPage(state, info->start_parent);
            state->start_released = 0;
        }
        return;
    }
    if (!UpdateMenuCursor(nullptr, nullptr)) {
        state->fire_released = 1;
    }

    // Draw
    fill_count = 0;
    if (!state->menu_deja_affiche) {
        DrawPage(state, info);
        my_levels_lit = -1;
    }
    display_DrawWaveText(state->title_length, FONT_MEDIUM, info->title_x, bg_full_menu);
    ComputeHover(state, info, x, y);
    UpdateHighlights(state, info);
    if (info->page == PAGE_SINGLE && RunMyLevelsWord(state, x, y)) {
        return;
    }

    // Fire
    if (UpdateMenuCursor(nullptr, nullptr) && state->fire_released) {
        ActivateHovered(state, info);
    }
}

struct ErrorText {
    const char* text;
    int x, y;
};

// Indexed by the join error.
const ErrorText JOIN_ERROR_TEXTS[] = {
    {"", 0, 0},
    {"PLEASE ENTER ADDRESS!", 140, 120},
    {"THE ADDRESS COULD NOT BE RESOLVED!", 70, 120},
    {"CANNOT CONNECT TO SERVER!", 110, 120},
};
const ErrorText HOST_UNRESOLVED_TEXT = {"THE ADDRESS COULD NOT BE RESOLVED!", 70, 120};
const ErrorText HOST_PORT_IN_USE_TEXT = {"PORT ALREADY IN USE!", 160, 230};

void DrawError(const ErrorText& error)
{
    DrawLabel(error.text, FONT_ROUGE, FONT_SMALL, error.x, error.y);
}

int join_given_up = 0; // START during the connect

// Called between the short slices of a connect: the page keeps drawing, a quit request is honoured,
// and START gives the connect up.
int KeepJoinAlive()
{
    const Uint8* keys = pad_KeepWindowAlive();
    if (keys[SDLK_ESCAPE]) {
        join_given_up = 1;
        return 1;
    }
    return 0;
}

// CONNECT on the join page: an empty address is refused before the transport is asked.
void Join(MenuState* state)
{
    state->fire_released = 0;
    state->address[state->address_length] = '\0';
    join_given_up = 0;
    if (state->address_length > 0) {
        progress_NoteAddress(state->address); // what was typed comes back next time, whatever happens
    }
    if (state->address_length == 0) {
        state->error = JOIN_ERROR_NO_ADDRESS;
    } else if (SDLNet_ResolveHost(state->address, NET_PORT) == -1) {
        state->error = JOIN_ERROR_UNRESOLVED;
    } else {
        transport_wait_hook = KeepJoinAlive;
        const int opened = SDLNet_TCP_Open(&net_peer_socket);
        transport_wait_hook = nullptr;
        if (opened == -1 && join_given_up == 1) {
            state->start_released = 0;
            GoToPage(state, PAGE_NETWORK);
            return;
        }
        if (opened == -1) {
            state->error = JOIN_ERROR_NO_CONNECTION;
        }
    }
    if (state->error == MENU_ERROR_NONE) {
        state->done = 1;
        gamemode_Set(MODE_NETWORK);
        netgame_SetHost(0);
        return;
    }
    DrawError(JOIN_ERROR_TEXTS[state->error]);
    ClearPageState(state);
}

void QueueAddressCell(SDL_Surface* sheet, int source_x, int cell)
{
    ip_glyph_src_rect.x = source_x;
    ip_glyph_dst_rect.x = ADDRESS_X + ADDRESS_CELL * cell;
    ip_glyph_dst_rect.y = ADDRESS_Y;
    display_AddFill(sheet, &ip_glyph_src_rect, &ip_glyph_dst_rect);
}

// Types one character of the address (a digit or the full stop) at its end.
void TypeAddressCharacter(MenuState* state, char character)
{
    const int is_full_stop = character == '.';
    const int source_x =
        is_full_stop ? FULL_STOP_GLYPH_SOURCE_X : DIGIT_GLYPH_SOURCE_X + ADDRESS_CELL * (character - '0');
    QueueAddressCell(font_sheets[ADDRESS_FONT_SHEET], source_x, state->address_length);
    state->address[state->address_length] = character;
    state->address_length++;
}

// The page opens with the address typed last time, kept with the progress, ready to edit.
void DrawJoinPage(MenuState* state, const MenuPageInfo* info)
{
    state->address_length = 0;
    QueueFullScreen(bg_full_menu);
    state->menu_deja_affiche = 1;
    StartTitle(state, info);
    DrawLabel("SERVER IP :", FONT_ORANGE, FONT_SMALL, SERVER_IP_X, SERVER_IP_Y);
    ip_fond_dst_rect.x = ADDRESS_X;
    ip_fond_dst_rect.y = ADDRESS_Y;
    display_AddFill(ip_fond, &ip_fond_src_rect, &ip_fond_dst_rect);
    if (progress_AddressValid(progress.address)) {
        for (int i = 0; progress.address[i] != '\0'; i++) {
            TypeAddressCharacter(state, progress.address[i]);
        }
    }
    QueueButton(*info->buttons[0].off_picture, info->buttons[0].x, info->buttons[0].y);
    DrawX(FONT_BLEU);
    DrawProductLine();
}

// Backspace and the typed characters of the address; several keys may land in one pass. A key
// counts once per press: its latch is cleared when it types and set again when it is seen up.
void EditAddress(MenuState* state, const Uint8* keys)
{
    for (int i = 0; i < TYPING_KEY_COUNT; i++) {
        if (!keys[TYPING_KEYS[i]]) {
            state->key_released[i] = 1;
        }
    }
    if (keys[SDLK_BACKSPACE] && state->key_released[TYPING_BACKSPACE]) {
        if (state->address_length > 0) {
            state->address_length--;
            QueueAddressCell(cache_ip, 0, state->address_length);
        }
        state->key_released[TYPING_BACKSPACE] = 0;
    }
    for (int c = 0; c <= FULL_STOP_CHARACTER; c++) {
        int main_latch = TYPING_MAIN_KEYS + c;
        int keypad_latch = TYPING_KEYPAD_KEYS + c;
        int pressed = (keys[TYPING_KEYS[keypad_latch]] && state->key_released[keypad_latch]) ||
                      (keys[TYPING_KEYS[main_latch]] && state->key_released[main_latch]);
        // The address holds at most MENU_ADDRESS_LENGTH_MAX characters; more are refused.
        if (!pressed || state->address_length >= MENU_ADDRESS_LENGTH_MAX) {
            continue;
        }
        TypeAddressCharacter(state, c == FULL_STOP_CHARACTER ? '.' : static_cast<char>('0' + c));
        state->key_released[main_latch] = 0;
        state->key_released[keypad_latch] = 0;
    }
}

// One pass of the join page. Unlike the other pages, START leaves it at once, without waiting for
// START to have been seen released.
void RunJoinPage(MenuState* state, const MenuPageInfo* info)
{
    // Draw
    fill_count = 0;
    if (!state->menu_deja_affiche) {
        DrawJoinPage(state, info);
    }
    display_DrawWaveText(state->title_length, FONT_MEDIUM, info->title_x, bg_full_menu);

    // Read the pad
    int x = 0;
    int y = 0;
    platform_PumpEvents();
    const Uint8* keys = GP2X_GetKeyState(nullptr);
    UpdateMenuCursor(&x, &y);
    if (!keys[SDLK_ESCAPE]) {
        state->start_released = 1;
    } else {
        GoToPage(state, PAGE_NETWORK);
        state->start_released = 0;
        return;
    }
    if (!UpdateMenuCursor(nullptr, nullptr)) {
        state->fire_released = 1;
    }

    // Address entry and highlights
    EditAddress(state, keys);
    ComputeHover(state, info, x, y);
    UpdateHighlights(state, info);

    // Fire
    if (UpdateMenuCursor(nullptr, nullptr) && state->fire_released) {
        ActivateHovered(state, info);
    }
}

// What the other player types to join: this machine's addresses, read once as the page opens.
void DrawHostAddresses()
{
    char addresses[LOCALADDR_MAX][LOCALADDR_TEXT_SIZE];
    const int count = localaddr_List(addresses, LOCALADDR_MAX);
    if (count == 0) {
        return;
    }
    const char* label = count == 1 ? "THIS MACHINE:" : "THIS MACHINE IS ONE OF:";
    int length = display_SetText(label);
    display_DrawText(length, FONT_ORANGE, FONT_SMALL, (LOGICAL_WIDTH - length * GLYPH_WIDTHS[FONT_SMALL]) / 2,
                     HOST_ADDRESSES_LABEL_Y);
    for (int i = 0; i < count; i++) {
        length = display_SetText(addresses[i]);
        display_DrawText(length, FONT_ROUGE, FONT_SMALL,
                         (LOGICAL_WIDTH - length * GLYPH_WIDTHS[FONT_SMALL]) / 2,
                         HOST_ADDRESSES_Y + i * HOST_ADDRESS_LINE);
    }
}

// One pass of the host page: shows the waiting screen, then blocks until a client connects or START
// cancels. The pointer does not move meanwhile.
void RunHostPage(MenuState* state)
{
    fill_count = 0;
    if (!state->menu_deja_affiche) {
        QueueFullScreen(bg_plage_2j);
        state->menu_deja_affiche = 1;
        DrawLabel("WAITING CLIENT...", FONT_ORANGE, FONT_SMALL, 200, 130);
        DrawLabel("(ESCAPE TO CANCEL)", FONT_ORANGE, FONT_SMALL, 190, 170);
        DrawHostAddresses();
        for (int i = 0; i < fill_count; i++) {
            display_DrawFill(i);
        }
        display_UpdateScreen();
    }

    if (SDLNet_ResolveHost(nullptr, NET_PORT) == -1) {
        state->error = HOST_ERROR_UNRESOLVED;
    } else if (SDLNet_TCP_Open(&net_listen_socket) == -1) {
        state->error = HOST_ERROR_PORT_IN_USE;
    } else {
        for (;;) {
            platform_PumpEvents();
            const Uint8* keys = GP2X_GetKeyState(nullptr);
            if (keys[SDLK_ESCAPE]) {
                state->start_released = 0;
                state->error = HOST_ERROR_CANCELLED;
                break;
            }
            if (SDLNet_TCP_Accept() != -1) {
                break;
            }
            // The accept is polled: a short sleep between tries keeps the wait from taking a core,
            // and the window keeps drawing.
            display_UpdateScreen();
            sys_ServiceRequests();
            timer_RealDelay(HOST_POLL_MS);
        }
    }
    SDLNet_TCP_Close(&net_listen_socket);

    if (state->error == MENU_ERROR_NONE) {
        state->done = 1;
        gamemode_Set(MODE_NETWORK);
        netgame_SetHost(1);
        return;
    }
    if (state->error == HOST_ERROR_UNRESOLVED) {
        DrawError(HOST_UNRESOLVED_TEXT);
    } else if (state->error == HOST_ERROR_PORT_IN_USE) {
        DrawError(HOST_PORT_IN_USE_TEXT);
    }
    GoToPage(state, PAGE_NETWORK);
}

// ---- level chooser ----

void DrawCentred(const char* text, int colour, int size, int y)
{
    const int count = display_SetText(text);
    display_DrawText(count, colour, size, (LOGICAL_WIDTH - count * GLYPH_WIDTHS[size]) / 2, y);
}

// The chosen level and its name, over what was there before.
void DrawChosenLevel(const MenuState* state)
{
    SDL_Rect lines = {0, static_cast<Sint16>(LEVELS_NUMBER_Y), LOGICAL_WIDTH,
                      static_cast<Uint16>(LEVELS_NAME_Y + 2 * GLYPH_WIDTHS[FONT_SMALL] - LEVELS_NUMBER_Y)};
    display_AddFill(bg_full_menu, &lines, &lines);
    char text[LEVELS_TEXT_SIZE];
    std::snprintf(text, sizeof text, "LEVEL %d", state->chosen_level);
    DrawCentred(text, FONT_ORANGE, FONT_MEDIUM, LEVELS_NUMBER_Y);
    char name[LEVELFILE_NAME_SIZE];
    if (level_ReadName(state->chosen_level, name, sizeof name) && name[0] != '\0') {
        name[LEVELS_NAME_GLYPHS_MAX] = '\0'; // as much as the screen's width holds
        DrawCentred(name, FONT_JAUNE, FONT_SMALL, LEVELS_NAME_Y);
    }
}

// What the chooser adds to a page's background, title, X and product line.
void DrawLevelPage(const MenuState* state)
{
    QueueButton(btn_seul_on, LEVELS_PICTURE_X, LEVELS_PICTURE_Y);
    char help[LEVELS_TEXT_SIZE];
    std::snprintf(help, sizeof help, "LEFT/RIGHT: 1 TO %d   FIRE: PLAY", state->levels_reached);
    DrawCentred(help, FONT_ORANGE, FONT_SMALL, LEVELS_HELP_Y);
    DrawChosenLevel(state);
}

// Left and right step through the levels reached, once per press and then repeatedly while held.
void StepChosenLevel(MenuState* state, const Uint8* keys)
{
    const int direction = keys[SDLK_RIGHT] ? 1 : (keys[SDLK_LEFT] ? -1 : 0);
    const Uint32 now = timer_GetTicks();
    int step = 0;
    if (direction != state->turn_key) {
        state->turn_key = direction;
        state->turn_next_ms = now + LEVELS_REPEAT_DELAY_MS;
        step = direction;
    } else if (direction != 0 && timer_IsPast(now, state->turn_next_ms)) {
        state->turn_next_ms = now + LEVELS_REPEAT_MS;
        step = direction;
    }
    const int chosen = state->chosen_level + step;
    if (step != 0 && chosen >= 1 && chosen <= state->levels_reached) {
        state->chosen_level = chosen;
        DrawChosenLevel(state);
    }
}

// One pass of the level chooser: START or the X go back, fire plays the chosen level.
void RunLevelPage(MenuState* state, const MenuPageInfo* info)
{
    int x = 0;
    int y = 0;
    platform_PumpEvents();
    UpdateMenuCursor(&x, &y);
    const Uint8* keys = GP2X_GetKeyState(nullptr);
    if (!keys[SDLK_ESCAPE]) {
        state->start_released = 1;
    } else if (state->start_released) {
        GoToPage(state, info->start_parent);
        state->start_released = 0;
        return;
    }
    const int fire = UpdateMenuCursor(nullptr, nullptr);
    if (!fire) {
        state->fire_released = 1;
    }

    fill_count = 0;
    if (!state->menu_deja_affiche) {
        DrawPage(state, info);
        DrawLevelPage(state);
    }
    display_DrawWaveText(state->title_length, FONT_MEDIUM, info->title_x, bg_full_menu);
    StepChosenLevel(state, keys);
    ComputeHover(state, info, x, y);
    UpdateHighlights(state, info);

    if (fire && state->fire_released) {
        if (state->hovered[MENU_X_ELEMENT]) {
            Activate(state, info->x_action);
        } else {
            menu_start_level = state->chosen_level;
            ChooseGame(state, MODE_SOLO, CPU_LEVEL_HUMAN, CPU_LEVEL_HUMAN);
        }
    }
}

// ---- own levels ----

// One pass of MY LEVELS; the folder is read again whenever the page opens.
void RunOwnLevelsPage(MenuState* state)
{
    if (!state->menu_deja_affiche) {
        ownlevels_Open();
        state->menu_deja_affiche = 1;
    }
    switch (ownlevels_RunPass()) {
    case OWNLEVELS_BACK:
        GoToPage(state, PAGE_SINGLE);
        state->start_released = 0;
        break;
    case OWNLEVELS_EDIT:
        GoToPage(state, PAGE_EDITOR);
        break;
    case OWNLEVELS_PLAY:
        own_levels_page = PAGE_MY_LEVELS;
        ChooseGame(state, MODE_SOLO, CPU_LEVEL_HUMAN, CPU_LEVEL_HUMAN);
        break;
    default:
        break;
    }
}

// One pass of the level editor; TEST plays its level at once and comes back to it.
void RunEditorPage(MenuState* state)
{
    if (!state->menu_deja_affiche) {
        editor_Redraw();
        state->menu_deja_affiche = 1;
    }
    switch (editor_RunPass()) {
    case EDITOR_LEAVE:
        GoToPage(state, PAGE_MY_LEVELS);
        break;
    case EDITOR_TEST:
        level_PlayOwn(&editor_level, 1);
        own_levels_page = PAGE_EDITOR;
        ChooseGame(state, MODE_SOLO, CPU_LEVEL_HUMAN, CPU_LEVEL_HUMAN);
        break;
    default:
        break;
    }
}

// Draws what the pass queued, holds a network error on screen, and keeps the menu at 60 passes a second.
void EndPass(const MenuState* state)
{
    for (int i = 0; i < fill_count; i++) {
        display_DrawFill(i);
    }
    display_UpdateScreen();
    if (state->error != MENU_ERROR_NONE && state->error != HOST_ERROR_CANCELLED) {
        // Held in slices: the window keeps drawing and a quit request is honoured meanwhile.
        for (Uint32 held = 0; held < MENU_ERROR_PAUSE_MS; held += MENU_ERROR_SLICE_MS) {
            timer_Delay(MENU_ERROR_SLICE_MS);
            pad_KeepWindowAlive();
        }
    }
    timer_LimitFrameRate();
    sys_ServiceRequests();
}

} // namespace

void menu_Enter(MenuState* state)
{
    puts("in MainMenu");
    puts("MainMenu: calling utils_GetRandom");
    state->colour_counter = static_cast<int>(utils_GetRandom() % FONT_COLOUR_COUNT);
    gamemode_Set(MODE_SOLO);
}

void menu_RunPass(MenuState* state)
{
    // An error belongs to the pass that met it: it is shown, held on screen, and forgotten.
    state->error = MENU_ERROR_NONE;
    // While a level's name is typed, M is a letter.
    if (!(menu_page == PAGE_EDITOR && editor_Typing())) {
        sound_FollowToggleKey(KeyState[SDLK_m]);
    }
    if (menu_page == PAGE_HOST) {
        RunHostPage(state);
    } else if (menu_page == PAGE_MY_LEVELS) {
        RunOwnLevelsPage(state);
    } else if (menu_page == PAGE_EDITOR) {
        RunEditorPage(state);
    } else {
        const MenuPageInfo* info = FindPage(menu_page);
        if (info == nullptr) {
            // A page the menu does not know (the battle loop only ever sets a known one): start over.
            GoToPage(state, PAGE_MAIN);
            info = FindPage(PAGE_MAIN);
        }
        if (info->page == PAGE_JOIN) {
            RunJoinPage(state, info);
        } else if (info->page == PAGE_LEVELS) {
            RunLevelPage(state, info);
        } else {
            RunButtonPage(state, info);
        }
    }
    EndPass(state);
}

void menu_ReturnAfterOwnLevels()
{
    menu_page = own_levels_page;
}

void menu_ReturnAfterGameOver()
{
    menu_page = PAGE_SINGLE;
    pad_PlacePointer(AFTER_GAME_OVER_X, AFTER_GAME_OVER_Y);
}

void MainMenu()
{
    MenuState state = {};
    pad_SetMenuOpen(1);
    menu_Enter(&state);
    while (!state.done && quit_game == 0) {
        menu_RunPass(&state);
    }
    pad_SetMenuOpen(0);
}
