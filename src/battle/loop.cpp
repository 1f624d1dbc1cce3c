// The battle loop: one match, battle after battle, frame after frame. The steps a network battle adds
// are in netbattle.cpp.
#include "battle/loop.h"

#include <cstdio>

#include "base/platform.h"
#include "base/progress.h"
#include "base/sys.h"
#include "base/timer.h"
#include "battle/match.h"
#include "battle/netbattle.h"
#include "battle/opening.h"
#include "battle/render.h"
#include "battle/screen.h"
#include "battle/solo.h"
#include "battle/start.h"
#include "board/drawing.h"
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
#include "sound/music.h"
#include "sound/sound.h"

// Key codes of the key state (the pad's buttons behind them depend on the mode).
constexpr int KEY_FIRE_1 = SDLK_SPACE;
constexpr int KEY_LEFT_1 = SDLK_LEFT;
constexpr int KEY_RIGHT_1 = SDLK_RIGHT;
constexpr int KEY_FIRE_2 = SDLK_KP0; // two players on one pad only
constexpr int KEY_LEFT_2 = SDLK_s;
constexpr int KEY_RIGHT_2 = SDLK_d;
constexpr int KEY_PAUSE = SDLK_p; // the handheld's SELECT

constexpr int LONG_FIELD_TEXT_SHIFT = 150; // the solo texts sit further right over a long field

constexpr BattleText ROUND_TEXT = {"ROUND", FONT_MEDIUM, FONT_ORANGE, 40, 140};
constexpr BattleText CLEAR_TEXT = {"CLEAR!", FONT_MEDIUM, FONT_ORANGE, 35, 210};
constexpr BattleText LOSE_TEXT = {"YOU LOSE", FONT_MEDIUM, FONT_ORANGE, 0, 200};
constexpr BattleText WIN_TEXT = {"YOU WIN", FONT_MEDIUM, FONT_ORANGE, 20, 200};
constexpr BattleText SUPREME_TEXT = {"SUPREME VICTORY!", FONT_SMALL, FONT_ROUGE, 5, 250};
constexpr BattleText HUMILIATING_TEXT = {"HUMILIATING DEFEAT!", FONT_SMALL, FONT_ROUGE, -15, 250};
constexpr BattleText DRAW_TEXT = {"DRAW!", FONT_MEDIUM, FONT_ORANGE, 40, 200};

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
static Uint32 decided_ticks;
static int fps_frames;
static Uint32 fps_window_start;
static int fps;
static int player1_depth;
static int player2_depth;
static int pause_released; // the pause key seen up since the last press
static int last_level;     // the highest-numbered level file, counted when a solo match starts
enum { SCREEN_NONE, SCREEN_GAME_OVER, SCREEN_ENDING };
static int after_battle_screen; // what a solo battle's end shows once its last frame is done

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

// ---- timing ------------------------------------------------------------------------------------

// Between two frames: in a network battle this frame's exchange with the peer may go first.
static void EndFrame()
{
    if (game_mode == MODE_NETWORK) {
        netbattle_FrameDone();
    }
    screen_EndFrame();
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
    match_NoteFrameRate(fps);
}

// ---- human control --------------------------------------------------------------------------------

// A latch opens once its key has been seen released: a key held into a battle, or held since the
// last shot, does nothing until it is pressed again.
static void LatchOnRelease(int key, int* latch)
{
    if (!screen_KeyDown(key)) {
        *latch = 1;
    }
}

// Turning and firing of one human side. With both turn keys down the right turn wins: it comes last.
static void TurnAndFire(PlayerField* field, int key_left, int key_right, int key_fire)
{
    if (screen_KeyDown(key_left) && field->left_latch == 1 && battle_decided == 0) {
        field->turn_start_angle = field->angle;
        field->turn_rate = LAUNCHER_TURN_RATE;
        field->turning = 1;
    }
    if (screen_KeyDown(key_right) && field->right_latch == 1 && battle_decided == 0) {
        field->turn_start_angle = field->angle;
        field->turn_rate = -LAUNCHER_TURN_RATE;
        field->turning = 1;
    }
    // A loaded launcher fires by itself once the bubble has waited more than AUTO_FIRE_MS.
    if (field->shot_flying == 0 && battle_decided == 0 && field->penalty_left == 0 &&
        ((screen_KeyDown(key_fire) && field->fire_latch == 1) ||
         timer_GetTicks() - field->reload_ticks > AUTO_FIRE_MS)) {
        field->fire_latch = 0;
        flight_Fire(field, field->angle);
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
    if (!screen_KeyDown(KEY_PAUSE)) {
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
    drawing_QueueBackgroundPatch(field, x, PAUSE_TEXT.y, width, height);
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
        screen_ResetFrameQueues(0);
        screen_ReadKeys();
        if (PausePressed()) {
            paused = 0;
        } else if (screen_KeyDown(KEY_LEAVE) && p1->lost != 1) {
            leave_match = 1;
            left_by_player = 1;
        }
        screen_QueueText(PAUSE_TEXT, PauseTextX(p1));
        if (game_mode != MODE_SOLO) {
            screen_QueueText(PAUSE_TEXT, PauseTextX(p2));
        }
        screen_ComposeScreen();
        EndFrame();
    }
    timer_Resume();
    screen_ResetFrameQueues(0);
    ErasePauseText(p1);
    if (game_mode != MODE_SOLO) {
        ErasePauseText(p2);
    }
    // The keys as they are now, not as they were when the pause began.
    if (leave_match == 0) {
        screen_ReadKeys();
    }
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
        screen_MeasureFrameTime();
        screen_ResetFrameQueues(0);
        screen_ReadKeys();
        if (!screen_KeyDown(KEY_LEAVE)) {
            start_released = 1;
        } else if (start_released == 1) {
            break;
        }
        effects_UpdateFalls(&p1->effects, p1->field_bottom);
        effects_UpdatePops(&p1->effects, p1->field_bottom);
        pix_AnimatePix(&p1->mascot, p1->danger_level);
        DrawPlayerField(p1);
        queue_texts();
        screen_ComposeScreen();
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
    music_Play(MUSIC_JINGLE);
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
        match_NoteDecided();
        if (p1->danger_level != DANGER_CLEARED) {
            sound_Play(SOUND_CLEARED, 0, SOUND_CENTRE);
        }
        p1->danger_level = DANGER_CLEARED;
        const int shift = (column_count == LONG_COLUMNS) ? LONG_FIELD_TEXT_SHIFT : 0;
        screen_QueueText(ROUND_TEXT, p1->field_left + shift);
        screen_QueueText(CLEAR_TEXT, p1->field_left + shift);
        solo_QueueClearResults();
        if (EffectsDone(p1) && timer_GetTicks() - decided_ticks > SOLO_END_DELAY_MS) {
            match_NoteOver();
            if (level_number >= last_level && level_own_count > 0) {
                leave_match = 1; // the player's own levels end with their last, back where they came from
            } else if (level_number >= last_level) {
                after_battle_screen = SCREEN_ENDING;
            }
        }
    }
    if (p1->lost == 1) {
        match_NoteDecided();
        if (p1->danger_level != DANGER_LOST) {
            sound_Play(SOUND_LOST, 0, SOUND_CENTRE);
        }
        p1->danger_level = DANGER_LOST;
        if (EffectsDone(p1) && timer_GetTicks() - decided_ticks > SOLO_END_DELAY_MS) {
            after_battle_screen = SCREEN_GAME_OVER;
            leave_match = 1;
        }
    }
}

// The texts over a lost duel field; the other side won unless it lost in the same frame.
static void ShowDuelOutcome(const PlayerField* loser, PlayerField* other, int other_depth)
{
    if (other->lost == 0) {
        screen_QueueText(LOSE_TEXT, loser->field_left);
        screen_QueueText(WIN_TEXT, other->field_left);
        other->danger_level = DANGER_WON;
        if (other_depth <= SUPREME_DEPTH) {
            screen_QueueText(SUPREME_TEXT, other->field_left);
            screen_QueueText(HUMILIATING_TEXT, loser->field_left);
        }
    } else {
        screen_QueueText(DRAW_TEXT, loser->field_left);
    }
}

// The winner's depth is taken in the first frame of the loss, before anything else can change it.
static void EndDuel()
{
    PlayerField* p1 = &player1_field;
    PlayerField* p2 = &player2_field;
    if (p1->lost == 1) {
        match_NoteDecided();
        if (p1->danger_level != DANGER_LOST) {
            player2_depth = reload_Depth(p2);
            sound_Play(game_mode == MODE_VERSUS_CPU ? SOUND_LOST : SOUND_WON, 0, field_MiddleX(p2));
        }
        p1->danger_level = DANGER_LOST;
        ShowDuelOutcome(p1, p2, player2_depth);
    }
    if (p2->lost == 1) {
        match_NoteDecided();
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
        match_NoteOver();
    }
}

// ---- one frame ----------------------------------------------------------------------------------

// Leaving, pausing and the human launchers: what the keys read this frame ask for.
static void FollowKeys(const PlayerField* p1)
{
    sound_FollowToggleKey(screen_KeyDown(SDLK_m));
    music_FollowToggleKey(screen_KeyDown(SDLK_n));

    // Leaving, refused while player 1's loss is on screen.
    if (screen_KeyDown(KEY_LEAVE) && p1->lost != 1) {
        leave_match = 1;
        left_by_player = 1;
        if (game_mode == MODE_NETWORK) {
            netbattle_Leave();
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
        if (game_mode != MODE_NETWORK || !netbattle_PeerLost()) {
            UpdateLauncher(p1);
        }
    }

    if (game_mode == MODE_NETWORK) {
        netbattle_Exchange(p1);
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
    screen_MeasureFrameTime();

    // The first frame of a battle still shows what InitOneBattle queued.
    screen_ResetFrameQueues(battle_started == 0);

    screen_ReadKeys();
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
        if (netbattle_EndTest()) {
            leave_match = 1;
        }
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
    screen_ComposeScreen();
    match_NoteStarted(1);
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
    netbattle_MatchStarts();
    while (leave_match == 0 && netbattle_LinkUp()) {
        InitOneBattle();
        if (game_mode == MODE_SOLO) {
            solo_StartLevel();
        }
        if (game_mode == MODE_SOLO && level_own_count == 0) {
            progress_NoteLevel(level_number);
        }
        // A level plays its world's theme (going on with it within a world), every duel the duel's.
        const int theme = game_mode == MODE_SOLO ? music_WorldTheme(level_WorldOf(level_number)) : MUSIC_DUEL;
        left_by_player = 0;
        if (game_mode == MODE_NETWORK && opening_left_by_player == 1) {
            left_by_player = 1;
            leave_match = 1;
            netbattle_Leave();
        }
        match_BeginBattle();
        fps_window_start = timer_GetTicks();
        screen_SetFrameClock(fps_window_start);
        fps_frames = 0;
        after_battle_screen = SCREEN_NONE;
        // A new theme starts after the first frame, which composes the whole screen: starting a module
        // costs some 95 000 instructions (libmikmod clears its buffers), and a frame later it fades in
        // all the same.
        int theme_due = 1;
        while (battle_over == 0 && leave_match == 0 && netbattle_LinkUp()) {
            RunFrame();
            if (theme_due) {
                music_Play(theme);
                theme_due = 0;
            }
        }
        if (after_battle_screen == SCREEN_GAME_OVER) {
            ShowGameOver();
        } else if (after_battle_screen == SCREEN_ENDING) {
            ShowEnding();
        }
        if (game_mode == MODE_NETWORK) {
            netbattle_EndBattle(left_by_player);
            menu_SetPage(PAGE_NETWORK);
        }
    }
    // Both sides have finished with the connection: the next network match opens its own.
    if (game_mode == MODE_NETWORK) {
        netbattle_MatchOver();
    }
}
