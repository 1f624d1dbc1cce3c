// Landing a shot in the grid, and repainting the resting bubbles under an erased rectangle.
#pragma once

#include "board/field.h"

constexpr int TRANSPARENT_LIST_SIZE = 1000; // a full list refuses further cells

// The play-area background picture is drawn with its top-left at (field_left - 5, 35); a patch of it
// under a screen point is found from these. The y term does not follow field_top, so patches stay
// right after the ceiling has dropped.
constexpr int FIELD_BACKGROUND_INSET_X = 5;
constexpr int FIELD_BACKGROUND_Y = 35;

extern CellRef transparent_cells[TRANSPARENT_LIST_SIZE];
extern int transparent_cell_count; // reset by the battle loop at the start of every frame

void LandShot(PlayerField* field, int column, int row);
void RepaintCellsUnder(PlayerField* field, int x, int y, int width, int height);
void RepaintCellAt(PlayerField* field, int x, int y);
void RepaintCell(PlayerField* field, int column, int row);
int IsTransparentCellDone(int column, int row);

// Queues the piece of the field's play-area background that lies under the screen rectangle
// (x, y, width, height) into the back-fill queue.
void landing_QueueBackgroundPatch(const PlayerField* field, int x, int y, int width, int height);
// Queues frame 0 of a bubble of the given cell value (0 … 8) at the screen point (x, y).
void landing_QueueBubble(int value, int x, int y);
