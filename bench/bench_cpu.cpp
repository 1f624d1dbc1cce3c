// Prints what the CPU opponent costs a frame: one simulated path at each angle of a level-4 sweep,
// and one cpu_Step of the sweep, rating included, on an empty grid and on grids of a running duel.
#include <cstdio>
#include <ctime>

#include "base/timer.h"
#include "base/utils.h"
#include "board/field.h"
#include "board/launcher.h"
#include "cpu/cpu.h"

namespace {

constexpr int SWEEPS = 200;

// Processor time rather than wall time, so that other programs on the machine do not count.
double MicrosecondsSince(std::clock_t start)
{
    return 1e6 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// A right-hand duel field with its top `rows` rows filled with random colours.
void SetUpField(PlayerField* field, int rows)
{
    *field = {};
    field_ApplyLayout(LAYOUT_DUEL, field, 1);
    field->field_top = FIELD_TOP_START;
    field->shot_x = launcher_LoadedShotX(field);
    field->shot_y = LOADED_SHOT_Y;
    field->angle = 90.0;
    field->shot_colour = COLOUR_BLUE;
    field->cpu_level = CPU_DEMO;
    ClearGrid(field);
    for (int row = 0; row < rows; row++) {
        for (int column = 0; column < field_RowCells(field, row); column++) {
            field->grid[column][row] = static_cast<int>(utils_GetRandom() % COLOUR_COUNT);
        }
    }
}

void Measure(const char* name, int rows)
{
    PlayerField* field = &player2_field;
    SetUpField(field, rows);
    int paths = 0;
    long steps = 0;
    std::clock_t start = std::clock();
    for (int sweep = 0; sweep < SWEEPS; sweep++) {
        for (double angle = CPU_SWEEP_FIRST_ANGLE; angle <= CPU_SWEEP_LAST_ANGLE; angle += 0.5) {
            CellRef landing;
            steps += cpu_TracePath(field, angle, &landing);
            paths++;
        }
    }
    double path_us = MicrosecondsSince(start) / paths;

    int calls = 0;
    start = std::clock();
    for (int sweep = 0; sweep < SWEEPS; sweep++) {
        field->cpu_state = CPU_START_TURN;
        while (field->cpu_state != CPU_AIM_AND_FIRE) {
            cpu_Step(field);
            calls++;
        }
    }
    double step_us = MicrosecondsSince(start) / calls;
    std::printf("%-26s %8.2f us a path (%5ld steps on average) %8.2f us a sweep step\n", name, path_us,
                steps / paths, step_us);
}

} // namespace

int main()
{
    timer_UseControlledClock(0);
    random_seed = 1;
    std::printf("CPU opponent, level-4 sweep of 341 angles, %d sweeps each:\n", SWEEPS);
    Measure("empty grid", 0);
    Measure("4 rows (a duel opening)", 4);
    Measure("8 rows", 8);
    Measure("11 rows (near the end)", 11);
    return 0;
}
