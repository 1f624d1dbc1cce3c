// Progress kept between sessions: the highest solo level reached and the last server address typed,
// in a small text file of ours under $XDG_DATA_HOME/zorbix/ (by default ~/.local/share/zorbix/).
//
// The file, every line ended by a line feed:
//     ZORBIX PROGRESS 1
//     LEVEL 12
//     ADDRESS 192.168.0.10
// LEVEL and ADDRESS are each optional and appear at most once. Anything else (another first line, an
// unknown or repeated key, a number with a sign or beyond PROGRESS_LEVEL_MAX, an address with other
// characters than digits and full stops or longer than PROGRESS_ADDRESS_MAX, a NUL, a file longer than
// PROGRESS_FILE_MAX) makes the whole file count as damaged: it is ignored with one line on standard
// error, and the game starts as if nothing had been kept.
#pragma once

#include <cstddef>

constexpr int PROGRESS_LEVEL_MAX = 9999;       // as far as level files are looked for
constexpr int PROGRESS_ADDRESS_MAX = 15;       // characters, as the join page's entry holds
constexpr std::size_t PROGRESS_FILE_MAX = 256; // bytes; a longer file is not ours
constexpr int PROGRESS_PATH_MAX = 1024;        // a longer directory name keeps nothing
constexpr const char* PROGRESS_FILE_NAME = "progress";

struct Progress {
    int highest_level;                      // 1 when nothing is kept
    char address[PROGRESS_ADDRESS_MAX + 1]; // "" when none
};

// What was read at start-up, with what has been noted since. Written by this module only.
extern Progress progress;

// The pure part, shared by the game, the tests and the fuzzer. progress_Parse reads a whole file's
// bytes; it returns 1 and fills *out when they are a sound file of ours, else returns 0, leaves *out
// at the defaults and points *reason (when given) at a short description of the first fault.
void progress_Reset(Progress* out);
int progress_Parse(const char* bytes, std::size_t size, Progress* out, const char** reason);
// Writes the file's text for *in into buffer (zero-terminated); returns its length, or -1 when the
// buffer is too small.
int progress_Format(const Progress* in, char* buffer, std::size_t size);
// 1 when the text is an address the join page could have typed: up to 15 digits and full stops.
int progress_AddressValid(const char* address);

// Called once by frame_StartUp: finds the directory from the environment ($XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share; with neither, nothing is kept) and reads the file. Until it
// runs (the tests' harness never calls it) nothing is read or written.
void progress_Load();
// Test seam: reads from and writes to this directory instead (null or "" keeps nothing); the state
// starts again from the defaults and the file there is read.
void progress_UseDirectory(const char* directory);

// Called by the battle loop when a solo level starts: a level beyond the highest reached is kept.
void progress_NoteLevel(int level);
// Called by the join page when CONNECT is pressed with an address: a new address is kept.
void progress_NoteAddress(const char* address);

// The directory in use, "" when nothing is kept; and whether writing has been given up after a
// failure (reported once).
const char* progress_Directory();
int progress_WriteFailed();
