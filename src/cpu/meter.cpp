// The level meter: a level played headless by the strongest computer player; see meter.h.
#include "cpu/meter.h"

#include <algorithm>

#include "base/timer.h"
#include "base/utils.h"
#include "board/flight.h"
#include "board/landing.h"
#include "board/level.h"
#include "board/reload.h"
#include "cpu/cpu.h"
#include "display/display.h"
#include "sound/sound.h"

// What a frame of the battle loop clears and the drawing consumes; the meter draws nothing.
static void ForgetDrawing(PlayerField* field)
{
    display_ClearQueues();
    landing_ClearTransparentCells();
    field->effects.pop_effect_count = 0;
    field->effects.fall_effect_count = 0;
}

// The start of a solo battle for player 1, as InitOneBattle makes it, without its drawing.
void meter_StartLevel(const LevelFileData* level, int32_t seed)
{
    utils_SetSeed(seed);
    PlayerField* field = &player1_field;
    field->cpu_level = CPU_HUMAN;
    display_ClearQueues();
    field_ResetSide(field);
    field->ceiling_drops = 0;
    field->shots_since_push = -1;
    ClearGrid(field);
    ClearColourCounts(field);
    field->shot_speed = SHOT_SPEED;
    field->field_top = FIELD_TOP_START;
    level_Lay(field, level, 0);
    NextColour(field);
    ReloadLauncher(field);
    ForgetDrawing(field);
}

// Fires the loaded bubble at the angle and lets it fly, frame by frame, until it has landed and the
// launcher is loaded again.
static void Fire(PlayerField* field, double angle)
{
    field->shot_flying = 1;
    field->shot_angle = angle;
    field->shot_speed = SHOT_SPEED;
    field->turn_rate = 0;
    while (field->shot_flying == 1) {
        UpdateLauncher(field);
        if (timer_controlled) {
            timer_Advance(METER_FRAME_MS);
        }
    }
    ForgetDrawing(field);
}

// The strongest computer player's choice: its whole sweep rated by its own rules, or a random aim when
// no landing was worth taking.
static double ChooseAim(PlayerField* field)
{
    field->cpu_best_group = 0;
    field->cpu_best_height = CPU_NOTHING_ACCEPTED;
    field->cpu_best_steps = CPU_NO_STEPS;
    field->cpu_best_neighbours = CPU_NO_NEIGHBOURS;
    for (field->cpu_scan_angle = CPU_SWEEP_FIRST_ANGLE; field->cpu_scan_angle <= CPU_SWEEP_LAST_ANGLE;
         field->cpu_scan_angle += METER_SWEEP_STEP) {
        CellRef landing;
        int steps = cpu_TracePath(field, field->cpu_scan_angle, &landing);
        if (steps > 0) {
            cpu_RateLanding(field, landing.column, landing.row, steps);
        }
    }
    if (field->cpu_best_height == CPU_NOTHING_ACCEPTED) {
        return CPU_SWEEP_FIRST_ANGLE + static_cast<double>(utils_GetRandom() % CPU_RANDOM_AIM_SPAN);
    }
    return field->cpu_aim;
}

// Everything the meter's shots change that belongs to its caller: kept on entry, given back on exit.
struct CallerState {
    int32_t seed;
    double scale;
};

static CallerState EnterMeter()
{
    CallerState caller = {random_seed, frame_scale};
    timer_SetFrameScale(1.0);
    sound_Hush(1);
    return caller;
}

static void LeaveMeter(const CallerState& caller)
{
    utils_SetSeed(caller.seed);
    timer_SetFrameScale(caller.scale);
    sound_Hush(0);
}

int meter_PlayOnce(const LevelFileData* level, int32_t seed)
{
    CallerState caller = EnterMeter();
    meter_StartLevel(level, seed);
    PlayerField* field = &player1_field;
    int result = -1;
    for (int shots = 1; shots <= METER_MAX_SHOTS; shots++) {
        Fire(field, ChooseAim(field));
        if (field->cleared) {
            result = shots;
            break;
        }
        if (field->lost) {
            break;
        }
    }
    LeaveMeter(caller);
    return result;
}

void meter_Describe(const LevelFileData* level, MeterFigures* figures)
{
    *figures = MeterFigures{};
    figures->long_field = level->long_field;
    int colour_seen[LEVELFILE_COLOURS] = {};
    for (int column = 0; column < level->columns; column++) {
        for (int row = 0; row < LEVELFILE_ROWS; row++) {
            int value = level->cells[column][row];
            figures->bubbles += (value != LEVELFILE_EMPTY);
            figures->neutral += (value == LEVELFILE_NEUTRAL);
            if (value >= 0 && value < LEVELFILE_COLOURS) {
                colour_seen[value] = 1;
            }
        }
    }
    for (int seen : colour_seen) {
        figures->colours += seen;
    }
    figures->median_shots = -1;
}

// The first shot of one colour at one angle, from the level's start kept in start.
static void TryFirstShot(const PlayerField* start, int32_t start_seed, int colour, double angle,
                         MeterFigures* figures)
{
    player1_field = *start;
    utils_SetSeed(start_seed);
    player1_field.shot_colour = colour;
    Fire(&player1_field, angle);
    int removed = player1_field.removed_count;
    figures->best_first_shot = std::max(figures->best_first_shot, removed);
    if (angle == METER_STRAIGHT_UP) {
        figures->straight_first_shot = std::max(figures->straight_first_shot, removed);
    }
    figures->one_shot_clear |= player1_field.cleared;
}

static PlayerField first_shot_start; // the level as it starts, for the whole-level measures

void meter_MeasureFirstShots(const LevelFileData* level, MeterFigures* figures)
{
    CallerState caller = EnterMeter();
    meter_StartLevel(level, METER_FIRST_SEED);
    first_shot_start = player1_field;
    int32_t start_seed = random_seed;
    for (int colour = 0; colour < COLOUR_COUNT; colour++) {
        if (first_shot_start.colour_count[colour] == 0) {
            continue;
        }
        for (double angle = LAUNCHER_MIN_ANGLE; angle <= LAUNCHER_MAX_ANGLE; angle += METER_SWEEP_STEP) {
            TryFirstShot(&first_shot_start, start_seed, colour, angle, figures);
        }
    }
    LeaveMeter(caller);
}

static double Median(int* won, int count)
{
    if (count == 0) {
        return -1;
    }
    std::sort(won, won + count);
    int half = count / 2;
    return (count % 2) ? won[half] : (won[half - 1] + won[half]) / 2.0;
}

static int won_shots[METER_MAX_RUNS];

void meter_MeasureRuns(const LevelFileData* level, int runs, MeterFigures* figures)
{
    runs = std::min(runs, METER_MAX_RUNS);
    int won_count = 0;
    figures->lost = 0;
    for (int k = 0; k < runs; k++) {
        int shots = meter_PlayOnce(level, METER_FIRST_SEED + k);
        if (shots < 0) {
            figures->lost++;
        } else {
            won_shots[won_count++] = shots;
        }
    }
    figures->runs = runs;
    figures->median_shots = Median(won_shots, won_count);
}

// ---- The measure a slice at a time ----

// The first-shot search's next colour on the field from `colour` on; COLOUR_COUNT when none is left.
static int NextColourFrom(const PlayerField* start, int colour)
{
    while (colour < COLOUR_COUNT && start->colour_count[colour] == 0) {
        colour++;
    }
    return colour;
}

constexpr int FIRST_SHOT_ANGLES =
    static_cast<int>((LAUNCHER_MAX_ANGLE - LAUNCHER_MIN_ANGLE) / METER_SWEEP_STEP) + 1;
constexpr int SHOTS_PER_RUN_GUESS = 30; // for the progress shown only

void meter_Begin(MeterJob* job, const LevelFileData* level, int runs)
{
    job->level = *level;
    job->runs = std::min(runs, METER_MAX_RUNS);
    job->run = 0;
    job->shots = 0;
    job->playing = 0;
    job->won_count = 0;
    job->units_done = 0;
    meter_Describe(level, &job->figures);
    CallerState caller = EnterMeter();
    meter_StartLevel(level, METER_FIRST_SEED);
    job->start = player1_field;
    job->start_seed = random_seed;
    LeaveMeter(caller);
    job->colour = NextColourFrom(&job->start, 0);
    job->angle = LAUNCHER_MIN_ANGLE;
    job->units_total = job->figures.colours * FIRST_SHOT_ANGLES + job->runs * SHOTS_PER_RUN_GUESS;
    job->stage = METER_FIRST_SHOTS;
}

// One shot of the first-shot search; moves on to the runs after the last.
static void StepFirstShot(MeterJob* job)
{
    if (job->colour >= COLOUR_COUNT) {
        job->stage = METER_PLAYING;
        return;
    }
    TryFirstShot(&job->start, job->start_seed, job->colour, job->angle, &job->figures);
    job->angle += METER_SWEEP_STEP;
    if (job->angle > LAUNCHER_MAX_ANGLE) {
        job->angle = LAUNCHER_MIN_ANGLE;
        job->colour = NextColourFrom(&job->start, job->colour + 1);
    }
}

// One shot of the runs, the next run started where none is in progress.
static void StepRun(MeterJob* job)
{
    if (job->run >= job->runs) {
        job->figures.runs = job->runs;
        job->figures.median_shots = Median(job->won, job->won_count);
        job->stage = METER_DONE;
        return;
    }
    if (!job->playing) {
        meter_StartLevel(&job->level, METER_FIRST_SEED + job->run);
        job->playing = 1;
        job->shots = 0;
    } else {
        player1_field = job->field;
        utils_SetSeed(job->seed);
    }
    PlayerField* field = &player1_field;
    Fire(field, ChooseAim(field));
    job->shots++;
    int over = field->cleared || field->lost || job->shots >= METER_MAX_SHOTS;
    if (field->cleared) {
        job->won[job->won_count++] = job->shots;
    } else if (over) {
        job->figures.lost++;
    }
    if (over) {
        job->playing = 0;
        job->run++;
    } else {
        job->field = player1_field;
        job->seed = random_seed;
    }
}

int meter_Step(MeterJob* job, int shots)
{
    if (job->stage == METER_DONE || job->stage == METER_IDLE) {
        return 1;
    }
    static PlayerField caller_field;
    caller_field = player1_field;
    CallerState caller = EnterMeter();
    for (int i = 0; i < shots && job->stage != METER_DONE; i++) {
        if (job->stage == METER_FIRST_SHOTS) {
            StepFirstShot(job);
        } else {
            StepRun(job);
        }
        job->units_done++;
    }
    LeaveMeter(caller);
    player1_field = caller_field;
    return job->stage == METER_DONE;
}

int meter_Percent(const MeterJob* job)
{
    if (job->stage == METER_DONE) {
        return 100;
    }
    if (job->units_total <= 0) {
        return 0;
    }
    return std::min(99, 100 * job->units_done / job->units_total);
}
