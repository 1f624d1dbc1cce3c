// What comes after every landing: ceiling drops, pushed rows, penalty volleys, the lost test, the
// reload of the launcher and the choice of the next colour.
#include "board/reload.h"

#include <cmath>
#include <cstdio>

#include "base/gamemode.h"
#include "base/timer.h"
#include "base/utils.h"
#include "board/drawing.h"
#include "board/launcher.h"
#include "display/chargement.h"
#include "display/display.h"
#include "sound/sound.h"

// Top of the background piece that covers the ceiling bar's previous place, before the rows dropped.
constexpr int OLD_CEILING_PATCH_Y = 30;

// Size of a picture in screen pixels; a picture that is not loaded (headless tools) has none.
// The play-area background's frame is two screen pixels high at its top: the inside of the field starts
// on the screen row below (logical 38 and 39).
constexpr int FIELD_FRAME_INSIDE_Y = FIELD_BACKGROUND_Y + 3;

static int PictureWidth(const SDL_Surface* picture)
{
    return picture != nullptr ? picture->w : 0;
}

static int PictureHeight(const SDL_Surface* picture)
{
    return picture != nullptr ? picture->h : 0;
}

static int RowIsEmpty(const PlayerField* field, int row)
{
    for (int c = 0; c < field_RowCells(field, row); c++) {
        if (field->grid[c][row] != CELL_EMPTY) {
            return 0;
        }
    }
    return 1;
}

int reload_Depth(const PlayerField* field)
{
    for (int r = 0; r < GRID_ROWS; r++) {
        if (RowIsEmpty(field, r)) {
            return r - 1 + field->ceiling_drops;
        }
    }
    return DEPTH_FULL;
}

int reload_DangerBand(int depth)
{
    // The deepest row of bands 0, 1 and 2; anything lower is band 3.
    static const int band_limits[] = {3, 6, 9};
    int band = 0;
    for (int limit : band_limits) {
        if (depth <= limit) {
            return band;
        }
        band++;
    }
    return band;
}

// Called by ReloadLauncher, and by InitOneBattle before the first reload of a battle.
void NextColour(PlayerField* field)
{
    int present[COLOUR_COUNT];
    int present_count = 0;
    for (int k = 0; k < COLOUR_COUNT; k++) {
        if (field->colour_count[k] != 0) {
            present[present_count] = k;
            present_count++;
        }
    }
    if (present_count == 0) {
        field->cleared = 1;
        return;
    }
    field->next_colour = present[utils_GetRandom() % static_cast<uint32_t>(present_count)];
}

void MakePenaltyVolley(PlayerField* field, int count)
{
    if (count > PENALTY_VOLLEY_MAX) {
        std::puts("probl\xe8me !");
        count = PENALTY_VOLLEY_MAX;
    }
    // All colours first, then all columns: the order of the draws is part of the rule.
    for (int k = 0; k < count; k++) {
        field->penalty_queue[k].colour = static_cast<int>(utils_GetRandom() & (COLOUR_COUNT - 1));
    }
    int used[PENALTY_COLUMNS] = {};
    for (int k = 0; k < count; k++) {
        int free_columns[PENALTY_COLUMNS];
        int free_count = 0;
        for (int c = 0; c < PENALTY_COLUMNS; c++) {
            if (!used[c]) {
                free_columns[free_count] = c;
                free_count++;
            }
        }
        if (free_count == 0) {
            // Cannot happen with at most 7 bubbles; the remaining entries keep their old columns.
            std::puts("probl\xe8me indice eff !");
            break;
        }
        int column = free_columns[utils_GetRandom() % static_cast<uint32_t>(free_count)];
        field->penalty_queue[k].column = column;
        used[column] = 1;
    }
}

// Solo play: every bubble is drawn one row lower and the grid itself does not change; its rows move
// down with field_top.
static void DropCeiling(PlayerField* field)
{
    // Every bubble is drawn again below, so what the landing queued is dropped.
    display_DropFillsSinceMark();
    int last_row = LAST_PLAYABLE_ROW - field->ceiling_drops;
    for (int r = 0; r <= last_row; r++) {
        for (int c = 0; c < field_RowCells(field, r); c++) {
            if (field->grid[c][r] != CELL_EMPTY) {
                drawing_QueueBackgroundPatch(field, field_CellX(field, c, r), field_CellY(field, r),
                                             BUBBLE_SIZE, BUBBLE_SIZE);
            }
        }
    }
    for (int r = 0; r <= last_row; r++) {
        for (int c = 0; c < field_RowCells(field, r); c++) {
            if (field->grid[c][r] != CELL_EMPTY) {
                drawing_QueueBubble(field->grid[c][r], field_CellX(field, c, r),
                                    field_CellY(field, r) + ROW_HEIGHT);
            }
        }
    }

    // Restore the background where the ceiling bar was.
    if (field->ceiling_drops > 0) {
        battle_offset_dst_rect.x = static_cast<Sint16>(field->field_left);
        battle_offset_dst_rect.y =
            static_cast<Sint16>(field->ceiling_drops * ROW_HEIGHT + OLD_CEILING_PATCH_Y);
        battle_offset_src_rect.x = static_cast<Sint16>(
            display_PieceUnder(battle_offset_dst_rect.x, field->field_left - FIELD_BACKGROUND_INSET_X));
        battle_offset_src_rect.y =
            static_cast<Sint16>(display_PieceUnder(battle_offset_dst_rect.y, FIELD_BACKGROUND_Y));
        display_AddFill(field->field_background, &battle_offset_src_rect, &battle_offset_dst_rect);
    }

    field->ceiling_drops++;
    field->shots_since_push = 0;
    field->field_top += ROW_HEIGHT;
    sound_Play(SOUND_ROW, 0, field_MiddleX(field));

    reload_QueueCeilingBand(field);
}

void reload_QueueCeilingBand(const PlayerField* field)
{
    // The bar's bottom edge sits on field_top (measured with the short bar for both fields).
    battle_offset_record.dst.x = static_cast<Sint16>(field->field_left);
    battle_offset_record.dst.y = static_cast<Sint16>(field->ceiling_drops * ROW_HEIGHT -
                                                     2 * PictureHeight(offset_court) + FIELD_TOP_START);
    FillRecord band = battle_offset_record;
    const int cut = FIELD_FRAME_INSIDE_Y - band.dst.y;
    if (cut > 0 && cut < band.src.h) {
        band.src.y = static_cast<Sint16>(band.src.y + cut);
        band.src.h = static_cast<Uint16>(band.src.h - cut);
        band.dst.y = static_cast<Sint16>(FIELD_FRAME_INSIDE_Y);
        band.dst.h = static_cast<Uint16>(band.dst.h - cut);
    }
    display_AddFill(band.surface, &band.src, &band.dst);
}

void reload_ShiftRowsDown(PlayerField* field)
{
    for (int r = 0; r <= LAST_PLAYABLE_ROW; r++) {
        for (int c = 0; c < field_RowCells(field, r); c++) {
            if (field->grid[c][r] != CELL_EMPTY) {
                drawing_QueueBackgroundPatch(field, field_CellX(field, c, r), field_CellY(field, r),
                                             BUBBLE_SIZE, BUBBLE_SIZE);
            }
        }
    }
    for (int r = GRID_ROWS - 2; r >= 0; r--) {
        int cells = field_RowCells(field, r);
        for (int c = 0; c < cells; c++) {
            if (field->grid[c][r] != CELL_EMPTY) {
                field->grid[c][r + 1] = field->grid[c][r];
            }
        }
        for (int c = 0; c < cells; c++) {
            field->grid[c][r] = CELL_EMPTY;
        }
    }
    field->row_parity = (field->row_parity + 1) % 2;
    // The last row keeps what row 12 did not cover, but now one cell shorter or longer: a bubble left
    // in the cell a shortened row no longer has would lie outside the field.
    const int last = GRID_ROWS - 1;
    for (int c = field_RowCells(field, last); c < GRID_COLUMNS; c++) {
        const int value = field->grid[c][last];
        if (value >= 0 && value < COLOUR_COUNT && field->colour_count[value] > 0) {
            field->colour_count[value]--;
        }
        field->grid[c][last] = CELL_EMPTY;
    }
}

void reload_DrawAllCells(const PlayerField* field)
{
    for (int r = 0; r < GRID_ROWS; r++) {
        for (int c = 0; c < field_RowCells(field, r); c++) {
            if (field->grid[c][r] != CELL_EMPTY) {
                drawing_QueueBubble(field->grid[c][r], field_CellX(field, c, r), field_CellY(field, r));
            }
        }
    }
}

// Records a new top row for the peer of a network battle. A shifted row has no column 7: its cell
// is -1.
static void ReportRow(PlayerField* field)
{
    if (field->outbox_row_count >= OUTBOX_SIZE) {
        return;
    }
    int cells = field_RowCells(field, 0);
    for (int c = 0; c < SHORT_COLUMNS; c++) {
        field->outbox_rows[field->outbox_row_count][c] = c < cells ? field->grid[c][0] : CELL_EMPTY;
    }
    field->outbox_row_count++;
}

// Two-player games: a new random row comes in at the top and every row moves down.
static void PushRow(PlayerField* field)
{
    field->shots_since_push = 0;
    display_DropFillsSinceMark();
    reload_ShiftRowsDown(field);
    for (int c = 0; c < field_RowCells(field, 0); c++) {
        // column_count is 8 in every two-player game, so the colours are 0 … 7.
        int colour = static_cast<int>(utils_GetRandom() % static_cast<uint32_t>(column_count));
        field->grid[c][0] = colour;
        if (colour < COLOUR_COUNT) {
            field->colour_count[colour]++;
        }
    }
    if (field->reports_landings == 1) {
        ReportRow(field);
    }
    reload_DrawAllCells(field);
    sound_Play(SOUND_ROW, 0, field_MiddleX(field));
}

// A volley in progress goes on; otherwise the next one is what the opponent has earned, at most 7.
static void TakePenaltyVolley(PlayerField* field)
{
    if (field->penalty_left > 0) {
        field->penalty_left--;
        return;
    }
    PlayerField* opponent = field->side == 1 ? &player2_field : &player1_field;
    if (opponent->penalty_owed > PENALTY_VOLLEY_MAX) {
        field->penalty_left = PENALTY_VOLLEY_MAX;
        opponent->penalty_owed -= PENALTY_VOLLEY_MAX;
    } else {
        field->penalty_left = opponent->penalty_owed;
        opponent->penalty_owed = 0;
    }
    MakePenaltyVolley(field, field->penalty_left);
    if (field->penalty_left > 0) {
        sound_Play(SOUND_PENALTY, field->penalty_left, field_MiddleX(field));
    }
}

static int ReachedLastRow(const PlayerField* field)
{
    int row = LAST_PLAYABLE_ROW - field->ceiling_drops;
    // A ceiling below every playable row leaves no room at all.
    if (row < 0) {
        return 1;
    }
    return RowIsEmpty(field, row) ? 0 : 1;
}

static void QueueLauncherPointer(const PlayerField* field)
{
    int pivot_x = field->field_left + field_width / 2;
    double a = field->angle * DEG_TO_RAD;
    rond_angle_pos_rect.x = static_cast<Sint16>(
        static_cast<int>(pivot_x + std::cos(a) * POINTER_RADIUS - PictureWidth(rond_angle)));
    rond_angle_pos_rect.y = static_cast<Sint16>(
        static_cast<int>(std::sin(a) * (-POINTER_RADIUS) + LAUNCHER_PIVOT_Y - PictureHeight(rond_angle)));
    display_AddFill(rond_angle, &rond_angle_full_rect, &rond_angle_pos_rect);
}

// The warning sounds when the bubbles come down to the row before the last, and again only once they
// have gone back up and come down again.
static void WarnOfDanger(PlayerField* field, int depth)
{
    const int at_brink = depth >= LAST_PLAYABLE_ROW - 1 && field->lost == 0;
    if (at_brink && field->danger_warned == 0) {
        sound_Play(SOUND_DANGER, 0, field_MiddleX(field));
    }
    field->danger_warned = at_brink;
}

// Called by LandShot after every landing, and by InitOneBattle once per field at the start of a battle.
void ReloadLauncher(PlayerField* field)
{
    // Penalty bubbles do not count as shots.
    if (field->penalty_left == 0) {
        field->shots_since_push++;
    }

    if (game_mode == MODE_SOLO) {
        if (field->shots_since_push == SOLO_SHOTS_PER_DROP) {
            DropCeiling(field);
        }
    } else {
        if (field->shots_since_push == DUEL_SHOTS_PER_PUSH) {
            PushRow(field);
        }
        TakePenaltyVolley(field);
    }

    if (ReachedLastRow(field)) {
        field->lost = 1;
    }

    // Put the shot back into the launcher.
    field->shot_x = launcher_LoadedShotX(field);
    field->shot_y = LOADED_SHOT_Y;
    field->shot_flying = 0;
    QueueLauncherPointer(field);

    // While a volley is pending the launcher keeps its colours; each penalty launch sets shot_colour.
    if (field->penalty_left == 0) {
        field->shot_colour = field->next_colour;
        NextColour(field);
        drawing_QueueBubble(field->next_colour, field->field_left + NEXT_BUBBLE_X_OFFSET, NEXT_BUBBLE_Y);
        drawing_QueueBubble(field->shot_colour, static_cast<int>(field->shot_x),
                            static_cast<int>(field->shot_y));
    }

    field->danger_level = reload_DangerBand(reload_Depth(field));
    WarnOfDanger(field, reload_Depth(field));
    field->reload_ticks = timer_GetTicks();
}

int reload_LaunchPenaltyBubble(PlayerField* field)
{
    if (field->shot_flying != 0 || field->penalty_left <= 0) {
        return 0;
    }
    const PenaltyEntry* entry = &field->penalty_queue[field->penalty_left - 1];
    field->shot_flying = 1;
    field->shot_angle = PENALTY_SHOT_ANGLE;
    field->shot_speed = PENALTY_SHOT_SPEED;
    field->shot_colour = entry->colour;
    field->shot_x = field->field_left + CELL_WIDTH * entry->column;
    return 1;
}
