// Network game state shared by the battle loop, the landing code and the receiver thread.
#pragma once

#include <SDL.h>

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
extern int net_started;
extern int network_ok;
extern int is_host;
extern SDL_Thread* net_thread;
