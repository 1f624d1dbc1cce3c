// The input devices under the pad: SDL joysticks 0 and 1, the keyboard and the mouse.
#include "input/padread.h"

#include <cstdlib>

#include "base/gamemode.h"
#include "base/sys.h"
#include "base/timer.h"
#include "display/display.h"

SDL_Joystick* pad_joystick = nullptr;
SDL_Joystick* pad2_joystick = nullptr;
int pad_layout = PAD_LAYOUT_HANDHELD;

void padread_OpenPads(int restart)
{
    if (restart) {
        // Quitting the subsystem closes the joysticks it opened.
        pad_joystick = nullptr;
        pad2_joystick = nullptr;
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0) {
            return; // no joystick then, as on a system without any
        }
    }
    // sdl12-compat reads its switch as a number when the subsystem starts; so does the game.
    const char* value = std::getenv(CONTROLLER_VARIABLE);
    pad_layout = (display_IsCompat() && value != nullptr && std::atoi(value) != 0) ? PAD_LAYOUT_CONTROLLER
                                                                                   : PAD_LAYOUT_HANDHELD;
    // A missing pad is not an error: a null handle reads as every button released.
    pad_joystick = SDL_NumJoysticks() > 0 ? SDL_JoystickOpen(0) : nullptr;
    pad2_joystick = SDL_NumJoysticks() > 1 ? SDL_JoystickOpen(1) : nullptr;
}

struct KeyButton {
    SDLKey key;
    int button;
};

// Every pad button has a key; Space, the fire key of most players, is added by mode below.
static const KeyButton KEY_BUTTONS[] = {
    {SDLK_UP, PAD_UP},        {SDLK_LEFT, PAD_LEFT}, {SDLK_DOWN, PAD_DOWN}, {SDLK_RIGHT, PAD_RIGHT},
    {SDLK_ESCAPE, PAD_START}, {SDLK_l, PAD_L},       {SDLK_r, PAD_R},       {SDLK_a, PAD_A},
    {SDLK_b, PAD_B},          {SDLK_p, PAD_SELECT},
};

// The menu reads the mouse button's state three times a pass, so a click shorter than a frame could
// fall between two reads: a click counts as held for the next three reads of the fire state.
constexpr int CLICK_HELD_READS = 3;

// The X server reports a warp back as a mouse motion some time later, while the pointer may have
// moved on: a position the mouse was warped to within this time is an echo of the program's own warp.
constexpr Uint32 WARP_ECHO_MS = 250;
constexpr int WARP_HISTORY_SIZE = 16; // the oldest entry is overwritten
// After a switch between full screen and window the mouse reads from a new place until the warp that
// puts it back under the pointer has come through.
constexpr Uint32 TOGGLE_SETTLE_MS = 300;

struct WarpRecord {
    int x;
    int y;
    Uint32 time;
};

static int mouse_seen = 0; // the first reading only records where the mouse is
static int click_reads_left = 0;
static int mouse_last_x = 0;
static int mouse_last_y = 0;
static WarpRecord warp_history[WARP_HISTORY_SIZE];
static int warp_next = 0;    // where the next warp is recorded
static int warp_kept = 0;    // records in the history
static int mouse_placed = 0; // 1 while the mouse stands where the user put it, unwarped since
static int mouse_placed_x = 0;
static int mouse_placed_y = 0;
static Uint32 settle_start = 0;
static int settling = 0;

static int IsWarpEcho(int x, int y)
{
    Uint32 now = SDL_GetTicks();
    for (int i = 0; i < warp_kept; i++) {
        const WarpRecord& warp = warp_history[i];
        if (warp.x == x && warp.y == y && now - warp.time <= WARP_ECHO_MS) {
            return 1;
        }
    }
    return 0;
}

static void Warp(int x, int y)
{
    int window_x = 0;
    int window_y = 0;
    display_ScreenToWindow(x, y, &window_x, &window_y);
    SDL_WarpMouse(static_cast<Uint16>(window_x), static_cast<Uint16>(window_y));
    warp_history[warp_next] = {x, y, SDL_GetTicks()};
    warp_next = (warp_next + 1) % WARP_HISTORY_SIZE;
    if (warp_kept < WARP_HISTORY_SIZE) {
        warp_kept++;
    }
    mouse_placed = 0;
}

// Alt+Enter or F11: full screen or window. The mouse is put back under the pointer, where it was last
// read, in its new place on the desktop.
static void ToggleWindow()
{
    display_ToggleFullScreen();
    if (mouse_seen) {
        Warp(mouse_last_x, mouse_last_y);
    }
    settle_start = SDL_GetTicks();
    settling = 1;
}

static int IsToggleKey(const SDL_KeyboardEvent& key)
{
    return key.keysym.sym == SDLK_F11 ||
           ((key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) &&
            (key.keysym.mod & KMOD_ALT) != 0);
}

// How sdl12-compat 1.2.60 presents a game controller (PAD_LAYOUT_CONTROLLER): 22 buttons numbered as
// SDL 2's game controller buttons, the d-pad among them, and 7 axes, the left stick's first; no hat.
enum {
    CONTROLLER_A = 0,
    CONTROLLER_B = 1,
    CONTROLLER_X = 2,
    CONTROLLER_Y = 3,
    CONTROLLER_BACK = 4,
    CONTROLLER_GUIDE = 5,
    CONTROLLER_START = 6,
    CONTROLLER_LEFT_STICK = 7,
    CONTROLLER_RIGHT_STICK = 8,
    CONTROLLER_LEFT_SHOULDER = 9,
    CONTROLLER_RIGHT_SHOULDER = 10,
    CONTROLLER_DPAD_UP = 11,
    CONTROLLER_DPAD_DOWN = 12,
    CONTROLLER_DPAD_LEFT = 13,
    CONTROLLER_DPAD_RIGHT = 14,
    CONTROLLER_BUTTONS_READ = 15 // the rest (paddles, touchpad) mean nothing here
};
enum { CONTROLLER_AXIS_LEFT_X = 0, CONTROLLER_AXIS_LEFT_Y = 1, CONTROLLER_AXES_READ = 2 };

// The stick counts as pushed beyond 40 % of its travel (of 32767), so that a stick resting a little
// off centre turns nothing; past it on both axes it is a diagonal.
constexpr int STICK_DEAD_ZONE = 13107;

// Restarting SDL's joystick subsystem costs about 5 million instructions, a millisecond or two on a
// desktop (bench/bench_padsearch): once every two seconds is cheap, and soon enough for a pad just
// plugged in.
constexpr Uint32 PAD_SEARCH_MS = 2000;

// What a game controller's buttons and stick say, by meaning.
struct ControllerState {
    int up, down, left, right;
    int a, b, x, y, back, start;
    int left_shoulder, right_shoulder;
};

static Uint32 last_search = 0;
static int search_clock_started = 0;
static int pad_held = 0;          // something was down on an open joystick at the last read
static int controller_y_seen = 0; // Y, X and Back as last written to the key state
static int controller_x_seen = 0;
static int controller_back_seen = 0;

static int JoystickButton(SDL_Joystick* joystick, int button)
{
    return button < SDL_JoystickNumButtons(joystick) && SDL_JoystickGetButton(joystick, button) != 0;
}

static ControllerState ReadController(SDL_Joystick* joystick)
{
    ControllerState state = {};
    if (joystick == nullptr) {
        return state;
    }
    int x = 0;
    int y = 0;
    if (SDL_JoystickNumAxes(joystick) >= CONTROLLER_AXES_READ) {
        x = SDL_JoystickGetAxis(joystick, CONTROLLER_AXIS_LEFT_X);
        y = SDL_JoystickGetAxis(joystick, CONTROLLER_AXIS_LEFT_Y);
    }
    state.up = JoystickButton(joystick, CONTROLLER_DPAD_UP) || y < -STICK_DEAD_ZONE;
    state.down = JoystickButton(joystick, CONTROLLER_DPAD_DOWN) || y > STICK_DEAD_ZONE;
    state.left = JoystickButton(joystick, CONTROLLER_DPAD_LEFT) || x < -STICK_DEAD_ZONE;
    state.right = JoystickButton(joystick, CONTROLLER_DPAD_RIGHT) || x > STICK_DEAD_ZONE;
    state.a = JoystickButton(joystick, CONTROLLER_A);
    state.b = JoystickButton(joystick, CONTROLLER_B);
    state.x = JoystickButton(joystick, CONTROLLER_X);
    state.y = JoystickButton(joystick, CONTROLLER_Y);
    state.back = JoystickButton(joystick, CONTROLLER_BACK);
    state.start = JoystickButton(joystick, CONTROLLER_START);
    state.left_shoulder = JoystickButton(joystick, CONTROLLER_LEFT_SHOULDER);
    state.right_shoulder = JoystickButton(joystick, CONTROLLER_RIGHT_SHOULDER);
    return state;
}

static int AnyHeld(SDL_Joystick* joystick, const ControllerState& state)
{
    if (state.up || state.down || state.left || state.right) {
        return 1;
    }
    for (int button = 0; button < CONTROLLER_BUTTONS_READ; button++) {
        if (JoystickButton(joystick, button)) {
            return 1;
        }
    }
    return 0;
}

static void Press(Uint8 buttons[PAD_BUTTON_COUNT], int button, int down)
{
    if (down) {
        buttons[button] = 1;
    }
}

static void ReadControllers(Uint8 buttons[PAD_BUTTON_COUNT], int menu_open)
{
    const ControllerState one = ReadController(pad_joystick);
    Press(buttons, PAD_UP, one.up);
    Press(buttons, PAD_DOWN, one.down);
    Press(buttons, PAD_LEFT, one.left);
    Press(buttons, PAD_RIGHT, one.right);
    Press(buttons, PAD_START, one.start || (menu_open && one.b));
    Press(buttons, game_mode == MODE_TWO_PLAYERS ? PAD_L : PAD_B, one.a);
    Press(buttons, PAD_L, one.left_shoulder);
    Press(buttons, PAD_R, one.right_shoulder);
    pad_held = AnyHeld(pad_joystick, one);

    const ControllerState two = ReadController(pad2_joystick);
    if (game_mode == MODE_TWO_PLAYERS) {
        // Player 2's keys on the shared pad: A and B turn, R fires.
        Press(buttons, PAD_A, two.left);
        Press(buttons, PAD_B, two.right);
        Press(buttons, PAD_R, two.a);
        Press(buttons, PAD_START, two.start);
    }
    pad_held = pad_held || AnyHeld(pad2_joystick, two);
}

static void ReadJoystick(Uint8 buttons[PAD_BUTTON_COUNT], int menu_open)
{
    if (pad_layout == PAD_LAYOUT_CONTROLLER) {
        ReadControllers(buttons, menu_open);
        return;
    }
    pad_held = 0;
    if (pad_joystick == nullptr) {
        return;
    }
    int available = SDL_JoystickNumButtons(pad_joystick);
    for (int button = 0; button < PAD_BUTTON_COUNT && button < available; button++) {
        if (SDL_JoystickGetButton(pad_joystick, button) != 0) {
            buttons[button] = 1;
            pad_held = 1;
        }
    }
}

// SDL 1.2 sees the joysticks there were when its joystick subsystem started. While none is open, and
// in the menu while a second controller could still join and nothing is held on the first (a restart
// closes and reopens it), the subsystem is restarted now and then.
static void SearchPads(int menu_open)
{
    const Uint32 now = timer_GetTicks();
    if (!search_clock_started) {
        search_clock_started = 1;
        last_search = now;
    }
    if (now - last_search < PAD_SEARCH_MS) {
        return;
    }
    const int none_open = pad_joystick == nullptr && pad2_joystick == nullptr;
    const int second_wanted =
        pad_layout == PAD_LAYOUT_CONTROLLER && menu_open && pad2_joystick == nullptr && !pad_held;
    if (none_open || second_wanted) {
        last_search = now;
        padread_OpenPads(1);
    }
}

void padread_ReadControllerKeys(Uint8* key_state)
{
    if (pad_layout != PAD_LAYOUT_CONTROLLER) {
        return;
    }
    const ControllerState one = ReadController(pad_joystick);
    const ControllerState two = ReadController(pad2_joystick);
    const int y = one.y || two.y;
    const int x = one.x || two.x;
    const int back = one.back || two.back;
    if (y != controller_y_seen) {
        key_state[SDLK_m] = static_cast<Uint8>(y);
        controller_y_seen = y;
    }
    if (x != controller_x_seen) {
        key_state[SDLK_n] = static_cast<Uint8>(x);
        controller_x_seen = x;
    }
    if (back != controller_back_seen) {
        key_state[SDLK_p] = static_cast<Uint8>(back);
        controller_back_seen = back;
    }
}

static void ReadKeyboard(Uint8 buttons[PAD_BUTTON_COUNT])
{
    const Uint8* keys = SDL_GetKeyState(nullptr);
    if (keys == nullptr) {
        return;
    }
    for (const KeyButton& mapping : KEY_BUTTONS) {
        if (keys[mapping.key] != 0) {
            buttons[mapping.button] = 1;
        }
    }
    if (keys[SDLK_SPACE] != 0) {
        buttons[game_mode == MODE_TWO_PLAYERS ? PAD_L : PAD_B] = 1;
    }
}

// SDL queues every event although the game reads only key and button states: the queue is emptied
// here so that it never fills up. A request to close the window or to terminate, and the window toggle,
// are handed to the loops, which act on them between frames.
static void TakeEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            sys_RequestQuit();
        }
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
            click_reads_left = CLICK_HELD_READS;
        }
        if (event.type == SDL_KEYDOWN && IsToggleKey(event.key)) {
            sys_SetWindowToggle(ToggleWindow);
            sys_RequestWindowToggle();
        }
    }
}

// Called by GP2X_GetKeyState after the caller's SDL_PumpEvents.
void padread_ReadButtons(Uint8 buttons[PAD_BUTTON_COUNT], int menu_open)
{
    TakeEvents();
    SearchPads(menu_open);
    ReadJoystick(buttons, menu_open);
    ReadKeyboard(buttons);
}

int padread_MouseMoved(int warped_x, int warped_y, int* x, int* y)
{
    int mouse_x = 0;
    int mouse_y = 0;
    SDL_GetMouseState(&mouse_x, &mouse_y);
    if (settling && SDL_GetTicks() - settle_start > TOGGLE_SETTLE_MS) {
        settling = 0;
    }
    int moved = mouse_seen && !settling && (mouse_x != mouse_last_x || mouse_y != mouse_last_y) &&
                (mouse_x != warped_x || mouse_y != warped_y) && !IsWarpEcho(mouse_x, mouse_y);
    mouse_seen = 1;
    mouse_last_x = mouse_x;
    mouse_last_y = mouse_y;
    if (moved) {
        mouse_placed = 1;
        mouse_placed_x = mouse_x;
        mouse_placed_y = mouse_y;
    }
    *x = mouse_x;
    *y = mouse_y;
    return moved;
}

int padread_MouseFire()
{
    if (click_reads_left > 0) {
        click_reads_left--;
        return 1;
    }
    return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
}

static Uint8 typing_keys_seen[TYPING_KEY_COUNT];

// Only a key that went down or up is written: an entry the pad mapping wrote keeps its value otherwise.
void padread_ReadTypingKeys(Uint8* key_state)
{
    const Uint8* keys = SDL_GetKeyState(nullptr);
    for (int i = 0; i < TYPING_KEY_COUNT; i++) {
        const Uint8 down = (keys != nullptr && keys[TYPING_KEYS[i]] != 0) ? 1 : 0;
        if (down != typing_keys_seen[i]) {
            key_state[TYPING_KEYS[i]] = down;
            typing_keys_seen[i] = down;
        }
    }
}

static Uint8 letter_keys_seen[SDLK_z - SDLK_a + 1];

void padread_ReadLetterKeys(Uint8* key_state)
{
    const Uint8* keys = SDL_GetKeyState(nullptr);
    for (int i = 0; i <= SDLK_z - SDLK_a; i++) {
        const Uint8 down = (keys != nullptr && keys[SDLK_a + i] != 0) ? 1 : 0;
        if (down != letter_keys_seen[i]) {
            key_state[SDLK_a + i] = down;
            letter_keys_seen[i] = down;
        }
    }
}

// Keys passed in every mode: M switches the sound on and off, N the music; H and F1 open the help from
// the main page.
static const SDLKey PASSED_KEYS[] = {SDLK_m, SDLK_n, SDLK_h, SDLK_F1};

constexpr int PASSED_KEY_COUNT = sizeof PASSED_KEYS / sizeof PASSED_KEYS[0];
static Uint8 passed_keys_seen[PASSED_KEY_COUNT];

// Written like the typing keys, on a change only, so that a pad button mapped to the same key keeps it.
void padread_ReadPassedKeys(Uint8* key_state)
{
    const Uint8* keys = SDL_GetKeyState(nullptr);
    for (int i = 0; i < PASSED_KEY_COUNT; i++) {
        const Uint8 down = (keys != nullptr && keys[PASSED_KEYS[i]] != 0) ? 1 : 0;
        if (down != passed_keys_seen[i]) {
            key_state[PASSED_KEYS[i]] = down;
            passed_keys_seen[i] = down;
        }
    }
}

// Enter as the menu's fire: with Alt it switches the window instead, and then counts as up.
static const SDLKey ENTER_KEYS[] = {SDLK_RETURN, SDLK_KP_ENTER};

void padread_ReadEnterKeys(Uint8* key_state)
{
    const Uint8* keys = SDL_GetKeyState(nullptr);
    const int alt = (SDL_GetModState() & KMOD_ALT) != 0;
    for (const SDLKey key : ENTER_KEYS) {
        key_state[key] = (keys != nullptr && keys[key] != 0 && !alt) ? 1 : 0;
    }
}

void padread_WarpMouse(int x, int y)
{
    // Where the user has just put the mouse the pointer follows: warping it to the middle of its pixel
    // would only nudge it.
    if (mouse_placed && x == mouse_placed_x && y == mouse_placed_y) {
        return;
    }
    Warp(x, y);
}
