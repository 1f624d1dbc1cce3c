// render_music: plays a module of music/ through SDL_mixer exactly as the game does (its device format,
// its music volume, a loop without end) and writes what comes out to a WAV file, faster than real
// time, for listening and for the lint label's music check.
//   render_music MODULE OUTPUT.wav SECONDS
// Exit status 0 when the module played, 1 when it could not be read, 2 on a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>

#include "sound/music.h"
#include "sound/sound.h"

namespace {

// SDL_mixer's call to SDL_OpenAudio lands here rather than in SDL (the executable's definition comes
// first for the libraries it loads): no device is opened, and the tool calls the mixing callback itself.
SDL_AudioSpec captured_spec;
int audio_captured = 0;

// The handheld's device format (sound.h).
constexpr int RATE = SOUND_HANDHELD_FORMAT.rate;
constexpr int CHANNELS = SOUND_OUTPUT_CHANNELS;
constexpr int BUFFER_SAMPLES = SOUND_HANDHELD_FORMAT.buffer_samples;
constexpr int BUFFER_BYTES = BUFFER_SAMPLES * CHANNELS * 2;

void PutLittle(FILE* out, unsigned value, int bytes)
{
    for (int i = 0; i < bytes; i++) {
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), out);
    }
}

void WriteWavHeader(FILE* out, unsigned data_bytes)
{
    std::fwrite("RIFF", 1, 4, out);
    PutLittle(out, 36 + data_bytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, out);
    PutLittle(out, 16, 4);
    PutLittle(out, 1, 2); // PCM
    PutLittle(out, CHANNELS, 2);
    PutLittle(out, RATE, 4);
    PutLittle(out, RATE * CHANNELS * 2, 4);
    PutLittle(out, CHANNELS * 2, 2);
    PutLittle(out, 16, 2);
    std::fwrite("data", 1, 4, out);
    PutLittle(out, data_bytes, 4);
}

} // namespace

// SDL.h has declared it with C linkage, which this definition keeps.
int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained)
{
    captured_spec = *desired;
    if (obtained != nullptr) {
        *obtained = *desired;
    }
    audio_captured = 1;
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_music MODULE OUTPUT.wav SECONDS\n");
        return 2;
    }
    const double seconds = std::atof(argv[3]);
    if (SDL_Init(0) < 0 || Mix_OpenAudio(RATE, AUDIO_S16LSB, CHANNELS, BUFFER_SAMPLES) < 0 ||
        !audio_captured) {
        std::fprintf(stderr, "render_music: the mixer did not open: %s\n", Mix_GetError());
        return 1;
    }
    music_UseStandardMixer();
    Mix_Music* music = Mix_LoadMUS(argv[1]);
    if (music == nullptr) {
        std::fprintf(stderr, "render_music: %s: %s\n", argv[1], Mix_GetError());
        return 1;
    }
    FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    Mix_VolumeMusic(MUSIC_VOLUME);
    Mix_PlayMusic(music, -1);
    const unsigned buffers = static_cast<unsigned>(seconds * RATE / BUFFER_SAMPLES) + 1;
    WriteWavHeader(out, buffers * BUFFER_BYTES);
    static Uint8 buffer[BUFFER_BYTES];
    for (unsigned i = 0; i < buffers; i++) {
        std::memset(buffer, 0, sizeof buffer);
        captured_spec.callback(captured_spec.userdata, buffer, BUFFER_BYTES);
        std::fwrite(buffer, 1, sizeof buffer, out);
    }
    std::fclose(out);
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
