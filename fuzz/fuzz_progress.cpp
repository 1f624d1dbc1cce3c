// libFuzzer target for the progress file's reader: any bytes give a clean answer, a file of ours holds
// only values the game can use, and what is written back reads back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/progress.h"

static int BestSound(const ProgressBest& best)
{
    return best.stars == 0 ||
           (best.stars >= 1 && best.stars <= PROGRESS_STARS_MAX && best.score >= 0 &&
            best.score <= PROGRESS_SCORE_MAX && best.shots >= 1 && best.shots <= PROGRESS_SHOTS_MAX);
}

static int Sound(const Progress& read)
{
    if (read.highest_level < 1 || read.highest_level > PROGRESS_LEVEL_MAX ||
        std::memchr(read.address, '\0', sizeof read.address) == nullptr ||
        !progress_AddressValid(read.address) || (read.sound != 0 && read.sound != 1) ||
        (read.music != 0 && read.music != 1) || read.high_count < 0 ||
        read.high_count > PROGRESS_HIGH_COUNT || read.mine_count < 0 || read.mine_count > PROGRESS_MINE_MAX) {
        return 0;
    }
    for (int l = 0; l <= PROGRESS_BEST_LEVELS; l++) {
        if (!BestSound(read.bests[l])) {
            return 0;
        }
    }
    for (int i = 0; i < read.high_count; i++) {
        if ((i > 0 && read.highs[i].score > read.highs[i - 1].score) ||
            std::strlen(read.highs[i].letters) != 3) {
            return 0;
        }
    }
    for (int i = 0; i < read.mine_count; i++) {
        if (!progress_MineNameValid(read.mines[i].name) || !BestSound(read.mines[i].best)) {
            return 0;
        }
    }
    return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static Progress read;
    static Progress again;
    static char text[PROGRESS_FILE_MAX + 1];
    static char text_again[PROGRESS_FILE_MAX + 1];
    const char* reason = nullptr;
    const int ours = progress_Parse(reinterpret_cast<const char*>(bytes), size, &read, &reason);
    if (ours != 0 && ours != 1) {
        abort();
    }
    if (!ours) {
        // A file not ours leaves the defaults and says why.
        if (read.highest_level != 1 || read.address[0] != '\0' || read.high_count != 0 || reason == nullptr ||
            reason[0] == '\0') {
            abort();
        }
        return 0;
    }
    if (!Sound(read) || (read.damaged_lines > 0 && (reason == nullptr || reason[0] == '\0'))) {
        abort();
    }
    // Written back, it reads back the same and writes the same text again.
    const int length = progress_Format(&read, text, sizeof text);
    if (length < 0 || !progress_Parse(text, static_cast<size_t>(length), &again, nullptr) ||
        again.damaged_lines != 0) {
        abort();
    }
    const int length_again = progress_Format(&again, text_again, sizeof text_again);
    if (length_again != length || std::memcmp(text, text_again, static_cast<size_t>(length)) != 0) {
        abort();
    }
    return 0;
}
