// The duel opening: the same four random rows on both fields, dealt in a fixed order, and the two
// transport failures of a network opening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utils.h"
#include "battle/match.h"
#include "battle/opening.h"
#include "board/field.h"
#include "display/chargement.h"
#include "display/display.h"
#include "harness.h"
#include "net/netgame.h"
#include "net/transport.h"

namespace {

PlayerField* const p1 = &player1_field;
PlayerField* const p2 = &player2_field;

constexpr int32_t SEED = 4242;
constexpr int OPENING_CELLS = 8 + 7 + 8 + 7;

class Opening : public testing::Test {
  protected:
    void SetUp() override
    {
        harness_Start(SEED);
        harness_LayOut(MODE_TWO_PLAYERS);
        for (PlayerField* field : {p1, p2}) {
            ClearGrid(field);
            ClearColourCounts(field);
        }
        fill_count = 0;
    }
};

TEST_F(Opening, BothFieldsGetTheSameCellsDrawnInDealingOrder)
{
    InitDuelOpening();
    const int32_t seed_after_opening = random_seed;

    random_seed = SEED;
    std::vector<int> expected;
    for (int i = 0; i < OPENING_CELLS; i++) {
        expected.push_back(static_cast<int>((utils_GetRandom() % 80000) / 10000));
    }
    EXPECT_EQ(seed_after_opening, random_seed) << "one draw per cell, nothing more";

    std::vector<int> dealt;
    int counts[COLOUR_COUNT] = {};
    for (int r = 0; r < GRID_ROWS; r++) {
        for (int c = 0; c < GRID_COLUMNS; c++) {
            ASSERT_EQ(p1->grid[c][r], p2->grid[c][r]) << c << "," << r;
            const bool dealt_cell = r < OPENING_ROWS && c < 8 - r % 2;
            if (dealt_cell) {
                dealt.push_back(p1->grid[c][r]);
                counts[p1->grid[c][r]]++;
            } else {
                EXPECT_EQ(p1->grid[c][r], CELL_EMPTY) << c << "," << r;
            }
        }
    }
    EXPECT_EQ(dealt, expected);
    for (int k = 0; k < COLOUR_COUNT; k++) {
        EXPECT_EQ(p1->colour_count[k], counts[k]) << "colour " << k;
        EXPECT_EQ(p2->colour_count[k], counts[k]) << "colour " << k;
    }
}

TEST_F(Opening, QueuesBothPlayAreasAndEveryBubbleOfBothFields)
{
    InitDuelOpening();
    EXPECT_EQ(fill_count, 2 + 2 * OPENING_CELLS);
    // The first cell of the shifted row 1 of player 2 sits half a cell in.
    const int colour = p2->grid[0][1];
    bool found = false;
    for (int i = 0; i < fill_count; i++) {
        const FillRecord& r = fill_queue[i];
        found |= r.surface == bubble_sheets[colour] && r.dst.x == p2->field_left + 16 &&
                 r.dst.y == p2->field_top + 28;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(fill_queue[0].surface, p1->field_background);
    EXPECT_EQ(fill_queue[0].dst.x, p1->field_left - 5);
    EXPECT_EQ(fill_queue[1].surface, p2->field_background);
    EXPECT_EQ(fill_queue[1].dst.x, p2->field_left - 5);
}

// With the null transport the host's first send and the joiner's first read fail at once: the match
// is ended as by a broken link, and the program goes on.
TEST_F(Opening, NetworkOpeningEndsTheMatchWhenTheTransportFails)
{
    transport_UseDriver("null");
    game_mode = MODE_NETWORK;
    for (int host : {1, 0}) {
        is_host = host;
        network_ok = 1;
        testing::internal::CaptureStderr();
        InitDuelOpening();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(network_ok, 0);
        EXPECT_NE(
            err.find(host ? "SDLNet_TCP_Send(...): Taille retourn" : "SDLNet_TCP_Recv(...): An error may"),
            std::string::npos)
            << err;
        EXPECT_EQ(p1->grid[0][0], CELL_EMPTY);
    }
    transport_UseDriver("tcp");
    network_ok = 1;
}

} // namespace
