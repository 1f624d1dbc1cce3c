// Launcher turning and shot flight: the path is walked pixel by pixel, bounced off the walls, and
// stopped at the ceiling or next to a resting bubble.
#pragma once

#include <cmath>

#include "board/field.h"
#include "board/launcher.h"

constexpr double ROW_FACTOR = 0.03571428571428571; // the double nearest 1/28, used as a multiplier
constexpr double COLUMN_FACTOR = 0.03125;          // 1/32
constexpr double LAUNCHER_MIN_ANGLE = 5.0;
constexpr double LAUNCHER_MAX_ANGLE = 175.0;
constexpr double COLLISION_DISTANCE = 26.0;
constexpr double MIRROR_ANGLE = 180.0;
constexpr int LAUNCHER_TURN_RATE = 3;
constexpr int SHOT_SPEED = 10;

void UpdateLauncher(PlayerField* field);
void MoveShot(PlayerField* field);
int ShotHitsGrid(const PlayerField* field, double centre_x, double centre_y, int column, int row);
int ShotHitsCell(const PlayerField* field, double centre_x, double centre_y, int column, int row);
double GetDistance(double x1, double y1, double x2, double y2);

// Fires the loaded bubble along angle, for a person's launcher (the battle loop) or the CPU's: it
// leaves at the shot speed (a penalty bubble before it flew faster) and is heard from the field's side.
void flight_Fire(PlayerField* field, double angle);

// The flight's geometry, shared by the real shot (MoveShot), the CPU's simulated shots (cpu_TracePath)
// and the aim guide (DrawAimGuide), which all start from the launcher (launcher_LoadedShotX). Each
// keeps its own step length and stop rule; these pieces keep the double arithmetic in one fixed order,
// so the three paths agree to the last bit. They are defined here, inline: the CPU takes them at every
// half-pixel step of the hundreds of paths of a sweep, where a call would keep the path's position out
// of the registers (the sweep took half as long again when they were not inline).

// The row under a flying bubble's centre, cy measured from the field's top.
inline int flight_RowUnder(double cy)
{
    return static_cast<int>(cy * ROW_FACTOR);
}

// The cell a flying bubble belongs to, from its centre (cx, cy) measured from the field's top-left:
// the row under the centre, the column under it in that row's shifting, and past the end of a short
// row the row's last cell.
inline CellRef flight_CellUnder(const PlayerField* field, double cx, double cy)
{
    int row = flight_RowUnder(cy);
    int odd = (row + field->row_parity) % 2; // field_RowOdd, taken here: rows of a path are never negative
    int column = static_cast<int>((cx - (CELL_WIDTH / 2) * odd) * COLUMN_FACTOR);
    if (column > column_count - odd - 1) {
        column = column_count - odd - 1;
    }
    return {column, row};
}

enum { WALL_NONE = 0, WALL_LEFT = 1, WALL_RIGHT = 2 };
// A bubble flying at `angle` whose left edge x (measured from field_left) has crossed a side wall is
// moved back along its path to where it touched the wall: x onto the wall, y back by as much (y may
// be measured from any origin), and the angle mirrored. Returns the wall, or WALL_NONE and changes
// nothing.
inline int flight_MirrorAtWall(double* x, double* y, double* angle)
{
    int wall;
    double overshoot; // how far past the wall, along x
    double wall_x;
    if (*x < 0) {
        wall = WALL_LEFT;
        overshoot = *x;
        wall_x = 0;
    } else if (*x + BUBBLE_SIZE > field_width) {
        wall = WALL_RIGHT;
        overshoot = *x + BUBBLE_SIZE - field_width;
        wall_x = field_width - BUBBLE_SIZE;
    } else {
        return WALL_NONE;
    }
    *x = wall_x;
    *y = *y + std::sin(*angle * DEG_TO_RAD) * (overshoot / std::cos(*angle * DEG_TO_RAD));
    *angle = MIRROR_ANGLE - *angle;
    return wall;
}
