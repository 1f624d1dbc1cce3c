// The connection to the other machine: opened by joining or hosting, closed at the end of a match,
// when the link breaks, and at quit.
#include "net/link.h"

#include "base/sys.h"
#include "net/transport.h"

int link_Join(const char* address, int (*keep_alive)())
{
    if (SDLNet_ResolveHost(address, NET_PORT) == -1) {
        return LINK_UNRESOLVED;
    }
    transport_wait_hook = keep_alive;
    const int opened = SDLNet_TCP_Open(&net_peer_socket);
    transport_wait_hook = nullptr;
    return opened == -1 ? LINK_NO_CONNECTION : LINK_OK;
}

int link_Listen()
{
    if (SDLNet_ResolveHost(nullptr, NET_PORT) == -1) {
        return LINK_UNRESOLVED;
    }
    if (SDLNet_TCP_Open(&net_listen_socket) == -1) {
        return LINK_PORT_IN_USE;
    }
    return LINK_OK;
}

int link_Accept()
{
    return SDLNet_TCP_Accept() != -1;
}

void link_StopListening()
{
    SDLNet_TCP_Close(&net_listen_socket);
}

void link_Close()
{
    SDLNet_TCP_Close(&net_peer_socket);
}

void link_CloseAtQuit()
{
    sys_AtQuit(link_Close);
}
