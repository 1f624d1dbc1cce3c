// The key state synthesised from the pad by game mode, the keyboard under it, and the menu pointer.
#include <initializer_list>

#include <gtest/gtest.h>

#include "battle/match.h"
#include "display/display.h"
#include "input/pad.h"
#include "input/padread.h"

namespace {

// Button state that Script hands out; Press rewrites all of it, so each Press replaces the
// previous set rather than adding to it.
Uint8 scripted[PAD_BUTTON_COUNT];

// Installed as pad_script in SetUp, so every pad read inside GP2X_GetKeyState, padread_ReadButtons
// or UpdateMenuCursor gets the buttons last given to Press.
void Script(Uint8 buttons[PAD_BUTTON_COUNT])
{
    for (int i = 0; i < PAD_BUTTON_COUNT; i++) {
        buttons[i] = scripted[i];
    }
}

// Clears every button before setting the listed ones, so Press({}) releases everything.
void Press(std::initializer_list<int> buttons)
{
    for (Uint8& button : scripted) {
        button = 0;
    }
    for (int button : buttons) {
        scripted[button] = 1;
    }
}

// The mapped key codes, in a fixed order for comparisons.
const SDLKey MAPPED_KEYS[] = {SDLK_RIGHT, SDLK_LEFT, SDLK_DOWN, SDLK_UP, SDLK_ESCAPE,
                              SDLK_SPACE, SDLK_KP0,  SDLK_d,    SDLK_s};

class Pad : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Static, so display_InitSDL runs once per process however many Pad tests run.
        static bool screen_open = false;
        if (!screen_open) {
            display_InitSDL(); // dummy video driver: no joystick, no keys, a mouse that only moves when
                               // warped
            screen_open = true;
        }
        // KeyState is cleared because a mode leaves the keys it does not write untouched; values
        // from an earlier test would otherwise leak into this one.
        for (Uint8& key : KeyState) {
            key = 0;
        }
        Press({});
        pad_script = Script;
        game_mode = MODE_SOLO;
        pointer_x = pointer_y = 0;
        pointer_hold_x = pointer_hold_y = 0;
        // Reset to -1 so no pointer position from an earlier test carries over.
        pointer_sent_x = pointer_sent_y = -1;
    }

    // Puts pad_script back to null and the mode back to solo, so code run after this fixture does
    // not read scripted buttons.
    void TearDown() override
    {
        pad_script = nullptr;
        game_mode = MODE_SOLO;
    }
};

} // namespace

TEST_F(Pad, ButtonsSetKeysByMode)
{
    struct Case {
        int mode;
        std::initializer_list<int> buttons;
        std::initializer_list<SDLKey> pressed;
    };
    // The same button maps differently by mode: in two-player mode L gives SPACE, R gives KP0, B
    // gives d and A gives s, while in the other modes B gives SPACE and L, R, A give nothing; each
    // diagonal button sets both of its arrow keys.
    const Case cases[] = {
        {MODE_SOLO, {PAD_RIGHT}, {SDLK_RIGHT}},
        {MODE_SOLO, {PAD_LEFT}, {SDLK_LEFT}},
        {MODE_SOLO, {PAD_DOWN}, {SDLK_DOWN}},
        {MODE_SOLO, {PAD_UP}, {SDLK_UP}},
        {MODE_SOLO, {PAD_UP_LEFT}, {SDLK_UP, SDLK_LEFT}},
        {MODE_SOLO, {PAD_DOWN_LEFT}, {SDLK_DOWN, SDLK_LEFT}},
        {MODE_SOLO, {PAD_DOWN_RIGHT}, {SDLK_DOWN, SDLK_RIGHT}},
        {MODE_VERSUS_CPU, {PAD_UP_RIGHT}, {SDLK_UP, SDLK_RIGHT}},
        {MODE_SOLO, {PAD_START}, {SDLK_ESCAPE}},
        {MODE_SOLO, {PAD_L}, {}},
        {MODE_SOLO, {PAD_R, PAD_A}, {}},
        {MODE_SOLO, {PAD_B}, {SDLK_SPACE}},
        {MODE_NETWORK, {PAD_B}, {SDLK_SPACE}},
        {MODE_CPU_VERSUS_CPU, {PAD_B}, {SDLK_SPACE}},
        {MODE_TWO_PLAYERS, {PAD_L}, {SDLK_SPACE}},
        {MODE_TWO_PLAYERS, {PAD_R}, {SDLK_KP0}},
        {MODE_TWO_PLAYERS, {PAD_B}, {SDLK_d}},
        {MODE_TWO_PLAYERS, {PAD_A}, {SDLK_s}},
        {MODE_TWO_PLAYERS, {PAD_LEFT, PAD_START}, {SDLK_LEFT, SDLK_ESCAPE}},
    };
    for (const Case& c : cases) {
        // Cleared per case because keys a mode does not write would keep the previous case's
        // values.
        for (Uint8& key : KeyState) {
            key = 0;
        }
        game_mode = c.mode;
        Press(c.buttons);
        int key_count = 0;
        const Uint8* keys = GP2X_GetKeyState(&key_count);
        EXPECT_EQ(keys, KeyState);
        EXPECT_EQ(key_count, KEY_STATE_SIZE);
        // Every mapped key is checked, so the test catches both a missing key and an extra key
        // set.
        for (SDLKey key : MAPPED_KEYS) {
            bool expected = false;
            for (SDLKey pressed : c.pressed) {
                expected = expected || pressed == key;
            }
            EXPECT_EQ(keys[key], expected ? 1 : 0)
                << "mode " << c.mode << ", first button " << *c.buttons.begin() << ", key " << key;
        }
    }
}

// Two-player mode sets d, s and KP0 here; solo mode then writes SPACE back to 0 but never writes
// those three, so they still read 1 after the release.
TEST_F(Pad, KeysOnlyTheTwoPlayerModeWritesKeepTheirLastValue)
{
    game_mode = MODE_TWO_PLAYERS;
    Press({PAD_A, PAD_B, PAD_R});
    GP2X_GetKeyState(nullptr);
    game_mode = MODE_SOLO;
    Press({});
    GP2X_GetKeyState(nullptr);
    EXPECT_EQ(KeyState[SDLK_d], 1);
    EXPECT_EQ(KeyState[SDLK_s], 1);
    EXPECT_EQ(KeyState[SDLK_KP0], 1);
    EXPECT_EQ(KeyState[SDLK_SPACE], 0);
}

TEST_F(Pad, WithoutPadOrKeysEverythingReadsReleasedAndThePointerStays)
{
    pad_script = nullptr;
    for (Uint8& key : KeyState) {
        key = 1;
    }
    // The two-player pass writes every mapped key, so all of them drop from 1 to 0 even though
    // solo mode alone would leave d, s and KP0 set.
    for (int mode : {MODE_TWO_PLAYERS, MODE_SOLO}) { // the first writes every mapped key
        game_mode = mode;
        SDL_PumpEvents();
        GP2X_GetKeyState(nullptr);
        for (SDLKey key : MAPPED_KEYS) {
            EXPECT_EQ(KeyState[key], 0) << "mode " << mode << ", key " << key;
        }
    }
    pointer_x = 300;
    pointer_y = 200;
    // Ten calls with nothing held must report no fire and leave the pointer at 300,200, so an idle
    // mouse never drifts it.
    for (int i = 0; i < 10; i++) {
        int x = -1, y = -1;
        EXPECT_EQ(UpdateMenuCursor(&x, &y), 0);
        EXPECT_EQ(x, 300);
        EXPECT_EQ(y, 200);
    }
}

TEST_F(Pad, KeyboardPressesThePadButtons)
{
    // SDL 1.2 hands out its own key array; writing into it stands in for keys held on a keyboard.
    Uint8* keyboard = SDL_GetKeyState(nullptr);
    struct Case {
        int mode;
        SDLKey key;
        int button;
    };
    const Case cases[] = {
        {MODE_SOLO, SDLK_UP, PAD_UP},         {MODE_SOLO, SDLK_LEFT, PAD_LEFT},
        {MODE_SOLO, SDLK_DOWN, PAD_DOWN},     {MODE_SOLO, SDLK_RIGHT, PAD_RIGHT},
        {MODE_SOLO, SDLK_ESCAPE, PAD_START},  {MODE_SOLO, SDLK_SPACE, PAD_B},
        {MODE_VERSUS_CPU, SDLK_SPACE, PAD_B}, {MODE_TWO_PLAYERS, SDLK_SPACE, PAD_L},
        {MODE_SOLO, SDLK_l, PAD_L},           {MODE_SOLO, SDLK_r, PAD_R},
        {MODE_SOLO, SDLK_a, PAD_A},           {MODE_SOLO, SDLK_b, PAD_B},
        {MODE_TWO_PLAYERS, SDLK_r, PAD_R},    {MODE_TWO_PLAYERS, SDLK_a, PAD_A},
        {MODE_TWO_PLAYERS, SDLK_b, PAD_B},
    };
    // In two-player mode SPACE yields L rather than B; each key is released before the next case
    // so only one is ever held.
    for (const Case& c : cases) {
        game_mode = c.mode;
        keyboard[c.key] = 1;
        Uint8 buttons[PAD_BUTTON_COUNT] = {};
        padread_ReadButtons(buttons, pad_menu_open);
        keyboard[c.key] = 0;
        for (int button = 0; button < PAD_BUTTON_COUNT; button++) {
            EXPECT_EQ(buttons[button], button == c.button ? 1 : 0)
                << "mode " << c.mode << ", key " << c.key << ", button " << button;
        }
    }
}

TEST_F(Pad, TwoArrowKeysMakeADiagonal)
{
    Uint8* keyboard = SDL_GetKeyState(nullptr);
    pad_script = nullptr;
    keyboard[SDLK_UP] = 1;
    keyboard[SDLK_RIGHT] = 1;
    GP2X_GetKeyState(nullptr);
    keyboard[SDLK_UP] = 0;
    keyboard[SDLK_RIGHT] = 0;
    EXPECT_EQ(KeyState[SDLK_UP], 1);
    EXPECT_EQ(KeyState[SDLK_RIGHT], 1);
    EXPECT_EQ(KeyState[SDLK_LEFT], 0);
}

// Steps of 1 for the first 40 calls, then 4: 45 calls give 40*1 + 5*4 = 60.
TEST_F(Pad, HeldDirectionMovesSlowlyForFortyCallsThenFast)
{
    Press({PAD_RIGHT});
    int x = 0;
    for (int i = 0; i < 45; i++) {
        UpdateMenuCursor(&x, nullptr);
    }
    EXPECT_EQ(x, 40 * 1 + 5 * 4);

    // Reversing restarts the slow phase.
    Press({PAD_LEFT});
    // A single slow step back from 60 gives 59.
    UpdateMenuCursor(&x, nullptr);
    EXPECT_EQ(x, 59);

    // So does a release.
    Press({PAD_DOWN});
    int y = 0;
    // 41 calls give 40*1 + 4 = 44; after the release the next press moves by 1 again, giving 45.
    for (int i = 0; i < 41; i++) {
        UpdateMenuCursor(nullptr, &y);
    }
    EXPECT_EQ(y, 44);
    Press({});
    UpdateMenuCursor(nullptr, nullptr);
    Press({PAD_DOWN});
    UpdateMenuCursor(nullptr, &y);
    EXPECT_EQ(y, 45);
}

TEST_F(Pad, PointerStopsAtTheEdgesAndTheMouseFollowsInPixels)
{
    // Starting near the right edge lets x hit 639 long before y does; y needs about 40 + 110 calls
    // to pass 479, well within 200.
    pointer_x = 600;
    Press({PAD_DOWN_RIGHT});
    int x = 0, y = 0;
    for (int i = 0; i < 200; i++) {
        UpdateMenuCursor(&x, &y);
    }
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 479);
    int mouse_x = 0, mouse_y = 0;
    SDL_GetMouseState(&mouse_x, &mouse_y);
    // The mouse holds half the pointer's coordinates: 639/2 = 319 and 479/2 = 239 with integer
    // division.
    EXPECT_EQ(mouse_x, 319);
    EXPECT_EQ(mouse_y, 239);

    Press({PAD_UP_LEFT});
    for (int i = 0; i < 300; i++) {
        UpdateMenuCursor(&x, &y);
    }
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(Pad, RightWinsOverLeftAndDownOverUp)
{
    pointer_x = pointer_y = 100;
    Press({PAD_LEFT, PAD_RIGHT, PAD_UP, PAD_DOWN});
    int x = 0, y = 0;
    // With all four held, one slow step goes right and down: 100 becomes 101 on both axes.
    UpdateMenuCursor(&x, &y);
    EXPECT_EQ(x, 101);
    EXPECT_EQ(y, 101);
}

TEST_F(Pad, FireIsTheModesFireButton)
{
    Press({PAD_B});
    // Solo mode fires on B; two-player mode ignores B and fires on L instead.
    EXPECT_EQ(UpdateMenuCursor(nullptr, nullptr), 1);
    game_mode = MODE_TWO_PLAYERS;
    EXPECT_EQ(UpdateMenuCursor(nullptr, nullptr), 0);
    Press({PAD_L});
    EXPECT_EQ(UpdateMenuCursor(nullptr, nullptr), 1);
}

TEST_F(Pad, MovingTheMouseMovesThePointerThere)
{
    pad_script = nullptr;
    int x = -1, y = -1;
    SDL_WarpMouse(0, 0);
    UpdateMenuCursor(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    SDL_WarpMouse(200, 100); // the user moves the mouse
    UpdateMenuCursor(&x, &y);
    // A mouse move to 200,100 puts the pointer at twice that, 400,200.
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 200);

    // The pointer's own moves put the mouse where the pointer is and are not taken for the user's.
    Uint8* keyboard = SDL_GetKeyState(nullptr);
    keyboard[SDLK_RIGHT] = 1;
    for (int i = 0; i < 3; i++) {
        UpdateMenuCursor(&x, &y);
    }
    keyboard[SDLK_RIGHT] = 0;
    EXPECT_EQ(x, 403);
    UpdateMenuCursor(&x, &y);
    // After three keyboard steps to 403 the pointer warps the mouse to 201; reading that back as a
    // user move would give 402, so x staying at 403 shows the warp is ignored.
    EXPECT_EQ(x, 403);
    EXPECT_EQ(y, 200);
}

TEST_F(Pad, AClickShorterThanAFrameStillFiresForOneMenuPass)
{
    pad_script = nullptr;
    // One call first so the pointer has taken in the mouse state before the click events are
    // queued.
    UpdateMenuCursor(nullptr, nullptr);
    SDL_Event click = {};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&click);
    click.type = SDL_MOUSEBUTTONUP;
    // Down and up are both queued before a single pump, so the button is already released by the
    // time the state is read.
    SDL_PushEvent(&click);
    SDL_PumpEvents();
    // A menu pass reads the fire state three times.
    EXPECT_EQ(UpdateMenuCursor(nullptr, nullptr), 1);
    EXPECT_EQ(UpdateMenuCursor(nullptr, nullptr), 1);
    EXPECT_EQ(UpdateMenuCursor(nullptr, nullptr), 1);
    EXPECT_EQ(UpdateMenuCursor(nullptr, nullptr), 0);
}
