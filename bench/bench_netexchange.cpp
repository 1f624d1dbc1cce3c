// Prints the pace of the lock-step packet exchange over TCP on the loopback: how many 24-byte
// exchanges the receiver thread's WriteNetgamePacket completes per second against an echoing peer,
// and the processor time that takes, since the exchange runs without a pause between packets.
#include <SDL.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "battle/match.h"
#include "board/field.h"
#include "frame/frame.h"
#include "net/netgame.h"
#include "net/transport.h"

namespace {

constexpr double SECONDS = 2.0;

// The peer answers every packet with a quiet one of its own: launcher loaded and pointing up.
void Echo(int listen_fd)
{
    int fd = accept(listen_fd, nullptr, nullptr);
    unsigned char packet[NET_PACKET_SIZE];
    unsigned char answer[NET_PACKET_SIZE] = {};
    const int16_t x = 152, y = 392, angle = 90;
    std::memcpy(answer + PACKET_SHOT_X, &x, 2);
    std::memcpy(answer + PACKET_SHOT_Y, &y, 2);
    std::memcpy(answer + PACKET_ANGLE, &angle, 2);
    answer[PACKET_SHOT_COLOUR] = 1;
    std::memset(answer + PACKET_ROW, 0xFF, 8);
    for (;;) {
        ssize_t got = 0;
        while (got < NET_PACKET_SIZE) {
            ssize_t count = recv(fd, packet + got, static_cast<size_t>(NET_PACKET_SIZE - got), 0);
            if (count <= 0) {
                close(fd);
                return;
            }
            got += count;
        }
        if (send(fd, answer, NET_PACKET_SIZE, MSG_NOSIGNAL) != NET_PACKET_SIZE) {
            close(fd);
            return;
        }
    }
}

double CpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

} // namespace

int main()
{
    mailbox_Init();
    int listen_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listen_fd, 1);
    socklen_t length = sizeof address;
    getsockname(listen_fd, reinterpret_cast<sockaddr*>(&address), &length);
    transport_port_override = ntohs(address.sin_port);
    std::thread peer(Echo, listen_fd);

    game_mode = MODE_NETWORK;
    column_count = SHORT_COLUMNS;
    player1_field.shot_x = 152;
    player1_field.shot_y = 392;
    player1_field.angle = 90;
    if (SDLNet_ResolveHost("127.0.0.1", NET_PORT) != 0 || SDLNet_TCP_Open(&net_peer_socket) != 0) {
        std::printf("cannot connect: %s\n", SDL_GetError());
        return 1;
    }
    const NetLauncher launcher = {152, 392, 0, 0, 90};
    mailbox_Reset(&launcher);

    int exchanges = 0;
    const double cpu_start = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < SECONDS) {
        if (WriteNetgamePacket(SDL_GetTicks() + NET_PHASE_LIMIT_MS) != 0) {
            std::printf("exchange failed\n");
            return 1;
        }
        exchanges++;
        if (exchanges % 256 == 0) {
            elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        net_in_count = 0; // the battle loop would have shown them
    }
    const double cpu = CpuSeconds() - cpu_start;
    SDLNet_TCP_Close(&net_peer_socket);
    peer.join();
    std::printf("lock-step exchange on the loopback: %.0f exchanges/s, %.1f us each, processor %.0f %% of "
                "one core (both ends)\n",
                exchanges / elapsed, 1e6 * elapsed / exchanges, 100.0 * cpu / elapsed);
    return 0;
}
