// Prints what one frame costs the game: the real battle loop (CPU against CPU at the strongest level),
// solo levels played from a scripted pad, the idle main menu and level 1 alone with its aim guide, all
// headless with a controlled clock and a fixed seed, the final screen update left out; then the same
// battle again with the sound on, SDL_mixer's mixing of the device buffers due in each frame counted in it.
// Under callgrind it counts instructions per frame (a statistics dump at the end of every frame); run
// natively it measures processor time.
//
//   valgrind --tool=callgrind build/bench_frames     # instructions, the same figures on every run
//   build/bench_frames                               # microseconds of processor time
//   valgrind --tool=callgrind build/bench_frames --profile   # one profile of all the frames, for
//                                                            # callgrind_annotate
//   ... --only NAME     plays one mode alone (battle, solo, menu, level1, sound, music, join, flood)
//   ... --worst         also prints the numbers of each mode's five costliest ordinary frames, and of
//                       its start frames
//   ... --keep-starts   under callgrind, keeps the statistics dump of every start frame (the first frame
//                       of a battle, a level or a page) and names it, for callgrind_annotate
//   ... --profile --frame N   the profile (the first dump) holds only frame N of the mode played
//   ... --audio-buffer N    the sound mixed in buffers of N samples (0: exactly each frame's 17 ms)
//   ... --audio R,C,B       the device gives R Hz, C channels, B bits (8 or 16) in place of what is asked
// Under callgrind the dumps go where --callgrind-out-file says; give the same path as the last argument.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include "base/timer.h"
#include "base/utils.h"
#include "battle/loop.h"
#include "battle/match.h"
#include "battle/screen.h"
#include "board/field.h"
#include "board/level.h"
#include "cpu/cpu.h"
#include "display/chargement.h"
#include "display/display.h"
#include "effects/pix.h"
#include "frame/frame.h"
#include "input/pad.h"
#include "menu/menu.h"
#include "net/discovery.h"
#include "net/netgame.h"
#include "sound/music.h"
#include "sound/sound.h"

namespace {

constexpr int32_t SEED = 20240607;
constexpr Uint32 CLOCK_START_MS = 1000000;
constexpr Uint32 FRAME_MS = 17;       // a little under 60 frames a second
constexpr double BUDGET = 200e6 / 60; // instructions a frame on the handheld: 200 MHz at 60 fps

constexpr int BATTLE_FRAMES = 3600;           // one minute of CPU against CPU
constexpr int SOLO_LEVELS[] = {1, 2, 12, 42}; // level 1 has the aim guide; 42 is a long field
constexpr int SOLO_FRAMES_PER_LEVEL = 900;
constexpr int SOLO_FIRE_EVERY = 45;    // frames between two scripted shots
constexpr int AIM_GUIDE_FRAMES = 3000; // level 1 alone, the aim guide drawn every frame
constexpr int MENU_IDLE_PASSES = 600;
constexpr int MENU_PAGES[] = {PAGE_MAIN, PAGE_SINGLE, PAGE_MULTI, PAGE_VS_CPU, PAGE_NETWORK, PAGE_JOIN};

constexpr uint16_t ANNOUNCED_PORT = 9714;
constexpr int JOIN_PASSES = 600;        // the JOIN SERVER page listening, ten seconds of it
constexpr int ANNOUNCE_EVERY = 60;      // frames between two announcements of the game it hears
constexpr int FLOOD_PER_FRAME = 170;    // malformed datagrams a frame: 10,000 a second
constexpr int FLOOD_DATAGRAM_SIZE = 40; // not an announcement's length

constexpr int MAX_FRAMES = 8000;
constexpr int PATH_SIZE = 512;

// ---- frame meter ----

// The figures of one mode: the cost of every frame, and which of them began a battle or a page.
struct Tally {
    const char* name;
    double costs[MAX_FRAMES];
    int is_start[MAX_FRAMES]; // 1 for the first frame of a battle or of a page
    int count;
};

constexpr int TALLY_COUNT = 8;
constexpr int MUSIC_TALLY = 5;
Tally tallies[TALLY_COUNT];
Tally mixing = {"mixing", {}, {}, 0}; // the music mode's mixing alone
Tally* tally = nullptr;
int next_frame_is_start = 0;

int under_callgrind = 0;         // set by main
int profile_only = 0;            // --profile: no figures, callgrind keeps one profile of every frame
const char* only_mode = nullptr; // --only NAME: that mode alone (its name without spaces)
int print_worst = 0;             // --worst: the numbers of the costliest ordinary frames too
int keep_starts = 0;             // --keep-starts: the dumps of the start frames are kept
int profile_frame = -1;          // --profile --frame N: the profile of the mode's frame N alone
int frames_seen = 0;             // frames ended, while profiling one
char dump_base[PATH_SIZE];       // callgrind's output file; its statistics dumps are <base>.<n>
int dump_number = 0;
std::timespec frame_start_time;

// Instructions since the last dump, read back from the dump callgrind has just written, which is then
// removed, unless `kept` names what it holds: it is then kept, and named with its figure.
double ReadDump(const char* kept = nullptr)
{
    char path[PATH_SIZE + 16];
    std::snprintf(path, sizeof path, "%s.%d", dump_base, ++dump_number);
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        std::fprintf(stderr,
                     "bench_frames: cannot read callgrind's dump %s (pass callgrind's "
                     "--callgrind-out-file as the first argument)\n",
                     path);
        std::exit(1);
    }
    char line[PATH_SIZE];
    double instructions = -1;
    while (instructions < 0 && std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, "summary:", 8) == 0 || std::strncmp(line, "totals:", 7) == 0) {
            instructions = std::strtod(std::strchr(line, ':') + 1, nullptr);
        }
    }
    std::fclose(file);
    if (kept != nullptr) {
        std::printf("%s, %s: %.0f instructions, profile in %s\n", tally->name, kept, instructions, path);
    } else {
        std::remove(path);
    }
    return instructions;
}

double MicrosecondsSince(const std::timespec& start)
{
    std::timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (now.tv_sec - start.tv_sec) * 1e6 + (now.tv_nsec - start.tv_nsec) / 1e3;
}

// The meter starts a frame: what the bench did in between is not counted.
void StartFrame()
{
    if (profile_only) {
        return;
    }
    if (under_callgrind) {
        CALLGRIND_ZERO_STATS;
    } else {
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &frame_start_time);
    }
}

void EndFrame()
{
    if (profile_only) {
        if (profile_frame >= 0) {
            if (frames_seen == profile_frame) {
                CALLGRIND_DUMP_STATS;
            }
            frames_seen++;
            if (frames_seen == profile_frame) {
                CALLGRIND_ZERO_STATS;
            }
        }
        return;
    }
    double cost;
    if (under_callgrind) {
        CALLGRIND_DUMP_STATS;
        cost = ReadDump(keep_starts && next_frame_is_start ? "start frame" : nullptr);
    } else {
        cost = MicrosecondsSince(frame_start_time);
    }
    if (tally->count < MAX_FRAMES) {
        tally->costs[tally->count] = cost;
        tally->is_start[tally->count] = next_frame_is_start;
        tally->count++;
    }
    next_frame_is_start = 0;
    StartFrame();
}

// ---- the audio device ----

// SDL_mixer's call to SDL_OpenAudio lands here rather than in SDL (the executable's definition comes
// first for the libraries it loads): no device is opened and no audio thread runs, and the bench calls
// the mixing callback itself at the end of every frame, as the audio thread would have called it during
// the frame: one device buffer each time the sound played reaches the end of the buffers mixed so far
// (the buffer's worth of sound the device asked for, unless --audio-buffer names another size, 0 for
// exactly the frame's 17 ms). The mixing is then counted in the frame it falls in, the same on every run.
// --audio RATE,CHANNELS,BITS makes the device give another format than the one asked for, as a device
// may: SDL_mixer then converts the effects to it and mixes the music at its rate.
SDL_AudioSpec captured_spec;
int audio_captured = 0;
constexpr int MIX_BUFFER_BYTES = 1 << 16;
Uint8 mix_buffer[MIX_BUFFER_BYTES];
long long mixed_bytes = 0;
int audio_buffer_samples = -1;                          // --audio-buffer: -1 for the device's own buffer
int audio_rate = 0, audio_channels = 0, audio_bits = 0; // --audio: 0 for the format asked for
long long played_ms = 0;                                // sound due since the device opened
long long mixed_samples = 0;                            // sample frames handed to the device

} // namespace

// SDL.h has declared it with C linkage, which this definition keeps.
int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained)
{
    captured_spec = *desired;
    if (audio_rate > 0) {
        captured_spec.freq = audio_rate;
        captured_spec.channels = static_cast<Uint8>(audio_channels);
        captured_spec.format = audio_bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    }
    captured_spec.silence = captured_spec.format == AUDIO_U8 ? 0x80 : 0;
    if (audio_buffer_samples >= 0) {
        captured_spec.samples = static_cast<Uint16>(audio_buffer_samples);
    }
    if (obtained != nullptr) {
        *obtained = captured_spec;
    }
    audio_captured = 1;
    played_ms = 0;
    mixed_samples = 0;
    return 0;
}

namespace {

// Bytes of one sample frame (every channel); an SDL audio format holds its sample size in bits in its
// low byte.
int FrameBytes()
{
    return ((captured_spec.format & 0xFF) / 8) * captured_spec.channels;
}

void MixSamples(int samples)
{
    int bytes = samples * FrameBytes();
    bytes = bytes < MIX_BUFFER_BYTES ? bytes : MIX_BUFFER_BYTES;
    std::memset(mix_buffer, captured_spec.silence, static_cast<size_t>(bytes));
    captured_spec.callback(captured_spec.userdata, mix_buffer, bytes);
    mixed_bytes += bytes;
    mixed_samples += samples;
}

// The sound of one frame: the device buffers that fell due during its FRAME_MS.
void MixOneFrame()
{
    if (!audio_captured || captured_spec.callback == nullptr) {
        return;
    }
    played_ms += FRAME_MS;
    const long long due = played_ms * captured_spec.freq / 1000;
    if (captured_spec.samples == 0) {
        MixSamples(static_cast<int>(due - mixed_samples));
        return;
    }
    // The device asks for its next buffer as soon as it starts playing the one before.
    while (mixed_samples < due + captured_spec.samples) {
        MixSamples(captured_spec.samples);
    }
}

// In the music mode, the mixing of each frame is also tallied alone.
Tally* mixing_tally = nullptr;

void MixThenEndFrame()
{
    if (mixing_tally == nullptr || profile_only) {
        MixOneFrame();
        EndFrame();
        return;
    }
    // The game's part of the frame, then the mixing's, counted apart and added.
    double game_cost;
    double mixing_cost;
    std::timespec mixing_start;
    if (under_callgrind) {
        CALLGRIND_DUMP_STATS;
        game_cost = ReadDump(keep_starts && next_frame_is_start ? "start frame, the game's part" : nullptr);
        CALLGRIND_ZERO_STATS;
    } else {
        game_cost = MicrosecondsSince(frame_start_time);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &mixing_start);
    }
    MixOneFrame();
    if (under_callgrind) {
        CALLGRIND_DUMP_STATS;
        mixing_cost = ReadDump(keep_starts && next_frame_is_start ? "start frame, its mixing" : nullptr);
    } else {
        mixing_cost = MicrosecondsSince(mixing_start);
    }
    if (tally->count < MAX_FRAMES) {
        tally->costs[tally->count] = game_cost + mixing_cost;
        tally->is_start[tally->count] = next_frame_is_start;
        tally->count++;
        mixing_tally->costs[mixing_tally->count] = mixing_cost;
        mixing_tally->is_start[mixing_tally->count] = next_frame_is_start;
        mixing_tally->count++;
    }
    next_frame_is_start = 0;
    StartFrame();
}

// ---- the pad ----

int frame_number = 0;
int frame_limit = 0;
Uint32 script_random = 1;

// The bench's own generator, so that the game's draws stay the game's.
Uint32 ScriptRandom()
{
    script_random = script_random * 1103515245u + 12345u;
    return script_random >> 16;
}

// Called once a frame by the battle loop's pad read; the clock moves on one frame.
void BattlePad(Uint8 buttons[PAD_BUTTON_COUNT])
{
    if (battle_started == 0) {
        next_frame_is_start = 1;
    }
    if (frame_number >= frame_limit) {
        buttons[PAD_START] = 1;
    }
    frame_number++;
    timer_Advance(FRAME_MS);
}

// Solo: turn a little now and then and fire every SOLO_FIRE_EVERY frames.
void SoloPad(Uint8 buttons[PAD_BUTTON_COUNT])
{
    const int phase = frame_number % SOLO_FIRE_EVERY;
    static int turn_button = PAD_LEFT;
    if (phase == 0) {
        turn_button = (ScriptRandom() & 1) ? PAD_LEFT : PAD_RIGHT;
    }
    if (phase < static_cast<int>(ScriptRandom() % 12)) {
        buttons[turn_button] = 1;
    }
    if (phase == SOLO_FIRE_EVERY - 1) {
        buttons[PAD_B] = 1;
    }
    BattlePad(buttons);
}

void IdlePad(Uint8[PAD_BUTTON_COUNT]) {}

// ---- the modes ----

void PlayBattles()
{
    game_mode = MODE_CPU_VERSUS_CPU;
    player1_field.cpu_level = CPU_DEMO;
    player2_field.cpu_level = CPU_DEMO;
    frame_LayOutFields();
    frame_number = 0;
    frame_limit = BATTLE_FRAMES;
    pad_script = BattlePad;
    StartFrame();
    PlayMatch();
}

// The same battle from the same seed and clock, with every effect loaded and played, and with the
// duel's music as well when asked.
void PlayBattlesWithSound(int with_music)
{
    sound_device_format =
        SOUND_HANDHELD_FORMAT; // what the handheld asks for, though SDL here is sdl12-compat
    sound_Init();
    if (with_music) {
        setenv("ZORBIX_MUSIC", "1", 1);
        music_Init();
        // The menu's theme plays, as the menu leaves it to a battle; the duel's takes over after the
        // battle's first frame. (Left at the sound mode's duel, it would start in that first frame.)
        music_Play(MUSIC_MENU);
        mixing_tally = &mixing;
    }
    if (!sound_ready) {
        std::fprintf(stderr, "bench_frames: no sound (run from the repository root, where sfx/ is)\n");
        return;
    }
    timer_UseControlledClock(CLOCK_START_MS);
    random_seed = SEED;
    screen_frame_hook = MixThenEndFrame;
    PlayBattles();
    screen_frame_hook = EndFrame;
    mixing_tally = nullptr;
    music_Quit();
    sound_Quit();
}

// One solo level from the scripted pad for `frames` frames, or until it is lost.
void PlaySoloLevel(int level, int frames)
{
    game_mode = MODE_SOLO;
    player1_field.cpu_level = 0;
    player2_field.cpu_level = 0;
    frame_LayOutFields();
    level_number = level - 1; // the battle start moves on to the next level
    frame_number = 0;
    frame_limit = frames;
    pad_script = SoloPad;
    StartFrame();
    PlayMatch();
}

void PlaySoloLevels()
{
    for (int level : SOLO_LEVELS) {
        PlaySoloLevel(level, SOLO_FRAMES_PER_LEVEL);
    }
}

// Every page drawn once, then the main page left alone.
void RunMenu()
{
    MenuState state = {};
    pad_script = IdlePad;
    menu_Enter(&state);
    for (int page : MENU_PAGES) {
        menu_page = page;
        state.menu_deja_affiche = 0;
        next_frame_is_start = 1;
        StartFrame();
        menu_RunPass(&state);
        EndFrame();
        timer_Advance(FRAME_MS);
    }
    menu_page = PAGE_MAIN;
    for (int pass = 0; pass < MENU_IDLE_PASSES; pass++) {
        StartFrame();
        menu_RunPass(&state);
        EndFrame();
        timer_Advance(FRAME_MS);
    }
}

// The JOIN SERVER page listening on a port of the loopback, a game announcing itself once a second and,
// with flood set, 170 malformed datagrams a frame besides; they are sent between frames, so only the
// page's own work is counted. Returns with the page left.
void RunListeningJoinPage(int flood)
{
    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(sender, reinterpret_cast<sockaddr*>(&to), sizeof to); // a free port, which the page takes over
    socklen_t length = sizeof to;
    getsockname(sender, reinterpret_cast<sockaddr*>(&to), &length);
    discovery_port_override = ntohs(to.sin_port);
    to.sin_port = htons(discovery_port_override);
    close(sender);
    const int out = socket(AF_INET, SOCK_DGRAM, 0);
    uint8_t announcement[ANNOUNCE_SIZE];
    announce_Build(ANNOUNCED_PORT, "bench", announcement);
    uint8_t junk[FLOOD_DATAGRAM_SIZE] = {};

    discovery_UseDriver("udp");
    MenuState state = {};
    pad_script = IdlePad;
    menu_Enter(&state);
    menu_page = PAGE_JOIN;
    next_frame_is_start = 1;
    for (int pass = 0; pass < JOIN_PASSES; pass++) {
        if (pass % ANNOUNCE_EVERY == 0) {
            sendto(out, announcement, sizeof announcement, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
        for (int i = 0; flood && i < FLOOD_PER_FRAME; i++) {
            sendto(out, junk, sizeof junk, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
        StartFrame();
        menu_RunPass(&state);
        EndFrame();
        timer_Advance(FRAME_MS);
    }
    if (!flood && discovery_game_count != 1) {
        std::fprintf(stderr, "bench_frames: the listening join page lists %d games, not 1\n",
                     discovery_game_count);
    }
    menu_page = PAGE_NETWORK; // the next pass leaves the page, which stops listening
    menu_RunPass(&state);
    close(out);
    discovery_UseDriver("null");
    discovery_port_override = 0;
}

// ---- the report ----

double Percentile(double* costs, int count, double fraction)
{
    if (count == 0) {
        return 0;
    }
    std::sort(costs, costs + count);
    int index = static_cast<int>(fraction * (count - 1) + 0.5);
    return costs[index];
}

double Mean(const double* costs, int count)
{
    double sum = 0;
    for (int i = 0; i < count; i++) {
        sum += costs[i];
    }
    return count > 0 ? sum / count : 0;
}

void PrintFigure(double value)
{
    if (under_callgrind) {
        std::printf(" %9.0f %5.1f%%", value, 100 * value / BUDGET);
    } else {
        std::printf(" %9.1f       ", value);
    }
}

// Ordinary frames and start frames apart: a start frame draws the whole screen.
void Report(const Tally* t)
{
    static double ordinary[MAX_FRAMES];
    static double starts[MAX_FRAMES];
    int ordinary_count = 0;
    int start_count = 0;
    for (int i = 0; i < t->count; i++) {
        if (t->is_start[i]) {
            starts[start_count++] = t->costs[i];
        } else {
            ordinary[ordinary_count++] = t->costs[i];
        }
    }
    std::printf("%-7s %6d", t->name, t->count);
    PrintFigure(Mean(t->costs, t->count));
    PrintFigure(Mean(ordinary, ordinary_count));
    PrintFigure(Percentile(ordinary, ordinary_count, 0.5));
    PrintFigure(Percentile(ordinary, ordinary_count, 0.99));
    PrintFigure(ordinary_count > 0 ? ordinary[ordinary_count - 1] : 0);
    std::printf(" %6d", start_count);
    PrintFigure(Mean(starts, start_count));
    PrintFigure(start_count > 0 ? *std::max_element(starts, starts + start_count) : 0);
    std::printf("\n");
    if (print_worst && ordinary_count > 0) {
        // Frames counted from the mode's first; frames of equal cost are named in their order.
        std::printf("        costliest ordinary frames:");
        for (int k = 1; k <= 5 && k <= ordinary_count; k++) {
            const double cost = ordinary[ordinary_count - k];
            int skip = 0; // frames of this cost named already
            for (int j = 1; j < k; j++) {
                skip += ordinary[ordinary_count - j] == cost;
            }
            for (int i = 0; i < t->count; i++) {
                if (!t->is_start[i] && t->costs[i] == cost && skip-- == 0) {
                    std::printf(" #%d (%.0f)", i, cost);
                    break;
                }
            }
        }
        std::printf("\n        start frames:");
        for (int i = 0; i < t->count; i++) {
            if (t->is_start[i]) {
                std::printf(" #%d (%.0f)", i, t->costs[i]);
            }
        }
        std::printf("\n");
    }
}

// Whether a mode is to be played: all of them, or the one --only names (spaces left out of its name).
bool Wanted(const char* name)
{
    if (only_mode == nullptr) {
        return true;
    }
    char compact[32];
    int n = 0;
    for (const char* c = name; *c != '\0' && n + 1 < static_cast<int>(sizeof compact); c++) {
        if (*c != ' ') {
            compact[n++] = *c;
        }
    }
    compact[n] = '\0';
    return std::strcmp(compact, only_mode) == 0;
}

void StartGame()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    GP2Xscreen = display_InitSDL();
    LoadAllSurfaces();
    display_SetTemplateSizes();
    pix_InitAnimPix();
    mailbox_Init();
    player1_field.field_bottom = 2 * bg_playable_1p_court->h + 29;
    display_present = 0;
    timer_UseControlledClock(CLOCK_START_MS);
    random_seed = SEED;
    screen_frame_hook = EndFrame;
}

} // namespace

int main(int argc, char** argv)
{
    under_callgrind = RUNNING_ON_VALGRIND;
    std::snprintf(dump_base, sizeof dump_base, "callgrind.out.%d", static_cast<int>(getpid()));
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--profile") == 0) {
            profile_only = 1;
        } else if (std::strcmp(argv[i], "--frame") == 0 && i + 1 < argc) {
            profile_frame = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--worst") == 0) {
            print_worst = 1;
        } else if (std::strcmp(argv[i], "--keep-starts") == 0) {
            keep_starts = 1;
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            only_mode = argv[++i];
        } else if (std::strcmp(argv[i], "--audio-buffer") == 0 && i + 1 < argc) {
            audio_buffer_samples = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--audio") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d,%d,%d", &audio_rate, &audio_channels, &audio_bits) != 3) {
                std::fprintf(stderr, "bench_frames: --audio RATE,CHANNELS,BITS, for example 22050,1,16\n");
                return 1;
            }
        } else {
            std::snprintf(dump_base, sizeof dump_base, "%s", argv[i]);
        }
    }
    StartGame();
    if (profile_only) {
        CALLGRIND_ZERO_STATS; // the frames only, not the start-up
    }
    tallies[0].name = "battle";
    tallies[1].name = "solo";
    tallies[2].name = "menu";
    tallies[3].name = "level 1";
    tallies[4].name = "sound";
    tallies[MUSIC_TALLY].name = "music";
    tallies[6].name = "join";
    tallies[7].name = "flood";
    void (*const plays[TALLY_COUNT])() = {
        PlayBattles,
        PlaySoloLevels,
        RunMenu,
        [] { PlaySoloLevel(1, AIM_GUIDE_FRAMES); },
        [] { PlayBattlesWithSound(0); },
        [] { PlayBattlesWithSound(1); },
        [] { RunListeningJoinPage(0); },
        [] { RunListeningJoinPage(1); },
    };
    for (int i = 0; i < TALLY_COUNT; i++) {
        if (Wanted(tallies[i].name)) {
            tally = &tallies[i];
            plays[i]();
        }
    }
    pad_script = nullptr;
    screen_frame_hook = nullptr;
    if (profile_only) {
        CALLGRIND_DUMP_STATS;
        return 0;
    }

    std::printf("\nFrame cost, seed %d, %u-ms frames, the screen update left out; in %s", SEED, FRAME_MS,
                under_callgrind ? "instructions (and % of the handheld's 3.33 M a frame)\n"
                                : "microseconds of processor time\n");
    std::printf("battle: CPU against CPU at the strongest level; solo: levels 1, 2, 12 and 42 from a "
                "scripted pad; menu: every page drawn once, then the main page idle; level 1: the first "
                "level and its aim guide for %d frames from the scripted pad; sound: the battle again "
                "with the sound on, each frame mixing the device buffers that fell due in its %u ms (%.1f s "
                "mixed, %d Hz, %d channels, %d bits, buffers of %d samples); music: the same with the "
                "duel's music playing under the effects, and the mixing of each of its frames alone "
                "(mixing); join: the JOIN SERVER page listening, a "
                "game announcing itself once a second; flood: the same under 10,000 malformed datagrams a "
                "second\n\n",
                AIM_GUIDE_FRAMES, FRAME_MS,
                audio_captured ? static_cast<double>(mixed_bytes) / (captured_spec.freq * FrameBytes()) : 0.0,
                captured_spec.freq, captured_spec.channels, captured_spec.format & 0xFF,
                captured_spec.samples);
    std::printf("mode    frames  mean (all)        ordinary frames: mean, median, 99th percentile, worst"
                "                 start frames: count, mean, worst\n");
    for (Tally& t : tallies) {
        if (Wanted(t.name)) {
            Report(&t);
        }
        if (&t == &tallies[MUSIC_TALLY] && mixing.count > 0) {
            Report(&mixing);
        }
    }
    return 0;
}
