// The network game's mailbox: everything the battle loop and the receiver thread hand each other
// (this side's launcher, landings and pushed rows going out; the peer's launcher, landings, rows,
// penalty and states coming in), behind one lock that only this module takes. The battle loop and
// the receiver thread call these operations and never touch each other's records.
#pragma once

#include <atomic>

#include "board/field.h"

constexpr int NET_EVENT_QUEUE_SIZE = 500;
constexpr int NET_ROW_QUEUE_SIZE = 20;
constexpr int NET_ROW_COLUMNS = 8;
constexpr int NET_FRAME_EVENTS_MAX = 4; // landings one frame can hand over; one shot lands per frame
constexpr int NET_FRAME_ROWS_MAX = 4;

enum { NET_EVENT_NONE = 0, NET_EVENT_SHOT = 1, NET_EVENT_PENALTY = 2 };
// A field's outbox is what the packets carry: the same kinds of landing, as many a frame, rows as wide.
static_assert(int{NET_EVENT_SHOT} == int{LANDING_SHOT} && int{NET_EVENT_PENALTY} == int{LANDING_PENALTY});
static_assert(NET_FRAME_EVENTS_MAX == OUTBOX_SIZE && NET_FRAME_ROWS_MAX == OUTBOX_SIZE);
static_assert(NET_ROW_COLUMNS == SHORT_COLUMNS && NET_ROW_COLUMNS == FIELD_LAYOUTS[LAYOUT_DUEL].columns);
enum { NET_STATE_PLAYING = 0, NET_STATE_OVER = 1, NET_STATE_LEFT = 2 };
enum { NET_SEND_NONE = 0, NET_SEND_EVERY = 1, NET_SEND_LAST = 2 };

struct NetEvent {
    int column;
    int row;
    int colour;
    int kind;
};

// A launcher as the packet carries it: whole logical units and degrees.
struct NetLauncher {
    int shot_x;
    int shot_y;
    int shot_colour;
    int next_colour;
    int angle;
};

// What one frame of this side hands to the peer: the launcher as the frame left it, the penalty
// bubbles earned, and the landings and pushed rows in the order they happened.
struct NetLocalReport {
    NetLauncher launcher;
    int penalty;
    NetEvent events[NET_FRAME_EVENTS_MAX];
    int event_count;
    int rows[NET_FRAME_ROWS_MAX][NET_ROW_COLUMNS];
    int row_count;
};

// The states the battle loop decides on, read together under the lock.
struct NetStates {
    int local_state;
    int peer_state;
    int local_lost;
    int peer_lost;
    int events_waiting;
};

// One exchange, the same in both directions. Two-byte fields are in the sender's native byte order;
// single bytes are read back as signed, so 0xFF reads as -1.
constexpr int NET_PACKET_SIZE = 24;
enum {
    PACKET_SHOT_X = 0,      // int16: player 1's shot_x; the receiver adds NET_MIRROR_SHIFT
    PACKET_SHOT_Y = 2,      // int16
    PACKET_SHOT_COLOUR = 4, // int8
    PACKET_NEXT_COLOUR = 5,
    PACKET_EVENT_KIND = 6, // 0 when no event; then column, row and colour
    PACKET_EVENT_COLUMN = 7,
    PACKET_EVENT_ROW = 8,
    PACKET_EVENT_COLOUR = 9,
    PACKET_PENALTY = 10, // penalty bubbles sent to the receiver with this packet
    PACKET_ANGLE = 12,   // int16, whole degrees
    PACKET_ROW = 14,     // eight cells of a new top row, or eight -1
    PACKET_LOST = 22,
    PACKET_STATE = 23
};
struct NetgamePacket {
    unsigned char bytes[NET_PACKET_SIZE];
};

constexpr int NET_MIRROR_SHIFT = DUEL_FIELD_SHIFT; // between the two fields' field_left
static_assert(NET_MIRROR_SHIFT == 304, "a peer mirrors the shots it receives by this much");
constexpr int NET_PENALTY_PER_PACKET = 127; // what one signed byte carries; the rest waits for the next
constexpr int NET_PENALTY_OWED_MAX = 10000; // more owed than this cannot come from a real battle

// The mailbox's records, written only here under its lock. Tests and the fuzz target read them.
extern int net_receiving;
extern int net_send_mode;
extern int net_local_state;
extern int net_peer_state;
extern int net_local_lost;
extern int net_peer_lost;
extern NetEvent net_out_events[NET_EVENT_QUEUE_SIZE];
extern int net_out_count;
extern NetEvent net_in_events[NET_EVENT_QUEUE_SIZE];
extern int net_in_count;
extern int net_out_rows[NET_ROW_COLUMNS][NET_ROW_QUEUE_SIZE];
extern int net_out_rows_count;
extern int net_out_shots;
extern int net_in_rows[NET_ROW_COLUMNS][NET_ROW_QUEUE_SIZE];
extern int net_in_rows_count;
extern NetLauncher net_local_launcher;
extern int net_out_penalty;
extern NetLauncher net_peer_launcher;
extern int net_peer_launcher_fresh; // a packet came since the battle loop last took the launcher
extern int net_in_penalty;
extern std::atomic<int> net_started; // the first exchange of the battle is done
void mailbox_NoteStarted();

// Creates and destroys the lock; called once by start-up and shutdown. -1 with SDL's reason on failure.
int mailbox_Init();
void mailbox_Quit();

// Empties every queue and puts both states back to playing, with this side's launcher as it stands
// at the start of the battle. Called by the battle's set-up before the receiver thread starts.
void mailbox_Reset(const NetLauncher* launcher);

// ---- the battle loop's side (main thread) ----

// Hands over one frame of this side. Landings and rows go in together, so that a row pushed after
// a shot is waiting when that shot's event is sent. A full queue drops the rest: 500 unsent landings
// or 20 unsent rows mean the link has stalled, and penalty bubbles that would make more than 10,000 owed
// are dropped too. Returns the penalty bubbles taken: the report's, or 0 when they were dropped.
int mailbox_PostLocal(const NetLocalReport* report);
// Player 1 has lost this battle: the next packets say so.
void mailbox_SetLocalLost();
// The player leaves the match: the next packet carries state 2 and is the last.
void mailbox_Leave();
// The oldest received landing, removed from the queue: 1, or 0 when none waits.
int mailbox_TakeEvent(NetEvent* event);
// The oldest received row, removed from the queue: 1, or 0 when none waits (cells stay untouched).
int mailbox_TakeRow(int cells[NET_ROW_COLUMNS]);
// The peer's launcher when a packet has come since the last call (1), else 0.
int mailbox_TakePeerLauncher(NetLauncher* launcher);
// The penalty bubbles received since the last call.
int mailbox_TakePeerPenalty();
void mailbox_ReadStates(NetStates* states);

// ---- the receiver thread's side ----

// Builds the next packet to send (the oldest landing, the row due with the 17th shot, the state),
// or returns 0 when nothing more is to be sent.
int mailbox_BuildPacket(NetgamePacket* packet);
// Marks the last packet as sent.
void mailbox_PacketSent();
// 1 while packets from the peer are still to be read.
int mailbox_Receiving();
// Checks every value of a received packet before it uses any: a packet with a value out of range, a
// state the protocol cannot produce, or one that would overflow a queue, is refused as a whole (-1,
// with what was wrong on standard error) and changes nothing; else it is stored and 0 returned.
int mailbox_ApplyPacket(const NetgamePacket* packet);
// 1 once this side's battle is over (lost or left): the end handshake has begun.
int mailbox_LocalOver();
// 1 when both directions are finished.
int mailbox_Finished();
