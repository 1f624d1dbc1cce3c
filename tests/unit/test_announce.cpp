// The announcement's bytes: what a host builds reads back the same, and every way a datagram can be
// malformed is told apart and refused, with nothing of it taken.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/announce.h"

namespace {

// The 8 spare bytes keep the "one byte more" case inside the array; length is tracked apart from
// the capacity.
struct Bytes {
    uint8_t data[ANNOUNCE_SIZE + 8];
    int length;
};

// A well-formed announcement of port 9714 by ARCADE-2, changed by the case's edit.
Bytes Valid()
{
    // Zero-initialised, so every byte past what announce_Build writes, the spare ones included, is
    // 0.
    Bytes bytes = {};
    // The machine name is given in lower case and with a domain; the parse below reads back the
    // cleaned name "ARCADE-2".
    bytes.length = announce_Build(9714, "arcade-2.lan", bytes.data);
    return bytes;
}

TEST(Announce, BuildsTheBytesItDescribes)
{
    Bytes bytes = Valid();
    const uint8_t expected[ANNOUNCE_SIZE] = {'Z', 'O', 'R', 'B', 'I', 'X', 'L', 'A', 1,   0, 9, 1, 0x25, 0xF2,
                                             8,   'A', 'R', 'C', 'A', 'D', 'E', '-', '2', 0, 0, 0, 0};
    ASSERT_EQ(bytes.length, ANNOUNCE_SIZE);
    EXPECT_EQ(std::memcmp(bytes.data, expected, ANNOUNCE_SIZE), 0);

    Announcement heard = {};
    ASSERT_EQ(announce_Parse(bytes.data, bytes.length, &heard), ANNOUNCE_OK);
    EXPECT_EQ(heard.port, 9714);
    EXPECT_STREQ(heard.name, "ARCADE-2");
    // Only the three version bytes are compared, against the game's own ANNOUNCE_GAME_VERSION.
    EXPECT_EQ(std::memcmp(heard.game_version, ANNOUNCE_GAME_VERSION, 3), 0);

    // The longest name and the highest port go through too.
    bytes.length = announce_Build(65535, "ABCDEFGHIJKLMNOP", bytes.data);
    ASSERT_EQ(announce_Parse(bytes.data, bytes.length, &heard), ANNOUNCE_OK);
    EXPECT_EQ(heard.port, 65535);
    // Sixteen letters come back as their first twelve.
    EXPECT_STREQ(heard.name, "ABCDEFGHIJKL");
}

TEST(Announce, RefusesWhatIsNotExactlyAnAnnouncement)
{
    struct Case {
        const char* what;
        void (*edit)(Bytes*);
        AnnounceVerdict verdict;
    };
    // Each case starts from the valid datagram and changes one thing, so the verdict names the
    // first rule that edit breaks. ARCADE-2 has eight letters, so a stated length of 9 takes in a
    // zero pad byte.
    const Case cases[] = {
        {"nothing", [](Bytes* b) { b->length = 0; }, ANNOUNCE_BAD_LENGTH},
        {"one byte short", [](Bytes* b) { b->length--; }, ANNOUNCE_BAD_LENGTH},
        {"one byte more", [](Bytes* b) { b->length++; }, ANNOUNCE_BAD_LENGTH},
        {"oversized", [](Bytes* b) { b->length = 65507; }, ANNOUNCE_BAD_LENGTH},
        {"magic's first byte", [](Bytes* b) { b->data[0] = 'z'; }, ANNOUNCE_BAD_MAGIC},
        {"magic's last byte", [](Bytes* b) { b->data[7] = 'B'; }, ANNOUNCE_BAD_MAGIC},
        {"discovery version 0", [](Bytes* b) { b->data[8] = 0; }, ANNOUNCE_BAD_VERSION},
        {"discovery version 2", [](Bytes* b) { b->data[8] = 2; }, ANNOUNCE_BAD_VERSION},
        {"discovery version 255", [](Bytes* b) { b->data[8] = 255; }, ANNOUNCE_BAD_VERSION},
        {"another major version", [](Bytes* b) { b->data[9] = 1; }, ANNOUNCE_OTHER_GAME},
        {"another patch", [](Bytes* b) { b->data[11] = 2; }, ANNOUNCE_OTHER_GAME},
        {"port 0", [](Bytes* b) { b->data[12] = b->data[13] = 0; }, ANNOUNCE_BAD_PORT},
        {"name length 0", [](Bytes* b) { b->data[14] = 0; }, ANNOUNCE_BAD_NAME},
        {"name length 13", [](Bytes* b) { b->data[14] = 13; }, ANNOUNCE_BAD_NAME},
        {"name length 255", [](Bytes* b) { b->data[14] = 255; }, ANNOUNCE_BAD_NAME},
        {"a length beyond the name", [](Bytes* b) { b->data[14] = 9; }, ANNOUNCE_BAD_NAME},
        {"a control byte", [](Bytes* b) { b->data[16] = 0x07; }, ANNOUNCE_BAD_NAME},
        {"an escape", [](Bytes* b) { b->data[15] = 0x1B; }, ANNOUNCE_BAD_NAME},
        {"a NUL inside", [](Bytes* b) { b->data[17] = 0; }, ANNOUNCE_BAD_NAME},
        {"lower case", [](Bytes* b) { b->data[15] = 'a'; }, ANNOUNCE_BAD_NAME},
        {"a space", [](Bytes* b) { b->data[18] = ' '; }, ANNOUNCE_BAD_NAME},
        {"Latin-1 e acute", [](Bytes* b) { b->data[15] = 0xE9; }, ANNOUNCE_BAD_NAME},
        {"byte 255", [](Bytes* b) { b->data[15] = 0xFF; }, ANNOUNCE_BAD_NAME},
        {"bytes after the name", [](Bytes* b) { b->data[26] = 'X'; }, ANNOUNCE_BAD_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = Valid();
        c.edit(&bytes);
        Announcement heard;
        // The 0x5A fill shows whether a refused parse wrote anything: the port must still read
        // 0x5A5A. Only the port is checked.
        std::memset(&heard, 0x5A, sizeof heard);
        EXPECT_EQ(announce_Parse(bytes.data, bytes.length, &heard), c.verdict);
        EXPECT_EQ(heard.port, 0x5A5A) << "nothing of a refused datagram is taken";
        // This only checks that no refusal shares the accepted verdict's name.
        EXPECT_NE(std::string(announce_VerdictName(c.verdict)), "well-formed");
    }
}

TEST(Announce, NamesAreCutAndReducedToWhatTheFontDraws)
{
    const struct {
        const char* machine;
        const char* name;
    } cases[] = {
        {"arcade-2", "ARCADE-2"}, {"living-room.example.org", "LIVING-ROOM"}, // the domain is left out
        {"my_box", "MYBOX"},      {"verylonghostname123", "VERYLONGHOST"},
        {"h\xc3\xa9llo", "HLLO"}, // UTF-8 bytes are not the font's
        {"tab\there", "TABHERE"}, {"", "ZORBIX"},
        {".local", "ZORBIX"},     {"___", "ZORBIX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        char name[ANNOUNCE_NAME_MAX + 1];
        // The buffer holds ANNOUNCE_NAME_MAX characters plus the terminating NUL.
        announce_CleanName(c.machine, name);
        EXPECT_STREQ(name, c.name);
        // Whatever the machine is called, its announcement is well-formed.
        uint8_t bytes[ANNOUNCE_SIZE];
        Announcement heard;
        // announce_Build is given the raw machine name and cleans it itself, since the parsed name
        // equals the cleaned one, including the "ZORBIX" fallback.
        ASSERT_EQ(announce_Parse(bytes, announce_Build(9714, c.machine, bytes), &heard), ANNOUNCE_OK);
        EXPECT_STREQ(heard.name, c.name);
    }
}

} // namespace
