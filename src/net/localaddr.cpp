// This machine's IPv4 addresses, read from its network interfaces.
#include "net/localaddr.h"

#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

constexpr unsigned LOOPBACK_NETWORK = 127; // the first byte of every loopback address

// Compares the text against the count entries already written, so that two interfaces showing the
// same address take only one slot.
static int AlreadyListed(char addresses[][LOCALADDR_TEXT_SIZE], int count, const char* text)
{
    for (int i = 0; i < count; i++) {
        if (std::strcmp(addresses[i], text) == 0) {
            return 1;
        }
    }
    return 0;
}

// An interface of this machine that a player on the local network can reach: up, IPv4, not a loopback.
static bool Reachable(const ifaddrs* i)
{
    // An interface without an address has a null ifa_addr, so that test comes before any cast.
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_UP) == 0 ||
        (i->ifa_flags & IFF_LOOPBACK) != 0) {
        return false;
    }
    in_addr address;
    std::memcpy(&address, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, sizeof address);
    return (ntohl(address.s_addr) >> 24) != LOOPBACK_NETWORK;
}

int localaddr_List(char addresses[][LOCALADDR_TEXT_SIZE], int max)
{
    ifaddrs* interfaces = nullptr;
    // On failure nothing is written and the caller gets 0.
    if (getifaddrs(&interfaces) != 0) {
        return 0;
    }
    int count = 0;
    // The loop stops at max, so reachable interfaces further on are left out; skipped repeats use
    // no slot.
    for (const ifaddrs* i = interfaces; i != nullptr && count < max; i = i->ifa_next) {
        if (!Reachable(i)) {
            continue;
        }
        in_addr address;
        std::memcpy(&address, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, sizeof address);
        char text[LOCALADDR_TEXT_SIZE];
        if (inet_ntop(AF_INET, &address, text, sizeof text) == nullptr ||
            AlreadyListed(addresses, count, text)) {
            continue;
        }
        // Copies all LOCALADDR_TEXT_SIZE bytes, terminator included.
        std::memcpy(addresses[count], text, sizeof text);
        count++;
    }
    // The list is freed only after its addresses have been copied out.
    freeifaddrs(interfaces);
    return count;
}

int localaddr_ListBroadcasts(uint32_t broadcasts[], int max)
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        return 0;
    }
    int count = 0;
    for (const ifaddrs* i = interfaces; i != nullptr && count < max; i = i->ifa_next) {
        // Only interfaces that are reachable and carry an IPv4 broadcast address count.
        if (!Reachable(i) || (i->ifa_flags & IFF_BROADCAST) == 0 || i->ifa_broadaddr == nullptr ||
            i->ifa_broadaddr->sa_family != AF_INET) {
            continue;
        }
        in_addr address;
        std::memcpy(&address, &reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr,
                    sizeof address);
        const uint32_t broadcast = ntohl(address.s_addr);
        int listed = 0;
        for (int j = 0; j < count; j++) {
            listed |= broadcasts[j] == broadcast;
        }
        if (broadcast != 0 && !listed) {
            broadcasts[count++] = broadcast;
        }
    }
    freeifaddrs(interfaces);
    return count;
}
