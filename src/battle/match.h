// Match and battle state, and the frame-rate measure.
#pragma once

#include <SDL.h>

#include "base/gamemode.h"

// Mascot states that the end of a battle sets in danger_level; 0 … 3 grade the depth of the bubbles.
enum { DANGER_WON = 4, DANGER_LOST = 5, DANGER_CLEARED = 6 };

constexpr int FPS_WINDOW_FRAMES = 500;
constexpr int NO_FPS_MEASURED = -1;
constexpr int FPS_LOWEST_START = 999999;

extern int aim_guide_on;
extern int aim_guide_count;
extern int battle_started;
extern int battle_over;
extern int battle_decided;
extern int highest_fps;
extern int lowest_fps;
// Network battle: penalty bubbles player 1 has sent that have not yet landed at the peer, and how many
// of them the column between the fields shows.
extern int net_sent_penalty;
extern int net_sent_penalty_shown;
// Network battle: 1 once the first exchange with the peer is done, as the network steps last saw it
// before the fields were drawn; from then on player 2's field is drawn as the mirror of the peer's.
extern int net_exchange_started;

// The match's state is written here only; the loop, the start, the drawing and the network steps report
// to it.
void match_BeginBattle(); // neither decided nor over
void match_NoteDecided(); // a side has won, lost or cleared; the end texts show
void match_NoteOver();    // the battle ends with this frame
void match_NoteStarted(int started);
void match_NoteFrameRate(int fps); // one measured window: the lowest and highest so far
void match_SetAimGuide(int on);
void match_NoteAimGuideCount(int count);
void match_NoteSentPenalty(int change);
void match_NoteSentPenaltyShown(int shown);
void match_ResetSentPenalty();
void match_NoteExchangeStarted(int started);

Uint32 ComputeFrameRate(Uint32 end_ticks, Uint32 start_ticks);
