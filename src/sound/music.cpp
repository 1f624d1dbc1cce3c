// Music over SDL_mixer's music channel: the modules of music/, which theme plays, and the music switch.
#include "sound/music.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>

#include "base/progress.h"
#include "display/notice.h"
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

// The largest module read: ours are some 24 KB.
constexpr int MUSIC_FILE_MAX = 256 * 1024;
unsigned char file_bytes[MUSIC_FILE_MAX + 1];

unsigned ReadLittle(const unsigned char* at, int bytes)
{
    unsigned value = 0;
    for (int i = bytes - 1; i >= 0; i--) {
        value = (value << 8) | at[i];
    }
    return value;
}

// Walks an XM module from header to last sample: every pattern, instrument and sample where its
// sizes say, and the file ending just after the last. libmikmod plays a cut-off module up to where it
// stops (and garbage after it); a file that does not add up is refused here instead. Returns the reason,
// nullptr for a whole module.
const char* CheckModule(const unsigned char* bytes, long size)
{
    constexpr long XM_HEADER_AT = 60; // the header's size, then the rest of the header
    constexpr int XM_MAX_PATTERNS = 256;
    constexpr int XM_MAX_INSTRUMENTS = 128;
    if (size < XM_HEADER_AT + 20 || std::memcmp(bytes, "Extended Module: ", 17) != 0 || bytes[37] != 0x1A) {
        return "not an XM module";
    }
    const unsigned patterns = ReadLittle(bytes + 70, 2);
    const unsigned instruments = ReadLittle(bytes + 72, 2);
    if (patterns > XM_MAX_PATTERNS || instruments > XM_MAX_INSTRUMENTS) {
        return "more patterns or instruments than a module holds";
    }
    long at = XM_HEADER_AT + ReadLittle(bytes + XM_HEADER_AT, 4);
    for (unsigned i = 0; i < patterns; i++) {
        if (at + 9 > size) {
            return "cut off in its patterns";
        }
        at += ReadLittle(bytes + at, 4) + ReadLittle(bytes + at + 7, 2);
    }
    for (unsigned i = 0; i < instruments; i++) {
        if (at + 29 > size) {
            return "cut off in its instruments";
        }
        const long header = ReadLittle(bytes + at, 4);
        const unsigned samples = ReadLittle(bytes + at + 27, 2);
        if (samples == 0) {
            at += header;
            continue;
        }
        if (at + 33 > size) {
            return "cut off in its instruments";
        }
        const long sample_header = ReadLittle(bytes + at + 29, 4);
        at += header;
        long data = 0;
        for (unsigned s = 0; s < samples; s++, at += sample_header) {
            if (sample_header < 4 || at + sample_header > size) {
                return "cut off in its samples";
            }
            data += ReadLittle(bytes + at, 4);
        }
        at += data;
    }
    if (at > size) {
        return "cut off in its samples";
    }
    return at == size ? nullptr : "bytes after its last sample";
}

// Reads one module; a file that is not there, not a regular file (a FIFO would block the read), too
// large, cut off or not a module leaves its theme silent. Returns the reason of a failure, nullptr on
// success.
const char* LoadModule(int theme)
{
    const char* name = MUSIC_FILES[theme];
    struct stat status;
    if (stat(name, &status) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return "not a regular file"; // a pipe or a device
    }
    if (status.st_size > MUSIC_FILE_MAX) {
        return "larger than a module of ours";
    }
    FILE* file = std::fopen(name, "rb");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    const long size = static_cast<long>(std::fread(file_bytes, 1, sizeof file_bytes, file));
    std::fclose(file);
    const char* fault = CheckModule(file_bytes, size);
    if (fault != nullptr) {
        return fault;
    }
    modules[theme] = Mix_LoadMUS(name);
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

void music_UseStandardMixer()
{
    // SDL_mixer 1.2 sets libmikmod to mix with its high-quality mixer (oversampled four times and
    // interpolated): some 500 000 instructions a frame for our modules, five times the music's share of
    // the handheld's frame. The standard mixer without interpolation takes about 80 000 (callgrind,
    // bench/bench_frames), and our samples, smooth single cycles, sound the same through it. SDL_mixer
    // has no setting for it: libmikmod's own mode is changed and its driver reset, by libmikmod's
    // exported names, found in the process since SDL_mixer loaded it. Where they are missing (an
    // SDL_mixer without libmikmod) nothing changes.
    constexpr unsigned short MIKMOD_HIGH_QUALITY = 0x0010; // DMODE_HQMIXER of mikmod.h
    constexpr unsigned short MIKMOD_INTERPOLATE = 0x0200;  // DMODE_INTERP
    auto* mode = static_cast<unsigned short*>(dlsym(RTLD_DEFAULT, "md_mode"));
    auto* reset = reinterpret_cast<int (*)(const char*)>(dlsym(RTLD_DEFAULT, "MikMod_Reset"));
    if (mode == nullptr || reset == nullptr) {
        return;
    }
    SDL_LockAudio();
    *mode = static_cast<unsigned short>(*mode & ~(MIKMOD_HIGH_QUALITY | MIKMOD_INTERPOLATE));
    reset("");
    SDL_UnlockAudio();
}

void music_Init()
{
    if (!sound_ready) {
        return;
    }
    const char* asked = std::getenv("ZORBIX_MUSIC");
    // On unless the player switched it off in an earlier session, or ZORBIX_MUSIC=0 says so now.
    music_on = progress.music && (asked == nullptr || std::strcmp(asked, "0") != 0);
    music_UseStandardMixer();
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
    notice_Show(music_on ? "MUSIC ON" : "MUSIC OFF");
    progress_NoteMusic(music_on);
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
    music_on = 0;
    music_heard = 0;
}
