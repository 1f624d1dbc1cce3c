// The battle loop: one match, battle after battle, frame after frame.
#pragma once

#include <SDL.h>

constexpr Uint32 AUTO_FIRE_MS = 7000;
constexpr Uint32 SOLO_END_DELAY_MS = 3999;
constexpr Uint32 DUEL_END_DELAY_MS = 6000;
constexpr Uint32 CPU_FIRST_FRAME_DELAY_MS = 50;

// Called by the outer loop after the fields were laid out for game_mode.
void PlayMatch();
