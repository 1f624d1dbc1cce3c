// The CPU opponent: sweeps the launcher's range one simulated shot per frame, then aims and fires.
#pragma once

#include "board/field.h"

enum { CPU_HUMAN = 0, CPU_EASY = 1, CPU_MEDIUM = 2, CPU_CRAZY = 3, CPU_DEMO = 4 };
enum { CPU_START_TURN = 1, CPU_SWEEP = 2, CPU_AIM_AND_FIRE = 3, CPU_WAIT_SHOT = 4 };

void cpu_Step(PlayerField* field);
void cpu_RateLanding(PlayerField* field, int column, int row, int steps);
int cpu_CountNeighbourColours(const PlayerField* field, int column, int row);
