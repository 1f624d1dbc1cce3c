// The battle loop: one match, battle after battle, frame after frame, with the network steps that a
// frame adds in a network battle.
#include "battle/loop.h"

#include <cstdio>

#include "base/platform.h"
#include "base/progress.h"
#include "base/sys.h"
#include "base/timer.h"
#include "battle/match.h"
#include "battle/opening.h"
#include "battle/render.h"
#include "battle/solo.h"
#include "board/field.h"
#include "board/flight.h"
#include "board/landing.h"
#include "board/level.h"
#include "board/matching.h"
#include "board/reload.h"
#include "board/score.h"
#include "cpu/cpu.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/notice.h"
#include "display/text.h"
#include "effects/effects.h"
#include "effects/pix.h"
#include "input/pad.h"
#include "menu/menu.h"
#include "menu/records.h"
#include "net/netgame.h"
#include "net/transport.h"
#include "sound/sound.h"

FrameHook loop_frame_hook = nullptr;

// Key codes of the key state (the pad's buttons behind them depend on the mode).
constexpr int KEY_LEAVE = SDLK_ESCAPE; // START
constexpr int KEY_FIRE_1 = SDLK_SPACE;
constexpr int KEY_LEFT_1 = SDLK_LEFT;
constexpr int KEY_RIGHT_1 = SDLK_RIGHT;
constexpr int KEY_FIRE_2 = SDLK_KP0; // two players on one pad only
constexpr int KEY_LEFT_2 = SDLK_s;
constexpr int KEY_RIGHT_2 = SDLK_d;
constexpr int KEY_PAUSE = SDLK_p; // the handheld's SELECT

constexpr double MS_TO_TICKS = 1.0 / 30; // frame_scale counts 30-ms ticks
constexpr Uint32 NET_END_SCREEN_MS = 5999;
constexpr Uint32 NET_BOAST_DELAY_MS = 2000;

// A text shown at the end of a battle: x is measured from the left edge of the field it is over.
struct BattleText {
    const char* text;
    int size;
    int colour;
    int x_offset;
    int y;
};

constexpr int LONG_FIELD_TEXT_SHIFT = 150; // the solo texts sit further right over a long field

constexpr BattleText ROUND_TEXT = {"ROUND", FONT_MEDIUM, FONT_ORANGE, 40, 140};
constexpr BattleText CLEAR_TEXT = {"CLEAR!", FONT_MEDIUM, FONT_ORANGE, 35, 210};
constexpr BattleText LOSE_TEXT = {"YOU LOSE", FONT_MEDIUM, FONT_ORANGE, 0, 200};
constexpr BattleText WIN_TEXT = {"YOU WIN", FONT_MEDIUM, FONT_ORANGE, 20, 200};
constexpr BattleText SUPREME_TEXT = {"SUPREME VICTORY!", FONT_SMALL, FONT_ROUGE, 5, 250};
constexpr BattleText HUMILIATING_TEXT = {"HUMILIATING DEFEAT!", FONT_SMALL, FONT_ROUGE, -15, 250};
constexpr BattleText DRAW_TEXT = {"DRAW!", FONT_MEDIUM, FONT_ORANGE, 40, 200};

// The network end screen; all its texts are placed from player 1's field, the last two from the screen.
constexpr BattleText NET_WIN_TEXT = {"YOU WIN!", FONT_LARGE, FONT_ORANGE, 15, 150};
constexpr BattleText NET_SUPREME_TEXT = {"SUPREME VICTORY!", FONT_MEDIUM, FONT_ROUGE, 15, 250};
constexpr BattleText NET_LOSE_TEXT = {"YOU LOSE!", FONT_LARGE, FONT_ORANGE, 0, 150};
constexpr BattleText NET_HUMILIATING_TEXT = {"HUMILIATING DEFEAT!", FONT_MEDIUM, FONT_ROUGE, -15, 250};
constexpr BattleText NET_DRAW_TEXT = {"DRAW!", FONT_LARGE, FONT_ORANGE, 150, 150};
constexpr BattleText NET_LEFT_TEXT = {"YOU CHOOSE TO DISCONNECT!", FONT_SMALL, FONT_ROUGE, 100, 200};
constexpr BattleText NET_PEER_GONE_TEXT = {"THE OTHER PART HAS DISCONNECTED!", FONT_SMALL, FONT_ROUGE, 50,
                                           200};

// Shown over each field while a battle is paused, low enough in it that the ceiling band never
// reaches it; the field's background and bubbles are put back under it when the battle goes on.
constexpr BattleText PAUSE_TEXT = {"PAUSE", FONT_MEDIUM, FONT_ORANGE, 0, 296};
constexpr int PAUSE_TEXT_CELLS = 5;

// After a lost solo game: the screen, then the menu's one-player page. START skips it.
constexpr Uint32 GAME_OVER_MS = 4000;
constexpr BattleText GAME_OVER_TEXT = {"GAME OVER", FONT_LARGE, FONT_ROUGE, 0, 130};
constexpr int GAME_OVER_LEVEL_Y = 280;

// After the last level is cleared, before level 1 comes again. START skips it.
constexpr Uint32 ENDING_MS = 8000;
constexpr BattleText ENDING_TITLE_TEXT = {"CONGRATULATIONS!", FONT_MEDIUM, FONT_JAUNE, 0, 50};
constexpr int ENDING_COUNT_Y = 300;
constexpr int HELD_SCREEN_TEXT_SIZE = 48; // room for "YOU CLEARED ALL 9999 LEVELS!" and its end

// State of the match being played; PlayMatch sets it up, the steps of a frame share it.
static int leave_match;
static int left_by_player;
static Uint32 last_ticks;
static Uint32 decided_ticks;
static int fps_frames;
static Uint32 fps_window_start;
static int fps;
static int player1_depth;
static int player2_depth;
static const Uint8* keys;
static int pause_released; // the pause key seen up since the last press
static int last_level;     // the highest-numbered level file, counted when a solo match starts
enum { SCREEN_NONE, SCREEN_GAME_OVER, SCREEN_ENDING };
static int screen_after_battle; // what a solo battle's end shows once its last frame is done

static int KeyDown(int key)
{
    return keys[key] == 1;
}

static void ReadKeys()
{
    platform_PumpEvents();
    keys = GP2X_GetKeyState(nullptr);
}

static void QueueText(const BattleText& text, int field_left)
{
    int count = display_SetText(text.text);
    display_DrawText(count, text.colour, text.size, field_left + text.x_offset, text.y);
}

// A text centred on the screen, whatever field it stands over.
static void QueueCentredText(const char* text, int size, int colour, int y)
{
    int count = display_SetText(text);
    display_DrawText(count, colour, size, (LOGICAL_WIDTH - count * GLYPH_WIDTHS[size]) / 2, y);
}

static int EffectsDone(const PlayerField* field)
{
    return field->effects.pop_effect_count == 0 && field->effects.fall_effect_count == 0;
}

// ---- timing and screen ----------------------------------------------------------------------------

static void MeasureFrameTime()
{
    Uint32 previous = last_ticks;
    last_ticks = timer_GetTicks();
    frame_scale = static_cast<double>(last_ticks - previous) * MS_TO_TICKS;
}

static void ResetFrameQueues(int keep_fills)
{
    if (!keep_fills) {
        fill_count = 0;
    }
    back_fill_count = 0;
    fill_added_since_mark = 0;
    transparent_cell_count = 0;
}

// Patches first, so that no patch covers a picture of the same frame; then one update of the screen,
// and the wait that keeps the loop at 60 frames a second.
static void ComposeScreen()
{
    for (int i = 0; i < back_fill_count; i++) {
        display_DrawBackFill(i);
    }
    for (int i = 0; i < fill_count; i++) {
        display_DrawFill(i);
    }
    display_UpdateScreen();
    timer_LimitFrameRate();
}

// Between two frames: this frame's exchange with the peer may go, and a quit or window request is
// acted on, with no lock held and no thread left behind.
static void EndFrame()
{
    if (game_mode == MODE_NETWORK) {
        netgame_FrameDone();
    }
    if (loop_frame_hook != nullptr) {
        loop_frame_hook();
    }
    sys_ServiceRequests();
}

static void MeasureFrameRate()
{
    fps_frames += 1;
    if (fps_frames < FPS_WINDOW_FRAMES) {
        return;
    }
    fps = static_cast<int>(ComputeFrameRate(timer_GetTicks(), fps_window_start));
    fps_window_start = timer_GetTicks();
    fps_frames = 0;
    if (fps < lowest_fps) {
        lowest_fps = fps;
    }
    if (fps > highest_fps) {
        highest_fps = fps;
    }
}

// ---- human control --------------------------------------------------------------------------------

// A latch opens once its key has been seen released: a key held into a battle, or held since the
// last shot, does nothing until it is pressed again.
static void LatchOnRelease(int key, int* latch)
{
    if (!KeyDown(key)) {
        *latch = 1;
    }
}

// Turning and firing of one human side. With both turn keys down the right turn wins: it comes last.
static void TurnAndFire(PlayerField* field, int key_left, int key_right, int key_fire)
{
    if (KeyDown(key_left) && field->left_latch == 1 && battle_decided == 0) {
        field->turn_start_angle = field->angle;
        field->turn_rate = LAUNCHER_TURN_RATE;
        field->turning = 1;
    }
    if (KeyDown(key_right) && field->right_latch == 1 && battle_decided == 0) {
        field->turn_start_angle = field->angle;
        field->turn_rate = -LAUNCHER_TURN_RATE;
        field->turning = 1;
    }
    // A loaded launcher fires by itself once the bubble has waited more than AUTO_FIRE_MS.
    if (field->shot_flying == 0 && battle_decided == 0 && field->penalty_left == 0 &&
        ((KeyDown(key_fire) && field->fire_latch == 1) ||
         timer_GetTicks() - field->reload_ticks > AUTO_FIRE_MS)) {
        field->fire_latch = 0;
        field->shot_flying = 1;
        if (game_mode != MODE_SOLO) {
            field->shot_speed = SHOT_SPEED;
        }
        field->shot_angle = field->angle;
        sound_Play(SOUND_LAUNCH, 0, field_MiddleX(field));
    }
}

// Solo, versus CPU and network: player 1 alone on the pad. The receiver thread of a network battle
// never reads the fields: this side's launcher reaches it through the mailbox once per frame.
static void ControlPlayerOne()
{
    PlayerField* p1 = &player1_field;
    LatchOnRelease(KEY_FIRE_1, &p1->fire_latch);
    LatchOnRelease(KEY_LEFT_1, &p1->left_latch);
    LatchOnRelease(KEY_RIGHT_1, &p1->right_latch);
    p1->turning = 0;
    player2_field.turning = 0;
    p1->turn_rate = 0;
    TurnAndFire(p1, KEY_LEFT_1, KEY_RIGHT_1, KEY_FIRE_1);
    if (game_mode != MODE_SOLO) {
        reload_LaunchPenaltyBubble(p1);
    }
}

// Two players on one pad; no lock, as no other thread exists.
static void ControlTwoPlayers()
{
    PlayerField* p1 = &player1_field;
    PlayerField* p2 = &player2_field;
    LatchOnRelease(KEY_FIRE_1, &p1->fire_latch);
    LatchOnRelease(KEY_FIRE_2, &p2->fire_latch);
    LatchOnRelease(KEY_LEFT_1, &p1->left_latch);
    LatchOnRelease(KEY_RIGHT_1, &p1->right_latch);
    LatchOnRelease(KEY_LEFT_2, &p2->left_latch);
    LatchOnRelease(KEY_RIGHT_2, &p2->right_latch);

    p1->turning = 0;
    p1->turn_rate = 0;
    TurnAndFire(p1, KEY_LEFT_1, KEY_RIGHT_1, KEY_FIRE_1);
    reload_LaunchPenaltyBubble(p1);

    p2->turning = 0;
    p2->turn_rate = 0;
    TurnAndFire(p2, KEY_LEFT_2, KEY_RIGHT_2, KEY_FIRE_2);
    reload_LaunchPenaltyBubble(p2);
}

// The CPU sides. The short pause on a battle's first frame is the only one the loop ever makes.
static void PlayCpuSides()
{
    if (game_mode == MODE_VERSUS_CPU) {
        if (battle_started == 0) {
            timer_Delay(CPU_FIRST_FRAME_DELAY_MS);
        }
        player2_field.turning = 0;
        if (battle_decided == 0) {
            cpu_Step(&player2_field);
        }
    } else if (game_mode == MODE_CPU_VERSUS_CPU) {
        if (battle_started == 0) {
            timer_Delay(CPU_FIRST_FRAME_DELAY_MS);
        }
        player1_field.turning = 0;
        player2_field.turning = 0;
        if (battle_decided == 0) {
            cpu_Step(&player1_field);
        }
        if (battle_decided == 0) {
            cpu_Step(&player2_field);
        }
    }
}

// ---- pause --------------------------------------------------------------------------------------

// 1 on the frame the pause key goes down; a key held since the match started does nothing until it
// has been let go.
static int PausePressed()
{
    if (!KeyDown(KEY_PAUSE)) {
        pause_released = 1;
        return 0;
    }
    if (pause_released == 1) {
        pause_released = 0;
        return 1;
    }
    return 0;
}

static int PauseTextX(const PlayerField* field)
{
    return field->field_left + (field_width - PAUSE_TEXT_CELLS * GLYPH_WIDTHS[PAUSE_TEXT.size]) / 2;
}

// The screen under the text comes back: the field's background and the bubbles resting there.
static void ErasePauseText(PlayerField* field)
{
    const int x = PauseTextX(field);
    const int width = PAUSE_TEXT_CELLS * GLYPH_WIDTHS[PAUSE_TEXT.size];
    const int height = 2 * GLYPH_WIDTHS[PAUSE_TEXT.size];
    landing_QueueBackgroundPatch(field, x, PAUSE_TEXT.y, width, height);
    RepaintCellsUnder(field, x - field->field_left, PAUSE_TEXT.y - field->field_top, width, height);
    // A ceiling come down that far had its band under the text.
    if (field->ceiling_drops > 0 && field->field_top > PAUSE_TEXT.y) {
        reload_QueueCeilingBand(field);
    }
}

// The battle stands still: the game's clock stops, so that no rule (the automatic fire, the CPU's
// thinking, the ceiling, the end delays, the mascots) sees the pause go by. The window keeps being drawn
// and a quit request is honoured. The pause key again goes on, START leaves the match.
static void PauseBattle()
{
    PlayerField* p1 = &player1_field;
    PlayerField* p2 = &player2_field;
    timer_Pause();
    int paused = 1;
    while (paused == 1 && leave_match == 0) {
        ResetFrameQueues(0);
        ReadKeys();
        if (PausePressed()) {
            paused = 0;
        } else if (KeyDown(KEY_LEAVE) && p1->lost != 1) {
            leave_match = 1;
            left_by_player = 1;
        }
        QueueText(PAUSE_TEXT, PauseTextX(p1));
        if (game_mode != MODE_SOLO) {
            QueueText(PAUSE_TEXT, PauseTextX(p2));
        }
        ComposeScreen();
        EndFrame();
    }
    timer_Resume();
    ResetFrameQueues(0);
    ErasePauseText(p1);
    if (game_mode != MODE_SOLO) {
        ErasePauseText(p2);
    }
    // The keys as they are now, not as they were when the pause began.
    if (leave_match == 0) {
        ReadKeys();
    }
}

// ---- network steps ------------------------------------------------------------------------------

static void EraseMirrorAt(PlayerField* mirror, int x, int y)
{
    landing_QueueBackgroundPatch(mirror, x, y, BUBBLE_SIZE, BUBBLE_SIZE);
    RepaintCellsUnder(mirror, x - mirror->field_left, y - mirror->field_top, BUBBLE_SIZE, BUBBLE_SIZE);
}

static void QueueMirrorCell(const PlayerField* mirror, int column, int row)
{
    landing_QueueBubble(mirror->grid[column][row], field_CellX(mirror, column, row),
                        field_CellY(mirror, row));
}

// A received row cell is a colour or empty; anything else from the peer is taken as empty.
static int RowCell(int value)
{
    return (value >= 0 && value < COLOUR_COUNT) ? value : CELL_EMPTY;
}

// The peer's field pushed a row after this shot: the mirror does the same with the row it received.
// Should the peer's row be missing, the new top row stays empty.
static void PushMirrorRow(PlayerField* mirror)
{
    mirror->shots_since_push = 0;
    display_DropFillsSinceMark();
    sound_Play(SOUND_ROW, 0, field_MiddleX(mirror));
    reload_ShiftRowsDown(mirror);
    int cells[NET_ROW_COLUMNS];
    const int waiting = mailbox_TakeRow(cells);
    for (int c = 0; c < field_RowCells(mirror, 0); c++) {
        mirror->grid[c][0] = waiting ? RowCell(cells[c]) : CELL_EMPTY;
    }
    reload_DrawAllCells(mirror);
}

static int EventInRange(const NetEvent& e)
{
    return e.column >= 0 && e.column < GRID_COLUMNS && e.row >= 0 && e.row < GRID_ROWS && e.colour >= 0 &&
           e.colour < COLOUR_COUNT;
}

// The mirror's mascot follows the depth of its bubbles; beyond the bands it keeps its state.
static void GradeMirror(PlayerField* mirror)
{
    int depth = reload_Depth(mirror);
    if (depth >= -1 && depth <= 11) {
        mirror->danger_level = reload_DangerBand(depth);
    }
}

// One event the peer reported, replayed on the mirror.
static void ReplayEvent(PlayerField* mirror, const NetEvent& e)
{
    mirror->grid[e.column][e.row] = e.colour;
    mirror->removed_count = 0;
    int popped = 0;
    if (e.kind == NET_EVENT_SHOT) {
        popped = PopGroupOfColour(mirror, e.column, e.row, e.colour);
    }
    sound_Landed(popped ? mirror->group_count : 0, mirror->removed_count, field_MiddleX(mirror));
    EraseMirrorAt(mirror, static_cast<int>(mirror->prev_shot_x), static_cast<int>(mirror->prev_shot_y));
    if (e.kind == NET_EVENT_PENALTY) {
        net_sent_penalty -= 1;
    }
    if (popped == 0) {
        QueueMirrorCell(mirror, e.column, e.row);
    }
    if (e.kind == NET_EVENT_SHOT) {
        mirror->shots_since_push += 1;
    }
    if (mirror->shots_since_push == DUEL_SHOTS_PER_PUSH) {
        PushMirrorRow(mirror);
    }
}

// Player 1's frame as the peer is told of it: its launcher, the penalty bubbles it earned (which now
// count as on their way), and its landings and row pushes, handed over together.
static void HandOverToPeer(PlayerField* p1)
{
    NetLocalReport report = {};
    report.launcher = {static_cast<int>(p1->shot_x), static_cast<int>(p1->shot_y), p1->shot_colour,
                       p1->next_colour, static_cast<int>(p1->angle)};
    report.penalty = p1->penalty_owed;
    net_sent_penalty += p1->penalty_owed;
    p1->penalty_owed = 0;
    for (int i = 0; i < p1->outbox_count && i < NET_FRAME_EVENTS_MAX; i++) {
        const Landing& l = p1->outbox[i];
        report.events[report.event_count++] = {l.column, l.row, l.colour, l.kind};
    }
    for (int r = 0; r < p1->outbox_row_count && r < NET_FRAME_ROWS_MAX; r++) {
        for (int c = 0; c < NET_ROW_COLUMNS; c++) {
            report.rows[r][c] = p1->outbox_rows[r][c];
        }
        report.row_count++;
    }
    p1->outbox_count = 0;
    p1->outbox_row_count = 0;
    mailbox_PostLocal(&report);
}

// The peer's launcher as its last packet showed it, and the penalty bubbles it sent.
static void FollowPeerLauncher(PlayerField* mirror)
{
    NetLauncher launcher;
    if (mailbox_TakePeerLauncher(&launcher)) {
        mirror->shot_x = launcher.shot_x;
        mirror->shot_y = launcher.shot_y;
        mirror->shot_colour = launcher.shot_colour;
        mirror->next_colour = launcher.next_colour;
        mirror->angle = launcher.angle;
    }
    const int penalty = mailbox_TakePeerPenalty();
    if (mirror->penalty_owed > NET_PENALTY_OWED_MAX - penalty) {
        std::fprintf(stderr, "received penalty count out of range (%d owed)\n", mirror->penalty_owed);
        netgame_EndMatch();
        return;
    }
    mirror->penalty_owed += penalty;
}

// Frame step of a network battle: the peer's launcher, then at most one received event per frame,
// oldest first. The receiver thread has checked the event against the grid; whether its column
// exists in a shortened row is only known now, with the rows the peer pushed before it applied. An
// event outside the grid ends the match.
void loop_ApplyReceivedEvent()
{
    PlayerField* mirror = &player2_field;
    FollowPeerLauncher(mirror);
    NetEvent e;
    if (mailbox_TakeEvent(&e) == 0) {
        return;
    }
    display_SetFillMark();
    if (EventInRange(e) && e.column < field_RowCells(mirror, e.row)) {
        ReplayEvent(mirror, e);
    } else {
        std::fprintf(stderr, "received event outside the grid (column %d, row %d)\n", e.column, e.row);
        netgame_EndMatch();
    }
    mirror->shot_x = flight_LoadedShotX(mirror);
    mirror->prev_shot_x = mirror->shot_x;
    mirror->shot_y = LOADED_SHOT_Y;
    mirror->prev_shot_y = LOADED_SHOT_Y;
    GradeMirror(mirror);
}

// A network battle ends once the peer has finished its side and every event it sent has been shown.
static void NetworkEndTest()
{
    PlayerField* p1 = &player1_field;
    if (p1->lost == 1) {
        mailbox_SetLocalLost();
    }
    NetStates states;
    mailbox_ReadStates(&states);
    const int peer_done = states.peer_state == NET_STATE_OVER && states.events_waiting == 0;
    if (p1->lost == 1) {
        battle_decided = 1;
        if (peer_done) {
            battle_over = 1;
            if (states.peer_lost == 0) {
                player2_field.battles_won += 1;
            } else {
                std::printf("\xe9galit\xe9 ! Moi qui le dit\n");
            }
        }
    }
    if (states.peer_lost == 1) {
        battle_decided = 1;
        if (peer_done) {
            battle_over = 1;
            if (p1->lost == 0) {
                p1->battles_won += 1;
            } else {
                std::printf("\xe9galit\xe9 ! Opponent qui le dit\n");
            }
        }
    }
    if (states.peer_state == NET_STATE_LEFT) {
        leave_match = 1;
    }
}

static void QueueNetworkEndTexts(Uint32 shown_ms)
{
    PlayerField* p1 = &player1_field;
    PlayerField* p2 = &player2_field;
    const int boast = shown_ms > NET_BOAST_DELAY_MS;
    NetStates states;
    mailbox_ReadStates(&states);
    if (states.local_state != NET_STATE_OVER || network_ok == 0) {
        QueueText(left_by_player == 1 ? NET_LEFT_TEXT : NET_PEER_GONE_TEXT, 0);
        return;
    }
    if (states.peer_lost == 1 && p1->lost == 0) {
        p1->danger_level = DANGER_WON;
        p2->danger_level = DANGER_LOST;
        QueueText(NET_WIN_TEXT, p1->field_left);
        if (player1_depth <= SUPREME_DEPTH && boast) {
            QueueText(NET_SUPREME_TEXT, p1->field_left);
        }
    }
    if (states.peer_lost == 0 && p1->lost == 1) {
        p2->danger_level = DANGER_WON;
        p1->danger_level = DANGER_LOST;
        QueueText(NET_LOSE_TEXT, p1->field_left);
        if (player2_depth <= SUPREME_DEPTH && boast) {
            QueueText(NET_HUMILIATING_TEXT, p1->field_left);
        }
    }
    if (states.peer_lost == 1 && p1->lost == 1) {
        p1->danger_level = DANGER_LOST;
        p2->danger_level = DANGER_LOST;
        QueueText(NET_DRAW_TEXT, p1->field_left);
    }
}

// One frame of the screen after a network battle: the animations go on, the fields and (once the
// receiver thread is done) the outcome are drawn.
static void EndScreenFrame(int with_texts, Uint32 shown_ms)
{
    PlayerField* p1 = &player1_field;
    PlayerField* p2 = &player2_field;
    effects_UpdateFalls(&p1->effects, p1->field_bottom);
    effects_UpdatePops(&p1->effects, p1->field_bottom);
    effects_UpdateFalls(&p2->effects, p2->field_bottom);
    effects_UpdatePops(&p2->effects, p2->field_bottom);
    pix_AnimatePix(&p1->mascot, p1->danger_level);
    pix_AnimatePix(&p2->mascot, p2->danger_level);
    DrawPlayerField(p1);
    DrawPlayerField(p2);
    if (with_texts) {
        QueueNetworkEndTexts(shown_ms);
    }
    ComposeScreen();
    EndFrame();
}

// After the frames of every network battle. The receiver thread may still be sending this side's
// last packet: the window keeps drawing while it finishes, which its own deadlines bound; a player
// who has left, or a match already broken, does not wait for it. Then the outcome stays on screen
// for six seconds, or until START is pressed again by a player who has left, and the thread, if the
// peer never finished, is stopped.
static void EndNetworkBattle()
{
    PlayerField* p1 = &player1_field;
    PlayerField* p2 = &player2_field;
    NetStates states;
    mailbox_ReadStates(&states);
    if (states.local_state == NET_STATE_LEFT && left_by_player == 1) {
        // nothing to wait for: this side has said its last word
    } else if (network_ok == 0) {
        netgame_StopReceiver();
    } else {
        while (netgame_ReceiverDone() == 0 && network_ok == 1) {
            MeasureFrameTime();
            ResetFrameQueues(0);
            ReadKeys();
            EndScreenFrame(0, 0);
        }
    }
    int start_released = 0;
    int leave_screen = 0;
    const Uint32 end_ticks = timer_GetTicks();
    last_ticks = end_ticks;
    player1_depth = reload_Depth(p1);
    player2_depth = reload_Depth(p2);
    mailbox_ReadStates(&states);
    if (states.local_state == NET_STATE_OVER && network_ok == 1) {
        sound_Play(states.peer_lost == 1 && p1->lost == 0 ? SOUND_WON : SOUND_LOST, 0, SOUND_CENTRE);
    }

    while (leave_screen == 0 && timer_GetTicks() - end_ticks <= NET_END_SCREEN_MS) {
        MeasureFrameTime();
        ResetFrameQueues(0);
        ReadKeys();
        if (!KeyDown(KEY_LEAVE)) {
            start_released = 1;
        }
        mailbox_ReadStates(&states);
        if (KeyDown(KEY_LEAVE) && start_released == 1 && states.local_state == NET_STATE_LEFT) {
            leave_screen = 1;
        }
        EndScreenFrame(1, timer_GetTicks() - end_ticks);
    }
    netgame_StopReceiver();
    menu_page = PAGE_NETWORK;
}

// ---- end of a battle ----------------------------------------------------------------------------

// A screen of its own after a battle: the field stays, its mascot keeps moving, and the texts the
// caller queues every frame stand over it, for `duration` or until START is pressed (once seen up).
static void HoldScreen(Uint32 duration, void (*queue_texts)())
{
    PlayerField* p1 = &player1_field;
    const Uint32 start = timer_GetTicks();
    int start_released = 0;
    while (timer_GetTicks() - start <= duration) {
        MeasureFrameTime();
        ResetFrameQueues(0);
        ReadKeys();
        if (!KeyDown(KEY_LEAVE)) {
            start_released = 1;
        } else if (start_released == 1) {
            break;
        }
        effects_UpdateFalls(&p1->effects, p1->field_bottom);
        effects_UpdatePops(&p1->effects, p1->field_bottom);
        pix_AnimatePix(&p1->mascot, p1->danger_level);
        DrawPlayerField(p1);
        queue_texts();
        ComposeScreen();
        EndFrame();
    }
}

static void QueueGameOverTexts()
{
    QueueCentredText(GAME_OVER_TEXT.text, GAME_OVER_TEXT.size, GAME_OVER_TEXT.colour, GAME_OVER_TEXT.y);
    char reached[HELD_SCREEN_TEXT_SIZE];
    std::snprintf(reached, sizeof reached, "LEVEL %d", level_number);
    QueueCentredText(reached, FONT_MEDIUM, FONT_ORANGE, GAME_OVER_LEVEL_Y);
}

static void QueueEndingTexts()
{
    QueueCentredText(ENDING_TITLE_TEXT.text, ENDING_TITLE_TEXT.size, ENDING_TITLE_TEXT.colour,
                     ENDING_TITLE_TEXT.y);
    char cleared[HELD_SCREEN_TEXT_SIZE];
    std::snprintf(cleared, sizeof cleared, "YOU CLEARED ALL %d LEVELS!", level_number);
    QueueCentredText(cleared, FONT_SMALL, FONT_ORANGE, ENDING_COUNT_Y);
}

// The last level is cleared: the mascot celebrates the whole adventure before level 1 comes again.
static void ShowEnding()
{
    player1_field.danger_level = DANGER_WON;
    HoldScreen(ENDING_MS, QueueEndingTexts);
}

// The run is over: the level reached is shown, then the menu comes back where a press of fire starts
// nothing.
static void ShowGameOver()
{
    HoldScreen(GAME_OVER_MS, QueueGameOverTexts);
    menu_ReturnAfterGameOver();
    if (solo_RunEntersTable()) {
        records_StartEntry(score_run, level_number); // the letters first, then the table
    }
}

static void EndSolo()
{
    PlayerField* p1 = &player1_field;
    if (p1->cleared == 1) {
        battle_decided = 1;
        if (p1->danger_level != DANGER_CLEARED) {
            sound_Play(SOUND_CLEARED, 0, SOUND_CENTRE);
        }
        p1->danger_level = DANGER_CLEARED;
        const int shift = (column_count == LONG_COLUMNS) ? LONG_FIELD_TEXT_SHIFT : 0;
        QueueText(ROUND_TEXT, p1->field_left + shift);
        QueueText(CLEAR_TEXT, p1->field_left + shift);
        solo_QueueClearResults();
        if (EffectsDone(p1) && timer_GetTicks() - decided_ticks > SOLO_END_DELAY_MS) {
            battle_over = 1;
            if (level_number >= last_level && level_own_count > 0) {
                leave_match = 1; // the player's own levels end with their last, back where they came from
            } else if (level_number >= last_level) {
                screen_after_battle = SCREEN_ENDING;
            }
        }
    }
    if (p1->lost == 1) {
        battle_decided = 1;
        if (p1->danger_level != DANGER_LOST) {
            sound_Play(SOUND_LOST, 0, SOUND_CENTRE);
        }
        p1->danger_level = DANGER_LOST;
        if (EffectsDone(p1) && timer_GetTicks() - decided_ticks > SOLO_END_DELAY_MS) {
            screen_after_battle = SCREEN_GAME_OVER;
            leave_match = 1;
        }
    }
}

// The texts over a lost duel field; the other side won unless it lost in the same frame.
static void ShowDuelOutcome(const PlayerField* loser, PlayerField* other, int other_depth)
{
    if (other->lost == 0) {
        QueueText(LOSE_TEXT, loser->field_left);
        QueueText(WIN_TEXT, other->field_left);
        other->danger_level = DANGER_WON;
        if (other_depth <= SUPREME_DEPTH) {
            QueueText(SUPREME_TEXT, other->field_left);
            QueueText(HUMILIATING_TEXT, loser->field_left);
        }
    } else {
        QueueText(DRAW_TEXT, loser->field_left);
    }
}

// The winner's depth is taken in the first frame of the loss, before anything else can change it.
static void EndDuel()
{
    PlayerField* p1 = &player1_field;
    PlayerField* p2 = &player2_field;
    if (p1->lost == 1) {
        battle_decided = 1;
        if (p1->danger_level != DANGER_LOST) {
            player2_depth = reload_Depth(p2);
            sound_Play(game_mode == MODE_VERSUS_CPU ? SOUND_LOST : SOUND_WON, 0, field_MiddleX(p2));
        }
        p1->danger_level = DANGER_LOST;
        ShowDuelOutcome(p1, p2, player2_depth);
    }
    if (p2->lost == 1) {
        battle_decided = 1;
        if (p2->danger_level != DANGER_LOST) {
            player1_depth = reload_Depth(p1);
            sound_Play(SOUND_WON, 0, field_MiddleX(p1));
        }
        p2->danger_level = DANGER_LOST;
        ShowDuelOutcome(p2, p1, player1_depth);
    }
    if ((p1->lost == 1 || p2->lost == 1) && timer_GetTicks() - decided_ticks > DUEL_END_DELAY_MS) {
        if (p1->lost == 0) {
            p1->battles_won += 1;
        }
        if (p2->lost == 0) {
            p2->battles_won += 1;
        }
        // A battle against the CPU counts in the record at its strength; a draw counts for neither.
        if (game_mode == MODE_VERSUS_CPU && p1->lost != p2->lost) {
            progress_NoteResult(p2->cpu_level, p2->lost);
        }
        battle_over = 1;
    }
}

// ---- one frame ----------------------------------------------------------------------------------

// Leaving, pausing and the human launchers: what the keys read this frame ask for.
static void FollowKeys(const PlayerField* p1)
{
    sound_FollowToggleKey(KeyDown(SDLK_m));

    // Leaving, refused while player 1's loss is on screen.
    if (KeyDown(KEY_LEAVE) && p1->lost != 1) {
        leave_match = 1;
        left_by_player = 1;
        if (game_mode == MODE_NETWORK) {
            mailbox_Leave();
        }
    }

    // Pause, in every battle but a network one, where the peer plays on. The first frame still shows
    // what InitOneBattle queued, so the pause waits for the next.
    if (PausePressed() && game_mode != MODE_NETWORK && battle_started == 1 && leave_match == 0) {
        PauseBattle();
    }

    // Human control.
    if (game_mode == MODE_TWO_PLAYERS) {
        ControlTwoPlayers();
    } else if (game_mode != MODE_CPU_VERSUS_CPU) {
        ControlPlayerOne();
    }
}

// Player 1's launcher and shot, and the exchange with the peer in a network battle.
static void MovePlayerOne(PlayerField* p1)
{
    // Once the receiver thread has read the peer's loss, this side's last packet may already be on its
    // way: a shot landing now would never reach the peer.
    if (battle_decided == 0) {
        NetStates states = {};
        if (game_mode == MODE_NETWORK) {
            mailbox_ReadStates(&states);
        }
        if (states.peer_lost == 0) {
            UpdateLauncher(p1);
        }
    }

    if (game_mode == MODE_NETWORK) {
        HandOverToPeer(p1);
        loop_ApplyReceivedEvent();
    }
}

// The effects, player 2's launcher where this machine plays it, the mascots and both fields.
static void AnimateAndDraw(PlayerField* p1, PlayerField* p2, int solo)
{
    effects_UpdateFalls(&p1->effects, p1->field_bottom);
    effects_UpdatePops(&p1->effects, p1->field_bottom);
    if (!solo) {
        if (game_mode != MODE_NETWORK && battle_decided == 0) {
            UpdateLauncher(p2);
        }
        effects_UpdateFalls(&p2->effects, p2->field_bottom);
        effects_UpdatePops(&p2->effects, p2->field_bottom);
    }

    pix_AnimatePix(&p1->mascot, p1->danger_level);
    if (!solo) {
        pix_AnimatePix(&p2->mascot, p2->danger_level);
    }
    DrawPlayerField(p1);
    if (!solo) {
        DrawPlayerField(p2);
    }
}

static void RunFrame()
{
    PlayerField* p1 = &player1_field;
    PlayerField* p2 = &player2_field;
    const int solo = (game_mode == MODE_SOLO);

    left_by_player = 0;

    // Timing: every motion is scaled by the length of the previous frame.
    MeasureFrameTime();

    // The first frame of a battle still shows what InitOneBattle queued.
    ResetFrameQueues(battle_started == 0);

    ReadKeys();
    FollowKeys(p1);
    PlayCpuSides();
    MovePlayerOne(p1);
    if (aim_guide_on == 1) {
        DrawAimGuide();
    }
    AnimateAndDraw(p1, p2, solo);

    if (battle_decided == 0) {
        decided_ticks = timer_GetTicks();
    }

    // End of the battle.
    if (solo) {
        EndSolo();
    } else if (game_mode == MODE_NETWORK) {
        NetworkEndTest();
    } else {
        EndDuel();
    }

    MeasureFrameRate();
    if (solo) {
        solo_DrawScore(battle_started == 0);
        const int long_field = column_count == LONG_COLUMNS;
        notice_Draw(level_screen_background, long_field ? NOTICE_LONG_X : NOTICE_SHORT_X,
                    long_field ? NOTICE_LONG_Y : NOTICE_SHORT_Y);
    } else {
        notice_Draw(bg_plage_2j, NOTICE_DUEL_X, NOTICE_DUEL_Y);
    }
    ComposeScreen();
    battle_started = 1;
    EndFrame();
}

// Called by the outer loop after the fields were laid out for game_mode; returns when the player
// leaves with START, when a solo game is lost, or when the network game ends.
void PlayMatch()
{
    leave_match = 0;
    fps_frames = 0;
    pause_released = 0;
    if (game_mode == MODE_SOLO) {
        last_level = level_CountLevels();
        solo_StartRun();
    }
    // A broken link ended the last network match, not this one.
    netgame_MatchStarts();
    while (leave_match == 0 && network_ok == 1) {
        InitOneBattle();
        if (game_mode == MODE_SOLO) {
            solo_StartLevel();
        }
        if (game_mode == MODE_SOLO && level_own_count == 0) {
            progress_NoteLevel(level_number);
        }
        left_by_player = 0;
        if (game_mode == MODE_NETWORK && opening_left_by_player == 1) {
            left_by_player = 1;
            leave_match = 1;
            mailbox_Leave();
        }
        battle_over = 0;
        last_ticks = timer_GetTicks();
        fps_window_start = last_ticks;
        fps_frames = 0;
        battle_decided = 0;
        screen_after_battle = SCREEN_NONE;
        while (battle_over == 0 && leave_match == 0 && network_ok == 1) {
            RunFrame();
        }
        if (screen_after_battle == SCREEN_GAME_OVER) {
            ShowGameOver();
        } else if (screen_after_battle == SCREEN_ENDING) {
            ShowEnding();
        }
        if (game_mode == MODE_NETWORK) {
            EndNetworkBattle();
        }
    }
    // Both sides have finished with the connection: the next network match opens its own.
    if (game_mode == MODE_NETWORK) {
        netgame_StopReceiver();
        SDLNet_TCP_Close(&net_peer_socket);
    }
}
