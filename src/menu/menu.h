// The main menu and its pages.
#pragma once

#include <SDL.h>

#include "input/padread.h"

// The pages. A page is a number here, a MenuPage record, and a line in menu.cpp's list of pages; a page
// that does more than its buttons lives in a file of its own with its enter and pass operations.
enum {
    PAGE_MAIN = 1,
    PAGE_SINGLE = 2,
    PAGE_MULTI = 3,
    PAGE_VS_CPU = 7,
    PAGE_NETWORK = 8,
    PAGE_JOIN = 9,
    PAGE_HOST = 10,
    PAGE_LEVELS = 11,      // the level chooser of CLASSIC ADVENTURE, for a player who has gone beyond level 1
    PAGE_MY_LEVELS = 12,   // the player's own levels
    PAGE_EDITOR = 13,      // the level editor
    PAGE_HIGH_SCORES = 21, // the high-score table (records.cpp)
    PAGE_NEW_HIGH = 22,    // three letters for a run that entered the table (records.cpp)
    PAGE_HELP = 23         // the controls (help.cpp)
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

constexpr int MENU_BUTTON_ZONE = 150; // a button lights up over the 150 × 150 square from its corner
// Where the hint of a lit element stands; a page's own error lines use the same small red text.
constexpr int MENU_HINT_Y = 408;

// cpu_level of the sides a chosen game gives to people (the CPU's strengths are 1 to 4).
constexpr int CPU_LEVEL_HUMAN = 0;

// State of one MainMenu call; all zero when the call begins. The fields below the first group belong
// to one page each and are set by that page's enter operation, which runs whenever the page is entered
// (from another page, or when MainMenu starts on it after a match).
struct MenuState {
    int done;              // a game has been chosen: the call returns after this pass
    int entered_page;      // the page whose enter operation ran last; 0 before the first pass
    int menu_deja_affiche; // the current page has been drawn
    int fire_released;     // fire seen released on this page; an activation needs it
    int start_released;    // START seen released since the last START action
    int hovered[MENU_ELEMENT_COUNT];
    int was_hovered[MENU_ELEMENT_COUNT];
    int colour_counter; // feeds the colours of the bobbing titles
    int title_length;   // glyphs of the current page's bobbing title
    int error;          // network error of the current pass
    // The join page (join.cpp).
    char address[MENU_ADDRESS_LENGTH_MAX + 1];
    int address_length;
    int key_released[TYPING_KEY_COUNT]; // released latches of the address entry keys
    // The level chooser (chooser.cpp).
    int chosen_level;      // the level fire plays
    int levels_reached;    // the highest level it offers
    int turn_key;          // the held arrow: -1 left, 1 right, 0 none
    unsigned turn_next_ms; // when a held arrow steps again
    // The high-score pages and the extra elements of the one-player and main pages (records.cpp,
    // help.cpp).
    char letters[4];     // the letters being entered
    int letter_at;       // which of them the arrows change
    int keys_seen;       // the entry's and the help's keys seen down last pass, one bit each
    int extra_hovered;   // the pointer is on the page's text element (HIGH SCORES)
    int highlighted_row; // the table's row just entered, -1 none
};

// What pressing fire on an element does.
enum MenuActionKind {
    ACTION_GO_TO_PAGE, // value: the page
    ACTION_QUIT,
    ACTION_VERSUS_CPU, // value: player 2's cpu_level
    ACTION_CPU_VERSUS_CPU,
    ACTION_TWO_PLAYERS,
    ACTION_CALL // call: a page's own operation (CONNECT, CLASSIC ADVENTURE)
};

struct MenuAction {
    MenuActionKind kind;
    int value;
    void (*call)(MenuState* state);
};

struct MenuButton {
    int x, y;
    SDL_Surface** off_picture; // the catalogue's pointers, filled at start-up
    SDL_Surface** on_picture;
    const char* hint;
    int hint_x;
    MenuAction action;
};

// One page of the menu. A page of picture buttons is only this record; a page that does more gives its
// own enter and pass operations, in a file of its own (join.cpp, host.cpp, chooser.cpp).
struct MenuPage {
    int page; // PAGE_...
    const char* title;
    int title_x;
    int zone_height; // how far down from a button's top its hover zone reaches
    int button_count;
    MenuButton buttons[MENU_MAX_BUTTONS];
    const char* x_hint;
    int x_hint_x;
    MenuAction x_action;
    int start_parent;                                    // where START goes; PAGE_MAIN quits instead
    void (*enter)(MenuState* state);                     // resets the page's own state; may be null
    void (*run)(MenuState* state, const MenuPage* page); // one pass; null: menu_RunButtonPass
};

constexpr MenuAction MENU_GO(int page)
{
    return {ACTION_GO_TO_PAGE, page, nullptr};
}

constexpr MenuAction MENU_CALL(void (*call)(MenuState* state))
{
    return {ACTION_CALL, 0, call};
}

extern int menu_page;
extern int quit_game;        // set to 1 when the player chooses to quit; the outer loop runs while 0
extern int menu_start_level; // the level a CLASSIC ADVENTURE chosen in the menu starts at, 1 at first

// Sets the page the menu shows when it is next entered: the main page at start-up, the network page
// after a network match, the letters of a high score after a run.
void menu_SetPage(int page);

// Called by the battle loop after GAME OVER: the menu comes back on the one-player page, the pointer
// away from the button that would start a new run at once.
void menu_ReturnAfterGameOver();

// Called by MY LEVELS and the editor once level_own holds what to play: the match starts, and the menu
// comes back on return_page after it.
void menu_PlayOwnLevels(MenuState* state, int return_page);

// Called by the outer loop after a match of own levels (MY LEVELS' PLAY, the editor's TEST): the menu
// comes back on the page that started it.
void menu_ReturnAfterOwnLevels();

// Called by the outer loop with the mouse cursor shown; returns once a game is chosen or quit_game is set.
void MainMenu();

// The steps of MainMenu, for callers that drive the menu pass by pass: the entry lines and set-up,
// then one pass of the current page including its end (drawing, screen update, error pause).
void menu_Enter(MenuState* state);
void menu_RunPass(MenuState* state);

// ---- for the pages ----

// Leaves for another page and enters it: its highlights and fire latch are cleared, its enter
// operation runs, and it is drawn afresh at the next pass.
void menu_GoToPage(MenuState* state, int page);
// The current page is drawn afresh at the next pass, its highlights and fire latch cleared.
void menu_ClearPageState(MenuState* state);
// A chosen game ends the menu. Human sides get cpu_level 0, so that a side a CPU played in an earlier
// match is never taken for a CPU again.
void menu_ChooseGame(MenuState* state, int mode, int player1_level, int player2_level);
// CLASSIC ADVENTURE from the given level.
void menu_ChooseAdventure(MenuState* state, int level);

// A page of picture buttons, whole: its background, title, buttons, X and product line.
void menu_DrawPage(MenuState* state, const MenuPage* page);
// One pass of a page of picture buttons: START, the pointer's highlights and fire.
void menu_RunButtonPass(MenuState* state, const MenuPage* page);

// Pieces of a page, for pages that draw their own.
void menu_DrawLabel(const char* text, int colour, int size, int x, int y);
void menu_DrawCentred(const char* text, int colour, int size, int y);
void menu_DrawError(const char* text, int x, int y); // small, red
void menu_QueueFullScreen(SDL_Surface* picture);
void menu_QueueButton(SDL_Surface* picture, int x, int y);
void menu_DrawX(int colour);
void menu_DrawProductLine();
void menu_StartTitle(MenuState* state, const MenuPage* page);
// Hover flags from the pointer (each button in table order, then the X), the highlights they light
// and dim, and fire on the hovered element.
void menu_ComputeHover(MenuState* state, const MenuPage* page, int x, int y);
void menu_UpdateHighlights(MenuState* state, const MenuPage* page);
void menu_ActivateHovered(MenuState* state, const MenuPage* page);
void menu_Activate(MenuState* state, MenuAction action);
