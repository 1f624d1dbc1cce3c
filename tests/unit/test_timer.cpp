// The frame limiter: frames that take no time are paced at 60 a second, a slow frame is not waited
// for, and a late one is not made up for by a burst of short ones. The real clock beside the game's.
#include <gtest/gtest.h>

#include "base/timer.h"

namespace {

class FrameLimiter : public ::testing::Test {
  protected:
    void SetUp() override
    {
        timer_UseControlledClock(50000);
        timer_limiter_on = 1;
        timer_LimitFrameRate(); // the first frame after a jump of the clock starts the pacing afresh
    }

    void TearDown() override
    {
        timer_UseRealClock();
        timer_limiter_on = 1;
    }

    // Runs frames that each take `work_ms` and returns how much the clock moved in all.
    Uint32 RunFrames(int count, Uint32 work_ms)
    {
        const Uint32 start = timer_GetTicks();
        for (int i = 0; i < count; i++) {
            timer_Advance(work_ms);
            timer_LimitFrameRate();
        }
        return timer_GetTicks() - start;
    }
};

TEST_F(FrameLimiter, FramesTakingNoTimeArePacedAtSixtyASecond)
{
    EXPECT_EQ(RunFrames(FRAMES_PER_SECOND, 0), 1000u);
    EXPECT_EQ(RunFrames(3 * FRAMES_PER_SECOND, 5), 3000u); // the wait tops up what the frame took
}

TEST_F(FrameLimiter, SlowFramesAreNotWaitedFor)
{
    EXPECT_EQ(RunFrames(10, 17), 170u);
    EXPECT_EQ(RunFrames(10, 40), 400u);
}

TEST_F(FrameLimiter, ALateFrameIsNotMadeUpForByShortOnes)
{
    RunFrames(1, 500);
    const Uint32 spent = RunFrames(3, 0);
    EXPECT_GE(spent, 49u); // three frames of 1/60 s, not three frames of nothing
    EXPECT_LE(spent, 51u);
}

TEST_F(FrameLimiter, OffItNeverWaits)
{
    timer_limiter_on = 0;
    EXPECT_EQ(RunFrames(100, 0), 0u);
}

// The network's deadlines run on the wall clock: neither a test's clock nor a pause holds them back.
TEST(RealClock, GoesOnWhateverTheGameClockDoes)
{
    timer_UseControlledClock(50000);
    timer_Pause();
    const Uint32 game_before = timer_GetTicks();
    const Uint32 real_before = timer_RealTicks();
    timer_RealDelay(30);
    EXPECT_GE(timer_RealTicks() - real_before, 30u);
    EXPECT_EQ(timer_GetTicks(), game_before);
    EXPECT_EQ(timer_controlled_now, 50000u); // a real delay is no advance of the test's clock
    timer_UseRealClock();
}

} // namespace
