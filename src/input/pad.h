// Input: the keyboard-style key-state array synthesised from the pad's buttons, and the menu pointer.
#pragma once

#include <SDL.h>

#include "input/padread.h"

extern Uint8 KeyState[KEY_STATE_SIZE];

// Menu pointer, logical units; persists across menu visits.
extern int pointer_x, pointer_y;
extern int pointer_hold_x, pointer_hold_y; // hold counters of the two axes
extern int pointer_sent_x, pointer_sent_y; // last position given to the mouse cursor, −1 at start

// SELECT is the pause key, SDLK_p; it is written into the key state when it goes down or up, so that
// another device standing for it may write the same entry.
// 1 while the main menu runs: a controller's B then goes back a page, as START does.
extern int pad_menu_open;
// Called by MainMenu on its way in (1) and out (0).
void pad_SetMenuOpen(int open);

Uint8* GP2X_GetKeyState(int* key_count);

// One slice of a wait on the main thread (a connect, the opening, a message held on screen): pumps
// the events, reads the key state, shows the screen again and acts on a quit or window request.
// Returns the key state.
const Uint8* pad_KeepWindowAlive();
// Called by the menu, several times per pass; returns 1 while fire is down: the fire button, the left
// mouse button, or Enter (main or keypad, without Alt, which switches the window instead).
int UpdateMenuCursor(int* x, int* y);

// Puts the menu pointer at a logical point; the mouse cursor follows at the menu's next pass. Called
// when a page is entered with the pointer somewhere it must not stay.
void pad_PlacePointer(int x, int y);

// Test seam: when set, the pad's buttons are taken from this function instead of the joystick,
// keyboard and mouse. It is called once per GP2X_GetKeyState with all buttons released.
typedef void (*PadScript)(Uint8 buttons[PAD_BUTTON_COUNT]);
extern PadScript pad_script;
