// The start of every battle: both fields and the battle's state set up, the opening dealt, the first
// drawings queued and, in a network battle, the receiver thread started.
#include "battle/start.h"

#include "base/gamemode.h"
#include "battle/match.h"
#include "battle/netbattle.h"
#include "battle/opening.h"
#include "battle/render.h"
#include "board/field.h"
#include "board/flight.h"
#include "board/level.h"
#include "board/reload.h"
#include "cpu/cpu.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/guide.h"
#include "display/text.h"

constexpr int WIN_LABEL_X_OFFSET = 100;
constexpr int WIN_COUNT_X_OFFSET = 16; // from field_right
constexpr int WIN_COUNT_Y = 1;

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

// Called by the battle loop at the start of every battle, on the main thread, while no receiver
// thread is alive.
void InitOneBattle()
{
    // The battle's opening drawings are the first entries its first frame shows.
    display_ClearQueues();
    // No aim guide's dots are on the new battle's screen.
    guide_Forget();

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
        level_SetNumber(level_number + 1);
        LoadLevel(p1);
        match_NoteAimGuideCount(0);
        match_SetAimGuide(level_number == 1 ? 1 : 0);
    }

    match_NoteStarted(0);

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
            netbattle_ResetBattle();
        } else {
            ReloadLauncher(p2);
        }
    }

    DrawLauncherPointer(p1);
    NextColour(p1);
    ReloadLauncher(p1);

    if (game_mode == MODE_NETWORK) {
        netbattle_StartReceiver();
    }
    if (game_mode == MODE_VERSUS_CPU) {
        p2->cpu_state = CPU_START_TURN;
    } else if (game_mode == MODE_CPU_VERSUS_CPU) {
        p1->cpu_state = CPU_START_TURN;
        p2->cpu_state = CPU_START_TURN;
    }
}
