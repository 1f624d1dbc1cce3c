// This machine's IPv4 addresses, which the host page shows so that the other player knows what to type.
#pragma once

#include <cstdint>

constexpr int LOCALADDR_MAX = 3;        // addresses shown; more are left out
constexpr int LOCALADDR_TEXT_SIZE = 16; // "255.255.255.255" and its terminating zero

// Fills up to max addresses of the interfaces that are up, in dotted form, leaving out the loopback
// ones (127.0.0.0/8) and repeats; returns how many. None when the system cannot list its interfaces.
int localaddr_List(char addresses[][LOCALADDR_TEXT_SIZE], int max);

// The broadcast addresses of the same interfaces, those that have one (IFF_BROADCAST), each once, as
// 32-bit numbers in host byte order: where the hosting game's announcements go, and nowhere else.
int localaddr_ListBroadcasts(uint32_t broadcasts[], int max);
