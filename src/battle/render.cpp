// Play-field rendering: every frame the moving parts of a field are erased with pieces of its play-area
// background, the resting bubbles under them are queued again, and the current pictures are queued.
#include "battle/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/sys.h"
#include "base/timer.h"
#include "battle/match.h"
#include "board/drawing.h"
#include "board/flight.h"
#include "board/landing.h"
#include "board/launcher.h"
#include "board/reload.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/guide.h"

static Uint32 draw_ticks; // the clock as the field being drawn reads it
double aim_guide_points[AIM_GUIDE_POINTS];

namespace {

constexpr Uint32 SPIN_PERIOD_MS = 20; // a spinning bubble changes frame at most this often

constexpr int MASCOT_SIZE = 75; // logical size of one mascot frame
constexpr int MASCOT_RIGHT_GAP = 75;

constexpr int POP_CLIP_TOP = 40; // pop effects are not drawn above the first row's start position

constexpr int PENALTY_COLUMN_BOTTOM = 400; // y of the lowest icon of a penalty column
constexpr int PENALTY_BIG_WORTH = 7;       // bubbles shown by one big icon
constexpr int PENALTY_LEFT_GAP = 6;        // between the column and player 2's field
constexpr int PENALTY_RIGHT_GAP = 7;       // between player 1's field and the column

constexpr double AIM_GUIDE_START = 50.0; // distance from the launcher of the first (undrawn) step
constexpr double AIM_GUIDE_STEP = 8.0;   // distance between two dots

void SetPosition(SDL_Rect* rect, int x, int y)
{
    rect->x = static_cast<Sint16>(x);
    rect->y = static_cast<Sint16>(y);
}

// Queues the piece of the field's play-area background (it lies on the screen with its top-left at
// (field_left − 5, 35), whatever the ceiling has done since) under the rectangle at (x, y); the size is
// that of the template pair.
void PatchBackground(const PlayerField* field, SDL_Rect* src, SDL_Rect* dst, int x, int y)
{
    SetPosition(src, display_PieceUnder(x, field->field_left - FIELD_BACKGROUND_INSET_X),
                display_PieceUnder(y, FIELD_BACKGROUND_Y));
    SetPosition(dst, x, y);
    display_AddBackFill(field->field_background, src, dst);
}

// Erases an area of a field: patches the background over it and has the resting bubbles under a
// repaint_w × repaint_h rectangle from the same point queued again.
void EraseArea(PlayerField* field, SDL_Rect* src, SDL_Rect* dst, int x, int y, int repaint_w, int repaint_h)
{
    PatchBackground(field, src, dst, x, y);
    RepaintCellsUnder(field, x - field->field_left, y - field->field_top, repaint_w, repaint_h);
}

void EraseBubbleArea(PlayerField* field, int x, int y)
{
    EraseArea(field, &patch_src_rect, &patch_dst_rect, x, y, BUBBLE_SIZE, BUBBLE_SIZE);
}

void DrawBubble(int colour, int frame, int x, int y)
{
    bubble_src_rect.x = static_cast<Sint16>(BUBBLE_SIZE * frame);
    SetPosition(&bubble_dst_rect, x, y);
    display_AddFill(bubble_sheets[colour], &bubble_src_rect, &bubble_dst_rect);
}

int NextSpinFrame(int frame)
{
    return (frame + 1) % BUBBLE_FRAMES;
}

// Whether the pops' next frame is due. Their deadline is never set more than one period ahead, so one
// that lies further ahead is stale, and due: the start value 0 once the clock has passed 2^31 ms, or
// the deadline of pops drawn 2^31 ms or more ago, both of which the wrap-safe comparison alone would
// read as the future, leaving the pops unspun for weeks.
bool PopSpinIsDue(Uint32 now, Uint32 deadline)
{
    return timer_IsPast(now, deadline) || deadline - now > SPIN_PERIOD_MS;
}

// Top-left of the pointer picture, centred 40 units from the launcher's pivot along the angle.
void PointerPosition(const PlayerField* field, double angle, int* x, int* y)
{
    double w = rond_angle->w; // pixel size: half the logical size, so the picture is centred
    double h = rond_angle->h;
    *x = static_cast<int>((field->field_left + field_width / 2) +
                          std::cos(angle * DEG_TO_RAD) * POINTER_RADIUS - w);
    *y = static_cast<int>(std::sin(angle * DEG_TO_RAD) * (-POINTER_RADIUS) + LAUNCHER_PIVOT_Y - h);
}

void ErasePointer(PlayerField* field, double angle)
{
    int x = 0;
    int y = 0;
    PointerPosition(field, angle, &x, &y);
    EraseArea(field, &rond_angle_src_rect, &rond_angle_dst_rect, x, y, BUBBLE_SIZE, BUBBLE_SIZE);
}

void MascotPosition(const PlayerField* field, int* x, int* y)
{
    *x = field->field_right - MASCOT_RIGHT_GAP;
    *y = field->field_bottom - 2 * pix_etat[0]->h + 1;
}

bool Overlaps(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Whether a queued record reaches a screen rectangle: the aim guide's records by each of their dots.
bool Reaches(const FillRecord& record, const SDL_Rect& screen_rect)
{
    if (guide_IsRecord(record)) {
        return guide_Reaches(record, screen_rect);
    }
    return Overlaps(display_HalveRect(record.dst), screen_rect);
}

// Whether anything queued so far in this frame reaches the mascot: a background patch would wipe part
// of it, a picture would stand on it where a redrawn mascot covers it. Compared on the screen, after
// halving, where a rectangle may reach one pixel further than its logical size suggests.
bool MascotCovered(const PlayerField* field)
{
    int x = 0;
    int y = 0;
    MascotPosition(field, &x, &y);
    const SDL_Rect mascot =
        display_HalveRect({static_cast<Sint16>(x), static_cast<Sint16>(y), MASCOT_SIZE, MASCOT_SIZE});
    for (int i = 0; i < back_fill_count; i++) {
        if (Reaches(back_fill_queue[i], mascot)) {
            return true;
        }
    }
    for (int i = 0; i < fill_count; i++) {
        if (Reaches(fill_queue[i], mascot)) {
            return true;
        }
    }
    return false;
}

void DrawMascot(PlayerField* field)
{
    int x = 0;
    int y = 0;
    MascotPosition(field, &x, &y);
    EraseArea(field, &pix_patch_src_rect, &pix_patch_dst_rect, x, y, MASCOT_SIZE, MASCOT_SIZE);
    field->mascot.pix_dirty = 0;
    pix_src_rect.x = static_cast<Sint16>(MASCOT_SIZE * field->mascot.pix_frame);
    SetPosition(&pix_dst_rect, x, y);
    display_AddFill(pix_etat[field->mascot.pix_strip], &pix_src_rect, &pix_dst_rect);
}

// Where a penalty column stands: left of player 2's field (the bubbles player 1 has earned), or right
// of player 1's field (those player 2 has earned). The left column is placed by each icon's own width.
int PenaltyColumnX(int left_of_player2, const SDL_Surface* icon)
{
    if (left_of_player2) {
        return player2_field.field_left - 2 * icon->w - PENALTY_LEFT_GAP;
    }
    return player1_field.field_right + PENALTY_RIGHT_GAP;
}

// Erases the column drawn for `*shown` bubbles and draws one for `owed`, each from the bottom upward:
// the big icons first, then the small ones.
void UpdatePenaltyColumn(int* shown, int owed, int left_of_player2)
{
    if (*shown == owed) {
        return;
    }
    int big_x = PenaltyColumnX(left_of_player2, malus2);
    int small_x = PenaltyColumnX(left_of_player2, malus1);

    int y = PENALTY_COLUMN_BOTTOM;
    for (int i = 0; i < *shown / PENALTY_BIG_WORTH; i++) {
        SetPosition(&malus2_erase_rect, big_x, y);
        display_AddFill(bg_plage_2j, &malus2_erase_rect, &malus2_erase_rect);
        y -= 2 * malus2->h;
    }
    for (int i = 0; i < *shown % PENALTY_BIG_WORTH; i++) {
        SetPosition(&malus1_erase_rect, small_x, y);
        display_AddFill(bg_plage_2j, &malus1_erase_rect, &malus1_erase_rect);
        y -= 2 * malus1->h;
    }

    y = PENALTY_COLUMN_BOTTOM;
    for (int i = 0; i < owed / PENALTY_BIG_WORTH; i++) {
        SetPosition(&malus2_dst_rect, big_x, y);
        display_AddFill(malus2, &malus2_src_rect, &malus2_dst_rect);
        y -= 2 * malus2->h;
    }
    for (int i = 0; i < owed % PENALTY_BIG_WORTH; i++) {
        SetPosition(&malus1_dst_rect, small_x, y);
        display_AddFill(malus1, &malus1_src_rect, &malus1_dst_rect);
        y -= 2 * malus1->h;
    }
    *shown = owed;
}

int EffectsRunning(const PlayerField* field)
{
    return field->effects.pop_effect_count > 0 || field->effects.fall_effect_count > 0;
}

void DrawFieldNormal(PlayerField* field)
{
    // 1–3: the flying shot spins through its frames while the battle is undecided.
    draw_ticks = timer_GetTicks();
    if (field->shot_flying == 0) {
        field->shot_frame_ticks = draw_ticks + SPIN_PERIOD_MS;
        field->shot_frame = 0;
    }
    if (field->shot_flying == 1) {
        if (timer_IsPast(draw_ticks, field->shot_frame_ticks) && battle_decided == 0) {
            field->shot_frame = NextSpinFrame(field->shot_frame);
            field->shot_frame_ticks = draw_ticks + SPIN_PERIOD_MS;
        }
        EraseBubbleArea(field, static_cast<int>(field->prev_shot_x), static_cast<int>(field->prev_shot_y));
        DrawBubble(field->shot_colour, field->shot_frame, static_cast<int>(field->shot_x),
                   static_cast<int>(field->shot_y));
    }

    // 4: the ceiling band, which effects may have crossed, and which a cleared level shows to the end.
    if ((field->ceiling_drops > 0 && field->effects.pop_effect_count > 0) ||
        (field->cleared != 0 && game_mode == MODE_SOLO && field->ceiling_drops > 0)) {
        reload_QueueCeilingBand(field);
    }

    // 5: the pointer, from where the turn step began to where the launcher points now.
    if (field->turning == 1 || field->shot_flying == 1 || EffectsRunning(field)) {
        ErasePointer(field, field->turn_start_angle);
        DrawLauncherPointer(field);
    }

    // 6
    ErasePopEffects(field);
    EraseFallEffects(field);

    // 7: the mascot, when its picture changed or something of this frame reaches it (a mascot drawn
    // again over an unchanged screen would change nothing, at the cost of a blended 75 × 75 picture).
    if (field->mascot.pix_dirty != 0 || MascotCovered(field)) {
        DrawMascot(field);
    }

    // 8: the loaded and the waiting bubble, which effects may have passed over.
    if (EffectsRunning(field)) {
        DrawBubble(field->next_colour, 0, field->field_left + NEXT_BUBBLE_X_OFFSET, NEXT_BUBBLE_Y);
        if (field->penalty_left == 0 && field->shot_flying == 0) {
            DrawBubble(field->shot_colour, 0, static_cast<int>(field->shot_x),
                       static_cast<int>(field->shot_y));
        }
    }

    // 9
    DrawFallEffects(field);
    DrawPopEffects(field);

    // 10: the penalty column this side has earned against the other.
    if (game_mode != MODE_SOLO && game_mode != MODE_NETWORK) {
        UpdatePenaltyColumn(&field->penalty_shown, field->penalty_owed, field->side == 1);
    }
}

// Player 2 of a network battle, drawn from what the battle loop took from the peer's packets.
void DrawFieldMirror(PlayerField* field)
{
    draw_ticks = timer_GetTicks();

    // The mirrored shot spins only while it moves between two drawings.
    if (field->shot_x == launcher_LoadedShotX(field) && field->shot_y == LOADED_SHOT_Y) {
        field->shot_frame_ticks = draw_ticks + SPIN_PERIOD_MS;
        field->shot_frame = 0;
    } else if (timer_IsPast(draw_ticks, field->shot_frame_ticks) &&
               (field->shot_x != field->prev_shot_x || field->shot_y != field->prev_shot_y)) {
        field->shot_frame = NextSpinFrame(field->shot_frame);
        field->shot_frame_ticks = draw_ticks + SPIN_PERIOD_MS;
    }

    EraseBubbleArea(field, static_cast<int>(field->prev_shot_x), static_cast<int>(field->prev_shot_y));
    DrawBubble(field->shot_colour, field->shot_frame, static_cast<int>(field->shot_x),
               static_cast<int>(field->shot_y));
    DrawBubble(field->next_colour, 0, field->field_left + NEXT_BUBBLE_X_OFFSET, NEXT_BUBBLE_Y);
    field->prev_shot_x = field->shot_x;
    field->prev_shot_y = field->shot_y;

    ErasePointer(field, field->turn_start_angle);
    DrawLauncherPointer(field);
    field->turn_start_angle = field->angle;

    DrawMascot(field);

    ErasePopEffects(field);
    EraseFallEffects(field);
    DrawFallEffects(field);
    DrawPopEffects(field);

    // Both columns: the peer's bubbles against player 1, and player 1's bubbles still on their way.
    UpdatePenaltyColumn(&field->penalty_shown, field->penalty_owed, 0);
    int sent_shown = net_sent_penalty_shown;
    UpdatePenaltyColumn(&sent_shown, net_sent_penalty, 1);
    match_NoteSentPenaltyShown(sent_shown);
}

// Clips a pop effect's 32×32 sprite at (x, y) against the play area: on return the source rectangle
// holds the part still inside (relative to the sprite) and (x, y) its place on the screen.
void ClipToPlayArea(const PlayerField* field, int* x, int* y, int* sx, int* sy, int* sw, int* sh)
{
    const int last = BUBBLE_SIZE - 1;
    if (*x < field->field_left) {
        if (*x < field->field_left - last) {
            *sw = 0;
            *sx = 0;
        } else {
            *sx = field->field_left - *x;
            *sw = BUBBLE_SIZE - *sx;
        }
        *x = field->field_left;
    }
    if (*y < POP_CLIP_TOP) {
        if (*y < POP_CLIP_TOP - last) {
            *sh = 0;
            *sy = 0;
        } else {
            *sy = POP_CLIP_TOP - *y;
            *sh = BUBBLE_SIZE - *sy;
        }
        *y = POP_CLIP_TOP;
    }
    if (field->field_right < *x + last) {
        *sx = 0;
        *sw = (field->field_right < *x) ? 0 : field->field_right - *x + 1;
    }
    if (field->field_bottom < *y + last) {
        *sy = 0;
        *sh = (field->field_bottom < *y) ? 0 : field->field_bottom - *y + 1;
    }
}

void RestoreBubbleTemplates()
{
    bubble_src_rect.y = 0;
    bubble_src_rect.w = BUBBLE_SIZE;
    bubble_src_rect.h = BUBBLE_SIZE;
    bubble_dst_rect.w = BUBBLE_SIZE;
    bubble_dst_rect.h = BUBBLE_SIZE;
}

} // namespace

// Called by the battle start for each field in play; the reload queues the same picture.
void DrawLauncherPointer(PlayerField* field)
{
    int x = 0;
    int y = 0;
    PointerPosition(field, field->angle, &x, &y);
    SetPosition(&rond_angle_pos_rect, x, y);
    display_AddFill(rond_angle, &rond_angle_full_rect, &rond_angle_pos_rect);
}

// Called by the battle loop once per frame for each shown field, after the motion steps.
void DrawPlayerField(PlayerField* field)
{
    if (game_mode == MODE_NETWORK && field == &player2_field && net_exchange_started == 1) {
        DrawFieldMirror(field);
    } else {
        DrawFieldNormal(field);
    }
}

void ErasePopEffects(PlayerField* field)
{
    for (int i = 0; i < field->effects.pop_effect_count; i++) {
        const PopEffect* effect = &field->effects.pop_effects[i];
        EraseBubbleArea(field, static_cast<int>(effect->prev_x), static_cast<int>(effect->prev_y));
    }
}

void EraseFallEffects(PlayerField* field)
{
    for (int i = 0; i < field->effects.fall_effect_count; i++) {
        const FallEffect* effect = &field->effects.fall_effects[i];
        EraseBubbleArea(field, static_cast<int>(effect->prev_x), static_cast<int>(effect->prev_y));
    }
}

// Pop effects are cut at every edge of the play area, and all of a field's pops share one spinning frame.
void DrawPopEffects(PlayerField* field)
{
    Uint32 now = timer_GetTicks();
    for (int i = 0; i < field->effects.pop_effect_count; i++) {
        const PopEffect* effect = &field->effects.pop_effects[i];
        int sx = 0;
        int sy = 0;
        int sw = BUBBLE_SIZE;
        int sh = BUBBLE_SIZE;
        int x = static_cast<int>(effect->x);
        int y = static_cast<int>(effect->y);
        ClipToPlayArea(field, &x, &y, &sx, &sy, &sw, &sh);

        if (PopSpinIsDue(now, field->pop_frame_ticks)) {
            field->pop_frame = NextSpinFrame(field->pop_frame);
            field->pop_frame_ticks = now + SPIN_PERIOD_MS;
        }

        sx += BUBBLE_SIZE * field->pop_frame;
        bubble_src_rect = {static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(sw),
                           static_cast<Uint16>(sh)};
        bubble_dst_rect = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(sw),
                           static_cast<Uint16>(sh)};
        display_AddFill(bubble_sheets[effect->colour], &bubble_src_rect, &bubble_dst_rect);
        RestoreBubbleTemplates();
    }
}

// Falling bubbles never spin; they are cut at the bottom of the play area.
void DrawFallEffects(PlayerField* field)
{
    for (int i = 0; i < field->effects.fall_effect_count; i++) {
        const FallEffect* effect = &field->effects.fall_effects[i];
        int x = static_cast<int>(effect->x);
        int y = static_cast<int>(effect->y);
        int sh = BUBBLE_SIZE;
        if (field->field_bottom < y + BUBBLE_SIZE - 1) {
            sh = field->field_bottom - y + 1;
            if (sh < 0) {
                sh = 0;
            }
        }
        bubble_src_rect = {0, 0, BUBBLE_SIZE, static_cast<Uint16>(sh)};
        bubble_dst_rect = {static_cast<Sint16>(x), static_cast<Sint16>(y), BUBBLE_SIZE,
                           static_cast<Uint16>(sh)};
        display_AddFill(bubble_sheets[effect->colour], &bubble_src_rect, &bubble_dst_rect);
        RestoreBubbleTemplates();
    }
}

namespace {

// Everything the guide's path is traced from: the same inputs give the same dots.
struct GuidePathInputs {
    double angle;
    int field_left;
    int field_top;
    int field_width;
    int column_count;
    int row_parity;
    int dot_w;
    int dot_h;
    int grid[GRID_COLUMNS][GRID_ROWS];
};
GuidePathInputs traced_from; // those of the dots in aim_guide_points
bool traced_from_set = false;
GuideDot traced_dots[GUIDE_DOTS_MAX]; // the same dots, as the display's guide takes them

GuidePathInputs PathInputs(const PlayerField* field)
{
    GuidePathInputs in;
    std::memset(&in, 0, sizeof in); // compared whole, padding included
    in.angle = field->angle;
    in.field_left = field->field_left;
    in.field_top = field->field_top;
    in.field_width = field_width;
    in.column_count = column_count;
    in.row_parity = field->row_parity;
    in.dot_w = rond_angle->w;
    in.dot_h = rond_angle->h;
    std::memcpy(in.grid, field->grid, sizeof in.grid);
    return in;
}

} // namespace

// The logical y of the centre of the lowest bubble's cell (as the collision test takes it), or −1 when
// the grid is empty. A bubble centred 26 units or more below it touches none.
static double LowestBubbleCentreY(const PlayerField* field)
{
    for (int row = GRID_ROWS - 1; row >= 0; row--) {
        // The cells IsCellOccupied looks at: those of the grid in use.
        const int cells = std::min(field_RowCells(field, row), GRID_COLUMNS);
        for (int column = 0; column < cells; column++) {
            if (field->grid[column][row] != CELL_EMPTY) {
                return row * ROW_HEIGHT + BUBBLE_SIZE / 2;
            }
        }
    }
    return -1.0;
}

// Called by the battle loop every frame while the aim guide is on (the first solo level), before the
// fields are drawn. Works in player 1's field-relative coordinates. The dots go to the display's guide,
// which patches the previous frame's and draws these, or leaves them standing when nothing has changed.
void DrawAimGuide()
{
    PlayerField* field = &player1_field;

    // A guide of a new battle has nothing of an earlier one to erase.
    if (aim_guide_count == 0) {
        guide_Forget();
    }
    guide_Begin(rond_angle, field->field_background, field->field_left - FIELD_BACKGROUND_INSET_X,
                FIELD_BACKGROUND_Y);

    // While the launcher, the field and its bubbles stand, the path is the one traced last.
    const GuidePathInputs inputs = PathInputs(field);
    if (aim_guide_count > 0 && traced_from_set && std::memcmp(&inputs, &traced_from, sizeof inputs) == 0) {
        guide_AddRun(traced_dots, aim_guide_count / 2);
        guide_Queue();
        return;
    }
    traced_from = inputs;
    traced_from_set = true;

    // (px, py) is the top-left of a bubble travelling along the launcher's direction.
    // The direction changes only at a wall, so its sine and cosine are taken once per stretch: the same
    // values as taken at every step.
    double a = field->angle;
    double sine = std::sin(a * DEG_TO_RAD);
    double cosine = std::cos(a * DEG_TO_RAD);
    double px = (launcher_LoadedShotX(field) - field->field_left) + cosine * AIM_GUIDE_START;
    double py = (LOADED_SHOT_Y - field->field_top) + sine * (-AIM_GUIDE_START);
    // Below the bubbles the collision test cannot succeed (every cell it looks at is empty or at least
    // 26 units above), so it is made only near them.
    const double lowest = LowestBubbleCentreY(field);
    int n = 0;
    int hit = 0;
    while (py > 0 && hit == 0) {
        px += cosine * AIM_GUIDE_STEP;
        py += sine * (-AIM_GUIDE_STEP);

        // At a wall the point goes back along the path to where it touched the wall, then mirrors.
        if (flight_MirrorAtWall(&px, &py, &a) != WALL_NONE) {
            sine = std::sin(a * DEG_TO_RAD);
            cosine = std::cos(a * DEG_TO_RAD);
        }

        double cx = px + BUBBLE_SIZE / 2;
        double cy = py + BUBBLE_SIZE / 2;
        if (lowest >= 0 && cy - lowest < COLLISION_DISTANCE) {
            CellRef cell = flight_CellUnder(field, cx, cy);
            if (ShotHitsGrid(field, cx, cy, cell.column, cell.row)) {
                hit = 1;
                continue;
            }
        }

        // A full store ends the guide here: a dot that cannot be stored could never be erased.
        if (n + 2 > AIM_GUIDE_POINTS) {
            break;
        }
        // Centred on the bubble's centre, summed in this order (not from cx, cy).
        int x = static_cast<int>(field->field_left + px + BUBBLE_SIZE / 2 - rond_angle->w);
        int y = static_cast<int>(field->field_top + py + BUBBLE_SIZE / 2 - rond_angle->h);
        if (n / 2 >= GUIDE_DOTS_MAX) {
            break;
        }
        traced_dots[n / 2] = {static_cast<Sint16>(x), static_cast<Sint16>(y)};
        aim_guide_points[n] = x;
        aim_guide_points[n + 1] = y;
        n += 2;
    }
    match_NoteAimGuideCount(n);
    guide_AddRun(traced_dots, n / 2);
    guide_Queue();
}
