// Sound: what the rules ask to be heard in play (a shot, a pop, a duel's rows and ending, the danger
// warning), and the sound module itself on SDL's dummy audio driver: start-up with and without a
// device or files, playing, and the M switch.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <SDL_mixer.h>

#include "base/progress.h"
#include "battle/loop.h"
#include "battle/match.h"
#include "battle/netbattle.h"
#include "board/field.h"
#include "board/reload.h"
#include "harness.h"
#include "net/mailbox.h"
#include "sound/sound.h"
#include "testkit.h"

namespace {

namespace fs = std::filesystem;

void ForgetRequests()
{
    std::memset(sound_requests, 0, sizeof sound_requests);
}

int Requests(int effect)
{
    return sound_requests[effect].count;
}

// Level 1 holds one colour on its left half and another on its right: a shot straight up lands
// between them and always joins its own colour's half, which pops.
TEST(SoundInPlay, ASoloShotIsALaunchThenAPopPitchedByTheGroup)
{
    harness_Start();
    ForgetRequests();
    harness_PlayMatch(MODE_SOLO, [](int frame, Uint8 buttons[]) {
        buttons[PAD_B] = (frame == 1);
        buttons[PAD_START] = Requests(SOUND_POP) + Requests(SOUND_STICK) > 0;
    });
    ASSERT_FALSE(harness_timed_out);
    EXPECT_EQ(Requests(SOUND_LAUNCH), 1);
    EXPECT_EQ(Requests(SOUND_BOUNCE), 0);
    EXPECT_EQ(Requests(SOUND_STICK), 0);
    ASSERT_EQ(Requests(SOUND_POP), 1);
    EXPECT_GE(sound_requests[SOUND_POP].strength, 3);
    EXPECT_EQ(sound_requests[SOUND_POP].x, field_MiddleX(&player1_field));
}

// A battle against the CPU in which player 1 only turns full left and lets the launcher fire by
// itself: shots and bounces on the left, the CPU's shots and pops on the right, and one tune when
// player 1 loses.
TEST(SoundInPlay, ADuelSoundsFromBothFieldsAndEndsWithOneTune)
{
    harness_Start();
    ForgetRequests();
    int left_launches = 0;
    int right_launches = 0;
    int seen_launches = 0;
    harness_PlayMatch(
        MODE_VERSUS_CPU,
        [&](int, Uint8 buttons[]) {
            if (Requests(SOUND_LAUNCH) > seen_launches) {
                seen_launches = Requests(SOUND_LAUNCH);
                (sound_requests[SOUND_LAUNCH].x < SOUND_CENTRE ? left_launches : right_launches)++;
            }
            buttons[PAD_LEFT] = 1;
            buttons[PAD_START] = battle_started == 1 && battle_decided == 0 && Requests(SOUND_LOST) > 0;
        },
        3);
    ASSERT_FALSE(harness_timed_out);
    EXPECT_GT(left_launches, 0);
    EXPECT_GT(right_launches, 0);
    EXPECT_GT(Requests(SOUND_BOUNCE), 0);
    EXPECT_GT(Requests(SOUND_STICK), 0);
    EXPECT_GT(Requests(SOUND_POP), 0);
    EXPECT_EQ(Requests(SOUND_LOST), 1);
    EXPECT_EQ(Requests(SOUND_WON), 0);
    EXPECT_EQ(Requests(SOUND_CLEARED), 0);
    std::printf("%d frames: %d launches on the left, %d on the right, %d bounces, %d sticks, %d pops, "
                "%d falls, %d rows, %d penalty volleys, %d warnings\n",
                harness_frame_count, left_launches, right_launches, Requests(SOUND_BOUNCE),
                Requests(SOUND_STICK), Requests(SOUND_POP), Requests(SOUND_FALL), Requests(SOUND_ROW),
                Requests(SOUND_PENALTY), Requests(SOUND_DANGER));
}

// In a network battle the peer's landings replayed on the mirror are heard from the right: a pop when
// the received bubble completes a group, a stick otherwise.
TEST(SoundInPlay, TheMirrorsLandingsAreHeardFromItsSide)
{
    harness_Start();
    harness_LayOut(MODE_NETWORK);
    testkit_ResetRules(MODE_NETWORK);
    mailbox_Init();
    const NetLauncher launcher = {};
    mailbox_Reset(&launcher);
    PlayerField* mirror = &player2_field;
    testkit_SetGrid(mirror, "00----55\n");
    ForgetRequests();
    const NetEvent events[] = {{5, 0, 5, NET_EVENT_SHOT}, {3, 1, 0, NET_EVENT_SHOT}};
    const int pops_after[] = {1, 1};
    const int sticks_after[] = {0, 1};
    for (int i = 0; i < 2; i++) {
        net_in_events[0] = events[i];
        net_in_count = 1;
        netbattle_ApplyReceivedEvent();
        EXPECT_EQ(Requests(SOUND_POP), pops_after[i]) << i;
        EXPECT_EQ(Requests(SOUND_STICK), sticks_after[i]) << i;
    }
    EXPECT_EQ(sound_requests[SOUND_POP].strength, 3);
    EXPECT_GT(sound_requests[SOUND_STICK].x, SOUND_CENTRE);
}

// The field moving down a row is heard from the field: the solo ceiling on the 9th shot, a duel's
// pushed row on the 17th.
TEST(SoundInPlay, TheFieldMovingDownIsHeard)
{
    struct Case {
        int mode;
        int shots_before;
    };
    for (const Case& c :
         {Case{MODE_SOLO, SOLO_SHOTS_PER_DROP - 1}, Case{MODE_TWO_PLAYERS, DUEL_SHOTS_PER_PUSH - 1}}) {
        testkit_ResetRules(c.mode);
        PlayerField* field = c.mode == MODE_SOLO ? &player1_field : &player2_field;
        testkit_SetGrid(field, "01234567\n");
        ForgetRequests();
        field->shots_since_push = c.shots_before - 1;
        ReloadLauncher(field);
        EXPECT_EQ(Requests(SOUND_ROW), 0) << c.mode;
        ReloadLauncher(field);
        EXPECT_EQ(Requests(SOUND_ROW), 1) << c.mode;
        EXPECT_EQ(sound_requests[SOUND_ROW].x, field_MiddleX(field)) << c.mode;
    }
}

// The warning sounds as the bubbles reach the row before the last, not again while they stay there,
// and again once they went back up and came down.
TEST(SoundInPlay, DangerWarnsOnceEachTimeTheRowBeforeTheLastIsReached)
{
    testkit_ResetRules(MODE_SOLO);
    PlayerField* field = &player1_field;
    const char* const down_to_row_10 = "01234567\n 0000000\n11111111\n 2222222\n33333333\n 4444444\n"
                                       "55555555\n 6666666\n77777777\n 0000000\n11111111\n";
    const std::string down_to_row_11 = std::string(down_to_row_10) + " 2222222\n";
    struct Step {
        const char* grid;
        int warnings;
    };
    const Step steps[] = {
        {down_to_row_10, 0}, {down_to_row_11.c_str(), 1}, {down_to_row_11.c_str(), 1},
        {down_to_row_10, 1}, {down_to_row_11.c_str(), 2},
    };
    ForgetRequests();
    for (const Step& step : steps) {
        ClearGrid(field);
        testkit_SetGrid(field, step.grid);
        field->shots_since_push = 0;
        ReloadLauncher(field);
        EXPECT_EQ(field->lost, 0);
        EXPECT_EQ(Requests(SOUND_DANGER), step.warnings) << step.grid;
    }
}

// ---- the module on a device ------------------------------------------------------------------------

class SoundDevice : public testing::Test {
  protected:
    void SetUp() override
    {
        testkit_StartDisplay();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("ZORBIX_SOUND");
    }
    void TearDown() override
    {
        sound_Quit();
        sound_device_format = {0, 0}; // chosen by the platform again
    }

    // Starts the module and returns what it said on standard error.
    std::string Start()
    {
        testing::internal::CaptureStderr();
        sound_Init();
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(SoundDevice, PlaysOnAFreeChannelAndMSwitchesItOffAndOn)
{
    ASSERT_EQ(Start(), "");
    ASSERT_EQ(sound_ready, 1);
    EXPECT_EQ(sound_on, 1);
    sound_Play(SOUND_POP, 9, SOUND_CENTRE - 200); // past the highest pitch, from the left
    sound_Landed(0, 2, SOUND_CENTRE + 200);       // a stick and a fall, from the right
    EXPECT_EQ(Mix_Playing(-1), 3);

    testing::internal::CaptureStdout();
    sound_FollowToggleKey(1);
    sound_FollowToggleKey(1); // held: no second switch
    EXPECT_EQ(sound_on, 0);
    EXPECT_EQ(Mix_Playing(-1), 0);
    sound_Play(SOUND_LAUNCH, 0, SOUND_CENTRE);
    EXPECT_EQ(Mix_Playing(-1), 0);
    sound_FollowToggleKey(0);
    sound_FollowToggleKey(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "sound: off\nsound: on\n");
    sound_Play(SOUND_LAUNCH, 0, SOUND_CENTRE);
    EXPECT_EQ(Mix_Playing(-1), 1);
}

// Each device rate plays an effect as its file holds it: at the effects' own rate their mono is doubled
// into stereo, at the desktop's twice that rate each sample is kept and a point put between it and the
// next.
TEST_F(SoundDevice, EffectsPlayAsTheirFilesAtEitherDevicesRate)
{
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    ASSERT_NE(SDL_LoadWAV("sfx/launch.wav", &spec, &data, &bytes), nullptr);
    ASSERT_EQ(spec.freq, SOUND_EFFECTS_RATE);
    const Sint16* source = reinterpret_cast<const Sint16*>(data);
    const int count = static_cast<int>(bytes / 2);
    for (const SoundFormat format : {SOUND_HANDHELD_FORMAT, SOUND_DESKTOP_FORMAT}) {
        sound_device_format = format;
        ASSERT_EQ(Start(), "") << format.rate;
        sound_Play(SOUND_LAUNCH, 0, SOUND_CENTRE);
        const Mix_Chunk* chunk = Mix_GetChunk(0);
        ASSERT_EQ(Mix_Playing(0), 1) << format.rate;
        const int step = format.rate / SOUND_EFFECTS_RATE; // device sample frames a sample of the file
        ASSERT_EQ(chunk->alen, static_cast<Uint32>(count * step * SOUND_OUTPUT_CHANNELS * 2)) << format.rate;
        const Sint16* played = reinterpret_cast<const Sint16*>(chunk->abuf);
        for (int i = 0; i < count * step; i++) {
            ASSERT_EQ(played[2 * i], played[2 * i + 1]) << format.rate << ", sample frame " << i;
            if (i % step == 0) {
                // Where SDL 2 doubles the mono it goes through floating point, and on some processors
                // (ARM) comes back truncated: a step toward zero at most.
                ASSERT_LE(std::abs(played[2 * i] - source[i / step]), 1)
                    << format.rate << ", sample frame " << i;
            } else {
                // Within the range of the four samples around it, and an eighth of it beyond.
                int low = 32767;
                int high = -32768;
                for (int k = i / step - 1; k <= i / step + 2; k++) {
                    const int value = k >= 0 && k < count ? source[k] : 0;
                    low = std::min(low, value);
                    high = std::max(high, value);
                }
                const int slack = (high - low) / 8 + 1;
                ASSERT_GE(played[2 * i], low - slack) << format.rate << ", sample frame " << i;
                ASSERT_LE(played[2 * i], high + slack) << format.rate << ", sample frame " << i;
            }
        }
        sound_Quit();
    }
    SDL_FreeWAV(data);
}

// Switched off in an earlier session: the next start is silent, and says so as the switch does.
TEST_F(SoundDevice, KeptOffStartsSilentAndSaysSo)
{
    progress.sound = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(Start(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "sound: off\n");
    progress.sound = 1;
    EXPECT_EQ(sound_on, 0);
    sound_Play(SOUND_LAUNCH, 0, SOUND_CENTRE);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// Whatever stands in the way, start-up says at most one line and the game goes on silent.
TEST_F(SoundDevice, WithoutDeviceOrFilesTheGameIsSilentAfterOneLine)
{
    struct Case {
        const char* name;
        const char* driver;
        const char* zorbix_sound;
        bool no_files;
        const char* said; // part of the one line, or "" for none
    };
    const Case cases[] = {
        {"switched off", "dummy", "0", false, ""},
        {"no such driver", "nonexistent", nullptr, false, "SDL_InitSubSystem()"},
        {"no sfx/", "dummy", nullptr, true, "\"sfx/launch.wav\""},
    };
    const fs::path home = fs::current_path();
    for (const Case& c : cases) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        if (c.zorbix_sound != nullptr) {
            setenv("ZORBIX_SOUND", c.zorbix_sound, 1);
        } else {
            unsetenv("ZORBIX_SOUND");
        }
        char pattern[] = "/tmp/zorbix-nosfx-XXXXXX";
        const fs::path empty = mkdtemp(pattern);
        if (c.no_files) {
            fs::current_path(empty);
        }
        const std::string said = Start();
        fs::current_path(home);
        fs::remove_all(empty);

        EXPECT_EQ(sound_ready, 0) << c.name;
        if (c.said[0] == '\0') {
            EXPECT_EQ(said, "") << c.name;
        } else {
            EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
            EXPECT_NE(said.find("le jeu reste muet"), std::string::npos) << c.name << ": " << said;
            EXPECT_EQ(said.find('\n'), said.size() - 1) << c.name << ": not one line: " << said;
        }
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << c.name;
        sound_Toggle(); // M does nothing without sound
        EXPECT_EQ(sound_on, 0) << c.name;
    }
}

} // namespace
