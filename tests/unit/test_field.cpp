// Grid geometry: the bounds test, neighbours and cell positions under both row parities.
#include <gtest/gtest.h>

#include <string>

#include "board/field.h"
#include "testkit.h"

namespace {

// Each test works on the global player1_field. The cell position checks below expect it to start
// 40 pixels from the left, after testkit_ResetField(field, 40).
class FieldTest : public testing::Test {
  protected:
    PlayerField* field = &player1_field;

    void SetUp() override
    {
        testkit_ResetField(field, 40);
    }

    // Every stored cell, in use or not, holds a bubble.
    void FillStorage(int value)
    {
        for (auto& column : field->grid) {
            for (int& cell : column) {
                cell = value;
            }
        }
    }
};

TEST_F(FieldTest, BoundsFollowTheRowParityAndTheGridEdges)
{
    // A row is shifted when row plus parity is odd. A shifted row holds one cell fewer, so at
    // parity 0 cell (7,1) is refused, and at parity 1 cell (7,0) and cell (7,12) are refused. Row
    // 14 and negative indices are outside at either parity.
    struct Case {
        int parity, column, row, occupied;
    };
    const Case cases[] = {
        {0, 7, 0, 1}, {0, 7, 1, 0}, {0, 6, 1, 1}, {0, 0, 13, 1}, {0, 0, 14, 0}, {0, -1, 0, 0}, {0, 0, -1, 0},
        {0, 8, 0, 0}, {1, 7, 0, 0}, {1, 6, 0, 1}, {1, 7, 1, 1},  {1, 7, 13, 1}, {1, 7, 12, 0}, {1, 0, 14, 0},
    };
    FillStorage(COLOUR_RED);
    for (const Case& c : cases) {
        // Only the parity changes between cases. The grid keeps the same contents.
        field->row_parity = c.parity;
        EXPECT_EQ(IsCellOccupied(field, c.column, c.row), c.occupied)
            << "parity " << c.parity << " cell " << c.column << "," << c.row;
    }
}

TEST_F(FieldTest, LongLayoutRowsHoldSeventeenAndSixteenCells)
{
    // In the long layout, an unshifted row holds 17 cells and a shifted row holds 16. Column 16
    // therefore exists only in row 0 here.
    column_count = LONG_COLUMNS;
    FillStorage(COLOUR_RED);
    EXPECT_EQ(field_RowCells(field, 0), 17);
    EXPECT_EQ(field_RowCells(field, 1), 16);
    EXPECT_EQ(IsCellOccupied(field, 16, 0), 1);
    EXPECT_EQ(IsCellOccupied(field, 16, 1), 0);
}

TEST_F(FieldTest, NeutralIsOccupiedButNotColouredAndTransparentIsBoth)
{
    // Cells 0 to 3 of row 0 hold a colour, a neutral bubble, a transparent bubble and nothing.
    testkit_SetGrid(field, "0 8 9 -\n");
    EXPECT_EQ(IsCellColoured(field, 0, 0), 1);
    EXPECT_EQ(IsCellOccupied(field, 1, 0), 1);
    EXPECT_EQ(IsCellColoured(field, 1, 0), 0);
    EXPECT_EQ(IsCellColoured(field, 2, 0), 1);
    EXPECT_EQ(IsCellOccupied(field, 3, 0), 0);
    EXPECT_EQ(IsCellColoured(field, 3, 0), 0);
}

TEST_F(FieldTest, NeighboursComeInTheFixedOrderForBothParities)
{
    // Lists the neighbours for k from 0 to NEIGHBOUR_COUNT - 1 as "column,row " text, so one
    // string shows both the coordinates and the order.
    auto neighbours = [&](int column, int row) {
        std::string text;
        for (int k = 0; k < NEIGHBOUR_COUNT; k++) {
            CellRef n = field_Neighbour(field, column, row, k);
            text += std::to_string(n.column) + "," + std::to_string(n.row) + " ";
        }
        return text;
    };
    // Order: up-left, up-right, left, right, down-left, down-right.
    field->row_parity = 0;
    // At parity 0, row 2 is unshifted, so its upper and lower diagonals are columns c-1 and c. Row
    // 1 is shifted, so its diagonals are columns c and c+1.
    EXPECT_EQ(neighbours(3, 2), "2,1 3,1 2,2 4,2 2,3 3,3 ");
    EXPECT_EQ(neighbours(3, 1), "3,0 4,0 2,1 4,1 3,2 4,2 ");
    field->row_parity = 1;
    EXPECT_EQ(neighbours(3, 2), "3,1 4,1 2,2 4,2 3,3 4,3 ");
    // Row 0 is shifted: its up-left neighbour lies above the grid and counts as empty.
    EXPECT_EQ(neighbours(0, 0), "0,-1 1,-1 -1,0 1,0 0,1 1,1 ");
    // The storage is full, so the empty answer for row -1 comes from the bounds test alone.
    FillStorage(COLOUR_RED);
    EXPECT_EQ(IsCellOccupied(field, 0, -1), 0);
}

TEST_F(FieldTest, CellPositionsShiftOddRowsByHalfACell)
{
    // Cells are 32 pixels apart and rows are 28 apart. Column 2 is at 40+64, a shifted row adds
    // 16, and row 3 is at 68+3*28.
    field->field_top = 68;
    field->row_parity = 0;
    EXPECT_EQ(field_CellX(field, 2, 0), 40 + 64);
    EXPECT_EQ(field_CellX(field, 2, 1), 40 + 64 + 16);
    EXPECT_EQ(field_CellY(field, 3), 68 + 84);
    field->row_parity = 1;
    EXPECT_EQ(field_CellX(field, 2, 0), 40 + 64 + 16);
    EXPECT_EQ(field_CellX(field, 2, 1), 40 + 64);
}

TEST_F(FieldTest, ClearGridEmptiesColumnsBeyondTheFieldInUse)
{
    // Fills all long-layout storage, then clears while only the short layout is in use. The loop
    // then reads every stored cell directly, including columns 8 and beyond.
    column_count = LONG_COLUMNS;
    FillStorage(COLOUR_BLUE);
    column_count = SHORT_COLUMNS;
    ClearGrid(field);
    column_count = LONG_COLUMNS;
    for (int c = 0; c < GRID_COLUMNS; c++) {
        for (int r = 0; r < GRID_ROWS; r++) {
            ASSERT_EQ(field->grid[c][r], CELL_EMPTY) << c << "," << r;
        }
    }
}

} // namespace
