// Nothing is allocated while battles are played: the global operator new counts its calls here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "battle/match.h"
#include "board/field.h"
#include "harness.h"

namespace {

int counting = 0;
long allocations = 0;

void* Allocate(std::size_t size)
{
    if (counting) {
        allocations++;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

// Counts from the first frame of the match to its end: the script itself allocates nothing.
long AllocationsDuringMatch(int mode, int frames, void (*press)(int frame, Uint8 buttons[]))
{
    harness_Start();
    harness_frame_limit = frames;
    harness_PlayMatch(mode, [press](int frame, Uint8 buttons[]) {
        counting = 1;
        press(frame, buttons);
    });
    counting = 0;
    return allocations;
}

TEST(Allocation, BattlesAllocateNothing)
{
    struct {
        int mode;
        int frames;
        void (*press)(int frame, Uint8 buttons[]);
    } const cases[] = {
        // Two CPUs play battle after battle: sweeps, shots, pops, pushes, volleys, ends of battles.
        {MODE_CPU_VERSUS_CPU, 4000, [](int, Uint8[]) {}},
        // Both humans turn and fire in a rhythm of their own.
        {MODE_TWO_PLAYERS, 3000,
         [](int frame, Uint8 b[]) {
             b[PAD_L] = (frame % 40 == 0);
             b[PAD_R] = (frame % 55 == 0);
             b[PAD_LEFT] = (frame / 100) % 2;
             b[PAD_A] = (frame / 70) % 2;
         }},
        // Solo play through the level files until the game is lost.
        {MODE_SOLO, 3000,
         [](int frame, Uint8 b[]) {
             b[PAD_B] = (frame % 20 == 0);
             b[PAD_RIGHT] = (frame / 50) % 3 == 0;
             b[PAD_LEFT] = (frame / 50) % 3 == 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        allocations = 0;
        EXPECT_EQ(AllocationsDuringMatch(c.mode, c.frames, c.press), 0);
        EXPECT_GT(harness_frame_count, 100);
    }
}

} // namespace
