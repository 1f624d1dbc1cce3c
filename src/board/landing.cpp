// Landing a shot in the grid, and repainting the resting bubbles under an erased rectangle.
#include "board/landing.h"

#include <cstdio>

#include "base/gamemode.h"
#include "board/drawing.h"
#include "board/matching.h"
#include "board/reload.h"
#include "board/score.h"
#include "display/display.h"
#include "sound/sound.h"

CellRef transparent_cells[TRANSPARENT_LIST_SIZE];
int transparent_cell_count = 0;

void landing_ClearTransparentCells()
{
    transparent_cell_count = 0;
}

constexpr int PENALTY_FREE_REMOVALS = 3; // bubbles removed by one shot beyond these earn penalties

// Records the landing for the peer of a network battle; the battle loop hands it over every frame.
static void ReportLanding(PlayerField* field, int column, int row)
{
    if (field->outbox_count >= OUTBOX_SIZE) {
        return;
    }
    field->outbox[field->outbox_count++] = {column, row, field->shot_colour,
                                            field->penalty_left > 0 ? LANDING_PENALTY : LANDING_SHOT};
}

// Called by MoveShot when the flying bubble stops in (column, row).
void LandShot(PlayerField* field, int column, int row)
{
    // So that a row push during the reload can drop what is queued from here on.
    display_SetFillMark();
    if (field->reports_landings == 1) {
        ReportLanding(field, column, row);
    }

    // The flight only ever chooses a cell of the grid in use; anything else is not written, so that
    // neither the grid nor the colour counts can be corrupted.
    if (field_CellInside(field, column, row)) {
        field->grid[column][row] = field->shot_colour;
        if (field->shot_colour >= 0 && field->shot_colour < COLOUR_COUNT) {
            field->colour_count[field->shot_colour]++;
        }
    }
    field->removed_count = 0;

    // A penalty bubble never pops anything.
    int popped = 0;
    if (field->penalty_left == 0) {
        popped = PopGroup(field, column, row);
    }
    if (field->removed_count > PENALTY_FREE_REMOVALS) {
        field->penalty_owed += field->removed_count - PENALTY_FREE_REMOVALS;
    }
    sound_Landed(popped ? field->group_count : 0, field->removed_count, field_MiddleX(field));
    if (game_mode == MODE_SOLO) {
        const int group = popped ? field->group_count : 0;
        score_Landed(group, field->removed_count - group);
    }

    // Erase the flying sprite where it was last drawn.
    int x = static_cast<int>(field->prev_shot_x);
    int y = static_cast<int>(field->prev_shot_y);
    drawing_QueueBackgroundPatch(field, x, y, BUBBLE_SIZE, BUBBLE_SIZE);
    RepaintCellsUnder(field, x - field->field_left, y - field->field_top, BUBBLE_SIZE, BUBBLE_SIZE);

    // A popped bubble is already gone: the pop animation draws it.
    if (!popped && field_CellInside(field, column, row)) {
        drawing_QueueBubble(field->shot_colour, field_CellX(field, column, row), field_CellY(field, row));
    }

    ReloadLauncher(field);
}

// Samples the rectangle one cell pitch apart, right and bottom edges included, and repaints the cell
// under each sample. A bubble reaches 4 pixels into the row band below its own, so a rectangle that
// starts within the first 4 pixels of a band may cover a bubble of the band above.
void RepaintCellsUnder(PlayerField* field, int x, int y, int width, int height)
{
    const int overlap = BUBBLE_SIZE - ROW_HEIGHT;
    int sy = (y % ROW_HEIGHT < overlap) ? y - ROW_HEIGHT : y;
    for (;;) {
        int sx = x;
        for (;;) {
            RepaintCellAt(field, sx, sy);
            sx += CELL_WIDTH;
            if (sx == x + width + CELL_WIDTH) {
                break;
            }
            if (sx > x + width) {
                sx = x + width;
            }
        }
        sy += ROW_HEIGHT;
        if (sy == y + height + ROW_HEIGHT) {
            break;
        }
        if (sy > y + height) {
            sy = y + height;
        }
    }
}

void RepaintCellAt(PlayerField* field, int x, int y)
{
    int row = y / ROW_HEIGHT;
    int o = ((row < 0 ? -row : row) + field->row_parity) % 2;
    int column = (x - (CELL_WIDTH / 2) * o) / CELL_WIDTH;
    RepaintCell(field, column, row);
}

void RepaintCell(PlayerField* field, int column, int row)
{
    if (!IsCellOccupied(field, column, row)) {
        return;
    }
    int x = field_CellX(field, column, row);
    int y = field_CellY(field, row);
    if (field->grid[column][row] != CELL_TRANSPARENT) {
        drawing_QueueBubble(field->grid[column][row], x, y);
        return;
    }

    // A transparent cell shows the background. The list keeps it from being repainted twice in a
    // frame and ends the mutual recursion with RepaintCellsUnder; when the list is full the cell is
    // refused (treated as already repainted), since recording it is what ends the recursion.
    if (IsTransparentCellDone(column, row) || transparent_cell_count >= TRANSPARENT_LIST_SIZE) {
        return;
    }
    transparent_cells[transparent_cell_count] = {column, row};
    transparent_cell_count++;
    drawing_QueueBackgroundPatch(field, x, y, BUBBLE_SIZE, BUBBLE_SIZE);
    RepaintCellsUnder(field, x - field->field_left, y - field->field_top, BUBBLE_SIZE, BUBBLE_SIZE);
    std::puts("ERREUR: pas de bulles transparentes!");
}

int IsTransparentCellDone(int column, int row)
{
    for (int k = 0; k < transparent_cell_count; k++) {
        if (transparent_cells[k].column == column && transparent_cells[k].row == row) {
            return 1;
        }
    }
    return 0;
}
