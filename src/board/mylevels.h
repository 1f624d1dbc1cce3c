// The player's own levels: level files in $XDG_DATA_HOME/zorbix/levels/ (beside the progress file),
// listed for MY LEVELS, read without trusting them, written atomically, deleted on request; and any
// level file or folder of them named on the command line.
#pragma once

#include <cstddef>

#include "board/levelfile.h"

constexpr int MYLEVELS_MAX = 64;           // files listed; more are left out of the list (and said so)
constexpr size_t MYLEVELS_FILE_MAX = 4096; // bytes; a longer file is no level of ours
constexpr int MYLEVELS_PATH_SIZE = 1024;
constexpr int MYLEVELS_FILE_NAME_SIZE = 64; // a longer file name is listed as broken
constexpr int MYLEVELS_WHY_SIZE = 96;
constexpr const char* MYLEVELS_FOLDER = "levels";

struct MyLevel {
    char file[MYLEVELS_FILE_NAME_SIZE]; // the name in the folder
    int broken;                         // 1: `why` says what is wrong and `level` means nothing
    char why[MYLEVELS_WHY_SIZE];
    LevelFileData level;
    int par; // from the file's "PAR <shots>" line, 0 when it has none
};

extern MyLevel mylevels[MYLEVELS_MAX]; // sorted by file name
extern int mylevel_count;
extern int mylevels_left_out; // files beyond MYLEVELS_MAX

// Reads one level file that nobody vouches for: a regular file (a pipe or a device is refused at once,
// never waited on) of at most MYLEVELS_FILE_MAX bytes, in the level format. Returns 1 with the level
// (and its par) read, or 0 with why set to a short English reason ("line 3: more cells than the row
// holds").
int mylevels_ReadFile(const char* path, LevelFileData* level, int* par, char* why, size_t why_size);

// The folder: $XDG_DATA_HOME/zorbix/levels, "" when no progress directory is known.
const char* mylevels_Directory();
// Test seam: this folder instead (null or "" for none).
void mylevels_UseDirectory(const char* directory);

// Lists and reads every file of the folder that does not start with '.', into mylevels. Called when
// MY LEVELS opens and after every change.
void mylevels_Scan();

enum MyLevelsSave { MYLEVELS_SAVED, MYLEVELS_EXISTS, MYLEVELS_FAILED };
// Writes the level (with its par, 0 for none) as `file` in the folder, creating the folder: a
// temporary file, flushed to the disk, renamed over the name. A file of that name is only replaced
// when may_replace is 1 (MYLEVELS_EXISTS otherwise: the caller asks the player first); a name that is
// not a plain file name, or anything but a regular file in its place, is never written.
int mylevels_Save(const LevelFileData* level, int par, const char* file, int may_replace, char* why,
                  size_t why_size);
// Removes a file of the folder; returns 1 when it is gone.
int mylevels_Delete(const char* file);

// Reads a level file, or every level file of a folder in the order of their names, for `zorbix
// --level`, with each one's file name (the last part of its path, "" when longer than a name of the
// folder may be) into files. Returns the number of levels read into levels (at most max), or -1 after
// writing one line per bad file (and for a folder without levels) to standard error.
int mylevels_ReadCommandLine(const char* path, LevelFileData* levels, char (*files)[MYLEVELS_FILE_NAME_SIZE],
                             int max);
