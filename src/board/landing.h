// Landing a shot in the grid, and repainting the resting bubbles under an erased rectangle.
#pragma once

#include "board/field.h"

constexpr int TRANSPARENT_LIST_SIZE = 1000; // a full list refuses further cells

extern CellRef transparent_cells[TRANSPARENT_LIST_SIZE];
extern int transparent_cell_count; // reset by the battle loop at the start of every frame
void landing_ClearTransparentCells();

void LandShot(PlayerField* field, int column, int row);
void RepaintCellsUnder(PlayerField* field, int x, int y, int width, int height);
void RepaintCellAt(PlayerField* field, int x, int y);
void RepaintCell(PlayerField* field, int column, int row);
int IsTransparentCellDone(int column, int row);
