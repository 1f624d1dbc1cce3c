// Match and battle state, the start of every battle, and the frame-rate measure.
#include "battle/match.h"

#include "base/platform.h"
#include "base/sys.h"
#include "base/timer.h"
#include "battle/opening.h"
#include "battle/render.h"
#include "board/field.h"
#include "board/flight.h"
#include "board/level.h"
#include "board/reload.h"
#include "cpu/cpu.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/text.h"
#include "net/netgame.h"

int aim_guide_on = 0;
int aim_guide_count = 0;
int battle_started = 0;
int battle_over = 0;
int battle_decided = 0;
int highest_fps = NO_FPS_MEASURED;
int lowest_fps = FPS_LOWEST_START;
int net_sent_penalty = 0;
int net_sent_penalty_shown = 0;

constexpr Uint32 FPS_WINDOW_MS_FRAMES = FPS_WINDOW_FRAMES * 1000; // frames × ms per second
constexpr int WIN_LABEL_X_OFFSET = 100;
constexpr int WIN_COUNT_X_OFFSET = 16; // from field_right
constexpr int WIN_COUNT_Y = 1;
constexpr Uint32 SHOT_FRAME_MS = 20;

static void ResetDuelSide(PlayerField* field)
{
    field->effects.pop_effect_count = 0;
    field->effects.fall_effect_count = 0;
    field->penalty_owed = 0;
    field->penalty_shown = 0;
    field->penalty_left = 0;
    field->row_parity = 0;
}

// The WIN label and the count of battles won above a duel field.
static void DrawWins(const PlayerField* field)
{
    int count = display_SetText("WIN");
    display_DrawText(count, FONT_ORANGE, FONT_SMALL, field->field_left + WIN_LABEL_X_OFFSET, 0);
    display_DrawNumber(field->battles_won, field->battles_won, field->field_right - WIN_COUNT_X_OFFSET,
                       WIN_COUNT_Y, FONT_SMALL, FONT_ORANGE, bg_plage_2j);
}

// The mirror's mascot state at the start of a network battle. A depth below 0 cannot follow an
// opening of four rows; it grades like the deepest band, as the mirror's first grading always has.
static int MirrorDangerLevel(const PlayerField* field)
{
    if (field->cleared == 1) {
        return DANGER_WON;
    }
    if (field->lost == 1) {
        return DANGER_LOST;
    }
    int depth = reload_Depth(field);
    return depth >= 0 ? reload_DangerBand(depth) : reload_DangerBand(GRID_ROWS);
}

static void ResetNetworkState()
{
    net_sent_penalty_shown = 0;
    net_sent_penalty = 0;

    PlayerField* mirror = &player2_field;
    mirror->shot_x = flight_LoadedShotX(mirror);
    mirror->prev_shot_x = mirror->shot_x;
    mirror->shot_y = LOADED_SHOT_Y;
    mirror->prev_shot_y = LOADED_SHOT_Y;
    mirror->danger_level = MirrorDangerLevel(mirror);

    draw_ticks = timer_GetTicks();
    mirror->shot_frame_ticks = draw_ticks + SHOT_FRAME_MS;
    mirror->shot_frame = 0;

    // Player 1's landings and row pushes are what the peer is told.
    PlayerField* p1 = &player1_field;
    p1->reports_landings = 1;
    const NetLauncher launcher = {static_cast<int>(p1->shot_x), static_cast<int>(p1->shot_y), p1->shot_colour,
                                  p1->next_colour, static_cast<int>(p1->angle)};
    mailbox_Reset(&launcher);
}

// The receiver thread of a network battle, started once every piece of shared state has been reset.
static void StartReceiverThread()
{
    if (netgame_StartReceiver() != 0) {
        sys_FatalOnOutput("Unable to start network thread: %s\n", platform_ErrorText());
    }
}

// Called by the battle loop at the start of every battle, on the main thread, while no receiver
// thread is alive.
void InitOneBattle()
{
    // The battle's opening drawings are the first entries its first frame shows.
    fill_count = 0;

    PlayerField* p1 = &player1_field;
    PlayerField* p2 = &player2_field;
    field_ResetSide(p1);
    p1->ceiling_drops = 0;
    p1->shots_since_push = -1;
    ClearGrid(p1);
    ClearColourCounts(p1);

    if (game_mode == MODE_SOLO) {
        p1->shot_speed = SHOT_SPEED;
        p1->field_top = FIELD_TOP_START;
        level_number += 1;
        LoadLevel(p1);
        aim_guide_count = 0;
        aim_guide_on = (level_number == 1) ? 1 : 0;
    }

    battle_started = 0;

    if (game_mode != MODE_SOLO) {
        ResetDuelSide(p1);
        ResetDuelSide(p2);
        field_ResetSide(p2);
        p2->shots_since_push = (game_mode == MODE_NETWORK) ? 0 : -1;
        ClearGrid(p2);
        ClearColourCounts(p2);

        InitDuelOpening();

        DrawLauncherPointer(p2);
        NextColour(p2);

        DrawWins(p1);
        DrawWins(p2);

        if (game_mode == MODE_NETWORK) {
            ResetNetworkState();
        } else {
            ReloadLauncher(p2);
        }
    }

    DrawLauncherPointer(p1);
    NextColour(p1);
    ReloadLauncher(p1);

    // An opening cut short by the link leaves no battle to exchange packets for.
    if (game_mode == MODE_NETWORK && network_ok == 1) {
        StartReceiverThread();
    }
    if (game_mode == MODE_VERSUS_CPU) {
        p2->cpu_state = CPU_START_TURN;
    } else if (game_mode == MODE_CPU_VERSUS_CPU) {
        p1->cpu_state = CPU_START_TURN;
        p2->cpu_state = CPU_START_TURN;
    }
}

Uint32 ComputeFrameRate(Uint32 end_ticks, Uint32 start_ticks)
{
    Uint32 elapsed = end_ticks - start_ticks;
    if (elapsed == 0) {
        return FPS_WINDOW_MS_FRAMES;
    }
    return FPS_WINDOW_MS_FRAMES / elapsed;
}
