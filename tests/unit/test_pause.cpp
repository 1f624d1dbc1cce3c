// Pausing a battle: the game's clock stands still (no automatic fire, no CPU shot, no ceiling time),
// PAUSE stands over the fields, the same key goes on, START leaves, and the clock resumes where it
// stopped.
#include <gtest/gtest.h>

#include <cstring>

#include "base/timer.h"
#include "battle/loop.h"
#include "battle/match.h"
#include "board/field.h"
#include "display/text.h"
#include "harness.h"

namespace {

constexpr int PAUSE_Y = 296;

int PauseShownOver(const PlayerField* field)
{
    return harness_TextDrawn("PAUSE", FONT_MEDIUM, FONT_ORANGE,
                             field->field_left + (field_width - 5 * 32) / 2, PAUSE_Y);
}

// A solo level paused for a minute of real time: the loaded bubble does not fire by itself, the game's
// clock does not move, and after the pause the bubble fires once the 7 s it had left (less the time
// played before the pause) have passed.
TEST(Pause, LongPauseStopsTheAutomaticFireAndTheClockResumesWhereItStopped)
{
    harness_Start();
    constexpr int PAUSE_FRAME = 10;
    constexpr int PAUSE_FRAMES = 2000; // a minute at 30 ms
    Uint32 loaded_at = 0;
    Uint32 game_clock_at_pause = 0;
    int clock_moved_while_paused = 0;
    int fired_while_paused = 0;
    int pause_shown = 0;
    int resume_frame = -1;
    Uint32 fired_at_game_clock = 0;
    Uint32 fired_at_running_clock = 0;
    harness_PlayMatch(MODE_SOLO, [&](int frame, Uint8 buttons[]) {
        if (frame == 1) {
            loaded_at = static_cast<Uint32>(player1_field.reload_ticks);
        }
        buttons[PAD_SELECT] = (frame == PAUSE_FRAME || frame == PAUSE_FRAME + PAUSE_FRAMES);
        if (frame == PAUSE_FRAME + 1) {
            game_clock_at_pause = timer_GetTicks();
        } else if (frame > PAUSE_FRAME + 1 && frame < PAUSE_FRAME + PAUSE_FRAMES) {
            clock_moved_while_paused |= timer_GetTicks() != game_clock_at_pause;
            fired_while_paused |= player1_field.shot_flying;
            pause_shown |= PauseShownOver(&player1_field);
        } else if (frame == PAUSE_FRAME + PAUSE_FRAMES + 1) {
            resume_frame = frame;
        }
        if (fired_at_game_clock == 0 && player1_field.shot_flying == 1) {
            fired_at_game_clock = timer_GetTicks();
            fired_at_running_clock = timer_controlled_now;
        }
        buttons[PAD_START] = fired_at_game_clock != 0;
    });
    ASSERT_FALSE(harness_timed_out);
    EXPECT_EQ(clock_moved_while_paused, 0);
    EXPECT_EQ(fired_while_paused, 0);
    EXPECT_TRUE(pause_shown);
    ASSERT_GT(resume_frame, 0);
    ASSERT_NE(fired_at_game_clock, 0u);
    EXPECT_GT(fired_at_game_clock - loaded_at, AUTO_FIRE_MS);
    EXPECT_LE(fired_at_game_clock - loaded_at, AUTO_FIRE_MS + 3 * HARNESS_FRAME_MS);
    EXPECT_GT(fired_at_running_clock - loaded_at, AUTO_FIRE_MS + (PAUSE_FRAMES - 2) * HARNESS_FRAME_MS);
    EXPECT_FALSE(timer_Paused());
}

// A duel against the CPU stands still while paused: the CPU neither aims nor fires, nothing on its
// field changes, and START leaves the match from the pause with the clock running again.
TEST(Pause, CpuDoesNothingWhilePausedAndStartLeavesFromThePause)
{
    for (int mode : {MODE_VERSUS_CPU, MODE_CPU_VERSUS_CPU, MODE_TWO_PLAYERS}) {
        SCOPED_TRACE(mode);
        harness_Start();
        PlayerField before;
        int changed_while_paused = 0;
        int shown_over_both = 0;
        int last_frame = 0;
        harness_PlayMatch(
            mode,
            [&](int frame, Uint8 buttons[]) {
                last_frame = frame;
                buttons[PAD_SELECT] = (frame == 100);
                if (frame == 102) {
                    std::memcpy(&before, &player2_field, sizeof before);
                } else if (frame > 102) {
                    changed_while_paused |= std::memcmp(&before, &player2_field, sizeof before) != 0;
                    shown_over_both |= PauseShownOver(&player1_field) && PauseShownOver(&player2_field);
                }
                buttons[PAD_START] = (frame == 800);
            },
            3);
        ASSERT_FALSE(harness_timed_out);
        EXPECT_EQ(last_frame, 800);
        EXPECT_EQ(changed_while_paused, 0);
        EXPECT_TRUE(shown_over_both);
        EXPECT_FALSE(timer_Paused());
    }
}

// The pause key held into a match does nothing until it has been let go; the pause begins on the
// press and ends on the next press, not on the key being held.
TEST(Pause, PauseFollowsPressesNotTheHeldKey)
{
    harness_Start();
    std::vector<int> paused;
    harness_PlayMatch(MODE_VERSUS_CPU, [&](int frame, Uint8 buttons[]) {
        paused.push_back(timer_Paused());
        buttons[PAD_SELECT] = frame < 20 || (frame >= 30 && frame < 40) || frame == 50;
        buttons[PAD_START] = (frame == 60);
    });
    ASSERT_FALSE(harness_timed_out);
    // Read at frame n: what frame n - 1 left. Held from the start: no pause. Pressed at 30 and held: paused
    // from then on through the release; pressed again at 50: going on.
    EXPECT_EQ(paused[25], 0);
    EXPECT_EQ(paused[31], 1);
    EXPECT_EQ(paused[45], 1);
    EXPECT_EQ(paused[55], 0);
}

} // namespace
