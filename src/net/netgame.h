// Network game state shared by the battle loop, the landing code and the receiver thread, the 24-byte
// packet the two machines exchange in lock-step, and the receiver thread that exchanges it.
#pragma once

#include <SDL.h>

#include <atomic>

constexpr int NET_EVENT_QUEUE_SIZE = 500;
constexpr int NET_ROW_QUEUE_SIZE = 20;
constexpr int NET_ROW_COLUMNS = 8;

enum { NET_EVENT_NONE = 0, NET_EVENT_SHOT = 1, NET_EVENT_PENALTY = 2 };
enum { NET_STATE_PLAYING = 0, NET_STATE_OVER = 1, NET_STATE_LEFT = 2 };

struct NetEvent {
    int column;
    int row;
    int colour;
    int kind;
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

constexpr int NET_MIRROR_SHIFT = 304;       // between the two fields' field_left
constexpr int NET_PENALTY_PER_PACKET = 127; // what one signed byte carries; the rest waits for the next
constexpr int NET_PENALTY_OWED_MAX = 10000; // more owed than this cannot come from a real battle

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
extern int net_sent_penalty;
extern int net_sent_penalty_shown;
// Single words that one thread writes and the other reads without the lock.
extern std::atomic<int> net_started;
extern std::atomic<int> network_ok;         // the match may go on; 0 after a transport or protocol error
extern std::atomic<int> net_join_requested; // the battle loop waits for the receiver thread to end
extern Uint32 net_join_ticks;               // when it began to wait (SDL_GetTicks), under the lock
extern int is_host;
extern SDL_Thread* net_thread;

// The receiver thread of a network battle: started by InitOneBattle, joined by the battle loop.
// Exchanges packets until both directions are finished or the link fails; returns 0.
int NetgameThread(void* unused);

// One exchange: sends this machine's packet, reads and applies the peer's. 0 go on, -1 transport or
// protocol error (reported on standard error), -2 both directions finished. Called by NetgameThread.
int WriteNetgamePacket();

// The halves of an exchange, with field_mutex held by the caller. Building takes the oldest waiting
// event and, with the 17th shot since the last row, the oldest waiting row. Applying checks every
// value of the packet before it uses any: a packet with a value out of range, or one that would
// overflow a queue, is refused as a whole (-1, with what was wrong on standard error) and changes
// nothing; else it is stored and 0 returned.
void netgame_BuildPacket(NetgamePacket* packet);
int netgame_ApplyPacket(const NetgamePacket* packet);

// Reads exactly length bytes, completing short reads; 0, or -1 when the link failed or was closed.
int netgame_ReceiveAll(void* buffer, int length);
