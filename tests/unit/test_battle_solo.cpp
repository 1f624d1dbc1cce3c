// The battle loop in solo play and the controls every human side shares: the end of a level, the aim
// guide, the latches, the turn keys, the automatic fire, START, and the frame-rate measure.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/timer.h"
#include "battle/loop.h"
#include "battle/match.h"
#include "board/field.h"
#include "board/flight.h"
#include "board/level.h"
#include "display/text.h"
#include "harness.h"
#include "input/pad.h"
#include "menu/menu.h"

namespace {

namespace fs = std::filesystem;

// One straight shot from the launcher at 90 degrees reaches this row and pops all of it: the level is
// cleared by the first shot.
const char* const ONE_SHOT_LEVEL = "S\n"
                                   "--0000--\n"
                                   "F";

// Twelve rows of neutral bubbles: the first shot stays in row 12, and the level is lost.
const char* const LOST_LEVEL = "S\n"
                               "08888888\n 8888888\n88888888\n 8888888\n88888888\n 8888888\n"
                               "88888888\n 8888888\n88888888\n 8888888\n88888888\n 8888888\n"
                               "F";

// A working directory with its own levels/ holding level1.txt, level2.txt … in order. The pictures
// stay loaded from the repository, so only the level files change.
class TempLevels {
  public:
    explicit TempLevels(const std::vector<const char*>& levels)
    {
        char pattern[] = "/tmp/zorbix-levels-XXXXXX";
        dir_ = mkdtemp(pattern);
        fs::create_directory(dir_ / "levels");
        for (size_t i = 0; i < levels.size(); i++) {
            std::ofstream(dir_ / "levels" / ("level" + std::to_string(i + 1) + ".txt")) << levels[i];
        }
        home_ = fs::current_path();
        fs::current_path(dir_);
    }
    ~TempLevels()
    {
        fs::current_path(home_);
        fs::remove_all(dir_);
    }

  private:
    fs::path dir_;
    fs::path home_;
};

// What a script saw at one pad read: the state the previous frame left, and the clock of that read.
struct Seen {
    Uint32 now;
    int level;
    int started;
    int decided;
    int effects;
};

Seen Look()
{
    return {timer_controlled_now, level_number, battle_started, battle_decided,
            player1_field.effects.pop_effect_count + player1_field.effects.fall_effect_count};
}

TEST(SoloBattle, ClearedLevelLeadsToTheNextAfterFourSecondsAndTheLastEffect)
{
    // 30-ms frames let the pops fly off well within the 4 s; 500-ms frames move the effects at the
    // capped speed, so they outlive the 4 s and the next level waits for them.
    for (Uint32 frame_ms : {30u, 500u}) {
        SCOPED_TRACE(frame_ms);
        harness_Start();
        TempLevels levels({ONE_SHOT_LEVEL, ONE_SHOT_LEVEL});
        std::vector<Seen> seen;
        harness_PlayMatch(MODE_SOLO, [&](int frame, Uint8 buttons[]) {
            harness_frame_ms = frame_ms;
            seen.push_back(Look());
            buttons[PAD_B] = (frame == 1);
            if (level_number == 2) {
                buttons[PAD_START] = 1;
            }
        });
        ASSERT_FALSE(harness_timed_out);

        size_t decided = 0;
        while (decided < seen.size() && !seen[decided].decided) {
            decided++;
        }
        size_t next = decided;
        while (next < seen.size() && seen[next].level != 2) {
            next++;
        }
        ASSERT_LT(next, seen.size());
        EXPECT_EQ(seen[next].started, 0);
        // The clock at the first read after the decision is the one the deciding frame ended with.
        const Uint32 decided_at = seen[decided].now;
        EXPECT_GT(seen[next].now - decided_at, SOLO_END_DELAY_MS);
        EXPECT_EQ(seen[next].effects, 0);
        // The frame before did not yet meet both conditions.
        const Seen& before = seen[next - 1];
        EXPECT_FALSE(before.now - decided_at > SOLO_END_DELAY_MS && before.effects == 0);
        if (frame_ms == 500) {
            EXPECT_GT(before.now - decided_at, SOLO_END_DELAY_MS) << "the effects, not the time, held it";
        } else {
            EXPECT_EQ(before.effects, 0) << "the time, not the effects, held it";
        }
    }
}

// Where the screens after a solo battle put their texts: centred, in the sizes and colours they use.
int GameOverShown()
{
    return harness_TextDrawn("GAME OVER", FONT_LARGE, FONT_ROUGE, (640 - 9 * 64) / 2, 130);
}

int LevelReachedShown(const char* text)
{
    const int width = static_cast<int>(std::strlen(text)) * 32;
    return harness_TextDrawn(text, FONT_MEDIUM, FONT_ORANGE, (640 - width) / 2, 280);
}

// The loss stays on screen for the four seconds every lost level has (START refused), then GAME OVER and the
// level reached stand for four more, and the menu comes back on the one-player page with the pointer away
// from CLASSIC ADVENTURE.
TEST(SoloBattle, LostLevelShowsGameOverAfterFourSecondsThenTheOnePlayerPage)
{
    harness_Start();
    TempLevels levels({LOST_LEVEL});
    int lost_frame = -1;
    Uint32 lost_at = 0;
    Uint32 game_over_at = 0;
    Uint32 last_read = 0;
    int level_shown = 0;
    pad_PlacePointer(125, 255); // over CLASSIC ADVENTURE, where the run was chosen
    harness_PlayMatch(MODE_SOLO, [&](int frame, Uint8 buttons[]) {
        last_read = timer_controlled_now;
        buttons[PAD_B] = (frame == 1);
        if (player1_field.lost == 1) {
            if (lost_frame < 0) {
                lost_frame = frame;
                lost_at = timer_controlled_now;
            }
            buttons[PAD_START] = 1; // refused while the loss is on screen, and never seen released
        }
        if (game_over_at == 0 && GameOverShown()) {
            game_over_at = timer_controlled_now; // the read after the first GAME OVER frame
            level_shown = LevelReachedShown("LEVEL 1");
        }
    });
    ASSERT_FALSE(harness_timed_out);
    ASSERT_GE(lost_frame, 0);
    ASSERT_NE(game_over_at, 0u);
    EXPECT_EQ(player1_field.danger_level, DANGER_LOST);
    EXPECT_TRUE(level_shown);
    // The first GAME OVER frame ran with the clock of its read less one step.
    const Uint32 first_game_over_frame = game_over_at - HARNESS_FRAME_MS;
    EXPECT_GT(first_game_over_frame - lost_at, SOLO_END_DELAY_MS);
    EXPECT_LE(first_game_over_frame - lost_at, SOLO_END_DELAY_MS + 2 * HARNESS_FRAME_MS);
    const Uint32 ended_at = last_read + HARNESS_FRAME_MS;
    EXPECT_GE(ended_at - first_game_over_frame, 4000u);
    EXPECT_LE(ended_at - first_game_over_frame, 4000u + 2 * HARNESS_FRAME_MS);
    EXPECT_EQ(menu_page, PAGE_SINGLE);
    EXPECT_EQ(pointer_x, 320);
    EXPECT_EQ(pointer_y, 380);
}

TEST(SoloBattle, StartPressedDuringGameOverGoesToTheMenuAtOnce)
{
    harness_Start();
    TempLevels levels({LOST_LEVEL});
    int game_over_frame = -1;
    int last_frame = 0;
    harness_PlayMatch(MODE_SOLO, [&](int frame, Uint8 buttons[]) {
        last_frame = frame;
        buttons[PAD_B] = (frame == 1);
        if (game_over_frame < 0 && GameOverShown()) {
            game_over_frame = frame;
        }
        buttons[PAD_START] = game_over_frame >= 0 && frame >= game_over_frame + 3;
    });
    ASSERT_FALSE(harness_timed_out);
    ASSERT_GE(game_over_frame, 0);
    EXPECT_EQ(last_frame, game_over_frame + 3);
    EXPECT_EQ(menu_page, PAGE_SINGLE);
}

// Clearing the highest-numbered level: the mascot celebrates under the number of levels cleared for a
// while (START skips it), and level 1 follows. A run started further on (the level chooser) does the
// same.
TEST(SoloBattle, ClearingTheLastLevelShowsTheEndingThenLevelOne)
{
    harness_Start();
    TempLevels levels({ONE_SHOT_LEVEL, ONE_SHOT_LEVEL, ONE_SHOT_LEVEL});
    menu_start_level = 3;
    std::vector<int> levels_played;
    int ending_frames = 0;
    int celebrating = 0;
    int skipped_at = -1;
    harness_PlayMatch(MODE_SOLO, [&](int frame, Uint8 buttons[]) {
        if (battle_started == 0) {
            levels_played.push_back(level_number);
        }
        buttons[PAD_B] = (battle_started == 1 && battle_decided == 0 && frame % 2 == 0);
        if (levels_played.size() == 1 &&
            harness_TextDrawn("CONGRATULATIONS!", FONT_MEDIUM, FONT_JAUNE, 64, 50) &&
            harness_TextDrawn("YOU CLEARED ALL 3 LEVELS!", FONT_SMALL, FONT_ORANGE, (640 - 25 * 16) / 2,
                              300)) {
            ending_frames++;
            celebrating = player1_field.mascot.pix_strip == DANGER_WON;
            if (ending_frames == 100) {
                skipped_at = frame;
            }
        }
        buttons[PAD_START] = (skipped_at >= 0 && frame == skipped_at) || levels_played.size() == 2;
    });
    menu_start_level = 1;
    ASSERT_FALSE(harness_timed_out);
    EXPECT_EQ(levels_played, (std::vector<int>{3, 1}));
    EXPECT_EQ(ending_frames, 100) << "START ended the ending";
    EXPECT_TRUE(celebrating);
}

TEST(SoloBattle, AimGuideIsShownOnLevelOneOnlyAndAgainAfterTheLevelsWrapAround)
{
    harness_Start();
    TempLevels levels({ONE_SHOT_LEVEL, ONE_SHOT_LEVEL});
    std::vector<int> levels_played;
    std::vector<int> guide_on;
    std::vector<int> guide_dots;
    int shot_frame = 1;
    harness_PlayMatch(MODE_SOLO, [&](int frame, Uint8 buttons[]) {
        if (battle_started == 0) {
            levels_played.push_back(level_number);
            guide_on.push_back(aim_guide_on);
            guide_dots.push_back(0);
            shot_frame = frame + 1;
        } else if (battle_decided == 0) {
            guide_dots.back() = std::max(guide_dots.back(), aim_guide_count);
        }
        buttons[PAD_B] = (frame == shot_frame);
        buttons[PAD_START] = (levels_played.size() == 3 && battle_started == 1);
    });
    ASSERT_FALSE(harness_timed_out);
    EXPECT_EQ(levels_played, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(guide_on, (std::vector<int>{1, 0, 1}));
    EXPECT_GT(guide_dots[0], 0);
    EXPECT_EQ(guide_dots[1], 0);
    EXPECT_GT(guide_dots[2], 0);
}

TEST(SoloBattle, KeysHeldIntoABattleDoNothingUntilReleasedOnce)
{
    harness_Start();
    TempLevels levels({ONE_SHOT_LEVEL, ONE_SHOT_LEVEL});
    const PlayerField* p1 = &player1_field;
    int level2_frame = -1;
    int moved_while_held = 0;
    double angle_after_press = 0;
    int fired_after_press = 0;
    harness_PlayMatch(MODE_SOLO, [&](int frame, Uint8 buttons[]) {
        if (level_number == 1) {
            buttons[PAD_B] = (frame == 1);
            // Fire and left are held from the decision of level 1 into level 2.
            if (battle_decided == 1) {
                buttons[PAD_B] = buttons[PAD_LEFT] = 1;
            }
            return;
        }
        if (level2_frame < 0) {
            level2_frame = frame;
        }
        int n = frame - level2_frame;
        if (n <= 20) {
            buttons[PAD_B] = buttons[PAD_LEFT] = 1;
            if (p1->angle != 90.0 || p1->shot_flying != 0 || p1->turning != 0) {
                moved_while_held = 1;
            }
        } else if (n == 21) {
            // released for one frame
        } else if (n <= 25) {
            buttons[PAD_LEFT] = 1;
        } else if (n == 26) {
            angle_after_press = p1->angle;
            buttons[PAD_B] = 1;
        } else if (n == 27) {
            fired_after_press = p1->shot_flying;
            buttons[PAD_START] = 1;
        }
    });
    ASSERT_FALSE(harness_timed_out);
    EXPECT_EQ(moved_while_held, 0);
    EXPECT_GT(angle_after_press, 90.0);
    EXPECT_EQ(fired_after_press, 1);
}

TEST(SoloBattle, BothTurnKeysDownTurnTheLauncherRight)
{
    harness_Start();
    TempLevels levels({ONE_SHOT_LEVEL});
    double angle = 0;
    int turn_rate = 0;
    harness_PlayMatch(MODE_SOLO, [&](int frame, Uint8 buttons[]) {
        buttons[PAD_LEFT] = buttons[PAD_RIGHT] = (frame >= 1 && frame <= 10);
        if (frame == 11) {
            angle = player1_field.angle;
            turn_rate = player1_field.turn_rate;
            buttons[PAD_START] = 1;
        }
    });
    EXPECT_EQ(turn_rate, -LAUNCHER_TURN_RATE);
    EXPECT_LT(angle, 90.0);
}

// A launcher left loaded fires by itself once more than 7000 ms have passed since it was loaded: not
// at exactly 7000. The clock is stepped so that the frames run at 7000 and then 7001 ms.
struct AutoFireCase {
    int mode;
    int side;
};

TEST(AutoFire, LoadedLauncherFiresAfterMoreThanSevenSecondsForEveryHumanSide)
{
    const AutoFireCase cases[] = {
        {MODE_SOLO, 1}, {MODE_VERSUS_CPU, 1}, {MODE_TWO_PLAYERS, 1}, {MODE_TWO_PLAYERS, 2}};
    for (const AutoFireCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", player " + std::to_string(c.side));
        harness_Start();
        TempLevels levels({ONE_SHOT_LEVEL});
        const PlayerField* field = (c.side == 1) ? &player1_field : &player2_field;
        int fired_at_7000 = -1;
        int fired_at_7001 = -1;
        harness_PlayMatch(c.mode, [&](int frame, Uint8 buttons[]) {
            // The rest of this frame runs with the clock at its read plus harness_frame_ms.
            const Uint32 loaded = static_cast<Uint32>(field->reload_ticks);
            if (frame < 5) {
                harness_frame_ms = 1000;
            } else if (frame == 5) {
                harness_frame_ms = loaded + AUTO_FIRE_MS - timer_controlled_now;
            } else if (frame == 6) {
                fired_at_7000 = (field->fire_latch == 0 || field->shot_flying == 1);
                harness_frame_ms = 1;
            } else if (frame == 7) {
                // A shot clears the fire latch; the release read of this frame has not run yet.
                fired_at_7001 = (field->fire_latch == 0);
                EXPECT_EQ(field->shot_angle, 90.0);
                buttons[PAD_START] = 1;
            }
        });
        EXPECT_EQ(fired_at_7000, 0);
        EXPECT_EQ(fired_at_7001, 1);
    }
}

// A demo left running for weeks: a level played while the tick count passes 2^31 and while it wraps
// to 0 keeps its timings: the launcher fires by itself after 7 s, the next level comes 4 s after the
// clear, and no frame moves things by more than its 30-ms tick.
TEST(SoloBattle, TimingsHoldWhenTheClockPassesTwoToThe31stAndWrapsAround)
{
    for (Uint32 start : {0x80000000u - 3000, 0xFFFFFFFFu - 2999}) {
        SCOPED_TRACE(start);
        harness_Start();
        timer_UseControlledClock(start);
        TempLevels levels({ONE_SHOT_LEVEL, ONE_SHOT_LEVEL});
        Uint32 loaded_at = 0;
        Uint32 fired_at = 0;
        Uint32 decided_at = 0;
        Uint32 next_level_at = 0;
        double largest_scale = 0;
        harness_PlayMatch(MODE_SOLO, [&](int, Uint8 buttons[]) {
            largest_scale = std::max(largest_scale, frame_scale);
            if (level_number == 1 && battle_started == 1 && loaded_at == 0) {
                loaded_at = player1_field.reload_ticks;
            }
            if (player1_field.shot_flying == 1 && fired_at == 0) {
                fired_at = timer_controlled_now;
            }
            if (battle_decided == 1 && decided_at == 0) {
                decided_at = timer_controlled_now;
            }
            if (level_number == 2 && next_level_at == 0) {
                next_level_at = timer_controlled_now;
            }
            buttons[PAD_START] = (level_number == 2);
        });
        ASSERT_FALSE(harness_timed_out);
        ASSERT_NE(fired_at, 0u);
        EXPECT_GT(fired_at - loaded_at, AUTO_FIRE_MS);
        EXPECT_LE(fired_at - loaded_at, AUTO_FIRE_MS + 2 * HARNESS_FRAME_MS);
        ASSERT_NE(next_level_at, 0u);
        EXPECT_GT(next_level_at - decided_at, SOLO_END_DELAY_MS);
        EXPECT_LE(next_level_at - decided_at, SOLO_END_DELAY_MS + 2 * HARNESS_FRAME_MS);
        EXPECT_EQ(largest_scale, 1.0) << "no frame saw the wrap as a jump of time";
    }
}

TEST(FrameRate, ComputeFrameRateIsFiveHundredFramesOverTheWindow)
{
    struct {
        Uint32 end, start, rate;
    } const cases[] = {
        {5000, 5000, 500000},    // no time at all
        {15000, 5000, 50},       // 500 frames in 10 s
        {5000, 4999, 500000},    // 1 ms
        {9, 0xFFFFFFF0u, 20000}, // across the wrap of the tick counter: 25 ms
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComputeFrameRate(c.end, c.start), c.rate) << c.end << " " << c.start;
    }
}

TEST(FrameRate, MeasuredOnceEveryFiveHundredFrames)
{
    harness_Start();
    highest_fps = NO_FPS_MEASURED;
    lowest_fps = FPS_LOWEST_START;
    int after_first_window = 0;
    harness_PlayMatch(MODE_TWO_PLAYERS, [&](int frame, Uint8 buttons[]) {
        harness_frame_ms = (frame < 500) ? 20 : 40; // 10 s, then 20 s per window
        if (frame == 500) {
            after_first_window = highest_fps;
        }
        buttons[PAD_START] = (frame == 1000);
    });
    EXPECT_EQ(after_first_window, 50);
    EXPECT_EQ(highest_fps, 50);
    EXPECT_EQ(lowest_fps, 25);
}

// The loop waits out what is left of each 1/60 s, and moves everything by the time that really passed.
TEST(FrameRate, TheBattleLoopRunsAtMostSixtyFramesASecond)
{
    harness_Start();
    timer_limiter_on = 1;
    harness_frame_ms = 0; // frames that take no time at all
    Uint32 started = 0;
    Uint32 frame_120 = 0;
    double scale = 0;
    harness_PlayMatch(MODE_SOLO, [&](int frame, Uint8 buttons[]) {
        if (frame == 60) {
            started = timer_GetTicks();
        }
        if (frame == 120) {
            frame_120 = timer_GetTicks();
            scale = frame_scale;
        }
        buttons[PAD_START] = (frame == 121);
    });
    EXPECT_EQ(frame_120 - started, 1000u);
    EXPECT_GE(scale, 16 / 30.0);
    EXPECT_LE(scale, 17 / 30.0);
}

} // namespace
