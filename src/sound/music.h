// Music over SDL_mixer's music channel: one tracker module a theme, read from music/ at start-up and
// played on a loop, the menu's, a theme for each world of CLASSIC ADVENTURE, the duels' and a short
// tune for the ending. N switches the music alone, M every sound with it.
#pragma once

enum MusicTheme {
    MUSIC_MENU,   // the main menu and its pages
    MUSIC_SHORE,  // the worlds of CLASSIC ADVENTURE take these four in turn
    MUSIC_GROVE,  //
    MUSIC_FROST,  //
    MUSIC_DUNES,  //
    MUSIC_DUEL,   // every duel: two players, against the CPU, CPU against CPU, over the network
    MUSIC_JINGLE, // the ending after the last level, and the high scores
    MUSIC_THEME_COUNT
};
constexpr int MUSIC_NONE = -1;
constexpr int MUSIC_FIRST_WORLD_THEME = MUSIC_SHORE;
constexpr int MUSIC_WORLD_THEMES = 4;

// SDL_mixer's music volume (of MIX_MAX_VOLUME, 128): the music sits about 6 dB under the effects.
constexpr int MUSIC_VOLUME = 64;

extern int music_ready; // 1 once the audio device is open and the modules read (those that could be)
extern int music_on;    // 1 while the music may be heard; N switches it, kept with the progress file
                        // (ZORBIX_MUSIC=0 starts with 0)
extern int music_theme; // the theme asked for last, MUSIC_NONE before the first; kept while silent
extern int music_heard; // 1 while the theme plays aloud: music on, sound on, its module loaded

// The theme of a world of CLASSIC ADVENTURE (level_WorldOf's number).
int music_WorldTheme(int world);

// Called once by frame_StartUp after sound_Init: reads every module of music/ unless ZORBIX_MUSIC=0 or
// the sound has no device. A file that is missing, not a regular file or broken: one line on standard
// error naming it, and its theme stays silent.
void music_Init();

// Has libmikmod, which SDL_mixer plays the modules with, mix them with its standard mixer rather than
// the high-quality one SDL_mixer asks for; called by music_Init (and the render tool) after the
// device is open, before any module is read.
void music_UseStandardMixer();

// Plays a theme from its start on a loop, unless it is playing already (a level of the same world
// goes on with it). While the music or the sound is off the theme is only remembered, and starts when
// they are switched on again.
void music_Play(int theme);

// Switches the music alone off or back on, says so on standard output and on the screen for a moment,
// and keeps the setting with the player's progress.
void music_Toggle();
// Called every pass by the menu and every frame by the battle loop with the state of the music key:
// toggles on a press; also follows the sound switch (M), pausing the music while the sound is off.
void music_FollowToggleKey(int down);

// Stops the music and frees the modules; called by frame_ShutDown before sound_Quit.
void music_Quit();
