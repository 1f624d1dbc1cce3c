// Millisecond clock of the game. Every rule reads time through timer_GetTicks and waits through
// timer_Delay; tests may install a controlled clock so that whole battles run faster than real time.
#pragma once

#include <SDL.h>

// SDL_GetTicks, or the controlled clock when one is installed, less the time spent paused: while the
// game is paused this clock stands still, so that no rule sees the pause go by.
Uint32 timer_GetTicks();
void timer_Delay(Uint32 ms); // SDL_Delay, or an advance of the controlled clock

// Milliseconds of the last frame / 30: speeds are per 30-ms tick and are multiplied by it. Set by the
// battle loop at the start of every frame; 1.0 until then.
extern double frame_scale;
void timer_SetFrameScale(double scale);

// SDL's own clock and a real sleep, for waits that must follow the wall clock whatever a test installed
// and whether or not the game is paused: the network's deadlines and the pauses between polls of a
// socket.
Uint32 timer_RealTicks();
void timer_RealDelay(Uint32 ms);

// Whether tick count now is later than deadline. Tick counts wrap around after 49.7 days, so they are
// compared by their unsigned difference, never by < or >: a deadline set just before the wrap is still
// in the future just after it.
bool timer_IsPast(Uint32 now, Uint32 deadline);

// Pause of a battle: called by the battle loop when the player pauses and when the game goes on.
// Pausing twice, or going on unpaused, changes nothing.
void timer_Pause();
void timer_Resume();
int timer_Paused();

// Frame limiter: 60 frames a second at most. Where the screen update waits for the display's refresh
// the frames are paced already and the limiter finds nothing left to wait; where it does not (no
// vertical sync, SDL12COMPAT_SYNC_TO_VBLANK=0) the loops would otherwise spin a whole core.
constexpr int FRAMES_PER_SECOND = 60;
// Called by the battle loop and the menu once per frame, after the screen update: sleeps until 1/60 s
// after the previous frame was due. A frame that ran late is not made up for by shorter ones.
void timer_LimitFrameRate();

// Test seam. The game never installs a controlled clock itself, and never turns the limiter off.
extern int timer_limiter_on; // 1 at start; 0 lets a test run frames of any length
extern int timer_controlled; // 1 while the controlled clock is in use
extern Uint32 timer_controlled_now;
void timer_UseControlledClock(Uint32 start_ms);
void timer_UseRealClock();
void timer_Advance(Uint32 ms);
