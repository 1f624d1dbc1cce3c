// The receiver thread of a network battle, which exchanges the 24-byte packet with the peer in
// lock-step, at most once per frame of this side, and the bounded waits every exchange and the
// opening are made of.
#pragma once

#include <SDL.h>

#include <atomic>

#include "net/mailbox.h"

// Every phase of the exchange has to be completed within this long: the opening, each packet, and
// the end of the battle once this side's own is over. A peer that cannot is taken as broken.
constexpr int NET_PHASE_LIMIT_MS = 15000;

extern std::atomic<int> network_ok; // the match may go on; 0 after a transport or protocol error
extern int is_host;                 // this machine deals the openings

// Written only through these: the menu says who hosts, a match starts with the link sound, and the
// battle loop or the opening ends the match when the peer sent what no battle can produce.
void netgame_SetHost(int host);
void netgame_MatchStarts();
void netgame_EndMatch();

// A whole received length, within a deadline, in short slices: between two slices the receiver
// thread checks for a request to stop, and the main thread (keep_alive set) keeps its window alive
// and may give up (keep_alive returns 1). 0, or -1 with the reason in platform_ErrorText(), naming the
// phase ("peer silent for 15 s during the opening"). The deadline is on timer_RealTicks's clock, which
// neither a test's clock nor a pause holds back.
int netgame_ReceiveAll(void* buffer, int length, Uint32 deadline, const char* phase, int (*keep_alive)());
// The same for a whole send.
int netgame_SendAll(const void* data, int length, Uint32 deadline, const char* phase, int (*keep_alive)());

// Starts the receiver thread for a battle whose mailbox has been reset; -1 with the reason in
// platform_ErrorText() when the thread cannot be created.
int netgame_StartReceiver();
// Called by the battle loop at the end of each frame of a network battle (and of its end screen): the
// receiver thread sends at most one packet per frame.
void netgame_FrameDone();
// 1 once the receiver thread has ended by itself (or none runs).
int netgame_ReceiverDone();
// Ends the receiver thread now (it notices within one slice), joins it, and forgets it. Harmless when
// none runs. Called by the battle loop after a network battle, and on quitting.
void netgame_StopReceiver();
// On quitting the program: the receiver thread ends before the connection is closed.
void netgame_Shutdown();

// One exchange: sends this machine's packet, reads and applies the peer's. 0 go on, -1 transport or
// protocol error (reported on standard error), -2 both directions finished. Called by the receiver
// thread; deadline is the end of the packet phase.
int WriteNetgamePacket(Uint32 deadline);

// Test seams. The game never sets them.
extern int net_phase_limit_ms;  // NET_PHASE_LIMIT_MS unless a test shortens it
extern int net_lockstep_frames; // 1: netgame_FrameDone waits until that frame's exchange is done,
                                // so that both sides of a test see each other frame by frame
