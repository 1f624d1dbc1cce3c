// Shared test helpers; see testkit.h.
#include "testkit.h"

#include <cstdlib>
#include <cstring>

#include "board/flight.h"
#include "display/chargement.h"
#include "display/display.h"
#include "effects/pix.h"

void testkit_StartDisplay()
{
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    display_InitSDL();
    LoadAllSurfaces();
    display_SetTemplateSizes();
    pix_InitAnimPix();
}

void testkit_ClearQueues()
{
    fill_count = 0;
    back_fill_count = 0;
    fill_added_since_mark = 0;
}

void testkit_SetGrid(PlayerField* field, const char* rows)
{
    ClearGrid(field);
    ClearColourCounts(field);
    int column = 0;
    int row = 0;
    for (const char* p = rows; *p != '\0'; p++) {
        char c = *p;
        if (c == '\n') {
            if (column > 0) {
                row++;
            }
            column = 0;
        } else if (c == ' ') {
            continue;
        } else if (row < GRID_ROWS && column < GRID_COLUMNS) {
            field->grid[column][row] = (c == '-') ? CELL_EMPTY : c - '0';
            column++;
        }
    }
    for (int c = 0; c < GRID_COLUMNS; c++) {
        for (int r = 0; r < GRID_ROWS; r++) {
            int value = field->grid[c][r];
            if (value >= 0 && value < COLOUR_COUNT) {
                field->colour_count[value]++;
            }
        }
    }
}

std::string testkit_GridText(const PlayerField* field)
{
    int last_row = -1;
    for (int r = 0; r < GRID_ROWS; r++) {
        for (int c = 0; c < GRID_COLUMNS; c++) {
            if (field->grid[c][r] != CELL_EMPTY) {
                last_row = r;
            }
        }
    }
    std::string text;
    for (int r = 0; r <= last_row; r++) {
        if (field_RowOdd(field, r)) {
            text += ' ';
        }
        for (int c = 0; c < field_RowCells(field, r); c++) {
            int value = field->grid[c][r];
            text += (value == CELL_EMPTY) ? '-' : static_cast<char>('0' + value);
        }
        text += '\n';
    }
    return text;
}

void testkit_ResetField(PlayerField* field, int field_left)
{
    std::memset(field, 0, sizeof *field);
    column_count = SHORT_COLUMNS;
    field_width = SHORT_COLUMNS * CELL_WIDTH;
    field->field_left = field_left;
    field->field_right = field_left + field_width - 1;
    field->field_top = FIELD_TOP_START;
    // As the duel layout sets it: twice the short play-area picture's height, plus 29.
    field->field_bottom = 2 * (bg_playable_1p_court != nullptr ? bg_playable_1p_court->h : 220) + 29;
    field->angle = 90.0;
    field->turn_start_angle = 90.0;
    field->shot_speed = SHOT_SPEED;
    field->shot_x = field_left + field_width / 2 - 16;
    field->shot_y = LOADED_SHOT_Y;
    field->prev_shot_x = field->shot_x;
    field->prev_shot_y = field->shot_y;
    field->side = 1;
    field->pix_shown_state = -1;
    ClearGrid(field);
}
