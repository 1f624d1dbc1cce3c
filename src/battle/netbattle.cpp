// The steps a network battle adds to the battle loop: this side's frame handed over to the peer, the
// peer's events replayed on the mirror (player 2), the end test, and the end screen.
#include "battle/netbattle.h"

#include <cstdio>

#include "base/platform.h"
#include "base/sys.h"
#include "base/timer.h"
#include "battle/match.h"
#include "battle/render.h"
#include "battle/screen.h"
#include "board/drawing.h"
#include "board/field.h"
#include "board/landing.h"
#include "board/launcher.h"
#include "board/matching.h"
#include "board/reload.h"
#include "display/display.h"
#include "display/text.h"
#include "effects/effects.h"
#include "effects/pix.h"
#include "net/link.h"
#include "net/mailbox.h"
#include "net/netgame.h"
#include "sound/sound.h"

constexpr Uint32 NET_END_SCREEN_MS = 5999;
constexpr Uint32 NET_BOAST_DELAY_MS = 2000;
constexpr Uint32 SHOT_FRAME_MS =
    20; // the mirror's shot turns to its next frame this long after the battle starts

// The network end screen; all its texts are placed from player 1's field, the last two from the screen.
constexpr BattleText NET_WIN_TEXT = {"YOU WIN!", FONT_LARGE, FONT_ORANGE, 15, 150};
constexpr BattleText NET_SUPREME_TEXT = {"SUPREME VICTORY!", FONT_MEDIUM, FONT_ROUGE, 15, 250};
constexpr BattleText NET_LOSE_TEXT = {"YOU LOSE!", FONT_LARGE, FONT_ORANGE, 0, 150};
constexpr BattleText NET_HUMILIATING_TEXT = {"HUMILIATING DEFEAT!", FONT_MEDIUM, FONT_ROUGE, -15, 250};
constexpr BattleText NET_DRAW_TEXT = {"DRAW!", FONT_LARGE, FONT_ORANGE, 150, 150};
constexpr BattleText NET_LEFT_TEXT = {"YOU CHOOSE TO DISCONNECT!", FONT_SMALL, FONT_ROUGE, 100, 200};
constexpr BattleText NET_PEER_GONE_TEXT = {"THE OTHER PART HAS DISCONNECTED!", FONT_SMALL, FONT_ROUGE, 50,
                                           200};

// The depths of both fields as the end screen opens, which decide the boasts.
static int player1_depth;
static int player2_depth;

static void EraseMirrorAt(PlayerField* mirror, int x, int y)
{
    drawing_QueueBackgroundPatch(mirror, x, y, BUBBLE_SIZE, BUBBLE_SIZE);
    RepaintCellsUnder(mirror, x - mirror->field_left, y - mirror->field_top, BUBBLE_SIZE, BUBBLE_SIZE);
}

static void QueueMirrorCell(const PlayerField* mirror, int column, int row)
{
    drawing_QueueBubble(mirror->grid[column][row], field_CellX(mirror, column, row),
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
        match_NoteSentPenalty(-1);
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
    match_NoteSentPenalty(mailbox_PostLocal(&report)); // only what goes out is shown as on its way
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
void netbattle_ApplyReceivedEvent()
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
    mirror->shot_x = launcher_LoadedShotX(mirror);
    mirror->prev_shot_x = mirror->shot_x;
    mirror->shot_y = LOADED_SHOT_Y;
    mirror->prev_shot_y = LOADED_SHOT_Y;
    GradeMirror(mirror);
}

// A network battle ends once the peer has finished its side and every event it sent has been shown.
int netbattle_EndTest()
{
    PlayerField* p1 = &player1_field;
    if (p1->lost == 1) {
        mailbox_SetLocalLost();
    }
    NetStates states;
    mailbox_ReadStates(&states);
    const int peer_done = states.peer_state == NET_STATE_OVER && states.events_waiting == 0;
    if (p1->lost == 1) {
        match_NoteDecided();
        if (peer_done) {
            match_NoteOver();
            if (states.peer_lost == 0) {
                player2_field.battles_won += 1;
            } else {
                std::printf("\xe9galit\xe9 ! Moi qui le dit\n");
            }
        }
    }
    if (states.peer_lost == 1) {
        match_NoteDecided();
        if (peer_done) {
            match_NoteOver();
            if (p1->lost == 0) {
                p1->battles_won += 1;
            } else {
                std::printf("\xe9galit\xe9 ! Opponent qui le dit\n");
            }
        }
    }
    return states.peer_state == NET_STATE_LEFT;
}

static void QueueNetworkEndTexts(Uint32 shown_ms, int left_by_player)
{
    PlayerField* p1 = &player1_field;
    PlayerField* p2 = &player2_field;
    const int boast = shown_ms > NET_BOAST_DELAY_MS;
    NetStates states;
    mailbox_ReadStates(&states);
    if (states.local_state != NET_STATE_OVER || network_ok == 0) {
        screen_QueueText(left_by_player == 1 ? NET_LEFT_TEXT : NET_PEER_GONE_TEXT, 0);
        return;
    }
    if (states.peer_lost == 1 && p1->lost == 0) {
        p1->danger_level = DANGER_WON;
        p2->danger_level = DANGER_LOST;
        screen_QueueText(NET_WIN_TEXT, p1->field_left);
        if (player1_depth <= SUPREME_DEPTH && boast) {
            screen_QueueText(NET_SUPREME_TEXT, p1->field_left);
        }
    }
    if (states.peer_lost == 0 && p1->lost == 1) {
        p2->danger_level = DANGER_WON;
        p1->danger_level = DANGER_LOST;
        screen_QueueText(NET_LOSE_TEXT, p1->field_left);
        if (player2_depth <= SUPREME_DEPTH && boast) {
            screen_QueueText(NET_HUMILIATING_TEXT, p1->field_left);
        }
    }
    if (states.peer_lost == 1 && p1->lost == 1) {
        p1->danger_level = DANGER_LOST;
        p2->danger_level = DANGER_LOST;
        screen_QueueText(NET_DRAW_TEXT, p1->field_left);
    }
}

// One frame of the screen after a network battle: the animations go on, the fields and (once the
// receiver thread is done) the outcome are drawn.
static void EndScreenFrame(int with_texts, Uint32 shown_ms, int left_by_player)
{
    PlayerField* p1 = &player1_field;
    PlayerField* p2 = &player2_field;
    effects_UpdateFalls(&p1->effects, p1->field_bottom);
    effects_UpdatePops(&p1->effects, p1->field_bottom);
    effects_UpdateFalls(&p2->effects, p2->field_bottom);
    effects_UpdatePops(&p2->effects, p2->field_bottom);
    pix_AnimatePix(&p1->mascot, p1->danger_level);
    pix_AnimatePix(&p2->mascot, p2->danger_level);
    match_NoteExchangeStarted(net_started == 1);
    DrawPlayerField(p1);
    DrawPlayerField(p2);
    if (with_texts) {
        QueueNetworkEndTexts(shown_ms, left_by_player);
    }
    screen_ComposeScreen();
    netbattle_FrameDone();
    screen_EndFrame();
}

// After the frames of every network battle. The receiver thread may still be sending this side's
// last packet: the window keeps drawing while it finishes, which its own deadlines bound; a player
// who has left, or a match already broken, does not wait for it. Then the outcome stays on screen
// for six seconds, or until START is pressed again by a player who has left, and the thread, if the
// peer never finished, is stopped.
void netbattle_EndBattle(int left_by_player)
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
            screen_MeasureFrameTime();
            screen_ResetFrameQueues(0);
            screen_ReadKeys();
            EndScreenFrame(0, 0, left_by_player);
        }
    }
    int start_released = 0;
    int leave_screen = 0;
    const Uint32 end_ticks = timer_GetTicks();
    screen_SetFrameClock(end_ticks);
    player1_depth = reload_Depth(p1);
    player2_depth = reload_Depth(p2);
    mailbox_ReadStates(&states);
    if (states.local_state == NET_STATE_OVER && network_ok == 1) {
        sound_Play(states.peer_lost == 1 && p1->lost == 0 ? SOUND_WON : SOUND_LOST, 0, SOUND_CENTRE);
    }

    while (leave_screen == 0 && timer_GetTicks() - end_ticks <= NET_END_SCREEN_MS) {
        screen_MeasureFrameTime();
        screen_ResetFrameQueues(0);
        screen_ReadKeys();
        if (!screen_KeyDown(KEY_LEAVE)) {
            start_released = 1;
        }
        mailbox_ReadStates(&states);
        if (screen_KeyDown(KEY_LEAVE) && start_released == 1 && states.local_state == NET_STATE_LEFT) {
            leave_screen = 1;
        }
        EndScreenFrame(1, timer_GetTicks() - end_ticks, left_by_player);
    }
    netgame_StopReceiver();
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

void netbattle_ResetBattle()
{
    match_ResetSentPenalty();

    PlayerField* mirror = &player2_field;
    mirror->shot_x = launcher_LoadedShotX(mirror);
    mirror->prev_shot_x = mirror->shot_x;
    mirror->shot_y = LOADED_SHOT_Y;
    mirror->prev_shot_y = LOADED_SHOT_Y;
    mirror->danger_level = MirrorDangerLevel(mirror);

    mirror->shot_frame_ticks = timer_GetTicks() + SHOT_FRAME_MS;
    mirror->shot_frame = 0;

    // Player 1's landings and row pushes are what the peer is told.
    PlayerField* p1 = &player1_field;
    p1->reports_landings = 1;
    const NetLauncher launcher = {static_cast<int>(p1->shot_x), static_cast<int>(p1->shot_y), p1->shot_colour,
                                  p1->next_colour, static_cast<int>(p1->angle)};
    mailbox_Reset(&launcher);
    match_NoteExchangeStarted(net_started == 1);
}

// An opening cut short by the link leaves no battle to exchange packets for.
void netbattle_StartReceiver()
{
    if (network_ok == 1 && netgame_StartReceiver() != 0) {
        sys_FatalOnOutput("Unable to start network thread: %s\n", platform_ErrorText());
    }
}

void netbattle_MatchStarts()
{
    netgame_MatchStarts();
}

int netbattle_LinkUp()
{
    return network_ok == 1;
}

void netbattle_Leave()
{
    mailbox_Leave();
}

int netbattle_PeerLost()
{
    NetStates states = {};
    mailbox_ReadStates(&states);
    return states.peer_lost != 0;
}

void netbattle_Exchange(PlayerField* p1)
{
    HandOverToPeer(p1);
    netbattle_ApplyReceivedEvent();
    match_NoteExchangeStarted(net_started == 1);
}

void netbattle_FrameDone()
{
    netgame_FrameDone();
}

void netbattle_MatchOver()
{
    netgame_StopReceiver();
    link_Close();
}
