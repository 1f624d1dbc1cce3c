// The tests' network helpers: scripted peer, two-process sides; see netpeer.h.
#include "netpeer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "battle/match.h"
#include "board/field.h"
#include "net/transport.h"

// Laid out in the field's alternating rows of eight and seven cells, 30 in all, with each row
// starting two values further on than the row above it.
const int NETPEER_OPENING[NETPEER_OPENING_CELLS] = {
    0, 1, 2, 3, 4, 5, 6, 7, //
    2, 3, 4, 5, 6, 7, 0,    //
    4, 5, 6, 7, 0, 1, 2, 3, //
    6, 7, 0, 1, 2, 3, 4,    //
};

// Receive and send timeouts make a blocked recv, send or accept return failure instead of hanging
// the peer's thread. TCP_NODELAY sends each small packet at once rather than holding it back to
// join the next one.
static void SetTimeouts(int fd)
{
    // Only whole seconds are set and microseconds stay 0, so NETPEER_TIMEOUT_MS of 20000 gives 20
    // s.
    timeval limit = {NETPEER_TIMEOUT_MS / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

static sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Joins before closing so that the script's thread has finished with fd. A script waiting in
// accept or recv gives up within the socket timeouts.
NetPeer::~NetPeer()
{
    Join();
    Close();
    if (listen_fd >= 0) {
        close(listen_fd);
    }
}

void NetPeer::Listen()
{
    // Binding port 0 lets the kernel choose the port, which getsockname then reports. A backlog of
    // 1 is enough because only our side connects.
    listen_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    bind(listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listen_fd, 1);
    SetTimeouts(listen_fd); // the accept gives up too
    socklen_t length = sizeof address;
    getsockname(listen_fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    transport_port_override = port;
}

void NetPeer::StartAccepting(NetPeerScript script)
{
    // The lambda captures this, so the NetPeer must outlive the thread, which Join in the
    // destructor ensures. When accept fails or times out, the script never runs and fd stays
    // negative.
    thread = std::thread([this, script] {
        fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            SetTimeouts(fd);
            script(*this);
        }
    });
}

void NetPeer::StartConnecting(uint16_t to_port, NetPeerScript script)
{
    thread = std::thread([this, to_port, script] {
        sockaddr_in address = Loopback(to_port);
        // 200 attempts 10 ms apart give our side about two seconds to start listening. Each
        // attempt takes a fresh socket because a failed one is closed. If every attempt fails, the
        // script never runs and fd is -1.
        for (int attempt = 0; attempt < 200; attempt++) {
            fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                SetTimeouts(fd);
                script(*this);
                return;
            }
            close(fd);
            fd = -1;
            usleep(10000);
        }
    });
}

void NetPeer::Join()
{
    if (thread.joinable()) {
        thread.join();
    }
}

// send may write fewer bytes than asked, so the loop continues from where it stopped. MSG_NOSIGNAL
// turns writing to a closed link into an error return instead of a SIGPIPE that would end the
// test. Zero, an error or a timeout all give false.
bool NetPeer::SendBytes(const void* data, int length)
{
    const char* bytes = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t count = send(fd, bytes, static_cast<size_t>(length), MSG_NOSIGNAL);
        if (count <= 0) {
            return false;
        }
        bytes += count;
        length -= static_cast<int>(count);
    }
    return true;
}

// recv returns 0 once the other end has closed. That, an error or a timeout gives false. Partial
// reads continue until length bytes have arrived.
bool NetPeer::ReadBytes(void* data, int length)
{
    char* bytes = static_cast<char*>(data);
    while (length > 0) {
        ssize_t count = recv(fd, bytes, static_cast<size_t>(length), 0);
        if (count <= 0) {
            return false;
        }
        bytes += count;
        length -= static_cast<int>(count);
    }
    return true;
}

// Each cell goes as a 32-bit int in host byte order, 4 bytes each, 120 bytes in all. ReadOpening
// reads the same layout back.
bool NetPeer::Deal(const int cells[NETPEER_OPENING_CELLS])
{
    for (int i = 0; i < NETPEER_OPENING_CELLS; i++) {
        int32_t cell = cells[i];
        if (!SendBytes(&cell, sizeof cell)) {
            return false;
        }
    }
    return true;
}

bool NetPeer::ReadOpening(int cells[NETPEER_OPENING_CELLS])
{
    for (int i = 0; i < NETPEER_OPENING_CELLS; i++) {
        int32_t cell = 0;
        if (!ReadBytes(&cell, sizeof cell)) {
            return false;
        }
        cells[i] = cell;
    }
    return true;
}

// The counters are atomics so the test's thread can watch the script's progress while it runs. The
// state byte is read as signed, so 0xFF is stored as -1.
bool NetPeer::ReadPacket(NetgamePacket* packet)
{
    if (!ReadBytes(packet->bytes, NET_PACKET_SIZE)) {
        return false;
    }
    packets_read++;
    last_state_read = static_cast<int8_t>(packet->bytes[PACKET_STATE]);
    return true;
}

bool NetPeer::SendPacket(const NetgamePacket& packet)
{
    return SendBytes(packet.bytes, NET_PACKET_SIZE);
}

// Reads first and answers second, so this packet leaves only after ours has arrived. With received
// null, our packet goes into a local and is dropped.
bool NetPeer::Exchange(const NetgamePacket& packet, NetgamePacket* received)
{
    NetgamePacket ours;
    if (!ReadPacket(received != nullptr ? received : &ours)) {
        return false;
    }
    return SendPacket(packet);
}

// Compares the state byte as signed, so a negative state can match. Every packet read on the way
// also updates the counters through ReadPacket.
bool NetPeer::ReadUntilState(int state)
{
    NetgamePacket ours;
    while (ReadPacket(&ours)) {
        if (static_cast<int8_t>(ours.bytes[PACKET_STATE]) == state) {
            return true;
        }
    }
    return false;
}

void NetPeer::Close()
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Stores the low 16 bits in host byte order, so a value outside the int16_t range is truncated.
static void PutInt16(NetgamePacket* packet, int offset, int value)
{
    int16_t wire = static_cast<int16_t>(value);
    std::memcpy(packet->bytes + offset, &wire, sizeof wire);
}

// Zeroing first leaves every field not set below at 0. The event's column, row and colour of -1
// are stored as 0xFF bytes, like the 8 bytes of the row.
NetgamePacket netpeer_QuietPacket()
{
    NetgamePacket packet;
    std::memset(packet.bytes, 0, sizeof packet.bytes);
    PutInt16(&packet, PACKET_SHOT_X, 152);
    PutInt16(&packet, PACKET_SHOT_Y, 392);
    packet.bytes[PACKET_SHOT_COLOUR] = 1;
    packet.bytes[PACKET_NEXT_COLOUR] = 2;
    netpeer_SetEvent(&packet, NET_EVENT_NONE, -1, -1, -1);
    PutInt16(&packet, PACKET_ANGLE, 90);
    std::memset(packet.bytes + PACKET_ROW, 0xFF, 8);
    return packet;
}

// Each value is truncated to one byte, so -1 becomes 0xFF.
void netpeer_SetEvent(NetgamePacket* packet, int kind, int column, int row, int colour)
{
    packet->bytes[PACKET_EVENT_KIND] = static_cast<unsigned char>(kind);
    packet->bytes[PACKET_EVENT_COLUMN] = static_cast<unsigned char>(column);
    packet->bytes[PACKET_EVENT_ROW] = static_cast<unsigned char>(row);
    packet->bytes[PACKET_EVENT_COLOUR] = static_cast<unsigned char>(colour);
}

// Writes the 8 cells to the 8 bytes from PACKET_ROW, each truncated to one byte.
void netpeer_SetRow(NetgamePacket* packet, const int cells[8])
{
    for (int c = 0; c < 8; c++) {
        packet->bytes[PACKET_ROW + c] = static_cast<unsigned char>(cells[c]);
    }
}

// Binds port 0 to learn which port the kernel would give, then closes the socket. The port is
// therefore only known to be free at the moment it was checked.
uint16_t netpeer_FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

int netpeer_ConnectSide(int host, uint16_t port, int tries)
{
    // For the host, the listening socket is polled up to tries times, 5 ms apart, and closed
    // whether or not a peer came. A joiner retries Open until it returns 0. For example,
    // NETPEER_SIDE_TRIES of 2000 gives about ten seconds.
    transport_port_override = port;
    if (host) {
        if (SDLNet_ResolveHost(nullptr, NET_PORT) != 0 || SDLNet_TCP_Open(&net_listen_socket) != 0) {
            return NETPEER_CANNOT_LISTEN;
        }
        int accepted = -1;
        for (int i = 0; i < tries && accepted == -1; i++) {
            accepted = SDLNet_TCP_Accept();
            SDL_Delay(5);
        }
        SDLNet_TCP_Close(&net_listen_socket);
        if (accepted == -1) {
            return NETPEER_NO_PEER;
        }
    } else {
        int opened = -1;
        SDLNet_ResolveHost("127.0.0.1", NET_PORT);
        for (int i = 0; i < tries && opened != 0; i++) {
            opened = SDLNet_TCP_Open(&net_peer_socket);
            SDL_Delay(5);
        }
        if (opened != 0) {
            return NETPEER_NO_PEER;
        }
    }
    is_host = host;
    return 0;
}

// readlink does not add a terminator, hence the room kept for one and the explicit '\0'. When
// readlink fails, argv[0] stays "/proc/self/exe". The argv pointers point into self and arguments,
// which both still exist in the child at execv.
pid_t netpeer_RunSelf(const std::vector<std::string>& arguments)
{
    // argv[0] the program's own path, as a shell would give it.
    std::string self = "/proc/self/exe";
    char resolved[4096];
    const ssize_t length = readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    if (length > 0) {
        resolved[length] = '\0';
        self = resolved;
    }
    std::vector<char*> argv;
    argv.push_back(self.data());
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // The child exits with 127 when execv fails. The parent gets the child's pid, or -1 when fork
    // fails.
    const pid_t pid = fork();
    if (pid == 0) {
        execv(self.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// Polls every 10 ms with WNOHANG. Past the deadline it sends SIGKILL and then waits without
// WNOHANG, so the killed child is reaped before -1 is returned.
int netpeer_Reap(pid_t pid, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Inside this method random() calls the seeded mt19937 member, so one seed always gives the same
// targets. After a shot, fire_held makes the next call press nothing, which releases the fire
// button.
void NetpeerAimer::Press(Uint8 buttons[PAD_BUTTON_COUNT])
{
    const PlayerField* p1 = &player1_field;
    if (fire_held) {
        fire_held = 0;
        return;
    }
    if (battle_decided || p1->shot_flying || p1->penalty_left > 0) {
        return;
    }
    if (target < 0) {
        // random() % 141 gives 0 to 140, so the target runs from 20 to 160.
        target = 20.0 + static_cast<double>(random() % 141);
    }
    // A band of 2 degrees on each side: with a target of 100, an angle of 97 presses left, 103
    // presses right, and anything from 98 to 102 fires. Firing resets the target to -1, so the
    // next shot picks a new one.
    if (p1->angle < target - 2) {
        buttons[PAD_LEFT] = 1;
    } else if (p1->angle > target + 2) {
        buttons[PAD_RIGHT] = 1;
    } else {
        buttons[PAD_B] = 1;
        fire_held = 1;
        target = -1;
    }
}
