// The CPU opponent: sweeps the launcher's range one simulated shot per frame, then aims and fires.
#pragma once

#include <SDL.h>

#include "board/field.h"

enum { CPU_HUMAN = 0, CPU_EASY = 1, CPU_MEDIUM = 2, CPU_CRAZY = 3, CPU_DEMO = 4 };
enum { CPU_START_TURN = 1, CPU_SWEEP = 2, CPU_AIM_AND_FIRE = 3, CPU_WAIT_SHOT = 4 };

// Start values of a turn's best landing; cpu_best_height keeps CPU_NOTHING_ACCEPTED when a whole
// sweep took no landing.
constexpr int CPU_NOTHING_ACCEPTED = 999;
constexpr int CPU_NO_STEPS = 9999;
constexpr int CPU_NO_NEIGHBOURS = -1;

constexpr double CPU_SWEEP_FIRST_ANGLE = 5.0;
constexpr double CPU_SWEEP_LAST_ANGLE = 175.0;
constexpr double CPU_ALIGN_TOLERANCE = 1.0; // degrees between launcher and aim that count as aligned
constexpr Uint32 CPU_WANDER_MS = 7000;      // with nothing worth aiming at, turn about until loaded this long
constexpr Uint32 CPU_RANDOM_AIM_SPAN = 171; // a random aim is 5 + R mod 171: whole degrees 5 … 175

// A simulated shot moves half a pixel a step. The longest path, at 5 degrees from the loaded
// bubble 352 pixels below the ceiling, rises 0.5 × sin 5° ≈ 0.044 pixels a step and so needs about
// 8100 steps (a wall correction never undoes more than the step that crossed the wall). A path
// still running after CPU_MAX_PATH_STEPS is abandoned and not rated.
constexpr double CPU_PATH_STEP = 0.5;
constexpr int CPU_MAX_PATH_STEPS = 20000;

// Called by the battle loop once per frame for each computer-controlled side while the battle is
// undecided, after the loop has cleared the side's `turning` flag. Sides whose cpu_level is not
// 1 … 4 are left alone.
void cpu_Step(PlayerField* field);

// Rates the landing cell of the shot simulated at cpu_scan_angle, reached after `steps` steps, and
// makes it the turn's best landing when it beats the best so far.
void cpu_RateLanding(PlayerField* field, int column, int row, int steps);

// How strongly one colour surrounds a cell: the largest number of its six neighbours sharing one
// colour 0 … 7 (0 when none is coloured).
int cpu_CountNeighbourColours(const PlayerField* field, int column, int row);

// Follows a straight shot fired at `angle` from the bubble's current position, bouncing off the
// walls, until it reaches the ceiling or touches a resting bubble. Stores the landing cell and
// returns the number of steps taken, or 0 for a path abandoned after CPU_MAX_PATH_STEPS.
int cpu_TracePath(const PlayerField* field, double angle, CellRef* landing);
