// The battle loop: one match, battle after battle, frame after frame.
#pragma once

#include <SDL.h>

constexpr Uint32 AUTO_FIRE_MS = 7000;
constexpr Uint32 SOLO_END_DELAY_MS = 3999;
constexpr Uint32 DUEL_END_DELAY_MS = 6000;
constexpr Uint32 CPU_FIRST_FRAME_DELAY_MS = 50;
constexpr int SUPREME_DEPTH = 5;

void PlayMatch();

// A text shown at the end of a battle: x is measured from the left edge of the field it is over.
struct BattleText {
    const char* text;
    int size;
    int colour;
    int x_offset;
    int y;
};

// Steps of a frame that the network battle's own frames (netbattle.cpp) share with the loop: the
// frame's time, the queues cleared for a new frame, the keys read, a text queued over a field, the
// screen composed and the frame ended (this frame's exchange may go, requests are acted on).
void loop_MeasureFrameTime();
void loop_SetFrameClock(Uint32 ticks); // the next frame is measured from ticks
void loop_ResetFrameQueues(int keep_fills);
void loop_ReadKeys();
int loop_KeyDown(int key);
void loop_QueueText(const BattleText& text, int field_left);
void loop_ComposeScreen();
void loop_EndFrame();

constexpr int KEY_LEAVE = SDLK_ESCAPE; // START

// Test seam: when set, called at the very end of every frame of a battle and of the network end
// screen, after the screen was composed, while the queues still hold that frame's blits. The game
// never sets it.
typedef void (*FrameHook)();
extern FrameHook loop_frame_hook;
