// Matching: same-colour groups of three or more pop, and every cluster no longer linked to the ceiling
// row falls. The searches are plain recursions over the six neighbours in their fixed order; their
// depth is bounded by the 238 cells of the largest grid.
#include "board/matching.h"

#include "effects/effects.h"

constexpr int GROUP_MINIMUM = 3; // a group pops from this size, the landed bubble included

static int IsListed(const CellRef* list, int count, int column, int row)
{
    for (int k = 0; k < count; k++) {
        if (list[k].column == column && list[k].row == row) {
            return 1;
        }
    }
    return 0;
}

// Appends to a search list. The lists have room for 1000 cells and a grid has 238, so a full list
// cannot happen; should it, the cell is refused and the search does not go through it.
static int Append(CellRef* list, int* count, int column, int row)
{
    if (*count >= SEARCH_LIST_SIZE) {
        return 0;
    }
    list[*count] = {column, row};
    (*count)++;
    return 1;
}

// The one same-colour search. Pop and CPU differ only in how they start and what they note: the CPU
// forces its start cell in (an empty cell where it considers placing shot_colour) and notes whether
// the group reaches the ceiling row, the start cell excepted. Cells are listed in the order the
// search first reaches them.
struct GroupSearch {
    int colour;
    int notes_ceiling; // sets cpu_group_at_ceiling when a cell of row 0 is reached
};

static void WalkGroup(PlayerField* field, const GroupSearch* search, int column, int row, int forced)
{
    if (!forced && !(IsCellOccupied(field, column, row) && field->grid[column][row] == search->colour)) {
        return;
    }
    // Before the duplicate test, so a row-0 cell already listed also counts.
    if (search->notes_ceiling && !forced && row == 0) {
        field->cpu_group_at_ceiling = 1;
    }
    if (IsListed(field->group_cells, field->group_count, column, row)) {
        return;
    }
    if (!Append(field->group_cells, &field->group_count, column, row)) {
        return;
    }
    for (int k = 0; k < NEIGHBOUR_COUNT; k++) {
        CellRef n = field_Neighbour(field, column, row, k);
        WalkGroup(field, search, n.column, n.row, 0);
    }
}

void FindGroupOfColour(PlayerField* field, int column, int row, int colour)
{
    const GroupSearch search = {colour, 0};
    WalkGroup(field, &search, column, row, 0);
}

void FindGroup(PlayerField* field, int column, int row)
{
    FindGroupOfColour(field, column, row, field->shot_colour);
}

// Called by the CPU player with start 1 on the empty cell where it considers placing a bubble of
// shot_colour; cpu_group_at_ceiling tells it whether the group would reach row 0.
void FindGroupForCpu(PlayerField* field, int column, int row, int start)
{
    const GroupSearch search = {field->shot_colour, 1};
    WalkGroup(field, &search, column, row, start == 1);
}

void FindCluster(PlayerField* field, int column, int row)
{
    if (!IsCellOccupied(field, column, row)) {
        return;
    }
    if (IsListed(field->cluster_cells, field->cluster_count, column, row)) {
        return;
    }
    if (!Append(field->cluster_cells, &field->cluster_count, column, row)) {
        return;
    }
    if (row == 0) {
        field->cluster_anchored = 1;
    }
    // Once the ceiling row is reached the search winds down; the partial list is not used.
    for (int k = 0; k < NEIGHBOUR_COUNT && field->cluster_anchored == 0; k++) {
        CellRef n = field_Neighbour(field, column, row, k);
        FindCluster(field, n.column, n.row);
    }
}

// Empties a cell of the grid and counts its bubble as removed; returns what the cell held. Neutral and
// transparent bubbles are removed too, but were never counted as colours.
static int TakeBubble(PlayerField* field, CellRef cell)
{
    int value = field->grid[cell.column][cell.row];
    field->removed_count++;
    if (value >= 0 && value < COLOUR_COUNT) {
        field->colour_count[value]--;
    }
    field->grid[cell.column][cell.row] = CELL_EMPTY;
    return value;
}

void DropIfUnanchored(PlayerField* field, int column, int row)
{
    field->cluster_anchored = 0;
    field->cluster_count = 0;
    FindCluster(field, column, row);
    if (field->cluster_anchored == 1) {
        return;
    }
    for (int k = 0; k < field->cluster_count; k++) {
        CellRef cell = field->cluster_cells[k];
        int value = TakeBubble(field, cell);
        effects_StartFall(&field->effects, field_CellX(field, cell.column, cell.row),
                          field_CellY(field, cell.row), value);
    }
}

// The cells of the popped group are already empty, so the searches go around them; a neighbour in a
// cluster already dropped is empty by its turn, so nothing falls or is counted twice.
void DetachAround(PlayerField* field, int column, int row)
{
    for (int k = 0; k < NEIGHBOUR_COUNT; k++) {
        CellRef n = field_Neighbour(field, column, row, k);
        if (IsCellOccupied(field, n.column, n.row)) {
            DropIfUnanchored(field, n.column, n.row);
        }
    }
}

// Every bubble of the popped group jumps off, in group order, with the given colour.
static void StartPops(PlayerField* field, int colour)
{
    for (int k = 0; k < field->group_count; k++) {
        const CellRef cell = field->group_cells[k];
        effects_StartPop(&field->effects, field_CellX(field, cell.column, cell.row),
                         field_CellY(field, cell.row), colour);
    }
}

// Removes the listed group and drops what hung from it. The pop animation is started by the caller.
static void RemoveGroup(PlayerField* field)
{
    for (int k = 0; k < field->group_count; k++) {
        TakeBubble(field, field->group_cells[k]);
    }
    for (int k = 0; k < field->group_count; k++) {
        DetachAround(field, field->group_cells[k].column, field->group_cells[k].row);
    }
}

// Called by LandShot with the landed bubble already in the grid at (column, row).
int PopGroup(PlayerField* field, int column, int row)
{
    field->group_count = 0;
    FindGroup(field, column, row);
    if (field->group_count < GROUP_MINIMUM) {
        return 0;
    }
    RemoveGroup(field);
    StartPops(field, field->shot_colour);
    return 1;
}

// Replays the peer's landing on the network mirror; the caller sets removed_count to 0 first. Only the
// colours 0 … 7 form groups, so any other colour (bad packet data) pops nothing.
int PopGroupOfColour(PlayerField* field, int column, int row, int colour)
{
    if (colour < 0 || colour >= COLOUR_COUNT) {
        return 0;
    }
    field->group_count = 0;
    FindGroupOfColour(field, column, row, colour);
    if (field->group_count < GROUP_MINIMUM) {
        return 0;
    }
    RemoveGroup(field);
    StartPops(field, colour);
    return 1;
}
