// The text files recorded replays are kept in: writing, reading, and comparing a played side with
// its recording.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "battle/match.h"
#include "harness.h"
#include "replay.h"

namespace {

// Each check line covers 60 frames and so carries 180 digest characters, except that the last line
// may cover fewer.
constexpr int CHECK_FRAMES = 60; // one checkpoint of the running hashes per second of play
// Pad lines wrap after 12 runs. Each new line starts with "pad" again.
constexpr int PAD_RUNS_PER_LINE = 12;
constexpr uint64_t FNV_PRIME = 1099511628211ULL;

// Each frame's digest: 9 bits of each hash, so that a failure names the first frame that differs
// (a digest misses a difference once in 512 frames; the running hash does not).
constexpr int DIGEST_BITS = 9;
// 511: the low 9 bits of a hash.
constexpr uint64_t DIGEST_MASK = (1u << DIGEST_BITS) - 1;
// 3 characters of 6 bits hold 18 bits: two 9-bit digests.
constexpr int DIGEST_CHARS = 3;
// 64 characters, one for each 6-bit value; a character's position in the string is its value.
constexpr const char* DIGEST_ALPHABET = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";

} // namespace

// FNV-1a: each byte is XORed in, then the hash is multiplied by the prime. A count of 0 returns
// the hash unchanged.
uint64_t replay_HashBytes(uint64_t hash, const unsigned char* bytes, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        hash ^= bytes[i];
        hash *= FNV_PRIME;
    }
    return hash;
}

// Whole 8-byte words first, then the rest through the bytewise hash; a count of 20 gives two words
// and 4 bytes. memcpy reads each word whatever the buffer's alignment.
uint64_t replay_HashPixels(uint64_t hash, const unsigned char* bytes, size_t count)
{
    constexpr size_t WORD = sizeof(uint64_t);
    size_t i = 0;
    for (; i + WORD <= count; i += WORD) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, WORD);
        hash = (hash ^ word) * FNV_PRIME;
        hash ^= hash >> 32; // a product carries only upward: the fold brings every bit down
    }
    return replay_HashBytes(hash, bytes + i, count - i);
}

// The bytes are split out least significant first, so the result does not depend on the machine's
// byte order.
uint64_t replay_HashWord(uint64_t hash, uint64_t word)
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; i++) {
        bytes[i] = static_cast<unsigned char>(word >> (8 * i));
    }
    return replay_HashBytes(hash, bytes, sizeof bytes);
}

// These are the words the file's "mode" line and comment carry. Any other mode gives "unknown".
const char* replay_ModeName(int mode)
{
    switch (mode) {
    case MODE_SOLO:
        return "solo";
    case MODE_TWO_PLAYERS:
        return "duel";
    case MODE_CPU_VERSUS_CPU:
        return "cpu";
    case MODE_NETWORK:
        return "network";
    default:
        return "unknown";
    }
}

// 16 lowercase hex digits, zero-padded, plus room for the terminator; 255 gives
// "00000000000000ff".
std::string replay_Hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// A frame's digest: the low DIGEST_BITS of its screen hash and of its field hash, in DIGEST_CHARS
// characters of six bits each.
static std::string DigestText(uint64_t screen, uint64_t fields)
{
    // The screen's 9 bits sit low and the fields' 9 bits above them. Each character takes 6 bits,
    // lowest first. For example, screen 5 and fields 1 give bits 517 and the characters '5', '8',
    // '0'.
    const uint32_t bits = static_cast<uint32_t>(screen & DIGEST_MASK) |
                          static_cast<uint32_t>(fields & DIGEST_MASK) << DIGEST_BITS;
    std::string text;
    for (int k = 0; k < DIGEST_CHARS; k++) {
        text += DIGEST_ALPHABET[(bits >> (6 * k)) & 63];
    }
    return text;
}

// The two digests of DIGEST_CHARS characters; false when a character is not of the alphabet.
static bool ReadDigest(const std::string& text, int* screen, int* fields)
{
    // strchr finds the string's terminator when the character is '\0', hence the check on *at. A
    // character's position in the alphabet restores its 6 bits.
    uint32_t bits = 0;
    for (int k = 0; k < DIGEST_CHARS; k++) {
        const char* at = std::strchr(DIGEST_ALPHABET, text[static_cast<size_t>(k)]);
        if (at == nullptr || *at == '\0') {
            return false;
        }
        bits |= static_cast<uint32_t>(at - DIGEST_ALPHABET) << (6 * k);
    }
    *screen = static_cast<int>(bits & DIGEST_MASK);
    *fields = static_cast<int>(bits >> DIGEST_BITS & DIGEST_MASK);
    return true;
}

std::string replay_SideText(const SideRun& run)
{
    // Fields are written in the order the parser needs: side first, then seed, frames, pad runs,
    // battle starts, outcome and checkpoints.
    std::string text = "side " + run.side + "\nseed " + std::to_string(run.seed) + "\nframes " +
                       std::to_string(run.frames) + "\n";
    // The pad: runs of equal buttons, "<frames>x<hex buttons>".
    int runs_on_line = 0;
    // Run-length coding: a pad of {0, 0, 0, 4} becomes "3x0 1x4".
    for (size_t i = 0; i < run.pad.size();) {
        size_t j = i;
        while (j < run.pad.size() && run.pad[j] == run.pad[i]) {
            j++;
        }
        char item[32];
        std::snprintf(item, sizeof item, "%zux%x", j - i, run.pad[i]);
        text += (runs_on_line == 0 ? "pad " : " ") + std::string(item);
        if (++runs_on_line == PAD_RUNS_PER_LINE) {
            text += "\n";
            runs_on_line = 0;
        }
        i = j;
    }
    if (runs_on_line != 0) {
        text += "\n";
    }
    for (int start : run.battle_starts) {
        text += "battle_start " + std::to_string(start) + "\n";
    }
    std::istringstream outcome(run.outcome);
    std::string line;
    while (std::getline(outcome, line)) {
        // Grid lines starting with '|' are written as they stand, and the parser recognises them
        // by that character. All other outcome lines get the "outcome " key.
        text += (line[0] == '|' ? "" : "outcome ") + line + "\n";
    }
    // Checkpoints: frame count so far, running screen and field hashes, then each frame's digest.
    uint64_t screen = REPLAY_HASH_START;
    uint64_t fields = REPLAY_HASH_START;
    // The running hashes carry on across checkpoints and are never reset, and each end is a
    // cumulative frame count. For example, 130 frames give checks at 60, 120 and 130. fields must
    // be at least as long as screen.
    for (size_t first = 0; first < run.screen.size(); first += CHECK_FRAMES) {
        const size_t end = std::min(run.screen.size(), first + CHECK_FRAMES);
        std::string digests;
        for (size_t f = first; f < end; f++) {
            screen = replay_HashWord(screen, run.screen[f]);
            fields = replay_HashWord(fields, run.fields[f]);
            digests += DigestText(run.screen[f], run.fields[f]);
        }
        text += "check " + std::to_string(end) + " " + replay_Hex(screen) + " " + replay_Hex(fields) + " " +
                digests + "\n";
    }
    return text;
}

std::string replay_FilePath(const std::string& name)
{
    return std::string(REPLAY_DIR) + "/" + name + ".txt";
}

// The level line is taken from sides[0], so a solo file needs at least one side. These header
// lines come before the sides, so that the parser can copy the level into each side it reads.
std::string replay_FileText(const ReplayCase& replay, const std::vector<SideRun>& sides)
{
    std::string text = "# A recorded " + std::string(replay_ModeName(replay.mode)) +
                       " match, replayed by build/replay_runner (see README: Recorded replays).\n"
                       "# Rewritten by build/replay_runner --record; a changed file is reviewed like code.\n";
    text += "replay " + std::string(replay.name) + "\nmode " + replay_ModeName(replay.mode) + "\n";
    if (replay.mode == MODE_SOLO) {
        text += "level " + std::to_string(sides[0].level) + "\n";
    }
    if (replay.mode == MODE_CPU_VERSUS_CPU) {
        text += "cpu " + std::to_string(replay.cpu1) + " " + std::to_string(replay.cpu2) + "\n";
    }
    text += "frame_ms " + std::to_string(REPLAY_FRAME_MS) + "\n";
    for (const SideRun& side : sides) {
        text += replay_SideText(side);
    }
    return text;
}

// strtoul reads hex; text that is not hex gives 0. The result is truncated to 16 bits.
static uint16_t ParseMask(const std::string& hex)
{
    return static_cast<uint16_t>(std::strtoul(hex.c_str(), nullptr, 16));
}

// Reads a replay file, or the side a network child wrote; a malformed line is named in `error`.
ReplayFile replay_ParseText(const std::string& text)
{
    ReplayFile file;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    int level = 0;
    // Only the first error is kept, and parsing carries on past it.
    auto fail = [&](const std::string& why) {
        if (file.error.empty()) {
            file.error = "line " + std::to_string(number) + ": " + why + ": \"" + line + "\"";
        }
    };
    while (std::getline(lines, line)) {
        number++;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Grid lines are added to the latest side's outcome, rebuilding the outcome text that
        // replay_SideText split up.
        if (line[0] == '|') {
            if (file.sides.empty()) {
                fail("a grid before any side");
                continue;
            }
            file.sides.back().outcome += line + "\n";
            continue;
        }
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "replay") {
            words >> file.name;
        } else if (key == "mode") {
            words >> file.mode;
        } else if (key == "level") {
            // The level is remembered and copied into every side declared after it.
            words >> level;
        } else if (key == "cpu") {
            words >> file.cpu1 >> file.cpu2;
        } else if (key == "frame_ms") {
            Uint32 ms = 0;
            words >> ms;
            // Frame hashes depend on how far the clock moves per frame, so a different frame
            // length cannot match.
            if (ms != REPLAY_FRAME_MS) {
                fail("recorded with another frame length");
            }
        } else if (key == "side") {
            file.sides.emplace_back();
            words >> file.sides.back().side;
            file.sides.back().level = level;
        } else if (file.sides.empty()) {
            fail("a side's line before any side");
        } else if (key == "seed") {
            words >> file.sides.back().seed;
        } else if (key == "frames") {
            words >> file.sides.back().frames;
        } else if (key == "pad") {
            std::string item;
            while (words >> item) {
                const size_t x = item.find('x');
                if (x == std::string::npos) {
                    fail("a pad run is <frames>x<buttons>");
                    break;
                }
                // atoi gives 0 for text that is not a number, and the range check rejects that.
                const int count = std::atoi(item.substr(0, x).c_str());
                if (count <= 0 || count > HARNESS_FRAME_LIMIT * 10) {
                    fail("a pad run's frame count out of range");
                    break;
                }
                file.sides.back().pad.insert(file.sides.back().pad.end(), static_cast<size_t>(count),
                                             ParseMask(item.substr(x + 1)));
            }
        } else if (key == "battle_start") {
            int start = 0;
            words >> start;
            file.sides.back().battle_starts.push_back(start);
        } else if (key == "outcome") {
            file.sides.back().outcome += line.substr(std::strlen("outcome ")) + "\n";
        } else if (key == "check") {
            SideRun& side = file.sides.back();
            int end = 0;
            std::string screen, fields, digests;
            words >> end >> screen >> fields >> digests;
            // The previous checkpoint's end. The digest string must hold 3 characters for each
            // frame since that end; ends of 60 then 120 need 180 characters on the second line.
            const int first = side.check_ends.empty() ? 0 : side.check_ends.back();
            if (end <= first || static_cast<int>(digests.size()) != DIGEST_CHARS * (end - first)) {
                fail("a checkpoint needs 3 digest characters per frame");
                continue;
            }
            side.check_ends.push_back(end);
            side.check_screen.push_back(std::strtoull(screen.c_str(), nullptr, 16));
            side.check_fields.push_back(std::strtoull(fields.c_str(), nullptr, 16));
            for (int f = 0; f < end - first; f++) {
                int screen_digest = 0;
                int fields_digest = 0;
                if (!ReadDigest(digests.substr(static_cast<size_t>(DIGEST_CHARS * f), DIGEST_CHARS),
                                &screen_digest, &fields_digest)) {
                    fail("a digest character out of its alphabet");
                    break;
                }
                side.digest_screen.push_back(screen_digest);
                side.digest_fields.push_back(fields_digest);
            }
        } else if (key == "hash") {
            std::string screen, fields;
            words >> screen >> fields;
            // Full per-frame hashes, stored the way a played side keeps them.
            file.sides.back().screen.push_back(std::strtoull(screen.c_str(), nullptr, 16));
            file.sides.back().fields.push_back(std::strtoull(fields.c_str(), nullptr, 16));
        } else if (key == "own" || key == "mirror") {
            // Skips the key and the single space after it.
            std::string rest = line.substr(key.size() + 1);
            (key == "own" ? file.sides.back().own_log : file.sides.back().mirror_log).push_back(rest);
        } else {
            fail("unknown line");
        }
    }
    for (const SideRun& side : file.sides) {
        if (!side.pad.empty() && static_cast<int>(side.pad.size()) != side.frames) {
            number = 0;
            line = side.side;
            fail("the pad runs do not add up to the frame count");
        }
    }
    return file;
}

std::string replay_ReadWhole(const std::string& path)
{
    // Read in binary so the text comes back byte for byte. A missing file gives an empty stream
    // and "".
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- comparing -----------------------------------------------------------------------------------

// Where a match frame lies: "frame 812 (battle 2, its frame 95)".
static std::string FramePlace(const SideRun& run, int frame)
{
    // The battle is the last one that started at or before the frame, and frames before the first
    // start count as battle 1. For example, starts {0, 717} and frame 812 give battle 2, its frame
    // 95.
    int battle = 0;
    for (size_t b = 0; b < run.battle_starts.size(); b++) {
        if (run.battle_starts[b] <= frame) {
            battle = static_cast<int>(b);
        }
    }
    const int start = run.battle_starts.empty() ? 0 : run.battle_starts[static_cast<size_t>(battle)];
    return "frame " + std::to_string(frame) + " (battle " + std::to_string(battle + 1) + ", its frame " +
           std::to_string(frame - start) + ")";
}

// The first frame whose hash differs from the recording, or -1. `mask` keeps the digest's bits.
static int FirstDifferentFrame(const SideRun& expected, const std::vector<uint64_t>& played,
                               const std::vector<uint64_t>& checks, const std::vector<int>& digests,
                               uint64_t mask, std::string* note)
{
    // Rebuilds the running hash one checkpoint at a time from the played hashes. Only a checkpoint
    // that fails, or one the played frames fall short of, is searched frame by frame through the
    // digests. The digests are indexed by match frame across all checkpoints.
    uint64_t running = REPLAY_HASH_START;
    int first = 0;
    for (size_t k = 0; k < expected.check_ends.size(); k++) {
        const int end = expected.check_ends[k];
        for (int f = first; f < end && f < static_cast<int>(played.size()); f++) {
            running = replay_HashWord(running, played[static_cast<size_t>(f)]);
        }
        // A played run that ends before this checkpoint counts as a difference even if its hashes
        // match so far.
        if (end > static_cast<int>(played.size()) || running != checks[k]) {
            for (int f = first; f < end && f < static_cast<int>(played.size()); f++) {
                if (static_cast<int>(played[static_cast<size_t>(f)] & mask) !=
                    digests[static_cast<size_t>(f)]) {
                    return f;
                }
            }
            // When every digest up to the end of the played frames matches, the first missing
            // frame is reported.
            if (end > static_cast<int>(played.size())) {
                return static_cast<int>(played.size());
            }
            *note = " (a frame between " + std::to_string(first) + " and " + std::to_string(end - 1) +
                    "; its short digest happens to match)";
            // The running hash differs but no digest does, so only the checkpoint's range can be
            // named.
            return first;
        }
        first = end;
    }
    // Played frames beyond the last checkpoint are not checked here; the frame-count line in
    // replay_Differences reports them.
    return -1;
}

// Everything in which a played side differs from its recording, or "" when it does not.
std::string replay_Differences(const SideRun& expected, const SideRun& played)
{
    std::string report;
    if (played.frames != expected.frames) {
        report += "  the match lasted " + std::to_string(played.frames) + " frames, recorded " +
                  std::to_string(expected.frames) + "\n";
    }
    std::string note;
    // The fields are compared before the screen, so a screen difference with equal fields can be
    // reported as a drawing change.
    const int fields = FirstDifferentFrame(expected, played.fields, expected.check_fields,
                                           expected.digest_fields, DIGEST_MASK, &note);
    if (fields >= 0) {
        report += "  the fields (grids, launchers, shots, penalties) first differ at " +
                  FramePlace(expected, fields) + note + "\n";
    }
    note.clear();
    const int screen = FirstDifferentFrame(expected, played.screen, expected.check_screen,
                                           expected.digest_screen, DIGEST_MASK, &note);
    if (screen >= 0) {
        report += "  the composed screen first differs at " + FramePlace(expected, screen) + note +
                  (fields < 0 ? ", while the fields are the same: a change in drawing" : "") + "\n";
    }
    if (played.outcome != expected.outcome) {
        std::istringstream recorded_lines(expected.outcome);
        std::istringstream replayed_lines(played.outcome);
        std::string recorded_line, replayed_line;
        // Counts matching lines from 1. When one text runs out first, the line reported is the one
        // where it ended.
        int line = 1;
        while (std::getline(recorded_lines, recorded_line) && std::getline(replayed_lines, replayed_line) &&
               recorded_line == replayed_line) {
            line++;
        }
        report += "  the outcome differs from its line " + std::to_string(line) + "; recorded:\n" +
                  expected.outcome + "  replayed:\n" + played.outcome;
    }
    return report;
}
