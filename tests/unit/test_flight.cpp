// Launcher turning and shot flight: limits, wall bounces, the cell a shot lands in, the collision test.
#include <gtest/gtest.h>

#include <cmath>

#include "base/timer.h"
#include "battle/match.h"
#include "board/flight.h"
#include "testkit.h"

namespace {

class FlightTest : public testing::Test {
  protected:
    PlayerField* field = &player1_field;

    void SetUp() override
    {
        testkit_ResetRules(MODE_TWO_PLAYERS);
    }

    // Fires from the loaded position and flies until the shot lands (or a frame limit passes).
    void Fire(double angle)
    {
        field->angle = angle;
        field->shot_angle = angle;
        field->shot_flying = 1;
        FlyUntilLanded();
    }

    void FlyUntilLanded()
    {
        for (int frame = 0; frame < 1000 && field->shot_flying == 1; frame++) {
            UpdateLauncher(field);
        }
        ASSERT_EQ(field->shot_flying, 0) << "the shot never landed";
    }
};

TEST_F(FlightTest, LauncherStopsExactlyAtItsLimits)
{
    struct Case {
        int turn_rate;
        double first_step, limit;
    };
    const Case cases[] = {{+LAUNCHER_TURN_RATE, 93.0, 175.0}, {-LAUNCHER_TURN_RATE, 87.0, 5.0}};
    for (const Case& c : cases) {
        field->angle = 90.0;
        field->turn_rate = c.turn_rate;
        UpdateLauncher(field);
        EXPECT_EQ(field->angle, c.first_step);
        for (int frame = 0; frame < 40; frame++) {
            UpdateLauncher(field);
        }
        EXPECT_EQ(field->angle, c.limit);
    }
}

TEST_F(FlightTest, TurningWhileTheShotFliesDoesNotBendIt)
{
    field->shot_angle = 90.0;
    field->shot_flying = 1;
    field->turn_rate = LAUNCHER_TURN_RATE;
    UpdateLauncher(field);
    EXPECT_EQ(field->angle, 93.0);
    EXPECT_EQ(field->shot_angle, 90.0);
    EXPECT_NEAR(field->shot_y, LOADED_SHOT_Y - SHOT_SPEED, 1e-9);
}

// The shot stops at the wall where its path crossed it, mirrored, and the rest of the frame is dropped.
TEST_F(FlightTest, WallBouncesStopAtTheWallOnThePathAndMirrorTheAngle)
{
    struct Case {
        double angle, start_x, wall_x;
    };
    const Case cases[] = {
        {150.0, 40 + 5.0, 40.0},     // left wall: shot_x == field_left
        {30.0, 295 - 31 - 5.0, 264}, // right wall: shot_x == field_right − 31
        {175.0, 40 + 0.5, 40.0},
        {5.0, 264 - 0.5, 264},
    };
    for (const Case& c : cases) {
        field->shot_x = c.start_x;
        field->shot_y = 300.0;
        field->shot_angle = c.angle;
        field->shot_flying = 1;
        MoveShot(field);
        EXPECT_EQ(field->shot_x, c.wall_x) << "angle " << c.angle;
        EXPECT_EQ(field->shot_angle, 180.0 - c.angle);
        EXPECT_EQ(field->shot_flying, 1);
        double slope = (field->shot_y - 300.0) / (field->shot_x - c.start_x);
        EXPECT_NEAR(slope, -std::tan(c.angle * DEG_TO_RAD), 1e-9) << "not on the path, angle " << c.angle;
    }
}

// The degrees-to-radians factor is single-precision π / 180: cos(90°) is then −4.4e-8, so a shot at
// 90 drifts left by a hair and lands in the column left of the middle line. With the exact π / 180
// it would land one column to the right.
TEST_F(FlightTest, StraightUpLandsAtTheCeilingLeftOfTheMiddleLine)
{
    field->shot_colour = COLOUR_CYAN;
    field->next_colour = COLOUR_CYAN;
    Fire(90.0);
    EXPECT_EQ(testkit_GridText(field), "---6----\n");
}

TEST_F(FlightTest, ShotLandsInTheCellUnderItsCentreBesideTheBubbleItTouched)
{
    // Straight up towards (3,3), a shifted row: the centre is in row 4, just left of x 128.
    testkit_SetGrid(field, "-------0\n"
                           " ------0\n"
                           "-------0\n"
                           " ---1--0\n");
    field->shot_colour = COLOUR_RED;
    Fire(90.0);
    EXPECT_EQ(field->grid[3][4], COLOUR_RED);
    EXPECT_EQ(field->colour_count[COLOUR_RED], 1);
}

// A penalty bubble moves 80 pixels a frame, but the path is still walked pixel by pixel: it cannot
// pass through a bubble, and one sent from column 0 bounces off the left wall on its first frame.
TEST_F(FlightTest, PenaltyBubblesAreWalkedPixelByPixel)
{
    struct Case {
        int column;
        const char* grid;
        const char* expected;
    };
    const Case cases[] = {
        {0, "", "3-------\n"},
        {7, "", "-------3\n"},
        {3, "-------0\n -------\n-------0\n -------\n-------0\n -------\n---1---0\n",
         "-------0\n -------\n-------0\n -------\n-------0\n -------\n---1---0\n --3----\n"},
    };
    for (const Case& c : cases) {
        testkit_ResetRules(MODE_TWO_PLAYERS);
        testkit_SetGrid(field, c.grid);
        field->penalty_left = 1;
        field->shot_colour = COLOUR_RED;
        field->shot_x = field->field_left + CELL_WIDTH * c.column;
        field->shot_speed = PENALTY_SHOT_SPEED;
        field->shot_angle = PENALTY_SHOT_ANGLE;
        field->shot_flying = 1;
        UpdateLauncher(field);
        if (c.column == 0) {
            EXPECT_EQ(field->shot_x, field->field_left);
            EXPECT_EQ(field->shot_angle, 180.0 - PENALTY_SHOT_ANGLE);
        }
        FlyUntilLanded();
        EXPECT_EQ(testkit_GridText(field), c.expected) << "column " << c.column;
    }
}

// Two frames in the same millisecond: the shot does not move, one sample is taken where it is, and it
// can land there. The cell is always the one under the centre, limited to the last cell of the row.
TEST_F(FlightTest, FrameOfZeroLengthTakesOneSampleWhereTheShotIs)
{
    struct Case {
        int parity;
        double rx, ry;
        const char* grid;
        int landed_column, landed_row; // -1: still flying
    };
    const Case cases[] = {
        {1, 224.0, 0.0, "", 6, 0}, // centre over the last 16 pixels of a shifted row: column 6, not 7
        {0, 224.0, 0.0, "", 7, 0},
        {0, 100.0, 200.0, "", -1, -1},
        {0, 96.0, 20.0, "---1----\n", 3, 1}, // touching (3,0) from below
    };
    for (const Case& c : cases) {
        testkit_ResetRules(MODE_TWO_PLAYERS);
        testkit_SetGrid(field, c.grid);
        field->row_parity = c.parity;
        frame_scale = 0.0;
        field->shot_colour = COLOUR_BLUE;
        field->shot_x = field->field_left + c.rx;
        field->shot_y = field->field_top + c.ry;
        field->shot_angle = 60.0;
        field->shot_flying = 1;
        UpdateLauncher(field);
        if (c.landed_column < 0) {
            EXPECT_EQ(field->shot_flying, 1);
            EXPECT_EQ(field->shot_x, field->prev_shot_x);
            EXPECT_EQ(field->shot_y, field->prev_shot_y);
        } else {
            EXPECT_EQ(field->shot_flying, 0);
            EXPECT_EQ(field->grid[c.landed_column][c.landed_row], COLOUR_BLUE)
                << "parity " << c.parity << " at " << c.rx << "," << c.ry;
        }
    }
}

TEST_F(FlightTest, CollisionIsStrictlyCloserThan26PixelsToAnyOccupiedNeighbour)
{
    // (3,3) is a shifted row: its centre is at (128, 100). Neutral and transparent bubbles stop shots.
    for (int value : {static_cast<int>(COLOUR_GREEN), CELL_NEUTRAL, CELL_TRANSPARENT}) {
        ClearGrid(field);
        field->grid[3][3] = value;
        EXPECT_EQ(ShotHitsGrid(field, 128.0, 125.99, 4, 4), 1) << value;
        EXPECT_EQ(ShotHitsGrid(field, 128.0, 126.0, 4, 4), 0) << value;
        EXPECT_EQ(ShotHitsGrid(field, 128.0, 125.99, 6, 4), 0) << "(3,3) is no neighbour of (6,4)";
        EXPECT_EQ(ShotHitsCell(field, 128.0 + 25.99, 100.0, 3, 3), 1);
    }
    EXPECT_EQ(GetDistance(0.0, 0.0, 3.0, 4.0), 5.0);
}

// The cell a flying bubble belongs to is the one under its centre, in the shifting of the row under
// it, cut back to the row's last cell past the end of a short row.
TEST_F(FlightTest, CellUnderACentreFollowsTheRowShiftAndEndsAtTheLastCellOfAShortRow)
{
    // Every cell's own centre, as the grid draws it, is under that cell: both parities, both widths.
    for (int columns : {SHORT_COLUMNS, LONG_COLUMNS}) {
        column_count = columns;
        field_width = columns * CELL_WIDTH;
        for (int parity = 0; parity <= 1; parity++) {
            field->row_parity = parity;
            for (int row = 0; row < GRID_ROWS; row++) {
                for (int column = 0; column < field_RowCells(field, row); column++) {
                    const double cx = field_CellX(field, column, row) - field->field_left + BUBBLE_SIZE / 2;
                    const double cy = field_CellY(field, row) - field->field_top + BUBBLE_SIZE / 2;
                    const CellRef cell = flight_CellUnder(field, cx, cy);
                    ASSERT_EQ(cell.column, column)
                        << columns << " columns, parity " << parity << ", row " << row;
                    ASSERT_EQ(cell.row, row) << columns << " columns, parity " << parity;
                }
            }
        }
    }

    struct Case {
        const char* name;
        int columns, parity;
        double cx, cy;
        int column, row;
    };
    const Case cases[] = {
        {"left of a shifted row's first cell", SHORT_COLUMNS, 1, 8.0, 10.0, 0, 0},
        {"right 16 of a shifted short row", SHORT_COLUMNS, 1, 250.0, 10.0, 6, 0},
        {"right 16 of an unshifted row", SHORT_COLUMNS, 0, 250.0, 10.0, 7, 0},
        {"row 1 shifted at parity 0", SHORT_COLUMNS, 0, 250.0, 40.0, 6, 1},
        {"right 16 of a shifted long row", LONG_COLUMNS, 0, 540.0, 40.0, 15, 1},
        {"long row 1 unshifted at parity 1", LONG_COLUMNS, 1, 540.0, 40.0, 16, 1},
        {"just above the row line", SHORT_COLUMNS, 0, 47.99, 27.99, 1, 0},
        {"on the row line", SHORT_COLUMNS, 0, 47.99, 28.0, 0, 1},
    };
    for (const Case& c : cases) {
        column_count = c.columns;
        field_width = c.columns * CELL_WIDTH;
        field->row_parity = c.parity;
        const CellRef cell = flight_CellUnder(field, c.cx, c.cy);
        EXPECT_EQ(cell.column, c.column) << c.name;
        EXPECT_EQ(cell.row, c.row) << c.name;
    }
}

// A wall is crossed only once the bubble's edge is past it; the bubble then goes back along its path
// onto the wall and flies on mirrored. The same in the long solo field.
TEST_F(FlightTest, MirrorAtEachWallPutsTheBubbleOnItsPathAtTheWall)
{
    struct Case {
        const char* name;
        int columns;
        double x, angle;
        int wall;
        double wall_x;
    };
    const Case cases[] = {
        {"past the left wall", SHORT_COLUMNS, -3.0, 150.0, WALL_LEFT, 0.0},
        {"past the right wall", SHORT_COLUMNS, 226.5, 30.0, WALL_RIGHT, 224.0},
        {"past the long field's right wall", LONG_COLUMNS, 513.0, 5.0, WALL_RIGHT, 512.0},
        {"touching the left wall", SHORT_COLUMNS, 0.0, 150.0, WALL_NONE, 0.0},
        {"touching the right wall", SHORT_COLUMNS, 224.0, 30.0, WALL_NONE, 224.0},
        {"touching the long field's right wall", LONG_COLUMNS, 512.0, 30.0, WALL_NONE, 512.0},
    };
    for (const Case& c : cases) {
        column_count = c.columns;
        field_width = c.columns * CELL_WIDTH;
        double x = c.x;
        double y = 200.0;
        double angle = c.angle;
        EXPECT_EQ(flight_MirrorAtWall(&x, &y, &angle), c.wall) << c.name;
        EXPECT_EQ(x, c.wall_x) << c.name;
        if (c.wall == WALL_NONE) {
            EXPECT_EQ(y, 200.0) << c.name;
            EXPECT_EQ(angle, c.angle) << c.name;
            continue;
        }
        EXPECT_EQ(angle, 180.0 - c.angle) << c.name;
        EXPECT_GT(y, 200.0) << c.name << ": the path is walked back, downward";
        EXPECT_NEAR((y - 200.0) / (x - c.x), -std::tan(c.angle * DEG_TO_RAD), 1e-9)
            << c.name << ": off the path";
    }
}

} // namespace
