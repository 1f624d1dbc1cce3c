// Games finding each other on the local network: the host page announces its game about once a
// second to the broadcast address of each of this machine's interfaces, and the join page listens and
// lists what it hears. The menu pages call these operations; the sockets are the driver's (the UDP
// driver in net/discovery_udp, or the null driver, which neither sends nor hears anything).
#pragma once

#include <cstdint>

#include "net/announce.h"
#include "net/localaddr.h"

constexpr uint16_t DISCOVERY_PORT = 9714;        // UDP, beside the battle's TCP port of the same number
constexpr uint32_t DISCOVERY_ANNOUNCE_MS = 1000; // between two announcements of a hosting game
constexpr uint32_t DISCOVERY_FORGET_MS = 3000;   // a game unheard for this long leaves the list
constexpr int DISCOVERY_GAMES_MAX = 4;           // games listed; more are left out until one leaves
constexpr int DISCOVERY_READS_PER_PASS = 8;      // datagrams read in one pass of the join page, at most
constexpr int DISCOVERY_BROADCASTS_MAX = LOCALADDR_MAX; // the interfaces the host page lists

// A game heard on the network.
struct FoundGame {
    char name[ANNOUNCE_NAME_MAX + 1];
    char address[LOCALADDR_TEXT_SIZE]; // where the announcement came from, dotted
    uint32_t address_number;           // the same, host byte order; with the port, the game's key
    uint16_t port;
    uint32_t heard_ms; // its last announcement, on the clock the caller gives
};

// Written by this module only.
extern FoundGame discovery_games[DISCOVERY_GAMES_MAX]; // newest found first
extern int discovery_game_count;
extern int discovery_listening;  // the join page's socket is open
extern int discovery_announcing; // the host page's socket is open
// Datagrams ignored since listening began, by reason (ANNOUNCE_OK counts none), and their total.
extern unsigned long discovery_ignored[ANNOUNCE_VERDICT_COUNT];
extern unsigned long discovery_ignored_total;
extern unsigned long discovery_announcements_sent; // datagrams sent since announcing began

// The sockets behind the operations, chosen at run time like the battle's transport.
struct DiscoveryDriver {
    const char* name;
    int (*open_sender)(); // 0, or -1 with the reason in platform_ErrorText()
    int (*send_to)(uint32_t broadcast, uint16_t port, const uint8_t* data, int length); // 0 or -1
    void (*close_sender)();
    int (*open_listener)(uint16_t port); // 0, or -1 with the reason
    // Takes one waiting datagram without blocking: 1 with its whole length (even beyond size, of which
    // size bytes are kept) and its sender, 0 when none waits, -1 on a failure.
    int (*receive)(uint8_t* buffer, int size, int* length, uint32_t* sender);
    void (*close_listener)();
    void (*machine_name)(char* out, int size); // this machine's name, zero-terminated, maybe empty
};

extern const DiscoveryDriver discovery_udp_driver;  // BSD sockets; the game's
extern const DiscoveryDriver discovery_null_driver; // sends nothing, hears nothing
extern const DiscoveryDriver* discovery_driver;     // null until discovery_Init picks UDP

// Picks the driver by name ("udp" or "null"); 0, or -1 for a name no driver has. Called at start-up,
// or while neither page is open.
int discovery_UseDriver(const char* name);

// Test seam: a driver of the test's own, which scripts what is heard and records what is sent.
void discovery_SetDriver(const DiscoveryDriver* driver);

// Called once at start-up: the UDP driver, unless ZORBIX_DISCOVERY=0 in the environment turns discovery
// off (the null driver).
void discovery_Init();

// The host page, from the moment it waits to the moment it stops: a player connected, START, an
// error, or the game's end. Start builds the announcement of tcp_port once and lists the broadcast
// addresses; Announce, called on every turn of the wait, sends at once and then every
// DISCOVERY_ANNOUNCE_MS.
void discovery_StartAnnouncing(uint16_t tcp_port, uint32_t now_ms);
void discovery_Announce(uint32_t now_ms);
void discovery_StopAnnouncing();

// What discovery_Listen saw change in one pass.
enum { DISCOVERY_LIST_CHANGED = 1, DISCOVERY_GAME_FOUND = 2 };

// The join page, while it is open: Start empties the list and opens the socket; Listen, once a pass,
// reads at most DISCOVERY_READS_PER_PASS datagrams without waiting, lists or refreshes every
// well-formed announcement, counts the rest, drops the games unheard for DISCOVERY_FORGET_MS, and
// returns DISCOVERY_LIST_CHANGED and DISCOVERY_GAME_FOUND as they happened; Stop closes the socket and
// says on standard error how many datagrams were ignored, if any.
void discovery_StartListening(uint32_t now_ms);
int discovery_Listen(uint32_t now_ms);
void discovery_StopListening();

// Test seam: when not 0, this port in place of DISCOVERY_PORT, to listen and to announce. The game
// never sets it.
extern uint16_t discovery_port_override;
