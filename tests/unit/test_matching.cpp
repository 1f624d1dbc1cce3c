// Matching: which group pops, which clusters fall, in what order, and the CPU's group search.
#include <gtest/gtest.h>

#include <string>

#include "battle/match.h"
#include "board/matching.h"
#include "testkit.h"

namespace {

class MatchingTest : public testing::Test {
  protected:
    PlayerField* field = &player1_field;

    void SetUp() override
    {
        testkit_ResetRules(MODE_TWO_PLAYERS);
    }

    std::string ListText(const CellRef* list, int count)
    {
        std::string text;
        for (int k = 0; k < count; k++) {
            text += (k > 0 ? " " : "") + std::to_string(list[k].column) + "," + std::to_string(list[k].row);
        }
        return text;
    }
};

// The landed bubble is already in the grid when the pop runs.
TEST_F(MatchingTest, PopRemovesTheGroupAndEveryClusterCutOffFromTheCeiling)
{
    struct Case {
        const char* name;
        int parity;
        const char* before;
        int column, row, popped;
        const char* after;
        int removed;
    };
    const Case cases[] = {
        {"group of 2 stays", 0, "11------\n", 1, 0, 0, "11------\n", 0},
        {"group of 3 pops", 0, "-111-0--\n ----0--\n", 3, 0, 1, "-----0--\n ----0--\n", 3},
        {"held through a neutral", 0, "8111----\n 2-2----\n", 3, 0, 1, "8-------\n 2------\n", 4},
        {"hanging only from the group", 0, "111---0-\n 2---22\n2-------\n", 2, 0, 1, "------0-\n ----22-\n",
         5},
        // (3,2) meets (4,1) only when row 2 is the shifted one.
        {"parity 1 links", 1, "-------\n----11--\n---1---\n", 3, 2, 1, "", 3},
        {"parity 0 does not", 0, "--------\n ----11-\n---1----\n", 3, 2, 0, "--------\n ----11-\n---1----\n",
         0},
        {"neutral is never a group", 0, "8-------\n 1------\n81------\n", 1, 2, 0,
         "8-------\n 1------\n81------\n", 0},
    };
    for (const Case& c : cases) {
        testkit_ResetRules(MODE_TWO_PLAYERS);
        field->row_parity = c.parity;
        testkit_SetGrid(field, c.before);
        field->shot_colour = COLOUR_ORANGE;
        EXPECT_EQ(PopGroup(field, c.column, c.row), c.popped) << c.name;
        EXPECT_EQ(testkit_GridText(field), c.after) << c.name;
        EXPECT_EQ(field->removed_count, c.removed) << c.name;
        for (int k = 0; k < COLOUR_COUNT; k++) {
            int on_grid = 0;
            for (char cell : testkit_GridText(field)) {
                on_grid += cell == '0' + k;
            }
            EXPECT_EQ(field->colour_count[k], on_grid) << c.name << ", colour " << k;
        }
    }
}

// A cut-off cluster falls as a whole whatever its colours, in the order the search reached it; neutral
// bubbles fall too but were never counted as colours.
TEST_F(MatchingTest, ClustersFallInSearchOrderWithTheirOwnColours)
{
    testkit_SetGrid(field, "111-----\n"
                           " 2------\n"
                           "38------\n");
    field->shot_colour = COLOUR_ORANGE;
    ASSERT_EQ(PopGroup(field, 2, 0), 1);
    EXPECT_EQ(ListText(field->group_cells, field->group_count), "2,0 1,0 0,0");
    ASSERT_EQ(field->effects.fall_effect_count, 3);
    const int expected[][3] = {{40 + 16, 40 + 28, 2}, {40, 40 + 56, 3}, {40 + 32, 40 + 56, 8}};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(field->effects.fall_effects[k].x, expected[k][0]) << k;
        EXPECT_EQ(field->effects.fall_effects[k].y, expected[k][1]) << k;
        EXPECT_EQ(field->effects.fall_effects[k].colour, expected[k][2]) << k;
    }
    EXPECT_EQ(field->effects.pop_effect_count, 3);
    EXPECT_EQ(field->removed_count, 6);
    EXPECT_EQ(field->colour_count[COLOUR_BLUE], 0);
    EXPECT_EQ(field->colour_count[COLOUR_RED], 0);
    EXPECT_EQ(testkit_GridText(field), "");
}

TEST_F(MatchingTest, ClusterSearchStopsAtTheFirstCeilingCell)
{
    testkit_SetGrid(field, "00000000\n"
                           " 0000000\n"
                           "00000000\n");
    FindCluster(field, 0, 2);
    EXPECT_EQ(field->cluster_anchored, 1);
    EXPECT_EQ(ListText(field->cluster_cells, field->cluster_count), "0,2 0,1 0,0");
}

// The replay of the peer's landing pops with the colour it was given, whatever is in the launcher;
// only the colours 0 … 7 form groups.
TEST_F(MatchingTest, PopOfAGivenColour)
{
    testkit_SetGrid(field, "555-888-\n");
    field->shot_colour = COLOUR_GREEN;
    EXPECT_EQ(PopGroupOfColour(field, 0, 0, COLOUR_YELLOW), 1);
    ASSERT_EQ(field->effects.pop_effect_count, 3);
    EXPECT_EQ(field->effects.pop_effects[0].colour, COLOUR_YELLOW);
    EXPECT_EQ(PopGroupOfColour(field, 4, 0, CELL_NEUTRAL), 0);
    EXPECT_EQ(testkit_GridText(field), "----888-\n");
}

TEST_F(MatchingTest, CpuSearchStartsOnAnEmptyCellAndNotesTheCeiling)
{
    struct Case {
        const char* grid;
        int column, row;
        const char* group;
        int at_ceiling;
    };
    const Case cases[] = {
        {"--3-----\n", 2, 1, "2,1 2,0", 1}, // row 1 shifted: (2,0) is its up-left neighbour
        {"--------\n -------\n--------\n --3----\n", 2, 2, "2,2 2,3", 0},
        {"3-------\n", 1, 0, "1,0 0,0", 1},
        {"--------\n", 4, 0, "4,0", 0}, // the start cell itself does not count as the ceiling
        {"--------\n", 3, -1, "3,-1", 0},
    };
    for (const Case& c : cases) {
        testkit_SetGrid(field, c.grid);
        field->shot_colour = COLOUR_RED;
        field->group_count = 0;
        field->cpu_group_at_ceiling = 0;
        FindGroupForCpu(field, c.column, c.row, 1);
        EXPECT_EQ(ListText(field->group_cells, field->group_count), c.group) << c.column << "," << c.row;
        EXPECT_EQ(field->cpu_group_at_ceiling, c.at_ceiling) << c.column << "," << c.row;
    }
}

// The CPU rates a landing by the group its bubble would join: the same cells, in the same order, that
// the pop lists once the bubble has landed there.
TEST_F(MatchingTest, CpuSearchListsTheGroupThePopWillFind)
{
    struct Case {
        int parity;
        const char* grid;
        int column, row; // empty: where the bubble lands
        const char* group;
    };
    const Case cases[] = {
        {0, "33-33---\n 3-3----\n--3-----\n", 2, 0, "2,0 1,0 0,0 0,1 3,0 4,0 2,1 2,2"},
        {1, " -3-3--\n-3-3----\n --3----\n", 2, 1, "2,1 1,0 1,1 3,1 3,0 2,2"},
    };
    for (const Case& c : cases) {
        testkit_ResetRules(MODE_TWO_PLAYERS);
        field->row_parity = c.parity;
        testkit_SetGrid(field, c.grid);
        field->shot_colour = COLOUR_RED;
        field->group_count = 0;
        FindGroupForCpu(field, c.column, c.row, 1);
        const std::string predicted = ListText(field->group_cells, field->group_count);
        EXPECT_EQ(predicted, c.group) << c.grid;

        field->grid[c.column][c.row] = COLOUR_RED;
        field->colour_count[COLOUR_RED]++;
        ASSERT_EQ(PopGroup(field, c.column, c.row), 1) << c.grid;
        EXPECT_EQ(ListText(field->group_cells, field->group_count), predicted) << c.grid;
    }
}

} // namespace
