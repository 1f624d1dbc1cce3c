// The help page, and the keys and hint of the main page that lead to it.
#include "menu/help.h"

#include "base/platform.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/text.h"
#include "input/pad.h"
#include "sound/sound.h"

namespace {

constexpr int HELP_TITLE_X = 256; // "HELP", 4 medium glyphs, centred
constexpr int HELP_Y = 84;
constexpr int HELP_LINE = 29;
constexpr int HINT_Y = 112; // on the main page, between the title and the buttons
constexpr const char* MAIN_HINT = "H OR F1: HELP";

// The README's table of controls, as the font can say it: it has no comma (a blank cell), so none is
// written.
const char* const HELP_LINES[] = {
    "MENU: ARROWS OR MOUSE MOVE",
    "SPACE ENTER OR CLICK: PRESS",
    "ESCAPE: BACK (QUIT ON THE MAIN PAGE)",
    "PLAY: LEFT/RIGHT TURN  SPACE: FIRE",
    "P: PAUSE    ESCAPE: LEAVE THE MATCH",
    "M: SOUND ON/OFF    N: MUSIC ON/OFF",
    "ALT-ENTER OR F11: WINDOW/FULL SCREEN",
    "LOCAL BATTLE: PLAYER 2 TURNS WITH",
    "A AND B AND FIRES WITH R",
    "CONTROLLER: A FIRE  START LEAVE",
    "BACK PAUSE  Y SOUND  X MUSIC",
};

// One bit per key the help page watches; PressedKeys compares these sets from pass to pass.
enum { KEY_H_BIT = 1, KEY_F1_BIT = 2, KEY_BACK_BIT = 4, KEY_FIRE_BIT = 8, KEY_START_BIT = 16 };

// Returns only the keys down now that were up on the last call, then stores the current set in
// keys_seen. For example, H held for two passes gives KEY_H_BIT on the first pass and 0 on the
// second.
int PressedKeys(MenuState* state, const Uint8* keys, int fire)
{
    const int down = (keys[SDLK_h] ? KEY_H_BIT : 0) | (keys[SDLK_F1] ? KEY_F1_BIT : 0) |
                     (keys[SDLK_p] ? KEY_BACK_BIT : 0) | (fire ? KEY_FIRE_BIT : 0) |
                     (keys[SDLK_ESCAPE] ? KEY_START_BIT : 0);
    const int pressed = down & ~state->keys_seen;
    state->keys_seen = down;
    return pressed;
}

void Enter(MenuState* state)
{
    state->keys_seen = ~0; // the key that opened the page does not close it
}

// Any newly pressed key or button, fire included, returns to the main page.
void RunPass(MenuState* state, const MenuPage* page)
{
    platform_PumpEvents();
    int x = 0;
    int y = 0;
    UpdateMenuCursor(&x, &y);
    const Uint8* keys = GP2X_GetKeyState(nullptr);
    // The value UpdateMenuCursor returns when given null pointers is taken as the fire button.
    const int pressed = PressedKeys(state, keys, UpdateMenuCursor(nullptr, nullptr));
    display_ClearQueues();
    // The background, the help lines and the product line are queued on the first pass only; later
    // passes only redraw the waving title.
    if (!state->menu_deja_affiche) {
        menu_QueueFullScreen(bg_full_menu);
        state->menu_deja_affiche = 1;
        menu_StartTitle(state, page);
        int line_y = HELP_Y;
        for (const char* line : HELP_LINES) {
            menu_DrawCentred(line, FONT_ORANGE, FONT_SMALL, line_y);
            line_y += HELP_LINE;
        }
        menu_DrawCentred("ANY KEY: BACK", FONT_JAUNE, FONT_SMALL, line_y + HELP_LINE / 2);
        menu_DrawProductLine();
    }
    display_DrawWaveText(state->title_length, FONT_MEDIUM, page->title_x, bg_full_menu);
    if (pressed != 0) {
        sound_Play(SOUND_MENU_PRESS, 0, SOUND_CENTRE);
        // A newly pressed ESCAPE also clears start_released, so the main page does not see ESCAPE
        // as released while it is still held.
        if (pressed & KEY_START_BIT) {
            state->start_released = 0;
        }
        menu_GoToPage(state, PAGE_MAIN);
    }
}

} // namespace

const MenuPage help_page = {PAGE_HELP, "HELP", HELP_TITLE_X,       MENU_BUTTON_ZONE, 0,     {},
                            "",        0,      MENU_GO(PAGE_MAIN), PAGE_MAIN,        Enter, RunPass};

void help_RunMainPass(MenuState* state, const MenuPage* page)
{
    // This is read before the button pass, because that pass sets menu_deja_affiche when it draws
    // the page; the hint is then drawn only in the pass that drew the page.
    const int redraw = !state->menu_deja_affiche;
    menu_RunButtonPass(state, page);
    if (menu_page != page->page || state->done || quit_game) {
        return;
    }
    if (redraw && state->menu_deja_affiche) {
        menu_DrawCentred(MAIN_HINT, FONT_CYAN, FONT_SMALL, HINT_Y);
    }
    const Uint8* keys = GP2X_GetKeyState(nullptr);
    // Fire is passed as 0 and the ESCAPE bit is masked off, so only H, F1 or P open the help page
    // from here.
    const int pressed = PressedKeys(state, keys, 0) & (KEY_H_BIT | KEY_F1_BIT | KEY_BACK_BIT);
    if (pressed != 0) {
        sound_Play(SOUND_MENU_PRESS, 0, SOUND_CENTRE);
        menu_GoToPage(state, PAGE_HELP);
    }
}
