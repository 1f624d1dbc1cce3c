// The key-state array synthesised from the pad's buttons, and the menu pointer the pad moves.
#include "input/pad.h"

#include "base/gamemode.h"
#include "base/sys.h"
#include "display/display.h"
#include "input/padread.h"

Uint8 KeyState[KEY_STATE_SIZE];

int pointer_x = 0, pointer_y = 0;
int pointer_hold_x = 0, pointer_hold_y = 0;
int pointer_sent_x = -1, pointer_sent_y = -1;

PadScript pad_script = nullptr;
int pad_menu_open = 0;

constexpr int POINTER_SLOW_CALLS = 40; // a held direction moves slowly for this many calls
constexpr int POINTER_SLOW_STEP = 1;
constexpr int POINTER_FAST_STEP = 4;
constexpr int POINTER_MAX_X = 639;
constexpr int POINTER_MAX_Y = 479;
constexpr int POINTER_HOLD_LIMIT =
    1000000; // hold counters stop here: a key held for days cannot overflow them

static Uint8 select_seen; // SELECT as last written into the key state

static Uint8 AnyOf(const Uint8 buttons[PAD_BUTTON_COUNT], int first, int second, int third)
{
    return (buttons[first] | buttons[second] | buttons[third]) != 0 ? 1 : 0;
}

void pad_SetMenuOpen(int open)
{
    pad_menu_open = open;
}

// Callers pump SDL's events first (the joystick state is refreshed there), as for SDL_GetKeyState.
Uint8* GP2X_GetKeyState(int* key_count)
{
    Uint8 buttons[PAD_BUTTON_COUNT] = {};
    if (pad_script != nullptr) {
        pad_script(buttons);
    } else {
        padread_ReadButtons(buttons, pad_menu_open);
    }
    for (Uint8& button : buttons) {
        button = button != 0 ? 1 : 0;
    }

    // A diagonal presses both of its directions.
    KeyState[SDLK_RIGHT] = AnyOf(buttons, PAD_RIGHT, PAD_UP_RIGHT, PAD_DOWN_RIGHT);
    KeyState[SDLK_LEFT] = AnyOf(buttons, PAD_LEFT, PAD_UP_LEFT, PAD_DOWN_LEFT);
    KeyState[SDLK_DOWN] = AnyOf(buttons, PAD_DOWN, PAD_DOWN_LEFT, PAD_DOWN_RIGHT);
    KeyState[SDLK_UP] = AnyOf(buttons, PAD_UP, PAD_UP_LEFT, PAD_UP_RIGHT);
    KeyState[SDLK_ESCAPE] = buttons[PAD_START];
    if (buttons[PAD_SELECT] != select_seen) {
        KeyState[SDLK_p] = buttons[PAD_SELECT];
        select_seen = buttons[PAD_SELECT];
    }
    if (game_mode == MODE_TWO_PLAYERS) {
        // Two players share the pad: L fires for player 1; R fires, A and B turn for player 2.
        KeyState[SDLK_SPACE] = buttons[PAD_L];
        KeyState[SDLK_KP0] = buttons[PAD_R];
        KeyState[SDLK_d] = buttons[PAD_B];
        KeyState[SDLK_s] = buttons[PAD_A];
    } else {
        KeyState[SDLK_SPACE] = buttons[PAD_B];
    }

    // Addresses are typed in the menu only; two players on one pad use keypad 0 as player 2's fire.
    if (game_mode != MODE_TWO_PLAYERS) {
        padread_ReadTypingKeys(KeyState);
    }
    // The menu's level editor reads the shoulder buttons (the colour picker) and the typed letters.
    if (pad_menu_open && game_mode != MODE_TWO_PLAYERS) {
        padread_ReadLetterKeys(KeyState);
        KeyState[SDLK_l] = buttons[PAD_L];
        KeyState[SDLK_r] = buttons[PAD_R];
    }
    padread_ReadPassedKeys(KeyState);
    padread_ReadEnterKeys(KeyState);
    padread_ReadControllerKeys(KeyState);

    if (key_count != nullptr) {
        *key_count = KEY_STATE_SIZE;
    }
    return KeyState;
}

// One step of an axis: the hold counter counts calls in the current direction (positive for
// increasing, negative for decreasing), and the step grows after POINTER_SLOW_CALLS of them.
static void StepAxis(int increase, int decrease, int* hold, int* position)
{
    if (increase) {
        *hold = *hold <= 0 ? 1 : (*hold < POINTER_HOLD_LIMIT ? *hold + 1 : *hold);
        *position += *hold > POINTER_SLOW_CALLS ? POINTER_FAST_STEP : POINTER_SLOW_STEP;
    } else if (decrease) {
        *hold = *hold >= 0 ? -1 : (*hold > -POINTER_HOLD_LIMIT ? *hold - 1 : *hold);
        *position -= *hold < -POINTER_SLOW_CALLS ? POINTER_FAST_STEP : POINTER_SLOW_STEP;
    } else {
        *hold = 0;
    }
}

static int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

int UpdateMenuCursor(int* x, int* y)
{
    const Uint8* keys = GP2X_GetKeyState(nullptr);

    // On a desktop, moving the mouse itself puts the pointer where the mouse is.
    int mouse_x = 0;
    int mouse_y = 0;
    if (pad_script == nullptr &&
        padread_MouseMoved(pointer_sent_x < 0 ? -1 : pointer_sent_x / 2,
                           pointer_sent_y < 0 ? -1 : pointer_sent_y / 2, &mouse_x, &mouse_y)) {
        pointer_x = 2 * mouse_x;
        pointer_y = 2 * mouse_y;
    }

    StepAxis(keys[SDLK_RIGHT], keys[SDLK_LEFT], &pointer_hold_x, &pointer_x);
    StepAxis(keys[SDLK_DOWN], keys[SDLK_UP], &pointer_hold_y, &pointer_y);
    pointer_x = Clamp(pointer_x, 0, POINTER_MAX_X);
    pointer_y = Clamp(pointer_y, 0, POINTER_MAX_Y);

    if (pointer_x != pointer_sent_x || pointer_y != pointer_sent_y) {
        padread_WarpMouse(pointer_x / 2, pointer_y / 2);
        pointer_sent_x = pointer_x;
        pointer_sent_y = pointer_y;
    }

    if (x != nullptr) {
        *x = pointer_x;
    }
    if (y != nullptr) {
        *y = pointer_y;
    }
    int fire = keys[SDLK_SPACE] | keys[SDLK_RETURN] | keys[SDLK_KP_ENTER];
    if (pad_script == nullptr && padread_MouseFire()) {
        fire = 1;
    }
    return fire;
}

void pad_PlacePointer(int x, int y)
{
    pointer_x = Clamp(x, 0, POINTER_MAX_X);
    pointer_y = Clamp(y, 0, POINTER_MAX_Y);
    pointer_hold_x = 0;
    pointer_hold_y = 0;
}

const Uint8* pad_KeepWindowAlive()
{
    SDL_PumpEvents();
    const Uint8* keys = GP2X_GetKeyState(nullptr);
    display_UpdateScreen();
    sys_ServiceRequests();
    return keys;
}
