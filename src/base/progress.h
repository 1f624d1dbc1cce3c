// Progress kept between sessions: the highest solo level reached, the last server address typed, the
// sound and music settings, each level's best result, the high-score table, the record against each
// CPU strength and the best results of the player's own levels, in a small text file of ours under
// $XDG_DATA_HOME/zorbix/ (by default ~/.local/share/zorbix/).
//
// The file, every line ended by a line feed, the header first and the rest in any order:
//     ZORBIX PROGRESS 2
//     LEVEL 12
//     ADDRESS 192.168.0.10
//     SOUND 1
//     MUSIC 1
//     RECORD easy 4 1                       (wins, losses; also medium and crazy)
//     BEST 7 2150 3 5                       (level, score, stars, fewest shots)
//     HIGH 15320 12 ZRB 2026-12-15          (score, level reached, three letters, date)
//     MINE my-level.txt 900 2 8             (a level file of the player's, then as BEST)
// Version 1 files (LEVEL and ADDRESS only) are read as before and written as version 2 at the next
// save. A file whose first line is another header, or longer than PROGRESS_FILE_MAX, or empty, is not
// ours: it is neither read nor ever replaced. A file of a newer version (ZORBIX PROGRESS 3 and up) is
// read for the lines this version knows and never written: what this session earns is not kept, which
// is said once. Inside our file a damaged line (an unknown key in a version 2 file, a number out of
// range, a repeated single line, no final line feed) is ignored with one message; the rest is read.
#pragma once

#include <cstddef>

constexpr int PROGRESS_VERSION = 2;
constexpr int PROGRESS_LEVEL_MAX = 9999;     // as far as level files are looked for
constexpr int PROGRESS_ADDRESS_MAX = 15;     // characters, as the join page's entry holds
constexpr int PROGRESS_BEST_LEVELS = 1000;   // levels whose best is kept; beyond, none is
constexpr int PROGRESS_HIGH_COUNT = 10;      // the high-score table
constexpr int PROGRESS_MINE_MAX = 200;       // player-made levels whose best is kept; more: refused
constexpr int PROGRESS_MINE_NAME_MAX = 63;   // characters of a level file's name
constexpr int PROGRESS_SCORE_MAX = 99999999; // a score is kept up to this (eight digits on screen)
constexpr int PROGRESS_SHOTS_MAX = 9999;     // shots of one level
constexpr int PROGRESS_COUNT_MAX = 999999;   // wins or losses against one CPU strength
constexpr int PROGRESS_STARS_MAX = 3;
constexpr int PROGRESS_LETTERS = 3;              // initials in the high-score table, A-Z
constexpr int PROGRESS_DATE_SIZE = 11;           // "yyyy-mm-dd" and its zero
constexpr std::size_t PROGRESS_FILE_MAX = 65536; // bytes; a longer file is not ours
constexpr int PROGRESS_PATH_MAX = 1024;          // a longer directory name keeps nothing
constexpr int PROGRESS_TEMPORARY_STALE_S = 60;   // a temporary file of ours older than this is a leftover
constexpr const char* PROGRESS_FILE_NAME = "progress";

// The CPU strengths a record is kept for, in cpu_level order from 1.
enum { PROGRESS_EASY = 0, PROGRESS_MEDIUM = 1, PROGRESS_CRAZY = 2, PROGRESS_CPU_STRENGTHS = 3 };

struct ProgressBest {
    int score;
    int stars; // 0: never cleared, and nothing else is kept
    int shots; // fewest shots of a clear
};

struct ProgressHigh {
    int score;
    int level; // the level reached
    char letters[PROGRESS_LETTERS + 1];
    char date[PROGRESS_DATE_SIZE];
};

struct ProgressRecord {
    int wins;
    int losses;
};

struct ProgressMine {
    char name[PROGRESS_MINE_NAME_MAX + 1];
    ProgressBest best;
};

struct Progress {
    int version;                            // of the file read; PROGRESS_VERSION when none was
    int highest_level;                      // 1 when nothing is kept
    char address[PROGRESS_ADDRESS_MAX + 1]; // "" when none
    int sound;                              // 1 on, 0 off
    int music;
    ProgressRecord records[PROGRESS_CPU_STRENGTHS];
    ProgressBest bests[PROGRESS_BEST_LEVELS + 1]; // by level number; [0] unused
    int high_count;
    ProgressHigh highs[PROGRESS_HIGH_COUNT]; // best first
    int mine_count;
    ProgressMine mines[PROGRESS_MINE_MAX];
    int damaged_lines; // lines ignored by the last parse
};

// What was read at start-up, with what has been noted since. Written by this module only.
extern Progress progress;

// The pure part, shared by the game, the tests and the fuzzer. progress_Parse reads a whole file's
// bytes; it returns 1 and fills *out when they are a file of ours (damaged lines skipped and counted,
// *reason, when given, pointing at the first line's fault), else returns 0, leaves *out at the defaults
// and points *reason at a short description of why.
void progress_Reset(Progress* out);
int progress_Parse(const char* bytes, std::size_t size, Progress* out, const char** reason);
// Writes the file's text for *in into buffer (zero-terminated, always as version 2); returns its
// length, or -1 when the buffer is too small.
int progress_Format(const Progress* in, char* buffer, std::size_t size);
// 1 when the text is an address the join page could have typed: up to 15 digits and full stops.
int progress_AddressValid(const char* address);
// 1 when the text could name a player-made level file: 1-63 letters, digits, '-', '_' and '.', not
// starting with '.'.
int progress_MineNameValid(const char* name);

// Called once by frame_StartUp: finds the directory from the environment ($XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share; with neither, nothing is kept), removes temporary files of
// ours that a killed game left there, and reads the file. Until it runs (the tests' harness never
// calls it) nothing is read or written.
void progress_Load();
// Test seam: reads from and writes to this directory instead (null or "" keeps nothing); the state
// starts again from the defaults, leftovers are removed and the file there is read.
void progress_UseDirectory(const char* directory);

// The notes: each keeps what it is given when it betters what is kept, and saves. A save reads the
// file again under a lock just before it replaces it and keeps the better of both (the highest level,
// the best of each level, both high-score tables, the records of both games added up, the newest
// setting or address), so that two games of one player never take back each other's progress. A save
// that fails is tried again at the next note.
// Called by the battle loop when a solo level starts.
void progress_NoteLevel(int level);
// Called by the join page when CONNECT is pressed with an address.
void progress_NoteAddress(const char* address);
// Called by the sound module when the player switches the sound (or the music) on or off.
void progress_NoteSound(int on);
void progress_NoteMusic(int on);
// Called at the end of a cleared solo level; returns 1 when any part of the level's best improved.
int progress_NoteBest(int level, int score, int stars, int shots);
// The best of a level, null beyond PROGRESS_BEST_LEVELS; stars 0 when never cleared.
const ProgressBest* progress_Best(int level);
// Where a run's score would enter the high-score table (0 the top), -1 when it would not.
int progress_HighRank(int score);
// Enters a run into the table with today's date (letters: three of A-Z); returns its place or -1.
int progress_NoteHigh(int score, int level, const char* letters);
// Called at the end of a battle against the CPU (cpu_level 1-3) that a side won.
void progress_NoteResult(int cpu_level, int won);
// The best of a player-made level, by its file's name; returns 1 when it improved. A new name beyond
// PROGRESS_MINE_MAX is refused (0).
int progress_NoteMine(const char* name, int score, int stars, int shots);
const ProgressBest* progress_Mine(const char* name); // null when none is kept

// A short text for the screen, given once, when the saved progress could not be read or written (the
// same is said on standard error); null otherwise. Taken by the on-screen notice.
const char* progress_TakeNotice();

// The directory in use, "" when nothing is kept; and whether the last save failed.
const char* progress_Directory();
int progress_WriteFailed();
