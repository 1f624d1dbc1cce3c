// libFuzzer target for what a network peer sends: packets are checked and stored as the receiver thread
// does, and every event they bring is applied to the mirror as the battle loop does. Nothing may be
// written outside the grid in use, the queues or their counts, whatever the bytes.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "battle/loop.h"
#include "battle/match.h"
#include "battle/netbattle.h"
#include "board/field.h"
#include "board/landing.h"
#include "display/display.h"
#include "frame/frame.h"
#include "net/netgame.h"
#include "testkit.h"

// Input: one byte of mirror state (shots since the last push, row parity), then up to four packets.
constexpr size_t HEADER_BYTES = 1;
constexpr int MAX_PACKETS = 4;
constexpr int SHOTS_PER_PUSH = 17;

// Four rows as a duel opens, for either row parity (a shifted row has one cell fewer).
static const char* const OPENINGS[2] = {"01234567\n2345670\n45670123\n6701234\n",
                                        "0123456\n23456701\n4567012\n67012345\n"};

static void Check(int condition)
{
    if (!condition) {
        std::abort();
    }
}

// Cells outside a row's cells in use stay empty; every value is one the grid knows.
static void CheckMirror(const PlayerField* mirror)
{
    for (int r = 0; r < GRID_ROWS; r++) {
        for (int c = 0; c < GRID_COLUMNS; c++) {
            const int value = mirror->grid[c][r];
            if (c >= field_RowCells(mirror, r)) {
                Check(value == CELL_EMPTY);
            } else {
                Check(value >= CELL_EMPTY && value < COLOUR_COUNT);
            }
        }
    }
    Check(net_in_count >= 0 && net_in_count <= NET_EVENT_QUEUE_SIZE);
    Check(net_in_rows_count >= 0 && net_in_rows_count <= NET_ROW_QUEUE_SIZE);
    Check(fill_count >= 0 && fill_count <= FILL_QUEUE_SIZE);
    Check(back_fill_count >= 0 && back_fill_count <= FILL_QUEUE_SIZE);
    Check(mirror->shot_colour >= 0 && mirror->shot_colour < COLOUR_COUNT);
    Check(mirror->penalty_owed >= 0 && mirror->penalty_owed <= NET_PENALTY_OWED_MAX);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < HEADER_BYTES) {
        return 0;
    }
    mailbox_Init();
    testkit_ResetRules(MODE_NETWORK);
    PlayerField* mirror = &player2_field;
    mirror->row_parity = data[0] >> 7;
    mirror->shots_since_push = data[0] % SHOTS_PER_PUSH;
    testkit_SetGrid(mirror, OPENINGS[mirror->row_parity]);
    mirror->shot_colour = 0;
    const NetLauncher launcher = {};
    mailbox_Reset(&launcher);
    network_ok = 1;

    const uint8_t* packets = data + HEADER_BYTES;
    size_t left = size - HEADER_BYTES;
    for (int p = 0; p < MAX_PACKETS && left >= NET_PACKET_SIZE; p++) {
        NetgamePacket packet;
        std::memcpy(packet.bytes, packets, NET_PACKET_SIZE);
        packets += NET_PACKET_SIZE;
        left -= NET_PACKET_SIZE;
        if (mailbox_ApplyPacket(&packet) != 0) {
            break; // the match would end here
        }
        while (net_in_count > 0 && network_ok == 1) {
            fill_count = 0;
            back_fill_count = 0;
            transparent_cell_count = 0;
            netbattle_ApplyReceivedEvent();
            CheckMirror(mirror);
        }
        if (network_ok == 0) {
            break;
        }
    }
    return 0;
}
