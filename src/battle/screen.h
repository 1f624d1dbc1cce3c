// The steps every frame of a battle is made of, shared by the battle loop and the network battle's own
// frames: the frame's time, the queues cleared for a new frame, the keys read, the battle's texts
// queued over a field, the screen composed and the frame ended. Below both, it calls neither.
#pragma once

#include <SDL.h>

constexpr int KEY_LEAVE = SDLK_ESCAPE; // START

// A winner whose bubbles reach no deeper than this boasts of a supreme victory.
constexpr int SUPREME_DEPTH = 5;

// A text shown at the end of a battle: x is measured from the left edge of the field it is over.
struct BattleText {
    const char* text;
    int size;
    int colour;
    int x_offset;
    int y;
};

void screen_MeasureFrameTime();
void screen_SetFrameClock(Uint32 ticks); // the next frame is measured from ticks
void screen_ResetFrameQueues(int keep_fills);
void screen_ReadKeys();
int screen_KeyDown(int key);
void screen_QueueText(const BattleText& text, int field_left);
void screen_ComposeScreen();
// The last step of every frame, once a network battle's exchange for it may go: requests are acted on.
void screen_EndFrame();

// Test seam: when set, called at the very end of every frame of a battle and of the network end
// screen, after the screen was composed, while the queues still hold that frame's blits. The game
// never sets it.
typedef void (*FrameHook)();
extern FrameHook screen_frame_hook;
