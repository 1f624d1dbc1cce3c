// A scripted network peer for tests: raw POSIX sockets on 127.0.0.1, run on its own thread, speaking
// (or mangling) the game's opening cells and 24-byte packets.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "net/netgame.h"

constexpr int NETPEER_OPENING_CELLS = 30; // rows 0 … 3 of an 8-column field
constexpr int NETPEER_TIMEOUT_MS = 20000; // the peer itself never waits longer than this

struct NetPeer;
using NetPeerScript = std::function<void(NetPeer& peer)>;

struct NetPeer {
    int listen_fd = -1;
    int fd = -1;
    uint16_t port = 0;
    std::thread thread;
    std::atomic<int> packets_read{0};
    std::atomic<int> last_state_read{-1};

    ~NetPeer();

    // Our side joins: the peer listens on a free port, which transport_port_override is set to.
    void Listen();
    // Runs the script on the peer's thread, after accepting our side (Listen) or connecting to it.
    void StartAccepting(NetPeerScript script);
    void StartConnecting(uint16_t to_port, NetPeerScript script);
    void Join();

    // Script steps; each returns false once the link is gone.
    bool SendBytes(const void* data, int length);
    bool ReadBytes(void* data, int length);
    bool Deal(const int cells[NETPEER_OPENING_CELLS]);
    bool ReadOpening(int cells[NETPEER_OPENING_CELLS]);
    bool ReadPacket(NetgamePacket* packet);
    bool SendPacket(const NetgamePacket& packet);
    // One lock-step exchange as the game's thread sees it from the other end: read ours, send this.
    bool Exchange(const NetgamePacket& packet, NetgamePacket* received = nullptr);
    // Reads our packets without answering (our side reads no more once it has seen the peer's last
    // packet) until one carries the state; false when the link went first.
    bool ReadUntilState(int state);
    void Close();
};

// A packet as a sound peer sends it while nothing happens: launcher loaded and pointing up, no event,
// no row, no penalty, playing.
NetgamePacket netpeer_QuietPacket();
void netpeer_SetEvent(NetgamePacket* packet, int kind, int column, int row, int colour);
void netpeer_SetRow(NetgamePacket* packet, const int cells[8]);

// A port no socket uses at this moment, for our side to host on.
uint16_t netpeer_FreePort();

// The 30 opening cells the scripted peers deal: a fixed pattern with no group of three.
extern const int NETPEER_OPENING[NETPEER_OPENING_CELLS];
