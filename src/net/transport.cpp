// The null transport: it initialises, and every attempt to reach a peer fails. A TCP transport can take
// its place behind the same eight operations without changing any caller.
#include "net/transport.h"

void* net_listen_socket = nullptr;
void* net_peer_socket = nullptr;

constexpr int TRANSPORT_FAILED = -1;

int SDLNet_Init()
{
    return 0;
}

int SDLNet_ResolveHost(const char* /*host*/, uint16_t /*port*/)
{
    return TRANSPORT_FAILED;
}

int SDLNet_TCP_Open(void** /*socket*/)
{
    return TRANSPORT_FAILED;
}

int SDLNet_TCP_Accept()
{
    return TRANSPORT_FAILED;
}

int SDLNet_TCP_Send(const void* /*data*/, int /*length*/)
{
    return TRANSPORT_FAILED;
}

int SDLNet_TCP_Recv(void* /*buffer*/, int /*max_length*/)
{
    return TRANSPORT_FAILED;
}

// Nothing is ever opened, so there is nothing to close.
void SDLNet_TCP_Close(void** /*socket*/) {}

void SDLNet_Quit() {}
