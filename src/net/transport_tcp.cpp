// The TCP transport driver, over POSIX sockets: one listening socket while hosting and one connection
// to the peer, which every Send and Recv uses. The accepted connection outlives the listening socket.
#include <SDL.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/transport.h"

namespace {

constexpr int TRANSPORT_FAILED = -1;
constexpr int NO_SOCKET = -1;
constexpr int LISTEN_BACKLOG = 1;

// What a socket variable of the program points at: one of these two records, or nothing.
struct TcpSocket {
    int fd;
};

TcpSocket listening = {NO_SOCKET};
TcpSocket connection = {NO_SOCKET};

// The address of the last SDLNet_ResolveHost: this machine's when hosting, the peer's when joining.
sockaddr_storage resolved_address;
socklen_t resolved_length = 0;
int resolved_for_hosting = 0;

int Fail(const char* what)
{
    SDL_SetError("%s: %s", what, std::strerror(errno));
    return TRANSPORT_FAILED;
}

void CloseRecord(TcpSocket* record)
{
    if (record->fd != NO_SOCKET) {
        close(record->fd);
        record->fd = NO_SOCKET;
    }
}

// A peer silent for TRANSPORT_SILENCE_MS makes a blocked send or receive fail; small packets leave
// at once rather than wait to be merged with the next one.
void SetUpConnection(int fd)
{
    timeval silence = {TRANSPORT_SILENCE_MS / 1000, (TRANSPORT_SILENCE_MS % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &silence, sizeof silence);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &silence, sizeof silence);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

int TcpInit()
{
    return 0;
}

// A dotted address or a host name; a null host is this machine, on every interface, for hosting.
int TcpResolveHost(const char* host, uint16_t port)
{
    const uint16_t used_port = transport_port_override != 0 ? transport_port_override : port;
    resolved_length = 0;
    resolved_for_hosting = host == nullptr;
    if (host == nullptr) {
        sockaddr_in any = {};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        any.sin_port = htons(used_port);
        std::memcpy(&resolved_address, &any, sizeof any);
        resolved_length = sizeof any;
        return 0;
    }
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int status = getaddrinfo(host, nullptr, &hints, &found);
    if (status != 0 || found == nullptr) {
        SDL_SetError("cannot resolve %s: %s", host, gai_strerror(status));
        return TRANSPORT_FAILED;
    }
    sockaddr_in address = {};
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    address.sin_port = htons(used_port);
    std::memcpy(&resolved_address, &address, sizeof address);
    resolved_length = sizeof address;
    return 0;
}

int OpenListening(void** socket)
{
    CloseRecord(&listening);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return Fail("socket");
    }
    // A second match can host at once after the first, while the old port still lingers.
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<sockaddr*>(&resolved_address), resolved_length) != 0 ||
        listen(fd, LISTEN_BACKLOG) != 0) {
        int failure = Fail("bind");
        close(fd);
        return failure;
    }
    listening.fd = fd;
    *socket = &listening;
    return 0;
}

// Connects without blocking for longer than TRANSPORT_CONNECT_MS: an address that never answers
// must not freeze the join page.
int OpenConnection(void** socket)
{
    CloseRecord(&connection);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return Fail("socket");
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&resolved_address), resolved_length) != 0) {
        if (errno != EINPROGRESS) {
            int failure = Fail("connect");
            close(fd);
            return failure;
        }
        // In slices, so that the join page keeps drawing and may give up.
        pollfd waiting = {fd, POLLOUT, 0};
        int ready = 0;
        int cancelled = 0;
        for (int waited = 0; ready == 0 && waited < TRANSPORT_CONNECT_MS; waited += TRANSPORT_SLICE_MS) {
            ready = poll(&waiting, 1, TRANSPORT_SLICE_MS);
            if (ready == 0 && transport_wait_hook != nullptr && transport_wait_hook() != 0) {
                cancelled = 1;
                break;
            }
        }
        if (cancelled) {
            SDL_SetError("connect: given up");
            close(fd);
            return TRANSPORT_FAILED;
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (ready <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            errno = ready == 0 ? ETIMEDOUT : (error != 0 ? error : errno);
            int failure = Fail("connect");
            close(fd);
            return failure;
        }
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    SetUpConnection(fd);
    connection.fd = fd;
    *socket = &connection;
    return 0;
}

int TcpOpen(void** socket)
{
    if (resolved_length == 0) {
        SDL_SetError("no address resolved");
        return TRANSPORT_FAILED;
    }
    return resolved_for_hosting ? OpenListening(socket) : OpenConnection(socket);
}

// Polled by the host page: never waits.
int TcpAccept()
{
    if (listening.fd == NO_SOCKET) {
        return TRANSPORT_FAILED;
    }
    int fd = accept4(listening.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        return TRANSPORT_FAILED;
    }
    CloseRecord(&connection);
    SetUpConnection(fd);
    connection.fd = fd;
    return 0;
}

// The whole length, or failure: a partial write is carried on until every byte has left.
int TcpSend(const void* data, int length)
{
    const char* bytes = static_cast<const char*>(data);
    int sent = 0;
    while (sent < length) {
        if (connection.fd == NO_SOCKET) {
            SDL_SetError("not connected");
            return TRANSPORT_FAILED;
        }
        ssize_t count = send(connection.fd, bytes + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            SDL_SetError("peer silent for %d s", TRANSPORT_SILENCE_MS / 1000);
            return TRANSPORT_FAILED;
        }
        if (count <= 0) {
            return Fail("send");
        }
        sent += static_cast<int>(count);
    }
    return sent;
}

// What one read delivers, which may be less than asked; the callers complete whole cells and packets.
int TcpRecv(void* buffer, int max_length)
{
    if (connection.fd == NO_SOCKET) {
        SDL_SetError("not connected");
        return TRANSPORT_FAILED;
    }
    for (;;) {
        ssize_t count = recv(connection.fd, buffer, static_cast<size_t>(max_length), 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            SDL_SetError("peer silent for %d s", TRANSPORT_SILENCE_MS / 1000);
            return TRANSPORT_FAILED;
        }
        if (count < 0) {
            return Fail("recv");
        }
        if (count == 0) {
            SDL_SetError("connection closed by the peer");
        }
        return static_cast<int>(count);
    }
}

// The listening socket, or the connection in use: net_peer_socket names it on either machine, even
// on the host, where the accepted connection was never stored in it.
void TcpClose(void** socket)
{
    if (*socket == &listening) {
        CloseRecord(&listening);
    } else if (*socket == &connection || socket == &net_peer_socket) {
        CloseRecord(&connection);
    }
    *socket = nullptr;
}

int TcpWait(int for_sending, int timeout_ms)
{
    if (connection.fd == NO_SOCKET) {
        SDL_SetError("not connected");
        return TRANSPORT_FAILED;
    }
    pollfd waiting = {connection.fd, static_cast<short>(for_sending ? POLLOUT : POLLIN), 0};
    int ready = poll(&waiting, 1, timeout_ms);
    if (ready < 0 && errno != EINTR) {
        return Fail("poll");
    }
    return ready > 0 ? 1 : 0;
}

int TcpSendNow(const void* data, int length)
{
    if (connection.fd == NO_SOCKET) {
        SDL_SetError("not connected");
        return TRANSPORT_FAILED;
    }
    for (;;) {
        ssize_t count = send(connection.fd, data, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return 0;
        }
        if (count < 0) {
            return Fail("send");
        }
        return static_cast<int>(count);
    }
}

int TcpRecvNow(void* buffer, int max_length)
{
    if (connection.fd == NO_SOCKET) {
        SDL_SetError("not connected");
        return TRANSPORT_FAILED;
    }
    for (;;) {
        ssize_t count = recv(connection.fd, buffer, static_cast<size_t>(max_length), MSG_DONTWAIT);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return 0;
        }
        if (count < 0) {
            return Fail("recv");
        }
        if (count == 0) {
            SDL_SetError("connection closed by the peer");
            return TRANSPORT_FAILED;
        }
        return static_cast<int>(count);
    }
}

void TcpQuit()
{
    CloseRecord(&listening);
    CloseRecord(&connection);
}

} // namespace

const TransportDriver transport_tcp_driver = {
    "tcp",   TcpInit,  TcpResolveHost, TcpOpen, TcpAccept,  TcpSend,
    TcpRecv, TcpClose, TcpQuit,        TcpWait, TcpSendNow, TcpRecvNow,
};
