// After each landing: ceiling drops, pushed rows, penalty volleys, the lost test, the reload of the
// launcher, the next colour and the danger grading.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/timer.h"
#include "base/utils.h"
#include "battle/match.h"
#include "board/landing.h"
#include "board/reload.h"
#include "display/chargement.h"
#include "display/display.h"
#include "testkit.h"

namespace {

class ReloadTest : public testing::Test {
  protected:
    PlayerField* field = &player1_field;
    PlayerField* opponent = &player2_field;

    void SetUp() override
    {
        testkit_ResetRules(MODE_TWO_PLAYERS);
    }

    // A landing that pops nothing: a lone bubble of a colour no neighbour has, away from the rest.
    void LandLoneBubble(int column, int row)
    {
        field->shot_colour = COLOUR_BLACK;
        LandShot(field, column, row);
    }

    // The queue's cells as seen with the field's rows at the given top.
    std::string CellsAtTop(const FillRecord* queue, int count, int top)
    {
        PlayerField view = *field;
        view.field_top = top;
        return testkit_QueuedCells(&view, queue, count);
    }
};

TEST_F(ReloadTest, SoloCeilingDropsOnTheNinthShotAndTheGridStays)
{
    testkit_ResetRules(MODE_SOLO);
    testkit_SetGrid(field, "01234567\n"
                           " 0-----\n");
    for (int shot = 0; shot < 8; shot++) {
        LandLoneBubble(2 * (shot % 4), 6 + 2 * (shot / 4));
        ASSERT_EQ(field->field_top, 40) << "shot " << shot;
    }
    ClearGrid(field);
    testkit_SetGrid(field, "01234567\n"
                           " 0-----\n");
    testkit_ClearQueues();
    LandLoneBubble(7, 6);

    EXPECT_EQ(field->field_top, 68);
    EXPECT_EQ(field->ceiling_drops, 1);
    EXPECT_EQ(field->shots_since_push, 0);
    EXPECT_EQ(testkit_GridText(field),
              "01234567\n 0------\n--------\n -------\n--------\n -------\n-------7\n");
    // Every bubble is patched where it was and drawn one row lower; what the landing queued before the
    // drop (the landed bubble at its old place) is gone.
    std::string all = "0,0 1,0 2,0 3,0 4,0 5,0 6,0 7,0 0,1 7,6";
    EXPECT_EQ(CellsAtTop(back_fill_queue, back_fill_count, 40), all);
    EXPECT_EQ(CellsAtTop(fill_queue, fill_count, 68), all);
    EXPECT_EQ(CellsAtTop(fill_queue, fill_count, 40), "");
    // The ceiling bar's bottom edge sits on the new field_top (the stand-in bar is 24 logical high).
    EXPECT_NE(testkit_QueueText(fill_queue, fill_count).find("ceiling 40,44 "), std::string::npos);

    // The second drop also restores the background under the bar's previous place, the piece taken
    // from where the halved destination falls in the halved background.
    field->shots_since_push = SOLO_SHOTS_PER_DROP - 1;
    testkit_ClearQueues();
    LandLoneBubble(0, 4);
    std::string queued = testkit_QueueText(fill_queue, fill_count);
    EXPECT_NE(queued.find("background1 40,58 256x24 from 6,24\n"), std::string::npos) << queued;
    EXPECT_NE(queued.find("ceiling 40,72 "), std::string::npos) << queued;
}

// The last playable row is 12 before any drop, one row higher per drop.
TEST_F(ReloadTest, LostWhenABubbleSitsInTheLastPlayableRow)
{
    struct Case {
        int mode, drops, row, lost;
    };
    const Case cases[] = {
        {MODE_SOLO, 0, 11, 0}, {MODE_SOLO, 0, 12, 1},       {MODE_SOLO, 1, 11, 1},
        {MODE_SOLO, 1, 10, 0}, {MODE_VERSUS_CPU, 0, 12, 1},
    };
    for (const Case& c : cases) {
        testkit_ResetRules(c.mode);
        field->ceiling_drops = c.drops;
        field->next_colour = COLOUR_RED;
        field->grid[field_RowCells(field, c.row) - 1][c.row] = COLOUR_RED;
        field->colour_count[COLOUR_RED] = 1;
        ReloadLauncher(field);
        EXPECT_EQ(field->lost, c.lost) << "drops " << c.drops << ", row " << c.row;
    }
}

TEST_F(ReloadTest, DuelPushesARowOnTheSeventeenthNormalShot)
{
    testkit_SetGrid(field, "01234567\n"
                           " -------\n"
                           "--------\n"
                           " -------\n"
                           "--------\n"
                           " -------\n"
                           "--------\n"
                           " -------\n"
                           "--------\n"
                           " -------\n"
                           "--------\n"
                           " ------5\n");
    field->shots_since_push = DUEL_SHOTS_PER_PUSH - 1;

    // A penalty bubble does not count.
    field->penalty_left = 1;
    LandLoneBubble(0, 2);
    EXPECT_EQ(field->shots_since_push, DUEL_SHOTS_PER_PUSH - 1);
    EXPECT_EQ(field->penalty_left, 0);
    EXPECT_EQ(field->lost, 0);

    int32_t seed = random_seed;
    int expected_row[7];
    for (int& colour : expected_row) {
        colour = static_cast<int>(utils_GetRandom() % 8);
    }
    random_seed = seed;
    testkit_ClearQueues();
    LandLoneBubble(7, 2);

    EXPECT_EQ(field->shots_since_push, 0);
    EXPECT_EQ(field->row_parity, 1);
    std::string new_row = " ";
    for (int colour : expected_row) {
        new_row += static_cast<char>('0' + colour);
    }
    EXPECT_EQ(testkit_GridText(field), new_row +
                                           "\n01234567\n -------\n7------7\n -------\n--------\n -------\n"
                                           "--------\n -------\n--------\n -------\n--------\n ------5\n");
    // Row 11 moved into row 12: lost in the same reload.
    EXPECT_EQ(field->lost, 1);
    EXPECT_EQ(field->colour_count[COLOUR_GREEN], 1 + (expected_row[0] == 0) + (expected_row[1] == 0) +
                                                     (expected_row[2] == 0) + (expected_row[3] == 0) +
                                                     (expected_row[4] == 0) + (expected_row[5] == 0) +
                                                     (expected_row[6] == 0));
    // The fills of the landing are dropped and every bubble is drawn at its new place.
    EXPECT_EQ(testkit_QueuedCells(field, fill_queue, fill_count),
              "0,0 1,0 2,0 3,0 4,0 5,0 6,0 0,1 1,1 2,1 3,1 4,1 5,1 6,1 7,1 0,3 7,3 6,12");
}

TEST_F(ReloadTest, NetworkPushRecordsTheNewRowForThePeer)
{
    testkit_ResetRules(MODE_NETWORK);
    field->reports_landings = 1;
    testkit_SetGrid(field, "01234567\n");
    field->shots_since_push = DUEL_SHOTS_PER_PUSH - 1;
    LandLoneBubble(0, 3);
    ASSERT_EQ(field->outbox_row_count, 1);
    for (int c = 0; c < 7; c++) {
        EXPECT_EQ(field->outbox_rows[0][c], field->grid[c][0]);
    }
    EXPECT_EQ(field->outbox_rows[0][7], -1); // the new row is a shifted one

    // A full outbox drops the row for the peer; the push itself still happens.
    field->outbox_row_count = OUTBOX_SIZE;
    field->shots_since_push = DUEL_SHOTS_PER_PUSH - 1;
    LandLoneBubble(0, 5);
    EXPECT_EQ(field->outbox_row_count, OUTBOX_SIZE);
    EXPECT_EQ(field->row_parity, 0);
}

// A bubble in the last row stays there when row 12 above it is empty; when the push shortens that
// row, the bubble in its missing cell leaves the field instead of lying outside it.
TEST_F(ReloadTest, APushThatShortensTheLastRowLeavesNoBubbleOutsideIt)
{
    testkit_ResetRules(MODE_NETWORK);
    field->row_parity = 1; // row 13 is a full row now, a shortened one after the push
    field->grid[7][13] = COLOUR_BLUE;
    field->grid[2][13] = COLOUR_RED;
    field->colour_count[COLOUR_BLUE] = 1;
    field->colour_count[COLOUR_RED] = 1;
    reload_ShiftRowsDown(field);
    EXPECT_EQ(field->row_parity, 0);
    EXPECT_EQ(field_RowCells(field, 13), 7);
    EXPECT_EQ(field->grid[7][13], CELL_EMPTY);
    EXPECT_EQ(field->colour_count[COLOUR_BLUE], 0);
    EXPECT_EQ(field->grid[2][13], COLOUR_RED);
    EXPECT_EQ(field->colour_count[COLOUR_RED], 1);
}

// The opponent owes 10: a volley of 7, the launcher keeps its colours meanwhile, the normal bubble comes
// back after the seventh, and the shot after it takes the remaining 3.
TEST_F(ReloadTest, VolleysOfSevenThenThree)
{
    opponent->penalty_owed = 10;
    field->next_colour = COLOUR_MAGENTA;
    field->colour_count[COLOUR_MAGENTA] = 1;
    LandLoneBubble(0, 10);
    EXPECT_EQ(field->penalty_left, 7);
    EXPECT_EQ(opponent->penalty_owed, 3);
    EXPECT_EQ(field->shot_colour, COLOUR_BLACK);
    std::set<int> columns;
    for (const PenaltyEntry& entry : field->penalty_queue) {
        EXPECT_TRUE(entry.column >= 0 && entry.column < PENALTY_COLUMNS);
        EXPECT_TRUE(entry.colour >= 0 && entry.colour < COLOUR_COUNT);
        columns.insert(entry.column);
    }
    EXPECT_EQ(columns.size(), 7u);

    for (int k = 6; k >= 0; k--) {
        field->shot_colour = field->penalty_queue[k].colour;
        LandShot(field, field->penalty_queue[k].column, 0);
        EXPECT_EQ(field->penalty_left, k);
    }
    EXPECT_EQ(field->shot_colour, COLOUR_MAGENTA);
    EXPECT_EQ(field->shots_since_push, 1);

    LandLoneBubble(4, 10);
    EXPECT_EQ(field->penalty_left, 3);
    EXPECT_EQ(opponent->penalty_owed, 0);
}

// Colours first, then columns, each column different: the order of the draws is part of the rule.
TEST_F(ReloadTest, PenaltyVolleyDrawsTheColoursFirst)
{
    int32_t seed = random_seed;
    int colours[4];
    for (int& colour : colours) {
        colour = static_cast<int>(utils_GetRandom() & 7);
    }
    random_seed = seed;
    MakePenaltyVolley(field, 4);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(field->penalty_queue[k].colour, colours[k]) << k;
    }

    testing::internal::CaptureStdout();
    MakePenaltyVolley(field, 9);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "probl\xe8me !\n");
    std::set<int> columns;
    for (const PenaltyEntry& entry : field->penalty_queue) {
        columns.insert(entry.column);
    }
    EXPECT_EQ(columns.size(), 7u);
}

TEST_F(ReloadTest, NextColourComesFromTheGridAndAnEmptyGridIsCleared)
{
    testkit_SetGrid(field, "36------\n");
    std::set<int> seen;
    for (int k = 0; k < 50; k++) {
        NextColour(field);
        seen.insert(field->next_colour);
    }
    EXPECT_EQ(seen, (std::set<int>{COLOUR_RED, COLOUR_CYAN}));
    EXPECT_EQ(field->cleared, 0);

    ClearGrid(field);
    ClearColourCounts(field);
    field->next_colour = COLOUR_YELLOW;
    ReloadLauncher(field);
    EXPECT_EQ(field->cleared, 1);
    EXPECT_EQ(field->next_colour, COLOUR_YELLOW);
    EXPECT_EQ(field->shot_colour, COLOUR_YELLOW);
}

// The loaded shot, the waiting bubble and the pointer; at 90 degrees the pointer sits one pixel left of
// the middle because cos(90°) is slightly negative with the single-precision π.
TEST_F(ReloadTest, ReloadPutsTheShotBackAndDrawsTheLauncher)
{
    struct Case {
        double angle;
        const char* pointer;
    };
    const Case cases[] = {{90.0, "pointer 159,360 16x16 from 0,0\n"},
                          {45.0, "pointer 188,371 16x16 from 0,0\n"},
                          {175.0, "pointer 120,396 16x16 from 0,0\n"}};
    for (const Case& c : cases) {
        testkit_ResetRules(MODE_SOLO);
        testkit_SetGrid(field, "2-------\n");
        field->angle = c.angle;
        field->next_colour = COLOUR_BLUE;
        field->shot_flying = 1;
        timer_Advance(250);
        ReloadLauncher(field);
        EXPECT_EQ(field->shot_x, 152.0);
        EXPECT_EQ(field->shot_y, 392.0);
        EXPECT_EQ(field->shot_flying, 0);
        EXPECT_EQ(field->reload_ticks, 1250u);
        EXPECT_EQ(testkit_QueueText(fill_queue, fill_count),
                  std::string(c.pointer) + "bubble2 50,430 32x32 from 0,0\nbubble2 152,392 32x32 from 0,0\n");
    }
}

TEST_F(ReloadTest, DangerBandsFollowTheLowestRow)
{
    const int bands[] = {0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3}; // depths −1 … 14
    for (int depth = -1; depth <= 14; depth++) {
        EXPECT_EQ(reload_DangerBand(depth), bands[depth + 1]) << depth;
    }

    struct Case {
        int filled_rows, drops, depth;
    };
    const Case cases[] = {{0, 0, -1}, {0, 2, 1}, {5, 0, 4}, {2, 2, 3}, {14, 0, 14}, {14, 3, 14}};
    for (const Case& c : cases) {
        ClearGrid(field);
        for (int r = 0; r < c.filled_rows; r++) {
            field->grid[0][r] = COLOUR_GREEN;
        }
        field->ceiling_drops = c.drops;
        EXPECT_EQ(reload_Depth(field), c.depth) << c.filled_rows << " rows, " << c.drops << " drops";
    }
}

} // namespace
