// Music: which theme the game asks for (the menu's, a world's, the duels'), and the music module on
// SDL's dummy audio driver: the themes played and switched with N and M, ZORBIX_MUSIC=0, and start-up
// with a missing, broken, cut-off or non-regular module.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <SDL_mixer.h>

#include "base/progress.h"
#include "battle/match.h"
#include "board/level.h"
#include "harness.h"
#include "menu/menu.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "testkit.h"

namespace {

namespace fs = std::filesystem;

// Ten worlds take the world themes in turn: neighbours differ, and each theme is used.
TEST(MusicThemes, EveryWorldHasAThemeAndNeighboursDiffer)
{
    int used[MUSIC_THEME_COUNT] = {};
    for (int world = 0; world < LEVEL_WORLD_COUNT; world++) {
        const int theme = music_WorldTheme(world);
        ASSERT_GE(theme, MUSIC_FIRST_WORLD_THEME);
        ASSERT_LT(theme, MUSIC_FIRST_WORLD_THEME + MUSIC_WORLD_THEMES);
        used[theme]++;
        if (world > 0) {
            EXPECT_NE(theme, music_WorldTheme(world - 1)) << world;
        }
    }
    for (int theme = MUSIC_FIRST_WORLD_THEME; theme < MUSIC_FIRST_WORLD_THEME + MUSIC_WORLD_THEMES; theme++) {
        EXPECT_GT(used[theme], 0) << theme;
    }
}

// A solo level asks for its world's theme, a duel for the duel's, whatever the sound can play.
TEST(MusicThemes, ALevelPlaysItsWorldsThemeAndADuelTheDuels)
{
    struct Case {
        int mode;
        int level;
        int theme;
    };
    const Case cases[] = {
        {MODE_SOLO, 1, music_WorldTheme(0)},  {MODE_SOLO, 10, music_WorldTheme(0)},
        {MODE_SOLO, 11, music_WorldTheme(1)}, {MODE_SOLO, 42, music_WorldTheme(4)},
        {MODE_VERSUS_CPU, 1, MUSIC_DUEL},     {MODE_TWO_PLAYERS, 1, MUSIC_DUEL},
        {MODE_CPU_VERSUS_CPU, 1, MUSIC_DUEL},
    };
    for (const Case& c : cases) {
        harness_Start();
        menu_start_level = c.level;
        music_Play(MUSIC_MENU);
        harness_PlayMatch(c.mode, [](int frame, Uint8 buttons[]) { buttons[PAD_START] = frame >= 2; });
        EXPECT_EQ(music_theme, c.theme) << c.mode << " level " << c.level;
    }
    EXPECT_NE(music_WorldTheme(0), music_WorldTheme(1));
}

// ---- the module on a device ------------------------------------------------------------------------

class MusicDevice : public testing::Test {
  protected:
    fs::path home;
    fs::path data; // a copy of sfx/ and music/, made the working directory

    void SetUp() override
    {
        testkit_StartDisplay();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("ZORBIX_SOUND");
        unsetenv("ZORBIX_MUSIC");
        home = fs::current_path();
        char pattern[] = "/tmp/zorbix-music-XXXXXX";
        data = mkdtemp(pattern);
        fs::copy(home / "sfx", data / "sfx");
        fs::copy(home / "music", data / "music");
        fs::current_path(data);
    }
    void TearDown() override
    {
        music_Quit();
        sound_Quit();
        music_theme = MUSIC_NONE;
        fs::current_path(home);
        fs::remove_all(data);
    }

    // Starts the sound and the music; returns what they said on standard error.
    std::string Start()
    {
        testing::internal::CaptureStderr();
        sound_Init();
        music_Init();
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(MusicDevice, PlaysTheThemeAskedForAndNAndMSwitchIt)
{
    ASSERT_EQ(Start(), "");
    ASSERT_EQ(music_ready, 1);
    EXPECT_EQ(music_on, 1);
    music_Play(MUSIC_MENU);
    EXPECT_EQ(music_heard, 1);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_PausedMusic(), 0);

    testing::internal::CaptureStdout();
    music_FollowToggleKey(1);
    music_FollowToggleKey(1); // held: no second switch
    EXPECT_EQ(music_on, 0);
    EXPECT_EQ(music_heard, 0);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    EXPECT_EQ(progress.music, 0); // kept for the next session
    music_Play(MUSIC_DUEL);       // remembered while off
    EXPECT_EQ(music_heard, 0);
    music_FollowToggleKey(0);
    music_FollowToggleKey(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "music: off\nmusic: on\n");
    EXPECT_EQ(music_theme, MUSIC_DUEL);
    EXPECT_EQ(music_heard, 1);
    EXPECT_EQ(Mix_PausedMusic(), 0);

    // M takes the music with every sound; the music key's setting stays as it was.
    testing::internal::CaptureStdout();
    sound_FollowToggleKey(1);
    music_FollowToggleKey(0);
    EXPECT_EQ(music_heard, 0);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    EXPECT_EQ(music_on, 1);
    sound_FollowToggleKey(0);
    sound_FollowToggleKey(1);
    music_FollowToggleKey(0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(music_heard, 1);
    EXPECT_EQ(Mix_PausedMusic(), 0);
}

// ZORBIX_MUSIC=0, or the music switched off in an earlier session, starts without it; N brings it in.
TEST_F(MusicDevice, StartsWithoutMusicWhenAskedOrKeptOffAndNBringsItIn)
{
    for (const bool from_environment : {true, false}) {
        if (from_environment) {
            setenv("ZORBIX_MUSIC", "0", 1);
        } else {
            unsetenv("ZORBIX_MUSIC");
            progress.music = 0;
        }
        ASSERT_EQ(Start(), "");
        EXPECT_EQ(music_on, 0) << from_environment;
        music_Play(MUSIC_MENU);
        EXPECT_EQ(music_heard, 0) << from_environment;
        EXPECT_EQ(Mix_PlayingMusic(), 0) << from_environment;
        testing::internal::CaptureStdout();
        music_Toggle();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "music: on\n");
        EXPECT_EQ(music_heard, 1) << from_environment;
        EXPECT_EQ(progress.music, 1) << from_environment;
        music_Quit();
        sound_Quit();
    }
}

// A module that cannot be played silences its theme alone, after one line naming it; the others play.
TEST_F(MusicDevice, AMissingBrokenCutOffOrNonRegularModuleIsOneLineAndSilence)
{
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& file);
        const char* said;
    };
    const Case cases[] = {
        {"missing", [](const fs::path& file) { fs::remove(file); }, "No such file"},
        {"a FIFO", [](const fs::path& file) { fs::remove(file), mkfifo(file.c_str(), 0600); },
         "not a regular file"},
        {"a directory", [](const fs::path& file) { fs::remove(file), fs::create_directory(file); },
         "not a regular file"},
        {"text", [](const fs::path& file) { std::ofstream(file) << "not a module\n"; }, "not an XM module"},
        {"empty", [](const fs::path& file) { std::ofstream(file, std::ios::trunc); }, "not an XM module"},
        {"cut off", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) - 100); },
         "cut off"},
        {"cut in its patterns", [](const fs::path& file) { fs::resize_file(file, 400); }, "cut off"},
        {"grown", [](const fs::path& file) { std::ofstream(file, std::ios::app) << "tail"; },
         "after its last"},
    };
    const fs::path original = data / "music" / "jingle.xm";
    const fs::path kept = data / "jingle.kept";
    fs::copy_file(original, kept);
    for (const Case& c : cases) {
        c.spoil(original);
        const std::string said = Start();
        EXPECT_NE(said.find("\"music/jingle.xm\""), std::string::npos) << c.name << ": " << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << c.name << ": not one line: " << said;
        EXPECT_EQ(music_ready, 1) << c.name;
        music_Play(MUSIC_JINGLE);
        EXPECT_EQ(music_heard, 0) << c.name;
        EXPECT_EQ(Mix_PlayingMusic(), 0) << c.name;
        music_Play(MUSIC_MENU);
        EXPECT_EQ(music_heard, 1) << c.name;
        music_Quit();
        sound_Quit();
        fs::remove_all(original);
        fs::copy_file(kept, original);
    }
}

// Without sound there is no music, and nothing more is said.
TEST_F(MusicDevice, NoSoundNoMusic)
{
    setenv("ZORBIX_SOUND", "0", 1);
    ASSERT_EQ(Start(), "");
    EXPECT_EQ(music_ready, 0);
    music_Play(MUSIC_MENU);
    music_Toggle();
    EXPECT_EQ(music_heard, 0);
    EXPECT_EQ(music_on, 0);
}

} // namespace
