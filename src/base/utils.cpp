// The program's one pseudo-random generator (a small linear congruential generator) and arithmetic helpers.
#include "base/utils.h"

#include <ctime>

constexpr uint32_t RANDOM_MULTIPLIER = 1103515245u;
constexpr uint32_t RANDOM_INCREMENT = 12345u;
constexpr int32_t RANDOM_MODULUS = 2147483647;
constexpr uint32_t RANDOM_DIVISOR = 3u;

int32_t random_seed = 0;

// Called once by frame_StartUp, before the pictures are loaded.
void utils_InitRandom()
{
    random_seed = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)));
}

void utils_SetSeed(int32_t seed)
{
    random_seed = seed;
}

uint32_t utils_GetRandom()
{
    // The product and the sum wrap modulo 2^32 (unsigned arithmetic keeps that defined) and are then
    // read as signed; the remainder truncates toward zero, so the state keeps the sign of t.
    int32_t t =
        static_cast<int32_t>(static_cast<uint32_t>(random_seed) * RANDOM_MULTIPLIER + RANDOM_INCREMENT);
    random_seed = t % RANDOM_MODULUS;
    return static_cast<uint32_t>(random_seed) / RANDOM_DIVISOR;
}

int utils_AbsInt(int value)
{
    return value < 0 ? -value : value;
}

double utils_AbsDouble(double value)
{
    return value < 0.0 ? -value : value;
}

double utils_Square(double value)
{
    return value * value;
}
