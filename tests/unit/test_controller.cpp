// Game controllers through sdl12-compat: SDL 2's virtual controllers, attached under the game's SDL 1.2,
// move the menu pointer, turn and fire in play, give player 2 a controller of its own in a local
// battle, keep the handheld's numbering when the controller layout is switched off, and are found
// when plugged in after start-up.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/timer.h"
#include "battle/match.h"
#include "board/field.h"
#include "display/display.h"
#include "frame/frame.h"
#include "harness.h"
#include "input/pad.h"
#include "input/padread.h"
#include "menu/menu.h"
#include "net/transport.h"
#include "testkit.h"

namespace {

// SDL 2, the library sdl12-compat runs on, reached directly: its virtual joysticks are real devices to
// every SDL 2 user, sdl12-compat included. Declared here by hand from SDL 2.26's API.
constexpr Uint32 SDL2_INIT_JOYSTICK = 0x200;
constexpr int SDL2_JOYSTICK_TYPE_GAMECONTROLLER = 1;

// SDL 2's game controller buttons and axes, which number a virtual controller's buttons and axes.
enum {
    V_A = 0,
    V_B = 1,
    V_X = 2,
    V_Y = 3,
    V_BACK = 4,
    V_GUIDE = 5,
    V_START = 6,
    V_LEFT_SHOULDER = 9,
    V_RIGHT_SHOULDER = 10,
    V_UP = 11,
    V_DOWN = 12,
    V_LEFT = 13,
    V_RIGHT = 14,
    V_BUTTON_COUNT = 15
};
enum { V_LEFT_X = 0, V_LEFT_Y = 1, V_RIGHT_X = 2, V_AXIS_COUNT = 6 };
constexpr Sint16 STICK_FULL = 32767;

const char* const LAYOUT_VARIABLE = "SDL12COMPAT_USE_GAME_CONTROLLERS";

struct Sdl2 {
    int (*InitSubSystem)(Uint32 flags);
    int (*NumJoysticks)();
    int (*JoystickAttachVirtual)(int type, int axes, int buttons, int hats);
    int (*JoystickDetachVirtual)(int device_index);
    int (*JoystickIsVirtual)(int device_index);
    void* (*JoystickOpen)(int device_index);
    void (*JoystickClose)(void* joystick);
    int (*JoystickSetVirtualAxis)(void* joystick, int axis, Sint16 value);
    int (*JoystickSetVirtualButton)(void* joystick, int button, Uint8 value);
};

Sdl2 sdl2;
void* virtual_pads[PAD_JOYSTICK_COUNT]; // SDL 2's handles, through which the tests move them
int virtual_pad_count = 0;

template <typename Function> void Find(void* library, Function* function, const char* name)
{
    *function = reinterpret_cast<Function>(dlsym(library, name));
    ASSERT_NE(*function, nullptr) << name;
}

void LoadSdl2()
{
    // SDL 2 drops presses while no window of the program has the keyboard's focus, and the dummy
    // driver's window never has it.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    Find(library, &sdl2.InitSubSystem, "SDL_InitSubSystem");
    Find(library, &sdl2.NumJoysticks, "SDL_NumJoysticks");
    Find(library, &sdl2.JoystickAttachVirtual, "SDL_JoystickAttachVirtual");
    Find(library, &sdl2.JoystickDetachVirtual, "SDL_JoystickDetachVirtual");
    Find(library, &sdl2.JoystickIsVirtual, "SDL_JoystickIsVirtual");
    Find(library, &sdl2.JoystickOpen, "SDL_JoystickOpen");
    Find(library, &sdl2.JoystickClose, "SDL_JoystickClose");
    Find(library, &sdl2.JoystickSetVirtualAxis, "SDL_JoystickSetVirtualAxis");
    Find(library, &sdl2.JoystickSetVirtualButton, "SDL_JoystickSetVirtualButton");
    // The test's own hold on SDL 2's joystick subsystem keeps the virtual controllers attached while
    // the game restarts the subsystem to look for new pads.
    ASSERT_EQ(sdl2.InitSubSystem(SDL2_INIT_JOYSTICK), 0);
}

// Plugs in one more controller; it comes after the others.
void AttachPad()
{
    int index =
        sdl2.JoystickAttachVirtual(SDL2_JOYSTICK_TYPE_GAMECONTROLLER, V_AXIS_COUNT, V_BUTTON_COUNT, 0);
    ASSERT_GE(index, 0);
    virtual_pads[virtual_pad_count] = sdl2.JoystickOpen(index);
    ASSERT_NE(virtual_pads[virtual_pad_count], nullptr);
    virtual_pad_count++;
}

void DetachPads()
{
    for (int i = 0; i < virtual_pad_count; i++) {
        sdl2.JoystickClose(virtual_pads[i]);
    }
    virtual_pad_count = 0;
    for (int index = sdl2.NumJoysticks() - 1; index >= 0; index--) {
        if (sdl2.JoystickIsVirtual(index)) {
            sdl2.JoystickDetachVirtual(index);
        }
    }
}

void Button(int pad, int button, int down)
{
    sdl2.JoystickSetVirtualButton(virtual_pads[pad], button, static_cast<Uint8>(down));
}

void Stick(int pad, int axis, int value)
{
    sdl2.JoystickSetVirtualAxis(virtual_pads[pad], axis, static_cast<Sint16>(value));
}

void ReleaseAll()
{
    for (int pad = 0; pad < virtual_pad_count; pad++) {
        for (int button = 0; button < V_BUTTON_COUNT; button++) {
            Button(pad, button, 0);
        }
        for (int axis = 0; axis < V_AXIS_COUNT; axis++) {
            Stick(pad, axis, 0);
        }
    }
}

// One read of the pad as the game does it, events pumped first.
void Read(Uint8 buttons[PAD_BUTTON_COUNT])
{
    std::memset(buttons, 0, PAD_BUTTON_COUNT);
    SDL_PumpEvents();
    padread_ReadButtons(buttons, pad_menu_open);
}

class Controller : public ::testing::Test {
  protected:
    void SetUp() override
    {
        static bool started = false;
        if (!started) {
            const SDL_version* version = SDL_Linked_Version();
            if (version->patch < 50) {
                GTEST_SKIP() << "controllers are presented by sdl12-compat";
            }
            LoadSdl2();
            AttachPad();
            AttachPad();
            setenv(LAYOUT_VARIABLE, "1", 1);
            started = true;
        }
        harness_Start();
        ASSERT_EQ(virtual_pad_count, 2);
        ReleaseAll();
        SDL_PumpEvents();
        pad_SetMenuOpen(0);
        game_mode = MODE_SOLO;
        ASSERT_EQ(pad_layout, PAD_LAYOUT_CONTROLLER);
        ASSERT_NE(pad_joystick, nullptr);
        ASSERT_NE(pad2_joystick, nullptr);
    }

    void TearDown() override
    {
        if (virtual_pad_count != 2 || std::strcmp(std::getenv(LAYOUT_VARIABLE), "1") != 0) {
            setenv(LAYOUT_VARIABLE, "1", 1);
            DetachPads();
            AttachPad();
            AttachPad();
            padread_OpenPads(1);
        }
        ReleaseAll();
        SDL_PumpEvents();
        pad_SetMenuOpen(0);
        pad_script = nullptr;
        game_mode = MODE_SOLO;
    }
};

} // namespace

TEST_F(Controller, ButtonsAndSticksStandForThePadByWhatTheyMean)
{
    EXPECT_EQ(SDL_JoystickNumButtons(pad_joystick), 22);
    struct Press {
        int pad;
        int control; // a button, or with an axis value an axis
        int axis_value;
    };
    struct Case {
        const char* name;
        int mode;
        int menu_open;
        std::initializer_list<Press> presses;
        std::initializer_list<int> expected;
    };
    const Case cases[] = {
        {"d-pad up", MODE_SOLO, 0, {{0, V_UP, 0}}, {PAD_UP}},
        {"d-pad down", MODE_SOLO, 0, {{0, V_DOWN, 0}}, {PAD_DOWN}},
        {"d-pad left", MODE_SOLO, 0, {{0, V_LEFT, 0}}, {PAD_LEFT}},
        {"d-pad right", MODE_SOLO, 0, {{0, V_RIGHT, 0}}, {PAD_RIGHT}},
        {"d-pad diagonal", MODE_SOLO, 0, {{0, V_UP, 0}, {0, V_LEFT, 0}}, {PAD_UP, PAD_LEFT}},
        {"stick left", MODE_SOLO, 0, {{0, V_LEFT_X, -STICK_FULL - 1}}, {PAD_LEFT}},
        {"stick right", MODE_SOLO, 0, {{0, V_LEFT_X, STICK_FULL}}, {PAD_RIGHT}},
        {"stick up", MODE_SOLO, 0, {{0, V_LEFT_Y, -STICK_FULL}}, {PAD_UP}},
        {"stick down", MODE_SOLO, 0, {{0, V_LEFT_Y, STICK_FULL}}, {PAD_DOWN}},
        {"stick within its dead zone", MODE_SOLO, 0, {{0, V_LEFT_X, 13000}, {0, V_LEFT_Y, -13000}}, {}},
        {"stick just past it", MODE_SOLO, 0, {{0, V_LEFT_X, 13200}}, {PAD_RIGHT}},
        {"stick diagonal", MODE_SOLO, 0, {{0, V_LEFT_X, 20000}, {0, V_LEFT_Y, 20000}}, {PAD_RIGHT, PAD_DOWN}},
        {"right stick", MODE_SOLO, 0, {{0, V_RIGHT_X, STICK_FULL}}, {}},
        {"A fires", MODE_SOLO, 0, {{0, V_A, 0}}, {PAD_B}},
        {"A presses in the menu", MODE_SOLO, 1, {{0, V_A, 0}}, {PAD_B}},
        {"A fires for player 1 of two", MODE_TWO_PLAYERS, 0, {{0, V_A, 0}}, {PAD_L}},
        {"B goes back in the menu", MODE_SOLO, 1, {{0, V_B, 0}}, {PAD_START}},
        {"B in play", MODE_VERSUS_CPU, 0, {{0, V_B, 0}}, {}},
        {"Start", MODE_SOLO, 0, {{0, V_START, 0}}, {PAD_START}},
        {"shoulders", MODE_SOLO, 0, {{0, V_LEFT_SHOULDER, 0}, {0, V_RIGHT_SHOULDER, 0}}, {PAD_L, PAD_R}},
        {"X, Y, Back and Guide",
         MODE_SOLO,
         0,
         {{0, V_X, 0}, {0, V_Y, 0}, {0, V_BACK, 0}, {0, V_GUIDE, 0}},
         {}},
        {"second controller alone", MODE_SOLO, 1, {{1, V_A, 0}, {1, V_LEFT, 0}, {1, V_START, 0}}, {}},
        {"player 2 turns left", MODE_TWO_PLAYERS, 0, {{1, V_LEFT_X, -STICK_FULL}}, {PAD_A}},
        {"player 2 turns right", MODE_TWO_PLAYERS, 0, {{1, V_RIGHT, 0}}, {PAD_B}},
        {"player 2 fires", MODE_TWO_PLAYERS, 0, {{1, V_A, 0}}, {PAD_R}},
        {"player 2 leaves", MODE_TWO_PLAYERS, 0, {{1, V_START, 0}}, {PAD_START}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game_mode = c.mode;
        pad_SetMenuOpen(c.menu_open);
        ReleaseAll();
        for (const Press& press : c.presses) {
            if (press.axis_value != 0) {
                Stick(press.pad, press.control, press.axis_value);
            } else {
                Button(press.pad, press.control, 1);
            }
        }
        Uint8 buttons[PAD_BUTTON_COUNT];
        Read(buttons);
        for (int button = 0; button < PAD_BUTTON_COUNT; button++) {
            bool expected = false;
            for (int pressed : c.expected) {
                expected = expected || pressed == button;
            }
            EXPECT_EQ(buttons[button], expected ? 1 : 0) << "pad button " << button;
        }
    }
}

TEST_F(Controller, YAndBackPressTheSoundAndPauseKeysOnlyWhenTheyChange)
{
    KeyState[SDLK_p] = 1; // as the keyboard's p would have left it
    GP2X_GetKeyState(nullptr);
    EXPECT_EQ(KeyState[SDLK_p], 1) << "an untouched Back leaves the key alone";

    Button(1, V_Y, 1); // either controller
    SDL_PumpEvents();
    GP2X_GetKeyState(nullptr);
    EXPECT_EQ(KeyState[SDLK_m], 1);
    Button(1, V_Y, 0);
    Button(0, V_BACK, 1);
    SDL_PumpEvents();
    GP2X_GetKeyState(nullptr);
    EXPECT_EQ(KeyState[SDLK_m], 0);
    EXPECT_EQ(KeyState[SDLK_p], 1);
    Button(0, V_BACK, 0);
    SDL_PumpEvents();
    GP2X_GetKeyState(nullptr);
    EXPECT_EQ(KeyState[SDLK_p], 0);
}

TEST_F(Controller, MovesTheMenuPointerAndPressesAndLeavesItsPages)
{
    timer_limiter_on = 0;
    transport_UseDriver("null");
    menu_page = PAGE_MAIN;
    MenuState state{};
    pad_SetMenuOpen(1);
    menu_Enter(&state);
    auto passes = [&](int count) {
        for (int i = 0; i < count; i++) {
            menu_RunPass(&state);
        }
    };

    // The d-pad moves the pointer one unit a read (the menu reads the pad three times a pass), the
    // stick the same.
    pointer_x = 100;
    pointer_y = 100;
    passes(1);
    Button(0, V_RIGHT, 1);
    passes(2);
    Button(0, V_RIGHT, 0);
    Stick(0, V_LEFT_Y, STICK_FULL);
    passes(2);
    Stick(0, V_LEFT_Y, 0);
    passes(1);
    EXPECT_EQ(pointer_x, 106);
    EXPECT_EQ(pointer_y, 106);

    // A on MULTIPLAYER opens its page, B goes back.
    pointer_x = 340 + 75;
    pointer_y = 165 + 75;
    passes(1);
    Button(0, V_A, 1);
    passes(1);
    Button(0, V_A, 0);
    passes(1);
    EXPECT_EQ(menu_page, PAGE_MULTI);
    Button(0, V_B, 1);
    passes(1);
    Button(0, V_B, 0);
    passes(1);
    EXPECT_EQ(menu_page, PAGE_MAIN);
    EXPECT_EQ(quit_game, 0);

    pad_SetMenuOpen(0);
    transport_UseDriver("tcp");
    timer_limiter_on = 1;
    testkit_ClearQueues();
}

TEST_F(Controller, TurnsAndFiresInASoloLevelAndStartLeaves)
{
    double turned_angle = 0;
    int fired_frame = -1;
    harness_PlayMatch(MODE_SOLO, [&](int frame, Uint8 buttons[]) {
        Stick(0, V_LEFT_X, frame >= 1 && frame <= 10 ? -STICK_FULL : 0);
        Button(0, V_B, frame >= 12 && frame <= 14);
        Button(0, V_A, frame == 20);
        Button(0, V_START, frame == 40);
        if (frame == 12) {
            turned_angle = player1_field.angle;
        }
        if (fired_frame < 0 && player1_field.shot_flying) {
            fired_frame = frame;
        }
        SDL_PumpEvents();
        padread_ReadButtons(buttons, pad_menu_open);
    });
    EXPECT_GT(turned_angle, 90.0) << "left turns the launcher to the left";
    EXPECT_EQ(fired_frame, 21) << "A fires";
    EXPECT_EQ(harness_timed_out, 0);
    EXPECT_EQ(harness_frame_count, 41) << "Start leaves at once, B not at all";
}

TEST_F(Controller, TwoControllersPlayALocalBattle)
{
    double angle1 = 0;
    double angle2 = 0;
    int fired1 = -1;
    int fired2 = -1;
    harness_PlayMatch(MODE_TWO_PLAYERS, [&](int frame, Uint8 buttons[]) {
        Stick(0, V_LEFT_X, frame >= 1 && frame <= 10 ? -STICK_FULL : 0); // player 1 turns left
        Button(1, V_RIGHT, frame >= 1 && frame <= 10);                   // player 2 turns right
        Button(0, V_A, frame == 20);
        Button(1, V_A, frame == 25);
        Button(1, V_START, frame == 40);
        if (frame == 12) {
            angle1 = player1_field.angle;
            angle2 = player2_field.angle;
        }
        if (fired1 < 0 && player1_field.shot_flying) {
            fired1 = frame;
        }
        if (fired2 < 0 && player2_field.shot_flying) {
            fired2 = frame;
        }
        SDL_PumpEvents();
        padread_ReadButtons(buttons, pad_menu_open);
    });
    EXPECT_GT(angle1, 90.0);
    EXPECT_LT(angle2, 90.0);
    EXPECT_EQ(fired1, 21);
    EXPECT_EQ(fired2, 26);
    EXPECT_EQ(harness_timed_out, 0);
    EXPECT_EQ(harness_frame_count, 41) << "player 2's Start leaves";
}

TEST_F(Controller, HandheldNumbersWhenTheControllerLayoutIsSwitchedOff)
{
    setenv(LAYOUT_VARIABLE, "0", 1);
    padread_OpenPads(1);
    ASSERT_EQ(pad_layout, PAD_LAYOUT_HANDHELD);
    ASSERT_NE(pad_joystick, nullptr);
    struct Case {
        int button; // of the controller
        int pad_button;
    };
    // SDL 2's own joystick numbering: the controller's A is button 0, the handheld's up.
    const Case cases[] = {{V_A, PAD_UP}, {V_START, PAD_RIGHT}, {V_UP, PAD_R}, {V_RIGHT, -1}};
    for (const Case& c : cases) {
        ReleaseAll();
        Button(0, c.button, 1);
        Uint8 buttons[PAD_BUTTON_COUNT];
        Read(buttons);
        for (int button = 0; button < PAD_BUTTON_COUNT; button++) {
            EXPECT_EQ(buttons[button], button == c.pad_button ? 1 : 0)
                << "controller button " << c.button << ", pad button " << button;
        }
    }
    ReleaseAll();
    Stick(0, V_LEFT_X, STICK_FULL);
    Uint8 buttons[PAD_BUTTON_COUNT];
    Read(buttons);
    EXPECT_EQ(buttons[PAD_RIGHT], 0) << "the handheld has no stick axes";
}

TEST_F(Controller, APadPluggedInLaterIsFound)
{
    Uint8 buttons[PAD_BUTTON_COUNT];
    DetachPads();
    padread_OpenPads(1);
    ASSERT_EQ(pad_joystick, nullptr);
    Read(buttons);
    timer_Advance(2000);
    Read(buttons); // the search with nothing to find: it starts the wait afresh

    // A pad plugged in during play is found within two seconds.
    AttachPad();
    Button(0, V_UP, 1);
    Read(buttons);
    EXPECT_EQ(pad_joystick, nullptr);
    timer_Advance(1999);
    Read(buttons);
    EXPECT_EQ(pad_joystick, nullptr);
    timer_Advance(1);
    Read(buttons);
    ASSERT_NE(pad_joystick, nullptr);
    EXPECT_EQ(pad_layout, PAD_LAYOUT_CONTROLLER);
    EXPECT_EQ(buttons[PAD_UP], 1);

    // A second one is looked for in the menu only, and not while the first is in use.
    AttachPad();
    timer_Advance(2000);
    Read(buttons);
    EXPECT_EQ(pad2_joystick, nullptr) << "not in play";
    pad_SetMenuOpen(1);
    Read(buttons);
    EXPECT_EQ(pad2_joystick, nullptr) << "not while up is held";
    Button(0, V_UP, 0);
    Read(buttons);
    Read(buttons);
    EXPECT_NE(pad2_joystick, nullptr);
}
