// libFuzzer target for the progress file's reader: any bytes give a clean answer, a sound file holds
// only values the game can use, and what is written back reads back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    Progress read;
    const char* reason = nullptr;
    const int sound = progress_Parse(reinterpret_cast<const char*>(bytes), size, &read, &reason);
    if (sound != 0 && sound != 1) {
        abort();
    }
    if (!sound) {
        // A damaged file leaves the defaults and says why.
        if (read.highest_level != 1 || read.address[0] != '\0' || reason == nullptr || reason[0] == '\0') {
            abort();
        }
        return 0;
    }
    if (read.highest_level < 1 || read.highest_level > PROGRESS_LEVEL_MAX ||
        std::memchr(read.address, '\0', sizeof read.address) == nullptr ||
        !progress_AddressValid(read.address)) {
        abort();
    }
    char text[PROGRESS_FILE_MAX + 1];
    const int length = progress_Format(&read, text, sizeof text);
    Progress again;
    if (length < 0 || !progress_Parse(text, static_cast<size_t>(length), &again, nullptr) ||
        again.highest_level != read.highest_level || std::strcmp(again.address, read.address) != 0) {
        abort();
    }
    return 0;
}
