// The level editor's rules: operations on a level being made, the checks that say whether it can be
// played, the level file's text and the file name made from the level's name. Pure functions on a
// LevelFileData (the record the level-file reader fills), so the same record goes from a file to the
// editor and back.
#pragma once

#include <cstddef>

#include "board/levelfile.h"

// The colours of the picker: the eight colours, then the neutral bubble.
constexpr int LEVELEDIT_PICKS = LEVELFILE_COLOURS + 1;
// The longest text a level file of the editor's takes: the first line, 14 rows of 17 cells with their
// spaces, 'F' and the par line.
constexpr int LEVELEDIT_TEXT_MAX =
    2 + LEVELFILE_NAME_SIZE + LEVELFILE_ROWS * (2 * LEVELFILE_MAX_COLUMNS + 1) + 32;
constexpr int LEVELEDIT_FILE_NAME_SIZE = 44; // the stem (at most 39 bytes) and ".txt"
constexpr const char* LEVELEDIT_FILE_SUFFIX = ".txt";
constexpr const char* LEVELEDIT_PAR_KEY = "PAR ";

// An empty level of the given field (1 long, 0 short) and no name.
void leveledit_New(LevelFileData* level, int long_field);
// Switches between the short and the long field; the cells the new rows do not hold are dropped.
void leveledit_SetLayout(LevelFileData* level, int long_field);
// 1 when the cell lies inside the level's grid.
int leveledit_Inside(const LevelFileData* level, int column, int row);
// Puts a bubble (0 … 7, LEVELFILE_NEUTRAL) or LEVELFILE_EMPTY in a cell; returns 0 (and changes
// nothing) for a cell outside the grid or another value.
int leveledit_Set(LevelFileData* level, int column, int row, int value);
// Fills every cell of a row with the value; returns 0 for a row outside the grid or another value.
int leveledit_FillRow(LevelFileData* level, int row, int value);
void leveledit_ClearAll(LevelFileData* level);
// Sets the name, without control bytes and cut to what the first line holds.
void leveledit_SetName(LevelFileData* level, const char* name);

// What the checks found. The level file's format allows all of it; these are why it cannot be played.
struct LevelCheck {
    int bubbles;                 // every bubble
    int coloured;                // bubbles of a colour
    int colours;                 // colours on the field
    int floating;                // bubbles that no chain of bubbles holds to row 0
    int walled_in;               // coloured bubbles walled in by neutral ones, which no shot reaches
    int walled_colour;           // the colour of the first one, -1 when none
    int float_column, float_row; // the first floating bubble, -1 when none
    int last_row;                // bubbles in the last row: the level is lost before the first shot
};
void leveledit_Check(const LevelFileData* level, LevelCheck* check);
// 1 when nothing the checks found keeps the level from being played.
int leveledit_Playable(const LevelCheck* check);

// The level file's text: the layout byte and the name, the rows down to the last that holds a
// bubble, 'F', then "PAR <shots>" when par is above 0. Returns the length (the text is zero-
// terminated), or -1 when the buffer is too small. A par beyond LEVELFILE_PAR_MAX is left out.
int leveledit_Format(const LevelFileData* level, int par, char* text, size_t size);

// The file name made from a level's name: its letters in lower case and its digits, every other run of
// bytes one '-', no '-' at either end, ".txt" after it; "level.txt" for a name without a letter or a
// digit. No path character can come through, and no name starts with '.'.
void leveledit_FileName(const char* level_name, char* file_name, size_t size);
