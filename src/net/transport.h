// Network transport: the eight operations the game speaks to its peer through, and the table of
// drivers behind them (TCP, which the game uses, and the null driver, which reaches no peer).
#pragma once

#include <cstdint>

constexpr uint16_t NET_PORT = 9714;

extern void* net_listen_socket; // listening socket while hosting
extern void* net_peer_socket;   // connection to the peer

// The eight operations. Results: -1 is failure (Send: fewer bytes than asked; Recv: 0 or less). A
// failure leaves its reason in SDL_GetError().
int SDLNet_Init();
int SDLNet_ResolveHost(const char* host, uint16_t port); // host null: this machine, for hosting
int SDLNet_TCP_Open(void** socket);                      // listens after a null host, else connects
int SDLNet_TCP_Accept();                                 // returns at once; not -1 once a peer is in
int SDLNet_TCP_Send(const void* data, int length);
int SDLNet_TCP_Recv(void* buffer, int max_length);
void SDLNet_TCP_Close(void** socket);
void SDLNet_Quit();

// Waits until the connection can be read (for_sending 0) or written (1) without blocking, for at most
// timeout_ms: 1 ready (or closed: the read or write then says so), 0 not yet, -1 no connection. The
// receiver thread and the opening wait in short slices of this, so that no wait outlives its
// deadline or a request to stop.
int transport_Wait(int for_sending, int timeout_ms);

// What the connection takes or gives at once, without waiting: the byte count (0 when it would have
// to wait), or -1 when the link failed or the peer closed it (the reason in SDL_GetError()). The
// bounded waits of the receiver thread and the opening are made of these and transport_Wait.
int transport_SendNow(const void* data, int length);
int transport_RecvNow(void* buffer, int max_length);

// Called between the short slices of a connect, on the main thread, when set: the join page keeps
// its window alive and may give up (the hook returns 1, and the connect fails).
extern int (*transport_wait_hook)();
constexpr int TRANSPORT_SLICE_MS = 15; // about a frame

// One network module behind the eight operations, chosen at run time.
struct TransportDriver {
    const char* name;
    int (*init)();
    int (*resolve_host)(const char* host, uint16_t port);
    int (*tcp_open)(void** socket);
    int (*tcp_accept)();
    int (*tcp_send)(const void* data, int length);
    int (*tcp_recv)(void* buffer, int max_length);
    void (*tcp_close)(void** socket);
    void (*quit)();
    int (*wait)(int for_sending, int timeout_ms);
    int (*send_now)(const void* data, int length);
    int (*recv_now)(void* buffer, int max_length);
};

extern const TransportDriver transport_tcp_driver;  // POSIX sockets; the game's transport
extern const TransportDriver transport_null_driver; // initialises, then every attempt to reach a peer fails
extern const TransportDriver* transport_driver;     // the driver in use: TCP unless changed

// Picks the driver by name ("tcp" or "null"); returns 0, or -1 for a name no driver has. Called
// before SDLNet_Init, or between two network matches.
int transport_UseDriver(const char* name);

// A peer that sends nothing, or reads nothing, for this long is taken as gone: the operation fails.
constexpr int TRANSPORT_SILENCE_MS = 15000;
// Connecting to an address that does not answer gives up after this long.
constexpr int TRANSPORT_CONNECT_MS = 5000;

// Test seam: when not 0, the TCP driver uses this port in place of the one asked, so that several
// tests can host and join at once. The game never sets it.
extern uint16_t transport_port_override;
