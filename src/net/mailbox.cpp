// The network game's mailbox: the records the battle loop and the receiver thread hand each other,
// the 24-byte packet built from them and applied to them, all under one lock taken only here.
#include "net/mailbox.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/platform.h"
#include "board/field.h"
#include "board/flight.h"
#include "board/reload.h"
#include "display/display.h"

// 1 while the peer's packets are still applied; ApplyPacket sets it to 0 once the peer says it is
// over or left, and BuildPacket then lets this side's state become over.
int net_receiving = 0;
// Goes NET_SEND_EVERY, then NET_SEND_LAST once an over or left packet is built, then NET_SEND_NONE
// after that packet is sent.
int net_send_mode = 0;
int net_local_state = 0;
int net_peer_state = 0;
int net_local_lost = 0;
int net_peer_lost = 0;
// First in, first out: each built packet takes entry 0 and the rest move down.
NetEvent net_out_events[NET_EVENT_QUEUE_SIZE];
int net_out_count = 0;
NetEvent net_in_events[NET_EVENT_QUEUE_SIZE];
int net_in_count = 0;
// Column first, queue position second: net_out_rows[c][q] is cell c of the q-th queued row.
int net_out_rows[NET_ROW_COLUMNS][NET_ROW_QUEUE_SIZE];
int net_out_rows_count = 0;
// Shot events put into packets since the last row went out; PutRow compares it with
// DUEL_SHOTS_PER_PUSH.
int net_out_shots = 0;
int net_in_rows[NET_ROW_COLUMNS][NET_ROW_QUEUE_SIZE];
int net_in_rows_count = 0;
NetLauncher net_local_launcher = {};
int net_out_penalty = 0;
NetLauncher net_peer_launcher = {};
// Set by ApplyPacket and cleared by mailbox_TakePeerLauncher, so each received launcher is taken
// once.
int net_peer_launcher_fresh = 0;
int net_in_penalty = 0;
// Atomic because mailbox_NoteStarted writes it without the lock.
std::atomic<int> net_started{0};

namespace {

// Created by mailbox_Init and destroyed by mailbox_Quit; every Locked uses it.
PlatformMutex* mailbox_lock = nullptr;

constexpr int APPLY_OK = 0;
constexpr int APPLY_REFUSED = -1;
constexpr int NO_VALUE = -1; // 0xFF on the wire

// A received shot is drawn where the peer's is; these bounds keep it near the right field.
constexpr int MIRROR_X_MIN = -BUBBLE_SIZE;
constexpr int MIRROR_X_MAX = LOGICAL_WIDTH + BUBBLE_SIZE;
constexpr int MIRROR_Y_MIN = -BUBBLE_SIZE;
constexpr int MIRROR_Y_MAX = LOGICAL_HEIGHT + BUBBLE_SIZE;

// Every battle of a network match is played on fields of this many columns.
constexpr int NET_FIELD_COLUMNS = NET_ROW_COLUMNS;

// Taken around every operation below; never held across a send, a receive or a call out of here.
struct Locked {
    // Locks on construction and unlocks when the scope ends, early returns included; copying is
    // deleted so each lock has exactly one unlock.
    Locked()
    {
        platform_Lock(mailbox_lock);
    }
    ~Locked()
    {
        platform_Unlock(mailbox_lock);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// Keeps the low 16 bits in this machine's byte order: 40000 would arrive as -25536.
void PutInt16(NetgamePacket* packet, int offset, int value)
{
    const auto wire = static_cast<int16_t>(static_cast<uint16_t>(value)); // low 16 bits
    std::memcpy(packet->bytes + offset, &wire, sizeof wire);
}

// Sign-extends, so a negative x or y survives the trip.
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

// Reads the byte as signed, so 0xFF comes back as -1, which is NO_VALUE.
int GetInt8(const NetgamePacket* packet, int offset)
{
    return static_cast<int8_t>(packet->bytes[offset]);
}

int IsColour(int value)
{
    return value >= 0 && value < COLOUR_COUNT;
}

// Returns APPLY_REFUSED so that each check can return its result directly.
int Refuse(const char* what, int value)
{
    std::fprintf(stderr, "WriteNetgamePacket: %s (%d)\n", what, value);
    return APPLY_REFUSED;
}

// The first entry of a queue leaves; the others move down one place.
void DropFirstEvent(NetEvent* events, int* count)
{
    *count -= 1;
    // The count drops first, so memmove moves exactly the remaining entries: with 3 queued,
    // entries 1 and 2 go to 0 and 1. The caller must make sure the queue is not empty.
    std::memmove(events, events + 1, sizeof(NetEvent) * static_cast<size_t>(*count));
}

void DropFirstRow(int rows[NET_ROW_COLUMNS][NET_ROW_QUEUE_SIZE], int* count)
{
    *count -= 1;
    for (int q = 0; q < *count; q++) {
        for (int c = 0; c < NET_ROW_COLUMNS; c++) {
            rows[c][q] = rows[c][q + 1];
        }
    }
}

// The states a sound peer can send, given what this side has sent: its battle is over only with its
// loss, or once this side's own end (state 1 or 2) has gone out; and a lost battle stays lost.
int CheckStates(int state, int lost)
{
    // The peer may be over without a loss only once this side has stopped playing; otherwise the
    // packet is refused.
    if (state == NET_STATE_OVER && lost == 0 && net_local_state == NET_STATE_PLAYING) {
        return Refuse("received the battle over without a loss while this side plays on", state);
    }
    // net_peer_lost still holds the previous packet's flag here, so once it is 1, a 0 is refused.
    if (net_peer_lost == 1 && lost == 0) {
        return Refuse("received a loss taken back", lost);
    }
    return APPLY_OK;
}

// Every value of a received packet against what a real battle can produce.
int CheckPacket(const NetgamePacket* packet)
{
    // The x is checked where this side draws it, mirrored, and reported as the peer sent it.
    const int sent_x = GetInt16(packet, PACKET_SHOT_X);
    // The bounds are checked on the mirrored x, one bubble beyond each edge of the screen, but the
    // refusal reports the x as sent.
    const int x = sent_x + NET_MIRROR_SHIFT;
    const int y = GetInt16(packet, PACKET_SHOT_Y);
    if (x < MIRROR_X_MIN || x > MIRROR_X_MAX || y < MIRROR_Y_MIN || y > MIRROR_Y_MAX) {
        return Refuse("received shot position off the screen",
                      x < MIRROR_X_MIN || x > MIRROR_X_MAX ? sent_x : y);
    }
    if (!IsColour(GetInt8(packet, PACKET_SHOT_COLOUR)) || !IsColour(GetInt8(packet, PACKET_NEXT_COLOUR))) {
        // Reports the colour that fails, checking the shot colour first.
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
        if (column < 0 || column >= NET_FIELD_COLUMNS || row < 0 || row >= GRID_ROWS) {
            return Refuse("received event outside the grid",
                          column < 0 || column >= NET_FIELD_COLUMNS ? column : row);
        }
        if (!IsColour(GetInt8(packet, PACKET_EVENT_COLOUR))) {
            return Refuse("received event colour out of range", GetInt8(packet, PACKET_EVENT_COLOUR));
        }
        // Refused before anything is applied, so ApplyPacket's write at
        // net_in_events[net_in_count] stays inside the queue.
        if (net_in_count >= NET_EVENT_QUEUE_SIZE) {
            return Refuse("received events overflow the event queue", net_in_count);
        }
    }
    // A row is present when its first cell is not NO_VALUE; its other cells may be NO_VALUE.
    if (GetInt8(packet, PACKET_ROW) != NO_VALUE) {
        for (int c = 0; c < NET_ROW_COLUMNS; c++) {
            const int cell = GetInt8(packet, PACKET_ROW + c);
            if (cell != NO_VALUE && !IsColour(cell)) {
                return Refuse("received row cell out of range", cell);
            }
        }
        // Same guard as for events: ApplyPacket writes at net_in_rows_count.
        if (net_in_rows_count >= NET_ROW_QUEUE_SIZE) {
            return Refuse("received rows overflow the row queue", net_in_rows_count);
        }
    }
    const int penalty = GetInt8(packet, PACKET_PENALTY);
    // The penalty still owed counts too: the total not yet taken must stay at or below
    // NET_PENALTY_OWED_MAX.
    if (penalty < 0 || net_in_penalty + penalty > NET_PENALTY_OWED_MAX) {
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
    // The states are judged last, only after every value is known to be in range.
    return CheckStates(state, lost);
}

// One event per packet; with none queued, the kind is NET_EVENT_NONE and its fields are NO_VALUE.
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
        // Counted as shots go out, so that PutRow knows when the row is due.
        net_out_shots += 1;
    }
    PutInt8(packet, PACKET_EVENT_KIND, e.kind);
    PutInt8(packet, PACKET_EVENT_COLUMN, e.column);
    PutInt8(packet, PACKET_EVENT_ROW, e.row);
    PutInt8(packet, PACKET_EVENT_COLOUR, e.colour);
    DropFirstEvent(net_out_events, &net_out_count);
}

// The row travels with the 17th shot since the previous one: the shot after which this field pushed it.
void PutRow(NetgamePacket* packet)
{
    // The row waits until the counter equals DUEL_SHOTS_PER_PUSH exactly, and the counter restarts
    // from 0 when it goes.
    if (net_out_rows_count > 0 && net_out_shots == DUEL_SHOTS_PER_PUSH) {
        net_out_shots = 0;
        for (int c = 0; c < NET_ROW_COLUMNS; c++) {
            PutInt8(packet, PACKET_ROW + c, net_out_rows[c][0]);
        }
        DropFirstRow(net_out_rows, &net_out_rows_count);
        return;
    }
    for (int c = 0; c < NET_ROW_COLUMNS; c++) {
        PutInt8(packet, PACKET_ROW + c, NO_VALUE);
    }
}

} // namespace

// Can be called more than once; creates the lock only when there is none, and returns -1 if
// creation fails.
int mailbox_Init()
{
    if (mailbox_lock == nullptr) {
        mailbox_lock = platform_CreateMutex();
    }
    return mailbox_lock != nullptr ? 0 : -1;
}

// Clears the pointer so that a later mailbox_Init creates a new lock.
void mailbox_Quit()
{
    platform_DestroyMutex(mailbox_lock);
    mailbox_lock = nullptr;
}

// Called before each battle: every queue is emptied, both sides are playing, packets go out every
// turn, and this side's launcher is copied in.
void mailbox_Reset(const NetLauncher* launcher)
{
    Locked locked;
    net_receiving = 1;
    net_send_mode = NET_SEND_EVERY;
    net_local_state = NET_STATE_PLAYING;
    net_peer_state = NET_STATE_PLAYING;
    net_local_lost = 0;
    net_peer_lost = 0;
    net_out_count = 0;
    net_in_count = 0;
    net_out_rows_count = 0;
    net_in_rows_count = 0;
    net_out_shots = 0;
    net_local_launcher = *launcher;
    net_out_penalty = 0;
    net_peer_launcher = {};
    net_peer_launcher_fresh = 0;
    net_in_penalty = 0;
    net_started = 0;
}

void mailbox_NoteStarted()
{
    net_started = 1;
}

// A penalty is taken whole or not at all, and the return says how much was taken. The test is
// written as a subtraction so the sum cannot overflow. Events and rows beyond queue capacity are
// dropped.
int mailbox_PostLocal(const NetLocalReport* report)
{
    Locked locked;
    net_local_launcher = report->launcher;
    int posted_penalty = 0;
    if (report->penalty > 0 && net_out_penalty <= NET_PENALTY_OWED_MAX - report->penalty) {
        net_out_penalty += report->penalty;
        posted_penalty = report->penalty;
    }
    for (int i = 0; i < report->event_count && net_out_count < NET_EVENT_QUEUE_SIZE; i++) {
        net_out_events[net_out_count++] = report->events[i];
    }
    for (int r = 0; r < report->row_count && net_out_rows_count < NET_ROW_QUEUE_SIZE; r++) {
        for (int c = 0; c < NET_ROW_COLUMNS; c++) {
            net_out_rows[c][net_out_rows_count] = report->rows[r][c];
        }
        net_out_rows_count++;
    }
    return posted_penalty;
}

void mailbox_SetLocalLost()
{
    Locked locked;
    net_local_lost = 1;
}

void mailbox_Leave()
{
    Locked locked;
    net_local_state = NET_STATE_LEFT;
}

// Takes the oldest event, or returns 0 when none waits; mailbox_TakeRow does the same for rows.
int mailbox_TakeEvent(NetEvent* event)
{
    Locked locked;
    if (net_in_count == 0) {
        return 0;
    }
    *event = net_in_events[0];
    DropFirstEvent(net_in_events, &net_in_count);
    return 1;
}

int mailbox_TakeRow(int cells[NET_ROW_COLUMNS])
{
    Locked locked;
    if (net_in_rows_count == 0) {
        return 0;
    }
    for (int c = 0; c < NET_ROW_COLUMNS; c++) {
        cells[c] = net_in_rows[c][0];
    }
    DropFirstRow(net_in_rows, &net_in_rows_count);
    return 1;
}

int mailbox_TakePeerLauncher(NetLauncher* launcher)
{
    Locked locked;
    if (net_peer_launcher_fresh == 0) {
        return 0;
    }
    *launcher = net_peer_launcher;
    net_peer_launcher_fresh = 0;
    return 1;
}

// Returns every penalty bubble received since the last call and zeroes the count.
int mailbox_TakePeerPenalty()
{
    Locked locked;
    const int penalty = net_in_penalty;
    net_in_penalty = 0;
    return penalty;
}

void mailbox_ReadStates(NetStates* states)
{
    Locked locked;
    states->local_state = net_local_state;
    states->peer_state = net_peer_state;
    states->local_lost = net_local_lost;
    states->peer_lost = net_peer_lost;
    states->events_waiting = net_in_count;
}

// Returns 0 without touching the packet once nothing more is to be sent. Otherwise the bytes are
// zeroed and then every field is written.
int mailbox_BuildPacket(NetgamePacket* packet)
{
    Locked locked;
    if (net_send_mode == NET_SEND_NONE) {
        return 0;
    }
    std::memset(packet->bytes, 0, sizeof packet->bytes);
    const NetLauncher& launcher = net_local_launcher;
    PutInt16(packet, PACKET_SHOT_X, launcher.shot_x);
    PutInt16(packet, PACKET_SHOT_Y, launcher.shot_y);
    PutInt8(packet, PACKET_SHOT_COLOUR, launcher.shot_colour);
    PutInt8(packet, PACKET_NEXT_COLOUR, launcher.next_colour);
    // A signed byte carries at most 127 bubbles; the rest goes with the next packets.
    const int penalty = net_out_penalty > NET_PENALTY_PER_PACKET ? NET_PENALTY_PER_PACKET : net_out_penalty;
    // With the cap at 127, an owed 300 goes out as 127, 127, then 46.
    PutInt8(packet, PACKET_PENALTY, penalty);
    net_out_penalty -= penalty;
    PutInt16(packet, PACKET_ANGLE, launcher.angle);
    PutInt8(packet, PACKET_LOST, net_local_lost);

    // The event goes in before the row, so a shot that brings the counter to the limit carries the
    // row in the same packet.
    PutEvent(packet);
    PutRow(packet);

    // Left stays left. Otherwise this side is over only when no event still waits and it has lost
    // or the peer has stopped; failing that, it goes back to playing.
    if (net_local_state != NET_STATE_LEFT) {
        net_local_state = (net_out_count == 0 && (net_local_lost == 1 || net_receiving == 0))
                              ? NET_STATE_OVER
                              : NET_STATE_PLAYING;
    }
    PutInt8(packet, PACKET_STATE, net_local_state);
    // The packet carrying over or left is the last one; mailbox_PacketSent then stops sending.
    if (net_local_state == NET_STATE_OVER || net_local_state == NET_STATE_LEFT) {
        net_send_mode = NET_SEND_LAST;
    }
    return 1;
}

void mailbox_PacketSent()
{
    Locked locked;
    // Only the last packet changes the mode; under NET_SEND_EVERY, sending changes nothing.
    if (net_send_mode == NET_SEND_LAST) {
        net_send_mode = NET_SEND_NONE;
    }
}

int mailbox_Receiving()
{
    Locked locked;
    return net_receiving;
}

int mailbox_ApplyPacket(const NetgamePacket* packet)
{
    Locked locked;
    // The whole packet is checked before any field is written, so a refused packet changes
    // nothing.
    if (CheckPacket(packet) != APPLY_OK) {
        return APPLY_REFUSED;
    }
    // The same mirror shift that CheckPacket tested.
    net_peer_launcher.shot_x = GetInt16(packet, PACKET_SHOT_X) + NET_MIRROR_SHIFT;
    net_peer_launcher.shot_y = GetInt16(packet, PACKET_SHOT_Y);
    net_peer_launcher.shot_colour = GetInt8(packet, PACKET_SHOT_COLOUR);
    net_peer_launcher.next_colour = GetInt8(packet, PACKET_NEXT_COLOUR);
    net_peer_launcher.angle = GetInt16(packet, PACKET_ANGLE);
    net_peer_launcher_fresh = 1;
    net_peer_state = GetInt8(packet, PACKET_STATE);

    const int kind = GetInt8(packet, PACKET_EVENT_KIND);
    if (kind != NET_EVENT_NONE) {
        // Filled at the free slot; net_in_count grows further down, once the rest is applied.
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
    net_in_penalty += GetInt8(packet, PACKET_PENALTY);
    if (kind != NET_EVENT_NONE) {
        net_in_count += 1;
    }
    // A peer that is over sends nothing more. If this side had already left, the peer counts as
    // left too.
    if (net_peer_state == NET_STATE_OVER) {
        net_receiving = 0;
        if (net_local_state == NET_STATE_LEFT) {
            net_peer_state = NET_STATE_LEFT;
        }
    }
    // A peer that left ends the match for this side as well.
    if (net_peer_state == NET_STATE_LEFT) {
        net_receiving = 0;
        net_local_state = NET_STATE_LEFT;
    }
    // Stored last, so CheckStates judges each packet against the previous one's loss flag.
    net_peer_lost = GetInt8(packet, PACKET_LOST);
    return APPLY_OK;
}

int mailbox_LocalOver()
{
    Locked locked;
    return net_local_lost == 1 || net_local_state != NET_STATE_PLAYING;
}

// The match is finished only when nothing more is received and nothing more is sent.
int mailbox_Finished()
{
    Locked locked;
    return net_receiving == 0 && net_send_mode == NET_SEND_NONE;
}
