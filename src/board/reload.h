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

void ReloadLauncher(PlayerField* field);
void NextColour(PlayerField* field);
void MakePenaltyVolley(PlayerField* field, int count);

// Index of the lowest occupied row as the danger grading and the duel end see it: the first row
// with no bubble, minus 1, plus ceiling_drops; 14 when every row holds a bubble.
int reload_Depth(const PlayerField* field);
// Danger band of a depth: 0 up to 3, 1 for 4 … 6, 2 for 7 … 9, 3 beyond.
int reload_DangerBand(int depth);
