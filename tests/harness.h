// Headless battle harness: controlled clock, fixed seed and scripted pad, so that whole matches run
// faster than real time and repeat exactly.
//
//   harness_Start();
//   harness_PlayMatch(MODE_SOLO, [](int frame, Uint8 buttons[PAD_BUTTON_COUNT]) {
//       if (frame == 1) buttons[PAD_B] = 1;          // fire once
//       if (player1_field.cleared) buttons[PAD_START] = 1;
//   });
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>

#include "display/display.h"
#include "input/pad.h"

constexpr int32_t HARNESS_SEED = 20240607;
constexpr Uint32 HARNESS_CLOCK_START = 1000000; // ms; far from 0 so that unsigned differences matter
constexpr Uint32 HARNESS_FRAME_MS = 30;         // one tick of frame_scale per frame
constexpr int HARNESS_FRAME_LIMIT = 20000;      // a runaway match is ended by the harness

// Called once per pad read, which is once per frame of the battle loop (and of the network end
// screen), with the frame number (0 for the first read of the match) and the pad's buttons, all
// released on entry. It runs after the frame's timing and queue reset, before any input is used,
// so it sees the state the previous frame left; it may check anything and press buttons for this
// frame. After it returns the controlled clock moves on by harness_frame_ms.
using HarnessScript = std::function<void(int frame, Uint8 buttons[PAD_BUTTON_COUNT])>;

extern Uint32 harness_frame_ms; // clock step per frame; a script may change it at any frame
extern int harness_frame_limit; // from this frame on the harness ends the match itself
extern int harness_timed_out;   // 1 when the harness had to end the match
extern int harness_frame_count; // pad reads since the match started

// The fill queue as it was drawn at the end of the last composed frame.
extern FillRecord harness_drawn_fills[FILL_QUEUE_SIZE];
extern int harness_drawn_fill_count;

// Opens the headless display once per program, creates the field mutex, installs the controlled clock
// at HARNESS_CLOCK_START, seeds the generator, skips the screen update, and puts the fields, the key
// state and the queues back to their start-up state. Call it at the start of every test.
void harness_Start(int32_t seed = HARNESS_SEED);

// Sets game_mode and the sides' cpu_level as the menu would, then lays the fields out for the mode.
void harness_LayOut(int mode, int cpu_level = 2);

// Lays the fields out for the mode and plays one match with the script at the pad; returns when
// PlayMatch returns (START, a lost solo game, or harness_frame_limit frames).
void harness_PlayMatch(int mode, HarnessScript script, int cpu_level = 2);

// 1 when the last composed frame drew the text (upper case, as display_SetText takes it) with its
// first glyph at (x, y), in the font size index and colour given.
int harness_TextDrawn(const char* text, int size, int colour, int x, int y);
