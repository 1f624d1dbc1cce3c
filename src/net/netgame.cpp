// The network game state shared by the battle loop, the landing code and the receiver thread.
#include "net/netgame.h"

int net_receiving = 0;
int net_send_mode = 0;
int net_local_state = 0;
int net_peer_state = 0;
int net_local_lost = 0;
int net_peer_lost = 0;
NetEvent net_out_events[NET_EVENT_QUEUE_SIZE];
int net_out_count = 0;
NetEvent net_in_events[NET_EVENT_QUEUE_SIZE];
int net_in_count = 0;
int net_out_rows[NET_ROW_COLUMNS][NET_ROW_QUEUE_SIZE];
int net_out_rows_count = 0;
int net_out_shots = 0;
int net_in_rows[NET_ROW_COLUMNS][NET_ROW_QUEUE_SIZE];
int net_in_rows_count = 0;
int net_sent_penalty = 0;
int net_sent_penalty_shown = 0;
int net_started = 0;
int network_ok = 1; // the match may go on until the receiver thread reports a transport error
int is_host = 0;
SDL_Thread* net_thread = nullptr;
