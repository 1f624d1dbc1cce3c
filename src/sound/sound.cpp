// Sound effects over SDL_mixer: the audio device, the effects loaded from sfx/ with their panned
// copies, and the switch that turns them on and off.
#include "sound/sound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>

#include "base/progress.h"
#include "display/display.h"
#include "display/notice.h"

int sound_ready = 0;
int sound_on = 0;
int sound_hushed = 0;
SoundRequest sound_requests[SOUND_EFFECT_COUNT];
SoundFormat sound_device_format = {0, 0};

namespace {

constexpr int SOUND_MIX_CHANNELS = 12; // effects heard at once; a further one is dropped
constexpr int POP_SMALLEST_GROUP = 3;
constexpr int FALL_FULL_COUNT = 6; // a fall of this many bubbles or more plays at full volume
constexpr int FALL_LEAST_VOLUME = MIX_MAX_VOLUME * 3 / 5;

// The files in SoundEffect order, SOUND_POP taking POP_PITCH_STEPS of them, lowest first.
constexpr const char* SOUND_FILES[] = {
    "sfx/launch.wav",  "sfx/bounce.wav",    "sfx/stick.wav",     "sfx/pop1.wav",    "sfx/pop2.wav",
    "sfx/pop3.wav",    "sfx/pop4.wav",      "sfx/pop5.wav",      "sfx/pop6.wav",    "sfx/fall.wav",
    "sfx/penalty.wav", "sfx/row.wav",       "sfx/danger.wav",    "sfx/cleared.wav", "sfx/won.wav",
    "sfx/lost.wav",    "sfx/menu_move.wav", "sfx/menu_press.wav"};
constexpr int SOUND_FILE_COUNT = sizeof SOUND_FILES / sizeof SOUND_FILES[0];
static_assert(SOUND_FILE_COUNT == SOUND_EFFECT_COUNT + POP_PITCH_STEPS - 1, "one file per effect and pitch");

// Where a sound comes from. A sound from a field well left or right of the middle plays from a copy
// made at start-up with that side louder: SDL_mixer's own panning would register (allocate) an effect
// on every play. The tunes and the menu's sounds belong to the whole screen and have no copies.
enum Pan { PAN_CENTRE, PAN_LEFT, PAN_RIGHT, PAN_COUNT };
constexpr int FIRST_SCREEN_EFFECT = SOUND_CLEARED; // it and every effect after it play from the centre
constexpr int PAN_SIDE_DISTANCE = 64;              // logical units from the middle of the screen
constexpr int PAN_FAR_GAIN_PERCENT = 45;           // the side away from the field
// Room for the panned copies (device-format samples, both sides); an effect whose copies do not fit
// plays from the centre.
constexpr int PAN_BUFFER_SAMPLES = 1 << 20;

// Room for the effects doubled to the desktop's rate (device-format samples); an effect that does not
// fit is converted by SDL.
constexpr int DOUBLED_BUFFER_SAMPLES = 1 << 20;

Mix_Chunk* chunks[SOUND_FILE_COUNT][PAN_COUNT];
Sint16 pan_buffer[PAN_BUFFER_SAMPLES];
int pan_buffer_used = 0;
Sint16 doubled_buffer[DOUBLED_BUFFER_SAMPLES];
int doubled_buffer_used = 0;
int toggle_key_was_down = 0;

void SayNoSound(const char* function, const char* what, const char* reason)
{
    std::fflush(stdout);
    std::fprintf(stderr, "Dans le fichier sound.c (fonction %s): %s, le jeu reste muet. Raison: %s\n",
                 function, what, reason);
    std::fflush(stderr);
}

// The libraries under SDL speak for themselves on standard error while the device opens (ALSA lists
// every step that finds no sound card, SDL's disk driver warns that it writes a file): their lines are
// sent to /dev/null, and the game says once, itself, why it stays silent. Returns the saved
// descriptor to give back to RestoreStandardError, or -1 when stderr stays as it is.
int HushStandardError()
{
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    const int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && (null_device < 0 || dup2(null_device, STDERR_FILENO) < 0)) {
        close(saved);
        saved = -1;
    }
    if (null_device >= 0) {
        close(null_device);
    }
    return saved;
}

void RestoreStandardError(int saved)
{
    if (saved < 0) {
        return;
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}

// Opens the device with standard error hushed; on failure the message names the call and the reason.
int OpenDevice()
{
    const int saved = HushStandardError();
    const char* failed = nullptr;
    const char* what = nullptr;
    char reason[256] = "";
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        failed = "SDL_InitSubSystem()";
        what = "Aucune sortie audio";
        std::snprintf(reason, sizeof reason, "%s", SDL_GetError());
    } else if (Mix_OpenAudio(sound_device_format.rate, AUDIO_S16SYS, SOUND_OUTPUT_CHANNELS,
                             sound_device_format.buffer_samples) < 0) {
        failed = "Mix_OpenAudio()";
        what = "Impossible d'ouvrir la sortie audio";
        std::snprintf(reason, sizeof reason, "%s", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    RestoreStandardError(saved);
    if (failed != nullptr) {
        SayNoSound(failed, what, reason);
        return -1;
    }
    return 0;
}

int FileOf(int effect, int strength);

// Copies a stereo 16-bit chunk into the pan buffer with its far channel softened.
Mix_Chunk* PannedCopy(const Mix_Chunk* chunk, int pan)
{
    const int count = static_cast<int>(chunk->alen / sizeof(Sint16));
    if (count > PAN_BUFFER_SAMPLES - pan_buffer_used) {
        return nullptr;
    }
    const Sint16* source = reinterpret_cast<const Sint16*>(chunk->abuf);
    Sint16* copy = pan_buffer + pan_buffer_used;
    const int far_channel = pan == PAN_LEFT ? 1 : 0;
    for (int i = 0; i < count; i++) {
        copy[i] = (i % SOUND_OUTPUT_CHANNELS == far_channel)
                      ? static_cast<Sint16>(source[i] * PAN_FAR_GAIN_PERCENT / 100)
                      : source[i];
    }
    Mix_Chunk* panned = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(copy), chunk->alen);
    if (panned != nullptr) {
        pan_buffer_used += count;
    }
    return panned;
}

void MakePannedCopies()
{
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || channels != SOUND_OUTPUT_CHANNELS ||
        format != AUDIO_S16SYS) {
        return; // the device gave another layout: every sound plays from the centre
    }
    for (int i = 0; i < FileOf(FIRST_SCREEN_EFFECT, 0); i++) {
        for (int pan = PAN_LEFT; pan < PAN_COUNT; pan++) {
            chunks[i][pan] = PannedCopy(chunks[i][PAN_CENTRE], pan);
        }
    }
}

void FreeChunks()
{
    for (Mix_Chunk** versions : chunks) {
        for (int pan = 0; pan < PAN_COUNT; pan++) {
            if (versions[pan] != nullptr) {
                Mix_FreeChunk(versions[pan]);
                versions[pan] = nullptr;
            }
        }
    }
    pan_buffer_used = 0;
    doubled_buffer_used = 0;
}

// Opens a sound file for SDL_mixer, or returns null with *reason set. Anything but a regular file is
// refused: opening a FIFO (or a link to one) would wait for a writer, the window frozen meanwhile. It is
// opened without waiting and then looked at, so the look is at the file that will be read.
SDL_RWops* OpenSoundFile(const char* name, const char** reason)
{
    const int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        *reason = std::strerror(errno);
        return nullptr;
    }
    struct stat status;
    const int flags = fcntl(descriptor, F_GETFL);
    FILE* stream = nullptr;
    if (fstat(descriptor, &status) != 0 || flags < 0) {
        *reason = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        *reason = "not a regular file"; // a pipe, a device, a directory
    } else if (fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
               (stream = fdopen(descriptor, "rb")) == nullptr) {
        *reason = std::strerror(errno);
    }
    if (stream == nullptr) {
        close(descriptor);
        return nullptr;
    }
    SDL_RWops* file = SDL_RWFromFP(stream, SDL_TRUE);
    if (file == nullptr) {
        std::fclose(stream);
        *reason = SDL_GetError();
    }
    return file;
}

// An effect at SOUND_EFFECTS_RATE, 16-bit mono, made into 16-bit stereo at twice that rate, on both
// sides: each sample, then the point halfway to the next on the cubic through its neighbours (within some
// 50 dB of a high-quality resampler's for our effects). Null when the file is of another format or does
// not fit, the file then read again from its start.
Mix_Chunk* DoubledEffect(SDL_RWops* file)
{
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (SDL_LoadWAV_RW(file, 0, &spec, &data, &bytes) == nullptr) {
        SDL_RWseek(file, 0, RW_SEEK_SET);
        return nullptr;
    }
    const int count = static_cast<int>(bytes / sizeof(Sint16));
    Mix_Chunk* chunk = nullptr;
    if (spec.freq == SOUND_EFFECTS_RATE && spec.channels == 1 && spec.format == AUDIO_S16SYS &&
        4 * count <= DOUBLED_BUFFER_SAMPLES - doubled_buffer_used) {
        const Sint16* source = reinterpret_cast<const Sint16*>(data);
        Sint16* copy = doubled_buffer + doubled_buffer_used;
        auto at = [&](int i) { return i >= 0 && i < count ? static_cast<int>(source[i]) : 0; };
        for (int i = 0; i < count; i++) {
            int between = (9 * (at(i) + at(i + 1)) - at(i - 1) - at(i + 2)) / 16;
            between = between < -32768 ? -32768 : (between > 32767 ? 32767 : between);
            copy[4 * i] = copy[4 * i + 1] = source[i];
            copy[4 * i + 2] = copy[4 * i + 3] = static_cast<Sint16>(between);
        }
        chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(copy),
                                  static_cast<Uint32>(4 * count * sizeof(Sint16)));
        if (chunk != nullptr) {
            doubled_buffer_used += 4 * count;
        }
    }
    SDL_FreeWAV(data);
    if (chunk == nullptr) {
        SDL_RWseek(file, 0, RW_SEEK_SET);
    }
    return chunk;
}

int LoadEffects()
{
    // SDL 2 under sdl12-compat plays a cut-off WAV file up to where it stops, unless told to refuse it.
    setenv("SDL_WAVE_TRUNCATION", "strict", 0);
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    const int doubled = Mix_QuerySpec(&rate, &format, &channels) != 0 && rate == 2 * SOUND_EFFECTS_RATE &&
                        format == AUDIO_S16SYS && channels == SOUND_OUTPUT_CHANNELS;
    for (int i = 0; i < SOUND_FILE_COUNT; i++) {
        const char* reason = nullptr;
        SDL_RWops* file = OpenSoundFile(SOUND_FILES[i], &reason);
        chunks[i][PAN_CENTRE] = nullptr;
        if (file != nullptr && doubled) {
            chunks[i][PAN_CENTRE] = DoubledEffect(file);
        }
        if (file != nullptr && chunks[i][PAN_CENTRE] != nullptr) {
            SDL_RWclose(file);
        } else if (file != nullptr) {
            chunks[i][PAN_CENTRE] = Mix_LoadWAV_RW(file, 1);
        }
        if (chunks[i][PAN_CENTRE] == nullptr) {
            char what[128];
            std::snprintf(what, sizeof what, "Impossible de charger \"%s\"", SOUND_FILES[i]);
            SayNoSound("Mix_LoadWAV()", what, reason != nullptr ? reason : Mix_GetError());
            return -1;
        }
    }
    MakePannedCopies();
    return 0;
}

int FileOf(int effect, int strength)
{
    if (effect < SOUND_POP) {
        return effect;
    }
    if (effect > SOUND_POP) {
        return effect + POP_PITCH_STEPS - 1;
    }
    int step = strength - POP_SMALLEST_GROUP;
    step = step < 0 ? 0 : (step >= POP_PITCH_STEPS ? POP_PITCH_STEPS - 1 : step);
    return SOUND_POP + step;
}

int PanOf(int x)
{
    if (x < SOUND_CENTRE - PAN_SIDE_DISTANCE) {
        return PAN_LEFT;
    }
    if (x > SOUND_CENTRE + PAN_SIDE_DISTANCE) {
        return PAN_RIGHT;
    }
    return PAN_CENTRE;
}

int VolumeOf(int effect, int strength)
{
    if (effect != SOUND_FALL || strength >= FALL_FULL_COUNT) {
        return MIX_MAX_VOLUME;
    }
    const int count = strength < 1 ? 1 : strength;
    return FALL_LEAST_VOLUME + (MIX_MAX_VOLUME - FALL_LEAST_VOLUME) * (count - 1) / (FALL_FULL_COUNT - 1);
}

} // namespace

void sound_Init()
{
    const char* asked = std::getenv("ZORBIX_SOUND");
    if (asked != nullptr && std::strcmp(asked, "0") == 0) {
        return;
    }
    if (sound_device_format.rate == 0) {
        sound_device_format = display_IsCompat() ? SOUND_DESKTOP_FORMAT : SOUND_HANDHELD_FORMAT;
    }
    if (OpenDevice() < 0) {
        return;
    }
    Mix_AllocateChannels(SOUND_MIX_CHANNELS);
    if (LoadEffects() < 0) {
        FreeChunks();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    sound_ready = 1;
    sound_on = progress.sound; // 1 unless the player switched it off in an earlier session
    if (!sound_on) {
        // A silent game tells the player why, as the switch itself does.
        std::printf("sound: off\n");
        notice_Show("SOUND OFF");
    }
}

void sound_Play(int effect, int strength, int x)
{
    if (effect < 0 || effect >= SOUND_EFFECT_COUNT || sound_hushed) {
        return;
    }
    sound_requests[effect] = {sound_requests[effect].count + 1, strength, x};
    if (!sound_ready || !sound_on) {
        return;
    }
    Mix_Chunk* const* versions = chunks[FileOf(effect, strength)];
    const int pan = effect < FIRST_SCREEN_EFFECT ? PanOf(x) : PAN_CENTRE;
    Mix_Chunk* chunk = versions[pan] != nullptr ? versions[pan] : versions[PAN_CENTRE];
    // The volume is set before the chunk starts: a channel keeps it from its last play otherwise.
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        return;
    }
    Mix_Volume(channel, VolumeOf(effect, strength));
    Mix_PlayChannel(channel, chunk, 0);
}

void sound_Landed(int popped, int removed, int x)
{
    if (popped > 0) {
        sound_Play(SOUND_POP, popped, x);
    } else {
        sound_Play(SOUND_STICK, 0, x);
    }
    if (removed > popped) {
        sound_Play(SOUND_FALL, removed - popped, x);
    }
}

void sound_Toggle()
{
    if (!sound_ready) {
        return;
    }
    sound_on = !sound_on;
    if (!sound_on) {
        Mix_HaltChannel(-1);
    }
    std::printf("sound: %s\n", sound_on ? "on" : "off");
    notice_Show(sound_on ? "SOUND ON" : "SOUND OFF");
    progress_NoteSound(sound_on);
}

void sound_FollowToggleKey(int down)
{
    if (down && !toggle_key_was_down) {
        sound_Toggle();
    }
    toggle_key_was_down = down;
}

void sound_Quit()
{
    if (!sound_ready) {
        return;
    }
    Mix_HaltChannel(-1);
    FreeChunks();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sound_ready = 0;
    sound_on = 0;
}

void sound_Hush(int hushed)
{
    sound_hushed = hushed;
}
