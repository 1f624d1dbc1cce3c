// Recorded replays: each file beside this one holds a match's seed, mode and pad input frame by frame,
// with what came of it (every battle's outcome, the grids, a hash of every composed screen); this
// program plays them back headless and names the first frame that differs. `--record` plays the
// matches again from deterministic bots and rewrites the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "battle/loop.h"
#include "battle/match.h"
#include "board/field.h"
#include "board/flight.h"
#include "board/level.h"
#include "cpu/cpu.h"
#include "display/display.h"
#include "frame/frame.h"
#include "frame/timer.h"
#include "harness.h"
#include "input/pad.h"
#include "net/mailbox.h"
#include "net/netgame.h"
#include "net/transport.h"
#include "netpeer.h"
#include "testkit.h"

namespace {

constexpr const char* REPLAY_DIR = "tests/replays";
constexpr int CHECK_FRAMES = 60;        // one checkpoint of the running hashes per second of play
constexpr Uint32 FRAME_MS = 30;         // one tick of frame_scale per frame
constexpr int REPLAY_SLACK_FRAMES = 60; // a replay running longer than its recording is ended here
constexpr int PAD_RUNS_PER_LINE = 12;
constexpr int LONG_LEVEL_SEARCH = 100;  // level files looked at for the first long field
constexpr int NET_LEAVE_AT_FRAME = 20;  // of the battle after the recorded ones: the host leaves
constexpr int NET_SIDE_TIMEOUT_S = 120; // a side that has not finished by then has hung
constexpr int NET_CONNECT_TRIES = 2000; // 5 ms apart
constexpr int RECEIVER_END_WAIT_MS = 5000;

// Each frame's digest: 9 bits of each hash, so that a failure names the first frame that differs
// (a digest misses a difference once in 512 frames; the running hash does not).
constexpr int DIGEST_BITS = 9;
constexpr uint64_t DIGEST_MASK = (1u << DIGEST_BITS) - 1;
constexpr int DIGEST_CHARS = 3;
constexpr const char* DIGEST_ALPHABET = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";

constexpr uint64_t FNV_OFFSET = 14695981039346656037ULL;
constexpr uint64_t FNV_PRIME = 1099511628211ULL;

// ---- what to record -----------------------------------------------------------------------------

struct ReplayCase {
    const char* name;
    int mode;
    int level;      // solo: the level played; 0 asks for the first long field
    int cpu1, cpu2; // CPU against CPU: the strengths of the sides
    int32_t seed;
    int frame_cap; // the recording leaves the match with START here at the latest
    int battles;   // the recording leaves once these battles are over
    int aiming;    // player 1's bot aims (1) or fires at random (0)
};

const ReplayCase CASES[] = {
    {"solo_level1", MODE_SOLO, 1, 0, 0, 1101, 8000, 1, 0},
    {"solo_level2", MODE_SOLO, 2, 0, 0, 1202, 8000, 1, 0},
    {"solo_long", MODE_SOLO, 0, 0, 0, 1303, 8000, 1, 0},
    {"duel_local", MODE_TWO_PLAYERS, 0, 0, 0, 2101, 12000, 1, 1},
    {"cpu_easy_easy", MODE_CPU_VERSUS_CPU, 0, CPU_EASY, CPU_EASY, 3101, 2400, 1, 0},
    {"cpu_easy_medium", MODE_CPU_VERSUS_CPU, 0, CPU_EASY, CPU_MEDIUM, 3102, 2400, 1, 0},
    {"cpu_easy_crazy", MODE_CPU_VERSUS_CPU, 0, CPU_EASY, CPU_CRAZY, 3103, 2400, 1, 0},
    {"cpu_medium_medium", MODE_CPU_VERSUS_CPU, 0, CPU_MEDIUM, CPU_MEDIUM, 3202, 2400, 1, 0},
    {"cpu_medium_crazy", MODE_CPU_VERSUS_CPU, 0, CPU_MEDIUM, CPU_CRAZY, 3203, 2400, 1, 0},
    {"cpu_crazy_crazy", MODE_CPU_VERSUS_CPU, 0, CPU_CRAZY, CPU_CRAZY, 3303, 2400, 1, 0},
    {"network", MODE_NETWORK, 0, 0, 0, 4101, 12000, 1, 1},
};

const ReplayCase& FindCase(const char* name)
{
    for (const ReplayCase& replay : CASES) {
        if (std::strcmp(replay.name, name) == 0) {
            return replay;
        }
    }
    std::fprintf(stderr, "no replay named %s\n", name);
    std::abort();
}

const char* ModeName(int mode)
{
    switch (mode) {
    case MODE_SOLO:
        return "solo";
    case MODE_TWO_PLAYERS:
        return "duel";
    case MODE_CPU_VERSUS_CPU:
        return "cpu";
    case MODE_NETWORK:
        return "network";
    default:
        return "unknown";
    }
}

// ---- one side's run -----------------------------------------------------------------------------

// What one side of a match did and showed. The per-frame hashes are kept whole while playing; a file
// keeps their running hash every CHECK_FRAMES frames and a short digest of each frame.
struct SideRun {
    std::string side = "player";
    int32_t seed = 0;
    int level = 0;
    int frames = 0;
    std::vector<uint16_t> pad;      // the buttons of every frame, bit k = pad button k
    std::string outcome;            // outcome lines and grids, compared as text
    std::vector<int> battle_starts; // the match frame each battle began at
    // Played runs: every frame's hashes. Read files: the checkpoints and digests.
    std::vector<uint64_t> screen, fields;
    std::vector<int> check_ends;
    std::vector<uint64_t> check_screen, check_fields;
    std::vector<int> digest_screen, digest_fields;
    // Network sides: every state of the own field and of the mirror, "<battle> <grid>".
    std::vector<std::string> own_log, mirror_log;
};

uint64_t Fnv(uint64_t hash, const unsigned char* bytes, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        hash ^= bytes[i];
        hash *= FNV_PRIME;
    }
    return hash;
}

uint64_t FnvWord(uint64_t hash, uint64_t word)
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; i++) {
        bytes[i] = static_cast<unsigned char>(word >> (8 * i));
    }
    return Fnv(hash, bytes, sizeof bytes);
}

// What the player sees: the composed screen's pixels, row by row (the pitch may pad the rows).
uint64_t HashScreen()
{
    SDL_Surface* screen = GP2Xscreen;
    if (SDL_MUSTLOCK(screen)) {
        SDL_LockSurface(screen);
    }
    uint64_t hash = FNV_OFFSET;
    const size_t row_bytes = static_cast<size_t>(screen->w) * screen->format->BytesPerPixel;
    const unsigned char* pixels = static_cast<const unsigned char*>(screen->pixels);
    for (int y = 0; y < screen->h; y++) {
        hash = Fnv(hash, pixels + static_cast<size_t>(y) * screen->pitch, row_bytes);
    }
    if (SDL_MUSTLOCK(screen)) {
        SDL_UnlockSurface(screen);
    }
    return hash;
}

uint64_t DoubleBits(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The rules' state of both sides: grids, launchers, shots and the battle bookkeeping.
uint64_t HashFields()
{
    uint64_t hash = FNV_OFFSET;
    for (const PlayerField* f : {&player1_field, &player2_field}) {
        for (int c = 0; c < GRID_COLUMNS; c++) {
            for (int r = 0; r < GRID_ROWS; r++) {
                hash = FnvWord(hash, static_cast<uint64_t>(f->grid[c][r]));
            }
        }
        const uint64_t values[] = {DoubleBits(f->angle),
                                   DoubleBits(f->shot_x),
                                   DoubleBits(f->shot_y),
                                   static_cast<uint64_t>(f->shot_flying),
                                   static_cast<uint64_t>(f->shot_colour),
                                   static_cast<uint64_t>(f->next_colour),
                                   static_cast<uint64_t>(f->field_top),
                                   static_cast<uint64_t>(f->row_parity),
                                   static_cast<uint64_t>(f->penalty_left),
                                   static_cast<uint64_t>(f->penalty_owed),
                                   static_cast<uint64_t>(f->shots_since_push),
                                   static_cast<uint64_t>(f->lost),
                                   static_cast<uint64_t>(f->cleared),
                                   static_cast<uint64_t>(f->battles_won)};
        for (uint64_t v : values) {
            hash = FnvWord(hash, v);
        }
    }
    return hash;
}

std::string OneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\n') {
            c = '/';
        }
    }
    return text;
}

// A grid as outcome lines: one "| " line per row, so that shifted rows keep their leading space.
std::string GridLines(const char* title, const PlayerField* field)
{
    std::string text = std::string(title) + "\n";
    std::istringstream rows(testkit_GridText(field));
    std::string row;
    while (std::getline(rows, row)) {
        text += "| " + row + "\n";
    }
    return text;
}

// ---- bots that play the recordings ---------------------------------------------------------------

// Turns toward an angle, fires, releases the fire button for a frame. The aiming bot traces every
// angle the way the CPU does and takes the landing with the most neighbours of the shot's colour;
// the other aims at random.
struct AimBot {
    int aiming = 1;
    int left = PAD_LEFT, right = PAD_RIGHT, fire = PAD_B;
    std::mt19937 random;
    double target = -1;
    int fire_held = 0;

    static double BestAngle(const PlayerField* f)
    {
        double best_angle = 90;
        int best_score = -1000000;
        for (double a = 15; a <= 165; a += 1.5) {
            CellRef landing = {};
            if (cpu_TracePath(f, a, &landing) == 0) {
                continue;
            }
            int same = 0;
            for (int k = 0; k < NEIGHBOUR_COUNT; k++) {
                CellRef n = field_Neighbour(f, landing.column, landing.row, k);
                same += IsCellColoured(f, n.column, n.row) && f->grid[n.column][n.row] == f->shot_colour;
            }
            const int score = (same >= 2 ? 1000 : 0) + 20 * same + landing.row -
                              static_cast<int>(std::abs(a - f->angle) / 10);
            if (score > best_score) {
                best_score = score;
                best_angle = a;
            }
        }
        return best_angle;
    }

    void Step(const PlayerField* f, uint16_t* buttons)
    {
        if (fire_held) {
            fire_held = 0;
            return;
        }
        if (battle_decided || f->shot_flying || f->penalty_left > 0 || f->lost || f->cleared) {
            return;
        }
        if (target < 0) {
            target = aiming ? BestAngle(f) : 20.0 + static_cast<double>(random() % 141);
        }
        if (f->angle < target - 2) {
            *buttons |= 1u << left;
        } else if (f->angle > target + 2) {
            *buttons |= 1u << right;
        } else {
            *buttons |= 1u << fire;
            fire_held = 1;
            target = -1;
        }
    }
};

// ---- playing one side ----------------------------------------------------------------------------

// The pad script and the frame hook are plain functions: they reach the side being played here.
struct Driver {
    const ReplayCase* replay = nullptr;
    SideRun* run = nullptr;
    const std::vector<uint16_t>* recorded = nullptr; // null: the bots play
    int frame_limit = 0;
    int host = 0;
    AimBot bot1, bot2;
    uint16_t next_buttons = 0; // what the next frame's reads see
    int battle = 0;            // battles begun
    int in_new_battle = 0;
    int decided_seen = 0;
    int battles_over = 0;
    std::string own, mirror; // last logged states
    // What a recording went through, so that the recorder can tell a case that missed its point.
    int pushes = 0, penalties = 0, shots = 0, ceiling_drops = 0;
    int parity[2] = {}, penalty_left[2] = {}, flying[2] = {};
};
Driver driver;

// Every read of one frame sees the same buttons; a network opening may read the pad many times while
// it waits for the peer, and those reads take no frame.
void ReadPad(Uint8 buttons[PAD_BUTTON_COUNT])
{
    if (battle_started == 0 && !driver.in_new_battle) {
        driver.in_new_battle = 1;
        driver.battle++;
        driver.decided_seen = 0;
        driver.run->battle_starts.push_back(driver.run->frames);
    }
    uint16_t mask = driver.next_buttons;
    if (driver.recorded != nullptr) {
        const size_t frame = static_cast<size_t>(driver.run->frames);
        mask = frame < driver.recorded->size() ? (*driver.recorded)[frame] : 0;
    }
    if (driver.run->frames >= driver.frame_limit) {
        mask = 1u << PAD_START;
        network_ok = 0;
    }
    for (int k = 0; k < PAD_BUTTON_COUNT; k++) {
        buttons[k] = (mask >> k) & 1u;
    }
}

int PeerLost()
{
    if (game_mode != MODE_NETWORK) {
        return player2_field.lost;
    }
    NetStates states;
    mailbox_ReadStates(&states);
    return states.peer_lost;
}

void NoteDecision()
{
    const PlayerField* p1 = &player1_field;
    const PlayerField* p2 = &player2_field;
    const int battle_frame = driver.run->frames - driver.run->battle_starts.back();
    char line[160];
    if (game_mode == MODE_SOLO) {
        std::snprintf(line, sizeof line, "battle %d level %d %s at frame %d\n", driver.battle, level_number,
                      p1->cleared ? "cleared"
                      : p1->lost  ? "lost"
                                  : "left",
                      battle_frame);
        driver.run->outcome += line;
        driver.run->outcome += GridLines("field 1", p1);
        return;
    }
    const int lost1 = p1->lost;
    const int lost2 = PeerLost();
    std::snprintf(line, sizeof line, "battle %d won by %s at frame %d\n", driver.battle,
                  lost1 && lost2 ? "neither (draw)"
                  : lost1        ? "player 2"
                                 : "player 1",
                  battle_frame);
    driver.run->outcome += line;
    driver.run->outcome += GridLines("field 1", p1);
    driver.run->outcome += GridLines("field 2", p2);
}

// Called by the battle loop after every composed frame: hashes it, notes outcomes, lets the bots
// choose the next frame's buttons, and moves the clock on by one frame.
void FrameHook()
{
    SideRun* run = driver.run;
    if (battle_started == 1) {
        driver.in_new_battle = 0;
    }
    run->screen.push_back(HashScreen());
    run->fields.push_back(HashFields());
    if (driver.recorded == nullptr) {
        run->pad.push_back(driver.next_buttons);
    }
    if (battle_decided == 1 && !driver.decided_seen) {
        driver.decided_seen = 1;
        NoteDecision();
    }
    if (game_mode == MODE_NETWORK) {
        const std::string own =
            std::to_string(driver.battle) + " " + OneLine(testkit_GridText(&player1_field));
        const std::string mirror =
            std::to_string(driver.battle) + " " + OneLine(testkit_GridText(&player2_field));
        if (own != driver.own) {
            run->own_log.push_back(own);
            driver.own = own;
        }
        if (mirror != driver.mirror) {
            run->mirror_log.push_back(mirror);
            driver.mirror = mirror;
        }
    }
    run->frames++;
    const PlayerField* sides[2] = {&player1_field, &player2_field};
    for (int k = 0; k < 2; k++) {
        if (sides[k]->row_parity != driver.parity[k] && run->frames - run->battle_starts.back() > 1) {
            driver.pushes++;
        }
        driver.parity[k] = sides[k]->row_parity;
        driver.penalties += sides[k]->penalty_left > driver.penalty_left[k];
        driver.penalty_left[k] = sides[k]->penalty_left;
        driver.shots += sides[k]->shot_flying && !driver.flying[k];
        driver.flying[k] = sides[k]->shot_flying;
    }
    if (driver.battle == 1) {
        driver.ceiling_drops = std::max(driver.ceiling_drops, player1_field.ceiling_drops);
    }

    uint16_t next = 0;
    const int battle_frame = run->frames - run->battle_starts.back();
    if (battle_over == 1 && driver.decided_seen) {
        driver.battles_over = driver.battle;
    }
    const int done = driver.battles_over >= driver.replay->battles;
    if (game_mode == MODE_NETWORK) {
        // The host leaves during the battle after the recorded ones, once it has begun.
        if (driver.host && driver.battle > driver.replay->battles && battle_frame == NET_LEAVE_AT_FRAME) {
            next = 1u << PAD_START;
        }
    } else if (done || run->frames >= driver.replay->frame_cap) {
        next = 1u << PAD_START;
    }
    if (next == 0 && driver.recorded == nullptr) {
        if (game_mode == MODE_TWO_PLAYERS) {
            driver.bot1.Step(&player1_field, &next);
            driver.bot2.Step(&player2_field, &next);
        } else if (game_mode != MODE_CPU_VERSUS_CPU) {
            driver.bot1.Step(&player1_field, &next);
        }
    }
    driver.next_buttons = next;
    timer_Advance(FRAME_MS);

    // Once both directions of a network battle are finished the receiver thread ends by itself: wait
    // for it here, so that the loop's test of it finds the same answer on every run.
    if (game_mode == MODE_NETWORK && mailbox_Finished() == 1) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(RECEIVER_END_WAIT_MS);
        while (netgame_ReceiverDone() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

// The first level whose file opens with 'L' (a long field).
int FirstLongLevel()
{
    for (int level = 1; level <= LONG_LEVEL_SEARCH; level++) {
        std::ifstream file("levels/level" + std::to_string(level) + ".txt");
        if (file && file.peek() == 'L') {
            return level;
        }
    }
    return 1;
}

// Plays one side of a match: with `recorded` the pad input comes from it, else from the bots.
void PlaySide(const ReplayCase& replay, SideRun* run, const std::vector<uint16_t>* recorded)
{
    harness_Start(run->seed);
    SDL_FillRect(GP2Xscreen, nullptr, 0);
    const int host = driver.host;
    driver = Driver();
    driver.host = host;
    driver.replay = &replay;
    driver.run = run;
    driver.recorded = recorded;
    driver.frame_limit = recorded != nullptr ? static_cast<int>(recorded->size()) + REPLAY_SLACK_FRAMES
                                             : replay.frame_cap + REPLAY_SLACK_FRAMES;
    // Player 1's bot, and in a duel player 2's, which fires at random: it loses, in the end.
    driver.bot1.aiming = replay.aiming && !(replay.mode == MODE_NETWORK && !driver.host);
    driver.bot1.random.seed(static_cast<uint32_t>(run->seed));
    driver.bot2.aiming = 0;
    driver.bot2.random.seed(static_cast<uint32_t>(run->seed) + 1);
    if (replay.mode == MODE_TWO_PLAYERS) {
        driver.bot1.fire = PAD_L;
        driver.bot2.left = PAD_A;
        driver.bot2.right = PAD_B;
        driver.bot2.fire = PAD_R;
    }

    is_host = driver.host; // harness_Start forgot it
    harness_LayOut(replay.mode);
    if (replay.mode == MODE_CPU_VERSUS_CPU) {
        player1_field.cpu_level = replay.cpu1;
        player2_field.cpu_level = replay.cpu2;
    }
    if (replay.mode == MODE_SOLO) {
        level_number = run->level - 1; // the battle's start moves on to the next level
    }
    pad_script = ReadPad;
    loop_frame_hook = FrameHook;
    PlayMatch();
    pad_script = nullptr;
    loop_frame_hook = nullptr;

    char line[160];
    std::snprintf(line, sizeof line, "match over after %d frames, battles won %d to %d\n", run->frames,
                  player1_field.battles_won, player2_field.battles_won);
    run->outcome += line;
    run->outcome += GridLines("final field 1", &player1_field);
    if (replay.mode != MODE_SOLO) {
        run->outcome += GridLines("final field 2", &player2_field);
    }
}

// ---- the file ------------------------------------------------------------------------------------

std::string Hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// A frame's digest: the low DIGEST_BITS of its screen hash and of its field hash, in DIGEST_CHARS
// characters of six bits each.
std::string DigestText(uint64_t screen, uint64_t fields)
{
    const uint32_t bits = static_cast<uint32_t>(screen & DIGEST_MASK) |
                          static_cast<uint32_t>(fields & DIGEST_MASK) << DIGEST_BITS;
    std::string text;
    for (int k = 0; k < DIGEST_CHARS; k++) {
        text += DIGEST_ALPHABET[(bits >> (6 * k)) & 63];
    }
    return text;
}

// The two digests of DIGEST_CHARS characters; false when a character is not of the alphabet.
bool ReadDigest(const std::string& text, int* screen, int* fields)
{
    uint32_t bits = 0;
    for (int k = 0; k < DIGEST_CHARS; k++) {
        const char* at = std::strchr(DIGEST_ALPHABET, text[static_cast<size_t>(k)]);
        if (at == nullptr || *at == '\0') {
            return false;
        }
        bits |= static_cast<uint32_t>(at - DIGEST_ALPHABET) << (6 * k);
    }
    *screen = static_cast<int>(bits & DIGEST_MASK);
    *fields = static_cast<int>(bits >> DIGEST_BITS & DIGEST_MASK);
    return true;
}

std::string SideText(const SideRun& run)
{
    std::string text = "side " + run.side + "\nseed " + std::to_string(run.seed) + "\nframes " +
                       std::to_string(run.frames) + "\n";
    // The pad: runs of equal buttons, "<frames>x<hex buttons>".
    int runs_on_line = 0;
    for (size_t i = 0; i < run.pad.size();) {
        size_t j = i;
        while (j < run.pad.size() && run.pad[j] == run.pad[i]) {
            j++;
        }
        char item[32];
        std::snprintf(item, sizeof item, "%zux%x", j - i, run.pad[i]);
        text += (runs_on_line == 0 ? "pad " : " ") + std::string(item);
        if (++runs_on_line == PAD_RUNS_PER_LINE) {
            text += "\n";
            runs_on_line = 0;
        }
        i = j;
    }
    if (runs_on_line != 0) {
        text += "\n";
    }
    for (int start : run.battle_starts) {
        text += "battle_start " + std::to_string(start) + "\n";
    }
    std::istringstream outcome(run.outcome);
    std::string line;
    while (std::getline(outcome, line)) {
        text += (line[0] == '|' ? "" : "outcome ") + line + "\n";
    }
    // Checkpoints: frame count so far, running screen and field hashes, then each frame's digest.
    uint64_t screen = FNV_OFFSET;
    uint64_t fields = FNV_OFFSET;
    for (size_t first = 0; first < run.screen.size(); first += CHECK_FRAMES) {
        const size_t end = std::min(run.screen.size(), first + CHECK_FRAMES);
        std::string digests;
        for (size_t f = first; f < end; f++) {
            screen = FnvWord(screen, run.screen[f]);
            fields = FnvWord(fields, run.fields[f]);
            digests += DigestText(run.screen[f], run.fields[f]);
        }
        text += "check " + std::to_string(end) + " " + Hex(screen) + " " + Hex(fields) + " " + digests + "\n";
    }
    return text;
}

struct ReplayFile {
    std::string name, mode;
    int cpu1 = 0, cpu2 = 0;
    std::vector<SideRun> sides;
    std::string error;
};

std::string FilePath(const std::string& name)
{
    return std::string(REPLAY_DIR) + "/" + name + ".txt";
}

std::string FileText(const ReplayCase& replay, const std::vector<SideRun>& sides)
{
    std::string text = "# A recorded " + std::string(ModeName(replay.mode)) +
                       " match, replayed by build/replay_runner (see README: Recorded replays).\n"
                       "# Rewritten by build/replay_runner --record; a changed file is reviewed like code.\n";
    text += "replay " + std::string(replay.name) + "\nmode " + ModeName(replay.mode) + "\n";
    if (replay.mode == MODE_SOLO) {
        text += "level " + std::to_string(sides[0].level) + "\n";
    }
    if (replay.mode == MODE_CPU_VERSUS_CPU) {
        text += "cpu " + std::to_string(replay.cpu1) + " " + std::to_string(replay.cpu2) + "\n";
    }
    text += "frame_ms " + std::to_string(FRAME_MS) + "\n";
    for (const SideRun& side : sides) {
        text += SideText(side);
    }
    return text;
}

uint16_t ParseMask(const std::string& hex)
{
    return static_cast<uint16_t>(std::strtoul(hex.c_str(), nullptr, 16));
}

// Reads a replay file, or the side a network child wrote; a malformed line is named in `error`.
ReplayFile ParseText(const std::string& text)
{
    ReplayFile file;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    int level = 0;
    auto fail = [&](const std::string& why) {
        if (file.error.empty()) {
            file.error = "line " + std::to_string(number) + ": " + why + ": \"" + line + "\"";
        }
    };
    while (std::getline(lines, line)) {
        number++;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line[0] == '|') {
            if (file.sides.empty()) {
                fail("a grid before any side");
                continue;
            }
            file.sides.back().outcome += line + "\n";
            continue;
        }
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "replay") {
            words >> file.name;
        } else if (key == "mode") {
            words >> file.mode;
        } else if (key == "level") {
            words >> level;
        } else if (key == "cpu") {
            words >> file.cpu1 >> file.cpu2;
        } else if (key == "frame_ms") {
            Uint32 ms = 0;
            words >> ms;
            if (ms != FRAME_MS) {
                fail("recorded with another frame length");
            }
        } else if (key == "side") {
            file.sides.emplace_back();
            words >> file.sides.back().side;
            file.sides.back().level = level;
        } else if (file.sides.empty()) {
            fail("a side's line before any side");
        } else if (key == "seed") {
            words >> file.sides.back().seed;
        } else if (key == "frames") {
            words >> file.sides.back().frames;
        } else if (key == "pad") {
            std::string item;
            while (words >> item) {
                const size_t x = item.find('x');
                if (x == std::string::npos) {
                    fail("a pad run is <frames>x<buttons>");
                    break;
                }
                const int count = std::atoi(item.substr(0, x).c_str());
                if (count <= 0 || count > HARNESS_FRAME_LIMIT * 10) {
                    fail("a pad run's frame count out of range");
                    break;
                }
                file.sides.back().pad.insert(file.sides.back().pad.end(), static_cast<size_t>(count),
                                             ParseMask(item.substr(x + 1)));
            }
        } else if (key == "battle_start") {
            int start = 0;
            words >> start;
            file.sides.back().battle_starts.push_back(start);
        } else if (key == "outcome") {
            file.sides.back().outcome += line.substr(std::strlen("outcome ")) + "\n";
        } else if (key == "check") {
            SideRun& side = file.sides.back();
            int end = 0;
            std::string screen, fields, digests;
            words >> end >> screen >> fields >> digests;
            const int first = side.check_ends.empty() ? 0 : side.check_ends.back();
            if (end <= first || static_cast<int>(digests.size()) != DIGEST_CHARS * (end - first)) {
                fail("a checkpoint needs 3 digest characters per frame");
                continue;
            }
            side.check_ends.push_back(end);
            side.check_screen.push_back(std::strtoull(screen.c_str(), nullptr, 16));
            side.check_fields.push_back(std::strtoull(fields.c_str(), nullptr, 16));
            for (int f = 0; f < end - first; f++) {
                int screen_digest = 0;
                int fields_digest = 0;
                if (!ReadDigest(digests.substr(static_cast<size_t>(DIGEST_CHARS * f), DIGEST_CHARS),
                                &screen_digest, &fields_digest)) {
                    fail("a digest character out of its alphabet");
                    break;
                }
                side.digest_screen.push_back(screen_digest);
                side.digest_fields.push_back(fields_digest);
            }
        } else if (key == "hash") {
            std::string screen, fields;
            words >> screen >> fields;
            file.sides.back().screen.push_back(std::strtoull(screen.c_str(), nullptr, 16));
            file.sides.back().fields.push_back(std::strtoull(fields.c_str(), nullptr, 16));
        } else if (key == "own" || key == "mirror") {
            std::string rest = line.substr(key.size() + 1);
            (key == "own" ? file.sides.back().own_log : file.sides.back().mirror_log).push_back(rest);
        } else {
            fail("unknown line");
        }
    }
    for (const SideRun& side : file.sides) {
        if (!side.pad.empty() && static_cast<int>(side.pad.size()) != side.frames) {
            number = 0;
            line = side.side;
            fail("the pad runs do not add up to the frame count");
        }
    }
    return file;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- comparing -----------------------------------------------------------------------------------

// Where a match frame lies: "frame 812 (battle 2, its frame 95)".
std::string FramePlace(const SideRun& run, int frame)
{
    int battle = 0;
    for (size_t b = 0; b < run.battle_starts.size(); b++) {
        if (run.battle_starts[b] <= frame) {
            battle = static_cast<int>(b);
        }
    }
    const int start = run.battle_starts.empty() ? 0 : run.battle_starts[static_cast<size_t>(battle)];
    return "frame " + std::to_string(frame) + " (battle " + std::to_string(battle + 1) + ", its frame " +
           std::to_string(frame - start) + ")";
}

// The first frame whose hash differs from the recording, or -1. `mask` keeps the digest's bits.
int FirstDifferentFrame(const SideRun& expected, const std::vector<uint64_t>& played,
                        const std::vector<uint64_t>& checks, const std::vector<int>& digests, uint64_t mask,
                        std::string* note)
{
    uint64_t running = FNV_OFFSET;
    int first = 0;
    for (size_t k = 0; k < expected.check_ends.size(); k++) {
        const int end = expected.check_ends[k];
        for (int f = first; f < end && f < static_cast<int>(played.size()); f++) {
            running = FnvWord(running, played[static_cast<size_t>(f)]);
        }
        if (end > static_cast<int>(played.size()) || running != checks[k]) {
            for (int f = first; f < end && f < static_cast<int>(played.size()); f++) {
                if (static_cast<int>(played[static_cast<size_t>(f)] & mask) !=
                    digests[static_cast<size_t>(f)]) {
                    return f;
                }
            }
            if (end > static_cast<int>(played.size())) {
                return static_cast<int>(played.size());
            }
            *note = " (a frame between " + std::to_string(first) + " and " + std::to_string(end - 1) +
                    "; its short digest happens to match)";
            return first;
        }
        first = end;
    }
    return -1;
}

// Everything in which a played side differs from its recording, or "" when it does not.
std::string Differences(const SideRun& expected, const SideRun& played)
{
    std::string report;
    if (played.frames != expected.frames) {
        report += "  the match lasted " + std::to_string(played.frames) + " frames, recorded " +
                  std::to_string(expected.frames) + "\n";
    }
    std::string note;
    const int fields = FirstDifferentFrame(expected, played.fields, expected.check_fields,
                                           expected.digest_fields, DIGEST_MASK, &note);
    if (fields >= 0) {
        report += "  the fields (grids, launchers, shots, penalties) first differ at " +
                  FramePlace(expected, fields) + note + "\n";
    }
    note.clear();
    const int screen = FirstDifferentFrame(expected, played.screen, expected.check_screen,
                                           expected.digest_screen, DIGEST_MASK, &note);
    if (screen >= 0) {
        report += "  the composed screen first differs at " + FramePlace(expected, screen) + note +
                  (fields < 0 ? ", while the fields are the same: a change in drawing" : "") + "\n";
    }
    if (played.outcome != expected.outcome) {
        std::istringstream recorded_lines(expected.outcome);
        std::istringstream replayed_lines(played.outcome);
        std::string recorded_line, replayed_line;
        int line = 1;
        while (std::getline(recorded_lines, recorded_line) && std::getline(replayed_lines, replayed_line) &&
               recorded_line == replayed_line) {
            line++;
        }
        report += "  the outcome differs from its line " + std::to_string(line) + "; recorded:\n" +
                  expected.outcome + "  replayed:\n" + played.outcome;
    }
    return report;
}

// ---- network sides -------------------------------------------------------------------------------

std::string self_path = "/proc/self/exe";

// One side of a network match, in a process of its own: connects, plays, and writes what it did.
int RunNetSide(int host, uint16_t port, const std::string& replay_path, const std::string& out_path)
{
    const ReplayCase& replay = FindCase("network");
    SideRun run;
    run.side = host ? "host" : "join";
    run.seed = replay.seed + (host ? 0 : 1);
    std::vector<uint16_t> recorded;
    const bool replaying = replay_path != "-";
    if (replaying) {
        ReplayFile file = ParseText(ReadWhole(replay_path));
        for (const SideRun& side : file.sides) {
            if (side.side == run.side) {
                recorded = side.pad;
                run.seed = side.seed;
            }
        }
    }
    harness_Start(run.seed);
    net_lockstep_frames = 1;
    transport_port_override = port;
    if (host) {
        if (SDLNet_ResolveHost(nullptr, NET_PORT) != 0 || SDLNet_TCP_Open(&net_listen_socket) != 0) {
            return 2;
        }
        int accepted = -1;
        for (int i = 0; i < NET_CONNECT_TRIES && accepted == -1; i++) {
            accepted = SDLNet_TCP_Accept();
            SDL_Delay(5);
        }
        SDLNet_TCP_Close(&net_listen_socket);
        if (accepted == -1) {
            return 3;
        }
    } else {
        int opened = -1;
        SDLNet_ResolveHost("127.0.0.1", NET_PORT);
        for (int i = 0; i < NET_CONNECT_TRIES && opened != 0; i++) {
            opened = SDLNet_TCP_Open(&net_peer_socket);
            SDL_Delay(5);
        }
        if (opened != 0) {
            return 3;
        }
    }
    is_host = host;
    driver.host = host;
    PlaySide(replay, &run, replaying ? &recorded : nullptr);

    // Whole hashes, for the test to compare frame by frame.
    std::string text = SideText(run);
    for (size_t f = 0; f < run.screen.size(); f++) {
        text += "hash " + Hex(run.screen[f]) + " " + Hex(run.fields[f]) + "\n";
    }
    for (const std::string& own : run.own_log) {
        text += "own " + own + "\n";
    }
    for (const std::string& mirror : run.mirror_log) {
        text += "mirror " + mirror + "\n";
    }
    std::ofstream out(out_path, std::ios::binary);
    out << text;
    return out ? 0 : 4;
}

pid_t Spawn(const std::vector<std::string>& arguments)
{
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(self_path.c_str()));
        for (const std::string& a : arguments) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(self_path.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for the child; kills it when it overstays. Its exit status, or -1.
int Reap(pid_t pid, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The mirror of each side showed the other side's own field, state after state, through every battle
// played out; in the battle the host left, as far as it got.
std::string MirrorFaults(const SideRun& a, const SideRun& b, int battles)
{
    std::string faults;
    auto of_battle = [](const std::vector<std::string>& log, int battle) {
        std::vector<std::string> states;
        for (const std::string& entry : log) {
            if (std::atoi(entry.c_str()) == battle) {
                states.push_back(entry);
            }
        }
        return states;
    };
    for (int battle = 1; battle <= battles + 1; battle++) {
        const auto mirror = of_battle(a.mirror_log, battle);
        const auto own = of_battle(b.own_log, battle);
        const bool whole = battle <= battles;
        const bool same =
            whole ? mirror == own
                  : mirror.size() <= own.size() && std::equal(mirror.begin(), mirror.end(), own.begin());
        if (!same) {
            size_t k = 0;
            while (k < mirror.size() && k < own.size() && mirror[k] == own[k]) {
                k++;
            }
            faults += "  battle " + std::to_string(battle) + ": " + a.side + "'s mirror departs from " +
                      b.side + "'s field at its state " + std::to_string(k + 1) + ": mirror " +
                      (k < mirror.size() ? mirror[k] : "(none)") + ", field " +
                      (k < own.size() ? own[k] : "(none)") + "\n";
        }
    }
    return faults;
}

// Plays the network match in two processes; the sides as they played, or an error.
std::vector<SideRun> PlayNetwork(const std::string& replay_path, std::string* error)
{
    const uint16_t port = netpeer_FreePort();
    char directory[] = "/tmp/zorbix-replay-XXXXXX";
    if (mkdtemp(directory) == nullptr) {
        *error = "no temporary directory";
        return {};
    }
    const std::string host_out = std::string(directory) + "/host.txt";
    const std::string join_out = std::string(directory) + "/join.txt";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(NET_SIDE_TIMEOUT_S);
    pid_t host = Spawn({"--net-side", "host", std::to_string(port), replay_path, host_out});
    pid_t join = Spawn({"--net-side", "join", std::to_string(port), replay_path, join_out});
    const int host_status = Reap(host, deadline);
    const int join_status = Reap(join, deadline);
    std::vector<SideRun> sides;
    if (host_status != 0 || join_status != 0) {
        *error = "a side failed or hung: host exit " + std::to_string(host_status) + ", joiner exit " +
                 std::to_string(join_status);
    } else {
        for (const std::string& path : {host_out, join_out}) {
            ReplayFile file = ParseText(ReadWhole(path));
            if (!file.error.empty() || file.sides.size() != 1) {
                *error = path + ": " + file.error;
                return {};
            }
            sides.push_back(file.sides[0]);
        }
        const int battles = FindCase("network").battles;
        *error = MirrorFaults(sides[0], sides[1], battles) + MirrorFaults(sides[1], sides[0], battles);
    }
    std::remove(host_out.c_str());
    std::remove(join_out.c_str());
    rmdir(directory);
    return sides;
}

// ---- recording -----------------------------------------------------------------------------------

// Plays the case from the bots, in a process of its own (no state left from another match), and
// rewrites its file. 0 when written.
int RecordCase(const ReplayCase& replay)
{
    std::vector<SideRun> sides;
    if (replay.mode == MODE_NETWORK) {
        std::string error;
        sides = PlayNetwork("-", &error);
        if (!error.empty()) {
            std::fprintf(stderr, "%s: %s\n", replay.name, error.c_str());
            return 1;
        }
    } else {
        SideRun run;
        run.seed = replay.seed;
        run.level = replay.mode == MODE_SOLO ? (replay.level != 0 ? replay.level : FirstLongLevel()) : 0;
        PlaySide(replay, &run, nullptr);
        sides.push_back(run);
    }
    const std::string path = FilePath(replay.name);
    std::ofstream out(path, std::ios::binary);
    out << FileText(replay, sides);
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", replay.name, path.c_str());
        return 1;
    }
    for (const SideRun& side : sides) {
        std::printf("%s (%s): %d frames\n%s", path.c_str(), side.side.c_str(), side.frames,
                    side.outcome.c_str());
    }
    if (replay.mode == MODE_SOLO) {
        std::printf("%d shots, %d ceiling drops\n", driver.shots, driver.ceiling_drops);
    } else if (replay.mode != MODE_NETWORK) {
        std::printf("%d shots, %d row pushes, %d penalty volleys\n", driver.shots, driver.pushes,
                    driver.penalties);
    }
    return 0;
}

int RecordAll(int argc, char** argv)
{
    if (access(REPLAY_DIR, W_OK) != 0) {
        std::fprintf(stderr, "run from the repository root: %s is not a writable directory here\n",
                     REPLAY_DIR);
        return 1;
    }
    int failed = 0;
    for (const ReplayCase& replay : CASES) {
        bool asked = argc <= 2;
        for (int i = 2; i < argc; i++) {
            asked = asked || std::strcmp(argv[i], replay.name) == 0;
        }
        if (!asked) {
            continue;
        }
        std::fflush(stdout);
        pid_t child = fork();
        if (child == 0) {
            const int status = RecordCase(replay);
            std::fflush(stdout);
            std::_Exit(status);
        }
        int status = 0;
        waitpid(child, &status, 0);
        failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return failed == 0 ? 0 : 1;
}

// ---- the tests -----------------------------------------------------------------------------------

void PrintTo(const ReplayCase& replay, std::ostream* out)
{
    *out << replay.name;
}

class Replay : public testing::TestWithParam<ReplayCase> {};

TEST_P(Replay, PlaysAsRecorded)
{
    const ReplayCase& replay = GetParam();
    const std::string path = FilePath(replay.name);
    const std::string text = ReadWhole(path);
    ASSERT_FALSE(text.empty()) << path << " is missing: record it with build/replay_runner --record "
                               << replay.name << " (from the repository root)";
    ReplayFile file = ParseText(text);
    ASSERT_EQ(file.error, "") << path;
    ASSERT_EQ(file.mode, ModeName(replay.mode)) << path;
    ASSERT_EQ(file.sides.size(), replay.mode == MODE_NETWORK ? 2u : 1u) << path;

    std::vector<SideRun> played;
    if (replay.mode == MODE_NETWORK) {
        std::string error;
        played = PlayNetwork(path, &error);
        ASSERT_EQ(error, "") << "replay " << replay.name;
    } else {
        SideRun run;
        run.seed = file.sides[0].seed;
        run.level = file.sides[0].level;
        PlaySide(replay, &run, &file.sides[0].pad);
        played.push_back(run);
    }
    ASSERT_EQ(played.size(), file.sides.size());
    for (size_t s = 0; s < played.size(); s++) {
        const std::string differences = Differences(file.sides[s], played[s]);
        if (!differences.empty()) {
            ADD_FAILURE() << "replay " << replay.name << " (" << path << "), side " << file.sides[s].side
                          << ", differs from its recording:\n"
                          << differences
                          << "If the change is meant, re-record with build/replay_runner --record "
                          << replay.name << " (from the repository root) and review the diff.";
        }
    }
}

// The runner itself: a pad changed from one frame on is named at that frame, in the fields and on
// the screen.
TEST(ReplayRunner, NamesTheFrameWhereTheInputChanged)
{
    ReplayFile file = ParseText(ReadWhole(FilePath("duel_local")));
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.sides.size(), 1u);
    SideRun& recorded = file.sides[0];
    constexpr int TURN_FRAMES = 10;
    int frame = 300; // mid-battle: both launchers idle for a while from here
    while (frame + TURN_FRAMES < recorded.frames &&
           !std::all_of(recorded.pad.begin() + frame, recorded.pad.begin() + frame + TURN_FRAMES,
                        [](uint16_t buttons) { return buttons == 0; })) {
        frame++;
    }
    ASSERT_LT(frame + TURN_FRAMES, recorded.frames);
    std::vector<uint16_t> pad = recorded.pad;
    std::fill(pad.begin() + frame, pad.begin() + frame + TURN_FRAMES, static_cast<uint16_t>(1u << PAD_LEFT));

    SideRun played;
    played.seed = recorded.seed;
    PlaySide(FindCase("duel_local"), &played, &pad);
    const std::string differences = Differences(recorded, played);
    const std::string at = "first differ at frame " + std::to_string(frame) + " (battle 1";
    EXPECT_NE(differences.find("the fields (grids, launchers, shots, penalties) " + at), std::string::npos)
        << differences;
    EXPECT_NE(differences.find("the composed screen first differs at frame " + std::to_string(frame) +
                               " (battle 1"),
              std::string::npos)
        << differences;
}

TEST(ReplayRunner, RefusesAMalformedFileNamingTheLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"replay x\nmode solo\nside player\npad 3y0\n", "line 4: a pad run is <frames>x<buttons>"},
        {"replay x\nside player\npad 99999999999x0\n", "line 3: a pad run's frame count out of range"},
        {"replay x\nframe_ms 20\n", "line 2: recorded with another frame length"},
        {"replay x\nside player\ncheck 60 0 0 abc\n", "line 3: a checkpoint needs 3 digest characters"},
        {"replay x\nside player\ncheck 1 0 0 a*c\n", "line 3: a digest character out of its alphabet"},
        {"replay x\nseed 4\n", "line 2: a side's line before any side"},
        {"replay x\n| 0123\n", "line 2: a grid before any side"},
        {"replay x\nside player\nwhat now\n", "line 3: unknown line"},
        {"side player\nframes 5\npad 4x0\n", "the pad runs do not add up to the frame count"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(ParseText(c.text).error.find(c.error), std::string::npos)
            << c.text << "gave: " << ParseText(c.text).error;
    }
}

std::string CaseName(const testing::TestParamInfo<ReplayCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Recorded, Replay, testing::ValuesIn(CASES), CaseName);

} // namespace

int main(int argc, char** argv)
{
    char resolved[4096];
    const ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    if (length > 0) {
        resolved[length] = '\0';
        self_path = resolved;
    }
    if (argc == 6 && std::strcmp(argv[1], "--net-side") == 0) {
        return RunNetSide(std::strcmp(argv[2], "host") == 0, static_cast<uint16_t>(std::atoi(argv[3])),
                          argv[4], argv[5]);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--record") == 0) {
        return RecordAll(argc, argv);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
