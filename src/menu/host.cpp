// The HOST SERVER page: the waiting screen with this machine's addresses, and the wait for a client,
// which START cancels.
#include "menu/host.h"

#include <cstdio>

#include "base/gamemode.h"
#include "base/platform.h"
#include "base/sys.h"
#include "base/timer.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/text.h"
#include "input/pad.h"
#include "net/discovery.h"
#include "net/link.h"
#include "net/localaddr.h"
#include "net/netgame.h"
#include "net/transport.h"

namespace {

constexpr Uint32 HOST_POLL_MS = 15; // between two tries of the accept

// This machine's addresses under the waiting text, one a line, centred.
constexpr int HOST_ADDRESSES_LABEL_Y = 270;
constexpr int HOST_ADDRESSES_Y = 310;
constexpr int HOST_ADDRESS_LINE = 36;
constexpr int HOST_PORT_TEXT_SIZE = 12; // " PORT 65535"

// The TCP port the page listens on: the game's, unless a test moved it.
uint16_t HostPort()
{
    return transport_port_override != 0 ? transport_port_override : NET_PORT;
}

// What the other player types to join: this machine's addresses, read once as the page opens, each
// with the port beside it.
void DrawHostAddresses()
{
    char addresses[LOCALADDR_MAX][LOCALADDR_TEXT_SIZE];
    const int count = localaddr_List(addresses, LOCALADDR_MAX);
    if (count == 0) {
        return;
    }
    menu_DrawCentred(count == 1 ? "THIS MACHINE:" : "THIS MACHINE IS ONE OF:", FONT_ORANGE, FONT_SMALL,
                     HOST_ADDRESSES_LABEL_Y);
    for (int i = 0; i < count; i++) {
        char line[LOCALADDR_TEXT_SIZE + HOST_PORT_TEXT_SIZE];
        std::snprintf(line, sizeof line, "%.15s PORT %u", addresses[i], HostPort());
        menu_DrawCentred(line, FONT_ROUGE, FONT_SMALL, HOST_ADDRESSES_Y + i * HOST_ADDRESS_LINE);
    }
}

// One pass: shows the waiting screen, then blocks until a client connects or START cancels. The
// pointer does not move meanwhile.
void RunPass(MenuState* state, const MenuPage*)
{
    display_ClearQueues();
    if (!state->menu_deja_affiche) {
        menu_QueueFullScreen(bg_plage_2j);
        state->menu_deja_affiche = 1;
        menu_DrawLabel("WAITING CLIENT...", FONT_ORANGE, FONT_SMALL, 200, 130);
        menu_DrawLabel("(ESCAPE TO CANCEL)", FONT_ORANGE, FONT_SMALL, 190, 170);
        DrawHostAddresses();
        for (int i = 0; i < fill_count; i++) {
            display_DrawFill(i);
        }
        display_UpdateScreen();
    }

    const int listening = link_Listen();
    if (listening == LINK_UNRESOLVED) {
        state->error = HOST_ERROR_UNRESOLVED;
    } else if (listening != LINK_OK) {
        state->error = HOST_ERROR_PORT_IN_USE;
    } else {
        // While it waits, and only then, the page announces itself on the local network.
        discovery_StartAnnouncing(HostPort(), timer_RealTicks());
        for (;;) {
            discovery_Announce(timer_RealTicks());
            platform_PumpEvents();
            const Uint8* keys = GP2X_GetKeyState(nullptr);
            if (keys[SDLK_ESCAPE]) {
                state->start_released = 0;
                state->error = HOST_ERROR_CANCELLED;
                break;
            }
            if (link_Accept()) {
                break;
            }
            // The accept is polled: a short sleep between tries keeps the wait from taking a core,
            // and the window keeps drawing.
            display_UpdateScreen();
            sys_ServiceRequests();
            timer_RealDelay(HOST_POLL_MS);
        }
        discovery_StopAnnouncing();
    }
    link_StopListening();

    if (state->error == MENU_ERROR_NONE) {
        state->done = 1;
        gamemode_Set(MODE_NETWORK);
        netgame_SetHost(1);
        return;
    }
    // Nobody can come while the address is unresolved or the port taken: the waiting text goes, the
    // screen drawn afresh under the error.
    if (state->error == HOST_ERROR_UNRESOLVED || state->error == HOST_ERROR_PORT_IN_USE) {
        display_ClearQueues();
        menu_QueueFullScreen(bg_plage_2j);
    }
    if (state->error == HOST_ERROR_UNRESOLVED) {
        menu_DrawError("THE ADDRESS COULD NOT BE RESOLVED!", 70, 120);
    } else if (state->error == HOST_ERROR_PORT_IN_USE) {
        menu_DrawError("PORT ALREADY IN USE!", 160, 230);
    }
    menu_GoToPage(state, PAGE_NETWORK);
}

} // namespace

// The page has no buttons: it is only its pass.
const MenuPage host_page = {
    PAGE_HOST, "", 0, MENU_BUTTON_ZONE, 0, {}, "", 0, MENU_GO(PAGE_NETWORK), PAGE_NETWORK, nullptr, RunPass};
