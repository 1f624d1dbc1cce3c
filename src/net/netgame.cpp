// The receiver thread of a network battle: one exchange of the 24-byte packet per frame of this side,
// every wait in short slices with a deadline, so that no peer can hold the game.
#include "net/netgame.h"
#include "net/link.h"

#include <cstdio>

#include "base/platform.h"
#include "base/timer.h"
#include "net/transport.h"

std::atomic<int> network_ok{1};
int is_host = 0;
int net_phase_limit_ms = NET_PHASE_LIMIT_MS;
int net_lockstep_frames = 0;

namespace {

constexpr int EXCHANGE_GO_ON = 0;
constexpr int EXCHANGE_FAILED = -1;
constexpr int EXCHANGE_FINISHED = -2;
constexpr int WAIT_SLICE_MS = 20;  // the longest a thread waits before looking at a stop request
constexpr int PACE_SLICE_MS = 100; // a frame signal or a stop request wakes it at once anyway
constexpr int TEXT_SIZE = 128;

PlatformThread* receiver = nullptr;
std::atomic<int> receiver_done{1};
std::atomic<int> stop_requested{0};

// Frame pacing: the battle loop counts its frames, the receiver thread exchanges once per new one.
PlatformMutex* pace_lock = nullptr;
PlatformCondition* pace_signal = nullptr;
int frames_done = 0;      // under pace_lock
int frames_exchanged = 0; // under pace_lock

// "15 s", or "1.5 s" for a shortened test limit.
void FormatLimit(char* text, int size)
{
    if (net_phase_limit_ms % 1000 == 0) {
        std::snprintf(text, static_cast<size_t>(size), "%d s", net_phase_limit_ms / 1000);
    } else {
        std::snprintf(text, static_cast<size_t>(size), "%.1f s", net_phase_limit_ms / 1000.0);
    }
}

void SayPeerDidNotEnd()
{
    char limit[TEXT_SIZE];
    FormatLimit(limit, sizeof limit);
    std::fprintf(stderr, "NetgameThread: peer did not end the battle within %s of this side\n", limit);
}

// Waits in slices until the connection is ready, the deadline passes, a stop is asked for or the
// keeper gives up. 1 ready, -1 with the reason in platform_ErrorText().
int WaitReady(int for_sending, Uint32 deadline, const char* phase, int done, int length, int (*keep_alive)())
{
    for (;;) {
        if (keep_alive == nullptr && stop_requested == 1) {
            platform_SetError("stopped by this side during %s", phase);
            return -1;
        }
        const Uint32 now = timer_RealTicks();
        if (static_cast<Sint32>(deadline - now) <= 0) {
            char limit[TEXT_SIZE];
            FormatLimit(limit, sizeof limit);
            if (done == 0) {
                platform_SetError("peer silent for %s during %s", limit, phase);
            } else {
                platform_SetError("peer too slow: %d of %d bytes in %s during %s", done, length, limit,
                                  phase);
            }
            return -1;
        }
        const Uint32 left = deadline - now;
        const int slice = left < static_cast<Uint32>(WAIT_SLICE_MS) ? static_cast<int>(left) : WAIT_SLICE_MS;
        const int ready = transport_Wait(for_sending, keep_alive != nullptr ? TRANSPORT_SLICE_MS : slice);
        if (ready != 0) {
            return ready;
        }
        if (keep_alive != nullptr && keep_alive() != 0) {
            platform_SetError("given up by this side during %s", phase);
            return -1;
        }
    }
}

// Waits for a frame newer than the last one exchanged; its number, or -1 when asked to stop.
int WaitForFrame()
{
    platform_Lock(pace_lock);
    while (frames_done <= frames_exchanged && stop_requested == 0) {
        platform_WaitCondition(pace_signal, pace_lock, PACE_SLICE_MS);
    }
    const int frame = stop_requested == 1 ? -1 : frames_done;
    platform_Unlock(pace_lock);
    return frame;
}

void FrameExchanged(int frame)
{
    platform_Lock(pace_lock);
    frames_exchanged = frame;
    platform_Broadcast(pace_signal);
    platform_Unlock(pace_lock);
}

const char* const BATTLE_PHASE = "the battle";
const char* const END_PHASE = "the end of the battle";

// The receiver thread. network_ok was set to 1 by the battle's set-up before the thread was started,
// so that a later stop of the battle loop cannot be overwritten here.
int NetgameThread(void* /*unused*/)
{
    int over = 0;
    Uint32 over_since = 0;
    for (;;) {
        const int frame = WaitForFrame();
        if (frame < 0) {
            break; // asked to stop: the caller closes the connection
        }
        int result = EXCHANGE_GO_ON;
        const Uint32 now = timer_RealTicks();
        if (over == 0 && mailbox_LocalOver() == 1) {
            over = 1;
            over_since = now;
        }
        Uint32 deadline = now + static_cast<Uint32>(net_phase_limit_ms);
        if (network_ok == 0) {
            std::fprintf(stderr, "NetgameThread: the match was ended by this side\n");
            result = EXCHANGE_FAILED;
        } else if (over == 1) {
            deadline = over_since + static_cast<Uint32>(net_phase_limit_ms);
            if (static_cast<Sint32>(deadline - now) <= 0) {
                SayPeerDidNotEnd();
                result = EXCHANGE_FAILED;
            }
        }
        if (result == EXCHANGE_GO_ON) {
            result = WriteNetgamePacket(deadline);
            if (result == EXCHANGE_FAILED && over == 1 &&
                static_cast<Sint32>(deadline - timer_RealTicks()) <= 0) {
                SayPeerDidNotEnd();
            }
        }
        FrameExchanged(frame);
        if (result == EXCHANGE_FAILED) {
            if (stop_requested == 1) {
                break;
            }
            std::printf("Network error !\n");
            network_ok = 0;
            link_Close();
            break;
        }
        if (result == EXCHANGE_FINISHED) {
            break;
        }
    }
    receiver_done = 1;
    platform_Lock(pace_lock);
    platform_Broadcast(pace_signal);
    platform_Unlock(pace_lock);
    return 0;
}

} // namespace

int netgame_ReceiveAll(void* buffer, int length, Uint32 deadline, const char* phase, int (*keep_alive)())
{
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    int received = 0;
    // The peer's packet is seldom there the moment ours has left: wait first, then take it.
    while (received < length) {
        if (WaitReady(0, deadline, phase, received, length, keep_alive) < 0) {
            return -1;
        }
        const int count = transport_RecvNow(bytes + received, length - received);
        if (count < 0) {
            return -1;
        }
        received += count;
    }
    return 0;
}

int netgame_SendAll(const void* data, int length, Uint32 deadline, const char* phase, int (*keep_alive)())
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    int sent = 0;
    while (sent < length) {
        const int count = transport_SendNow(bytes + sent, length - sent);
        if (count < 0) {
            return -1;
        }
        sent += count;
        if (count == 0 && WaitReady(1, deadline, phase, sent, length, keep_alive) < 0) {
            return -1;
        }
    }
    return 0;
}

int WriteNetgamePacket(Uint32 deadline)
{
    NetgamePacket packet;
    const char* phase = mailbox_LocalOver() == 1 ? END_PHASE : BATTLE_PHASE;
    if (mailbox_BuildPacket(&packet) == 1) {
        if (netgame_SendAll(packet.bytes, NET_PACKET_SIZE, deadline, phase, nullptr) != 0) {
            std::fprintf(stderr, "WriteNetgamePacket: write failed: %s\n", platform_ErrorText());
            std::fprintf(stderr,
                         "Dans le fichier main.c --> fonction InitOneBattle(...) -> fonction "
                         "SDLNet_TCP_Send(...): Taille retourn\xe9"
                         "e plus petite que taille voulue. Raison: %s\n",
                         platform_ErrorText());
            return EXCHANGE_FAILED;
        }
        mailbox_PacketSent();
    }
    if (mailbox_Receiving() == 1) {
        if (netgame_ReceiveAll(packet.bytes, NET_PACKET_SIZE, deadline, phase, nullptr) != 0) {
            std::fprintf(stderr, "WriteNetgamePacket: read failed: %s\n", platform_ErrorText());
            return EXCHANGE_FAILED;
        }
        if (mailbox_ApplyPacket(&packet) != 0) {
            return EXCHANGE_FAILED;
        }
    }
    mailbox_NoteStarted();
    return mailbox_Finished() == 1 ? EXCHANGE_FINISHED : EXCHANGE_GO_ON;
}

void netgame_SetHost(int host)
{
    is_host = host;
}

void netgame_MatchStarts()
{
    network_ok = 1;
}

void netgame_EndMatch()
{
    network_ok = 0;
}

int netgame_StartReceiver()
{
    if (pace_lock == nullptr) {
        pace_lock = platform_CreateMutex();
        pace_signal = platform_CreateCondition();
        if (pace_lock == nullptr || pace_signal == nullptr) {
            return -1;
        }
    }
    netgame_StopReceiver();
    frames_done = 0;
    frames_exchanged = 0;
    stop_requested = 0;
    receiver_done = 0;
    receiver = platform_StartThread(NetgameThread, nullptr);
    if (receiver == nullptr) {
        receiver_done = 1;
        return -1;
    }
    return 0;
}

void netgame_FrameDone()
{
    if (receiver == nullptr) {
        return;
    }
    platform_Lock(pace_lock);
    frames_done += 1;
    const int frame = frames_done;
    platform_Broadcast(pace_signal);
    // Tests only: both sides move on frame by frame with the exchange, so that a match between two
    // processes plays the same way however the machine schedules them. Bounded by the thread's own
    // deadlines.
    while (net_lockstep_frames == 1 && frames_exchanged < frame && receiver_done == 0) {
        platform_WaitCondition(pace_signal, pace_lock, PACE_SLICE_MS);
    }
    platform_Unlock(pace_lock);
}

int netgame_ReceiverDone()
{
    return receiver == nullptr || receiver_done == 1;
}

void netgame_StopReceiver()
{
    if (receiver == nullptr) {
        return;
    }
    stop_requested = 1;
    platform_Lock(pace_lock);
    platform_Broadcast(pace_signal);
    platform_Unlock(pace_lock);
    platform_WaitThread(receiver);
    receiver = nullptr;
    stop_requested = 0;
}

void netgame_Shutdown()
{
    netgame_StopReceiver();
}
