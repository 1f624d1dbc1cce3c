// The score of CLASSIC ADVENTURE on a table of shots, and the stars against par at their bounds.
#include <gtest/gtest.h>

#include "board/score.h"

namespace {

TEST(Score, ShotsOfALevel)
{
    const struct {
        int popped, fallen, points;
    } shots[] = {
        {0, 0, 0},    // a bubble that only sticks
        {3, 0, 30},   // the smallest group
        {3, 2, 70},   // and two that fall
        {9, 0, 90},   // one short of the bonus
        {10, 0, 300}, // a big group
        {3, 7, 370},  // a big fall: 30 + 140 + 200
        {0, 12, 440}, // a fall alone is never counted without a pop, but scores as one
    };
    score_StartRun();
    int total = 0;
    for (const auto& s : shots) {
        EXPECT_EQ(score_ForShot(s.popped, s.fallen), s.points)
            << s.popped << " popped, " << s.fallen << " fell";
        score_Landed(s.popped, s.fallen);
        total += s.points;
    }
    EXPECT_EQ(score_level, total);
    EXPECT_EQ(score_level_shots, 7);
    // Par 5 and 7 shots: 3 shots fewer than twice par, and 2 stars (7 <= 7.5).
    EXPECT_EQ(score_Cleared(5), 2);
    EXPECT_EQ(score_level, total + 300);
    EXPECT_EQ(score_run, total + 300);
    score_StartLevel();
    EXPECT_EQ(score_level, 0);
    EXPECT_EQ(score_run, total + 300) << "the run's score goes on";
}

TEST(Score, ClearBonusAndStarsAtTheirBounds)
{
    const struct {
        int par, shots, bonus, stars;
    } cases[] = {
        {4, 1, 700, 3}, {4, 4, 400, 3}, {4, 5, 300, 2}, {4, 6, 200, 2}, {4, 7, 100, 1}, {4, 8, 0, 1},
        {4, 30, 0, 1},  {5, 7, 300, 2}, {5, 8, 200, 1}, {1, 1, 100, 3}, {1, 2, 0, 1}, // 1.5 x par is 1.5: two
                                                                                      // shots are beyond it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(score_ClearBonus(c.par, c.shots), c.bonus)
            << "par " << c.par << ", " << c.shots << " shots";
        EXPECT_EQ(score_Stars(c.par, c.shots), c.stars) << "par " << c.par << ", " << c.shots << " shots";
    }
    EXPECT_EQ(score_FallbackPar(0), 1);
    EXPECT_EQ(score_FallbackPar(23), 6);
    EXPECT_EQ(score_FallbackPar(24), 6);
}

TEST(Score, StopsAtItsLargest)
{
    score_StartRun();
    for (int i = 0; i < 400000; i++) {
        score_Landed(100, 100);
    }
    EXPECT_EQ(score_run, SCORE_MAX);
}

} // namespace
