// The main menu: its list of pages, the pages of picture buttons, the pointer-driven highlights, and
// the pieces the pages with more to do (join, host, the level chooser) draw with.
#include "menu/menu.h"

#include <cstdio>

#include "base/gamemode.h"
#include "base/platform.h"
#include "base/sys.h"
#include "base/timer.h"
#include "base/utils.h"
#include "board/field.h"
#include "board/level.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/notice.h"
#include "display/text.h"
#include "input/pad.h"
#include "menu/chooser.h"
#include "menu/editor.h"
#include "menu/help.h"
#include "menu/host.h"
#include "menu/join.h"
#include "menu/ownlevels.h"
#include "menu/records.h"
#include "sound/music.h"
#include "sound/sound.h"

int quit_game = 0;
int menu_page = PAGE_MAIN;
int menu_start_level = 1;
static int own_levels_page = PAGE_MY_LEVELS; // where a match of own levels comes back to

namespace {

constexpr int SINGLE_ZONE_HEIGHT = 180; // the one-player page's zones reach down to y 344
constexpr int X_GLYPH_X = 10;
constexpr int X_GLYPH_Y = 410;
constexpr int X_ZONE_LEFT = 10, X_ZONE_RIGHT = 49, X_ZONE_TOP = 430, X_ZONE_BOTTOM = 469;
constexpr int HINT_ERASE_X = 160;
constexpr int PRODUCT_X = 384, PRODUCT_Y = 440;
constexpr const char* PRODUCT_LINE = "ZORBIX 0.9.1";
// Where the pointer waits after GAME OVER: on the one-player page, below the buttons and off the X.
constexpr int AFTER_GAME_OVER_X = 320, AFTER_GAME_OVER_Y = 380;

constexpr int CPU_LEVEL_DEMO = 4; // both sides of CPU VS CPU

// MY LEVELS, a word in the one-player page's bottom-right corner, under the product line: lit under the
// pointer, over the corner down to the screen's edge.
constexpr const char* MY_LEVELS_WORD = "MY LEVELS";
constexpr int MY_LEVELS_X = 470, MY_LEVELS_Y = 410; // above the product line, in full
constexpr int MY_LEVELS_ZONE_LEFT = 440, MY_LEVELS_ZONE_TOP = 404;

void RunSinglePage(MenuState* state, const MenuPage* page);

// clang-format off
const MenuPage MAIN_PAGE = {PAGE_MAIN, "MAIN MENU", 190, MENU_BUTTON_ZONE, 2,
    {{150, 165, &btn_1joueur_off, &btn_1joueur_on, "SINGLE PLAYER", 210, MENU_GO(PAGE_SINGLE)},
     {340, 165, &btn_multi_off, &btn_multi_on, "MULTIPLAYER", 230, MENU_GO(PAGE_MULTI)}},
    "QUIT GAME!", 260, {ACTION_QUIT, 0, nullptr}, PAGE_MAIN, nullptr, help_RunMainPass};
const MenuPage SINGLE_PAGE = {PAGE_SINGLE, "SINGLE PLAYER", 130, SINGLE_ZONE_HEIGHT, 3,
    {{50, 165, &btn_seul_off, &btn_seul_on, "CLASSIC ADVENTURE", 180, MENU_CALL(chooser_StartAdventure)},
     {245, 165, &btn_vs_cpu_off, &btn_vs_cpu_on, "PLAYER VS CPU", 210, MENU_GO(PAGE_VS_CPU)},
     {440, 165, &btn_cpu_vs_cpu_off, &btn_cpu_vs_cpu_on, "CPU VS CPU", 240, {ACTION_CPU_VERSUS_CPU, 0, nullptr}}},
    "BACK", 300, MENU_GO(PAGE_MAIN), PAGE_MAIN, nullptr, RunSinglePage};
const MenuPage MULTI_PAGE = {PAGE_MULTI, "MULTIPLAYER", 160, MENU_BUTTON_ZONE, 2,
    {{150, 165, &btn_local_off, &btn_local_on, "LOCAL BATTLE", 220, {ACTION_TWO_PLAYERS, 0, nullptr}},
     {340, 165, &btn_lan_net_off, &btn_lan_net_on, "LAN/NET BATTLE", 210, MENU_GO(PAGE_NETWORK)}},
    "BACK", 300, MENU_GO(PAGE_MAIN), PAGE_MAIN, nullptr, nullptr};
const MenuPage VS_CPU_PAGE = {PAGE_VS_CPU, "PLAYER VS CPU", 130, MENU_BUTTON_ZONE, 3,
    {{50, 165, &btn_vs_cpu_easy_off, &btn_vs_cpu_easy_on, "EASY", 280, {ACTION_VERSUS_CPU, 1, nullptr}},
     {245, 165, &btn_vs_cpu_medium_off, &btn_vs_cpu_medium_on, "MEDIUM", 270, {ACTION_VERSUS_CPU, 2, nullptr}},
     {440, 165, &btn_vs_cpu_crazy_off, &btn_vs_cpu_crazy_on, "CRAZY!", 270, {ACTION_VERSUS_CPU, 3, nullptr}}},
    "BACK", 300, MENU_GO(PAGE_SINGLE), PAGE_SINGLE, nullptr, records_RunVsCpuPass};
const MenuPage NETWORK_PAGE = {PAGE_NETWORK, "LAN/NET BATTLE", 120, MENU_BUTTON_ZONE, 2,
    {{150, 165, &btn_join_off, &btn_join_on, "JOIN SERVER", 240, MENU_GO(PAGE_JOIN)},
     {340, 165, &btn_host_off, &btn_host_on, "HOST SERVER", 240, MENU_GO(PAGE_HOST)}},
    "BACK", 300, MENU_GO(PAGE_MULTI), PAGE_MULTI, nullptr, nullptr};
// clang-format on

// Every page of the menu. A new page adds its record here.
const MenuPage* const PAGES[] = {&MAIN_PAGE,      &SINGLE_PAGE, &MULTI_PAGE,         &VS_CPU_PAGE,
                                 &NETWORK_PAGE,   &join_page,   &host_page,          &chooser_page,
                                 &ownlevels_page, &editor_page, &records_table_page, &records_entry_page,
                                 &help_page};

const MenuPage* FindPage(int page)
{
    for (const MenuPage* info : PAGES) {
        if (info->page == page) {
            return info;
        }
    }
    return nullptr;
}

void EraseHint()
{
    text_erase_rect.x = HINT_ERASE_X;
    text_erase_rect.y = MENU_HINT_Y;
    display_AddFill(bg_full_menu, &text_erase_rect, &text_erase_rect);
}

void LightElement(const MenuPage* info, int element)
{
    sound_Play(SOUND_MENU_MOVE, 0, SOUND_CENTRE);
    if (element == MENU_X_ELEMENT) {
        menu_DrawX(FONT_ROUGE);
        menu_DrawLabel(info->x_hint, FONT_ROUGE, FONT_SMALL, info->x_hint_x, MENU_HINT_Y);
    } else {
        const MenuButton& button = info->buttons[element];
        menu_QueueButton(*button.on_picture, button.x, button.y);
        menu_DrawLabel(button.hint, FONT_ROSE, FONT_SMALL, button.hint_x, MENU_HINT_Y);
    }
}

void DimElement(const MenuPage* info, int element)
{
    if (element == MENU_X_ELEMENT) {
        menu_DrawX(FONT_BLEU);
    } else {
        const MenuButton& button = info->buttons[element];
        menu_QueueButton(*button.off_picture, button.x, button.y);
    }
    EraseHint();
}

// The page's own state is set afresh each time it is entered: at once when a page goes to it, and at
// the next pass when someone else changed menu_page (the battle loop after a match) or a MainMenu call
// starts where the last one ended.
void EnterPage(MenuState* state, const MenuPage* info)
{
    state->entered_page = info->page;
    menu_ClearPageState(state);
    // The menu's theme on every page; the high-score pages choose their own (records.cpp).
    if (info->page != PAGE_HIGH_SCORES && info->page != PAGE_NEW_HIGH) {
        music_Play(MUSIC_MENU);
    }
    if (info->enter != nullptr) {
        info->enter(state);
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

int my_levels_lit = -1; // the MY LEVELS word as last drawn: 1 lit, 0 not, -1 not drawn on this page

// The one-player page: its buttons, HIGH SCORES and MY LEVELS, which fire opens under the pointer.
void RunSinglePage(MenuState* state, const MenuPage* page)
{
    const int redraw = !state->menu_deja_affiche;
    const int fire_ready = state->fire_released;
    if (redraw) {
        my_levels_lit = -1;
    }
    menu_RunButtonPass(state, page);
    if (menu_page != PAGE_SINGLE || state->done || quit_game) {
        state->extra_hovered = 0;
        return;
    }
    if (records_RunHighLink(state, redraw, fire_ready)) {
        return;
    }
    const int lit = pointer_x >= MY_LEVELS_ZONE_LEFT && pointer_y >= MY_LEVELS_ZONE_TOP;
    if (lit != my_levels_lit) {
        if (lit) {
            sound_Play(SOUND_MENU_MOVE, 0, SOUND_CENTRE);
        }
        menu_DrawLabel(MY_LEVELS_WORD, lit ? FONT_ROUGE : FONT_BLEU, FONT_SMALL, MY_LEVELS_X, MY_LEVELS_Y);
        my_levels_lit = lit;
    }
    if (lit && UpdateMenuCursor(nullptr, nullptr) && state->fire_released) {
        sound_Play(SOUND_MENU_PRESS, 0, SOUND_CENTRE);
        menu_GoToPage(state, PAGE_MY_LEVELS);
    }
}

} // namespace

void menu_PlayOwnLevels(MenuState* state, int return_page)
{
    own_levels_page = return_page;
    menu_ChooseGame(state, MODE_SOLO, CPU_LEVEL_HUMAN, CPU_LEVEL_HUMAN);
}

void menu_ReturnAfterOwnLevels()
{
    menu_page = own_levels_page;
}

void menu_DrawLabel(const char* text, int colour, int size, int x, int y)
{
    int count = display_SetText(text);
    display_DrawText(count, colour, size, x, y);
}

void menu_DrawCentred(const char* text, int colour, int size, int y)
{
    const int count = display_SetText(text);
    display_DrawText(count, colour, size, (LOGICAL_WIDTH - count * GLYPH_WIDTHS[size]) / 2, y);
}

void menu_DrawError(const char* text, int x, int y)
{
    menu_DrawLabel(text, FONT_ROUGE, FONT_SMALL, x, y);
}

void menu_QueueFullScreen(SDL_Surface* picture)
{
    display_AddFill(picture, &full_screen_rect, &full_screen_rect);
}

void menu_QueueButton(SDL_Surface* picture, int x, int y)
{
    button_dst_rect.x = x;
    button_dst_rect.y = y;
    display_AddFill(picture, &button_src_rect, &button_dst_rect);
}

void menu_DrawX(int colour)
{
    menu_DrawLabel("X", colour, FONT_MEDIUM, X_GLYPH_X, X_GLYPH_Y);
}

void menu_DrawProductLine()
{
    menu_DrawLabel(PRODUCT_LINE, FONT_ORANGE, FONT_SMALL, PRODUCT_X, PRODUCT_Y);
}

void menu_StartTitle(MenuState* state, const MenuPage* page)
{
    state->title_length = display_SetText(page->title);
    display_StartWaveText(state->title_length, &state->colour_counter);
}

void menu_ClearPageState(MenuState* state)
{
    state->menu_deja_affiche = 0;
    state->fire_released = 0;
    for (int i = 0; i < MENU_ELEMENT_COUNT; i++) {
        state->hovered[i] = 0;
        state->was_hovered[i] = 0;
    }
}

void menu_SetPage(int page)
{
    menu_page = page;
}

void menu_GoToPage(MenuState* state, int page)
{
    menu_page = page;
    const MenuPage* info = FindPage(page);
    if (info != nullptr) {
        EnterPage(state, info);
    } else {
        menu_ClearPageState(state);
    }
}

void menu_ComputeHover(MenuState* state, const MenuPage* page, int x, int y)
{
    for (int i = 0; i < MENU_MAX_BUTTONS; i++) {
        const MenuButton& button = page->buttons[i];
        state->hovered[i] = i < page->button_count && x >= button.x && x <= button.x + MENU_BUTTON_ZONE - 1 &&
                            y >= button.y && y <= button.y + page->zone_height - 1;
    }
    state->hovered[MENU_X_ELEMENT] =
        x >= X_ZONE_LEFT && x <= X_ZONE_RIGHT && y >= X_ZONE_TOP && y <= X_ZONE_BOTTOM;
}

// Lights up what the pointer entered and dims what it left. Everything left is dimmed before anything
// entered is lit, so a pointer that jumps from one element to another (the mouse can) keeps the hint
// of the element it reached instead of erasing it.
void menu_UpdateHighlights(MenuState* state, const MenuPage* page)
{
    for (int i = 0; i < MENU_ELEMENT_COUNT; i++) {
        if (state->was_hovered[i] && !state->hovered[i]) {
            DimElement(page, i);
            state->was_hovered[i] = 0;
        }
    }
    for (int i = 0; i < MENU_ELEMENT_COUNT; i++) {
        if (state->hovered[i] && !state->was_hovered[i]) {
            LightElement(page, i);
            state->was_hovered[i] = 1;
        }
    }
}

void menu_ChooseGame(MenuState* state, int mode, int player1_level, int player2_level)
{
    state->done = 1;
    gamemode_Set(mode);
    player1_field.cpu_level = player1_level;
    player2_field.cpu_level = player2_level;
}

void menu_ChooseAdventure(MenuState* state, int level)
{
    menu_start_level = level;
    menu_ChooseGame(state, MODE_SOLO, CPU_LEVEL_HUMAN, CPU_LEVEL_HUMAN);
}

void menu_Activate(MenuState* state, MenuAction action)
{
    sound_Play(SOUND_MENU_PRESS, 0, SOUND_CENTRE);
    switch (action.kind) {
    case ACTION_GO_TO_PAGE:
        menu_GoToPage(state, action.value);
        break;
    case ACTION_QUIT:
        quit_game = 1;
        break;
    case ACTION_VERSUS_CPU:
        menu_ChooseGame(state, MODE_VERSUS_CPU, CPU_LEVEL_HUMAN, action.value);
        break;
    case ACTION_CPU_VERSUS_CPU:
        menu_ChooseGame(state, MODE_CPU_VERSUS_CPU, CPU_LEVEL_DEMO, CPU_LEVEL_DEMO);
        break;
    case ACTION_TWO_PLAYERS:
        menu_ChooseGame(state, MODE_TWO_PLAYERS, CPU_LEVEL_HUMAN, CPU_LEVEL_HUMAN);
        break;
    case ACTION_CALL:
        action.call(state);
        break;
    }
}

// Fire acts on the hovered element; the zones never overlap, so at most one is hovered.
void menu_ActivateHovered(MenuState* state, const MenuPage* page)
{
    for (int i = 0; i < page->button_count; i++) {
        if (state->hovered[i]) {
            menu_Activate(state, page->buttons[i].action);
            return;
        }
    }
    if (state->hovered[MENU_X_ELEMENT]) {
        menu_Activate(state, page->x_action);
    }
}

void menu_DrawPage(MenuState* state, const MenuPage* page)
{
    if (page->page == PAGE_MAIN) {
        puts("MainMenu: in if (!menu_deja_affiche)");
    }
    menu_QueueFullScreen(bg_full_menu);
    if (page->page == PAGE_MAIN) {
        puts("MainMenu: returned from display_AddFill");
    }
    state->menu_deja_affiche = 1;
    menu_StartTitle(state, page);
    for (int i = 0; i < page->button_count; i++) {
        menu_QueueButton(*page->buttons[i].off_picture, page->buttons[i].x, page->buttons[i].y);
    }
    menu_DrawX(FONT_BLEU);
    menu_DrawProductLine();
}

// Main, one-player, two-player, CPU strength, network, and every page that is only its buttons.
void menu_RunButtonPass(MenuState* state, const MenuPage* page)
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
        if (page->page == PAGE_MAIN) {
            quit_game = 1;
        } else {
            menu_GoToPage(state, page->start_parent);
            state->start_released = 0;
        }
        return;
    }
    if (!UpdateMenuCursor(nullptr, nullptr)) {
        state->fire_released = 1;
    }

    // Draw
    display_ClearQueues();
    if (!state->menu_deja_affiche) {
        menu_DrawPage(state, page);
    }
    display_DrawWaveText(state->title_length, FONT_MEDIUM, page->title_x, bg_full_menu);
    menu_ComputeHover(state, page, x, y);
    menu_UpdateHighlights(state, page);

    // Fire
    if (UpdateMenuCursor(nullptr, nullptr) && state->fire_released) {
        menu_ActivateHovered(state, page);
    }
}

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
    // While a level's name is typed, M and N are letters.
    if (!(menu_page == PAGE_EDITOR && editor_Typing())) {
        sound_FollowToggleKey(KeyState[SDLK_m]);
        music_FollowToggleKey(KeyState[SDLK_n]);
    }
    const MenuPage* page = FindPage(menu_page);
    if (page == nullptr) {
        // A page the menu does not know (the battle loop only ever sets a known one): start over.
        menu_GoToPage(state, PAGE_MAIN);
        page = FindPage(PAGE_MAIN);
    }
    if (state->entered_page != page->page) {
        EnterPage(state, page);
    }
    if (page->run != nullptr) {
        page->run(state, page);
    } else {
        menu_RunButtonPass(state, page);
    }
    if (menu_page != PAGE_HOST) {
        notice_Draw(bg_full_menu, NOTICE_MENU_X, NOTICE_MENU_Y);
    }
    EndPass(state);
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
