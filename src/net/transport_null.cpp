// The null transport driver: it initialises, and every attempt to reach a peer fails.
#include <SDL.h>

#include "net/transport.h"

namespace {

constexpr int TRANSPORT_FAILED = -1;

int NullInit()
{
    return 0;
}

int NullResolveHost(const char* /*host*/, uint16_t /*port*/)
{
    SDL_SetError("this transport reaches no peer");
    return TRANSPORT_FAILED;
}

int NullOpen(void** /*socket*/)
{
    SDL_SetError("this transport reaches no peer");
    return TRANSPORT_FAILED;
}

int NullAccept()
{
    return TRANSPORT_FAILED;
}

int NullSend(const void* /*data*/, int /*length*/)
{
    SDL_SetError("this transport reaches no peer");
    return TRANSPORT_FAILED;
}

int NullRecv(void* /*buffer*/, int /*max_length*/)
{
    SDL_SetError("this transport reaches no peer");
    return TRANSPORT_FAILED;
}

// Nothing is ever opened, so there is nothing to close.
void NullClose(void** /*socket*/) {}

void NullQuit() {}

int NullWait(int /*for_sending*/, int /*timeout_ms*/)
{
    SDL_SetError("this transport reaches no peer");
    return TRANSPORT_FAILED;
}

int NullSendNow(const void* /*data*/, int /*length*/)
{
    SDL_SetError("this transport reaches no peer");
    return TRANSPORT_FAILED;
}

int NullRecvNow(void* /*buffer*/, int /*max_length*/)
{
    SDL_SetError("this transport reaches no peer");
    return TRANSPORT_FAILED;
}

} // namespace

const TransportDriver transport_null_driver = {
    "null",   NullInit,  NullResolveHost, NullOpen, NullAccept,  NullSend,
    NullRecv, NullClose, NullQuit,        NullWait, NullSendNow, NullRecvNow,
};
