// Pop and fall effects: how they start, how they move with the capped frame scale, and their lists.
#include <gtest/gtest.h>

#include "base/utils.h"
#include "battle/match.h"
#include "board/matching.h"
#include "effects/effects.h"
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

// A popped group: the bubble hanging from it falls first (one draw, for its gravity), then every bubble
// of the group jumps off in group order with two draws each (the direction, then the spread).
TEST_F(EffectsTest, PopsAndFallsStartAtTheirCellsInDrawOrder)
{
    testkit_SetGrid(field, "--2-----\n"
                           " --22---\n"
                           "--8-----\n");
    field->row_parity = 0;

    int32_t seed = random_seed;
    uint32_t draws[7];
    for (uint32_t& draw : draws) {
        draw = utils_GetRandom();
    }
    int32_t seed_after = random_seed;
    random_seed = seed;
    ASSERT_EQ(PopGroupOfColour(field, 2, 0, COLOUR_BLUE), 1);
    EXPECT_EQ(random_seed, seed_after);

    ASSERT_EQ(field->effects.fall_effect_count, 1);
    const FallEffect& fall = field->effects.fall_effects[0];
    EXPECT_EQ(fall.x, 40 + 64);
    EXPECT_EQ(fall.y, 40 + 56);
    EXPECT_EQ(fall.colour, CELL_NEUTRAL);
    EXPECT_EQ(fall.gravity, 1.0 + 0.1 * (draws[0] % 20));
    EXPECT_EQ(fall.speed, 0.8);

    ASSERT_EQ(field->effects.pop_effect_count, 3);
    const double x0[] = {40 + 64, 40 + 64 + 16, 40 + 96 + 16}; // (2, 0), then (2, 1) and (3, 1)
    const double y0[] = {40, 68, 68};
    for (int k = 0; k < 3; k++) {
        const PopEffect& pop = field->effects.pop_effects[k];
        int direction = (draws[1 + 2 * k] % 2 == 1) ? 1 : -1;
        int spread = 20 + static_cast<int>(draws[2 + 2 * k] % 30);
        EXPECT_EQ(pop.x, x0[k]) << k;
        EXPECT_EQ(pop.y, y0[k]) << k;
        EXPECT_EQ(pop.colour, COLOUR_BLUE);
        EXPECT_EQ(pop.direction, direction) << k;
        EXPECT_EQ(pop.spread, spread) << k;
        EXPECT_EQ(pop.apex_x, x0[k] + direction * spread) << k;
        EXPECT_EQ(pop.apex_y, y0[k] - spread) << k;
    }
}

TEST_F(EffectsTest, FullListsDropFurtherEffects)
{
    for (int k = 0; k < MAX_EFFECTS; k++) {
        PopEffect pop = {static_cast<double>(k), 0, 0, 0, COLOUR_RED, 0, 0, 20, 1};
        effects_AddPop(&field->effects, &pop);
        FallEffect fall = Fall(k);
        effects_AddFall(&field->effects, &fall);
    }
    effects_StartPop(&field->effects, 0, 0, COLOUR_RED);
    effects_StartFall(&field->effects, 0, 0, COLOUR_RED);
    EXPECT_EQ(field->effects.pop_effect_count, MAX_EFFECTS);
    EXPECT_EQ(field->effects.fall_effect_count, MAX_EFFECTS);
    EXPECT_EQ(field->effects.pop_effects[MAX_EFFECTS - 1].x, MAX_EFFECTS - 1.0);
    EXPECT_EQ(field->effects.fall_effects[MAX_EFFECTS - 1].y, MAX_EFFECTS - 1.0);
}

} // namespace
