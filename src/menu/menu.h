// The main menu and its pages.
#pragma once

#include "input/padread.h"

enum {
    PAGE_MAIN = 1,
    PAGE_SINGLE = 2,
    PAGE_MULTI = 3,
    PAGE_VS_CPU = 7,
    PAGE_NETWORK = 8,
    PAGE_JOIN = 9,
    PAGE_HOST = 10,
    PAGE_LEVELS = 11,    // the level chooser of CLASSIC ADVENTURE, for a player who has gone beyond level 1
    PAGE_MY_LEVELS = 12, // the player's own levels
    PAGE_EDITOR = 13     // the level editor
};

// Network errors of the join and host pages; the number is the one the page reports.
enum {
    MENU_ERROR_NONE = 0,
    JOIN_ERROR_NO_ADDRESS = 1,
    JOIN_ERROR_UNRESOLVED = 2,
    JOIN_ERROR_NO_CONNECTION = 3,
    HOST_ERROR_UNRESOLVED = 1,
    HOST_ERROR_PORT_IN_USE = 2,
    HOST_ERROR_CANCELLED = 4
};

constexpr int MENU_MAX_BUTTONS = 3;                      // picture buttons on one page
constexpr int MENU_ELEMENT_COUNT = MENU_MAX_BUTTONS + 1; // the buttons, then the X
constexpr int MENU_X_ELEMENT = MENU_MAX_BUTTONS;         // index of the X in the hover flags
constexpr int MENU_ADDRESS_LENGTH_MAX = 15;              // characters of a typed server address
constexpr unsigned MENU_ERROR_PAUSE_MS = 2000;           // how long a network error stays on screen
constexpr unsigned MENU_ERROR_SLICE_MS = 20;             // in slices of this

// State of one MainMenu call; all zero when the call begins.
struct MenuState {
    int done;              // a game has been chosen: the call returns after this pass
    int menu_deja_affiche; // the current page has been drawn
    int fire_released;     // fire seen released on this page; an activation needs it
    int start_released;    // START seen released since the last START action
    int hovered[MENU_ELEMENT_COUNT];
    int was_hovered[MENU_ELEMENT_COUNT];
    int colour_counter; // feeds the colours of the bobbing titles
    int title_length;   // glyphs of the current page's bobbing title
    int error;          // network error of the current pass
    char address[MENU_ADDRESS_LENGTH_MAX + 1];
    int address_length;
    int key_released[TYPING_KEY_COUNT]; // released latches of the address entry keys
    int chosen_level;                   // the level chooser's level
    int levels_reached;                 // the highest level it offers
    int turn_key;                       // the chooser's held arrow: -1 left, 1 right, 0 none
    unsigned turn_next_ms;              // when a held arrow steps again
};

extern int menu_page;
extern int quit_game;        // set to 1 when the player chooses to quit; the outer loop runs while 0
extern int menu_start_level; // the level a CLASSIC ADVENTURE chosen in the menu starts at, 1 at first

// Called by the battle loop after GAME OVER: the menu comes back on the one-player page, the pointer
// away from the button that would start a new run at once.
void menu_ReturnAfterGameOver();

// Called by the outer loop after a match of own levels (MY LEVELS' PLAY, the editor's TEST): the menu
// comes back on the page that started it.
void menu_ReturnAfterOwnLevels();

// Called by the outer loop with the mouse cursor shown; returns once a game is chosen or quit_game is set.
void MainMenu();

// The steps of MainMenu, for callers that drive the menu pass by pass: the entry lines and set-up,
// then one pass of the current page including its end (drawing, screen update, error pause).
void menu_Enter(MenuState* state);
void menu_RunPass(MenuState* state);
