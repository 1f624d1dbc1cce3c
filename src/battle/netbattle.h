// The steps a network battle adds to the battle loop, the only part of the battle that speaks to the
// network (with the duel opening): called by the loop and the start of a battle on the main thread, in a
// network battle only.
#pragma once

#include "board/field.h"

// At the start of a match: a broken link ended the last network match, not this one.
void netbattle_MatchStarts();
// At the start of every network battle, once the opening is dealt and both launchers are loaded: the
// mirror (player 2) and the mailbox set for a new battle; then the receiver thread started, unless the
// opening broke the link.
void netbattle_ResetBattle();
void netbattle_StartReceiver();
// 0 once the link broke or the peer broke the rules: the match ends.
int netbattle_LinkUp();
// This side leaves the match: the peer is told with the next packet.
void netbattle_Leave();
// 1 once the receiver thread has read the peer's loss.
int netbattle_PeerLost();

// Once per frame, after player 1's launcher moved: player 1's frame handed over to the peer, then the
// peer's launcher and at most one of its events applied to the mirror; the battle's state then notes
// whether the first exchange is done (the mirror is drawn as the peer reports it from then on).
void netbattle_Exchange(PlayerField* p1);
void netbattle_ApplyReceivedEvent();

// The end test of a frame: decides the battle once both sides are done; returns 1 when the peer has
// left the match.
int netbattle_EndTest();
// At the end of a frame, before its last step (screen_EndFrame): this frame's exchange may go.
void netbattle_FrameDone();

// After the frames of every network battle: the end screen, its texts for a player who left (1) or
// for the peer gone.
void netbattle_EndBattle(int left_by_player);
// At the end of a network match: the receiver stopped and the connection closed.
void netbattle_MatchOver();
