// The level-file reader and the level checker built on it; see levelfile.h.
#include "board/levelfile.h"

#include <dirent.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

void levelfile_Start(LevelReader* reader)
{
    *reader = LevelReader{};
    reader->state = LEVELFILE_AT_LAYOUT;
    reader->columns = LEVELFILE_SHORT_COLUMNS;
    reader->line = 1;
    reader->error = LEVELFILE_NO_ERROR;
}

int levelfile_RowCells(int columns, int row)
{
    return columns - row % 2;
}

static int Fail(LevelReader* reader, int error, int byte)
{
    reader->state = LEVELFILE_DONE;
    reader->error = error;
    reader->error_byte = byte;
    reader->error_line = reader->line;
    return LEVELFILE_ERROR;
}

static int IsCellByte(int byte)
{
    return (byte >= '0' && byte <= '0' + LEVELFILE_NEUTRAL) || byte == LEVELFILE_HOLE;
}

// A cell byte in the grid: refused beyond the last row or the end of its row, so that no file can
// reach outside the grid.
static int FeedCell(LevelReader* reader, int byte)
{
    if (reader->row >= LEVELFILE_ROWS) {
        return Fail(reader, LEVELFILE_TOO_MANY_ROWS, byte);
    }
    if (reader->column >= levelfile_RowCells(reader->columns, reader->row)) {
        return Fail(reader, LEVELFILE_ROW_TOO_LONG, byte);
    }
    int column = reader->column;
    reader->column++;
    if (byte == LEVELFILE_HOLE) {
        return LEVELFILE_MORE;
    }
    reader->cell_column = column;
    reader->cell_row = reader->row;
    reader->cell_value = byte - '0';
    return LEVELFILE_CELL;
}

// A byte of the first line after the layout byte: a piece of the level's name. Control bytes (a zero
// byte, a carriage return) are dropped, so the name is always a plain string; spaces before the name are
// dropped and spaces after it are counted and only written when a later byte follows them. A name too
// long for the buffer ends at the last byte that fits together with the spaces before it.
static void FeedName(LevelReader* reader, int byte)
{
    if (byte < LEVELFILE_INDENT || reader->name_full) {
        return;
    }
    if (byte == LEVELFILE_INDENT) {
        reader->name_spaces += (reader->name_length > 0);
        return;
    }
    if (reader->name_length + reader->name_spaces + 1 > LEVELFILE_NAME_SIZE - 1) {
        reader->name_full = 1;
        return;
    }
    for (; reader->name_spaces > 0; reader->name_spaces--) {
        reader->name[reader->name_length++] = LEVELFILE_INDENT;
    }
    reader->name[reader->name_length++] = static_cast<char>(byte);
}

static int FeedGrid(LevelReader* reader, int byte)
{
    if (IsCellByte(byte)) {
        return FeedCell(reader, byte);
    }
    switch (byte) {
    case LEVELFILE_INDENT:
        return LEVELFILE_MORE;
    case LEVELFILE_NEW_ROW:
        // The line feed ending the last row is allowed (the 'F' follows on the next line); one more is not.
        if (reader->row >= LEVELFILE_ROWS) {
            return Fail(reader, LEVELFILE_TOO_MANY_ROWS, byte);
        }
        reader->row++;
        reader->column = 0;
        reader->line++;
        return LEVELFILE_MORE;
    case LEVELFILE_GRID_END:
        reader->state = LEVELFILE_DONE;
        return LEVELFILE_END;
    default:
        return Fail(reader, LEVELFILE_UNEXPECTED_BYTE, byte);
    }
}

int levelfile_Feed(LevelReader* reader, int byte)
{
    switch (reader->state) {
    case LEVELFILE_AT_LAYOUT:
        // Any byte chooses a layout, even the end of an empty file (which then fails in the first line);
        // the layout byte itself never ends the first line, even when it is a line feed.
        reader->long_field = (byte == LEVELFILE_LONG_LAYOUT);
        reader->columns = reader->long_field ? LEVELFILE_LONG_COLUMNS : LEVELFILE_SHORT_COLUMNS;
        reader->state = LEVELFILE_IN_FIRST_LINE;
        if (byte == LEVELFILE_NEW_ROW) {
            reader->line++;
        }
        return LEVELFILE_LAYOUT;
    case LEVELFILE_IN_FIRST_LINE:
        if (byte == LEVELFILE_END_OF_FILE) {
            return Fail(reader, LEVELFILE_FIRST_LINE_OPEN, byte);
        }
        if (byte == LEVELFILE_NEW_ROW) {
            reader->line++;
            reader->grid_line = reader->line;
            reader->state = LEVELFILE_IN_GRID;
        } else {
            FeedName(reader, byte);
        }
        return LEVELFILE_MORE;
    case LEVELFILE_IN_GRID:
        return FeedGrid(reader, byte);
    default:
        return reader->error != LEVELFILE_NO_ERROR ? LEVELFILE_ERROR : LEVELFILE_END;
    }
}

static void StartData(LevelFileData* data)
{
    *data = LevelFileData{};
    for (int c = 0; c < LEVELFILE_MAX_COLUMNS; c++) {
        for (int r = 0; r < LEVELFILE_ROWS; r++) {
            data->cells[c][r] = LEVELFILE_EMPTY;
        }
    }
    data->columns = LEVELFILE_SHORT_COLUMNS;
    data->error = LEVELFILE_NO_ERROR;
}

// Feeds one byte into the reader and records its outcome in data; returns 1 once the level is complete
// or has failed.
static int Absorb(LevelReader* reader, LevelFileData* data, int byte)
{
    switch (levelfile_Feed(reader, byte)) {
    case LEVELFILE_LAYOUT:
        data->long_field = reader->long_field;
        data->columns = reader->columns;
        data->layout_byte = byte;
        return 0;
    case LEVELFILE_CELL:
        data->cells[reader->cell_column][reader->cell_row] = reader->cell_value;
        return 0;
    case LEVELFILE_END:
        data->grid_line = reader->grid_line;
        data->end_line = reader->line;
        memcpy(data->name, reader->name, sizeof data->name);
        return 1;
    case LEVELFILE_ERROR:
        data->grid_line = reader->grid_line;
        memcpy(data->name, reader->name, sizeof data->name);
        data->error = reader->error;
        data->error_byte = reader->error_byte;
        data->error_line = reader->error_line;
        return 1;
    default:
        return 0;
    }
}

int levelfile_ParsePar(const unsigned char* bytes, size_t size)
{
    static const char KEY[] = "PAR ";
    const size_t key_length = sizeof KEY - 1;
    size_t at = 0;
    if (at < size && bytes[at] == LEVELFILE_NEW_ROW) {
        at++;
    }
    if (size - at < key_length || memcmp(bytes + at, KEY, key_length) != 0) {
        return 0;
    }
    at += key_length;
    int par = 0;
    const size_t first_digit = at;
    for (; at < size && bytes[at] >= '0' && bytes[at] <= '9'; at++) {
        par = par * 10 + (bytes[at] - '0');
        if (par > LEVELFILE_PAR_MAX) {
            return 0;
        }
    }
    const int ended = at == size || bytes[at] == LEVELFILE_NEW_ROW;
    if (!ended || at == first_digit || bytes[first_digit] == '0') {
        return 0;
    }
    return par;
}

int levelfile_ReadBuffer(const unsigned char* bytes, size_t size, LevelFileData* data)
{
    LevelReader reader;
    levelfile_Start(&reader);
    StartData(data);
    for (size_t i = 0; i < size; i++) {
        if (Absorb(&reader, data, bytes[i])) {
            if (data->error == LEVELFILE_NO_ERROR) {
                const size_t rest = size - i - 1;
                data->par = levelfile_ParsePar(bytes + i + 1,
                                               rest < LEVELFILE_TRAILER_MAX ? rest : LEVELFILE_TRAILER_MAX);
            }
            return data->error;
        }
    }
    while (!Absorb(&reader, data, LEVELFILE_END_OF_FILE)) {
    }
    return data->error;
}

int levelfile_ReadStream(FILE* stream, LevelFileData* data)
{
    LevelReader reader;
    levelfile_Start(&reader);
    StartData(data);
    while (!Absorb(&reader, data, fgetc(stream))) {
    }
    if (data->error == LEVELFILE_NO_ERROR) {
        unsigned char trailer[LEVELFILE_TRAILER_MAX];
        data->par = levelfile_ParsePar(trailer, fread(trailer, 1, sizeof trailer, stream));
    }
    return data->error;
}

const char* levelfile_ErrorText(int error)
{
    switch (error) {
    case LEVELFILE_NO_ERROR:
        return "no error";
    case LEVELFILE_UNEXPECTED_BYTE:
        return "unexpected byte";
    case LEVELFILE_FIRST_LINE_OPEN:
        return "the first line never ends";
    case LEVELFILE_ROW_TOO_LONG:
        return "more cells than the row holds";
    case LEVELFILE_TOO_MANY_ROWS:
        return "more rows than the grid holds";
    default:
        return "unknown error";
    }
}

// ---- The level checker ----

static void ReportFormatError(const LevelFileData* data, const char* path, FILE* report)
{
    fprintf(report, "%s:%d: %s", path, data->error_line, levelfile_ErrorText(data->error));
    if (data->error_byte == LEVELFILE_END_OF_FILE) {
        fprintf(report, " (end of file)");
    } else if (data->error_byte == '\r') {
        fprintf(report, " (carriage return: Windows line ends)");
    } else if (data->error_byte > ' ' && data->error_byte < 127) {
        fprintf(report, " ('%c', code %d)", data->error_byte, data->error_byte);
    } else {
        fprintf(report, " (code %d)", data->error_byte);
    }
    if (data->error == LEVELFILE_ROW_TOO_LONG) {
        int row = data->error_line - data->grid_line;
        fprintf(report, ": row %d holds %d cells", row, levelfile_RowCells(data->columns, row));
    } else if (data->error == LEVELFILE_TOO_MANY_ROWS) {
        fprintf(report, ": the grid holds %d rows", LEVELFILE_ROWS);
    }
    fprintf(report, "\n");
}

static int IsInside(const LevelFileData* data, int column, int row)
{
    return column >= 0 && row >= 0 && row < LEVELFILE_ROWS && column < levelfile_RowCells(data->columns, row);
}

static int IsBubble(const LevelFileData* data, int column, int row)
{
    return IsInside(data, column, row) && data->cells[column][row] != LEVELFILE_EMPTY;
}

// What a shot can pass or clear on its way: anything but a neutral bubble.
static int IsOpenToShots(const LevelFileData* data, int column, int row)
{
    return IsInside(data, column, row) && data->cells[column][row] != LEVELFILE_NEUTRAL;
}

typedef int (*CellTest)(const LevelFileData* data, int column, int row);

// Marks every cell that passes the test and is reached from the start row through neighbouring cells
// that pass it, with the game's neighbour rules (the field of a level starts with row 0 unshifted).
static void Flood(const LevelFileData* data, int start_row, CellTest test,
                  int marked[LEVELFILE_MAX_COLUMNS][LEVELFILE_ROWS])
{
    struct Cell {
        int column, row;
    };
    Cell stack[LEVELFILE_MAX_COLUMNS * LEVELFILE_ROWS]; // each cell is pushed at most once
    int count = 0;
    for (int c = 0; c < levelfile_RowCells(data->columns, start_row); c++) {
        if (test(data, c, start_row)) {
            marked[c][start_row] = 1;
            stack[count++] = {c, start_row};
        }
    }
    while (count > 0) {
        Cell cell = stack[--count];
        int o = cell.row % 2;
        const Cell neighbours[6] = {
            {cell.column + o - 1, cell.row - 1}, {cell.column + o, cell.row - 1},
            {cell.column - 1, cell.row},         {cell.column + 1, cell.row},
            {cell.column + o - 1, cell.row + 1}, {cell.column + o, cell.row + 1},
        };
        for (const Cell& n : neighbours) {
            if (test(data, n.column, n.row) && !marked[n.column][n.row]) {
                marked[n.column][n.row] = 1;
                stack[count++] = n;
            }
        }
    }
}

int levelfile_CheckLevel(const LevelFileData* data, const char* path, FILE* report)
{
    if (data->error != LEVELFILE_NO_ERROR) {
        ReportFormatError(data, path, report);
        return 1;
    }
    int faults = 0;
    if (data->layout_byte != LEVELFILE_LONG_LAYOUT && data->layout_byte != LEVELFILE_SHORT_LAYOUT) {
        fprintf(report, "%s:1: the first byte should be 'L' (long field) or 'S' (short field), not code %d\n",
                path, data->layout_byte);
        faults++;
    }

    int hanging[LEVELFILE_MAX_COLUMNS][LEVELFILE_ROWS] = {};
    Flood(data, 0, IsBubble, hanging);
    int reachable[LEVELFILE_MAX_COLUMNS][LEVELFILE_ROWS] = {};
    Flood(data, LEVELFILE_ROWS - 1, IsOpenToShots, reachable);
    int coloured = 0;
    for (int r = 0; r < LEVELFILE_ROWS; r++) {
        int line = data->grid_line + r;
        int too_deep = 0;
        for (int c = 0; c < levelfile_RowCells(data->columns, r); c++) {
            if (!IsBubble(data, c, r)) {
                continue;
            }
            if (data->cells[c][r] < LEVELFILE_COLOURS) {
                coloured++;
            }
            if (!hanging[c][r]) {
                fprintf(report, "%s:%d: the bubble in column %d of row %d does not hang from row 0\n", path,
                        line, c, r);
                faults++;
            } else if (data->cells[c][r] != LEVELFILE_NEUTRAL && !reachable[c][r]) {
                fprintf(report, "%s:%d: the bubble in column %d of row %d is walled in by neutral bubbles\n",
                        path, line, c, r);
                faults++;
            }
            too_deep |= (r > LEVELFILE_DEEPEST_ROW);
        }
        if (too_deep) {
            fprintf(report, "%s:%d: bubbles in row %d: nothing may start below row %d\n", path, line, r,
                    LEVELFILE_DEEPEST_ROW);
            faults++;
        }
    }
    if (coloured == 0) {
        fprintf(report, "%s:%d: no coloured bubble: the level would be cleared before the first shot\n", path,
                data->end_line);
        faults++;
    }
    return faults;
}

static int MakePath(char* path, const char* directory, int number)
{
    int length = snprintf(path, LEVELFILE_PATH_SIZE, "%s/level%d.txt", directory, number);
    return length > 0 && length < LEVELFILE_PATH_SIZE;
}

// The number of a file named level<n>.txt, written as the game writes it (no sign, no leading zero);
// 0 for any other name.
static int LevelNumberOfName(const char* name)
{
    if (strncmp(name, "level", 5) != 0 || name[5] < '1' || name[5] > '9') {
        return 0;
    }
    char* end = nullptr;
    long number = strtol(name + 5, &end, 10);
    if (strcmp(end, ".txt") != 0 || number > LEVELFILE_MAX_LEVEL) {
        return 0;
    }
    return static_cast<int>(number);
}

// Reports level files that the game never reaches because a number before them is missing.
static int CheckGaps(const char* directory, int level_count, FILE* report)
{
    DIR* listing = opendir(directory);
    if (listing == nullptr) {
        fprintf(report, "%s: cannot list the directory: %s\n", directory, strerror(errno));
        return 1;
    }
    int faults = 0;
    for (dirent* entry = readdir(listing); entry != nullptr; entry = readdir(listing)) {
        int number = LevelNumberOfName(entry->d_name);
        if (number > level_count + 1) {
            fprintf(report, "%s/%s: never played: level%d.txt is missing\n", directory, entry->d_name,
                    level_count + 1);
            faults++;
        }
    }
    closedir(listing);
    return faults;
}

int levelfile_CheckSet(const char* directory, FILE* report, int* level_count)
{
    *level_count = 0;
    int faults = 0;
    char path[LEVELFILE_PATH_SIZE];
    for (int number = 1; number <= LEVELFILE_MAX_LEVEL; number++) {
        if (!MakePath(path, directory, number)) {
            fprintf(report, "%s: directory name too long\n", directory);
            return faults + 1;
        }
        FILE* file = fopen(path, "r");
        if (file == nullptr) {
            if (number == 1) {
                fprintf(report, "%s: cannot open: %s\n", path, strerror(errno));
                faults++;
            }
            break;
        }
        LevelFileData data;
        levelfile_ReadStream(file, &data);
        fclose(file);
        faults += levelfile_CheckLevel(&data, path, report);
        *level_count = number;
    }
    return faults + CheckGaps(directory, *level_count, report);
}
