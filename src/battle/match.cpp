// Match and battle state, and the frame-rate measure.
#include "battle/match.h"

// Battle and match state live in globals that only these functions write. ComputeFrameRate turns
// one window's tick span into frames per second, and match_NoteFrameRate keeps the lowest and
// highest results.
int aim_guide_on = 0;
int aim_guide_count = 0;
int battle_started = 0;
int battle_over = 0;
int battle_decided = 0;
// The starting extremes make the first measured window set both lowest_fps and highest_fps.
int highest_fps = NO_FPS_MEASURED;
int lowest_fps = FPS_LOWEST_START;
int net_sent_penalty = 0;
int net_sent_penalty_shown = 0;
int net_exchange_started = 0;

constexpr Uint32 FPS_WINDOW_MS_FRAMES = FPS_WINDOW_FRAMES * 1000; // frames × ms per second

Uint32 ComputeFrameRate(Uint32 end_ticks, Uint32 start_ticks)
{
    Uint32 elapsed = end_ticks - start_ticks;
    // A zero span is counted as one millisecond, which avoids dividing by zero.
    if (elapsed == 0) {
        return FPS_WINDOW_MS_FRAMES;
    }
    // For example, 500 frames over 2000 ms gives 500000 / 2000 = 250.
    return FPS_WINDOW_MS_FRAMES / elapsed;
}

void match_BeginBattle()
{
    battle_over = 0;
    battle_decided = 0;
}

void match_NoteDecided()
{
    battle_decided = 1;
}

void match_NoteOver()
{
    battle_over = 1;
}

void match_NoteStarted(int started)
{
    battle_started = started;
}

void match_NoteFrameRate(int fps)
{
    if (fps < lowest_fps) {
        lowest_fps = fps;
    }
    if (fps > highest_fps) {
        highest_fps = fps;
    }
}

void match_SetAimGuide(int on)
{
    aim_guide_on = on;
}

void match_NoteAimGuideCount(int count)
{
    aim_guide_count = count;
}

void match_NoteSentPenalty(int change)
{
    // The change is a signed delta, so adding -1 takes one penalty bubble off the count.
    net_sent_penalty += change;
}

void match_NoteSentPenaltyShown(int shown)
{
    net_sent_penalty_shown = shown;
}

void match_ResetSentPenalty()
{
    net_sent_penalty = 0;
    net_sent_penalty_shown = 0;
}

void match_NoteExchangeStarted(int started)
{
    net_exchange_started = started;
}
