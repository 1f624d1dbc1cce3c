// The game's millisecond clock: SDL's, or a controlled clock that tests advance by hand.
#include "frame/timer.h"

int timer_controlled = 0;
Uint32 timer_controlled_now = 0;
int timer_limiter_on = 1;

// 1/60 s is 16 2/3 ms: the frames are due 17, 17 and 16 ms apart in turn.
constexpr int FRAME_THIRDS = 3;
constexpr Uint32 FRAME_LONG_MS = 17;
constexpr Uint32 FRAME_SHORT_MS = 16;
static Uint32 frame_due; // when the next frame may begin
static int frame_third;  // which of the three periods comes next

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

bool timer_IsPast(Uint32 now, Uint32 deadline)
{
    return static_cast<Sint32>(now - deadline) > 0; // the difference, read modulo 2^32 as signed
}

void timer_LimitFrameRate()
{
    if (timer_limiter_on == 0) {
        return;
    }
    const Sint32 ahead = static_cast<Sint32>(frame_due - timer_GetTicks());
    if (ahead > 0 && ahead <= static_cast<Sint32>(FRAME_LONG_MS)) {
        timer_Delay(static_cast<Uint32>(ahead));
    } else if (ahead < -static_cast<Sint32>(FRAME_LONG_MS) || ahead > static_cast<Sint32>(FRAME_LONG_MS)) {
        // More than a frame late (or the first frame, or a clock that jumped): start again from now.
        frame_due = timer_GetTicks();
    }
    frame_third = (frame_third + 1) % FRAME_THIRDS;
    frame_due += (frame_third == 0) ? FRAME_SHORT_MS : FRAME_LONG_MS;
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
