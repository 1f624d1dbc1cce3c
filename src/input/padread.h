// The desktop and handheld input devices under the pad: SDL joysticks 0 and 1, the keyboard and the mouse.
#pragma once

#include <SDL.h>

constexpr int KEY_STATE_SIZE = 323; // one entry per SDL 1.2 key code

// How the joysticks' buttons are numbered. On the handheld, and on a desktop where the player has set
// SDL12COMPAT_USE_GAME_CONTROLLERS=0, joystick 0 is read with the handheld pad's own numbers. Otherwise
// sdl12-compat presents every game controller with one layout (SDL 2's game controller buttons and
// axes, in SDL 2's order) and shows no other joystick.
enum { PAD_LAYOUT_HANDHELD = 0, PAD_LAYOUT_CONTROLLER = 1 };
constexpr int PAD_JOYSTICK_COUNT = 2; // joystick 0 is player 1's, joystick 1 player 2's in a local battle

extern SDL_Joystick* pad_joystick;  // joystick 0, null when there is none
extern SDL_Joystick* pad2_joystick; // joystick 1, null when there is none
extern int pad_layout;

// Opens joysticks 0 and 1 and decides their layout; with restart, first closes them and starts SDL's
// joystick subsystem afresh, which is how SDL 1.2 gets to see a pad plugged in since (it has no
// hot-plug events). Called once at start-up after display_InitSDL, and by the search for new pads.
void padread_OpenPads(int restart);

// Buttons of the handheld's pad (SDL joystick 0); the stick directions run anticlockwise from up.
enum {
    PAD_UP = 0,
    PAD_UP_LEFT = 1,
    PAD_LEFT = 2,
    PAD_DOWN_LEFT = 3,
    PAD_DOWN = 4,
    PAD_DOWN_RIGHT = 5,
    PAD_RIGHT = 6,
    PAD_UP_RIGHT = 7,
    PAD_START = 8,
    PAD_SELECT = 9,
    PAD_L = 10,
    PAD_R = 11,
    PAD_A = 12,
    PAD_B = 13,
    PAD_BUTTON_COUNT = 14
};

// Sets each pad button that joystick 0 (when present) or its keyboard key holds down: arrows are the
// stick's directions, Escape is START, P is SELECT (the pause key), L R A B are the shoulder and face
// buttons, and Space is player 1's fire (L in the two-players-on-one-pad mode, B otherwise). The caller
// clears the array first.
// Alt+Enter and F11 ask for a switch between full screen and window, which sys_ServiceRequests makes.
//
// A game controller (PAD_LAYOUT_CONTROLLER) stands in for the pad by what its buttons mean: the d-pad
// and left stick are the directions, A is player 1's fire (as Space), B is START in the menu only
// (menu_open),
// Start is START, the shoulder buttons are L and R. In a local battle joystick 1 is player 2's: its
// d-pad or stick turns player 2's launcher, A fires and Start leaves. While no joystick is open
// (or, in the menu, while only one is and nothing is held on it), SDL's joystick subsystem is
// restarted every PAD_SEARCH_MS to find a pad plugged in since.
void padread_ReadButtons(Uint8 buttons[PAD_BUTTON_COUNT], int menu_open);

// Copies a game controller's Y (as key m, the sound switch) and Back (as key p, pause) into the key
// state, either controller's: an entry is written only when its button goes down or up, so that the
// keyboard's own m and p are left alone. Called on every read of the key state.
void padread_ReadControllerKeys(Uint8* key_state);

// 1 when the system mouse has been moved by the user since the last call, with its position in
// real-screen pixels; a position equal to the last warp (warped_x, warped_y; −1 when none), or to any
// warp of the last quarter of a second, is the program's own doing and does not count.
int padread_MouseMoved(int warped_x, int warped_y, int* x, int* y);

// 1 while the left mouse button is down, and for the next three reads after any left click, however
// short.
int padread_MouseFire();

// The keys of the join page's address entry, in the order of the menu's latches: the main row's digits
// and full stop, the keypad's digits and full stop, then Backspace.
constexpr int TYPING_MAIN_KEYS = 0;    // digit d is TYPING_MAIN_KEYS + d, the full stop + 10
constexpr int TYPING_KEYPAD_KEYS = 11; // the same on the keypad
constexpr int TYPING_BACKSPACE = 22;
// clang-format off
constexpr SDLKey TYPING_KEYS[] = {
    SDLK_0, SDLK_1, SDLK_2, SDLK_3, SDLK_4, SDLK_5, SDLK_6, SDLK_7, SDLK_8, SDLK_9, SDLK_PERIOD,
    SDLK_KP0, SDLK_KP1, SDLK_KP2, SDLK_KP3, SDLK_KP4, SDLK_KP5, SDLK_KP6, SDLK_KP7, SDLK_KP8, SDLK_KP9,
    SDLK_KP_PERIOD,
    SDLK_BACKSPACE,
};
// clang-format on
constexpr int TYPING_KEY_COUNT = sizeof TYPING_KEYS / sizeof TYPING_KEYS[0];
static_assert(TYPING_KEYS[TYPING_KEYPAD_KEYS] == SDLK_KP0 && TYPING_KEYS[TYPING_BACKSPACE] == SDLK_BACKSPACE);

// Copies the keyboard's digits (main row and keypad), full stops and Backspace into the key state,
// where the join page reads the typed address: an entry is written when its key goes down or up. On
// the handheld no such key is ever down.
void padread_ReadTypingKeys(Uint8* key_state);

// Copies the letter keys into the key state, where the level editor reads a typed name: an entry is
// written when its key goes down or up. Called in the menu only; on the handheld none is ever down.
void padread_ReadLetterKeys(Uint8* key_state);

// Copies the keys the game reads in every mode (M, the sound switch) into the key state, an entry
// when its key goes down or up.
void padread_ReadPassedKeys(Uint8* key_state);

// Copies Enter and keypad Enter into the key state, where the menu reads them as fire; while Alt is
// held (Alt+Enter switches the window) they count as up. On the handheld no such key is ever down.
void padread_ReadEnterKeys(Uint8* key_state);

// Moves the visible mouse cursor to a real-screen pixel, wherever the window shows it and at whatever
// scale.
void padread_WarpMouse(int x, int y);
