// The level-file reader: a byte-at-a-time state machine shared by the game, the level checker and the
// fuzzer, which reports what it read and the first fault instead of stopping the program.
#pragma once

#include <cstddef>
#include <cstdio>

// Capacities of the grid a level file can fill; the game's field grid has the same shape.
constexpr int LEVELFILE_ROWS = 14;
constexpr int LEVELFILE_SHORT_COLUMNS = 8;
constexpr int LEVELFILE_LONG_COLUMNS = 17;
constexpr int LEVELFILE_MAX_COLUMNS = LEVELFILE_LONG_COLUMNS;
constexpr int LEVELFILE_EMPTY = -1;
constexpr int LEVELFILE_NEUTRAL = 8;      // '8': a bubble of no colour
constexpr int LEVELFILE_COLOURS = 8;      // '0' … '7'
constexpr int LEVELFILE_END_OF_FILE = -1; // the byte value fed (and reported) for the end of the file
// The rest of the first line, which the game skips, holds the level's name in our files ("S Heart"). Longer
// names are cut to this many bytes less one, for the terminating zero.
constexpr int LEVELFILE_NAME_SIZE = 48;

// The bytes of the format.
constexpr int LEVELFILE_LONG_LAYOUT = 'L';  // any other first byte picks the short field
constexpr int LEVELFILE_SHORT_LAYOUT = 'S'; // the first byte our own levels use for the short field
constexpr int LEVELFILE_HOLE = '-';
constexpr int LEVELFILE_INDENT = ' ';
constexpr int LEVELFILE_NEW_ROW = '\n';
constexpr int LEVELFILE_GRID_END = 'F';

// After the grid's 'F' line our files may hold a trailer line "PAR <shots>": the shots the strongest
// CPU needs to clear the level (its median, rounded up), which the stars of a clear are measured
// against. The grid reader never reads past the 'F', so a reader without the trailer reads the same
// level. A trailer that is missing, malformed or out of range means "no par", never an error.
constexpr int LEVELFILE_PAR_MAX = 999;
constexpr int LEVELFILE_TRAILER_MAX = 64; // bytes after the 'F' that are looked at

// What levelfile_Feed saw in the byte it was given.
enum LevelFileEvent {
    LEVELFILE_MORE,   // nothing to act on: feed the next byte
    LEVELFILE_LAYOUT, // the first byte: long_field and columns are known
    LEVELFILE_CELL,   // a bubble: cell_column, cell_row and cell_value are set
    LEVELFILE_END,    // 'F': the grid is complete; the rest of the file is not read
    LEVELFILE_ERROR   // a fault: error, error_byte and error_line are set
};

enum LevelFileError {
    LEVELFILE_NO_ERROR,
    LEVELFILE_UNEXPECTED_BYTE, // a byte outside the grid alphabet, or the end of the file before 'F'
    LEVELFILE_FIRST_LINE_OPEN, // the end of the file before the line feed ending the first line
    LEVELFILE_ROW_TOO_LONG,    // more cells than the row holds (one fewer in odd rows)
    LEVELFILE_TOO_MANY_ROWS    // a cell or line feed after the last row
};

enum LevelFileState { LEVELFILE_AT_LAYOUT, LEVELFILE_IN_FIRST_LINE, LEVELFILE_IN_GRID, LEVELFILE_DONE };

struct LevelReader {
    int state;      // LevelFileState
    int long_field; // 1 when the first byte was 'L'
    int columns;    // cells in an even row: 8 or 17
    int column;     // where the next cell byte goes
    int row;
    int line;                              // line of the next byte, from 1
    int grid_line;                         // line of row 0, once the first line is behind
    int cell_column, cell_row, cell_value; // the bubble of the last LEVELFILE_CELL
    int error;                             // LevelFileError
    int error_byte; // value of the faulty byte, LEVELFILE_END_OF_FILE for the end of the file
    int error_line;
    char name[LEVELFILE_NAME_SIZE]; // the first line after the layout byte, without control bytes and
                                    // the spaces around it
    int name_length;
    int name_spaces; // spaces read after the name's last other byte, kept back until another byte comes
    int name_full;   // 1 once a byte of the name did not fit: the rest of the line is dropped
};

// A whole level read at once (the checker's and the fuzzer's view; the game feeds bytes itself).
struct LevelFileData {
    int long_field;
    int columns;
    int cells[LEVELFILE_MAX_COLUMNS][LEVELFILE_ROWS]; // column-major like the field grid; -1 empty
    int layout_byte;                                  // the first byte of the file
    int grid_line;                                    // line of row 0: row r is on line grid_line + r
    int end_line;                                     // line holding the 'F'
    int error; // LevelFileError of the first fault, LEVELFILE_NO_ERROR when the file is sound
    int error_byte;
    int error_line;
    char name[LEVELFILE_NAME_SIZE]; // the level's name, "" when the first line holds none
    int par;                        // from the trailer, 0 when none
};

void levelfile_Start(LevelReader* reader);

// Feeds one byte (0 … 255, or LEVELFILE_END_OF_FILE) and says what it was. After LEVELFILE_END or
// LEVELFILE_ERROR the reader is finished and every further byte gives the same event again.
int levelfile_Feed(LevelReader* reader, int byte);

// Cells a row holds: the row's column count, one fewer for the odd (shifted) rows.
int levelfile_RowCells(int columns, int row);

// Reads a level from memory or from an open file into data; returns data->error.
int levelfile_ReadBuffer(const unsigned char* bytes, size_t size, LevelFileData* data);
int levelfile_ReadStream(FILE* stream, LevelFileData* data);

// The par in the bytes that follow the grid's 'F' (the line feed ending the 'F' line first, then
// "PAR <n>" ended by a line feed or the end of the file; later lines are not looked at): 1 …
// LEVELFILE_PAR_MAX, or 0 when there is none or it is malformed.
int levelfile_ParsePar(const unsigned char* bytes, size_t size);

// A short English description of an error kind, for the checker's reports.
const char* levelfile_ErrorText(int error);

// Level design rules the checker enforces beyond the format.
constexpr int LEVELFILE_DEEPEST_ROW = 9; // three ceiling drops (27 shots) before the losing row
constexpr int LEVELFILE_PATH_SIZE = 1024;
constexpr int LEVELFILE_MAX_LEVEL = 9999; // the checker looks no further

// Checks one level read into data and writes one line per fault to report as "<path>:<line>: <message>":
// a format error; a first byte other than 'L' or 'S'; a bubble that does not hang from row 0; a coloured
// bubble walled in by neutral ones, which no shot can reach; a bubble below LEVELFILE_DEEPEST_ROW; no
// coloured bubble at all. Returns the number of faults.
int levelfile_CheckLevel(const LevelFileData* data, const char* path, FILE* report);

// Checks every level<n>.txt of a directory, which must be numbered from 1 without gaps, and writes one
// line per fault to report. Returns the number of faults; *level_count gets the number of levels found.
int levelfile_CheckSet(const char* directory, FILE* report, int* level_count);
