// The two player field records, the match-wide grid globals, and the grid's geometry and bounds.
#include "board/field.h"

PlayerField player1_field;
PlayerField player2_field;

int column_count = SHORT_COLUMNS;
int field_width = SHORT_COLUMNS * CELL_WIDTH;

void ClearGrid(PlayerField* field)
{
    // Every column of the storage, not only the first column_count: a short field laid out after a
    // long one must not inherit stale cells.
    for (int c = 0; c < GRID_COLUMNS; c++) {
        for (int r = 0; r < GRID_ROWS; r++) {
            field->grid[c][r] = CELL_EMPTY;
        }
    }
}

void ClearColourCounts(PlayerField* field)
{
    for (int k = 0; k < COLOUR_COUNT; k++) {
        field->colour_count[k] = 0;
    }
}

int field_RowOdd(const PlayerField* field, int row)
{
    // A row above the grid (negative index) is shifted like its mirror below: -1 like 1.
    return (row + field->row_parity) % 2 != 0 ? 1 : 0;
}

int field_RowCells(const PlayerField* field, int row)
{
    return column_count - field_RowOdd(field, row);
}

int field_CellInside(const PlayerField* field, int column, int row)
{
    // The storage test keeps a bad column_count from reaching past the 17 stored columns.
    return column >= 0 && row >= 0 && column < field_RowCells(field, row) && row <= GRID_ROWS - 1 &&
                   column < GRID_COLUMNS
               ? 1
               : 0;
}

int IsCellOccupied(const PlayerField* field, int column, int row)
{
    return field_CellInside(field, column, row) && field->grid[column][row] != CELL_EMPTY ? 1 : 0;
}

int IsCellColoured(const PlayerField* field, int column, int row)
{
    return IsCellOccupied(field, column, row) && field->grid[column][row] != CELL_NEUTRAL ? 1 : 0;
}

int field_CellX(const PlayerField* field, int column, int row)
{
    return field->field_left + column * CELL_WIDTH + (CELL_WIDTH / 2) * field_RowOdd(field, row);
}

int field_CellY(const PlayerField* field, int row)
{
    return field->field_top + row * ROW_HEIGHT;
}

int field_MiddleX(const PlayerField* field)
{
    return field->field_left + field_width / 2;
}

CellRef field_Neighbour(const PlayerField* field, int column, int row, int which)
{
    int o = field_RowOdd(field, row);
    switch (which) {
    case NEIGHBOUR_UP_LEFT:
        return {column + o - 1, row - 1};
    case NEIGHBOUR_UP_RIGHT:
        return {column + o, row - 1};
    case NEIGHBOUR_LEFT:
        return {column - 1, row};
    case NEIGHBOUR_RIGHT:
        return {column + 1, row};
    case NEIGHBOUR_DOWN_LEFT:
        return {column + o - 1, row + 1};
    default:
        return {column + o, row + 1};
    }
}

void field_ApplyLayout(int layout, PlayerField* field, int side)
{
    const FieldLayout& chosen = FIELD_LAYOUTS[layout];
    column_count = chosen.columns;
    field_width = column_count * CELL_WIDTH;
    field->field_left = chosen.left[side];
    field->field_right = field->field_left + field_width - 1;
}

void field_ResetSide(PlayerField* field)
{
    field->cleared = 0;
    field->lost = 0;
    field->fire_latch = 0;
    field->left_latch = 0;
    field->right_latch = 0;
    field->angle = 90.0;
    field->turn_start_angle = 90.0;
    field->removed_count = 0;
    field->mascot.pix_shown_state = -1;
    field->reports_landings = 0;
    field->outbox_count = 0;
    field->outbox_row_count = 0;
}
