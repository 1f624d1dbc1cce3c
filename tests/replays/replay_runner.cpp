// Recorded replays: each file beside this one holds a match's seed, mode and pad input frame by frame,
// with what came of it (every battle's outcome, the grids, a hash of every composed screen); this
// program plays them back headless and names the first frame that differs. `--record` plays the
// matches again from deterministic bots and rewrites the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "battle/match.h"
#include "cpu/cpu.h"
#include "harness.h"
#include "input/pad.h"
#include "net/netgame.h"
#include "netpeer.h"
#include "replay.h"

// How gtest names a case in its messages.
void PrintTo(const ReplayCase& replay, std::ostream* out)
{
    *out << replay.name;
}

namespace {

constexpr int NET_SIDE_TIMEOUT_S = 120; // a side that has not finished by then has hung

// ---- what to record -----------------------------------------------------------------------------

// Name, mode, level, CPU strengths, seed, frame cap, battles, player 1's bot aims. Solo levels are
// played by the bot firing at random, so that the ceiling comes down; in the duel and the network
// match an aiming bot meets a random one, which loses with pushed rows and penalty volleys in play.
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

// Cases the code names itself.
const ReplayCase& FindCase(const char* name)
{
    for (const ReplayCase& replay : CASES) {
        if (std::strcmp(replay.name, name) == 0) {
            return replay;
        }
    }
    std::abort();
}

// ---- network sides -------------------------------------------------------------------------------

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
        ReplayFile file = replay_ParseText(replay_ReadWhole(replay_path));
        for (const SideRun& side : file.sides) {
            if (side.side == run.side) {
                recorded = side.pad;
                run.seed = side.seed;
            }
        }
    }
    harness_Start(run.seed);
    net_lockstep_frames = 1;
    if (const int failed = netpeer_ConnectSide(host, port, NETPEER_SIDE_TRIES)) {
        return failed;
    }
    replay_PlaySide(replay, &run, replaying ? &recorded : nullptr, host);

    // Whole hashes, for the test to compare frame by frame.
    std::string text = replay_SideText(run);
    for (size_t f = 0; f < run.screen.size(); f++) {
        text += "hash " + replay_Hex(run.screen[f]) + " " + replay_Hex(run.fields[f]) + "\n";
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
    pid_t host = netpeer_RunSelf({"--net-side", "host", std::to_string(port), replay_path, host_out});
    pid_t join = netpeer_RunSelf({"--net-side", "join", std::to_string(port), replay_path, join_out});
    const int host_status = netpeer_Reap(host, deadline);
    const int join_status = netpeer_Reap(join, deadline);
    std::vector<SideRun> sides;
    if (host_status != 0 || join_status != 0) {
        *error = "a side failed or hung: host exit " + std::to_string(host_status) + ", joiner exit " +
                 std::to_string(join_status);
    } else {
        for (const std::string& path : {host_out, join_out}) {
            ReplayFile file = replay_ParseText(replay_ReadWhole(path));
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
        run.level =
            replay.mode == MODE_SOLO ? (replay.level != 0 ? replay.level : replay_FirstLongLevel()) : 0;
        replay_PlaySide(replay, &run, nullptr, 0);
        sides.push_back(run);
    }
    const std::string path = replay_FilePath(replay.name);
    std::ofstream out(path, std::ios::binary);
    out << replay_FileText(replay, sides);
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", replay.name, path.c_str());
        return 1;
    }
    for (const SideRun& side : sides) {
        std::printf("%s (%s): %d frames\n%s", path.c_str(), side.side.c_str(), side.frames,
                    side.outcome.c_str());
        if (replay.mode == MODE_SOLO) {
            std::printf("%d shots, %d ceiling drops\n", side.shots, side.ceiling_drops);
        } else if (replay.mode != MODE_NETWORK) {
            std::printf("%d shots, %d row pushes, %d penalty volleys\n", side.shots, side.pushes,
                        side.penalties);
        }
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
    for (int i = 2; i < argc; i++) {
        bool known = false;
        for (const ReplayCase& replay : CASES) {
            known = known || std::strcmp(argv[i], replay.name) == 0;
        }
        if (!known) {
            std::fprintf(stderr, "no replay named %s\n", argv[i]);
            return 1;
        }
    }
    // Each in a process of its own, as ctest replays them: nothing is left over from another match.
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

class Replay : public testing::TestWithParam<ReplayCase> {};

TEST_P(Replay, PlaysAsRecorded)
{
    const ReplayCase& replay = GetParam();
    const std::string path = replay_FilePath(replay.name);
    const std::string text = replay_ReadWhole(path);
    ASSERT_FALSE(text.empty()) << path << " is missing: record it with build/replay_runner --record "
                               << replay.name << " (from the repository root)";
    ReplayFile file = replay_ParseText(text);
    ASSERT_EQ(file.error, "") << path;
    ASSERT_EQ(file.mode, replay_ModeName(replay.mode)) << path;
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
        replay_PlaySide(replay, &run, &file.sides[0].pad, 0);
        played.push_back(run);
    }
    ASSERT_EQ(played.size(), file.sides.size());
    for (size_t s = 0; s < played.size(); s++) {
        const std::string differences = replay_Differences(file.sides[s], played[s]);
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
    ReplayFile file = replay_ParseText(replay_ReadWhole(replay_FilePath("duel_local")));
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
    replay_PlaySide(FindCase("duel_local"), &played, &pad, 0);
    const std::string differences = replay_Differences(recorded, played);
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
        EXPECT_NE(replay_ParseText(c.text).error.find(c.error), std::string::npos)
            << c.text << "gave: " << replay_ParseText(c.text).error;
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
