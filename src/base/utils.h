// The one pseudo-random generator of the program, and small arithmetic helpers.
#pragma once

#include <cstdint>

extern int32_t random_seed;

void utils_InitRandom(); // seeds from the calendar time; called once by frame_StartUp
void utils_SetSeed(
    int32_t seed);          // the meter plays its levels from seeds of its own, then puts back the game's
uint32_t utils_GetRandom(); // next value, 0 … 1431655765

int utils_AbsInt(int value);
double utils_AbsDouble(double value);
double utils_Square(double value);
