// The pseudo-random generator's exact sequence and its range, and the controlled clock.
#include <climits>
#include <cstdint>

#include <gtest/gtest.h>

#include "base/timer.h"
#include "base/utils.h"

TEST(Random, FromSeedOneGivesTheKnownDrawsAndStates)
{
    struct Draw {
        uint32_t value;
        int32_t state;
    };
    const Draw expected[] = {{367842530u, 1103527590}, {841628407u, -1770082073}, {220941361u, 662824084}};
    random_seed = 1;
    for (const Draw& draw : expected) {
        EXPECT_EQ(utils_GetRandom(), draw.value);
        EXPECT_EQ(random_seed, draw.state);
    }
}

TEST(Random, SeedZeroGivesTheIncrementOverThree)
{
    random_seed = 0;
    EXPECT_EQ(utils_GetRandom(), 4115u);
    EXPECT_EQ(random_seed, 12345);
}

// The seed whose product-plus-increment wraps to t, from the multiplier's inverse modulo 2^32.
static int32_t SeedGiving(int32_t t)
{
    const uint32_t multiplier = 1103515245u;
    uint32_t inverse = multiplier; // Newton's iteration doubles the correct low bits each step
    for (int i = 0; i < 5; i++) {
        inverse *= 2u - multiplier * inverse;
    }
    return static_cast<int32_t>((static_cast<uint32_t>(t) - 12345u) * inverse);
}

TEST(Random, RemainderTruncatesTowardZeroAtTheExtremes)
{
    struct Case {
        int32_t t;
        int32_t state;
        uint32_t value;
    };
    const Case cases[] = {
        {INT32_MIN, -1, 1431655765u}, // the largest result there is
        {-1, -1, 1431655765u},
        {INT32_MAX, 0, 0u},
        {-INT32_MAX, 0, 0u},
        {-2147483646, -2147483646, 715827883u}, // the smallest result of a negative state
        {2147483646, 2147483646, 715827882u},
    };
    for (const Case& c : cases) {
        random_seed = SeedGiving(c.t);
        EXPECT_EQ(utils_GetRandom(), c.value) << "t = " << c.t;
        EXPECT_EQ(random_seed, c.state) << "t = " << c.t;
    }
}

TEST(Random, LongRunStaysWithinItsRange)
{
    random_seed = 20061224;
    for (int i = 0; i < 1000000; i++) {
        ASSERT_LE(utils_GetRandom(), 1431655765u);
        ASSERT_GT(random_seed, INT32_MIN + 1);
        ASSERT_LT(random_seed, INT32_MAX);
    }
}

TEST(Timer, ControlledClockAdvancesInsteadOfWaiting)
{
    timer_UseControlledClock(1000);
    EXPECT_EQ(timer_GetTicks(), 1000u);
    timer_Delay(2000); // would take two real seconds
    EXPECT_EQ(timer_GetTicks(), 3000u);
    timer_Advance(30);
    EXPECT_EQ(timer_GetTicks(), 3030u);
    timer_UseRealClock();
    EXPECT_EQ(timer_controlled, 0);
}
