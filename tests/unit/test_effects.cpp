// Pop and fall effects: how they start, how they move with the capped frame scale, and their lists.
#include <gtest/gtest.h>

#include "battle/match.h"
#include "effects/effects.h"
#include "frame/utils.h"
#include "testkit.h"

namespace {

class EffectsTest : public testing::Test {
  protected:
    PlayerField* field = &player1_field;

    void SetUp() override
    {
        testkit_ResetRules(MODE_TWO_PLAYERS);
    }

    FallEffect Fall(double y)
    {
        FallEffect effect = {};
        effect.x = 72.0;
        effect.y = y;
        effect.gravity = 1.5;
        effect.speed = 0.8;
        return effect;
    }
};

// Two draws per bubble, in group order: the direction from the first, the spread from the second.
TEST_F(EffectsTest, PopsStartAtTheirCellsWithTwoDrawsEach)
{
    testkit_SetGrid(field, "--------\n -------\n");
    field->row_parity = 0;
    field->group_cells[0] = {2, 0};
    field->group_cells[1] = {3, 1};
    field->group_cells[2] = {4, 1};
    field->group_count = 3;
    field->shot_colour = COLOUR_BLUE;

    int32_t seed = random_seed;
    uint32_t draws[6];
    for (uint32_t& draw : draws) {
        draw = utils_GetRandom();
    }
    int32_t seed_after = random_seed;
    random_seed = seed;
    effects_StartPops(field);
    EXPECT_EQ(random_seed, seed_after);

    ASSERT_EQ(field->pop_effect_count, 3);
    const double x0[] = {40 + 64, 40 + 96 + 16, 40 + 128 + 16};
    const double y0[] = {40, 68, 68};
    for (int k = 0; k < 3; k++) {
        const PopEffect& pop = field->pop_effects[k];
        int direction = (draws[2 * k] % 2 == 1) ? 1 : -1;
        int spread = 20 + static_cast<int>(draws[2 * k + 1] % 30);
        EXPECT_EQ(pop.x, x0[k]) << k;
        EXPECT_EQ(pop.y, y0[k]) << k;
        EXPECT_EQ(pop.colour, COLOUR_BLUE);
        EXPECT_EQ(pop.direction, direction) << k;
        EXPECT_EQ(pop.spread, spread) << k;
        EXPECT_EQ(pop.apex_x, x0[k] + direction * spread) << k;
        EXPECT_EQ(pop.apex_y, y0[k] - spread) << k;
    }
}

TEST_F(EffectsTest, FallStartsWithGravityFromOneDraw)
{
    int32_t seed = random_seed;
    uint32_t draw = utils_GetRandom();
    random_seed = seed;
    field->row_parity = 1;
    effects_StartFall(field, 1, 2, CELL_NEUTRAL);
    ASSERT_EQ(field->fall_effect_count, 1);
    const FallEffect& fall = field->fall_effects[0];
    EXPECT_EQ(fall.x, 40 + 32 + 16);
    EXPECT_EQ(fall.y, 40 + 56);
    EXPECT_EQ(fall.colour, CELL_NEUTRAL);
    EXPECT_EQ(fall.gravity, 1.0 + 0.1 * (draw % 20));
    EXPECT_EQ(fall.speed, 0.8);
}

// With spread 20 at one tick per frame the bubble reaches its apex 20 pixels up and 20 across; the
// height lags one step behind the sideways move.
TEST_F(EffectsTest, PopFollowsItsParabola)
{
    PopEffect pop = {100.0, 200.0, 0, 0, COLOUR_RED, 120.0, 180.0, 20, 1};
    effects_AddPop(field, &pop);
    const double heights[] = {200.0, 191.25, 185.0, 181.25, 180.0, 181.25, 185.0};
    for (int frame = 0; frame < 7; frame++) {
        effects_UpdatePops(field);
        const PopEffect& now = field->pop_effects[0];
        EXPECT_EQ(now.x, 105.0 + 5 * frame) << frame;
        EXPECT_EQ(now.y, heights[frame]) << frame;
        EXPECT_EQ(now.prev_x, 100.0 + 5 * frame) << frame;
    }
}

// A 100-ms frame moves effects as a 60-ms frame would; the frame scale itself is left alone.
TEST_F(EffectsTest, EffectsAdvanceAtMostTwoTicksPerFrame)
{
    PopEffect pop = {100.0, 200.0, 0, 0, COLOUR_RED, 80.0, 170.0, 30, -1};
    FallEffect fall = Fall(150.0);
    PlayerField* capped = &player2_field;
    effects_AddPop(field, &pop);
    effects_AddFall(field, &fall);
    effects_AddPop(capped, &pop);
    effects_AddFall(capped, &fall);

    frame_scale = 100.0 / 30.0;
    effects_UpdateFalls(field);
    effects_UpdatePops(field);
    EXPECT_EQ(frame_scale, 100.0 / 30.0);
    frame_scale = 2.0;
    effects_UpdateFalls(capped);
    effects_UpdatePops(capped);

    EXPECT_EQ(field->pop_effects[0].x, capped->pop_effects[0].x);
    EXPECT_EQ(field->pop_effects[0].x, 90.0);
    EXPECT_EQ(field->fall_effects[0].y, capped->fall_effects[0].y);
    EXPECT_EQ(field->fall_effects[0].speed, 0.8 + 1.5 * 2.0);
    EXPECT_EQ(field->fall_effects[0].y, 150.0 + (0.8 + 1.5 * 2.0) * 2.0);
    EXPECT_EQ(field->fall_effects[0].x, 72.0);
    EXPECT_EQ(field->fall_effects[0].prev_x, 72.0);
}

// An effect far below the play area is removed; the later ones move down in order, and the one that
// moved into the freed slot waits until the next frame.
TEST_F(EffectsTest, FinishedEffectsAreRemovedKeepingTheOrder)
{
    int end = field->field_bottom + 1000;
    FallEffect falls[] = {Fall(100.0), Fall(end + 0.0), Fall(300.0), Fall(400.0)};
    for (const FallEffect& fall : falls) {
        effects_AddFall(field, &fall);
    }
    effects_UpdateFalls(field);
    ASSERT_EQ(field->fall_effect_count, 3);
    EXPECT_GT(field->fall_effects[0].y, 100.0);
    EXPECT_EQ(field->fall_effects[1].y, 300.0); // skipped this frame
    EXPECT_GT(field->fall_effects[2].y, 400.0);

    effects_RemoveFall(field, 0);
    effects_RemoveFall(field, 5);
    ASSERT_EQ(field->fall_effect_count, 2);
    EXPECT_EQ(field->fall_effects[0].y, 300.0);
}

TEST_F(EffectsTest, FullListsDropFurtherEffects)
{
    for (int k = 0; k < MAX_EFFECTS; k++) {
        PopEffect pop = {static_cast<double>(k), 0, 0, 0, COLOUR_RED, 0, 0, 20, 1};
        effects_AddPop(field, &pop);
        FallEffect fall = Fall(k);
        effects_AddFall(field, &fall);
    }
    field->group_cells[0] = {0, 0};
    field->group_count = 1;
    effects_StartPops(field);
    effects_StartFall(field, 0, 0, COLOUR_RED);
    EXPECT_EQ(field->pop_effect_count, MAX_EFFECTS);
    EXPECT_EQ(field->fall_effect_count, MAX_EFFECTS);
    EXPECT_EQ(field->pop_effects[MAX_EFFECTS - 1].x, MAX_EFFECTS - 1.0);
    EXPECT_EQ(field->fall_effects[MAX_EFFECTS - 1].y, MAX_EFFECTS - 1.0);
}

} // namespace
