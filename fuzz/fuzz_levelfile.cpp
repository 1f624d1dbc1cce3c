// libFuzzer target for the level-file reader: any bytes must give a clean result, every bubble must fall
// inside its row and the grid, the level's name must stay a terminated string without its outer spaces,
// and reading from memory and from a stream must agree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/levelfile.h"

static void CheckName(const char* name, int length)
{
    if (length < 0 || length >= LEVELFILE_NAME_SIZE || strlen(name) != static_cast<size_t>(length)) {
        abort();
    }
    if (length > 0 && (name[0] == ' ' || name[length - 1] == ' ')) {
        abort();
    }
}

// Feeds the bytes as the game does and checks every bubble the reader hands out before it could be
// written into a grid.
static void FeedLikeTheGame(const uint8_t* bytes, size_t size)
{
    LevelReader reader;
    levelfile_Start(&reader);
    size_t next = 0;
    int event = LEVELFILE_MORE;
    // Each byte advances the reader, and the end of the file ends any state within a few bytes.
    for (size_t fed = 0; event != LEVELFILE_END && event != LEVELFILE_ERROR; fed++) {
        if (fed > size + 4) {
            abort(); // the reader never finishes
        }
        int byte = next < size ? bytes[next++] : LEVELFILE_END_OF_FILE;
        event = levelfile_Feed(&reader, byte);
        if (event == LEVELFILE_CELL) {
            if (reader.cell_row < 0 || reader.cell_row >= LEVELFILE_ROWS || reader.cell_column < 0 ||
                reader.cell_column >= levelfile_RowCells(reader.columns, reader.cell_row) ||
                reader.cell_value < 0 || reader.cell_value > LEVELFILE_NEUTRAL) {
                abort();
            }
        }
    }
    if ((event == LEVELFILE_ERROR) != (reader.error != LEVELFILE_NO_ERROR)) {
        abort();
    }
    CheckName(reader.name, reader.name_length);
}

static void CheckCells(const LevelFileData* data)
{
    for (int c = 0; c < LEVELFILE_MAX_COLUMNS; c++) {
        for (int r = 0; r < LEVELFILE_ROWS; r++) {
            int value = data->cells[c][r];
            int inside = c < levelfile_RowCells(data->columns, r);
            if (value < LEVELFILE_EMPTY || value > LEVELFILE_NEUTRAL ||
                (!inside && value != LEVELFILE_EMPTY)) {
                abort();
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static FILE* sink = fopen("/dev/null", "w");
    FeedLikeTheGame(bytes, size);

    LevelFileData from_buffer;
    levelfile_ReadBuffer(bytes, size, &from_buffer);
    CheckCells(&from_buffer);
    if (from_buffer.par < 0 || from_buffer.par > LEVELFILE_PAR_MAX ||
        (from_buffer.error != LEVELFILE_NO_ERROR && from_buffer.par != 0)) {
        abort();
    }
    levelfile_CheckLevel(&from_buffer, "fuzz", sink);

    if (size > 0) {
        FILE* stream = fmemopen(const_cast<uint8_t*>(bytes), size, "r");
        if (stream != nullptr) {
            LevelFileData from_stream;
            levelfile_ReadStream(stream, &from_stream);
            fclose(stream);
            if (memcmp(&from_buffer, &from_stream, sizeof from_buffer) != 0) {
                abort();
            }
        }
    }
    return 0;
}
