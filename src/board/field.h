// The player field record and its hexagonal grid: cell values, geometry and bounds.
#pragma once

#include <SDL.h>

#include "display/display.h"
#include "display/picturecheck.h"
#include "effects/effects.h"
#include "effects/pix.h"

constexpr int GRID_COLUMNS = 17; // storage is always 17 × 14, column-major: grid[column][row]
constexpr int GRID_ROWS = 14;
constexpr int CELL_EMPTY = -1;
constexpr int COLOUR_COUNT = 8; // colours 0 … 7
constexpr int CELL_NEUTRAL = 8;
constexpr int CELL_TRANSPARENT = 9;
constexpr int CELL_WIDTH = 32;
constexpr int ROW_HEIGHT = 28;
constexpr int SHORT_COLUMNS = 8;
constexpr int LONG_COLUMNS = 17;
static_assert(SHORT_COLUMNS * CELL_WIDTH == SHORT_GRID_WIDTH && LONG_COLUMNS * CELL_WIDTH == LONG_GRID_WIDTH,
              "the grid pictures hold the fields' cells");

// Where the fields of a battle stand, the one table of it: a solo field of 8 or 17 columns centred on
// the screen, and the duel's two fields of 8 columns, player 1's on the left.
enum { LAYOUT_SOLO_SHORT, LAYOUT_SOLO_LONG, LAYOUT_DUEL, LAYOUT_COUNT };
struct FieldLayout {
    int columns;
    int left[2]; // field_left of player 1's field, and of player 2's in the duel
};
constexpr FieldLayout FIELD_LAYOUTS[LAYOUT_COUNT] = {
    {SHORT_COLUMNS, {(LOGICAL_WIDTH - SHORT_COLUMNS * CELL_WIDTH) / 2, 0}},
    {LONG_COLUMNS, {(LOGICAL_WIDTH - LONG_COLUMNS * CELL_WIDTH) / 2, 0}},
    {SHORT_COLUMNS, {40, 344}},
};
// How far right of player 1's field player 2's stands in the duel: a network peer's field, which it
// draws on the left, is mirrored this far right.
constexpr int DUEL_FIELD_SHIFT = FIELD_LAYOUTS[LAYOUT_DUEL].left[1] - FIELD_LAYOUTS[LAYOUT_DUEL].left[0];

constexpr int SEARCH_LIST_SIZE = 1000; // a grid has 238 cells, so the search lists cannot fill up
constexpr int PENALTY_VOLLEY_MAX = 7;
constexpr int FIELD_TOP_START = 40;

// Bubble colours, the index of their sprite sheet.
enum {
    COLOUR_GREEN = 0,
    COLOUR_ORANGE = 1,
    COLOUR_BLUE = 2,
    COLOUR_RED = 3,
    COLOUR_MAGENTA = 4,
    COLOUR_YELLOW = 5,
    COLOUR_CYAN = 6,
    COLOUR_BLACK = 7
};

struct CellRef {
    int column;
    int row;
};

// A bubble that stuck in the grid, as the peer of a network battle is told of it.
enum { LANDING_SHOT = 1, LANDING_PENALTY = 2 };
struct Landing {
    int column;
    int row;
    int colour;
    int kind;
};
// Landings and pushed rows one frame can produce: one shot lands per frame, with at most one row pushed
// after it. The outbox refuses more.
constexpr int OUTBOX_SIZE = 4;

struct PenaltyEntry {
    int colour;
    int column;
};

struct PlayerField {
    int turn_rate; // +3 turns left, −3 right, 0 still (degrees per tick)
    double angle;  // 90 straight up, larger to the left; within [5, 175]
    double turn_start_angle;
    double shot_angle;
    int shot_flying;
    int turning;
    double shot_x, shot_y; // top-left of the shot bubble
    double prev_shot_x, prev_shot_y;
    int shot_speed;
    int shot_colour;
    int next_colour;
    int field_left;
    int field_right;
    int field_top;
    int field_bottom;
    int grid[GRID_COLUMNS][GRID_ROWS];
    CellRef group_cells[SEARCH_LIST_SIZE];
    int group_count;
    CellRef cluster_cells[SEARCH_LIST_SIZE];
    int cluster_count;
    int cluster_anchored;
    int colour_count[COLOUR_COUNT];
    int cleared;
    int lost;
    int fire_latch, left_latch, right_latch;
    int shots_since_push;
    int ceiling_drops;
    int row_parity;
    int battles_won;
    EffectLists effects; // what flies off this field
    PenaltyEntry penalty_queue[PENALTY_VOLLEY_MAX];
    int side;
    int cpu_group_at_ceiling;
    int cpu_state;
    int cpu_best_group, cpu_best_height, cpu_best_steps;
    double cpu_scan_angle, cpu_scan_limit, cpu_aim;
    int cpu_best_neighbours;
    int removed_count;
    int penalty_owed;
    int penalty_shown;
    int penalty_left;
    Uint32 cpu_think_start, cpu_think_delay;
    SDL_Surface* field_background;
    int danger_level;
    int danger_warned; // 1 while the bubbles stay one row from the last, once the warning has sounded
    MascotState mascot;
    Uint32 reload_ticks; // tick counts are unsigned and compared by difference (timer_IsPast)
    int shot_frame, pop_frame;
    Uint32 shot_frame_ticks, pop_frame_ticks;
    int cpu_level;
    // In a network battle, what this field's landings and row pushes have to tell the peer since the
    // battle loop last took them (every frame), in the order they happened.
    int reports_landings;
    Landing outbox[OUTBOX_SIZE];
    int outbox_count;
    int outbox_rows[OUTBOX_SIZE][SHORT_COLUMNS];
    int outbox_row_count;
};

extern PlayerField player1_field;
extern PlayerField player2_field;

// Sets column_count and field_width, and the field_left and field_right of the field that stands on
// that side of the layout (0: player 1's, the solo field; 1: player 2's in the duel). Called when a
// duel is laid out and when a level file chooses its field.
void field_ApplyLayout(int layout, PlayerField* field, int side);

extern int column_count; // columns in use: 8 or 17
extern int field_width;  // column_count × 32

// Start of a battle for one side: its counters, latches, launcher and mascot state (the grid apart).
// Called by the battle set-up and by the level meter.
void field_ResetSide(PlayerField* field);
void ClearGrid(PlayerField* field);
void ClearColourCounts(PlayerField* field);
int IsCellOccupied(const PlayerField* field, int column, int row);
int IsCellColoured(const PlayerField* field, int column, int row);
// 1 when the cell lies inside the grid in use (the bounds test of IsCellOccupied).
int field_CellInside(const PlayerField* field, int column, int row);

// 1 when row r of the field is a shifted row (one cell shorter), from (r + row_parity) % 2.
int field_RowOdd(const PlayerField* field, int row);
// Cells in use in a row: column_count, or one fewer for a shifted row.
int field_RowCells(const PlayerField* field, int row);
// Screen position (logical) of the top-left of a cell's bubble.
int field_CellX(const PlayerField* field, int column, int row);
int field_CellY(const PlayerField* field, int row);
// Logical x of the middle of the field, where its sounds come from.
int field_MiddleX(const PlayerField* field);

// The six neighbours of a cell, always visited in this order; every search of the grid relies on it.
constexpr int NEIGHBOUR_COUNT = 6;
enum {
    NEIGHBOUR_UP_LEFT = 0,
    NEIGHBOUR_UP_RIGHT = 1,
    NEIGHBOUR_LEFT = 2,
    NEIGHBOUR_RIGHT = 3,
    NEIGHBOUR_DOWN_LEFT = 4,
    NEIGHBOUR_DOWN_RIGHT = 5
};
// Neighbour number `which` (0 … 5, order above) of cell (column, row). It may lie outside the grid:
// the bounds test of IsCellOccupied treats such cells as empty.
CellRef field_Neighbour(const PlayerField* field, int column, int row, int which);
