// level_meter: plays every solo level headless with the game's own rules and measures how hard it is:
// the shots a strong computer player needs to clear it, how often that player loses it, and how many
// bubbles the best single first shot removes. Writes the table of docs/levels.md and checks the set
// against the difficulty curve.
//
//   build/level_meter                         # measure levels/, print the table, check the curve
//   build/level_meter --write docs/levels.md  # the same, and write the table there
//   build/level_meter --check docs/levels.md  # first shots measured live for every level and every
//                                             # tenth level played again, compared with the table; the
//                                             # curve checked on the table's figures
//   build/level_meter --runs 4 --to 20        # a reduced run
//
// Levels are read from DIR/levels (--root DIR), by default from the game's own data directory.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "base/gamemode.h"
#include "base/platform.h"
#include "base/timer.h"
#include "base/utils.h"
#include "board/field.h"
#include "board/level.h"
#include "board/levelfile.h"
#include "cpu/meter.h"
#include "display/chargement.h"
#include "display/display.h"

namespace {

constexpr int DEFAULT_RUNS = METER_RUNS;
constexpr int32_t FIRST_SEED = METER_FIRST_SEED;
constexpr int MAX_LEVELS = 400; // the generator measures a pool of candidates larger than the set
constexpr int MAX_RUNS = METER_MAX_RUNS;
constexpr Uint32 CLOCK_START_MS = 1000000;

// The difficulty curve. The first levels may fall to one lucky shot; no later one may.
constexpr int ONE_SHOT_LEVELS = 3;
// The share of runs the player may lose grows from the first level to the last.
constexpr double LOSS_BOUND_FIRST = 0.05;
constexpr double LOSS_BOUND_LAST = 0.45;
// Levels are compared in blocks of ten: each block needs on average at least this share of the shots
// the block before it needed, so the curve rises apart from gentle dips.
constexpr int CURVE_BLOCK = 10;
constexpr double BLOCK_RISE_TOLERANCE = 0.9;
// No level may be easier than this share of the hardest of the ten levels before it: a dip is a rest,
// not a return to the start.
constexpr int DIP_WINDOW = 10;
constexpr double DIP_FLOOR = 0.4;
// The straight first shot of level 1 must remove less than this share of its bubbles.
constexpr double FIRST_LEVEL_STRAIGHT_SHARE = 0.5;

struct LevelFigures {
    int number;
    char name[LEVELFILE_NAME_SIZE];
    int long_field;
    int colours; // colours on the field at the start
    int bubbles; // every bubble, neutral ones included
    int neutral;
    int best_first_shot;     // bubbles removed by the best first shot, any colour, any angle
    int straight_first_shot; // the same for shots straight up
    int one_shot_clear;      // 1 when some first shot clears the level
    int runs;
    int lost;            // runs lost
    double median_shots; // shots of the runs won; -1 when none was won
};

LevelFigures figures[MAX_LEVELS];
FILE* report = stdout;                    // the meter's own output; the game's progress lines go elsewhere
LevelFileData level_data[MAX_LEVELS + 1]; // by level number
MeterFigures level_measures[MAX_LEVELS + 1];

// ---- playing ----

void StartPictures()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform_EnterDataDirectory();
    GP2Xscreen = display_InitSDL();
    LoadAllSurfaces();
    display_SetTemplateSizes();
    display_present = 0;
    timer_UseControlledClock(CLOCK_START_MS);
    frame_scale = 1.0;
    game_mode = MODE_SOLO;
}

// Reads levels/level<number>.txt; a file that cannot be read ends the meter.
void ReadLevel(int number, LevelFileData* data)
{
    char path[LEVELFILE_PATH_SIZE];
    snprintf(path, sizeof path, "levels/level%d.txt", number);
    FILE* file = fopen(path, "r");
    if (file == nullptr || levelfile_ReadStream(file, data) != LEVELFILE_NO_ERROR) {
        fprintf(stderr, "level_meter: cannot read %s\n", path);
        exit(1);
    }
    fclose(file);
}

void CopyFigures(LevelFigures* level, const MeterFigures& measured)
{
    level->long_field = measured.long_field;
    level->colours = measured.colours;
    level->bubbles = measured.bubbles;
    level->neutral = measured.neutral;
    level->best_first_shot = measured.best_first_shot;
    level->straight_first_shot = measured.straight_first_shot;
    level->one_shot_clear = measured.one_shot_clear;
    level->runs = measured.runs;
    level->lost = measured.lost;
    level->median_shots = measured.median_shots;
}

void DescribeLevel(LevelFigures* level, int number)
{
    *level = LevelFigures{};
    level->number = number;
    ReadLevel(number, &level_data[number]);
    std::memcpy(level->name, level_data[number].name, sizeof level->name);
    meter_Describe(&level_data[number], &level_measures[number]);
    CopyFigures(level, level_measures[number]);
}

void MeasureFirstShots(LevelFigures* level)
{
    meter_MeasureFirstShots(&level_data[level->number], &level_measures[level->number]);
    CopyFigures(level, level_measures[level->number]);
}

void MeasureRuns(LevelFigures* level, int runs)
{
    meter_MeasureRuns(&level_data[level->number], runs, &level_measures[level->number]);
    CopyFigures(level, level_measures[level->number]);
}

// ---- the table ----

const char* const TABLE_HEADER =
    "| level | name | field | colours | bubbles | neutral | best first shot | straight first shot "
    "| one-shot clear | median shots | lost |\n"
    "|---:|---|---|---:|---:|---:|---:|---:|---|---:|---:|\n";

void WriteRow(FILE* out, const LevelFigures& level)
{
    fprintf(out, "| %d | %s | %s | %d | %d | %d | %d | %d | %s | ", level.number, level.name,
            level.long_field ? "long" : "short", level.colours, level.bubbles, level.neutral,
            level.best_first_shot, level.straight_first_shot, level.one_shot_clear ? "yes" : "no");
    if (level.median_shots < 0) {
        fprintf(out, "none");
    } else {
        fprintf(out, "%g", level.median_shots);
    }
    fprintf(out, " | %d/%d |\n", level.lost, level.runs);
}

void WriteTable(FILE* out, int count, int runs)
{
    fprintf(
        out,
        "# The levels of CLASSIC ADVENTURE\n\n"
        "Written by `build/level_meter --write docs/levels.md` (from `tools/level_meter.cpp`); do not edit "
        "by hand.\n\n"
        "Each level is played %d times headless with the game's own rules, from seeds %d to %d, by the "
        "strongest computer player (it sweeps the launcher's range every half degree and rates each "
        "landing as the CPU opponent does). *Median shots* is the median number of shots of the runs "
        "it won, *lost* the runs it lost. *Best first shot* is the most bubbles one first shot removes "
        "(popped and fallen), trying every colour on the field at every half degree from 5 to 175; "
        "*straight first shot* the same for shots straight up; *one-shot clear* says whether some "
        "first shot clears the level.\n\n"
        "The curve the set keeps (`build/level_meter --check docs/levels.md` checks it): no level "
        "after level %d can be cleared with one shot; level 1's straight first shot removes less "
        "than half its bubbles; the share of runs lost stays within %.0f %% at level 1 rising evenly "
        "to %.0f %% at the last level; each block of %d levels needs on average at least %.0f %% of "
        "the shots of the block before; no level needs fewer than %.0f %% of the shots of the hardest "
        "of the %d levels before it; colours, neutral bubbles and the long field come one at a time."
        "\n\n",
        runs, FIRST_SEED, FIRST_SEED + runs - 1, ONE_SHOT_LEVELS, 100 * LOSS_BOUND_FIRST,
        100 * LOSS_BOUND_LAST, CURVE_BLOCK, 100 * BLOCK_RISE_TOLERANCE, 100 * DIP_FLOOR, DIP_WINDOW);
    fputs(TABLE_HEADER, out);
    for (int i = 0; i < count; i++) {
        WriteRow(out, figures[i]);
    }

    // The curve in blocks, as the rise rule sees it.
    fprintf(out, "\n| levels | mean of the median shots | runs lost |\n|---|---:|---:|\n");
    for (int first = 0; first < count; first += CURVE_BLOCK) {
        int last = std::min(count, first + CURVE_BLOCK);
        double shots = 0;
        int lost = 0;
        int runs_total = 0;
        for (int i = first; i < last; i++) {
            shots += std::max(0.0, figures[i].median_shots);
            lost += figures[i].lost;
            runs_total += figures[i].runs;
        }
        fprintf(out, "| %d-%d | %.1f | %d/%d |\n", first + 1, last, shots / (last - first), lost, runs_total);
    }
}

// Splits a table line into its cells, without the outer bars and the spaces around each cell.
std::vector<std::string> SplitRow(const char* line)
{
    std::vector<std::string> cells;
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (text.size() < 2 || text.front() != '|' || text.back() != '|') {
        return cells;
    }
    size_t start = 1;
    for (size_t bar = text.find('|', start); bar != std::string::npos; bar = text.find('|', start)) {
        std::string cell = text.substr(start, bar - start);
        size_t first = cell.find_first_not_of(' ');
        size_t last = cell.find_last_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        start = bar + 1;
    }
    return cells;
}

constexpr int TABLE_COLUMNS = 11;

// Reads the rows of a table written by WriteTable into table; returns the number of rows, or -1 when
// the file cannot be read.
int ReadTable(const char* path, LevelFigures* table)
{
    FILE* file = fopen(path, "r");
    if (file == nullptr) {
        fprintf(stderr, "level_meter: cannot read %s\n", path);
        return -1;
    }
    int count = 0;
    char line[1024];
    while (fgets(line, sizeof line, file) != nullptr && count < MAX_LEVELS) {
        std::vector<std::string> cells = SplitRow(line);
        if (static_cast<int>(cells.size()) != TABLE_COLUMNS || cells[0].empty() ||
            cells[0].find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        LevelFigures& level = table[count++];
        level = LevelFigures{};
        level.number = atoi(cells[0].c_str());
        snprintf(level.name, sizeof level.name, "%s", cells[1].c_str());
        level.long_field = (cells[2] == "long");
        level.colours = atoi(cells[3].c_str());
        level.bubbles = atoi(cells[4].c_str());
        level.neutral = atoi(cells[5].c_str());
        level.best_first_shot = atoi(cells[6].c_str());
        level.straight_first_shot = atoi(cells[7].c_str());
        level.one_shot_clear = (cells[8] == "yes");
        level.median_shots = cells[9] == "none" ? -1 : atof(cells[9].c_str());
        if (sscanf(cells[10].c_str(), "%d/%d", &level.lost, &level.runs) != 2) {
            level.runs = 0;
        }
    }
    fclose(file);
    return count;
}

// ---- the curve ----

double LossBound(int number, int count)
{
    double position = count > 1 ? static_cast<double>(number - 1) / (count - 1) : 0.0;
    return LOSS_BOUND_FIRST + (LOSS_BOUND_LAST - LOSS_BOUND_FIRST) * position;
}

// The rules that need only the first shots and the field: exact, cheap, checked live.
int CheckFirstShots(const LevelFigures* levels, int count)
{
    int faults = 0;
    int most_colours = 0;
    int neutral_seen = 0;
    int long_seen = 0;
    for (int i = 0; i < count; i++) {
        const LevelFigures& level = levels[i];
        if (level.one_shot_clear && level.number > ONE_SHOT_LEVELS) {
            fprintf(report, "level %d (%s): one first shot clears it\n", level.number, level.name);
            faults++;
        }
        if (level.number == 1 && level.straight_first_shot >= FIRST_LEVEL_STRAIGHT_SHARE * level.bubbles) {
            fprintf(report, "level 1 (%s): the straight first shot removes %d of its %d bubbles\n",
                    level.name, level.straight_first_shot, level.bubbles);
            faults++;
        }
        int novelties = (level.colours > most_colours && i > 0) + (level.neutral > 0 && !neutral_seen) +
                        (level.long_field && !long_seen);
        if (novelties > 1) {
            fprintf(report,
                    "level %d (%s): brings more than one new thing at once (colours, neutral bubbles, the "
                    "long field)\n",
                    level.number, level.name);
            faults++;
        }
        if (i > 0 && level.colours > most_colours + 1) {
            fprintf(report, "level %d (%s): brings %d new colours at once\n", level.number, level.name,
                    level.colours - most_colours);
            faults++;
        }
        most_colours = std::max(most_colours, level.colours);
        neutral_seen |= (level.neutral > 0);
        long_seen |= level.long_field;
    }
    return faults;
}

// The rules on the played figures.
int CheckRuns(const LevelFigures* levels, int count)
{
    int faults = 0;
    for (int i = 0; i < count; i++) {
        const LevelFigures& level = levels[i];
        if (level.runs == 0) {
            fprintf(report, "level %d (%s): no runs measured\n", level.number, level.name);
            faults++;
            continue;
        }
        double bound = LossBound(level.number, count);
        if (level.lost > bound * level.runs) {
            fprintf(report, "level %d (%s): lost %d of %d runs, more than %.0f %%\n", level.number,
                    level.name, level.lost, level.runs, 100 * bound);
            faults++;
        }
        double hardest_before = 0;
        for (int j = std::max(0, i - DIP_WINDOW); j < i; j++) {
            hardest_before = std::max(hardest_before, levels[j].median_shots);
        }
        if (level.median_shots >= 0 && level.median_shots < DIP_FLOOR * hardest_before) {
            fprintf(report, "level %d (%s): %g shots, a dip below %.0f %% of the %g of a level before it\n",
                    level.number, level.name, level.median_shots, 100 * DIP_FLOOR, hardest_before);
            faults++;
        }
    }
    for (int block = 1; (block + 1) * CURVE_BLOCK <= count; block++) {
        double before = 0;
        double now = 0;
        for (int k = 0; k < CURVE_BLOCK; k++) {
            before += std::max(0.0, levels[(block - 1) * CURVE_BLOCK + k].median_shots);
            now += std::max(0.0, levels[block * CURVE_BLOCK + k].median_shots);
        }
        if (now < BLOCK_RISE_TOLERANCE * before) {
            fprintf(report, "levels %d-%d need %.1f shots on average, fewer than levels %d-%d (%.1f)\n",
                    block * CURVE_BLOCK + 1, (block + 1) * CURVE_BLOCK, now / CURVE_BLOCK,
                    (block - 1) * CURVE_BLOCK + 1, block * CURVE_BLOCK, before / CURVE_BLOCK);
            faults++;
        }
    }
    return faults;
}

// The live first-shot figures against the table's: a table written for other levels is stale.
int CompareWithTable(const LevelFigures* table, int table_count, int count)
{
    if (table_count != count) {
        fprintf(report, "the table lists %d levels, the level set has %d: write it again\n", table_count,
                count);
        return 1;
    }
    int faults = 0;
    for (int i = 0; i < count; i++) {
        const LevelFigures& live = figures[i];
        const LevelFigures& row = table[i];
        if (row.number != live.number || strcmp(row.name, live.name) != 0 ||
            row.long_field != live.long_field || row.colours != live.colours || row.bubbles != live.bubbles ||
            row.neutral != live.neutral || row.best_first_shot != live.best_first_shot ||
            row.straight_first_shot != live.straight_first_shot ||
            row.one_shot_clear != live.one_shot_clear) {
            fprintf(report, "level %d (%s): the table's row does not match the level file: write it again\n",
                    live.number, live.name);
            faults++;
        }
    }
    return faults;
}

// Plays every SAMPLE_EVERY-th level, and the last, as many times as the table says and compares what
// the player did with the table's figures: the same seeds give the same games, so they must agree.
constexpr int SAMPLE_EVERY = 10;

int ReplaySample(const LevelFigures* table, int count)
{
    int faults = 0;
    for (int i = 0; i < count; i++) {
        if (i % SAMPLE_EVERY != 0 && i != count - 1) {
            continue;
        }
        LevelFigures* live = &figures[i];
        MeasureRuns(live, table[i].runs);
        if (live->lost != table[i].lost || live->median_shots != table[i].median_shots) {
            fprintf(report,
                    "level %d (%s): played again it was lost %d times with a median of %g shots, "
                    "the table says %d and %g: write it again\n",
                    live->number, live->name, live->lost, live->median_shots, table[i].lost,
                    table[i].median_shots);
            faults++;
        }
    }
    return faults;
}

// ---- the command line ----

struct Options {
    const char* root = nullptr;
    const char* write_path = nullptr;
    const char* check_path = nullptr;
    int runs = DEFAULT_RUNS;
    int from = 1;
    int to = MAX_LEVELS;
};

[[noreturn]] void Usage(const char* program)
{
    fprintf(stderr,
            "usage: %s [--root DIR] [--runs N] [--from N] [--to N] [--write FILE | --check FILE]\n"
            "  --root DIR    measure DIR/levels (default: the game's data directory)\n"
            "  --runs N      plays of each level (default %d)\n"
            "  --from, --to  the levels measured (default all)\n"
            "  --write FILE  write the table (the whole set only)\n"
            "  --check FILE  compare the table with the level files and check the curve on its figures\n",
            program, DEFAULT_RUNS);
    exit(2);
}

int NumberArgument(const char* program, const char* text, int low, int high)
{
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < low || value > high) {
        Usage(program);
    }
    return static_cast<int>(value);
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; i++) {
        const char* argument = argv[i];
        if (i + 1 >= argc) {
            Usage(argv[0]);
        }
        const char* value = argv[++i];
        if (strcmp(argument, "--root") == 0) {
            options.root = value;
        } else if (strcmp(argument, "--write") == 0) {
            options.write_path = value;
        } else if (strcmp(argument, "--check") == 0) {
            options.check_path = value;
        } else if (strcmp(argument, "--runs") == 0) {
            options.runs = NumberArgument(argv[0], value, 1, MAX_RUNS);
        } else if (strcmp(argument, "--from") == 0) {
            options.from = NumberArgument(argv[0], value, 1, MAX_LEVELS);
        } else if (strcmp(argument, "--to") == 0) {
            options.to = NumberArgument(argv[0], value, 1, MAX_LEVELS);
        } else {
            Usage(argv[0]);
        }
    }
    if (options.write_path != nullptr && options.check_path != nullptr) {
        Usage(argv[0]);
    }
    return options;
}

// Paths given on the command line are taken from the directory the meter was started in; the
// pictures are loaded from the data directory, and the levels read from the root.
std::string Absolute(const char* path, const std::string& start_directory)
{
    return path[0] == '/' ? std::string(path) : start_directory + "/" + path;
}

} // namespace

int main(int argc, char** argv)
{
    Options options = ParseOptions(argc, argv);
    char start_directory[LEVELFILE_PATH_SIZE];
    if (getcwd(start_directory, sizeof start_directory) == nullptr) {
        fprintf(stderr, "level_meter: cannot read the working directory\n");
        return 1;
    }
    std::string root = options.root ? Absolute(options.root, start_directory) : "";
    std::string write_path = options.write_path ? Absolute(options.write_path, start_directory) : "";
    std::string check_path = options.check_path ? Absolute(options.check_path, start_directory) : "";

    // The game's progress lines (loading, exit handlers) say nothing here: the meter writes to a copy
    // of standard output and the game's goes to /dev/null.
    int report_fd = dup(STDOUT_FILENO);
    int null_fd = open("/dev/null", O_WRONLY);
    report = report_fd >= 0 ? fdopen(report_fd, "w") : nullptr;
    if (report == nullptr || null_fd < 0 || dup2(null_fd, STDOUT_FILENO) < 0) {
        fprintf(stderr, "level_meter: cannot set up standard output\n");
        return 1;
    }
    close(null_fd);
    StartPictures();
    if (!root.empty() && chdir(root.c_str()) != 0) {
        fprintf(stderr, "level_meter: cannot enter %s\n", root.c_str());
        return 1;
    }

    int count = std::min(level_CountLevels(), MAX_LEVELS);
    if (count == 0) {
        fprintf(stderr, "level_meter: no levels/level1.txt\n");
        return 1;
    }
    int from = std::min(options.from, count);
    int to = std::min(options.to, count);
    bool whole_set = (from == 1 && to == count);
    if (!write_path.empty() && !whole_set) {
        fprintf(stderr, "level_meter: --write needs the whole set\n");
        return 2;
    }

    for (int number = from; number <= to; number++) {
        LevelFigures* level = &figures[number - from];
        DescribeLevel(level, number);
        MeasureFirstShots(level);
        if (check_path.empty()) {
            MeasureRuns(level, options.runs);
        }
        WriteRow(report, *level);
        fflush(report);
    }
    int measured = to - from + 1;

    int faults = 0;
    if (!check_path.empty()) {
        static LevelFigures table[MAX_LEVELS];
        int table_count = ReadTable(check_path.c_str(), table);
        if (table_count < 0) {
            return 1;
        }
        if (whole_set) {
            int stale = CompareWithTable(table, table_count, count);
            faults += stale;
            faults += stale == 0 ? ReplaySample(table, table_count) : 0;
        }
        faults += CheckFirstShots(figures, measured);
        faults += CheckRuns(table, table_count);
    } else {
        faults += CheckFirstShots(figures, measured);
        faults += whole_set ? CheckRuns(figures, measured) : 0;
    }
    if (!write_path.empty()) {
        FILE* out = fopen(write_path.c_str(), "w");
        if (out == nullptr) {
            fprintf(stderr, "level_meter: cannot write %s\n", write_path.c_str());
            return 1;
        }
        WriteTable(out, count, options.runs);
        fclose(out);
    }
    fprintf(report, "%d level%s measured, %d fault%s\n", measured, measured == 1 ? "" : "s", faults,
            faults == 1 ? "" : "s");
    return faults == 0 ? 0 : 1;
}
