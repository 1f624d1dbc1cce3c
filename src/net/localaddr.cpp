// This machine's IPv4 addresses, read from its network interfaces.
#include "net/localaddr.h"

#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

constexpr unsigned LOOPBACK_NETWORK = 127; // the first byte of every loopback address

static int AlreadyListed(char addresses[][LOCALADDR_TEXT_SIZE], int count, const char* text)
{
    for (int i = 0; i < count; i++) {
        if (std::strcmp(addresses[i], text) == 0) {
            return 1;
        }
    }
    return 0;
}

int localaddr_List(char addresses[][LOCALADDR_TEXT_SIZE], int max)
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        return 0;
    }
    int count = 0;
    for (const ifaddrs* i = interfaces; i != nullptr && count < max; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_UP) == 0 ||
            (i->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        in_addr address;
        std::memcpy(&address, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, sizeof address);
        if ((ntohl(address.s_addr) >> 24) == LOOPBACK_NETWORK) {
            continue;
        }
        char text[LOCALADDR_TEXT_SIZE];
        if (inet_ntop(AF_INET, &address, text, sizeof text) == nullptr ||
            AlreadyListed(addresses, count, text)) {
            continue;
        }
        std::memcpy(addresses[count], text, sizeof text);
        count++;
    }
    freeifaddrs(interfaces);
    return count;
}
