// Sound effects over SDL_mixer: opened and loaded once at start-up, played by the rules and the menu,
// switched on and off with M. Without an audio device the game runs silent.
#pragma once

// What the game plays; SOUND_POP comes in POP_PITCH_STEPS pitches.
enum SoundEffect {
    SOUND_LAUNCH,     // a shot fired
    SOUND_BOUNCE,     // a shot off a side wall
    SOUND_STICK,      // a shot landed without popping
    SOUND_POP,        // a group popped; strength: its size
    SOUND_FALL,       // bubbles cut off from the ceiling; strength: how many
    SOUND_PENALTY,    // a penalty volley on its way
    SOUND_ROW,        // a row pushed in, or the ceiling coming down
    SOUND_DANGER,     // the bubbles one row from the last
    SOUND_CLEARED,    // a solo level cleared
    SOUND_WON,        // a battle won
    SOUND_LOST,       // a battle or a solo game lost
    SOUND_MENU_MOVE,  // the menu pointer reaching a button
    SOUND_MENU_PRESS, // a menu button pressed
    SOUND_EFFECT_COUNT
};

// The audio device's format. The handheld's: 22050 Hz, 16-bit stereo. The music is mixed by libmikmod at
// the device's rate, some 115 instructions a sample frame for our modules, so this rate costs half of
// 44100's (about 43 000 instructions a frame against 82 000), and neither the music nor the effects have
// anything above 5 kHz to lose. Stereo, so that each duel field sounds from its side (mono would save
// another 18 000 a frame). The desktop's (sdl12-compat): 44100 Hz, the rate SDL 2's devices run at; asked
// for 22050, SDL 2 resampled on its audio thread, some 390 000 instructions a frame.
struct SoundFormat {
    int rate;
    int buffer_samples; // about 23 ms either way: short enough to follow the picture
};
constexpr SoundFormat SOUND_HANDHELD_FORMAT = {22050, 512};
constexpr SoundFormat SOUND_DESKTOP_FORMAT = {44100, 1024};
constexpr int SOUND_OUTPUT_CHANNELS = 2;
// The effects' own rate, the handheld's: loading them there only doubles their mono into stereo, and on
// the desktop each sample is doubled too (SDL 2's resampler took 160 million instructions at start-up).
constexpr int SOUND_EFFECTS_RATE = 22050;

// The format sound_Init opens the device with: rate 0 (the default) chooses the handheld's or the
// desktop's by the SDL the game runs on; a benchmark sets the handheld's before.
extern SoundFormat sound_device_format;

constexpr int POP_PITCH_STEPS = 6; // one step higher for each bubble beyond the smallest group
constexpr int SOUND_CENTRE = 320;  // logical x of sounds that come from no field (the menu)

extern int sound_ready;  // 1 once the audio device is open and every effect loaded
extern int sound_on;     // 1 while effects are heard; M switches it
extern int sound_hushed; // 1 while the level meter plays unseen: no effect is requested at all

// Every request of an effect, heard or not (silent, or no device): how the tests see the rules' sounds.
struct SoundRequest {
    int count;
    int strength; // of the last request
    int x;
};
extern SoundRequest sound_requests[SOUND_EFFECT_COUNT];

// Called once by frame_StartUp after SDL has started: opens the audio device and loads every effect of
// sfx/ into memory, unless ZORBIX_SOUND=0. No device, a device that will not open or a missing or
// broken file: one line on standard error, and the game runs silent.
void sound_Init();

// Starts an effect on a free mixing channel and returns at once; with every channel busy the effect is
// dropped. x is the logical x the sound comes from: the duel's left and right fields sound from their
// side. Does nothing while the sound is off or not ready (the tests, the tools).
void sound_Play(int effect, int strength, int x);

// The sound of a shot that landed: a pop pitched by the group's size when popped (bubbles in the
// popped group) is not 0, a fall when more bubbles were removed than popped, a stick otherwise.
void sound_Landed(int popped, int removed, int x);

// Switches the effects off (stopping those playing) or back on, and says so on standard output.
void sound_Toggle();
// Called every pass by the menu and every frame by the battle loop with the state of the sound key:
// toggles on a press, not while it stays down.
void sound_FollowToggleKey(int down);

// Stops every effect and closes the audio device; called by frame_ShutDown.
void sound_Quit();

// Called by the level meter around the shots it plays unseen, so that a measure taken in the editor is
// not heard.
void sound_Hush(int hushed);
