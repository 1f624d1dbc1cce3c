// Millisecond clock of the game. Every rule reads time through timer_GetTicks and waits through
// timer_Delay; tests may install a controlled clock so that whole battles run faster than real time.
#pragma once

#include <SDL.h>

Uint32 timer_GetTicks();      // SDL_GetTicks, or the controlled clock when one is installed
void timer_Delay(Uint32 ms);  // SDL_Delay, or an advance of the controlled clock

// Test seam. The game never installs a controlled clock itself.
extern int timer_controlled;       // 1 while the controlled clock is in use
extern Uint32 timer_controlled_now;
void timer_UseControlledClock(Uint32 start_ms);
void timer_UseRealClock();
void timer_Advance(Uint32 ms);
