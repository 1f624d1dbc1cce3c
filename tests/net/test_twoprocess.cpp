// A whole network match between two real processes on 127.0.0.1: this program runs the test, and runs
// again as each of the two sides, which play the real battle loop headless (controlled clock, scripted
// pad, dummy video) and log what they see for the test to compare.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "battle/match.h"
#include "board/field.h"
#include "display/text.h"
#include "frame/frame.h"
#include "harness.h"
#include "net/netgame.h"
#include "netpeer.h"
#include "testkit.h"

namespace {

constexpr int BATTLES = 3;           // played out before the host leaves during the next one
constexpr int SIDE_TIMEOUT_S = 150;  // a side that has not finished by then has hung
constexpr int LEAVE_AT_FRAME = 40;   // of the battle after the last one played out
constexpr int FRAME_SLEEP_US = 1000; // a real frame takes a few milliseconds

PlayerField* const p1 = &player1_field;
PlayerField* const p2 = &player2_field;

// ---- one side ------------------------------------------------------------------------------------

std::string OneLine(std::string text)
{
    for (char& c : text) {
        if (c == '\n') {
            c = '/';
        }
    }
    return text;
}

struct SideLog {
    FILE* file = nullptr;
    int battle = 0;
    std::string own, mirror;
    int penalty_left = 0, sent_penalty = 0;
    std::map<std::string, int> texts_seen;

    void Line(const char* kind, const std::string& text)
    {
        std::fprintf(file, "%d %s %s\n", battle, kind, text.c_str());
        std::fflush(file);
    }
};

int RunSide(int host, uint16_t port, int32_t seed, const char* log_path)
{
    harness_Start(seed);
    harness_frame_limit = 400000;
    if (const int failed = netpeer_ConnectSide(host, port, NETPEER_SIDE_TRIES)) {
        return failed;
    }
    // Each frame waits for that frame's exchange: both sides see each other frame by frame, so the
    // match plays the same way however the machine schedules the two processes.
    net_lockstep_frames = 1;

    SideLog log;
    log.file = std::fopen(log_path, "w");
    NetpeerAimer player(static_cast<uint32_t>(seed));
    int battle_frame = 0;
    harness_PlayMatch(MODE_NETWORK, [&](int, Uint8 buttons[PAD_BUTTON_COUNT]) {
        std::this_thread::sleep_for(std::chrono::microseconds(FRAME_SLEEP_US));
        if (battle_started == 0 && battle_over == 0 && battle_frame != 0) {
            battle_frame = 0; // a new battle
        }
        if (battle_frame == 0 && battle_started == 0) {
            log.battle++;
            log.texts_seen.clear();
            log.own.clear();
            log.mirror.clear();
            log.penalty_left = p1->penalty_left;
            log.sent_penalty = net_sent_penalty;
            log.Line("opening", OneLine(testkit_GridText(p1)));
            log.Line("wins", std::to_string(p1->battles_won) + " " + std::to_string(p2->battles_won));
        }
        battle_frame++;

        // Every state of this field, and of the mirror of the other. Between two battles both grids
        // are empty while the joiner waits for the next opening (its window keeps reading the pad).
        std::string own = OneLine(testkit_GridText(p1));
        std::string mirror = OneLine(testkit_GridText(p2));
        if (own.empty() && mirror.empty()) {
            return;
        }
        if (own != log.own) {
            log.Line("own", own);
            log.own = own;
        }
        if (mirror != log.mirror) {
            log.Line("mirror", mirror);
            log.mirror = mirror;
        }
        if (p1->penalty_left < log.penalty_left) {
            log.Line("landed", std::to_string(log.penalty_left - p1->penalty_left));
        }
        log.penalty_left = p1->penalty_left;
        if (net_sent_penalty < log.sent_penalty) {
            log.Line("reported", std::to_string(log.sent_penalty - net_sent_penalty));
        }
        log.sent_penalty = net_sent_penalty;

        const struct {
            const char* name;
            const char* text;
            int size, x, y;
        } texts[] = {
            {"WIN", "YOU WIN!", FONT_LARGE, p1->field_left + 15, 150},
            {"LOSE", "YOU LOSE!", FONT_LARGE, p1->field_left, 150},
            {"DRAW", "DRAW!", FONT_LARGE, p1->field_left + 150, 150},
            {"LEFT", "YOU CHOOSE TO DISCONNECT!", FONT_SMALL, 100, 200},
            {"GONE", "THE OTHER PART HAS DISCONNECTED!", FONT_SMALL, 50, 200},
        };
        // The first frame of a battle still finds the last end screen's picture.
        for (const auto& t : texts) {
            if (battle_frame == 1) {
                break;
            }
            const int colour = t.size == FONT_SMALL ? FONT_ROUGE : FONT_ORANGE;
            if (!log.texts_seen[t.name] && harness_TextDrawn(t.text, t.size, colour, t.x, t.y)) {
                log.texts_seen[t.name] = 1;
                log.Line("text", t.name);
            }
        }

        // The host leaves during the battle after the last one played out.
        if (host && log.battle == BATTLES + 1 && battle_frame == LEAVE_AT_FRAME) {
            buttons[PAD_START] = 1;
            return;
        }
        player.Press(buttons);
    });
    std::fprintf(log.file, "end %d %d\n", harness_timed_out, static_cast<int>(network_ok));
    std::fclose(log.file);
    return 0;
}

// ---- the test ----------------------------------------------------------------------------------------

struct Battle {
    std::string opening, wins;
    std::vector<std::string> own, mirror, texts;
    int landed = 0, reported = 0;
};

struct Side {
    std::vector<Battle> battles;
    std::string end;
};

Side ReadLog(const std::string& path)
{
    Side side;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("end ", 0) == 0) {
            side.end = line;
            continue;
        }
        std::istringstream fields(line);
        int battle = 0;
        std::string kind;
        fields >> battle >> kind;
        std::string rest;
        std::getline(fields, rest);
        if (!rest.empty() && rest[0] == ' ') {
            rest.erase(0, 1);
        }
        if (battle < 1) {
            continue;
        }
        if (static_cast<int>(side.battles.size()) < battle) {
            side.battles.resize(battle);
        }
        Battle& b = side.battles[battle - 1];
        if (kind == "opening") {
            b.opening = rest;
        } else if (kind == "wins") {
            b.wins = rest;
        } else if (kind == "own") {
            b.own.push_back(rest);
        } else if (kind == "mirror") {
            b.mirror.push_back(rest);
        } else if (kind == "text") {
            b.texts.push_back(rest);
        } else if (kind == "landed") {
            b.landed += std::stoi(rest);
        } else if (kind == "reported") {
            b.reported += std::stoi(rest);
        }
    }
    return side;
}

int Has(const std::vector<std::string>& texts, const char* text)
{
    for (const std::string& t : texts) {
        if (t == text) {
            return 1;
        }
    }
    return 0;
}

TEST(TwoProcesses, AWholeNetworkMatchOnTheLoopback)
{
    const uint16_t port = netpeer_FreePort();
    char directory[] = "/tmp/zorbix-net-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string host_log = std::string(directory) + "/host.log";
    const std::string join_log = std::string(directory) + "/join.log";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(SIDE_TIMEOUT_S);
    pid_t host = netpeer_RunSelf({"--side", "host", std::to_string(port), "1111", host_log});
    pid_t join = netpeer_RunSelf({"--side", "join", std::to_string(port), "2222", join_log});
    ASSERT_EQ(netpeer_Reap(host, deadline), 0) << "the hosting side failed or hung";
    ASSERT_EQ(netpeer_Reap(join, deadline), 0) << "the joining side failed or hung";

    Side h = ReadLog(host_log);
    Side j = ReadLog(join_log);
    EXPECT_EQ(h.end, "end 0 1") << "the host ended the match itself, with the link sound";
    EXPECT_EQ(j.end, "end 0 1");
    ASSERT_EQ(h.battles.size(), static_cast<size_t>(BATTLES + 1));
    ASSERT_EQ(j.battles.size(), static_cast<size_t>(BATTLES + 1));

    int host_wins = 0;
    int join_wins = 0;
    int pushes = 0;
    int penalties = 0;
    for (int b = 0; b < BATTLES + 1; b++) {
        SCOPED_TRACE("battle " + std::to_string(b + 1));
        const Battle& hb = h.battles[b];
        const Battle& jb = j.battles[b];
        EXPECT_EQ(hb.opening, jb.opening) << "both fields open with the same rows";
        EXPECT_EQ(hb.wins, std::to_string(host_wins) + " " + std::to_string(join_wins));
        EXPECT_EQ(jb.wins, std::to_string(join_wins) + " " + std::to_string(host_wins));
        if (b < BATTLES) {
            // Every applied event left the mirror equal to the other side's own field at that point.
            EXPECT_EQ(hb.mirror, jb.own);
            EXPECT_EQ(jb.mirror, hb.own);
            EXPECT_EQ(hb.landed, jb.reported) << "penalty bubbles landed on the host";
            EXPECT_EQ(jb.landed, hb.reported) << "penalty bubbles landed on the joiner";
            penalties += hb.landed + jb.landed;
            const int host_won = Has(hb.texts, "WIN");
            const int join_won = Has(jb.texts, "WIN");
            EXPECT_EQ(host_won, Has(jb.texts, "LOSE"));
            EXPECT_EQ(join_won, Has(hb.texts, "LOSE"));
            EXPECT_EQ(Has(hb.texts, "DRAW"), Has(jb.texts, "DRAW"));
            EXPECT_EQ(host_won + join_won + Has(hb.texts, "DRAW"), 1)
                << "one outcome per battle; host saw " << ::testing::PrintToString(hb.texts) << ", joiner "
                << ::testing::PrintToString(jb.texts);
            host_wins += host_won;
            join_wins += join_won;
        } else {
            // Left mid-battle: what was shown of each field is how that field was.
            ASSERT_LE(hb.mirror.size(), jb.own.size());
            ASSERT_LE(jb.mirror.size(), hb.own.size());
            EXPECT_TRUE(std::equal(hb.mirror.begin(), hb.mirror.end(), jb.own.begin()));
            EXPECT_TRUE(std::equal(jb.mirror.begin(), jb.mirror.end(), hb.own.begin()));
            EXPECT_EQ(Has(hb.texts, "LEFT"), 1);
            EXPECT_EQ(Has(jb.texts, "GONE"), 1);
        }
        for (const std::string& grid : hb.own) {
            pushes += grid[0] == ' '; // row 0 shifted: the rows have been pushed an odd number of times
        }
    }
    EXPECT_GT(pushes, 0) << "a 17th shot pushed a row";
    EXPECT_GT(penalties, 0) << "penalty bubbles were earned, sent and landed";
    std::printf("two processes: %d battles, host %d wins, joiner %d wins, %d penalty bubbles landed\n",
                BATTLES, host_wins, join_wins, penalties);
    if (!::testing::Test::HasFailure()) {
        std::string cleanup = std::string("rm -rf ") + directory;
        EXPECT_EQ(std::system(cleanup.c_str()), 0);
    } else {
        std::printf("logs kept in %s\n", directory);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--side") == 0) {
        return RunSide(std::strcmp(argv[2], "host") == 0, static_cast<uint16_t>(std::atoi(argv[3])),
                       std::atoi(argv[4]), argv[5]);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
