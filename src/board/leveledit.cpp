// The level editor's rules on a LevelFileData; see leveledit.h.
#include "board/leveledit.h"

#include <cstdio>
#include <cstring>

// Starts from a value-initialised record, then sets every cell to LEVELFILE_EMPTY through ClearAll
// rather than trusting the zeroed cells, and lets SetLayout pick the columns and layout byte.
void leveledit_New(LevelFileData* level, int long_field)
{
    *level = LevelFileData{};
    leveledit_ClearAll(level);
    level->error = LEVELFILE_NO_ERROR;
    leveledit_SetLayout(level, long_field);
}

// Odd rows hold one cell fewer (levelfile_RowCells gives columns - row % 2), so with N columns the
// cell at column N - 1 is inside on row 0 but outside on row 1.
int leveledit_Inside(const LevelFileData* level, int column, int row)
{
    return row >= 0 && row < LEVELFILE_ROWS && column >= 0 &&
           column < levelfile_RowCells(level->columns, row);
}

// Walks the whole LEVELFILE_MAX_COLUMNS array, not just the new grid, so cells the new layout does
// not hold become empty while the cells it still holds keep their bubbles.
void leveledit_SetLayout(LevelFileData* level, int long_field)
{
    level->long_field = long_field ? 1 : 0;
    level->columns = long_field ? LEVELFILE_LONG_COLUMNS : LEVELFILE_SHORT_COLUMNS;
    level->layout_byte = long_field ? LEVELFILE_LONG_LAYOUT : LEVELFILE_SHORT_LAYOUT;
    for (int column = 0; column < LEVELFILE_MAX_COLUMNS; column++) {
        for (int row = 0; row < LEVELFILE_ROWS; row++) {
            if (!leveledit_Inside(level, column, row)) {
                level->cells[column][row] = LEVELFILE_EMPTY;
            }
        }
    }
}

// Accepts LEVELFILE_EMPTY or any value from 0 up to and including LEVELFILE_NEUTRAL.
static int IsValue(int value)
{
    return value == LEVELFILE_EMPTY || (value >= 0 && value <= LEVELFILE_NEUTRAL);
}

int leveledit_Set(LevelFileData* level, int column, int row, int value)
{
    if (!leveledit_Inside(level, column, row) || !IsValue(value)) {
        return 0;
    }
    level->cells[column][row] = value;
    return 1;
}

// Only the cells the row holds are written, so on an odd row the column past its end stays as
// SetLayout left it.
int leveledit_FillRow(LevelFileData* level, int row, int value)
{
    if (row < 0 || row >= LEVELFILE_ROWS || !IsValue(value)) {
        return 0;
    }
    for (int column = 0; column < levelfile_RowCells(level->columns, row); column++) {
        level->cells[column][row] = value;
    }
    return 1;
}

void leveledit_ClearAll(LevelFileData* level)
{
    for (auto& column : level->cells) {
        for (int& cell : column) {
            cell = LEVELFILE_EMPTY;
        }
    }
}

// Bytes below a space are skipped, not replaced; bytes of 128 and above pass because they are
// compared as unsigned. "A\tB" becomes "AB", and copying stops once LEVELFILE_NAME_SIZE - 1 bytes
// are kept.
void leveledit_SetName(LevelFileData* level, const char* name)
{
    int length = 0;
    for (const char* c = name; *c != '\0' && length < LEVELFILE_NAME_SIZE - 1; c++) {
        if (static_cast<unsigned char>(*c) >= ' ') {
            level->name[length++] = *c;
        }
    }
    level->name[length] = '\0';
}

// ---- The checks ----

struct Cell {
    int column, row;
};

// Marks the bubbles reached from the start row through neighbouring cells that pass the test (the
// field of a level starts with row 0 unshifted, as the game lays it out).
template <typename Test>
static void Flood(const LevelFileData* level, int start_row, Test test,
                  int marked[LEVELFILE_MAX_COLUMNS][LEVELFILE_ROWS])
{
    // The stack never overflows because a cell is marked before it is pushed and is never pushed
    // again.
    Cell stack[LEVELFILE_MAX_COLUMNS * LEVELFILE_ROWS]; // each cell is pushed at most once
    int count = 0;
    // Every passing cell of the start row is a seed, even where the cells between them fail the
    // test.
    for (int c = 0; c < levelfile_RowCells(level->columns, start_row); c++) {
        if (test(c, start_row)) {
            marked[c][start_row] = 1;
            stack[count++] = {c, start_row};
        }
    }
    while (count > 0) {
        Cell cell = stack[--count];
        // Odd rows sit half a cell to the right. A cell on an odd row touches columns c and c + 1
        // on the rows above and below, and on an even row c - 1 and c. For example, (3, 1) touches
        // (3, 0) and (4, 0).
        int o = cell.row % 2;
        const Cell neighbours[6] = {
            {cell.column + o - 1, cell.row - 1}, {cell.column + o, cell.row - 1},
            {cell.column - 1, cell.row},         {cell.column + 1, cell.row},
            {cell.column + o - 1, cell.row + 1}, {cell.column + o, cell.row + 1},
        };
        for (const Cell& n : neighbours) {
            // Inside is tested first because neighbours can fall at column -1 or past the row's
            // end, and both the test and marked read the cell.
            if (leveledit_Inside(level, n.column, n.row) && test(n.column, n.row) &&
                !marked[n.column][n.row]) {
                marked[n.column][n.row] = 1;
                stack[count++] = n;
            }
        }
    }
}

void leveledit_Check(const LevelFileData* level, LevelCheck* check)
{
    *check = LevelCheck{};
    // -1 stands for none, since 0 is a real colour and a real column.
    check->walled_colour = -1;
    check->float_column = -1;
    check->float_row = -1;
    auto bubble = [level](int c, int r) { return level->cells[c][r] != LEVELFILE_EMPTY; };
    // A shot passes or clears anything but a neutral bubble.
    auto open = [level](int c, int r) { return level->cells[c][r] != LEVELFILE_NEUTRAL; };
    int hanging[LEVELFILE_MAX_COLUMNS][LEVELFILE_ROWS] = {};
    // Bubbles joined to row 0 through other bubbles; any bubble left unmarked is floating.
    Flood(level, 0, bubble, hanging);
    int reachable[LEVELFILE_MAX_COLUMNS][LEVELFILE_ROWS] = {};
    // Flooded from the bottom row through empty and coloured cells alike, as a shot rises from
    // below and only neutral bubbles stop it.
    Flood(level, LEVELFILE_ROWS - 1, open, reachable);
    int seen[LEVELFILE_COLOURS] = {};
    for (int r = 0; r < LEVELFILE_ROWS; r++) {
        for (int c = 0; c < levelfile_RowCells(level->columns, r); c++) {
            int value = level->cells[c][r];
            if (value == LEVELFILE_EMPTY) {
                continue;
            }
            check->bubbles++;
            check->last_row += (r == LEVELFILE_ROWS - 1);
            if (!hanging[c][r]) {
                // The post-increment records only the first floating bubble in row order.
                if (check->floating++ == 0) {
                    check->float_column = c;
                    check->float_row = r;
                }
            }
            // Neutral bubbles count among bubbles and floating ones but never as coloured or
            // walled in.
            if (value == LEVELFILE_NEUTRAL) {
                continue;
            }
            check->coloured++;
            seen[value] = 1;
            if (!reachable[c][r] && check->walled_in++ == 0) {
                check->walled_colour = value;
            }
        }
    }
    for (int s : seen) {
        check->colours += s;
    }
}

int leveledit_Playable(const LevelCheck* check)
{
    // A level of neutral bubbles only fails because coloured is 0; the bubble and colour counts
    // themselves decide nothing.
    return check->coloured > 0 && check->floating == 0 && check->walled_in == 0 && check->last_row == 0;
}

// ---- The file ----

int leveledit_Format(const LevelFileData* level, int par, char* text, size_t size)
{
    size_t length = 0;
    // Length keeps growing past the buffer, so the full text length is known even when it does not
    // fit, and bytes are written only while a terminator still has room.
    auto put = [&](char byte) {
        if (length + 1 < size) {
            text[length] = byte;
        }
        length++;
    };
    put(level->long_field ? static_cast<char>(LEVELFILE_LONG_LAYOUT)
                          : static_cast<char>(LEVELFILE_SHORT_LAYOUT));
    if (level->name[0] != '\0') {
        put(' ');
        for (const char* c = level->name; *c != '\0'; c++) {
            put(static_cast<unsigned char>(*c) >= ' ' ? *c : ' ');
        }
    }
    put('\n');
    // Rows ends one past the last row that holds a bubble, so trailing empty rows are not written;
    // an empty level writes only the first line and the end byte.
    int rows = 0;
    for (int r = 0; r < LEVELFILE_ROWS; r++) {
        for (int c = 0; c < levelfile_RowCells(level->columns, r); c++) {
            if (level->cells[c][r] != LEVELFILE_EMPTY) {
                rows = r + 1;
            }
        }
    }
    for (int r = 0; r < rows; r++) {
        // The leading space shifts odd rows by half a cell, as the grid lays them out.
        if (r % 2) {
            put(' ');
        }
        for (int c = 0; c < levelfile_RowCells(level->columns, r); c++) {
            if (c > 0) {
                put(' ');
            }
            int value = level->cells[c][r];
            put(value == LEVELFILE_EMPTY ? static_cast<char>(LEVELFILE_HOLE)
                                         : static_cast<char>('0' + value));
        }
        put('\n');
    }
    put(static_cast<char>(LEVELFILE_GRID_END));
    put('\n');
    if (par > 0 && par <= LEVELFILE_PAR_MAX) {
        char line[32];
        int n = snprintf(line, sizeof line, "%s%d\n", LEVELEDIT_PAR_KEY, par);
        for (int i = 0; i < n; i++) {
            put(line[i]);
        }
    }
    // On overflow the text is left empty rather than cut, and -1 is returned.
    if (length + 1 > size) {
        if (size > 0) {
            text[0] = '\0';
        }
        return -1;
    }
    text[length] = '\0';
    return static_cast<int>(length);
}

void leveledit_FileName(const char* level_name, char* file_name, size_t size)
{
    // Five bytes are kept back for ".txt" and the terminator, which leaves 44 - 5 = 39 for the
    // stem.
    constexpr size_t STEM_MAX = LEVELEDIT_FILE_NAME_SIZE - 5;
    char stem[STEM_MAX + 1];
    size_t length = 0;
    int dash = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(level_name); *c != '\0'; c++) {
        int keep = (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9');
        int upper = (*c >= 'A' && *c <= 'Z');
        if (!keep && !upper) {
            // A dash is only pending after a kept byte, so no name starts with '-'. A pending dash
            // is written only before the next kept byte, so none ends with one.
            dash = (length > 0);
            continue;
        }
        // Stops before a byte that would not fit together with its dash. For example, "Coral
        // Reef!" gives "coral-reef": the space becomes a dash, and the '!' leaves a pending dash
        // that is never written.
        if (length + dash + 1 > STEM_MAX) {
            break;
        }
        if (dash) {
            stem[length++] = '-';
            dash = 0;
        }
        stem[length++] = static_cast<char>(upper ? *c - 'A' + 'a' : *c);
    }
    stem[length] = '\0';
    // A name with no kept byte becomes "level.txt"; snprintf cuts the result to size.
    snprintf(file_name, size, "%s%s", length > 0 ? stem : "level", LEVELEDIT_FILE_SUFFIX);
}
