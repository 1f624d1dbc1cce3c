// Launcher turning and shot flight: the path is walked pixel by pixel, bounced off the walls, and
// stopped at the ceiling or next to a resting bubble.
#pragma once

#include "board/field.h"

// Degrees to radians: single-precision π divided by 180 in double precision, not π/180. Which cell a
// shot lands in depends on it.
constexpr double DEG_TO_RAD = 0.017453293005625408;
constexpr double ROW_FACTOR = 0.03571428571428571;  // the double nearest 1/28, used as a multiplier
constexpr double COLUMN_FACTOR = 0.03125;           // 1/32
constexpr double LAUNCHER_MIN_ANGLE = 5.0;
constexpr double LAUNCHER_MAX_ANGLE = 175.0;
constexpr double COLLISION_DISTANCE = 26.0;
constexpr double MIRROR_ANGLE = 180.0;
constexpr int LAUNCHER_TURN_RATE = 3;
constexpr int SHOT_SPEED = 10;
constexpr int PENALTY_SHOT_SPEED = 80;
constexpr double PENALTY_SHOT_ANGLE = 90.5;
constexpr double LOADED_SHOT_Y = 392.0;

void UpdateLauncher(PlayerField* field);
void MoveShot(PlayerField* field);
int ShotHitsGrid(const PlayerField* field, double centre_x, double centre_y, int column, int row);
int ShotHitsCell(const PlayerField* field, double centre_x, double centre_y, int column, int row);
double GetDistance(double x1, double y1, double x2, double y2);
