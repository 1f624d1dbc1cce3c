// Recorded replays: what a case asks to record, what one side of a match did and showed, playing it
// headless (from bots or from recorded pad input), and the text files the recordings are kept in.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* REPLAY_DIR = "tests/replays"; // from the repository root
constexpr Uint32 REPLAY_FRAME_MS = 30;              // one tick of frame_scale per frame
constexpr int REPLAY_NET_LEAVE_AT_FRAME = 20;       // of the battle after the recorded ones: the host leaves
constexpr uint64_t REPLAY_HASH_START = 14695981039346656037ULL; // FNV-1a's offset basis

struct ReplayCase {
    const char* name;
    int mode;
    int level;      // solo: the level played; 0 asks for the first long field
    int cpu1, cpu2; // CPU against CPU: the strengths of the sides
    int32_t seed;
    int frame_cap; // the recording leaves the match with START here at the latest
    int battles;   // the recording leaves once these battles are over
    int aiming;    // player 1's bot aims (1) or fires at random (0)
};

// What one side of a match did and showed. A played side keeps every frame's hashes; a file keeps
// their running hash every REPLAY_CHECK_FRAMES frames and a short digest of each frame.
struct SideRun {
    std::string side = "player";
    int32_t seed = 0;
    int level = 0;
    int frames = 0;
    std::vector<uint16_t> pad;      // the buttons of every frame, bit k = pad button k
    std::string outcome;            // outcome lines and grids, compared as text
    std::vector<int> battle_starts; // the match frame each battle began at
    // Played sides: every frame's hashes. Read files: the checkpoints and digests.
    std::vector<uint64_t> screen, fields;
    std::vector<int> check_ends;
    std::vector<uint64_t> check_screen, check_fields;
    std::vector<int> digest_screen, digest_fields;
    // Network sides: every state of the own field and of the mirror, "<battle> <grid>".
    std::vector<std::string> own_log, mirror_log;
    // What a recording went through, so that the recorder can tell a case that missed its point.
    int shots = 0, pushes = 0, penalties = 0, ceiling_drops = 0;
};

struct ReplayFile {
    std::string name, mode;
    int cpu1 = 0, cpu2 = 0;
    std::vector<SideRun> sides;
    std::string error; // the first malformed line, or empty
};

// ---- playing (replay_play.cpp) ----

// Plays one side of a match in this process, with the harness's controlled clock advanced
// REPLAY_FRAME_MS after each frame: with `recorded` the pad gives exactly those buttons, else bots
// play and their buttons are kept in run->pad. run->seed (and for solo run->level) must be set; `host`
// only matters in a network match, whose connection must be open already.
void replay_PlaySide(const ReplayCase& replay, SideRun* run, const std::vector<uint16_t>* recorded, int host);

// The first level whose file opens with 'L' (a long field), else 1.
int replay_FirstLongLevel();

// ---- the files (replay_file.cpp) ----

uint64_t replay_HashBytes(uint64_t hash, const unsigned char* bytes, size_t count);
uint64_t replay_HashWord(uint64_t hash, uint64_t word); // its 8 bytes, least significant first
// Eight bytes at a time in the machine's order (a 320x240 screen a frame: the bytewise hash would be
// most of a replay's time), folded so that every byte reaches the low bits the digests keep.
uint64_t replay_HashPixels(uint64_t hash, const unsigned char* bytes, size_t count);

const char* replay_ModeName(int mode);
std::string replay_Hex(uint64_t value);
std::string replay_FilePath(const std::string& name);
std::string replay_ReadWhole(const std::string& path); // "" when missing

// One side as the file keeps it, and a whole file.
std::string replay_SideText(const SideRun& run);
std::string replay_FileText(const ReplayCase& replay, const std::vector<SideRun>& sides);
// Reads a file, or what a network side wrote (which adds "hash", "own" and "mirror" lines).
ReplayFile replay_ParseText(const std::string& text);

// Everything in which a played side differs from its recording, one line each, or "".
std::string replay_Differences(const SideRun& expected, const SideRun& played);
