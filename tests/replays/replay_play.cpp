// Playing one side of a recorded match headless: the pad script and frame hook that feed the recorded
// buttons (or the bots' choices), hash every composed frame and note every battle's outcome.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "base/timer.h"
#include "battle/loop.h"
#include "battle/match.h"
#include "battle/screen.h"
#include "board/field.h"
#include "board/level.h"
#include "cpu/cpu.h"
#include "display/display.h"
#include "harness.h"
#include "input/pad.h"
#include "net/mailbox.h"
#include "net/netgame.h"
#include "replay.h"
#include "testkit.h"

namespace {

constexpr int REPLAY_SLACK_FRAMES = 60; // a replay running longer than its recording is ended here
constexpr int LONG_LEVEL_SEARCH = 100;  // level files looked at for the first long field
constexpr int RECEIVER_END_WAIT_MS = 5000;

// What the player sees: the composed screen's pixels, row by row (the pitch may pad the rows).
uint64_t HashScreen()
{
    SDL_Surface* screen = GP2Xscreen;
    if (SDL_MUSTLOCK(screen)) {
        SDL_LockSurface(screen);
    }
    uint64_t hash = REPLAY_HASH_START;
    const size_t row_bytes = static_cast<size_t>(screen->w) * screen->format->BytesPerPixel;
    const unsigned char* pixels = static_cast<const unsigned char*>(screen->pixels);
    for (int y = 0; y < screen->h; y++) {
        hash = replay_HashPixels(hash, pixels + static_cast<size_t>(y) * screen->pitch, row_bytes);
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
    uint64_t hash = REPLAY_HASH_START;
    for (const PlayerField* f : {&player1_field, &player2_field}) {
        for (int c = 0; c < GRID_COLUMNS; c++) {
            for (int r = 0; r < GRID_ROWS; r++) {
                hash = replay_HashWord(hash, static_cast<uint64_t>(f->grid[c][r]));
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
            hash = replay_HashWord(hash, v);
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
void EndOfFrame()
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
            run->pushes++;
        }
        driver.parity[k] = sides[k]->row_parity;
        run->penalties += sides[k]->penalty_left > driver.penalty_left[k];
        driver.penalty_left[k] = sides[k]->penalty_left;
        run->shots += sides[k]->shot_flying && !driver.flying[k];
        driver.flying[k] = sides[k]->shot_flying;
    }
    if (driver.battle == 1) {
        run->ceiling_drops = std::max(run->ceiling_drops, player1_field.ceiling_drops);
    }

    uint16_t next = 0;
    const int battle_frame = run->frames - run->battle_starts.back();
    if (battle_over == 1 && driver.decided_seen) {
        driver.battles_over = driver.battle;
    }
    const int done = driver.battles_over >= driver.replay->battles;
    if (game_mode == MODE_NETWORK) {
        // The host leaves during the battle after the recorded ones, once it has begun.
        if (driver.host && driver.battle > driver.replay->battles &&
            battle_frame == REPLAY_NET_LEAVE_AT_FRAME) {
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
    timer_Advance(REPLAY_FRAME_MS);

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

} // namespace

int replay_FirstLongLevel()
{
    for (int level = 1; level <= LONG_LEVEL_SEARCH; level++) {
        std::ifstream file("levels/level" + std::to_string(level) + ".txt");
        if (file && file.peek() == 'L') {
            return level;
        }
    }
    return 1;
}

void replay_PlaySide(const ReplayCase& replay, SideRun* run, const std::vector<uint16_t>* recorded, int host)
{
    harness_Start(run->seed);
    SDL_FillRect(GP2Xscreen, nullptr, 0);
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
    screen_frame_hook = EndOfFrame;
    PlayMatch();
    pad_script = nullptr;
    screen_frame_hook = nullptr;

    char line[160];
    std::snprintf(line, sizeof line, "match over after %d frames, battles won %d to %d\n", run->frames,
                  player1_field.battles_won, player2_field.battles_won);
    run->outcome += line;
    run->outcome += GridLines("final field 1", &player1_field);
    if (replay.mode != MODE_SOLO) {
        run->outcome += GridLines("final field 2", &player2_field);
    }
}
