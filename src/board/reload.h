// What comes after every landing: ceiling drops, pushed rows, penalty volleys, the lost test, the
// reload of the launcher and the choice of the next colour.
#pragma once

#include "board/field.h"

constexpr int SOLO_SHOTS_PER_DROP = 9;
constexpr int DUEL_SHOTS_PER_PUSH = 17;
constexpr int PENALTY_COLUMNS = 8;
constexpr int POINTER_RADIUS = 40;
constexpr int LAUNCHER_PIVOT_Y = 408;
constexpr int NEXT_BUBBLE_X_OFFSET = 10;
constexpr int NEXT_BUBBLE_Y = 430;
constexpr int LAST_PLAYABLE_ROW = 12; // before any ceiling drop; it moves up one row per drop
constexpr int DEPTH_FULL = 14;        // depth of a field whose every row holds a bubble

void ReloadLauncher(PlayerField* field);
void NextColour(PlayerField* field);
void MakePenaltyVolley(PlayerField* field, int count);

// Sends the next bubble of the current penalty volley flying from its column when the launcher is
// free; returns 1 when one left. Called every frame for each side, by the battle loop for a human
// player and by the CPU for its own. The volley is used from its last entry down; the reload after
// the bubble lands lowers penalty_left.
int reload_LaunchPenaltyBubble(PlayerField* field);

// Index of the lowest occupied row as the danger grading and the duel end see it: the first row
// with no bubble, minus 1, plus ceiling_drops; 14 when every row holds a bubble.
int reload_Depth(const PlayerField* field);
// Danger band of a depth: 0 up to 3, 1 for 4 … 6, 2 for 7 … 9, 3 beyond.
int reload_DangerBand(int depth);

// The first half of a row push, shared with the network mirror: patches the background over every
// bubble of rows 0 … 12, moves every row down by one (row 12 into row 13) and flips row_parity so that
// the moved rows keep their offsets. Row 0 is left empty for the caller to fill.
void reload_ShiftRowsDown(PlayerField* field);
// The ceiling band of a solo field once the ceiling has dropped: battle_offset_record at the place the
// drops give it (its bottom edge on field_top), queued with what would stand above the inside of the
// field's frame cut off, so that the frame's top border stays whole.
void reload_QueueCeilingBand(const PlayerField* field);
// Queues the sprite of every bubble of the field (rows 0 … 13), as after a row push.
void reload_DrawAllCells(const PlayerField* field);
