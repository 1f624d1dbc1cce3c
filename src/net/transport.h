// Network transport: the eight operations the game speaks to its peer through. This build carries the
// null transport: it initialises, and every attempt to reach a peer fails.
#pragma once

#include <cstdint>

constexpr uint16_t NET_PORT = 9714;

extern void* net_listen_socket;  // listening socket while hosting
extern void* net_peer_socket;    // connection to the peer

int SDLNet_Init();
int SDLNet_ResolveHost(const char* host, uint16_t port);
int SDLNet_TCP_Open(void** socket);
int SDLNet_TCP_Accept();
int SDLNet_TCP_Send(const void* data, int length);
int SDLNet_TCP_Recv(void* buffer, int max_length);
void SDLNet_TCP_Close(void** socket);
void SDLNet_Quit();
