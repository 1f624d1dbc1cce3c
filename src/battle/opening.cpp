// The opening of every two-player battle: the same four random rows on both fields, dealt here or,
// in a network battle, by the hosting machine and received from it.
#include "battle/opening.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>

#include "base/gamemode.h"
#include "base/platform.h"
#include "base/timer.h"
#include "base/utils.h"
#include "board/drawing.h"
#include "board/field.h"
#include "display/chargement.h"
#include "display/display.h"
#include "input/pad.h"
#include "net/link.h"
#include "net/netgame.h"

constexpr uint32_t OPENING_COLOUR_RANGE = 80000; // (R mod 80000) / 10000 gives colours 0 … 7
constexpr uint32_t OPENING_COLOUR_STEP = 10000;
constexpr int OPENING_CELL_BYTES = 4; // one int32 colour per cell on the wire, native byte order
constexpr int NO_OPENING_COLOUR = -1; // the link failed: the opening stops
constexpr const char* OPENING_PHASE = "the opening";

int opening_left_by_player = 0;
static Uint32 opening_deadline = 0; // the whole opening has to be through by then

static int DealColour()
{
    return static_cast<int>((utils_GetRandom() % OPENING_COLOUR_RANGE) / OPENING_COLOUR_STEP);
}

// A link that fails during the opening ends the match as a broken link does during the battle: the
// connection is closed and the battle loop shows that the other side has gone, then the menu.
static int LinkBroken()
{
    netgame_EndMatch();
    link_Close();
    return NO_OPENING_COLOUR;
}

// Called between the short slices of the opening's waits, on the main thread: the window keeps
// drawing, a quit request is honoured, and START gives the match up.
static int KeepOpeningAlive()
{
    const Uint8* keys = pad_KeepWindowAlive();
    if (keys[SDLK_ESCAPE] == 1) {
        opening_left_by_player = 1;
        return 1;
    }
    return 0;
}

static int SendCell(int32_t colour)
{
    if (netgame_SendAll(&colour, OPENING_CELL_BYTES, opening_deadline, OPENING_PHASE, KeepOpeningAlive) !=
        0) {
        std::fprintf(
            stderr,
            "Dans le fichier main.c --> fonction InitOneBattle(...) -> fonction SDLNet_TCP_Send(...): "
            "Taille retourn\xe9"
            "e plus petite que taille voulue. Raison: %s\n",
            platform_ErrorText());
        return LinkBroken();
    }
    return colour;
}

// The joiner's copy of one dealt cell, read until the cell is whole. A colour outside 0 … 7 cannot
// come from a sound peer and would index past the colour counts and the bubble sheets.
static int ReceiveCell()
{
    int32_t colour = 0;
    if (netgame_ReceiveAll(&colour, OPENING_CELL_BYTES, opening_deadline, OPENING_PHASE, KeepOpeningAlive) !=
        0) {
        std::fprintf(
            stderr,
            "Dans le fichier main.c --> fonction InitOneBattle(...) -> fonction SDLNet_TCP_Recv(...): An "
            "error may have occured, but sometimes you can just ignore it. It may be good to disconnect "
            "sock because it is likely invalid now\n");
        std::fprintf(stderr, "InitDuelOpening: %s\n", platform_ErrorText());
        return LinkBroken();
    }
    if (colour < 0 || colour >= COLOUR_COUNT) {
        std::fprintf(stderr, "InitDuelOpening: received opening colour out of range (%d)\n", colour);
        return LinkBroken();
    }
    return colour;
}

static int NextOpeningColour()
{
    if (game_mode != MODE_NETWORK) {
        return DealColour();
    }
    if (is_host == 1) {
        return SendCell(DealColour());
    }
    return ReceiveCell();
}

// Both sides get the cell; player 2's bubble is placed with player 1's row parity.
static void PlaceCell(PlayerField* field, int column, int row, int parity, int colour)
{
    field->grid[column][row] = colour;
    field->colour_count[colour] += 1;
    drawing_QueueBubble(colour,
                        field->field_left + CELL_WIDTH * column + CELL_WIDTH / 2 * ((row + parity) % 2),
                        field->field_top + ROW_HEIGHT * row);
}

static void QueuePlayArea(const PlayerField* field)
{
    battle_bg_dst_rect.x = static_cast<Sint16>(field->field_left - 5);
    battle_bg_dst_rect.y = static_cast<Sint16>(field->field_top - 5);
    display_AddFill(field->field_background, &battle_bg_src_rect, &battle_bg_dst_rect);
}

// Called by InitOneBattle in every two-player mode, before any receiver thread exists. In a network
// battle a failed link, a peer that cannot complete the opening within the phase limit, or START stops
// the dealing with network_ok cleared.
void InitDuelOpening()
{
    display_Blit(bg_plage_2j, nullptr, GP2Xscreen, nullptr);
    display_UpdateScreen();
    opening_left_by_player = 0;
    opening_deadline = timer_RealTicks() + static_cast<Uint32>(net_phase_limit_ms);

    QueuePlayArea(&player1_field);
    QueuePlayArea(&player2_field);

    const int parity = player1_field.row_parity;
    for (int row = 0; row < OPENING_ROWS; row++) {
        const int cells = column_count - (row + parity) % 2;
        for (int column = 0; column < cells; column++) {
            int colour = NextOpeningColour();
            if (colour == NO_OPENING_COLOUR) {
                return;
            }
            PlaceCell(&player1_field, column, row, parity, colour);
            PlaceCell(&player2_field, column, row, parity, colour);
        }
    }
}
