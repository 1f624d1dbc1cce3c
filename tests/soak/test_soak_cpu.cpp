// CPU against CPU at every pairing of strengths: hundreds of whole battles from fixed seeds, each of
// which must end with the fields in order, and replay to the same winners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/utils.h"
#include "battle/match.h"
#include "board/field.h"
#include "board/flight.h"
#include "cpu/cpu.h"
#include "harness.h"

namespace {

constexpr int BATTLES_PER_PAIRING = 32;   // 16 pairings: 512 battles
constexpr int REPLAYED_BATTLES = 4;       // played again from the same seed, to compare
constexpr int MAX_BATTLE_FRAMES = 200000; // over an hour of play; the longest battle here takes 70000
constexpr int32_t SEED_BASE = 1717;

// Frame lengths taken in turn, battle after battle: at 20 ms the launcher turns 2 degrees a frame and
// always stops within a degree of its aim; at 30 and 45 ms it turns 3 and 4.5 and can step over it.
constexpr Uint32 FRAME_MS[] = {20, 30, 45};
constexpr int FRAME_MS_COUNT = sizeof FRAME_MS / sizeof FRAME_MS[0];

// The first battle of a match opens as the game deals it. Two good CPUs pop nearly every shot, and
// a battle from the four dealt rows between the two strongest takes 40000 to 70000 frames, so the
// later battles open with four more random rows, identical on both sides, and end several times
// sooner, with pushed rows and penalty volleys still in play.
constexpr int DEALT_ROWS = 4;
constexpr int EXTRA_OPENING_ROWS = 4;

struct BattleRecord {
    char winner; // '1', '2', or 'D' for a draw
    int frames;
};

struct MatchRecord {
    std::vector<BattleRecord> battles;
    std::vector<std::string> faults;
    int frames = 0;
};

void DeepenOpening()
{
    for (int row = DEALT_ROWS; row < DEALT_ROWS + EXTRA_OPENING_ROWS; row++) {
        for (int column = 0; column < field_RowCells(&player1_field, row); column++) {
            int colour = static_cast<int>(utils_GetRandom() % COLOUR_COUNT);
            for (PlayerField* field : {&player1_field, &player2_field}) {
                field->grid[column][row] = colour;
                field->colour_count[colour]++;
            }
        }
    }
}

// What must hold at every frame of a CPU battle; returns a description of the first broken rule.
std::string CheckSide(const PlayerField* field, const char* name)
{
    int counts[COLOUR_COUNT] = {};
    for (int row = 0; row < GRID_ROWS; row++) {
        for (int column = 0; column < field_RowCells(field, row); column++) {
            int value = field->grid[column][row];
            if (value >= 0 && value < COLOUR_COUNT) {
                counts[value]++;
            }
        }
    }
    for (int colour = 0; colour < COLOUR_COUNT; colour++) {
        if (counts[colour] != field->colour_count[colour]) {
            return std::string(name) + ": colour counts differ from the grid";
        }
    }
    if (field->angle < LAUNCHER_MIN_ANGLE || field->angle > LAUNCHER_MAX_ANGLE) {
        return std::string(name) + ": launcher out of its range";
    }
    if (field->cpu_state < CPU_START_TURN || field->cpu_state > CPU_WAIT_SHOT) {
        return std::string(name) + ": unknown CPU state";
    }
    if (field->cpu_state >= CPU_AIM_AND_FIRE &&
        (field->cpu_aim < LAUNCHER_MIN_ANGLE || field->cpu_aim > LAUNCHER_MAX_ANGLE)) {
        return std::string(name) + ": aim the launcher cannot reach";
    }
    return "";
}

MatchRecord PlayCpuMatch(int level1, int level2, int32_t seed, int battles)
{
    harness_Start(seed);
    harness_frame_limit = battles * MAX_BATTLE_FRAMES + MAX_BATTLE_FRAMES;
    MatchRecord match;
    int battle_frames = 0;
    int decided_seen = 0;
    int faulty_battle = -1;
    harness_PlayMatch(MODE_CPU_VERSUS_CPU, [&](int frame, Uint8 buttons[PAD_BUTTON_COUNT]) {
        if (frame == 0) {
            player1_field.cpu_level = level1;
            player2_field.cpu_level = level2;
        }
        match.frames++;
        int battle = static_cast<int>(match.battles.size());
        if (battle_started == 0) {
            if (battle >= battles) {
                buttons[PAD_START] = 1;
                return;
            }
            battle_frames = 0;
            decided_seen = 0;
            harness_frame_ms = FRAME_MS[battle % FRAME_MS_COUNT];
            if (battle > 0) {
                DeepenOpening();
            }
        }
        battle_frames++;

        std::string fault = CheckSide(&player1_field, "player 1");
        if (fault.empty()) {
            fault = CheckSide(&player2_field, "player 2");
        }
        if (!fault.empty() && faulty_battle != battle) {
            faulty_battle = battle; // one report per battle
            match.faults.push_back("battle " + std::to_string(battle + 1) + ", frame " +
                                   std::to_string(battle_frames) + ": " + fault);
        }

        if (battle_decided == 1 && !decided_seen) {
            decided_seen = 1;
            int lost1 = player1_field.lost;
            int lost2 = player2_field.lost;
            match.battles.push_back({lost1 && lost2 ? 'D' : lost1 ? '2' : '1', battle_frames});
        }
        if (battle_frames > MAX_BATTLE_FRAMES && !decided_seen) {
            match.faults.push_back("battle " + std::to_string(battle + 1) + " did not end");
            buttons[PAD_START] = 1;
        }
    });
    if (harness_timed_out) {
        match.faults.push_back("the harness had to end the match");
    }
    return match;
}

std::string Winners(const MatchRecord& match, int count)
{
    std::string winners;
    for (int i = 0; i < count && i < static_cast<int>(match.battles.size()); i++) {
        winners += match.battles[i].winner;
    }
    return winners;
}

// Battles per pairing: all of them, or fewer where ZORBIX_SOAK_BATTLES asks (the cross build's run
// under an ARM emulator, some twenty times slower, plays a reduced soak).
int BattlesPerPairing()
{
    const char* asked = std::getenv("ZORBIX_SOAK_BATTLES");
    const int battles = asked != nullptr ? std::atoi(asked) : BATTLES_PER_PAIRING;
    return std::clamp(battles, 1, BATTLES_PER_PAIRING);
}

class CpuDuelSoak : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(CpuDuelSoak, EveryBattleEndsCleanlyAndReplaysFromItsSeed)
{
    const int level1 = std::get<0>(GetParam());
    const int level2 = std::get<1>(GetParam());
    const int32_t seed = SEED_BASE + 10 * level1 + level2;

    const int battles = BattlesPerPairing();
    const int replayed = std::min(REPLAYED_BATTLES, battles);
    MatchRecord match = PlayCpuMatch(level1, level2, seed, battles);
    for (const std::string& fault : match.faults) {
        ADD_FAILURE() << fault;
    }
    ASSERT_EQ(static_cast<int>(match.battles.size()), battles);

    MatchRecord replay = PlayCpuMatch(level1, level2, seed, replayed);
    EXPECT_TRUE(replay.faults.empty());
    ASSERT_EQ(static_cast<int>(replay.battles.size()), replayed);
    EXPECT_EQ(Winners(replay, replayed), Winners(match, replayed));
    for (int i = 0; i < replayed; i++) {
        EXPECT_EQ(replay.battles[i].frames, match.battles[i].frames) << "battle " << i + 1;
    }

    int longest = 0;
    for (const BattleRecord& battle : match.battles) {
        longest = battle.frames > longest ? battle.frames : longest;
    }
    std::printf("levels %d and %d: winners %s, %d frames, longest battle %d frames\n", level1, level2,
                Winners(match, battles).c_str(), match.frames, longest);
}

std::string PairingName(const testing::TestParamInfo<std::tuple<int, int>>& pairing)
{
    return "Levels" + std::to_string(std::get<0>(pairing.param)) + "And" +
           std::to_string(std::get<1>(pairing.param));
}

INSTANTIATE_TEST_SUITE_P(AllPairings, CpuDuelSoak,
                         testing::Combine(testing::Range(int{CPU_EASY}, CPU_DEMO + 1),
                                          testing::Range(int{CPU_EASY}, CPU_DEMO + 1)),
                         PairingName);

} // namespace
