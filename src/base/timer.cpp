// The game's millisecond clock: SDL's, or a controlled clock that tests advance by hand.
#include "base/timer.h"

double frame_scale = 1.0;

void timer_SetFrameScale(double scale)
{
    frame_scale = scale;
}

int timer_controlled = 0;
Uint32 timer_controlled_now = 0;
int timer_limiter_on = 1;

// 1/60 s is 16 2/3 ms: the frames are due 17, 17 and 16 ms apart in turn.
constexpr int FRAME_THIRDS = 3;
constexpr Uint32 FRAME_LONG_MS = 17;
constexpr Uint32 FRAME_SHORT_MS = 16;
static Uint32 frame_due; // when the next frame may begin
static int frame_third;  // which of the three periods comes next

static int paused = 0;
static Uint32 paused_at;    // the running clock when the pause began
static Uint32 paused_total; // time spent paused before the current pause

// The clock that runs on through a pause: the frame limiter keeps its pace by it.
static Uint32 RunningTicks()
{
    return timer_controlled ? timer_controlled_now : SDL_GetTicks();
}

Uint32 timer_GetTicks()
{
    return (paused ? paused_at : RunningTicks()) - paused_total;
}

void timer_Pause()
{
    if (!paused) {
        paused_at = RunningTicks();
        paused = 1;
    }
}

void timer_Resume()
{
    if (paused) {
        paused_total += RunningTicks() - paused_at;
        paused = 0;
    }
}

int timer_Paused()
{
    return paused;
}

void timer_Delay(Uint32 ms)
{
    if (timer_controlled) {
        timer_controlled_now += ms;
    } else {
        SDL_Delay(ms);
    }
}

Uint32 timer_RealTicks()
{
    return SDL_GetTicks();
}

void timer_RealDelay(Uint32 ms)
{
    SDL_Delay(ms);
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
    const Sint32 ahead = static_cast<Sint32>(frame_due - RunningTicks());
    if (ahead > 0 && ahead <= static_cast<Sint32>(FRAME_LONG_MS)) {
        timer_Delay(static_cast<Uint32>(ahead));
    } else if (ahead < -static_cast<Sint32>(FRAME_LONG_MS) || ahead > static_cast<Sint32>(FRAME_LONG_MS)) {
        // More than a frame late (or the first frame, or a clock that jumped): start again from now.
        frame_due = RunningTicks();
    }
    frame_third = (frame_third + 1) % FRAME_THIRDS;
    frame_due += (frame_third == 0) ? FRAME_SHORT_MS : FRAME_LONG_MS;
}

// A clock installed or taken away forgets any pause: the tests' start points stay what they say.
void timer_UseControlledClock(Uint32 start_ms)
{
    timer_controlled_now = start_ms;
    timer_controlled = 1;
    paused = 0;
    paused_total = 0;
}

void timer_UseRealClock()
{
    timer_controlled = 0;
    paused = 0;
    paused_total = 0;
}

void timer_Advance(Uint32 ms)
{
    timer_controlled_now += ms;
}
