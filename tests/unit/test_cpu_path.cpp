// The CPU's path search against the tracer it replaced, kept here as the reference: on thousands of
// random grids, fields and angles, and grids changed between two paths, both give the same landing
// cell after the same number of steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "battle/match.h"
#include "board/field.h"
#include "board/flight.h"
#include "cpu/cpu.h"
#include "testkit.h"

namespace {

// ---- the reference: the path tracer as it was, step by step through ShotHitsGrid ----

struct ReferenceContacts {
    bool possible[GRID_COLUMNS][GRID_ROWS];
};

void ReferenceMapContacts(const PlayerField* field, ReferenceContacts* map)
{
    *map = {};
    for (int row = 0; row < GRID_ROWS; row++) {
        for (int column = 0; column < field_RowCells(field, row); column++) {
            if (!IsCellOccupied(field, column, row)) {
                continue;
            }
            map->possible[column][row] = true;
            for (int which = 0; which < NEIGHBOUR_COUNT; which++) {
                CellRef near = field_Neighbour(field, column, row, which);
                if (near.column >= 0 && near.column < GRID_COLUMNS && near.row >= 0 && near.row < GRID_ROWS) {
                    map->possible[near.column][near.row] = true;
                }
            }
        }
    }
}

int ReferenceTracePath(const PlayerField* field, double angle, CellRef* landing)
{
    // Field-relative top-left corner of the bubble. The direction changes only at a wall, so its
    // sine and cosine are taken once per stretch: the same values as taken at every step.
    double x = field->shot_x - field->field_left;
    double y = field->shot_y - field->field_top;
    double a = angle;
    double sine = std::sin(a * DEG_TO_RAD);
    double cosine = std::cos(a * DEG_TO_RAD);
    ReferenceContacts contacts;
    ReferenceMapContacts(field, &contacts);
    for (int steps = 1; steps <= CPU_MAX_PATH_STEPS; steps++) {
        x = x + CPU_PATH_STEP * cosine;
        y = y - CPU_PATH_STEP * sine;

        // At a wall, move the bubble back along its path to where it met the wall, then mirror.
        if (x < 0) {
            double t = x;
            x = 0;
            y = y + sine * (t / cosine);
            a = MIRROR_ANGLE - a;
            sine = std::sin(a * DEG_TO_RAD);
            cosine = std::cos(a * DEG_TO_RAD);
        }
        if (x + BUBBLE_SIZE > field_width) {
            double t = x + BUBBLE_SIZE - field_width;
            x = field_width - BUBBLE_SIZE;
            y = y + sine * (t / cosine);
            a = MIRROR_ANGLE - a;
            sine = std::sin(a * DEG_TO_RAD);
            cosine = std::cos(a * DEG_TO_RAD);
        }

        // The cell under the bubble's centre.
        int row = static_cast<int>((y + BUBBLE_SIZE / 2) * ROW_FACTOR);
        int odd = (field->row_parity + row) % 2;
        int column = static_cast<int>((x + BUBBLE_SIZE / 2 - (BUBBLE_SIZE / 2) * odd) * COLUMN_FACTOR);
        if (column > column_count - odd - 1) {
            column = column_count - odd - 1;
        }

        // The ceiling first, then the resting bubbles around that cell.
        if (y <= 0 || (contacts.possible[column][row] &&
                       ShotHitsGrid(field, x + BUBBLE_SIZE / 2, y + BUBBLE_SIZE / 2, column, row))) {
            landing->column = column;
            landing->row = row;
            return steps;
        }
    }
    return 0;
}

// ---- random fields ----

constexpr uint32_t SEED = 20261215;
constexpr int GRIDS = 1500;
constexpr int ANGLES_PER_GRID = 8;

// A field as a battle or a level may leave it: either width, either row parity, the ceiling down a
// few rows, bubbles of every kind (neutral and transparent ones stop a shot too) filled to a random
// depth with random holes, and now and then a stray value past the end of a short row.
void RandomField(PlayerField* field, std::mt19937* random)
{
    const int long_field = (*random)() % 4 == 0;
    testkit_ResetField(field, long_field ? 40 : 344);
    if (long_field) {
        column_count = LONG_COLUMNS;
        field_width = LONG_COLUMNS * CELL_WIDTH;
        field->field_right = field->field_left + field_width - 1;
        field->shot_x = field->field_left + field_width / 2 - BUBBLE_SIZE / 2;
    }
    field->row_parity = static_cast<int>((*random)() % 2);
    field->field_top = FIELD_TOP_START + ROW_HEIGHT * static_cast<int>((*random)() % 4);
    const int depth = static_cast<int>((*random)() % (GRID_ROWS - 1));
    const unsigned fill = 20 + (*random)() % 80; // percent of the cells down to that depth
    for (int row = 0; row < depth; row++) {
        for (int column = 0; column < GRID_COLUMNS; column++) {
            const bool in_row = column < field_RowCells(field, row);
            const unsigned chance = in_row ? fill : 3;
            if ((*random)() % 100 < chance) {
                field->grid[column][row] = static_cast<int>((*random)() % (CELL_TRANSPARENT + 1));
            }
        }
    }
}

double RandomAngle(std::mt19937* random, int k)
{
    // Half the angles on a sweep's half-degree steps, half anywhere in the launcher's range.
    if (k % 2 == 0) {
        return CPU_SWEEP_FIRST_ANGLE + 0.5 * static_cast<double>((*random)() % 341);
    }
    std::uniform_real_distribution<double> anywhere(LAUNCHER_MIN_ANGLE, LAUNCHER_MAX_ANGLE);
    return anywhere(*random);
}

TEST(CpuPath, SameLandingAfterTheSameStepsAsTheReferenceOnRandomFields)
{
    testkit_ResetRules(MODE_CPU_VERSUS_CPU);
    std::mt19937 random(SEED);
    PlayerField* field = &player2_field;
    int ceiling_landings = 0;
    int bubble_landings = 0;
    for (int grid = 0; grid < GRIDS; grid++) {
        RandomField(field, &random);
        for (int k = 0; k < ANGLES_PER_GRID; k++) {
            const double angle = RandomAngle(&random, k);
            CellRef expected = {-1, -1};
            CellRef found = {-1, -1};
            const int expected_steps = ReferenceTracePath(field, angle, &expected);
            const int steps = cpu_TracePath(field, angle, &found);
            ASSERT_EQ(steps, expected_steps) << "grid " << grid << ", angle " << angle << "\n"
                                             << testkit_GridText(field);
            ASSERT_EQ(found.column, expected.column) << "grid " << grid << ", angle " << angle;
            ASSERT_EQ(found.row, expected.row) << "grid " << grid << ", angle " << angle;
            (expected.row == 0 ? ceiling_landings : bubble_landings)++;

            // The searcher keeps what it learnt of a grid between paths: one changed cell, or a
            // changed row parity, must show in the very next path.
            if (k == ANGLES_PER_GRID - 1) {
                if (random() % 2 == 0) {
                    field->row_parity = 1 - field->row_parity;
                } else {
                    const int column = static_cast<int>(random() % GRID_COLUMNS);
                    const int row = static_cast<int>(random() % GRID_ROWS);
                    field->grid[column][row] =
                        field->grid[column][row] == CELL_EMPTY ? COLOUR_BLUE : CELL_EMPTY;
                }
                ASSERT_EQ(cpu_TracePath(field, angle, &found), ReferenceTracePath(field, angle, &expected))
                    << "grid " << grid << " changed";
                ASSERT_EQ(found.column, expected.column) << "grid " << grid << " changed";
                ASSERT_EQ(found.row, expected.row) << "grid " << grid << " changed";
            }
        }
    }
    // Both ends of a path were met often.
    EXPECT_GT(ceiling_landings, GRIDS / 2);
    EXPECT_GT(bubble_landings, 4 * GRIDS);
}

// Every angle of the CPU's sweep (every half degree) on the field as it stands, against the reference
// tracer: the same number of steps and the same landing cell.
void ExpectSweepLandsAsTheReference(PlayerField* field)
{
    for (int k = 0; k <= 340; k++) {
        const double angle = CPU_SWEEP_FIRST_ANGLE + 0.5 * k;
        CellRef expected = {-1, -1};
        CellRef found = {-1, -1};
        ASSERT_EQ(cpu_TracePath(field, angle, &found), ReferenceTracePath(field, angle, &expected))
            << "angle " << angle << "\n"
            << testkit_GridText(field);
        ASSERT_EQ(found.column, expected.column) << "angle " << angle;
        ASSERT_EQ(found.row, expected.row) << "angle " << angle;
    }
}

// A whole sweep's angles, on fields filled only a few rows deep as well: the low angles' long zigzags
// up the empty field, skipped a stretch at a time between the walls, end where the steps end.
TEST(CpuPath, EverySweepAngleLandsAsTheReference)
{
    testkit_ResetRules(MODE_CPU_VERSUS_CPU);
    std::mt19937 random(SEED + 1);
    PlayerField* field = &player1_field;
    for (int grid = 0; grid < 40; grid++) {
        RandomField(field, &random);
        if (grid % 2 == 0) {
            for (int row = 3 + grid % 5; row < GRID_ROWS; row++) {
                for (int column = 0; column < GRID_COLUMNS; column++) {
                    field->grid[column][row] = CELL_EMPTY;
                }
            }
        }
        ExpectSweepLandsAsTheReference(field);
        if (testing::Test::HasFatalFailure()) {
            FAIL() << "grid " << grid;
        }
    }
}

// The walls a line met before are taken up again only where the bubbles could not have stopped it
// earlier: the same lines swept over an empty field, then over fields filled one row deeper each time
// (the lowest bubbles nearing the walls kept from the sweeps before), then shallower again.
TEST(CpuPath, WallsKeptFromEarlierSweepsLandAsTheReference)
{
    testkit_ResetRules(MODE_CPU_VERSUS_CPU);
    std::mt19937 random(SEED + 2);
    PlayerField* field = &player1_field;
    for (int pass = 0; pass < 2 * GRID_ROWS - 1; pass++) {
        const int depth = pass < GRID_ROWS ? pass : 2 * GRID_ROWS - 2 - pass;
        testkit_ResetField(field, 344);
        for (int row = 0; row < depth; row++) {
            for (int column = 0; column < field_RowCells(field, row); column++) {
                if (random() % 3 != 0 || row == depth - 1) {
                    field->grid[column][row] = COLOUR_BLUE;
                }
            }
        }
        ExpectSweepLandsAsTheReference(field);
        if (testing::Test::HasFatalFailure()) {
            FAIL() << "depth " << depth;
        }
    }
}

} // namespace
