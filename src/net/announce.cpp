// The announcement of a hosting game: built from the port and the machine's name, and read back from
// a received datagram, with every byte checked.
#include "net/announce.h"

#include <cstring>

namespace {

constexpr int VERSION_AT = 8;
constexpr int GAME_VERSION_AT = 9;
constexpr int PORT_AT = 12;
constexpr int NAME_LENGTH_AT = 14;
constexpr int NAME_AT = 15;
// With NAME_AT at 15 and 12 name bytes, the name ends exactly at byte 27. Any change to an offset
// or to ANNOUNCE_NAME_MAX that leaves a gap or runs past the end stops the build here.
static_assert(NAME_AT + ANNOUNCE_NAME_MAX == ANNOUNCE_SIZE);
constexpr int BYTE_BITS = 8;

// What a name may hold: glyphs of the game's font that a machine's name uses (the font draws a few
// marks more, which no name needs).
bool NameCharacter(char character)
{
    // Only upper case passes. announce_CleanName upper-cases first, while announce_Parse applies
    // this to the received bytes as they are, so a received name holding a lower-case letter is
    // ANNOUNCE_BAD_NAME.
    return (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9') ||
           character == '-';
}

char UpperCase(char character)
{
    // Only ASCII a–z change; every other byte, including the bytes of multibyte characters, passes
    // unchanged and is then dropped by NameCharacter.
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A') : character;
}

} // namespace

void announce_CleanName(const char* machine_name, char* out)
{
    int length = 0;
    // Stops at the terminator, at the first full stop, or once 12 characters are kept. Dropped
    // characters do not count toward the 12: "my host.lan" keeps M, Y, skips the space, keeps H,
    // O, S, T and stops at the dot, giving "MYHOST".
    for (const char* c = machine_name; *c != '\0' && *c != '.' && length < ANNOUNCE_NAME_MAX; c++) {
        const char upper = UpperCase(*c);
        if (NameCharacter(upper)) {
            out[length++] = upper;
        }
    }
    // length is at most ANNOUNCE_NAME_MAX here, so the terminator falls within out's
    // ANNOUNCE_NAME_MAX + 1 bytes.
    out[length] = '\0';
    // A name made only of dropped characters, or one that starts with a full stop, ends empty and
    // takes the default instead.
    if (length == 0) {
        std::strcpy(out, ANNOUNCE_DEFAULT_NAME);
    }
}

int announce_Build(uint16_t port, const char* name, uint8_t out[ANNOUNCE_SIZE])
{
    char clean[ANNOUNCE_NAME_MAX + 1];
    // A name that is already clean passes through unchanged, and the result is always 1 to 12
    // characters, the length announce_Parse accepts.
    announce_CleanName(name, clean);
    const int name_length = static_cast<int>(std::strlen(clean));
    // Zeroing first leaves every byte after the name zero, which announce_Parse demands.
    std::memset(out, 0, ANNOUNCE_SIZE);
    std::memcpy(out, ANNOUNCE_MAGIC, ANNOUNCE_MAGIC_SIZE);
    out[VERSION_AT] = ANNOUNCE_VERSION;
    std::memcpy(out + GAME_VERSION_AT, ANNOUNCE_GAME_VERSION, sizeof ANNOUNCE_GAME_VERSION);
    // High byte first: port 5000 (0x1388) is written as 0x13, then 0x88.
    out[PORT_AT] = static_cast<uint8_t>(port >> BYTE_BITS);
    out[PORT_AT + 1] = static_cast<uint8_t>(port & 0xFF);
    out[NAME_LENGTH_AT] = static_cast<uint8_t>(name_length);
    std::memcpy(out + NAME_AT, clean, name_length);
    return ANNOUNCE_SIZE;
}

AnnounceVerdict announce_Parse(const uint8_t* data, int length, Announcement* out)
{
    // length is the datagram's whole size, so a longer datagram is refused here before any of its
    // bytes are read.
    if (length != ANNOUNCE_SIZE) {
        return ANNOUNCE_BAD_LENGTH;
    }
    if (std::memcmp(data, ANNOUNCE_MAGIC, ANNOUNCE_MAGIC_SIZE) != 0) {
        return ANNOUNCE_BAD_MAGIC;
    }
    if (data[VERSION_AT] != ANNOUNCE_VERSION) {
        return ANNOUNCE_BAD_VERSION;
    }
    if (std::memcmp(data + GAME_VERSION_AT, ANNOUNCE_GAME_VERSION, sizeof ANNOUNCE_GAME_VERSION) != 0) {
        return ANNOUNCE_OTHER_GAME;
    }
    const uint16_t port = static_cast<uint16_t>((data[PORT_AT] << BYTE_BITS) | data[PORT_AT + 1]);
    if (port == 0) {
        return ANNOUNCE_BAD_PORT;
    }
    const int name_length = data[NAME_LENGTH_AT];
    if (name_length < 1 || name_length > ANNOUNCE_NAME_MAX) {
        return ANNOUNCE_BAD_NAME;
    }
    for (int i = 0; i < ANNOUNCE_NAME_MAX; i++) {
        const char byte = static_cast<char>(data[NAME_AT + i]);
        // Inside the length, each byte must be a name character; after it, each must be zero.
        // Length 3 over "ABC" followed by nine zeros passes. Length 2 over the same bytes fails,
        // because 'C' sits where a zero must be.
        if (i < name_length ? !NameCharacter(byte) : byte != '\0') {
            return ANNOUNCE_BAD_NAME;
        }
    }
    // out is written only after every check has passed, which is why a refused datagram leaves it
    // as it was.
    std::memcpy(out->game_version, data + GAME_VERSION_AT, sizeof out->game_version);
    out->port = port;
    std::memcpy(out->name, data + NAME_AT, name_length);
    out->name[name_length] = '\0';
    return ANNOUNCE_OK;
}

const char* announce_VerdictName(AnnounceVerdict verdict)
{
    static const char* const NAMES[ANNOUNCE_VERDICT_COUNT] = {
        "well-formed",          "wrong length", "wrong magic", "unknown discovery version",
        "another game version", "zero port",    "bad name",
    };
    // A value outside the enum, for example one made by a cast, gets "unknown" instead of indexing
    // past NAMES.
    return verdict >= 0 && verdict < ANNOUNCE_VERDICT_COUNT ? NAMES[verdict] : "unknown";
}
