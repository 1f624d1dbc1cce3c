// The tests' network helpers: a scripted peer (raw POSIX sockets on 127.0.0.1, run on its own thread,
// speaking or mangling the game's opening cells and 24-byte packets), and the pieces of a real match
// between two processes of a test program, each playing one side through the game's transport.
#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "input/pad.h"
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

// ---- one side of a match between two processes ---------------------------------------------------

constexpr int NETPEER_SIDE_TRIES = 2000; // 5 ms apart: ten seconds for the other process to come
constexpr int NETPEER_CANNOT_LISTEN = 2; // netpeer_ConnectSide's failures, which the sides exit with
constexpr int NETPEER_NO_PEER = 3;

// Hosts (host 1) or joins (host 0) a match on the port of 127.0.0.1 through the game's transport, as
// the menu would, trying every 5 ms up to tries times, and sets is_host. Call it after harness_Start.
// Returns 0 once connected, NETPEER_CANNOT_LISTEN or NETPEER_NO_PEER.
int netpeer_ConnectSide(int host, uint16_t port, int tries);

// Runs this program again in a process of its own with the arguments; its process id.
pid_t netpeer_RunSelf(const std::vector<std::string>& arguments);
// Waits for the process; kills it when it overstays. Its exit status, or -1 (killed, or ended by a
// signal).
int netpeer_Reap(pid_t pid, std::chrono::steady_clock::time_point deadline);

// A side's player at the pad, called from a harness script: turns toward a random angle from 20 to 160
// degrees, then fires, and releases the fire button between two shots. It waits while its shot flies,
// while a penalty lands and once the battle is decided.
struct NetpeerAimer {
    std::mt19937 random;
    double target = -1;
    int fire_held = 0;

    explicit NetpeerAimer(uint32_t seed) : random(seed) {}
    void Press(Uint8 buttons[PAD_BUTTON_COUNT]);
};
