// The launcher's geometry: where the loaded bubble waits, the angle unit every path is turned with,
// and how a penalty bubble leaves. Shared by the flight, the reload and the drawing of the launcher.
#pragma once

#include "board/field.h"

// Degrees to radians: single-precision π divided by 180 in double precision, not π/180. Which cell a
// shot lands in depends on it.
constexpr double DEG_TO_RAD = 0.017453293005625408;
constexpr int PENALTY_SHOT_SPEED = 80;
constexpr double PENALTY_SHOT_ANGLE = 90.5;
constexpr double LOADED_SHOT_Y = 392.0;

// Logical x of the loaded bubble's left edge, in the middle of the field above the pivot; its top is
// at LOADED_SHOT_Y.
int launcher_LoadedShotX(const PlayerField* field);
