// The eight transport operations as the rest of the program calls them, and the driver table they
// dispatch to.
#include "net/transport.h"

#include <cstring>

// Forwards every network call to whichever driver transport_driver points at, so callers never
// name a driver. The pointer is read afresh on each call, so a transport_UseDriver switch takes
// effect on the next operation.
void* net_listen_socket = nullptr;
void* net_peer_socket = nullptr;
uint16_t transport_port_override = 0;
int (*transport_wait_hook)() = nullptr;

// Only drivers listed here can be picked by name.
static const TransportDriver* const DRIVERS[] = {&transport_tcp_driver, &transport_null_driver};

const TransportDriver* transport_driver = &transport_tcp_driver;

// Exact strcmp match against each driver's name, so "TCP" finds nothing. On no match it returns -1
// and transport_driver keeps the driver it had.
int transport_UseDriver(const char* name)
{
    for (const TransportDriver* driver : DRIVERS) {
        if (std::strcmp(driver->name, name) == 0) {
            transport_driver = driver;
            return 0;
        }
    }
    return -1;
}

int SDLNet_Init()
{
    return transport_driver->init();
}

int SDLNet_ResolveHost(const char* host, uint16_t port)
{
    return transport_driver->resolve_host(host, port);
}

int SDLNet_TCP_Open(void** socket)
{
    return transport_driver->tcp_open(socket);
}

int SDLNet_TCP_Accept()
{
    return transport_driver->tcp_accept();
}

int SDLNet_TCP_Send(const void* data, int length)
{
    return transport_driver->tcp_send(data, length);
}

int SDLNet_TCP_Recv(void* buffer, int max_length)
{
    return transport_driver->tcp_recv(buffer, max_length);
}

void SDLNet_TCP_Close(void** socket)
{
    transport_driver->tcp_close(socket);
}

void SDLNet_Quit()
{
    transport_driver->quit();
}

// These three back the sliced, deadline-bounded waits, unlike the SDLNet_ calls above.
int transport_Wait(int for_sending, int timeout_ms)
{
    return transport_driver->wait(for_sending, timeout_ms);
}

int transport_SendNow(const void* data, int length)
{
    return transport_driver->send_now(data, length);
}

int transport_RecvNow(void* buffer, int max_length)
{
    return transport_driver->recv_now(buffer, max_length);
}
