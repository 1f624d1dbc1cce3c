// The game's millisecond clock: SDL's, or a controlled clock that tests advance by hand.
#include "frame/timer.h"

int timer_controlled = 0;
Uint32 timer_controlled_now = 0;

Uint32 timer_GetTicks()
{
    return timer_controlled ? timer_controlled_now : SDL_GetTicks();
}

void timer_Delay(Uint32 ms)
{
    if (timer_controlled) {
        timer_controlled_now += ms;
    } else {
        SDL_Delay(ms);
    }
}

void timer_UseControlledClock(Uint32 start_ms)
{
    timer_controlled_now = start_ms;
    timer_controlled = 1;
}

void timer_UseRealClock()
{
    timer_controlled = 0;
}

void timer_Advance(Uint32 ms)
{
    timer_controlled_now += ms;
}
