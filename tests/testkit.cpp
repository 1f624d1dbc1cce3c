// Shared test helpers; see testkit.h.
#include "testkit.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "base/timer.h"
#include "base/utils.h"
#include "battle/match.h"
#include "board/flight.h"
#include "board/landing.h"
#include "display/chargement.h"
#include "display/display.h"
#include "effects/pix.h"
#include "input/padread.h"
#include "net/netgame.h"

void testkit_StartDisplay()
{
    // One static flag for the whole test program: every call after the first returns here at once,
    // whatever the first call's start-up steps achieved.
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    // The last argument 0 keeps any driver already named in the environment; only an unset
    // variable becomes SDL's dummy driver, so video and sound open with no screen or sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    display_InitSDL();
    padread_OpenPads(0);
    LoadAllSurfaces();
    display_SetTemplateSizes();
    pix_InitAnimPix();
}

void testkit_UseDeathTestStyle()
{
#ifdef ZORBIX_TEST_EMULATED
    // GTEST_FLAG_SET changes the style for every later death test in this program, not only the
    // next one.
    GTEST_FLAG_SET(death_test_style, "fast");
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
}

// Only the counts are reset: the helpers below read a queue only up to the count their caller
// passes, so older records past it are not seen.
void testkit_ClearQueues()
{
    fill_count = 0;
    back_fill_count = 0;
    // The count kept since the last mark goes back to zero too, so a mark taken in one test does
    // not carry into the next.
    fill_added_since_mark = 0;
}

// Example: "01\n 2-\n" puts 0 and 1 in columns 0 and 1 of row 0, then skips the space and puts 2
// in column 0 of row 1, with column 1 left empty. Characters beyond GRID_ROWS rows or GRID_COLUMNS
// columns are dropped. Column limits come from GRID_COLUMNS, not from field_RowCells.
void testkit_SetGrid(PlayerField* field, const char* rows)
{
    ClearGrid(field);
    ClearColourCounts(field);
    int column = 0;
    int row = 0;
    for (const char* p = rows; *p != '\0'; p++) {
        char c = *p;
        if (c == '\n') {
            // A line that held no cell does not start a new row, so a text that opens with a
            // newline, as a raw string usually does, still fills row 0 first.
            if (column > 0) {
                row++;
            }
            column = 0;
        } else if (c == ' ') {
            continue;
        } else if (row < GRID_ROWS && column < GRID_COLUMNS) {
            // '-' stores CELL_EMPTY; any other character is stored as its distance from '0', so
            // '3' stores 3.
            field->grid[column][row] = (c == '-') ? CELL_EMPTY : c - '0';
            column++;
        }
    }
    // ClearColourCounts started every count at zero. Every grid cell is then counted, not only
    // those the text wrote, and only values from 0 to COLOUR_COUNT - 1 add to a count.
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
    // The scan runs over all GRID_COLUMNS, so a bubble stored past a row's cell count still
    // lengthens the text. Empty rows at the bottom are left out, but empty rows above the last
    // bubble are written as dashes. An empty grid gives "".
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
        // This is the same one-space indent that testkit_SetGrid skips, so the text can be fed
        // back into it.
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

// The memset clears every member, pointers included, so a field_background set earlier is null
// afterwards.
void testkit_ResetField(PlayerField* field, int field_left)
{
    std::memset(field, 0, sizeof *field);
    // column_count and field_width are shared by both fields, so the last field reset sets them
    // for both.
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
    field->mascot.pix_shown_state = -1;
    // This call is needed after the memset: a zeroed cell holds 0, which these helpers treat as a
    // colour, so every cell would otherwise read as a bubble of colour 0. colour_count keeps the
    // zeros the memset gave it.
    ClearGrid(field);
}

void testkit_UseStandInPictures()
{
    // Sizes in screen pixels, as the loader would store them (half the logical size).
    static SDL_Surface bubbles[BUBBLE_SHEET_COUNT];
    static SDL_Surface pointer;
    static SDL_Surface ceiling;
    static SDL_Surface ceiling_long;
    static SDL_Surface background1;
    static SDL_Surface background2;
    // Only an empty slot is filled. The static blank keeps the null pixels and format that
    // zero-initialisation gave it and only gets a size, so its address and size are all it offers.
    auto stand_in = [](SDL_Surface** slot, SDL_Surface* blank, int w, int h) {
        if (*slot == nullptr) {
            blank->w = w;
            blank->h = h;
            *slot = blank;
        }
    };
    for (int k = 0; k < BUBBLE_SHEET_COUNT; k++) {
        stand_in(&bubble_sheets[k], &bubbles[k], 18 * 16, 16);
    }
    stand_in(&rond_angle, &pointer, 8, 8);
    stand_in(&offset_court, &ceiling, 128, 12);
    stand_in(&offset_long, &ceiling_long, 272, 12);
    stand_in(&player1_field.field_background, &background1, 138, 215);
    stand_in(&player2_field.field_background, &background2, 138, 215);
    rond_angle_full_rect = {0, 0, static_cast<Uint16>(2 * rond_angle->w),
                            static_cast<Uint16>(2 * rond_angle->h)};
    rond_angle_pos_rect.w = rond_angle_full_rect.w;
    rond_angle_pos_rect.h = rond_angle_full_rect.h;
    battle_offset_record.surface = offset_court;
    battle_offset_record.src = {0, 0, static_cast<Uint16>(2 * offset_court->w),
                                static_cast<Uint16>(2 * offset_court->h)};
    battle_offset_record.dst = battle_offset_record.src;
    battle_offset_src_rect = {5, 0, battle_offset_record.src.w, battle_offset_record.src.h};
    battle_offset_dst_rect = {0, 0, battle_offset_record.src.w, battle_offset_record.src.h};
}

std::string testkit_PictureName(const SDL_Surface* picture)
{
    for (int k = 0; k < BUBBLE_SHEET_COUNT; k++) {
        // The null test keeps a missing picture from matching an unloaded, null sheet slot and
        // being named a bubble; it is named "none" below. Later tests run only with a non-null
        // picture, so an unloaded pointer or ceiling slot never matches either.
        if (picture != nullptr && picture == bubble_sheets[k]) {
            return "bubble" + std::to_string(k);
        }
    }
    if (picture == nullptr) {
        return "none";
    }
    if (picture == rond_angle) {
        return "pointer";
    }
    if (picture == offset_court) {
        return "ceiling";
    }
    if (picture == offset_long) {
        return "ceiling_long";
    }
    if (picture == player1_field.field_background) {
        return "background1";
    }
    if (picture == player2_field.field_background) {
        return "background2";
    }
    return "picture";
}

// Only the source x and y are written, not its width and height, so two records that differ only
// in source size give the same line.
std::string testkit_QueueText(const FillRecord* queue, int count)
{
    std::string text;
    for (int k = 0; k < count; k++) {
        const FillRecord& record = queue[k];
        text += testkit_PictureName(record.surface) + " " + std::to_string(record.dst.x) + "," +
                std::to_string(record.dst.y) + " " + std::to_string(record.dst.w) + "x" +
                std::to_string(record.dst.h) + " from " + std::to_string(record.src.x) + "," +
                std::to_string(record.src.y) + "\n";
    }
    return text;
}

std::string testkit_QueuedCells(const PlayerField* field, const FillRecord* queue, int count,
                                const SDL_Surface* picture)
{
    std::string text;
    for (int k = 0; k < count; k++) {
        // With no picture given, every record is considered.
        if (picture != nullptr && queue[k].surface != picture) {
            continue;
        }
        for (int r = 0; r < GRID_ROWS; r++) {
            for (int c = 0; c < field_RowCells(field, r); c++) {
                // Each record is tested against every cell of every row. The cells a record
                // matches are added in row order, then column order, within the queue's order. A
                // record drawn at cell 3 of row 1 adds "3,1".
                if (queue[k].dst.x == field_CellX(field, c, r) && queue[k].dst.y == field_CellY(field, r)) {
                    text += (text.empty() ? "" : " ") + std::to_string(c) + "," + std::to_string(r);
                }
            }
        }
    }
    return text;
}

void testkit_ResetRules(int mode, int32_t seed)
{
    // Player 2 is reset first and its side changed afterwards, because testkit_ResetField always
    // sets side 1.
    testkit_ResetField(&player2_field, 344);
    player2_field.side = 2;
    testkit_ResetField(&player1_field, 40);
    testkit_UseStandInPictures();
    testkit_ClearQueues();
    transparent_cell_count = 0;
    game_mode = mode;
    random_seed = seed;
    frame_scale = 1.0;
    timer_UseControlledClock(1000);
    net_sent_penalty = 0;
}
