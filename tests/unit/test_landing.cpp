// Landing a shot: what it removes, the penalties it earns, what it queues for the screen, and the
// repaint of the resting bubbles under an erased rectangle, transparent cells included.
#include <gtest/gtest.h>

#include <string>

#include "battle/match.h"
#include "board/flight.h"
#include "board/landing.h"
#include "display/chargement.h"
#include "display/display.h"
#include "testkit.h"

namespace {

const char* const TRANSPARENT_MESSAGE = "ERREUR: pas de bulles transparentes!\n";

int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

class LandingTest : public testing::Test {
  protected:
    PlayerField* field = &player1_field;

    void SetUp() override
    {
        testkit_ResetRules(MODE_TWO_PLAYERS);
    }

    // Every cell in use holds the value.
    void FillGrid(int value)
    {
        for (int r = 0; r < GRID_ROWS; r++) {
            for (int c = 0; c < field_RowCells(field, r); c++) {
                field->grid[c][r] = value;
            }
        }
    }

    std::string DrawnCells()
    {
        return testkit_QueuedCells(field, fill_queue, fill_count);
    }
    std::string PatchedCells()
    {
        return testkit_QueuedCells(field, back_fill_queue, back_fill_count);
    }
};

// Popped and detached bubbles count alike; beyond the third, each earns the opponent a penalty bubble.
TEST_F(LandingTest, RemovedBubblesEarnPenaltiesBeyondTheThird)
{
    struct Case {
        const char* name;
        const char* before;
        int column, row, penalty_left;
        const char* after;
        int removed, owed;
    };
    const Case cases[] = {
        {"group of 2", "1-------\n", 1, 0, 0, "11------\n", 0, 0},
        {"group of 3", "11------\n -------\n", 2, 0, 0, "", 3, 0},
        {"3 and 1 detached", "11------\n -2-----\n", 2, 0, 0, "", 4, 1},
        {"3 and 7 detached", "11------\n 2222222\n", 2, 0, 0, "", 10, 7},
        {"penalty bubble", "11------\n", 2, 0, 1, "111-----\n", 0, 0},
    };
    for (const Case& c : cases) {
        testkit_ResetRules(MODE_TWO_PLAYERS);
        testkit_SetGrid(field, c.before);
        field->penalty_owed = 2;
        field->penalty_left = c.penalty_left;
        field->shot_colour = COLOUR_ORANGE;
        LandShot(field, c.column, c.row);
        EXPECT_EQ(testkit_GridText(field), c.after) << c.name;
        EXPECT_EQ(field->removed_count, c.removed) << c.name;
        EXPECT_EQ(field->penalty_owed, 2 + c.owed) << c.name;
        EXPECT_EQ(field->colour_count[COLOUR_ORANGE], Occurrences(testkit_GridText(field), "1")) << c.name;
        // A popped bubble is drawn by its pop animation, not as a resting bubble.
        std::string landed = std::to_string(c.column) + "," + std::to_string(c.row);
        bool drawn =
            testkit_QueuedCells(field, fill_queue, fill_count, bubble_sheets[COLOUR_ORANGE]) == landed;
        EXPECT_EQ(drawn, c.removed == 0) << c.name;
        EXPECT_EQ(field->effects.pop_effect_count, c.removed > 0 ? 3 : 0) << c.name;
        EXPECT_EQ(field->effects.fall_effect_count, c.removed > 0 ? c.removed - 3 : 0) << c.name;
    }
}

// The flying sprite is erased where it was last drawn (positions truncated), the cells under it are
// drawn again, and the landed bubble is drawn in its cell. The patch is taken from where the halved
// destination falls in the halved background (which stands at the odd point 35, 35): x 140 → 106.
TEST_F(LandingTest, LandingErasesTheFlyingSpriteAndDrawsTheRestingBubble)
{
    testkit_SetGrid(field, "00000000\n"
                           " 0000000\n");
    field->shot_colour = COLOUR_BLUE;
    field->prev_shot_x = 40 + 100.7;
    field->prev_shot_y = 40 + 57.9;
    LandShot(field, 3, 2);
    EXPECT_EQ(testkit_QueueText(back_fill_queue, back_fill_count), "background1 140,97 32x32 from 106,62\n");
    // Samples at x 100 and 132, y 29 (a bubble reaches 4 pixels into the band below), 57, 85 and 89.
    EXPECT_EQ(testkit_QueuedCells(field, fill_queue, fill_count, bubble_sheets[COLOUR_GREEN]), "2,1 3,1");
    EXPECT_EQ(testkit_QueuedCells(field, fill_queue, fill_count, bubble_sheets[COLOUR_BLUE]), "3,2");
}

TEST_F(LandingTest, ANetworkGameRecordsEveryLandingForThePeer)
{
    testkit_ResetRules(MODE_NETWORK);
    field->reports_landings = 1;
    testkit_SetGrid(field, "11------\n -2-----\n");
    field->shot_colour = COLOUR_ORANGE;
    LandShot(field, 2, 0);
    ASSERT_EQ(field->outbox_count, 1);
    EXPECT_EQ(field->outbox[0].column, 2);
    EXPECT_EQ(field->outbox[0].row, 0);
    EXPECT_EQ(field->outbox[0].colour, COLOUR_ORANGE);
    EXPECT_EQ(field->outbox[0].kind, LANDING_SHOT);
    EXPECT_EQ(field->penalty_owed, 1);

    field->penalty_left = 2;
    field->shot_colour = COLOUR_RED;
    LandShot(field, 5, 0);
    ASSERT_EQ(field->outbox_count, 2);
    EXPECT_EQ(field->outbox[1].kind, LANDING_PENALTY);

    // A full outbox drops the record rather than write past its end; the landing itself happens.
    field->outbox_count = OUTBOX_SIZE;
    field->penalty_left = 0;
    field->shot_colour = COLOUR_CYAN;
    LandShot(field, 0, 3);
    EXPECT_EQ(field->outbox_count, OUTBOX_SIZE);
    EXPECT_EQ(field->grid[0][3], COLOUR_CYAN);

    // A field that does not report (every other mode) records nothing.
    field->reports_landings = 0;
    field->outbox_count = 0;
    LandShot(field, 1, 3);
    EXPECT_EQ(field->outbox_count, 0);
}

TEST_F(LandingTest, RepaintSamplesTheRectangleOneCellPitchApart)
{
    struct Case {
        int x, y;
        const char* cells;
    };
    const Case cases[] = {
        {0, 0, "0,0 1,0 0,1"}, // rows -28 (outside), 0, 28 and 32
        {0, -10, "0,0 1,0"},   // −10 % 28 is −10: rows −38 (outside), −10, 18 and 22
        {50, 40, "1,1 2,1 1,2 2,2"},
        {50, 59, "1,1 2,1 1,2 2,2 1,3 2,3"}, // within 4 pixels of a band: the band above too
        {230, 100, "6,3 7,4"},               // (7,3) of the shifted row and column 8 lie outside
    };
    FillGrid(COLOUR_RED);
    for (const Case& c : cases) {
        testkit_ClearQueues();
        RepaintCellsUnder(field, c.x, c.y, 32, 32);
        EXPECT_EQ(DrawnCells(), c.cells) << c.x << "," << c.y;
        EXPECT_EQ(back_fill_count, 0);
    }
}

// Point to cell truncates toward zero, takes the odd flag from the absolute row, and never limits.
TEST_F(LandingTest, RepaintPointToCellTruncatesTowardZero)
{
    struct Case {
        int parity, x, y;
        const char* cell;
    };
    const Case cases[] = {
        {0, 31, 27, "0,0"},    {0, 15, 28, "0,1"},  {0, 48, 28, "1,1"}, {0, -10, 5, "0,0"},
        {0, -40, 5, ""},       {0, 10, -20, "0,0"}, {0, 10, -30, ""},   {1, 48, 28, "1,1"},
        {1, 48, 0, "1,0"},     {0, 250, 0, "7,0"},  {0, 250, 28, ""},   {0, 250, 391, ""},
        {1, 250, 391, "7,13"},
    };
    for (const Case& c : cases) {
        field->row_parity = c.parity;
        FillGrid(COLOUR_RED);
        testkit_ClearQueues();
        RepaintCellAt(field, c.x, c.y);
        EXPECT_EQ(DrawnCells(), c.cell) << "parity " << c.parity << " at " << c.x << "," << c.y;
    }
}

TEST_F(LandingTest, NeutralBubblesAreRepaintedFromTheirOwnSheet)
{
    testkit_SetGrid(field, "8-------\n");
    RepaintCell(field, 0, 0);
    EXPECT_EQ(testkit_QueueText(fill_queue, fill_count), "bubble8 40,40 32x32 from 0,0\n");
}

// A transparent cell and the one below it repaint each other; each is patched and reported once per
// frame, and neither is ever drawn as a bubble.
TEST_F(LandingTest, TransparentCellsShowTheBackgroundOncePerFrame)
{
    testkit_SetGrid(field, "93------\n"
                           " 9------\n");
    testing::internal::CaptureStdout();
    RepaintCell(field, 0, 0);
    RepaintCellsUnder(field, 0, 0, 64, 64);
    std::string first_frame = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Occurrences(first_frame, TRANSPARENT_MESSAGE), 2);
    EXPECT_EQ(PatchedCells(), "0,0 0,1");
    EXPECT_EQ(DrawnCells(), "1,0");

    // The battle loop empties the list at the start of the next frame.
    transparent_cell_count = 0;
    testkit_ClearQueues();
    testing::internal::CaptureStdout();
    RepaintCell(field, 0, 1);
    EXPECT_EQ(Occurrences(testing::internal::GetCapturedStdout(), TRANSPARENT_MESSAGE), 2);
    EXPECT_EQ(PatchedCells(), "0,1 0,0");
}

TEST_F(LandingTest, FullTransparentListRefusesFurtherCells)
{
    testkit_SetGrid(field, "9-------\n");
    for (int k = 0; k < TRANSPARENT_LIST_SIZE; k++) {
        transparent_cells[k] = {-1, k};
    }
    transparent_cell_count = TRANSPARENT_LIST_SIZE;
    testing::internal::CaptureStdout();
    RepaintCell(field, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(transparent_cell_count, TRANSPARENT_LIST_SIZE);
    EXPECT_EQ(back_fill_count, 0);
    EXPECT_EQ(fill_count, 0);
}

} // namespace
