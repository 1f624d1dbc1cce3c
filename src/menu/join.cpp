// The JOIN SERVER page: the host's address typed with the digits, the full stop and Backspace, starting
// with the address typed last time, and CONNECT, which opens the connection to the host.
#include "menu/join.h"

#include "base/gamemode.h"
#include "base/platform.h"
#include "base/progress.h"
#include "base/timer.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/text.h"
#include "input/pad.h"
#include "menu/gamelist.h"
#include "net/discovery.h"
#include "net/link.h"
#include "net/netgame.h"
#include "net/transport.h"
#include "sound/sound.h"

namespace {

constexpr int ADDRESS_X = 200, ADDRESS_Y = 200; // the typed address, one 16-wide cell per character
constexpr int ADDRESS_CELL = 16;
constexpr int SERVER_IP_X = 16, SERVER_IP_Y = 200;
constexpr int DIGIT_GLYPH_SOURCE_X = 416; // digit d of a small strip starts at 416 + 16 d
constexpr int FULL_STOP_GLYPH_SOURCE_X = 656;
constexpr int ADDRESS_FONT_SHEET = FONT_SMALL * FONT_COLOUR_COUNT + FONT_ROUGE;
constexpr int FULL_STOP_CHARACTER = 10; // characters 0–9 are the digits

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

int join_given_up = 0;                 // START during the connect
const MenuState* connecting = nullptr; // the page's state while CONNECT waits for the host

void DrawQueued()
{
    for (int i = 0; i < fill_count; i++) {
        display_DrawFill(i);
    }
}

// Called between the short slices of a connect: the page keeps drawing (its title waves on), a quit
// request is honoured, and START gives the connect up.
int KeepJoinAlive()
{
    display_ClearQueues();
    display_DrawWaveText(connecting->title_length, FONT_MEDIUM, join_page.title_x, bg_full_menu);
    DrawQueued();
    const Uint8* keys = pad_KeepWindowAlive();
    if (keys[SDLK_ESCAPE]) {
        join_given_up = 1;
        return 1;
    }
    return 0;
}

// CONNECT: an empty address is refused before the transport is asked.
void Connect(MenuState* state)
{
    state->fire_released = 0;
    state->address[state->address_length] = '\0';
    join_given_up = 0;
    if (state->address_length > 0) {
        progress_NoteAddress(state->address); // what was typed comes back next time, whatever happens
    }
    if (state->address_length == 0) {
        state->error = JOIN_ERROR_NO_ADDRESS;
    } else {
        // What this pass queued (the lit CONNECT) is shown before the wait, which draws its own.
        DrawQueued();
        connecting = state;
        const int joined = link_Join(state->address, KeepJoinAlive);
        connecting = nullptr;
        if (joined == LINK_UNRESOLVED) {
            state->error = JOIN_ERROR_UNRESOLVED;
        } else if (joined != LINK_OK && join_given_up == 1) {
            state->start_released = 0;
            menu_GoToPage(state, PAGE_NETWORK);
            return;
        } else if (joined != LINK_OK) {
            state->error = JOIN_ERROR_NO_CONNECTION;
        }
    }
    if (state->error == MENU_ERROR_NONE) {
        state->done = 1;
        gamemode_Set(MODE_NETWORK);
        netgame_SetHost(0);
        return;
    }
    const ErrorText& error = JOIN_ERROR_TEXTS[state->error];
    menu_DrawError(error.text, error.x, error.y);
    menu_ClearPageState(state);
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
void DrawJoinPage(MenuState* state, const MenuPage* page)
{
    state->address_length = 0;
    menu_QueueFullScreen(bg_full_menu);
    state->menu_deja_affiche = 1;
    menu_StartTitle(state, page);
    menu_DrawLabel("SERVER IP :", FONT_ORANGE, FONT_SMALL, SERVER_IP_X, SERVER_IP_Y);
    ip_fond_dst_rect.x = ADDRESS_X;
    ip_fond_dst_rect.y = ADDRESS_Y;
    display_AddFill(ip_fond, &ip_fond_src_rect, &ip_fond_dst_rect);
    if (progress_AddressValid(progress.address)) {
        for (int i = 0; progress.address[i] != '\0'; i++) {
            TypeAddressCharacter(state, progress.address[i]);
        }
    }
    menu_QueueButton(*page->buttons[0].off_picture, page->buttons[0].x, page->buttons[0].y);
    menu_DrawX(FONT_BLEU);
    menu_DrawProductLine();
    gamelist_Open(timer_GetTicks());
}

// The address of a game chosen in the list, or of the first one heard, in place of what the field held.
void PutAddress(MenuState* state, const char* address)
{
    while (state->address_length > 0) {
        state->address_length--;
        QueueAddressCell(cache_ip, 0, state->address_length);
    }
    for (int i = 0; address[i] != '\0' && i < MENU_ADDRESS_LENGTH_MAX; i++) {
        TypeAddressCharacter(state, address[i]);
    }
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

// A key held as the page opens types nothing until it has been seen up.
void Enter(MenuState* state)
{
    state->address_length = 0;
    for (int i = 0; i < TYPING_KEY_COUNT; i++) {
        state->key_released[i] = 0;
    }
}

// One pass. Unlike the other pages, START leaves it at once, without waiting for START to have been
// seen released.
void RunOpenPage(MenuState* state, const MenuPage* page)
{
    // Draw
    display_ClearQueues();
    if (!state->menu_deja_affiche) {
        DrawJoinPage(state, page);
    }
    display_DrawWaveText(state->title_length, FONT_MEDIUM, page->title_x, bg_full_menu);

    // Read the pad
    int x = 0;
    int y = 0;
    platform_PumpEvents();
    const Uint8* keys = GP2X_GetKeyState(nullptr);
    UpdateMenuCursor(&x, &y);
    if (!keys[SDLK_ESCAPE]) {
        state->start_released = 1;
    } else {
        menu_GoToPage(state, PAGE_NETWORK);
        state->start_released = 0;
        return;
    }
    if (!UpdateMenuCursor(nullptr, nullptr)) {
        state->fire_released = 1;
    }

    // Address entry, the games heard, highlights. An empty field takes the first game heard, so that
    // CONNECT joins it; a typed address is never replaced by one.
    EditAddress(state, keys);
    const int heard = gamelist_Pass(timer_GetTicks(), x, y);
    if ((heard & DISCOVERY_GAME_FOUND) != 0 && state->address_length == 0) {
        PutAddress(state, discovery_games[0].address);
    }
    menu_ComputeHover(state, page, x, y);
    menu_UpdateHighlights(state, page);

    // Fire: a game of the list puts its address in the field; it joins nothing by itself.
    if (UpdateMenuCursor(nullptr, nullptr) && state->fire_released) {
        const int game = gamelist_Hovered();
        if (game >= 0) {
            sound_Play(SOUND_MENU_PRESS, 0, SOUND_CENTRE);
            PutAddress(state, discovery_games[game].address);
            state->fire_released = 0;
        } else {
            menu_ActivateHovered(state, page);
        }
    }
}

// The page listens only while it is open: a pass that leaves it (START, the X, a game joined) stops.
void RunPass(MenuState* state, const MenuPage* page)
{
    RunOpenPage(state, page);
    if (menu_page != PAGE_JOIN || state->done || quit_game != 0) {
        gamelist_Close();
    }
}

} // namespace

// clang-format off
const MenuPage join_page = {PAGE_JOIN, "JOIN SERVER", 130, MENU_BUTTON_ZONE, 1,
    {{245, 250, &btn_connect_off, &btn_connect_on, "CONNECT", 260, MENU_CALL(Connect)}},
    "BACK", 300, MENU_GO(PAGE_NETWORK), PAGE_NETWORK, Enter, RunPass};
// clang-format on
