// The null discovery driver: it opens nothing, so the host page announces nothing and the join page
// hears nothing. The game uses it when ZORBIX_DISCOVERY=0; the tests, wherever no broadcast may leave.
#include <SDL.h>

#include "net/discovery.h"

namespace {

int NullOpenSender()
{
    SDL_SetError("discovery is off");
    return -1;
}

int NullSendTo(uint32_t /*broadcast*/, uint16_t /*port*/, const uint8_t* /*data*/, int /*length*/)
{
    return -1;
}

void NullClose() {}

int NullOpenListener(uint16_t /*port*/)
{
    SDL_SetError("discovery is off");
    return -1;
}

int NullReceive(uint8_t* /*buffer*/, int /*size*/, int* /*length*/, uint32_t* /*from*/)
{
    return 0;
}

void NullMachineName(char* out, int /*size*/)
{
    out[0] = '\0';
}

} // namespace

const DiscoveryDriver discovery_null_driver = {
    "null", NullOpenSender, NullSendTo, NullClose, NullOpenListener, NullReceive, NullClose, NullMachineName,
};
