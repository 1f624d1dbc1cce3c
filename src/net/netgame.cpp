// The network game state, the 24-byte packet, and the receiver thread that exchanges packets with
// the peer in lock-step.
#include "net/netgame.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "battle/match.h"
#include "board/field.h"
#include "board/flight.h"
#include "board/reload.h"
#include "display/display.h"
#include "frame/frame.h"
#include "net/transport.h"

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
std::atomic<int> net_started{0};
std::atomic<int> network_ok{1};
std::atomic<int> net_join_requested{0};
Uint32 net_join_ticks = 0;
int is_host = 0;
SDL_Thread* net_thread = nullptr;

namespace {

constexpr int SEND_MODE_NONE = 0;
constexpr int SEND_MODE_EVERY = 1;
constexpr int SEND_MODE_LAST = 2;
constexpr int EXCHANGE_GO_ON = 0;
constexpr int EXCHANGE_FAILED = -1;
constexpr int EXCHANGE_FINISHED = -2;
constexpr int NO_VALUE = -1; // 0xFF on the wire

// A received shot is drawn where the peer's is; these bounds keep it near the right field.
constexpr int MIRROR_X_MIN = -BUBBLE_SIZE;
constexpr int MIRROR_X_MAX = LOGICAL_WIDTH + BUBBLE_SIZE;
constexpr int MIRROR_Y_MIN = -BUBBLE_SIZE;
constexpr int MIRROR_Y_MAX = LOGICAL_HEIGHT + BUBBLE_SIZE;

void PutInt16(NetgamePacket* packet, int offset, int value)
{
    const auto wire = static_cast<int16_t>(static_cast<uint16_t>(value)); // low 16 bits
    std::memcpy(packet->bytes + offset, &wire, sizeof wire);
}

int GetInt16(const NetgamePacket* packet, int offset)
{
    int16_t wire = 0;
    std::memcpy(&wire, packet->bytes + offset, sizeof wire);
    return wire;
}

void PutInt8(NetgamePacket* packet, int offset, int value)
{
    packet->bytes[offset] = static_cast<unsigned char>(value); // low 8 bits: -1 becomes 0xFF
}

int GetInt8(const NetgamePacket* packet, int offset)
{
    return static_cast<int8_t>(packet->bytes[offset]);
}

int IsColour(int value)
{
    return value >= 0 && value < COLOUR_COUNT;
}

int Refuse(const char* what, int value)
{
    std::fprintf(stderr, "WriteNetgamePacket: %s (%d)\n", what, value);
    return EXCHANGE_FAILED;
}

// Every value of a received packet against what a real battle can produce.
int CheckPacket(const NetgamePacket* packet)
{
    const int x = GetInt16(packet, PACKET_SHOT_X) + NET_MIRROR_SHIFT;
    const int y = GetInt16(packet, PACKET_SHOT_Y);
    if (x < MIRROR_X_MIN || x > MIRROR_X_MAX || y < MIRROR_Y_MIN || y > MIRROR_Y_MAX) {
        return Refuse("received shot position off the screen", x < MIRROR_X_MIN || x > MIRROR_X_MAX ? x : y);
    }
    if (!IsColour(GetInt8(packet, PACKET_SHOT_COLOUR)) || !IsColour(GetInt8(packet, PACKET_NEXT_COLOUR))) {
        return Refuse("received launcher colour out of range", IsColour(GetInt8(packet, PACKET_SHOT_COLOUR))
                                                                   ? GetInt8(packet, PACKET_NEXT_COLOUR)
                                                                   : GetInt8(packet, PACKET_SHOT_COLOUR));
    }
    const int angle = GetInt16(packet, PACKET_ANGLE);
    if (angle < static_cast<int>(LAUNCHER_MIN_ANGLE) || angle > static_cast<int>(LAUNCHER_MAX_ANGLE)) {
        return Refuse("received launcher angle out of range", angle);
    }
    const int kind = GetInt8(packet, PACKET_EVENT_KIND);
    if (kind != NET_EVENT_NONE && kind != NET_EVENT_SHOT && kind != NET_EVENT_PENALTY) {
        return Refuse("received event of unknown kind", kind);
    }
    if (kind != NET_EVENT_NONE) {
        const int column = GetInt8(packet, PACKET_EVENT_COLUMN);
        const int row = GetInt8(packet, PACKET_EVENT_ROW);
        if (column < 0 || column >= column_count || row < 0 || row >= GRID_ROWS) {
            return Refuse("received event outside the grid",
                          column < 0 || column >= column_count ? column : row);
        }
        if (!IsColour(GetInt8(packet, PACKET_EVENT_COLOUR))) {
            return Refuse("received event colour out of range", GetInt8(packet, PACKET_EVENT_COLOUR));
        }
        if (net_in_count >= NET_EVENT_QUEUE_SIZE) {
            return Refuse("received events overflow the event queue", net_in_count);
        }
    }
    if (GetInt8(packet, PACKET_ROW) != NO_VALUE) {
        for (int c = 0; c < NET_ROW_COLUMNS; c++) {
            const int cell = GetInt8(packet, PACKET_ROW + c);
            if (cell != NO_VALUE && !IsColour(cell)) {
                return Refuse("received row cell out of range", cell);
            }
        }
        if (net_in_rows_count >= NET_ROW_QUEUE_SIZE) {
            return Refuse("received rows overflow the row queue", net_in_rows_count);
        }
    }
    const int penalty = GetInt8(packet, PACKET_PENALTY);
    if (penalty < 0 || player2_field.penalty_owed + penalty > NET_PENALTY_OWED_MAX) {
        return Refuse("received penalty count out of range", penalty);
    }
    const int lost = GetInt8(packet, PACKET_LOST);
    if (lost != 0 && lost != 1) {
        return Refuse("received loss flag out of range", lost);
    }
    const int state = GetInt8(packet, PACKET_STATE);
    if (state != NET_STATE_PLAYING && state != NET_STATE_OVER && state != NET_STATE_LEFT) {
        return Refuse("received state out of range", state);
    }
    return EXCHANGE_GO_ON;
}

void PutEvent(NetgamePacket* packet)
{
    if (net_out_count == 0) {
        PutInt8(packet, PACKET_EVENT_KIND, NET_EVENT_NONE);
        PutInt8(packet, PACKET_EVENT_COLUMN, NO_VALUE);
        PutInt8(packet, PACKET_EVENT_ROW, NO_VALUE);
        PutInt8(packet, PACKET_EVENT_COLOUR, NO_VALUE);
        return;
    }
    const NetEvent e = net_out_events[0];
    if (e.kind == NET_EVENT_SHOT) {
        net_out_shots += 1;
    }
    PutInt8(packet, PACKET_EVENT_KIND, e.kind);
    PutInt8(packet, PACKET_EVENT_COLUMN, e.column);
    PutInt8(packet, PACKET_EVENT_ROW, e.row);
    PutInt8(packet, PACKET_EVENT_COLOUR, e.colour);
    net_out_count -= 1;
    std::memmove(net_out_events, net_out_events + 1, sizeof(NetEvent) * static_cast<size_t>(net_out_count));
}

// The row travels with the 17th shot since the previous one: the shot after which this field pushed it.
void PutRow(NetgamePacket* packet)
{
    if (net_out_rows_count > 0 && net_out_shots == DUEL_SHOTS_PER_PUSH) {
        net_out_shots = 0;
        for (int c = 0; c < NET_ROW_COLUMNS; c++) {
            PutInt8(packet, PACKET_ROW + c, net_out_rows[c][0]);
        }
        net_out_rows_count -= 1;
        for (int q = 0; q < net_out_rows_count; q++) {
            for (int c = 0; c < NET_ROW_COLUMNS; c++) {
                net_out_rows[c][q] = net_out_rows[c][q + 1];
            }
        }
        return;
    }
    for (int c = 0; c < NET_ROW_COLUMNS; c++) {
        PutInt8(packet, PACKET_ROW + c, NO_VALUE);
    }
}

int ReceivePacket(NetgamePacket* packet)
{
    return netgame_ReceiveAll(packet->bytes, NET_PACKET_SIZE);
}

} // namespace

int netgame_ReceiveAll(void* buffer, int length)
{
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    int received = 0;
    while (received < length) {
        int count = SDLNet_TCP_Recv(bytes + received, length - received);
        if (count <= 0) {
            return -1;
        }
        received += count;
    }
    return 0;
}

void netgame_BuildPacket(NetgamePacket* packet)
{
    PlayerField* p1 = &player1_field;
    std::memset(packet->bytes, 0, sizeof packet->bytes);
    PutInt16(packet, PACKET_SHOT_X, static_cast<int>(p1->shot_x));
    PutInt16(packet, PACKET_SHOT_Y, static_cast<int>(p1->shot_y));
    PutInt8(packet, PACKET_SHOT_COLOUR, p1->shot_colour);
    PutInt8(packet, PACKET_NEXT_COLOUR, p1->next_colour);
    // A signed byte carries at most 127 bubbles; the rest goes with the next packets.
    int penalty = p1->penalty_owed;
    if (penalty > NET_PENALTY_PER_PACKET) {
        penalty = NET_PENALTY_PER_PACKET;
    }
    if (penalty < 0) {
        penalty = 0;
    }
    PutInt8(packet, PACKET_PENALTY, penalty);
    p1->penalty_owed -= penalty;
    PutInt16(packet, PACKET_ANGLE, static_cast<int>(p1->angle));
    PutInt8(packet, PACKET_LOST, net_local_lost);

    PutEvent(packet);
    PutRow(packet);

    if (net_local_state != NET_STATE_LEFT) {
        net_local_state = (net_out_count == 0 && (net_local_lost == 1 || net_receiving == 0))
                              ? NET_STATE_OVER
                              : NET_STATE_PLAYING;
    }
    PutInt8(packet, PACKET_STATE, net_local_state);
    if (net_local_state == NET_STATE_OVER || net_local_state == NET_STATE_LEFT) {
        net_send_mode = SEND_MODE_LAST;
    }
}

int netgame_ApplyPacket(const NetgamePacket* packet)
{
    if (CheckPacket(packet) != EXCHANGE_GO_ON) {
        return EXCHANGE_FAILED;
    }
    PlayerField* p2 = &player2_field;
    p2->shot_x = GetInt16(packet, PACKET_SHOT_X) + NET_MIRROR_SHIFT;
    p2->shot_y = GetInt16(packet, PACKET_SHOT_Y);
    p2->shot_colour = GetInt8(packet, PACKET_SHOT_COLOUR);
    p2->next_colour = GetInt8(packet, PACKET_NEXT_COLOUR);
    p2->angle = GetInt16(packet, PACKET_ANGLE);
    net_peer_state = GetInt8(packet, PACKET_STATE);

    const int kind = GetInt8(packet, PACKET_EVENT_KIND);
    if (kind != NET_EVENT_NONE) {
        NetEvent* e = &net_in_events[net_in_count];
        e->column = GetInt8(packet, PACKET_EVENT_COLUMN);
        e->row = GetInt8(packet, PACKET_EVENT_ROW);
        e->colour = GetInt8(packet, PACKET_EVENT_COLOUR);
        e->kind = kind;
    }
    if (GetInt8(packet, PACKET_ROW) != NO_VALUE) {
        for (int c = 0; c < NET_ROW_COLUMNS; c++) {
            net_in_rows[c][net_in_rows_count] = GetInt8(packet, PACKET_ROW + c);
        }
        net_in_rows_count += 1;
    }
    p2->penalty_owed += GetInt8(packet, PACKET_PENALTY);
    if (kind != NET_EVENT_NONE) {
        net_in_count += 1;
    }
    if (net_peer_state == NET_STATE_OVER) {
        net_receiving = 0;
        if (net_local_state == NET_STATE_LEFT) {
            net_peer_state = NET_STATE_LEFT;
        }
    }
    if (net_peer_state == NET_STATE_LEFT) {
        net_receiving = 0;
        net_local_state = NET_STATE_LEFT;
    }
    net_peer_lost = GetInt8(packet, PACKET_LOST);
    return EXCHANGE_GO_ON;
}

int WriteNetgamePacket()
{
    NetgamePacket packet;
    std::memset(packet.bytes, 0, sizeof packet.bytes);

    SDL_mutexP(field_mutex);
    const int sending = net_send_mode != SEND_MODE_NONE;
    if (sending) {
        netgame_BuildPacket(&packet);
    }
    SDL_mutexV(field_mutex);

    if (sending) {
        if (SDLNet_TCP_Send(packet.bytes, NET_PACKET_SIZE) < NET_PACKET_SIZE) {
            std::fprintf(stderr, "WriteNetgamePacket: write failed: %s\n", std::strerror(errno));
            std::fprintf(stderr,
                         "Dans le fichier main.c --> fonction InitOneBattle(...) -> fonction "
                         "SDLNet_TCP_Send(...): Taille retourn\xe9"
                         "e plus petite que taille voulue. Raison: %s\n",
                         SDL_GetError());
            return EXCHANGE_FAILED;
        }
        SDL_mutexP(field_mutex);
        if (net_send_mode == SEND_MODE_LAST) {
            net_send_mode = SEND_MODE_NONE;
        }
        SDL_mutexV(field_mutex);
    }

    SDL_mutexP(field_mutex);
    const int receiving = net_receiving == 1;
    SDL_mutexV(field_mutex);
    if (receiving) {
        if (ReceivePacket(&packet) != 0) {
            std::fprintf(stderr, "WriteNetgamePacket: read failed: %s\n", SDL_GetError());
            return EXCHANGE_FAILED;
        }
        SDL_mutexP(field_mutex);
        const int applied = netgame_ApplyPacket(&packet);
        SDL_mutexV(field_mutex);
        if (applied != EXCHANGE_GO_ON) {
            return EXCHANGE_FAILED;
        }
    }
    net_started = 1;

    SDL_mutexP(field_mutex);
    const int finished = net_receiving == 0 && net_send_mode == SEND_MODE_NONE;
    SDL_mutexV(field_mutex);
    return finished ? EXCHANGE_FINISHED : EXCHANGE_GO_ON;
}

// The battle loop may give up on the match (a bad event found when it was applied) or wait to join
// this thread: a peer that keeps the exchange going past the silence limit after that is let go.
static int ExchangeMustStop()
{
    if (network_ok == 0) {
        std::fprintf(stderr, "NetgameThread: the match was ended by this side\n");
        return 1;
    }
    if (net_join_requested == 1) {
        SDL_mutexP(field_mutex);
        const Uint32 waited = SDL_GetTicks() - net_join_ticks;
        SDL_mutexV(field_mutex);
        if (waited > static_cast<Uint32>(TRANSPORT_SILENCE_MS)) {
            std::fprintf(stderr, "NetgameThread: peer did not end the battle within %d s\n",
                         TRANSPORT_SILENCE_MS / 1000);
            return 1;
        }
    }
    return 0;
}

// network_ok was set to 1 by InitOneBattle before the thread was started, so that a later stop
// request of the battle loop cannot be overwritten here.
int NetgameThread(void* /*unused*/)
{
    for (;;) {
        int result = ExchangeMustStop() ? EXCHANGE_FAILED : WriteNetgamePacket();
        if (result == EXCHANGE_FAILED) {
            std::printf("Network error !\n");
            network_ok = 0;
            SDLNet_TCP_Close(&net_peer_socket);
            break;
        }
        if (result == EXCHANGE_FINISHED) {
            break;
        }
    }
    return 0;
}
