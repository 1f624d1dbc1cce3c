// The announcement a hosting game broadcasts on the local network so that a joining game can list it:
// its bytes built and read back, with no socket in sight (the driver in net/discovery_udp sends and
// receives them).
#pragma once

#include <cstdint>

// The datagram, 27 bytes, every one of them checked on the way in:
//   0–7    the magic "ZORBIXLA"
//   8      the discovery version, ANNOUNCE_VERSION
//   9–11   the game's version: major, minor, patch (0.9.1)
//   12–13  the TCP port the host listens on, big-endian, never 0
//   14     the length of the host's name, 1 to ANNOUNCE_NAME_MAX
//   15–26  the name: A–Z, 0–9 and the hyphen, zeros after its length
constexpr int ANNOUNCE_SIZE = 27;
constexpr int ANNOUNCE_MAGIC_SIZE = 8;
constexpr uint8_t ANNOUNCE_MAGIC[ANNOUNCE_MAGIC_SIZE] = {'Z', 'O', 'R', 'B', 'I', 'X', 'L', 'A'};
constexpr uint8_t ANNOUNCE_VERSION = 1;
constexpr uint8_t ANNOUNCE_GAME_VERSION[3] = {0, 9, 1}; // as the product line shows it
constexpr int ANNOUNCE_NAME_MAX = 12;                   // glyphs of the name
constexpr const char* ANNOUNCE_DEFAULT_NAME = "ZORBIX"; // for a machine whose name has nothing drawable

// What an announcement says.
struct Announcement {
    uint8_t game_version[3];
    uint16_t port;
    char name[ANNOUNCE_NAME_MAX + 1]; // zero-terminated
};

// Why a datagram was not taken; ANNOUNCE_OK for one that was.
enum AnnounceVerdict {
    ANNOUNCE_OK = 0,
    ANNOUNCE_BAD_LENGTH,  // not exactly ANNOUNCE_SIZE bytes
    ANNOUNCE_BAD_MAGIC,   // not ours at all
    ANNOUNCE_BAD_VERSION, // a discovery version this game does not know
    ANNOUNCE_OTHER_GAME,  // another version of the game, whose battles would not follow ours
    ANNOUNCE_BAD_PORT,    // port 0
    ANNOUNCE_BAD_NAME,    // a length out of range, a byte the name cannot hold, or bytes after it
    ANNOUNCE_VERDICT_COUNT
};

// The machine's name as an announcement carries it: the part before the first full stop, upper
// case, with only A–Z, 0–9 and the hyphen kept (others left out), cut at ANNOUNCE_NAME_MAX; a name
// left empty becomes ANNOUNCE_DEFAULT_NAME. out has ANNOUNCE_NAME_MAX + 1 bytes.
void announce_CleanName(const char* machine_name, char* out);

// Writes the announcement of this game (ANNOUNCE_VERSION, ANNOUNCE_GAME_VERSION) hosting on port
// under name, which announce_CleanName has made; returns ANNOUNCE_SIZE. A name that is not clean is
// cleaned on the way.
int announce_Build(uint16_t port, const char* name, uint8_t out[ANNOUNCE_SIZE]);

// Reads a received datagram of length bytes (its whole length, even when it was longer than what was
// kept of it): ANNOUNCE_OK with *out filled, or the first reason it is not a well-formed
// announcement of this game's versions (out then left as it was).
AnnounceVerdict announce_Parse(const uint8_t* data, int length, Announcement* out);

// The name of a verdict, for the line that counts what was ignored.
const char* announce_VerdictName(AnnounceVerdict verdict);
