// Benchmark: the processor time of a network battle against that of a local CPU-versus-CPU battle,
// over the same number of real-time frames (60 a second, headless, the screen update left out). The
// network battle is two processes of this program on 127.0.0.1, each playing its side with a
// scripted pad; every process reports its own processor time, receiver thread included.
//   build/tests/bench_netpace [frames]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "base/timer.h"
#include "battle/match.h"
#include "board/field.h"
#include "harness.h"
#include "net/netgame.h"
#include "netpeer.h"

namespace {

constexpr int DEFAULT_FRAMES = 900; // 15 s at 60 frames a second

double ProcessorSeconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Real time, with the frame limiter the game runs with.
void StartRealTime(int32_t seed, int frames)
{
    harness_Start(seed);
    timer_UseRealClock();
    timer_limiter_on = 1;
    harness_frame_limit = frames;
}

void Report(int fd, double seconds, int frames)
{
    char line[128];
    const int length = std::snprintf(line, sizeof line, "%.3f %d\n", seconds, frames);
    if (write(fd, line, static_cast<size_t>(length)) != length) {
        std::exit(2);
    }
}

int LocalBattle(int frames, int fd)
{
    StartRealTime(1111, frames);
    const double start = ProcessorSeconds();
    harness_PlayMatch(MODE_CPU_VERSUS_CPU, [](int, Uint8*) {});
    Report(fd, ProcessorSeconds() - start, harness_frame_count);
    return 0;
}

int NetworkSide(int host, uint16_t port, int frames, int fd)
{
    StartRealTime(host ? 2222 : 3333, frames);
    if (const int failed = netpeer_ConnectSide(host, port, NETPEER_SIDE_TRIES)) {
        return failed;
    }
    NetpeerAimer player(static_cast<uint32_t>(port + host));
    const double start = ProcessorSeconds();
    harness_PlayMatch(MODE_NETWORK, [&](int, Uint8 buttons[PAD_BUTTON_COUNT]) { player.Press(buttons); });
    Report(fd, ProcessorSeconds() - start, harness_frame_count);
    return 0;
}

// Runs one measured process and reads back its processor seconds and frames.
pid_t Spawn(int (*body)(int, uint16_t, int, int), int host, uint16_t port, int frames, int* read_fd)
{
    int fds[2];
    if (pipe(fds) != 0) {
        std::exit(1);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::_Exit(body(host, port, frames, fds[1]));
    }
    close(fds[1]);
    *read_fd = fds[0];
    return pid;
}

void Collect(pid_t pid, int fd, double* seconds, int* frames)
{
    char line[128] = {};
    const ssize_t length = read(fd, line, sizeof line - 1);
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (length <= 0 || std::sscanf(line, "%lf %d", seconds, frames) != 2) {
        std::printf("a measured process failed (status %d)\n", status);
        std::exit(1);
    }
}

int LocalBody(int, uint16_t, int frames, int fd)
{
    return LocalBattle(frames, fd);
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : DEFAULT_FRAMES;
    int fd = -1;
    double local_s = 0;
    int local_frames = 0;
    pid_t local = Spawn(LocalBody, 0, 0, frames, &fd);
    Collect(local, fd, &local_s, &local_frames);

    const uint16_t port = netpeer_FreePort();
    int host_fd = -1;
    int join_fd = -1;
    pid_t host = Spawn(NetworkSide, 1, port, frames, &host_fd);
    pid_t join = Spawn(NetworkSide, 0, port, frames, &join_fd);
    double host_s = 0;
    double join_s = 0;
    int host_frames = 0;
    int join_frames = 0;
    Collect(host, host_fd, &host_s, &host_frames);
    Collect(join, join_fd, &join_s, &join_frames);

    auto per_frame_us = [](double s, int n) { return n > 0 ? 1e6 * s / n : 0.0; };
    std::printf("processor time over %d frames at 60 a second (headless, screen update left out):\n", frames);
    std::printf("  local CPU v CPU battle:   %7.1f us a frame (%d frames)\n",
                per_frame_us(local_s, local_frames), local_frames);
    std::printf("  network battle, host:     %7.1f us a frame (%d frames), %.2f x local\n",
                per_frame_us(host_s, host_frames), host_frames,
                per_frame_us(host_s, host_frames) / per_frame_us(local_s, local_frames));
    std::printf("  network battle, joiner:   %7.1f us a frame (%d frames), %.2f x local\n",
                per_frame_us(join_s, join_frames), join_frames,
                per_frame_us(join_s, join_frames) / per_frame_us(local_s, local_frames));
    return 0;
}
