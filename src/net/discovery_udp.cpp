// The discovery driver over BSD sockets: one UDP socket that sends the host page's broadcasts (TTL 1,
// so that no router passes them on), one bound to the discovery port while the join page listens.
// Neither ever waits.
#include <SDL.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/discovery.h"

namespace {

constexpr int NO_SOCKET = -1;
constexpr int FAILED = -1;
constexpr int ONE_HOP = 1;

int sender = NO_SOCKET;
int listener = NO_SOCKET;

int Fail(const char* what)
{
    SDL_SetError("%s: %s", what, std::strerror(errno));
    return FAILED;
}

void CloseSocket(int* fd)
{
    if (*fd != NO_SOCKET) {
        close(*fd);
        *fd = NO_SOCKET;
    }
}

sockaddr_in Address(uint32_t address, uint16_t port)
{
    sockaddr_in result = {};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = htonl(address);
    result.sin_port = htons(port);
    return result;
}

int UdpOpenSender()
{
    CloseSocket(&sender);
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return Fail("socket");
    }
    int on = 1;
    int hops = ONE_HOP;
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        setsockopt(fd, IPPROTO_IP, IP_TTL, &hops, sizeof hops) != 0) {
        const int failure = Fail("setsockopt");
        close(fd);
        return failure;
    }
    sender = fd;
    return 0;
}

// A full send buffer or an unreachable network loses this announcement; the next one follows.
int UdpSendTo(uint32_t broadcast, uint16_t port, const uint8_t* data, int length)
{
    const sockaddr_in to = Address(broadcast, port);
    if (sender == NO_SOCKET || sendto(sender, data, length, MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&to), sizeof to) != length) {
        return FAILED;
    }
    return 0;
}

void UdpCloseSender()
{
    CloseSocket(&sender);
}

// Bound to every interface, so that broadcasts on any of them are heard; SO_REUSEADDR lets two games
// of one machine listen at once (each hears every broadcast).
int UdpOpenListener(uint16_t port)
{
    CloseSocket(&listener);
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return Fail("socket");
    }
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in any = Address(INADDR_ANY, port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        const int failure = Fail("bind");
        close(fd);
        return failure;
    }
    listener = fd;
    return 0;
}

int UdpReceive(uint8_t* buffer, int size, int* length, uint32_t* from)
{
    if (listener == NO_SOCKET) {
        return FAILED;
    }
    sockaddr_in source = {};
    socklen_t source_length = sizeof source;
    // MSG_TRUNC: the datagram's whole length, so that an oversized one is told from an announcement.
    const ssize_t received = recvfrom(listener, buffer, size, MSG_DONTWAIT | MSG_TRUNC,
                                      reinterpret_cast<sockaddr*>(&source), &source_length);
    if (received < 0) {
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : Fail("recvfrom");
    }
    *length = static_cast<int>(received); // a UDP datagram holds at most 65,535 bytes
    *from =
        source_length >= sizeof source && source.sin_family == AF_INET ? ntohl(source.sin_addr.s_addr) : 0;
    return 1;
}

void UdpCloseListener()
{
    CloseSocket(&listener);
}

void UdpMachineName(char* out, int size)
{
    if (gethostname(out, size) != 0) {
        out[0] = '\0';
    }
    out[size - 1] = '\0'; // a name cut at size bytes comes without its end
}

} // namespace

const DiscoveryDriver discovery_udp_driver = {
    "udp",           UdpOpenSender, UdpSendTo,        UdpCloseSender,
    UdpOpenListener, UdpReceive,    UdpCloseListener, UdpMachineName,
};
