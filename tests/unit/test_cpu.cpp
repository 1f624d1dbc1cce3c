// The CPU opponent: simulated paths, landing ratings, the turn's timing, wandering, penalty volleys
// and firing, on small grids written as text.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/timer.h"
#include "base/utils.h"
#include "battle/match.h"
#include "board/field.h"
#include "board/flight.h"
#include "cpu/cpu.h"
#include "testkit.h"

namespace {

constexpr int32_t SEED = 424242;
constexpr Uint32 CLOCK_START = 100000;
constexpr int RIGHT_FIELD_LEFT = 344;
constexpr int CALL_LIMIT = 5000; // far more calls than any turn takes

// The value the generator will give at its next draw, without drawing it.
uint32_t PeekRandom()
{
    int32_t saved = random_seed;
    uint32_t value = utils_GetRandom();
    random_seed = saved;
    return value;
}

// A seed whose next draw leaves the remainder `wanted` modulo `divisor`.
int32_t SeedGiving(uint32_t divisor, uint32_t wanted)
{
    for (int32_t seed = 1;; seed++) {
        random_seed = seed;
        if (PeekRandom() % divisor == wanted) {
            return seed;
        }
    }
}

class CpuTest : public testing::Test {
  protected:
    PlayerField* field = &player2_field;

    void SetUp() override
    {
        testkit_ResetField(field, RIGHT_FIELD_LEFT);
        field->side = 2;
        field->shot_colour = COLOUR_GREEN;
        field->cpu_level = CPU_DEMO;
        field->cpu_state = CPU_START_TURN;
        field->reload_ticks = CLOCK_START;
        timer_UseControlledClock(CLOCK_START);
        random_seed = SEED;
        frame_scale = 1.0;
    }

    void TearDown() override
    {
        timer_UseRealClock();
    }

    // Calls cpu_Step, moving the clock on by `ms` after each call, until every angle has been swept;
    // the next call closes the sweep. Returns the calls made.
    int SweepAllAngles(Uint32 ms)
    {
        int calls = 0;
        while ((field->cpu_state == CPU_START_TURN || field->cpu_scan_angle <= field->cpu_scan_limit) &&
               calls < CALL_LIMIT) {
            cpu_Step(field);
            timer_Advance(ms);
            calls++;
        }
        return calls;
    }

    // As SweepAllAngles, and the closing call too.
    int StepThroughSweep(Uint32 ms)
    {
        int calls = 0;
        while (field->cpu_state != CPU_AIM_AND_FIRE && calls < CALL_LIMIT) {
            cpu_Step(field);
            timer_Advance(ms);
            calls++;
        }
        return calls;
    }

    // Frames of play after the sweep: the CPU steps, then the launcher turns as the battle loop turns
    // it, until the CPU fires. Returns the frames taken, or -1 when it never fired.
    int FramesUntilFired(Uint32 ms, int limit)
    {
        for (int frame = 1; frame <= limit; frame++) {
            field->turning = 0;
            cpu_Step(field);
            if (field->shot_flying) {
                return frame;
            }
            UpdateLauncher(field);
            timer_Advance(ms);
        }
        return -1;
    }

    // The best landing as a turn starts.
    void StartRating()
    {
        field->cpu_best_group = 0;
        field->cpu_best_height = CPU_NOTHING_ACCEPTED;
        field->cpu_best_steps = CPU_NO_STEPS;
        field->cpu_best_neighbours = CPU_NO_NEIGHBOURS;
    }
};

// --- Simulated paths ---------------------------------------------------------------------------

struct PathCase {
    const char* name;
    int row_parity;
    const char* grid;
    double angle;
    int column, row;
    int min_steps, max_steps; // half-pixel steps; a range where rounding decides the last one
};

TEST_F(CpuTest, PathsClimbInHalfPixelStepsBounceOffTheWallsAndStopAtTheCeilingOrABubble)
{
    // The loaded bubble's top-left is 352 px below the ceiling, at x 112 of the 256-px field.
    const PathCase cases[] = {
        // Straight up drifts left by about 1.5e-5 px over the climb (the degree factor is not
        // exactly pi/180), so the centre ends a hair left of x 128: column 3, not 4. The sine is a
        // hair below 1 too, so the 352 px take 705 steps, as many as at 87 or 93 degrees.
        {"straight up", 0, "", 90.0, 3, 0, 705, 705},
        {"3 degrees right", 0, "", 87.0, 4, 0, 705, 705},
        {"5 degrees right", 0, "", 85.0, 4, 0, 707, 707},
        // 112 px right to the wall (rising 194), mirrored, 91 px back left to the ceiling: 812.9
        // steps of climb, and one more because the step that crossed the wall is moved back down
        // along the path to where the bubble met the wall.
        {"right wall", 0, "", 60.0, 4, 0, 814, 814},
        // 112 px left to the wall, mirrored, 52 px back right: 776.8 steps of climb, one more at the wall.
        {"left wall", 0, "", 115.0, 2, 0, 778, 778},
        // Left wall, right wall, and up to the ceiling at x 208. With row_parity 1 row 0 is shifted
        // and one cell shorter: the centre is over its last cell, column 6.
        {"both walls, shifted ceiling row", 1, "", 135.0, 6, 0, 997, 997},
        // Stopped by (7, 2) at the very step that met the right wall: the centre is over the last
        // 16 px of shifted row 3, which has no column 7.
        {"last half cell of a shifted row", 0, "--------\n-------\n-------1\n", 15.0, 6, 3, 1, 20000},
        // Under a bubble at (3, 5): contact once the centres are less than 26 px apart, landing in
        // the cell under the centre, which is below-right of the bubble.
        {"against a bubble", 0, "--------\n-------\n--------\n-------\n--------\n---1---\n", 90.0, 3, 6, 373,
         373},
        // The flattest angle bounces 18 times, 4023 px across in all, and still ends: 352 px up at
        // 0.5 sin 5 degrees a step.
        {"flattest angle", 0, "", 5.0, 3, 0, 8078, 8096},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        field->row_parity = c.row_parity;
        testkit_SetGrid(field, c.grid);
        CellRef landing = {-1, -1};
        int steps = cpu_TracePath(field, c.angle, &landing);
        EXPECT_EQ(landing.column, c.column);
        EXPECT_EQ(landing.row, c.row);
        EXPECT_GE(steps, c.min_steps);
        EXPECT_LE(steps, c.max_steps);
    }
}

TEST_F(CpuTest, EveryPathOfEverySweepEnds)
{
    // A crowded grid with a gap down the right side: paths bounce, squeeze and stop everywhere.
    testkit_SetGrid(field, "1 2 3 4 5 6 - -\n"
                           " 2 3 4 5 6 7 -\n"
                           "3 - 5 - 7 0 - -\n"
                           " - - - - 1 2 -\n");
    for (int parity = 0; parity <= 1; parity++) {
        field->row_parity = parity;
        for (double angle = CPU_SWEEP_FIRST_ANGLE; angle <= CPU_SWEEP_LAST_ANGLE; angle += 0.5) {
            CellRef landing;
            int steps = cpu_TracePath(field, angle, &landing);
            ASSERT_GT(steps, 0) << "angle " << angle;
            EXPECT_GE(landing.column, 0);
            EXPECT_LT(landing.column, field_RowCells(field, landing.row));
            EXPECT_GE(landing.row, 0);
            EXPECT_LT(landing.row, GRID_ROWS);
        }
    }
}

// --- Neighbour score -----------------------------------------------------------------------------

TEST_F(CpuTest, NeighbourScoreIsTheLargestCountOfOneColourAroundTheCell)
{
    struct Case {
        const char* name;
        int row_parity;
        const char* grid;
        int column, row;
        int expected;
    };
    // (3, 2) with parity 0 has the neighbours (2, 1) (3, 1) / (2, 2) (4, 2) / (2, 3) (3, 3).
    const Case cases[] = {
        {"nothing around", 0, "", 3, 2, 0},
        {"three of one colour beat two of another", 0, "--------\n--33---\n--3-5---\n--5----\n", 3, 2, 3},
        {"neutral and transparent bubbles do not count", 0, "--------\n--88---\n--9-9---\n--85---\n", 3, 2,
         1},
        {"the colour of the shot does not matter", 0, "--------\n--00---\n--------\n", 3, 2, 2},
        {"cells outside the grid count nothing", 0, "-2222222\n2222222\n", 0, 0, 2},
        // With parity 1 row 2 is shifted: its upper neighbours are (3, 1) and (4, 1).
        {"shifted row, parity 1", 1, "--------\n----1--\n--------\n----1--\n", 3, 2, 2},
        {"same cells, parity 0", 0, "--------\n----1--\n--------\n----1--\n", 3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->row_parity = c.row_parity;
        testkit_SetGrid(field, c.grid);
        EXPECT_EQ(cpu_CountNeighbourColours(field, c.column, c.row), c.expected);
    }
}

// --- Rating ----------------------------------------------------------------------------------

struct Landing {
    int column, row, steps;
};

struct RatingCase {
    const char* name;
    const char* grid; // the shot is green (0)
    std::vector<Landing> landings;
    int kept;   // index of the landing that stays best, -1 when none was taken
    int height; // cpu_best_height afterwards
};

TEST_F(CpuTest, RatingRulesDecideInTheirOrder)
{
    // Two green pockets: (2, 0) joins the pair in row 0 (group 3, one green neighbour); (4, 2)
    // joins the pair in row 1 (group 3) with two orange neighbours.
    const char* two_pockets = "0 0 - - - 1 1 1\n"
                              " - - - 1 0 0 1\n"
                              "- - - - - 1 - -\n";
    // The same pockets with one neighbour each.
    const char* plain_pockets = "0 0 - - - 1 1 1\n"
                                " - - - - 0 0 1\n";
    // A green pair in row 3 at the left; orange around (6, 4).
    const char* low_pair = "1 1 1 1 1 1 1 1\n"
                           " 1 1 1 1 1 1 1\n"
                           "1 1 1 1 1 1 1 1\n"
                           " 0 0 1 1 1 1 1\n";
    // Two orange bubbles above (3, 5) in row 4, and above (4, 9) in row 8.
    const char* orange_above = "--------\n-------\n--------\n-------\n"
                               "---11---\n-------\n--------\n-------\n"
                               "----11--\n";
    const char* green_at_row_11 = "--------\n-------\n--------\n-------\n--------\n-------\n"
                                  "--------\n-------\n--------\n-------\n--------\n"
                                  "---0---\n";
    const char* green_pair_at_row_11 = "--------\n-------\n--------\n-------\n--------\n-------\n"
                                       "--------\n-------\n--------\n-------\n--------\n"
                                       "---00--\n";
    const char* green_in_row_12 = "--------\n-------\n--------\n-------\n--------\n-------\n"
                                  "--------\n-------\n--------\n-------\n--------\n-------\n"
                                  "----0---\n";

    const RatingCase cases[] = {
        {"a larger group wins although lower", low_pair, {{6, 4, 300}, {0, 4, 500}}, 1, 4},
        {"a smaller group never replaces a larger one", low_pair, {{0, 4, 500}, {6, 4, 300}}, 0, 4},
        {"equal popping groups: neighbour score before row", two_pockets, {{2, 0, 300}, {4, 2, 500}}, 1, 2},
        {"... whichever comes first", two_pockets, {{4, 2, 500}, {2, 0, 300}}, 0, 2},
        {"equal popping groups and scores: the higher row", plain_pockets, {{4, 2, 300}, {2, 0, 500}}, 1, 0},
        {"then the shorter path", plain_pockets, {{2, 0, 500}, {2, 0, 400}}, 1, 0},
        {"a complete tie keeps the first", plain_pockets, {{2, 0, 400}, {2, 0, 400}}, 0, 0},
        // Groups of 1 down to row 7 are keyed by their distance from row 1, after the score.
        {"small group high up: neighbour score first", orange_above, {{3, 1, 300}, {3, 5, 500}}, 1, 4},
        {"small group high up: row 1 beats row 0", "", {{3, 0, 300}, {3, 1, 500}}, 1, 0},
        {"small group high up: rows 0 and 2 tie, then the path", "", {{3, 2, 300}, {3, 0, 300}}, 0, 1},
        // Lower down the row comes before the score.
        {"small group lower down: row first", orange_above, {{4, 9, 300}, {0, 8, 500}}, 1, 8},
        {"small group lower down: a better score does not make up for a lower row",
         orange_above,
         {{0, 8, 300}, {4, 9, 200}},
         0,
         8},
        {"a pair hanging from the ceiling is keyed by its row", "---0----\n", {{3, 1, 300}}, 0, 1},
        {"a pair below the ceiling by its distance from row 1", "--------\n---0---\n", {{2, 1, 300}}, 0, 0},
        {"row 12, group of 1: never taken", "", {{3, 12, 300}}, -1, CPU_NOTHING_ACCEPTED},
        {"row 12, group of 2: never taken", green_at_row_11, {{3, 12, 300}}, -1, CPU_NOTHING_ACCEPTED},
        {"row 13, group of 2: never taken", green_in_row_12, {{3, 13, 300}}, -1, CPU_NOTHING_ACCEPTED},
        {"row 12 that pops: taken", green_pair_at_row_11, {{4, 12, 300}}, 0, 12},
    };
    for (const RatingCase& c : cases) {
        SCOPED_TRACE(c.name);
        testkit_SetGrid(field, c.grid);
        StartRating();
        field->cpu_aim = -1.0;
        for (size_t i = 0; i < c.landings.size(); i++) {
            field->cpu_scan_angle = 10.0 * (i + 1);
            cpu_RateLanding(field, c.landings[i].column, c.landings[i].row, c.landings[i].steps);
        }
        EXPECT_EQ(field->cpu_aim, c.kept < 0 ? -1.0 : 10.0 * (c.kept + 1));
        EXPECT_EQ(field->cpu_best_height, c.height);
        if (c.kept >= 0) {
            EXPECT_EQ(field->cpu_best_steps, c.landings[c.kept].steps);
        }
    }
}

// --- The turn --------------------------------------------------------------------------------

// Every path from 87 to 93 degrees climbs to the ceiling in the same 705 steps, and on a complete
// tie the earlier, smaller angle stays: the CPU aims at the first of them that its sweep reaches.
TEST_F(CpuTest, OnAnEmptyGridEachStrengthAimsAtTheFirstSweptAngleOfTheShortestClimb)
{
    struct Case {
        int level;
        int calls; // the call that starts the turn, one call per swept angle, the closing call
        double aim;
        uint32_t error_spread;
    };
    const Case cases[] = {
        {CPU_EASY, 1 + 43 + 1, 89.0, 6}, // 5, 9, ... 85 (707 steps), 89 (705)
        {CPU_MEDIUM, 1 + 86 + 1, 87.0, 3},
        {CPU_CRAZY, 1 + 171 + 1, 87.0, 0},
        {CPU_DEMO, 1 + 341 + 1, 87.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        field->cpu_level = c.level;
        field->cpu_state = CPU_START_TURN;
        int calls = SweepAllAngles(30);
        EXPECT_EQ(field->cpu_state, CPU_SWEEP);
        EXPECT_EQ(field->cpu_aim, c.aim) << "before the aiming error";
        EXPECT_EQ(field->cpu_best_group, 1);
        EXPECT_EQ(field->cpu_best_height, 1); // row 0
        EXPECT_EQ(field->cpu_best_neighbours, 0);

        uint32_t error = c.error_spread > 0 ? PeekRandom() % c.error_spread : 0;
        cpu_Step(field);
        EXPECT_EQ(calls + 1, c.calls);
        EXPECT_EQ(field->cpu_state, CPU_AIM_AND_FIRE);
        EXPECT_EQ(field->cpu_aim, c.aim + error);
    }
}

TEST_F(CpuTest, TheLauncherTurnsOnlyOnceTheThinkingDelayHasPassed)
{
    struct Case {
        int level;
        Uint32 base, spread;
    };
    const Case cases[] = {
        {CPU_EASY, 1500, 2000},
        {CPU_MEDIUM, 1000, 1000},
        {CPU_CRAZY, 500, 100},
        {CPU_DEMO, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        field->cpu_level = c.level;
        field->cpu_state = CPU_START_TURN;
        field->angle = 120.0; // empty grid: the aim is near 90, so the launcher must turn right
        field->turn_rate = 0;
        field->turning = 0;
        Uint32 start = timer_GetTicks();
        Uint32 delay = c.base + (c.spread > 0 ? PeekRandom() % c.spread : 0);

        StepThroughSweep(0); // the sweep's frames take no time here
        EXPECT_EQ(field->cpu_think_start, start);
        EXPECT_EQ(field->cpu_think_delay, delay);

        timer_UseControlledClock(start + delay);
        cpu_Step(field);
        EXPECT_EQ(field->turning, 0);
        EXPECT_EQ(field->turn_rate, 0);

        timer_Advance(1);
        cpu_Step(field);
        EXPECT_EQ(field->turning, 1);
        EXPECT_EQ(field->turn_rate, -LAUNCHER_TURN_RATE);
        EXPECT_EQ(field->turn_start_angle, 120.0);
        timer_UseControlledClock(CLOCK_START);
    }
}

TEST_F(CpuTest, WithNothingWorthAimingAtItWandersUntilTheBubbleHasBeenLoadedOver7000Ms)
{
    // Twelve full rows: every landing is in row 12 with a group of 1, which is never taken.
    testkit_SetGrid(field, "11111111\n1111111\n11111111\n1111111\n11111111\n1111111\n"
                           "11111111\n1111111\n11111111\n1111111\n11111111\n1111111\n");
    SweepAllAngles(0);
    EXPECT_EQ(field->cpu_best_height, CPU_NOTHING_ACCEPTED);
    double first_aim = LAUNCHER_MIN_ANGLE + PeekRandom() % CPU_RANDOM_AIM_SPAN;
    cpu_Step(field);
    EXPECT_EQ(field->cpu_aim, first_aim);

    // Slow turning (1.5 degrees a frame) keeps to the plain one-degree alignment.
    frame_scale = 0.5;
    const Uint32 frame_ms = 15;
    int aims_drawn = 1;
    for (int frame = 0; frame < 2000 && !field->shot_flying; frame++) {
        double aim = field->cpu_aim;
        int32_t seed_before = random_seed;
        field->turning = 0;
        cpu_Step(field);
        Uint32 loaded_ms = timer_GetTicks() - static_cast<Uint32>(field->reload_ticks);
        if (field->cpu_aim != aim) {
            // A new aim only when the launcher had come within a degree of the old one.
            EXPECT_LE(field->angle, aim + CPU_ALIGN_TOLERANCE);
            EXPECT_GE(field->angle, aim - CPU_ALIGN_TOLERANCE);
            EXPECT_LE(loaded_ms, CPU_WANDER_MS);
            random_seed = seed_before;
            EXPECT_EQ(field->cpu_aim, LAUNCHER_MIN_ANGLE + utils_GetRandom() % CPU_RANDOM_AIM_SPAN);
            aims_drawn++;
        }
        if (field->shot_flying) {
            EXPECT_GT(loaded_ms, CPU_WANDER_MS);
            EXPECT_LE(field->angle, aim + CPU_ALIGN_TOLERANCE);
            EXPECT_GE(field->angle, aim - CPU_ALIGN_TOLERANCE);
            break;
        }
        UpdateLauncher(field);
        timer_Advance(frame_ms);
    }
    ASSERT_EQ(field->shot_flying, 1);
    EXPECT_GE(aims_drawn, 3);
    EXPECT_GE(field->cpu_aim, LAUNCHER_MIN_ANGLE);
    EXPECT_LE(field->cpu_aim, LAUNCHER_MAX_ANGLE);
    EXPECT_EQ(field->cpu_aim, static_cast<int>(field->cpu_aim)) << "random aims are whole degrees";
    EXPECT_EQ(field->shot_angle, field->cpu_aim);
    EXPECT_EQ(field->shot_speed, SHOT_SPEED);
    EXPECT_EQ(field->cpu_state, CPU_WAIT_SHOT);
}

TEST_F(CpuTest, ItFiresAtTheAimItselfOnceTheLauncherIsWithinADegree)
{
    field->cpu_level = CPU_CRAZY;
    StepThroughSweep(30);
    double aim = field->cpu_aim;
    field->angle = aim + 0.9; // aligned, and still told to turn towards the aim in the same call
    timer_Advance(1000);
    cpu_Step(field);
    EXPECT_EQ(field->shot_flying, 1);
    EXPECT_EQ(field->shot_angle, aim);
    EXPECT_EQ(field->shot_speed, SHOT_SPEED);
    EXPECT_EQ(field->turn_rate, 0);
    EXPECT_EQ(field->cpu_state, CPU_WAIT_SHOT);

    // It waits for the shot to stick, then starts the next turn.
    cpu_Step(field);
    EXPECT_EQ(field->cpu_state, CPU_WAIT_SHOT);
    field->shot_flying = 0;
    cpu_Step(field);
    EXPECT_EQ(field->cpu_state, CPU_START_TURN);
}

TEST_F(CpuTest, ALauncherThatStepsOverTheAimInOneFrameStillFires)
{
    // 30-ms frames turn the launcher 3 degrees, more than the 2-degree window around the aim:
    // from 4.5 below the aim it goes to 1.5 below, 1.5 above, 1.5 below, ... and would never stop
    // within a degree of it.
    StepThroughSweep(30);
    double aim = field->cpu_aim;
    field->angle = aim - 4.5;
    int frames = FramesUntilFired(30, 50);
    EXPECT_EQ(frames, 3); // the third call sees that the last turn went across the aim
    EXPECT_EQ(field->shot_angle, aim);
}

TEST_F(CpuTest, AnAimPushedPastTheLaunchersLimitIsHeldAt175)
{
    struct Case {
        int level;
        double aim;
        uint32_t spread, error;
        double expected;
    };
    const Case cases[] = {
        {CPU_EASY, 174.0, 6, 5, 175.0},
        {CPU_EASY, 168.0, 6, 5, 173.0},
        {CPU_MEDIUM, 174.0, 3, 2, 175.0},
        {CPU_MEDIUM, 173.0, 3, 2, 175.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim);
        field->cpu_level = c.level;
        field->cpu_state = CPU_SWEEP;
        field->cpu_scan_angle = CPU_SWEEP_LAST_ANGLE + 1.0; // the closing call
        field->cpu_scan_limit = CPU_SWEEP_LAST_ANGLE;
        field->cpu_best_height = 0;
        field->cpu_aim = c.aim;
        random_seed = SeedGiving(c.spread, c.error);
        cpu_Step(field);
        EXPECT_EQ(field->cpu_aim, c.expected);
    }

    // The launcher reaches 175 and the shot leaves there instead of the CPU turning for ever.
    field->cpu_think_start = timer_GetTicks();
    field->cpu_think_delay = 0;
    field->angle = 160.0;
    EXPECT_GT(FramesUntilFired(30, 50), 0);
    EXPECT_EQ(field->shot_angle, 175.0);
}

TEST_F(CpuTest, WhileAVolleyIsPendingItLaunchesPenaltyBubblesAndNeverItsOwn)
{
    StepThroughSweep(30);
    double aim = field->cpu_aim;
    field->angle = aim;
    timer_Advance(CPU_WANDER_MS);
    field->penalty_left = 2;
    field->penalty_queue[0] = {COLOUR_YELLOW, 6};
    field->penalty_queue[1] = {COLOUR_RED, 1};

    // The last entry goes first; the launch takes the whole call.
    cpu_Step(field);
    EXPECT_EQ(field->shot_flying, 1);
    EXPECT_EQ(field->shot_angle, PENALTY_SHOT_ANGLE);
    EXPECT_EQ(field->shot_speed, PENALTY_SHOT_SPEED);
    EXPECT_EQ(field->shot_colour, COLOUR_RED);
    EXPECT_EQ(field->shot_x, RIGHT_FIELD_LEFT + 32 * 1);
    EXPECT_EQ(field->shot_y, LOADED_SHOT_Y);
    EXPECT_EQ(field->cpu_state, CPU_AIM_AND_FIRE);

    // In flight: the launcher is aligned, but the CPU does not fire while bubbles are still due.
    for (int i = 0; i < 3; i++) {
        cpu_Step(field);
    }
    EXPECT_EQ(field->shot_angle, PENALTY_SHOT_ANGLE);
    EXPECT_EQ(field->shot_speed, PENALTY_SHOT_SPEED);
    EXPECT_EQ(field->cpu_state, CPU_AIM_AND_FIRE);

    // It landed and the reload counted it: the next one goes.
    field->shot_flying = 0;
    field->penalty_left = 1;
    cpu_Step(field);
    EXPECT_EQ(field->shot_colour, COLOUR_YELLOW);
    EXPECT_EQ(field->shot_x, RIGHT_FIELD_LEFT + 32 * 6);

    // The volley is over: the CPU's own bubble leaves at its aim.
    field->shot_flying = 0;
    field->penalty_left = 0;
    field->shot_x = RIGHT_FIELD_LEFT + field_width / 2 - 16;
    cpu_Step(field);
    EXPECT_EQ(field->shot_flying, 1);
    EXPECT_EQ(field->shot_angle, aim);
    EXPECT_EQ(field->shot_speed, SHOT_SPEED);
    EXPECT_EQ(field->cpu_state, CPU_WAIT_SHOT);

    // A volley arriving at the start of a turn delays the turn itself.
    field->cpu_state = CPU_START_TURN;
    field->shot_flying = 0;
    field->penalty_left = 1;
    field->cpu_think_start = 0;
    cpu_Step(field);
    EXPECT_EQ(field->shot_angle, PENALTY_SHOT_ANGLE);
    EXPECT_EQ(field->cpu_state, CPU_START_TURN);
    EXPECT_EQ(field->cpu_think_start, 0u);
}

TEST_F(CpuTest, ASideWithoutAStrengthIsNeverPlayed)
{
    for (int level : {int{CPU_HUMAN}, CPU_DEMO + 1, -1}) {
        SCOPED_TRACE(level);
        field->cpu_level = level;
        field->cpu_state = CPU_START_TURN;
        field->penalty_left = 1;
        int32_t seed = random_seed;
        cpu_Step(field);
        EXPECT_EQ(field->shot_flying, 0);
        EXPECT_EQ(field->cpu_state, CPU_START_TURN);
        EXPECT_EQ(random_seed, seed);
    }
}

// --- Against the real flight ------------------------------------------------------------------

TEST_F(CpuTest, TheShotLandsWhereTheSweepFoundTheBestLandingAndPops)
{
    struct Case {
        const char* name;
        const char* grid;
    };
    // Green pairs that can be reached only near a wall or past other bubbles.
    const Case cases[] = {
        {"pair in the top right corner", "1 1 1 1 1 1 0 0\n"
                                         " 1 1 1 1 1 1 -\n"
                                         "1 1 1 1 1 1 - -\n"
                                         " 1 1 1 1 1 - -\n"},
        {"pair low on the left behind a ledge", "1 1 1 1 1 1 1 1\n"
                                                " 2 2 2 2 2 2 2\n"
                                                "0 - 3 3 3 3 3 3\n"
                                                " 0 - - - - - -\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit_ResetRules(MODE_VERSUS_CPU, SEED);
        field->cpu_level = CPU_CRAZY;
        field->cpu_state = CPU_START_TURN;
        field->shot_colour = COLOUR_GREEN;
        field->next_colour = COLOUR_ORANGE;
        field->reload_ticks = timer_GetTicks();
        testkit_SetGrid(field, c.grid);
        testkit_ClearQueues();

        StepThroughSweep(30);
        ASSERT_EQ(field->cpu_best_group, 3);
        ASSERT_GT(FramesUntilFired(30, 200), 0);
        for (int frame = 0; frame < 200 && field->shot_flying; frame++) {
            UpdateLauncher(field);
            testkit_ClearQueues();
        }
        EXPECT_EQ(field->shot_flying, 0);
        EXPECT_EQ(field->colour_count[COLOUR_GREEN], 0) << testkit_GridText(field);
    }
}

} // namespace
