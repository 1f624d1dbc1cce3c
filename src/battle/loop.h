// The battle loop: one match, battle after battle, frame after frame.
#pragma once

#include <SDL.h>

constexpr Uint32 AUTO_FIRE_MS = 7000;
constexpr Uint32 SOLO_END_DELAY_MS = 3999;
constexpr Uint32 DUEL_END_DELAY_MS = 6000;
constexpr Uint32 CPU_FIRST_FRAME_DELAY_MS = 50;
constexpr int SUPREME_DEPTH = 5;

void PlayMatch();

// The frame step of a network battle that applies the oldest received event to the mirror (player 2);
// takes field_mutex itself. Called by the battle loop once per frame.
void loop_ApplyReceivedEvent();

// Test seam: when set, called at the very end of every frame of a battle and of the network end
// screen, after the screen was composed, while the queues still hold that frame's blits. The game
// never sets it.
typedef void (*FrameHook)();
extern FrameHook loop_frame_hook;
