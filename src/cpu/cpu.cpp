// The CPU opponent: each turn it thinks, sweeps the launcher's range one simulated shot per frame,
// rates every landing, then turns the launcher to the best angle and fires, as a player on the pad would.
#include "cpu/cpu.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/timer.h"
#include "base/utils.h"
#include "board/flight.h"
#include "board/matching.h"
#include "board/reload.h"

namespace {

// What a strength does with its turn: it thinks for think_base + R mod think_spread ms, sweeps in
// steps of sweep_step degrees and adds R mod aim_error_spread degrees to its chosen aim. A spread
// of 0 draws no random value at all.
struct CpuStrength {
    Uint32 think_base;
    Uint32 think_spread;
    double sweep_step;
    Uint32 aim_error_spread;
};

constexpr CpuStrength CPU_STRENGTHS[] = {
    {1500, 2000, 4.0, 6}, // CPU_EASY
    {1000, 1000, 2.0, 3}, // CPU_MEDIUM
    {500, 100, 1.0, 0},   // CPU_CRAZY
    {0, 0, 0.5, 0},       // CPU_DEMO: both sides of a CPU-against-CPU match
};
constexpr int CPU_STRENGTH_COUNT = sizeof CPU_STRENGTHS / sizeof CPU_STRENGTHS[0];

// Landings of a group of 1 or 2 down to this row are keyed by their distance from CPU_BEST_SMALL_ROW.
constexpr int CPU_HIGH_ROWS_LAST = 7;
constexpr int CPU_BEST_SMALL_ROW = 1;
// Below this row a group of 1 or 2 is never worth a shot: it brings the bubbles near the last row.
constexpr int CPU_SMALL_GROUP_LAST_ROW = 11;
constexpr int CPU_POPPING_GROUP = 3;

const CpuStrength* StrengthOf(int cpu_level)
{
    if (cpu_level < CPU_EASY || cpu_level >= CPU_EASY + CPU_STRENGTH_COUNT) {
        return nullptr;
    }
    return &CPU_STRENGTHS[cpu_level - CPU_EASY];
}

double RandomAim()
{
    return LAUNCHER_MIN_ANGLE + static_cast<double>(utils_GetRandom() % CPU_RANDOM_AIM_SPAN);
}

// The resting bubbles a shot whose centre is over a cell can touch: those in the cell and its six
// neighbours (ShotHitsGrid's cells), listed by their centres. The grid keeps still while a path is
// traced, so the lists are built once per path. Neighbourhood is symmetric, so listing every occupied
// cell under itself and its neighbours fills them all.
constexpr int CONTACT_CELLS = 1 + NEIGHBOUR_COUNT;
// A contact is a centre distance below COLLISION_DISTANCE. sqrt is correctly rounded and monotonic, and
// no double below 26² has a square root that rounds up to 26, so comparing the squared distance with
// 26² decides exactly as comparing the distance with 26 does.
constexpr double COLLISION_DISTANCE_SQUARED = COLLISION_DISTANCE * COLLISION_DISTANCE;

struct ContactMap {
    int count[GRID_COLUMNS][GRID_ROWS];
    double centre_x[GRID_COLUMNS][GRID_ROWS][CONTACT_CELLS];
    double centre_y[GRID_COLUMNS][GRID_ROWS][CONTACT_CELLS];
    int lowest_row; // the lowest row with a list, -1 with no bubble at all
    // Every listed bubble's centre once, by row: what a path's clearance is measured from.
    int row_bubbles[GRID_ROWS];
    double bubble_x[GRID_ROWS][GRID_COLUMNS];
};

void ListContact(ContactMap* map, int column, int row, double x, double y)
{
    if (column < 0 || column >= GRID_COLUMNS || row < 0 || row >= GRID_ROWS) {
        return;
    }
    int& count = map->count[column][row];
    map->centre_x[column][row][count] = x;
    map->centre_y[column][row][count] = y;
    count++;
    if (row > map->lowest_row) {
        map->lowest_row = row;
    }
}

void MapContacts(const PlayerField* field, ContactMap* map)
{
    std::memset(map->count, 0, sizeof map->count);
    std::memset(map->row_bubbles, 0, sizeof map->row_bubbles);
    map->lowest_row = -1;
    for (int row = 0; row < GRID_ROWS; row++) {
        for (int column = 0; column < field_RowCells(field, row); column++) {
            if (!IsCellOccupied(field, column, row)) {
                continue;
            }
            // The centre ShotHitsCell measures from.
            const double x =
                column * CELL_WIDTH + BUBBLE_SIZE - (CELL_WIDTH / 2) * ((row + field->row_parity + 1) % 2);
            const double y = row * ROW_HEIGHT + BUBBLE_SIZE / 2;
            map->bubble_x[row][map->row_bubbles[row]++] = x;
            ListContact(map, column, row, x, y);
            for (int which = 0; which < NEIGHBOUR_COUNT; which++) {
                CellRef near = field_Neighbour(field, column, row, which);
                ListContact(map, near.column, near.row, x, y);
            }
        }
    }
}

// The lists depend on the grid, its row parity and the row length only, which keep still through a
// sweep of hundreds of paths: each side's lists are kept with the grid they were made from and made
// again when that changed. Two slots, one per field of a CPU-against-CPU match.
struct ContactCache {
    bool filled;
    int grid[GRID_COLUMNS][GRID_ROWS];
    int row_parity;
    int columns;
    ContactMap map; // 27 KB a slot: static storage, the CPU runs on the main thread only
};

constexpr int CONTACT_CACHE_SLOTS = 2;
ContactCache contact_caches[CONTACT_CACHE_SLOTS];
int contact_cache_next = 0; // the slot a new grid replaces

const ContactMap* ContactsOf(const PlayerField* field)
{
    for (ContactCache& cache : contact_caches) {
        if (cache.filled && cache.row_parity == field->row_parity && cache.columns == column_count &&
            std::memcmp(cache.grid, field->grid, sizeof cache.grid) == 0) {
            return &cache.map;
        }
    }
    ContactCache& cache = contact_caches[contact_cache_next];
    contact_cache_next = (contact_cache_next + 1) % CONTACT_CACHE_SLOTS;
    cache.filled = true;
    std::memcpy(cache.grid, field->grid, sizeof cache.grid);
    cache.row_parity = field->row_parity;
    cache.columns = column_count;
    MapContacts(field, &cache.map);
    return &cache.map;
}

// ShotHitsGrid for a bubble centred at (x, y) over the cell, from the cell's list.
bool TouchesContact(const ContactMap* map, int column, int row, double x, double y)
{
    const int count = map->count[column][row];
    for (int i = 0; i < count; i++) {
        const double a = x - map->centre_x[column][row][i];
        const double b = y - map->centre_y[column][row][i];
        if (a * a + b * b < COLLISION_DISTANCE_SQUARED) {
            return true;
        }
    }
    return false;
}

// ---- skipping the steps of a path that can touch nothing ----
//
// A path adds the same increment to x and to y at every step. While a coordinate stays inside one
// binade [2^k, 2^(k+1)), every sum is rounded to a multiple of the same unit in the last place, so each
// step adds exactly the same rounded increment and n steps add exactly n times it: the position after
// n steps is known, to the last bit, without taking them. A tie (the increment exactly half a unit off
// a multiple) would round by the parity of each sum and is left to the steps.

// SkipSteps' answer when a coordinate is at the edge of its binade, or too near 0: a step or two on,
// it can try again. After a try that found nothing to skip, the next one waits SKIP_RETRY_STEPS.
constexpr int SKIP_NOT_NOW = -1;
constexpr int SKIP_RETRY_STEPS = 4;

struct Stride {
    double start;
    double step; // what every step adds, exactly
    int most;    // how many steps stay inside the binade, clear of its edges
};

[[gnu::always_inline]] inline bool MakeStride(double start, double increment, int limit, Stride* stride)
{
    stride->start = start;
    stride->step = 0;
    stride->most = limit;
    if (increment == 0) {
        return true;
    }
    if (!(start > 0)) {
        return false;
    }
    // The binade [bottom, 2 × bottom) and its unit in the last place, from the exponent's bits.
    const uint64_t exponent = (std::bit_cast<uint64_t>(start) >> 52) & 0x7ff;
    if (exponent <= 52 || exponent == 0x7ff) {
        return false;
    }
    const double bottom = std::bit_cast<double>(exponent << 52);
    const double unit = std::bit_cast<double>((exponent - 52) << 52);
    // Each sum taken inside these bounds stays inside the binade: room for one increment and two units
    // on the side it moves to.
    const double margin = std::fabs(increment) + 2 * unit;
    const double low = increment < 0 ? bottom + margin : bottom;
    const double high = increment > 0 ? 2 * bottom - margin : 2 * bottom - unit;
    if (start < low || start > high) {
        return false;
    }
    const double step = (start + increment) - start; // exact: both are multiples of unit in the binade
    if (std::fabs(increment - step) == unit / 2) {
        return false;
    }
    stride->step = step;
    if (step == 0) {
        return true;
    }
    const double room = step > 0 ? (high - start) / step : (start - low) / -step;
    int most = room >= limit ? limit : static_cast<int>(room);
    while (most > 0) {
        const double end = start + most * step;
        if (end >= low && end <= high) {
            break;
        }
        most--;
    }
    stride->most = most;
    return true;
}

// How many steps the bubble whose corner is at (x, y) can take along (cosine, -sine) with every resting
// bubble's centre still further than the contact distance from its own, by the straight line the steps
// follow (their rounding strays from it by less than a millionth of a pixel over a whole path): for each
// bubble the bubble approaches, the first point of the line at the contact distance plus a margin, one
// step short of it.
constexpr double CLEARANCE_MARGIN = 1.0 / 64;
constexpr double CLEAR_DISTANCE_SQUARED =
    (COLLISION_DISTANCE + CLEARANCE_MARGIN) * (COLLISION_DISTANCE + CLEARANCE_MARGIN);

int ClearSteps(const ContactMap& map, double x, double y, double cosine, double sine, int limit)
{
    const double cx = x + BUBBLE_SIZE / 2;
    const double cy = y + BUBBLE_SIZE / 2;
    const double ux = CPU_PATH_STEP * cosine;
    const double uy = -(CPU_PATH_STEP * sine);
    const double step_squared = ux * ux + uy * uy;
    double first = limit; // in steps along the line
    for (int row = 0; row <= map.lowest_row; row++) {
        const double dy = cy - (row * ROW_HEIGHT + BUBBLE_SIZE / 2);
        for (int i = 0; i < map.row_bubbles[row]; i++) {
            const double dx = cx - map.bubble_x[row][i];
            const double beyond = dx * dx + dy * dy - CLEAR_DISTANCE_SQUARED;
            if (beyond <= 0) {
                return 0;
            }
            const double along = dx * ux + dy * uy; // negative while the line approaches the bubble
            if (along >= 0) {
                continue;
            }
            const double discriminant = along * along - step_squared * beyond;
            if (discriminant < 0) {
                continue;
            }
            const double meet = (-along - std::sqrt(discriminant)) / step_squared;
            first = meet < first ? meet : first;
        }
    }
    const int steps = static_cast<int>(first) - 1;
    return steps > 0 ? steps : 0;
}

// The last step of a stretch known to touch no bubble, before the stretch needed it measured.
constexpr int CLEAR_UNKNOWN = -1;

// The number of steps, at most `limit`, that the path from the bubble's corner (*x, *y), where its step
// `steps` is next, can take, each of which would only have carried it on: no wall met, the ceiling not
// reached, no bubble touched. *x and *y move past them. 0 when none can be skipped. *clear_end is the
// stretch's last step clear of every bubble, measured here once the stretch nears them.
int SkipSteps(const ContactMap& map, double* x, double* y, double cosine, double sine, int limit, int steps,
              int* clear_end)
{
    Stride along_x;
    Stride along_y;
    if (!MakeStride(*x, CPU_PATH_STEP * cosine, limit, &along_x) ||
        !MakeStride(*y, -(CPU_PATH_STEP * sine), limit, &along_y)) {
        return SKIP_NOT_NOW;
    }
    if (along_x.most == 0 || along_y.most == 0) {
        return SKIP_NOT_NOW;
    }
    const double step_x = along_x.step;
    const double step_y = along_y.step;
    int clear_steps = 0;
    // A first guess from each bound; the steps themselves decide below.
    double guess = along_x.most < along_y.most ? along_x.most : along_y.most;
    const double to_wall = step_x > 0   ? (field_width - BUBBLE_SIZE - *x) / step_x
                           : step_x < 0 ? *x / -step_x
                                        : guess;
    guess = to_wall < guess ? to_wall : guess;
    const double to_ceiling = step_y < 0 ? *y / -step_y : guess;
    guess = to_ceiling < guess ? to_ceiling : guess;
    if (map.lowest_row >= 0 && step_y < 0) {
        const double below = (*y + BUBBLE_SIZE / 2 - (map.lowest_row + 1) * ROW_HEIGHT) / -step_y;
        if (below < guess) {
            if (*clear_end == CLEAR_UNKNOWN) {
                *clear_end = steps - 1 + ClearSteps(map, *x, *y, cosine, sine, CPU_MAX_PATH_STEPS);
            }
            clear_steps = *clear_end - steps + 1;
            const double bound = below > clear_steps ? below : clear_steps;
            guess = bound < guess ? bound : guess;
        }
    }
    // Whether the step that ends n strides on carries the path on, as the step itself decides: no wall
    // crossed, the ceiling not reached, and either below every bubble's reach or still clear of them.
    // Each condition, once false, stays false further on, so a good n vouches for every step before it.
    auto carries_on = [&](int n) {
        const double at_x = along_x.start + n * step_x;
        const double at_y = along_y.start + n * step_y;
        if (at_x < 0 || at_x + BUBBLE_SIZE > field_width || !(at_y > 0)) {
            return false;
        }
        return n <= clear_steps || flight_RowUnder(at_y + BUBBLE_SIZE / 2) > map.lowest_row;
    };
    int good = guess > 0 ? static_cast<int>(guess) : 0;
    while (good > 0 && !carries_on(good)) {
        good--;
    }
    if (good == 0) {
        return 0;
    }
    *x = along_x.start + good * step_x;
    *y = along_y.start + good * step_y;
    return good;
}

// ---- the walls a line meets, kept from one turn to the next ----
//
// Until it lands, a path is the same whatever the bubbles: the steps and the skips put it on the same
// points, and just after a wall the trace's whole state is the step count, the position and the new
// angle. A sweep traces the same angles from the same point turn after turn, so each line keeps the
// walls it met, and a trace starts after the last of them that lies below every bubble's reach, where
// no step before can have landed (the bubble only climbs, and mirroring at a wall moves it back down
// by less than one step). The lines are told apart by their angle, their starting point and the
// field's width.
constexpr int PATH_WALLS_MAX = 32; // a path at 5 degrees meets a dozen walls before the ceiling
constexpr int PATH_LINES = 512;    // the sweep's half-degree angles, 5 to 175, each in a slot of its own

struct PathWall {
    int steps; // the step that met the wall
    double x;  // the bubble's corner and its angle once mirrored
    double y;
    double angle;
};

struct PathWalls {
    double angle; // the line
    double start_x;
    double start_y;
    int width;
    int count;
    PathWall wall[PATH_WALLS_MAX];
};

PathWalls path_walls[PATH_LINES];

PathWalls* WallsOf(double x, double y, double angle)
{
    const int slot = static_cast<int>(angle * 2) & (PATH_LINES - 1);
    PathWalls* walls = &path_walls[slot];
    if (walls->count == 0 || walls->angle != angle || walls->start_x != x || walls->start_y != y ||
        walls->width != field_width) {
        *walls = {angle, x, y, field_width, 0, {}};
    }
    return walls;
}

// Moves the trace on past the last wall kept for its line below the bubbles' reach; returns how many
// of the line's walls that skipped (0: the trace starts at the launcher).
int ResumeAfterWalls(const PathWalls& walls, const ContactMap& contacts, double* x, double* y, double* angle,
                     int* first_step)
{
    int k = walls.count;
    while (k > 0) {
        const PathWall& wall = walls.wall[k - 1];
        const double lowest_y = wall.y - CPU_PATH_STEP; // below the step before it, at worst
        if (lowest_y > 0 && flight_RowUnder(lowest_y + BUBBLE_SIZE / 2) > contacts.lowest_row) {
            break;
        }
        k--;
    }
    if (k > 0) {
        const PathWall& wall = walls.wall[k - 1];
        *x = wall.x;
        *y = wall.y;
        *angle = wall.angle;
        *first_step = wall.steps + 1;
    }
    return k;
}

void StartTurn(PlayerField* field, const CpuStrength* strength)
{
    field->cpu_think_start = timer_GetTicks();
    field->cpu_think_delay = strength->think_base;
    if (strength->think_spread > 0) {
        field->cpu_think_delay += utils_GetRandom() % strength->think_spread;
    }
    field->cpu_best_group = 0;
    field->cpu_best_height = CPU_NOTHING_ACCEPTED;
    field->cpu_best_steps = CPU_NO_STEPS;
    field->cpu_scan_angle = CPU_SWEEP_FIRST_ANGLE;
    field->cpu_scan_limit = CPU_SWEEP_LAST_ANGLE;
    field->cpu_best_neighbours = CPU_NO_NEIGHBOURS;
    field->cpu_state = CPU_SWEEP;
}

// One simulated shot per call; the call after the last angle picks the aim.
void Sweep(PlayerField* field, const CpuStrength* strength)
{
    if (field->cpu_scan_angle <= field->cpu_scan_limit) {
        CellRef landing;
        int steps = cpu_TracePath(field, field->cpu_scan_angle, &landing);
        if (steps > 0) {
            cpu_RateLanding(field, landing.column, landing.row, steps);
        }
        field->cpu_scan_angle += strength->sweep_step;
        return;
    }
    field->cpu_state = CPU_AIM_AND_FIRE;
    if (field->cpu_best_height == CPU_NOTHING_ACCEPTED) {
        field->cpu_aim = RandomAim();
    } else if (strength->aim_error_spread > 0) {
        field->cpu_aim += utils_GetRandom() % strength->aim_error_spread;
        // The launcher stops at 175 degrees and would never come within a degree of a larger aim,
        // so the CPU would turn forever: it fires at the launcher's limit instead.
        if (field->cpu_aim > LAUNCHER_MAX_ANGLE) {
            field->cpu_aim = LAUNCHER_MAX_ANGLE;
        }
    }
}

// The launcher turns 3 × frame_scale degrees a frame: after a frame longer than 20 ms that is more
// than the 2-degree window around the aim, and with steady frame times it could step over the
// window back and forth for ever. A launcher whose last turn carried it across the aim therefore
// counts as aligned too. Reads the turning order of the previous call, before it is replaced.
int TurnedAcrossAim(const PlayerField* field)
{
    double aim = field->cpu_aim;
    if (field->turn_rate > 0) {
        return field->turn_start_angle < aim && field->angle > aim;
    }
    if (field->turn_rate < 0) {
        return field->turn_start_angle > aim && field->angle < aim;
    }
    return 0;
}

void AimAndFire(PlayerField* field)
{
    Uint32 now = timer_GetTicks();
    // The thinking delay runs from the start of the turn, so the sweep's frames count towards it.
    if (now - field->cpu_think_start <= field->cpu_think_delay) {
        return;
    }
    int crossed = TurnedAcrossAim(field);

    // Turn towards the aim with the same order the pad gives.
    field->turn_rate = 0;
    field->turning = 0;
    if (field->angle < field->cpu_aim) {
        field->turn_start_angle = field->angle;
        field->turn_rate = LAUNCHER_TURN_RATE;
        field->turning = 1;
    }
    if (field->angle > field->cpu_aim) {
        field->turn_start_angle = field->angle;
        field->turn_rate = -LAUNCHER_TURN_RATE;
        field->turning = 1;
    }

    int aligned = field->cpu_aim - CPU_ALIGN_TOLERANCE <= field->angle &&
                  field->angle <= field->cpu_aim + CPU_ALIGN_TOLERANCE;
    if (!aligned && !crossed) {
        return;
    }
    // With nothing worth aiming at, wander about until the bubble has been loaded long enough.
    if (field->cpu_best_height == CPU_NOTHING_ACCEPTED && now - field->reload_ticks <= CPU_WANDER_MS) {
        field->cpu_aim = RandomAim();
        return;
    }
    // A volley still arriving keeps the CPU's own bubble in the launcher.
    if (field->penalty_left == 0) {
        field->turn_rate = 0;
        field->cpu_state = CPU_WAIT_SHOT;
        flight_Fire(field, field->cpu_aim); // the aim itself, even if the launcher stopped short of it
    }
}

} // namespace

void cpu_Step(PlayerField* field)
{
    const CpuStrength* strength = StrengthOf(field->cpu_level);
    if (strength == nullptr) {
        return;
    }
    // A penalty bubble waiting in the launcher goes first and takes the whole call.
    if (reload_LaunchPenaltyBubble(field)) {
        return;
    }
    switch (field->cpu_state) {
    case CPU_START_TURN:
        StartTurn(field, strength);
        break;
    case CPU_SWEEP:
        Sweep(field, strength);
        break;
    case CPU_AIM_AND_FIRE:
        AimAndFire(field);
        break;
    case CPU_WAIT_SHOT:
        if (field->shot_flying == 0) {
            field->cpu_state = CPU_START_TURN;
        }
        break;
    default:
        break;
    }
}

int cpu_TracePath(const PlayerField* field, double angle, CellRef* landing)
{
    // Field-relative top-left corner of the bubble. The direction changes only at a wall, so its
    // sine and cosine are taken once per stretch: the same values as taken at every step.
    double x = field->shot_x - field->field_left;
    double y = field->shot_y - field->field_top;
    double a = angle;
    const ContactMap& contacts = *ContactsOf(field);
    // The walls met before the bubbles' reach are taken from the paths traced before along the same line.
    PathWalls* walls = WallsOf(x, y, angle);
    int first_step = 1;
    int known = ResumeAfterWalls(*walls, contacts, &x, &y, &a, &first_step);
    double sine = std::sin(a * DEG_TO_RAD);
    double cosine = std::cos(a * DEG_TO_RAD);
    int next_try = 0;
    // The steps up to clear_end touch no bubble: measured along each stretch between two walls.
    int clear_end = CLEAR_UNKNOWN;
    for (int steps = first_step; steps <= CPU_MAX_PATH_STEPS; steps++) {
        // Stretches that touch nothing are skipped whole, landing where the steps would have.
        if (next_try == 0) {
            const int skipped =
                SkipSteps(contacts, &x, &y, cosine, sine, CPU_MAX_PATH_STEPS - steps + 1, steps, &clear_end);
            if (skipped > 0) {
                steps += skipped - 1;
                next_try = 0;
                continue;
            }
            next_try = skipped == SKIP_NOT_NOW ? 0 : SKIP_RETRY_STEPS;
        } else {
            next_try--;
        }
        x = x + CPU_PATH_STEP * cosine;
        y = y - CPU_PATH_STEP * sine;

        // At a wall the bubble goes back along its path to where it met the wall, then mirrors.
        if (flight_MirrorAtWall(&x, &y, &a) != WALL_NONE) {
            sine = std::sin(a * DEG_TO_RAD);
            cosine = std::cos(a * DEG_TO_RAD);
            clear_end = CLEAR_UNKNOWN;
            next_try = 0;
            if (known < walls->count) {
                known++;
            } else if (walls->count < PATH_WALLS_MAX) {
                walls->wall[walls->count++] = {steps, x, y, a};
                known = walls->count;
            }
        }

        // Below the lowest row any bubble can be touched from, the bubble flies on: most of a path
        // is there.
        const double cx = x + BUBBLE_SIZE / 2;
        const double cy = y + BUBBLE_SIZE / 2;
        if (flight_RowUnder(cy) > contacts.lowest_row && y > 0) {
            continue;
        }
        CellRef cell = flight_CellUnder(field, cx, cy);

        // The ceiling first, then the resting bubbles around that cell.
        if (y <= 0 || TouchesContact(&contacts, cell.column, cell.row, cx, cy)) {
            *landing = cell;
            return steps;
        }
    }
    return 0;
}

int cpu_CountNeighbourColours(const PlayerField* field, int column, int row)
{
    int counts[COLOUR_COUNT] = {};
    for (int which = 0; which < NEIGHBOUR_COUNT; which++) {
        CellRef neighbour = field_Neighbour(field, column, row, which);
        if (!IsCellColoured(field, neighbour.column, neighbour.row)) {
            continue;
        }
        int value = field->grid[neighbour.column][neighbour.row];
        if (value >= 0 && value < COLOUR_COUNT) {
            counts[value]++;
        }
    }
    int largest = 0;
    for (int colour = 0; colour < COLOUR_COUNT; colour++) {
        if (counts[colour] > largest) {
            largest = counts[colour];
        }
    }
    return largest;
}

// Rules in the order they are tried; the first that applies decides. A larger group always wins;
// among equal groups of 3 or more the neighbour score decides before the row; a shorter path
// breaks the last tie, and on a complete tie the earlier angle stays.
void cpu_RateLanding(PlayerField* field, int column, int row, int steps)
{
    // The group a bubble of shot_colour would join there, the landing cell included.
    field->group_count = 0;
    field->cpu_group_at_ceiling = 0;
    FindGroupForCpu(field, column, row, 1);
    int n = field->group_count;
    int nb = cpu_CountNeighbourColours(field, column, row);

    int take = 0;
    if ((n == 1 && row <= CPU_HIGH_ROWS_LAST) ||
        (n == 2 && row <= CPU_HIGH_ROWS_LAST && field->cpu_group_at_ceiling == 0)) {
        // A small group high up: the nearer row 1 the better, rows 0 and 2 next, and so on.
        int key = utils_AbsInt(row - CPU_BEST_SMALL_ROW);
        if (n > field->cpu_best_group) {
            take = 1;
            field->cpu_best_group = n;
            field->cpu_best_height = key;
            field->cpu_best_neighbours = nb;
        } else if (n == field->cpu_best_group && nb > field->cpu_best_neighbours) {
            take = 1;
            field->cpu_best_neighbours = nb;
            field->cpu_best_height = key;
        } else if (n == field->cpu_best_group && nb == field->cpu_best_neighbours &&
                   key < field->cpu_best_height) {
            take = 1;
            field->cpu_best_height = key;
        } else if (n == field->cpu_best_group && nb == field->cpu_best_neighbours &&
                   key == field->cpu_best_height && steps < field->cpu_best_steps) {
            take = 1;
        }
    } else if (n > field->cpu_best_group) {
        // Every other landing is keyed by its row: higher up is better.
        if (row <= CPU_SMALL_GROUP_LAST_ROW || n >= CPU_POPPING_GROUP) {
            take = 1;
            field->cpu_best_group = n;
            field->cpu_best_height = row;
            field->cpu_best_neighbours = nb;
        }
    } else if (n == field->cpu_best_group && n >= CPU_POPPING_GROUP) {
        if (nb > field->cpu_best_neighbours) {
            take = 1;
            field->cpu_best_neighbours = nb;
            field->cpu_best_height = row;
        } else if (nb == field->cpu_best_neighbours && row < field->cpu_best_height) {
            take = 1;
            field->cpu_best_height = row;
        } else if (nb == field->cpu_best_neighbours && row == field->cpu_best_height &&
                   steps < field->cpu_best_steps) {
            take = 1;
        }
    } else if (n == field->cpu_best_group) {
        if (row < field->cpu_best_height) {
            take = 1;
            field->cpu_best_height = row;
            field->cpu_best_neighbours = nb;
        } else if (row == field->cpu_best_height && nb > field->cpu_best_neighbours) {
            take = 1;
            field->cpu_best_neighbours = nb;
        } else if (row == field->cpu_best_height && nb == field->cpu_best_neighbours &&
                   steps < field->cpu_best_steps) {
            take = 1;
        }
    }

    if (take) {
        field->cpu_aim = field->cpu_scan_angle;
        field->cpu_best_steps = steps;
    }
}
