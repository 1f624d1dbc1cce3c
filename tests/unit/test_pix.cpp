// Mascot animation: the timing table, the chance and fallback draws, and when a redraw is requested.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "base/timer.h"
#include "base/utils.h"
#include "board/field.h"
#include "effects/pix.h"

namespace {

// Fixed seed, so the same draws come up in every test. StillPictureIsDrawnOnceAndNeverAdvances
// checks that random_seed still holds this value afterwards, which proves no draw was taken.
constexpr int32_t SEED = 20240601;

class PixTest : public testing::Test {
  protected:
    // player1_field is not a member of the fixture, so it lives across tests. SetUp therefore
    // resets every mascot field the tests read.
    PlayerField* field = &player1_field;

    void SetUp() override
    {
        // pix_InitAnimPix prints progress lines. Capturing stdout keeps them out of the test log,
        // and the captured text is thrown away.
        testing::internal::CaptureStdout();
        pix_InitAnimPix();
        testing::internal::GetCapturedStdout();
        // From here on, time moves only through timer_Advance, so the timing of each frame can be
        // reproduced to the millisecond.
        timer_UseControlledClock(5000);
        random_seed = SEED;
        field->danger_level = 0;
        // -1 matches no state, so the next pix_AnimatePix call treats the state as new and starts
        // it at frame 0.
        field->mascot.pix_shown_state = -1;
        field->mascot.pix_dirty = 0;
        field->mascot.pix_choosing = 0;
        field->mascot.pix_row = 0;
        field->mascot.pix_frame = 0;
        field->mascot.pix_strip = 0;
    }

    void TearDown() override
    {
        // The real clock comes back before the next test.
        timer_UseRealClock();
        testing::internal::CaptureStdout();
        pix_InitAnimPix(); // some tests install their own table
        testing::internal::GetCapturedStdout();
    }

    // Puts the animation of `state` at the moment it arrives at `row` and has to choose a frame.
    void ArriveAt(int state, int row)
    {
        field->danger_level = state;
        field->mascot.pix_shown_state = state;
        field->mascot.pix_strip = state;
        // pix_choosing = 1 makes the next call choose a frame at pix_row. Setting pix_shown_state
        // equal to the danger level keeps that call from restarting the state at frame 0.
        field->mascot.pix_choosing = 1;
        field->mascot.pix_row = row;
    }

    // Steps the animation 1 ms at a time from a fresh start of `state` and records every frame shown
    // with how long it stayed, until `count` frames have ended (or 100 simulated seconds have passed).
    std::vector<std::pair<int, Uint32>> FramesShown(int state, int count)
    {
        field->danger_level = state;
        field->mascot.pix_shown_state = -1;
        std::vector<std::pair<int, Uint32>> shown;
        // With pix_shown_state at -1, this first call starts the state at frame 0. That is the
        // frame being timed when the loop begins.
        pix_AnimatePix(&field->mascot, field->danger_level);
        int frame = field->mascot.pix_frame;
        Uint32 since = timer_GetTicks();
        // Each step clears pix_dirty first, so a set flag marks exactly the call that chose the
        // next frame. The ticks since the previous choice are the time the old frame was shown.
        for (int ms = 0; ms < 100000 && static_cast<int>(shown.size()) < count; ms++) {
            timer_Advance(1);
            field->mascot.pix_dirty = 0;
            pix_AnimatePix(&field->mascot, field->danger_level);
            if (field->mascot.pix_dirty) {
                shown.emplace_back(frame, timer_GetTicks() - since);
                frame = field->mascot.pix_frame;
                since = timer_GetTicks();
            }
        }
        return shown;
    }
};

// Values the generator gives from the current seed, without consuming them.
std::vector<uint32_t> PeekRandom(int count)
{
    int32_t saved = random_seed;
    std::vector<uint32_t> values;
    for (int i = 0; i < count; i++) {
        values.push_back(utils_GetRandom());
    }
    // Putting the seed back makes the peek free of side effects, so the test can predict the very
    // draws pix_AnimatePix will take from the same seed.
    random_seed = saved;
    return values;
}

// A seed whose next value passes (or fails) a chance test of `chance` percent.
int32_t SeedWhere(int chance, bool pass)
{
    // Seeds are tried upward from 1 until one meets the wanted outcome. Only a chance from 1 to 99
    // can give both outcomes: with 0 every value fails, and with 100 every value passes.
    for (int32_t seed = 1;; seed++) {
        random_seed = seed;
        bool passes = PeekRandom(1)[0] % 100 < static_cast<uint32_t>(chance);
        if (passes == pass) {
            return seed;
        }
    }
}

TEST_F(PixTest, StartUpPrintsItsProgressLinesAndEveryFallbackChainEndsAtAFrameAlwaysShown)
{
    testing::internal::CaptureStdout();
    pix_InitAnimPix();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "In pix_InitAnimPix\nLeaving pix_InitAnimPix\n");

    // Frame counts for states 0 to 6. State 6 has one frame, and the inner loop skips it, so it
    // has no chain to follow.
    const int counts[PIX_STATE_COUNT] = {10, 17, 19, 11, 11, 11, 1};
    for (int s = 0; s < PIX_STATE_COUNT; s++) {
        ASSERT_EQ(pix_anims[s].frame_count, counts[s]) << "state " << s;
        for (int f = 0; s != 6 && f < pix_anims[s].frame_count; f++) {
            int row = f;
            int hops = 0;
            // Fallbacks are followed until a frame with chance 100 is reached. A chain without a
            // cycle visits each frame at most once, so more hops than frame_count means a loop.
            while (pix_anims[s].frames[row].chance < 100) {
                row = pix_anims[s].frames[row].fallback;
                ASSERT_LT(row, pix_anims[s].frame_count);
                ASSERT_LE(++hops, pix_anims[s].frame_count) << "state " << s << " frame " << f << " loops";
            }
            // The change taken from jitter is below jitter, so a frame whose duration exceeds its
            // jitter can never be shortened to zero or less.
            EXPECT_GT(pix_anims[s].frames[f].duration, pix_anims[s].frames[f].jitter);
        }
    }
}

TEST_F(PixTest, StillPictureIsDrawnOnceAndNeverAdvances)
{
    // The first call draws the single frame. The next 100 calls cover 50 s, and none of them may
    // redraw, change the frame or take a random value.
    field->danger_level = 6;
    pix_AnimatePix(&field->mascot, field->danger_level);
    EXPECT_EQ(field->mascot.pix_dirty, 1);
    EXPECT_EQ(field->mascot.pix_strip, 6);
    EXPECT_EQ(field->mascot.pix_frame, 0);

    field->mascot.pix_dirty = 0;
    for (int i = 0; i < 100; i++) {
        timer_Advance(500);
        pix_AnimatePix(&field->mascot, field->danger_level);
        ASSERT_EQ(field->mascot.pix_dirty, 0);
        ASSERT_EQ(field->mascot.pix_frame, 0);
    }
    EXPECT_EQ(random_seed, SEED) << "a still picture draws no random values";
}

TEST_F(PixTest, WinAndLossShowTheirLastFrameTenSeconds)
{
    // Stepped by 1 ms, a frame of duration d stays d + 2 ms: it ends once more than d ms have passed,
    // and the next frame is chosen in the following call.
    using Shown = std::vector<std::pair<int, Uint32>>;
    // Every span is exact, which shows these frames have no jitter. For state 4, frames 0 and 1
    // last 1000 ms, frames 2 to 9 last 100 ms and frame 10 lasts 10000 ms, each plus the 2 ms the
    // stepping adds.
    Shown won = {{0, 1002}, {1, 1002}, {2, 102}, {3, 102}, {4, 102},   {5, 102},
                 {6, 102},  {7, 102},  {8, 102}, {9, 102}, {10, 10002}};
    Shown lost = {{0, 102}, {1, 102}, {2, 102}, {3, 102}, {4, 102},   {5, 102},
                  {6, 102}, {7, 102}, {8, 102}, {9, 102}, {10, 10002}};
    EXPECT_EQ(FramesShown(4, 11), won);
    EXPECT_EQ(field->mascot.pix_frame, 0) << "the cycle starts again at frame 0";
    EXPECT_EQ(FramesShown(5, 11), lost);
    EXPECT_EQ(field->mascot.pix_frame, 0);
}

TEST_F(PixTest, ChanceTestAndItsFallbackUseFreshDraws)
{
    struct Case {
        int state, row;
    };
    // SeedWhere must find both a passing and a failing seed for every row here, so each row's
    // chance lies between 1 and 99.
    const Case cases[] = {{0, 1}, {0, 3}, {0, 9}, {1, 1}, {1, 14}, {2, 1}, {2, 17}, {3, 1}};
    for (const Case& c : cases) {
        const PixFrame& frame = pix_anims[c.state].frames[c.row];
        for (bool pass : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "state " << c.state << " row " << c.row << (pass ? " passes" : " fails"));
            random_seed = SeedWhere(frame.chance, pass);
            std::vector<uint32_t> r = PeekRandom(4);
            // Draw 0 decides the row's own chance test. On a failure, draw 1 goes to the
            // fallback's test, so the jitter draws start one later.
            int shown = pass ? c.row : frame.fallback;
            const PixFrame& chosen = pix_anims[c.state].frames[shown];
            int first_jitter_draw = pass ? 1 : 2;
            int draws = first_jitter_draw + (chosen.jitter != 0 ? 2 : 0);
            int duration = chosen.duration;
            // Jitter takes two draws. The first one's parity picks longer (odd) or shorter (even),
            // and the second modulo jitter gives the amount. Example: duration 2500, jitter 1000
            // and draws 7 and 2345 give 2500 + 345 = 2845.
            if (chosen.jitter != 0) {
                int change =
                    static_cast<int>(r[first_jitter_draw + 1] % static_cast<uint32_t>(chosen.jitter));
                duration += (r[first_jitter_draw] % 2 == 1) ? change : -change;
            }
            // The value at index draws is the first one pix_AnimatePix must leave untaken.
            std::vector<uint32_t> after = PeekRandom(draws + 1);

            ArriveAt(c.state, c.row);
            field->mascot.pix_dirty = 0;
            pix_AnimatePix(&field->mascot, field->danger_level);
            EXPECT_EQ(field->mascot.pix_frame, shown);
            EXPECT_EQ(field->mascot.pix_duration, duration);
            EXPECT_EQ(field->mascot.pix_dirty, 1);
            EXPECT_EQ(field->mascot.pix_frame_start, timer_GetTicks());
            EXPECT_EQ(utils_GetRandom(), after[draws]) << "draws consumed";
        }
    }
}

TEST_F(PixTest, ChainsOfFailuresAreFollowedUntilAFramePasses)
{
    // This is a hand-built table that replaces state 0. TearDown loads the real table again.
    PixAnim chain = {};
    chain.frame_count = 4;
    chain.frames[0] = {100, 0, 0, 2};   // never shown
    chain.frames[2] = {100, 0, 0, 1};   // never shown
    chain.frames[1] = {300, 0, 100, 0}; // always shown
    chain.frames[3] = {100, 0, 100, 0};
    pix_anims[0] = chain;

    // The path is 0 → 2 → 1, with one chance draw per frame tried (r[0], r[1], r[2]). Frame 1 has
    // no jitter, so r[3] is the next value left.
    std::vector<uint32_t> r = PeekRandom(4);
    ArriveAt(0, 0);
    pix_AnimatePix(&field->mascot, field->danger_level);
    EXPECT_EQ(field->mascot.pix_frame, 1);
    EXPECT_EQ(field->mascot.pix_duration, 300);
    EXPECT_EQ(utils_GetRandom(), r[3]) << "one fresh draw per frame tried";
}

TEST_F(PixTest, FirstFrameOfTheCalmStateLastsTwoAndAHalfSecondsGiveOrTakeOne)
{
    for (int32_t seed : {1, 77, 4242, 999999, SEED}) {
        random_seed = seed;
        field->mascot.pix_shown_state = -1;
        field->danger_level = 0;
        pix_AnimatePix(&field->mascot, field->danger_level);
        EXPECT_EQ(field->mascot.pix_frame, 0);
        // The bounds are 2500 ± 999. A change of draw % 1000 is at most 999 either way.
        EXPECT_GE(field->mascot.pix_duration, 1501);
        EXPECT_LE(field->mascot.pix_duration, 3499);
    }
}

TEST_F(PixTest, RedrawIsRequestedExactlyWhenTheFrameOrTheStateChanges)
{
    int changes = 0;
    for (Uint32 ms = 0; ms < 120000; ms++) {
        int state = static_cast<int>(ms / 20000) % 4; // 0 1 2 3 0 1, twenty seconds each
        field->danger_level = state;
        // A frame is chosen in the call after the previous one ran out (possibly the same frame again,
        // when a chance test falls back to it), and at once after a change of state.
        bool due = field->mascot.pix_choosing == 1 || field->mascot.pix_shown_state != state;
        // This is the frame before the call, used to check that a call with no choice due leaves
        // it unchanged.
        int frame = field->mascot.pix_frame;
        field->mascot.pix_dirty = 0;
        pix_AnimatePix(&field->mascot, field->danger_level);
        ASSERT_EQ(field->mascot.pix_dirty, due ? 1 : 0) << "at " << ms << " ms";
        ASSERT_TRUE(due || field->mascot.pix_frame == frame) << "at " << ms << " ms";
        changes += due;
        timer_Advance(1);
    }
    // Over 120 s more than 100 choices must happen, so the checks above cannot pass without ever
    // being exercised.
    EXPECT_GT(changes, 100);
}

TEST_F(PixTest, ChangeOfStateRestartsAtFrameZeroOfTheNewPicture)
{
    // Playing state 5 until three frames have ended leaves frame 3 shown, so the reset to frame 0
    // can be seen.
    FramesShown(5, 3);
    ASSERT_EQ(field->mascot.pix_frame, 3);
    field->danger_level = 3;
    field->mascot.pix_dirty = 0;
    pix_AnimatePix(&field->mascot, field->danger_level);
    EXPECT_EQ(field->mascot.pix_strip, 3);
    EXPECT_EQ(field->mascot.pix_frame, 0);
    EXPECT_EQ(field->mascot.pix_dirty, 1);
}

TEST_F(PixTest, UnknownStateLeavesTheMascotAsItIs)
{
    FramesShown(5, 3);
    // These values are outside the table's states. Frame, strip and redraw flag must all stay as
    // state 5 left them.
    for (int state : {-1, 7, 1000}) {
        field->danger_level = state;
        field->mascot.pix_dirty = 0;
        pix_AnimatePix(&field->mascot, field->danger_level);
        EXPECT_EQ(field->mascot.pix_frame, 3);
        EXPECT_EQ(field->mascot.pix_strip, 5);
        EXPECT_EQ(field->mascot.pix_dirty, 0);
    }
}

} // namespace
