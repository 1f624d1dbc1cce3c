// The battle loop in two-player play: the first frame of a battle, the end of a battle with its texts
// and its depth rule, the count of battles won and the start of the next battle.
#include <gtest/gtest.h>

#include <string>

#include "base/timer.h"
#include "battle/loop.h"
#include "battle/match.h"
#include "board/field.h"
#include "display/text.h"
#include "harness.h"
#include "testkit.h"

namespace {

// Rows 0 … 11 full: a straight shot stays in row 12 and the side loses. The one coloured bubble keeps
// a colour on the field for the next reload.
const char* const FULL_FIELD = "08888888\n8888888\n88888888\n8888888\n88888888\n8888888\n"
                               "88888888\n8888888\n88888888\n8888888\n88888888\n8888888\n";

// The lowest bubbles of a field with this many full rows are in row rows − 1.
std::string Rows(int rows)
{
    // Even rows get eight bubbles and odd rows seven, the same layout FULL_FIELD uses; Rows(3),
    // for example, gives "88888888\n8888888\n88888888\n".
    std::string text;
    for (int r = 0; r < rows; r++) {
        text += (r % 2 == 0) ? "88888888\n" : "8888888\n";
    }
    return text;
}

// Shorthand pointers to the two global fields, so each test reads the live state the battle loop
// updates.
PlayerField* const p1 = &player1_field;
PlayerField* const p2 = &player2_field;

TEST(DuelBattle, FirstFrameShowsWhatTheBattleStartQueued)
{
    harness_Start();
    // Both flags start at the opposite of their expected value, so a script that never reaches
    // frame 1 or 2 fails both checks.
    int first_frame_labels = 0;
    int second_frame_labels = 1;
    harness_PlayMatch(MODE_TWO_PLAYERS, [&](int frame, Uint8 buttons[]) {
        auto labels = [] {
            return harness_TextDrawn("WIN", FONT_SMALL, FONT_ORANGE, p1->field_left + 100, 0) &&
                   harness_TextDrawn("WIN", FONT_SMALL, FONT_ORANGE, p2->field_left + 100, 0) &&
                   harness_TextDrawn("0", FONT_SMALL, FONT_ORANGE, p1->field_right - 16, 1) &&
                   harness_TextDrawn("0", FONT_SMALL, FONT_ORANGE, p2->field_right - 16, 1);
        };
        // A read sees what the frame before it drew, so frame 1 shows the first battle frame and
        // frame 2 shows the second.
        if (frame == 1) {
            first_frame_labels = labels();
        } else if (frame == 2) {
            second_frame_labels = labels();
            // START after the check ends the match, which lets harness_PlayMatch return.
            buttons[PAD_START] = 1;
        }
    });
    EXPECT_EQ(first_frame_labels, 1);
    EXPECT_EQ(second_frame_labels, 0) << "only the first frame keeps the queue of the battle start";
}

TEST(DuelBattle, BothSidesLosingInOneFrameIsADrawOverBothFields)
{
    harness_Start();
    int both_lost_together = 0;
    int draw_shown = 0;
    int win_shown = 0;
    // Kept at -1 unless the next battle is reached, so the greater-than-zero check fails if it
    // never comes.
    int next_battle_frame = -1;
    harness_PlayMatch(MODE_TWO_PLAYERS, [&](int frame, Uint8 buttons[]) {
        if (frame == 0) {
            testkit_SetGrid(p1, FULL_FIELD);
            testkit_SetGrid(p2, FULL_FIELD);
        }
        // L fires for player 1 and R for player 2 on the shared pad: both shots leave together.
        buttons[PAD_L] = buttons[PAD_R] = (frame == 1);
        // The first read after the decision records whether both sides had lost together; later
        // reads check the end texts.
        if (battle_decided == 1 && !both_lost_together) {
            both_lost_together = (p1->lost == 1 && p2->lost == 1);
        } else if (battle_decided == 1) {
            draw_shown = harness_TextDrawn("DRAW!", FONT_MEDIUM, FONT_ORANGE, p1->field_left + 40, 200) &&
                         harness_TextDrawn("DRAW!", FONT_MEDIUM, FONT_ORANGE, p2->field_left + 40, 200);
            // Accumulated with |=, so a YOU WIN on any single frame fails the test.
            win_shown |= harness_TextDrawn("YOU WIN", FONT_MEDIUM, FONT_ORANGE, p1->field_left + 20, 200) ||
                         harness_TextDrawn("YOU WIN", FONT_MEDIUM, FONT_ORANGE, p2->field_left + 20, 200);
        }
        // Frame 1 is skipped so the battle start itself is not taken for the next battle.
        if (frame > 1 && battle_started == 0) {
            next_battle_frame = frame;
            buttons[PAD_START] = 1;
        }
    });
    // The other values mean nothing if the match never ended, so the test stops here on a timeout.
    ASSERT_FALSE(harness_timed_out);
    EXPECT_EQ(both_lost_together, 1);
    EXPECT_EQ(draw_shown, 1);
    EXPECT_EQ(win_shown, 0);
    EXPECT_GT(next_battle_frame, 0);
    EXPECT_EQ(p1->battles_won, 0);
    EXPECT_EQ(p2->battles_won, 0);
}

// Player 1 loses while player 2's lowest bubbles are in row rows − 1: the boast appears up to row 5.
TEST(DuelBattle, SupremeVictoryWhenTheWinnersBubblesStayInTheTopSixRows)
{
    // With 6 rows the winner's lowest bubbles sit in row 5 and the boast is expected; with 7 they
    // reach row 6 and it is not.
    for (int rows : {6, 7}) {
        SCOPED_TRACE(rows);
        harness_Start();
        const std::string winner_rows = Rows(rows);
        int decided_frame = -1;
        int plain_texts = 0;
        int boast_texts = 0;
        harness_PlayMatch(MODE_TWO_PLAYERS, [&](int frame, Uint8 buttons[]) {
            if (frame == 0) {
                testkit_SetGrid(p1, FULL_FIELD);
                testkit_SetGrid(p2, winner_rows.c_str());
            }
            buttons[PAD_L] = (frame == 1);
            // The texts are checked on the read after the deciding one, because that read sees
            // what the deciding frame drew.
            if (battle_decided == 1 && decided_frame < 0) {
                decided_frame = frame;
            } else if (decided_frame >= 0 && frame == decided_frame + 1) {
                plain_texts =
                    harness_TextDrawn("YOU LOSE", FONT_MEDIUM, FONT_ORANGE, p1->field_left, 200) &&
                    harness_TextDrawn("YOU WIN", FONT_MEDIUM, FONT_ORANGE, p2->field_left + 20, 200);
                // The two draws are added, so 2 means both boasts, 0 means neither, and a lone
                // boast gives 1 and fails either case.
                boast_texts =
                    harness_TextDrawn("SUPREME VICTORY!", FONT_SMALL, FONT_ROUGE, p2->field_left + 5, 250) +
                    harness_TextDrawn("HUMILIATING DEFEAT!", FONT_SMALL, FONT_ROUGE, p1->field_left - 15,
                                      250);
                EXPECT_EQ(p1->danger_level, DANGER_LOST);
                EXPECT_EQ(p2->danger_level, DANGER_WON);
                buttons[PAD_START] = 1; // refused: player 1 has lost
            } else if (battle_started == 0 && frame > 0) {
                buttons[PAD_START] = 1;
            }
        });
        ASSERT_FALSE(harness_timed_out);
        EXPECT_EQ(plain_texts, 1);
        EXPECT_EQ(boast_texts, rows == 6 ? 2 : 0);
    }
}

TEST(DuelBattle, WinnerScoresAndTheNextBattleStartsSixSecondsAfterTheDecision)
{
    harness_Start();
    Uint32 decided_at = 0;
    Uint32 next_battle_at = 0;
    // Counts the reads made while no battle has started; exactly two are expected, one for each
    // battle.
    int battles = 0;
    int count_shown = 0;
    // Every cell comparison is ANDed in at each start, so one differing cell clears the flag for
    // good.
    int grids_equal = 1;
    harness_PlayMatch(MODE_TWO_PLAYERS, [&](int frame, Uint8 buttons[]) {
        if (battle_started == 0) {
            battles++;
            for (int c = 0; c < GRID_COLUMNS; c++) {
                for (int r = 0; r < GRID_ROWS; r++) {
                    grids_equal &= (p1->grid[c][r] == p2->grid[c][r]);
                }
            }
            if (battles == 1) {
                // The comparison above runs before this, so it checks the grids as the loop
                // generated them; only player 1's grid is then filled.
                testkit_SetGrid(p1, FULL_FIELD);
            } else {
                // The clock at the start of the second battle, compared below with the clock at
                // the decision.
                next_battle_at = timer_controlled_now;
            }
        }
        buttons[PAD_L] = (frame == 1);
        if (battles == 1) {
            if (battle_decided == 1 && decided_at == 0) {
                decided_at = timer_controlled_now;
            }
            buttons[PAD_START] = (battle_decided == 1); // refused while player 1 has lost
        } else if (battle_started == 1) {
            // The new count was queued by the battle start and drawn by its first frame.
            count_shown = harness_TextDrawn("1", FONT_SMALL, FONT_ORANGE, p2->field_right - 16, 1) &&
                          harness_TextDrawn("0", FONT_SMALL, FONT_ORANGE, p1->field_right - 16, 1);
            buttons[PAD_START] = 1;
        }
    });
    ASSERT_FALSE(harness_timed_out);
    EXPECT_EQ(battles, 2);
    EXPECT_EQ(p1->battles_won, 0);
    EXPECT_EQ(p2->battles_won, 1);
    EXPECT_EQ(count_shown, 1);
    EXPECT_EQ(grids_equal, 1) << "every battle opens with the same rows on both fields";
    // The gap must lie in (DUEL_END_DELAY_MS, DUEL_END_DELAY_MS + HARNESS_FRAME_MS]: the first
    // frame whose clock passes the delay starts the next battle.
    EXPECT_GT(next_battle_at - decided_at, DUEL_END_DELAY_MS);
    EXPECT_LE(next_battle_at - decided_at, DUEL_END_DELAY_MS + HARNESS_FRAME_MS);
}

TEST(DuelBattle, PenaltyVolleyLeavesFromItsLastEntryAsSoonAsTheLauncherIsFree)
{
    harness_Start();
    // A full copy taken at frame 1, so frames after it cannot change what is checked.
    PlayerField launched = {};
    harness_PlayMatch(MODE_TWO_PLAYERS, [&](int frame, Uint8 buttons[]) {
        if (frame == 0) {
            // Two queued entries: the shot is expected from the last one, index 1, which is blue
            // in column 6.
            p1->penalty_left = 2;
            p1->penalty_queue[0] = {COLOUR_RED, 1};
            p1->penalty_queue[1] = {COLOUR_BLUE, 6};
        } else if (frame == 1) {
            launched = *p1;
            buttons[PAD_START] = 1;
        }
    });
    EXPECT_EQ(launched.shot_flying, 1);
    EXPECT_EQ(launched.shot_colour, COLOUR_BLUE);
    // Column times 32 pixels: column 6 leaves 192 pixels right of field_left.
    EXPECT_EQ(launched.shot_x, launched.field_left + 6 * 32);
    EXPECT_EQ(launched.shot_angle, 90.5);
    EXPECT_EQ(launched.shot_speed, 80);
    EXPECT_EQ(launched.penalty_left, 2) << "lowered by the reload after the bubble has landed";
}

TEST(DuelBattle, CpuModesPauseOnceOnTheFirstFrameOfABattle)
{
    for (int mode : {MODE_VERSUS_CPU, MODE_CPU_VERSUS_CPU}) {
        SCOPED_TRACE(mode);
        harness_Start();
        // The clocks at the first three reads; their differences show which frames paused.
        Uint32 reads[3] = {};
        harness_PlayMatch(mode, [&](int frame, Uint8 buttons[]) {
            if (frame < 3) {
                reads[frame] = timer_controlled_now;
            }
            buttons[PAD_START] = (frame == 2);
        });
        // Only the first gap has CPU_FIRST_FRAME_DELAY_MS added on top of the frame step, and the
        // second is a plain step, so the pause happens exactly once.
        EXPECT_EQ(reads[1] - reads[0], HARNESS_FRAME_MS + CPU_FIRST_FRAME_DELAY_MS);
        EXPECT_EQ(reads[2] - reads[1], HARNESS_FRAME_MS);
    }
}

} // namespace
