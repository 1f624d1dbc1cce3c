// Matching: same-colour groups pop, clusters cut off from the ceiling fall.
#pragma once

#include "board/field.h"

// Returns 1 when the group at (column, row) in shot_colour has at least three cells and was
// removed, with the bubbles hanging only from it dropped; 0 leaves the grid unchanged.
int PopGroup(PlayerField* field, int column, int row);
int PopGroupOfColour(PlayerField* field, int column, int row, int colour);
void FindGroup(PlayerField* field, int column, int row);
void FindGroupOfColour(PlayerField* field, int column, int row, int colour);
// With start 1 the empty start cell is forced into the search, and cpu_group_at_ceiling is set
// when any other cell of row 0 is reached.
void FindGroupForCpu(PlayerField* field, int column, int row, int start);
void DetachAround(PlayerField* field, int column, int row);
void DropIfUnanchored(PlayerField* field, int column, int row);
void FindCluster(PlayerField* field, int column, int row);
