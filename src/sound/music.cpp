// Music over SDL_mixer's music channel: the modules of music/, which theme plays, and the music switch.
#include "sound/music.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL_mixer.h>

#include "sound/sound.h"

int music_ready = 0;
int music_on = 0;
int music_theme = MUSIC_NONE;
int music_heard = 0;

namespace {

// The files in MusicTheme order, written by tools/make_music.py.
constexpr const char* MUSIC_FILES[] = {"music/menu.xm",  "music/shore.xm", "music/grove.xm", "music/frost.xm",
                                       "music/dunes.xm", "music/duel.xm",  "music/jingle.xm"};
static_assert(sizeof MUSIC_FILES / sizeof MUSIC_FILES[0] == MUSIC_THEME_COUNT, "one file per theme");

constexpr int MUSIC_FADE_IN_MS = 400; // a theme comes in softly rather than at full strength at once

Mix_Music* modules[MUSIC_THEME_COUNT];
int started_theme = MUSIC_NONE; // the theme SDL_mixer holds, playing or paused
int toggle_key_was_down = 0;

// Reads one module; a file that is not there, not a regular file (a FIFO would block the read) or not
// a module leaves its theme silent. Returns the reason of a failure, nullptr on success.
const char* LoadModule(int theme)
{
    struct stat status;
    if (stat(MUSIC_FILES[theme], &status) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return "not a regular file"; // a pipe or a device
    }
    modules[theme] = Mix_LoadMUS(MUSIC_FILES[theme]);
    return modules[theme] == nullptr ? Mix_GetError() : nullptr;
}

// Brings SDL_mixer in line with what should be heard: the theme asked for, loud while the music and
// the sound are both on, paused otherwise.
void Follow()
{
    const int audible =
        music_ready && music_on && sound_on && music_theme != MUSIC_NONE && modules[music_theme] != nullptr;
    if (audible && started_theme != music_theme) {
        Mix_HaltMusic();
        Mix_VolumeMusic(MUSIC_VOLUME);
        started_theme =
            Mix_FadeInMusic(modules[music_theme], -1, MUSIC_FADE_IN_MS) == 0 ? music_theme : MUSIC_NONE;
    } else if (audible && !music_heard) {
        Mix_ResumeMusic();
    } else if (!audible && music_heard) {
        Mix_PauseMusic();
    }
    music_heard = audible && started_theme == music_theme;
}

} // namespace

int music_WorldTheme(int world)
{
    const int turn = world < 0 ? 0 : world % MUSIC_WORLD_THEMES;
    return MUSIC_FIRST_WORLD_THEME + turn;
}

void music_Init()
{
    if (!sound_ready) {
        return;
    }
    const char* asked = std::getenv("ZORBIX_MUSIC");
    music_on = asked == nullptr || std::strcmp(asked, "0") != 0;
    int failures = 0;
    int first_failed = MUSIC_NONE;
    char first_reason[256] = "";
    for (int theme = 0; theme < MUSIC_THEME_COUNT; theme++) {
        const char* reason = LoadModule(theme);
        if (reason != nullptr) {
            if (failures++ == 0) {
                first_failed = theme;
                std::snprintf(first_reason, sizeof first_reason, "%s", reason);
            }
        }
    }
    if (failures > 0) {
        std::fflush(stdout);
        std::fprintf(
            stderr,
            "Dans le fichier music.c (fonction Mix_LoadMUS()): Impossible de charger \"%s\"%s, le jeu "
            "joue sans cette musique. Raison: %s\n",
            MUSIC_FILES[first_failed], failures > 1 ? " (et d'autres)" : "", first_reason);
        std::fflush(stderr);
    }
    music_ready = 1;
}

void music_Play(int theme)
{
    if (theme < MUSIC_NONE || theme >= MUSIC_THEME_COUNT) {
        return;
    }
    music_theme = theme;
    Follow();
}

void music_Toggle()
{
    if (!music_ready) {
        return;
    }
    music_on = !music_on;
    Follow();
    std::printf("music: %s\n", music_on ? "on" : "off");
}

void music_FollowToggleKey(int down)
{
    if (down && !toggle_key_was_down) {
        music_Toggle();
    }
    toggle_key_was_down = down;
    if (music_ready) {
        Follow();
    }
}

void music_Quit()
{
    if (!music_ready) {
        return;
    }
    Mix_HaltMusic();
    for (Mix_Music*& module : modules) {
        if (module != nullptr) {
            Mix_FreeMusic(module);
            module = nullptr;
        }
    }
    started_theme = MUSIC_NONE;
    music_ready = 0;
    music_heard = 0;
}
