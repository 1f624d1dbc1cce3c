// Progress kept between sessions: the file's reader and writer, the merge with what another game of the
// same player saved meanwhile, and the file's directory under the user's data directory. All file input
// and output of the progress is here; the rules never see it.
#include "base/progress.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Progress progress = {PROGRESS_VERSION, 1, "", 1, 1, {}, {}, 0, {}, 0, {}, 0};

static const char HEADER_PREFIX[] = "ZORBIX PROGRESS ";
static const char TEMPORARY_PREFIX[] = ".progress-";
constexpr int TEMPORARY_SUFFIX_LENGTH = 6; // mkstemp's XXXXXX
constexpr int VERSION_MAX = 9999;
constexpr mode_t DIRECTORY_MODE = 0700;
constexpr mode_t FILE_MODE = 0600;
constexpr int REASON_SIZE = 160;
constexpr int LOCK_TRIES = 20; // a lock held by another game is waited for this many milliseconds
constexpr int FIELDS_MAX = 5;  // words of the longest line, its key included
constexpr const char* CPU_NAMES[PROGRESS_CPU_STRENGTHS] = {"easy", "medium", "crazy"};

// The notices on screen; at most PROGRESS_NOTICE_CELLS characters, as a duel's top row holds.
static const char NOTICE_UNREAD[] = "BAD SAVE!";
static const char NOTICE_NEWER[] = "NOT SAVED";
static const char NOTICE_FAILED[] = "NOT SAVED";

static char directory[PROGRESS_PATH_MAX]; // "" keeps nothing
static int write_failed = 0;              // the last save failed; the next note tries again
static int save_refused = 0;              // the file is not ours or newer: nothing is ever written
static const char* pending_notice = nullptr;

// What this session changed that the file on disk may not have yet: the settings it set win over the
// file's, its wins and losses are added to the file's.
static struct {
    int address, sound, music;
    ProgressRecord records[PROGRESS_CPU_STRENGTHS];
} unsaved;

static Progress disk; // the file as read just before a save; static, being large

// ---- the format ---------------------------------------------------------------------------------

void progress_Reset(Progress* out)
{
    std::memset(out, 0, sizeof *out);
    out->version = PROGRESS_VERSION;
    out->highest_level = 1;
    out->sound = 1;
    out->music = 1;
}

int progress_AddressValid(const char* address)
{
    int length = 0;
    for (; address[length] != '\0'; length++) {
        const char c = address[length];
        if (length >= PROGRESS_ADDRESS_MAX || !((c >= '0' && c <= '9') || c == '.')) {
            return 0;
        }
    }
    return 1;
}

static int MineCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

int progress_MineNameValid(const char* name)
{
    if (name[0] == '\0' || name[0] == '.') {
        return 0;
    }
    for (int i = 0; name[i] != '\0'; i++) {
        if (i >= PROGRESS_MINE_NAME_MAX || !MineCharacter(name[i])) {
            return 0;
        }
    }
    return 1;
}

// One word of a line: where it starts and how long it is.
struct Word {
    const char* text;
    std::size_t length;
};

// Splits a line at single spaces; returns the number of words, or -1 for more than FIELDS_MAX, an
// empty word (two spaces, a space at either end) or a control byte.
static int SplitLine(const char* line, std::size_t length, Word* words)
{
    int count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= length; i++) {
        if (i < length && static_cast<unsigned char>(line[i]) < ' ') {
            return -1;
        }
        if (i == length || line[i] == ' ') {
            if (i == start || count == FIELDS_MAX) {
                return -1;
            }
            words[count++] = {line + start, i - start};
            start = i + 1;
        }
    }
    return count;
}

static int WordIs(const Word& word, const char* text)
{
    return word.length == std::strlen(text) && std::memcmp(word.text, text, word.length) == 0;
}

// A number of decimal digits, no sign, no leading zero, from low to high.
static int ParseNumber(const Word& word, int low, int high, int* value)
{
    if (word.length == 0 || word.length > 9 || (word.text[0] == '0' && word.length > 1)) {
        return 0;
    }
    int result = 0;
    for (std::size_t i = 0; i < word.length; i++) {
        if (word.text[i] < '0' || word.text[i] > '9') {
            return 0;
        }
        result = result * 10 + (word.text[i] - '0');
    }
    if (result < low || result > high) {
        return 0;
    }
    *value = result;
    return 1;
}

static int CopyWord(const Word& word, char* out, std::size_t size)
{
    if (word.length >= size) {
        return 0;
    }
    std::memcpy(out, word.text, word.length);
    out[word.length] = '\0';
    return 1;
}

static int LettersValid(const char* letters)
{
    for (int i = 0; i < PROGRESS_LETTERS; i++) {
        if (letters[i] < 'A' || letters[i] > 'Z') {
            return 0;
        }
    }
    return letters[PROGRESS_LETTERS] == '\0';
}

// yyyy-mm-dd with a month 1-12 and a day 1-31.
static int DateValid(const char* date)
{
    for (int i = 0; i < PROGRESS_DATE_SIZE - 1; i++) {
        const int dash = (i == 4 || i == 7);
        if (dash ? date[i] != '-' : (date[i] < '0' || date[i] > '9')) {
            return 0;
        }
    }
    const int month = (date[5] - '0') * 10 + (date[6] - '0');
    const int day = (date[8] - '0') * 10 + (date[9] - '0');
    return date[PROGRESS_DATE_SIZE - 1] == '\0' && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// A best read or noted: a clear has 1-3 stars and at least one shot.
static int ParseBest(const Word* words, ProgressBest* best)
{
    return ParseNumber(words[0], 0, PROGRESS_SCORE_MAX, &best->score) &&
           ParseNumber(words[1], 1, PROGRESS_STARS_MAX, &best->stars) &&
           ParseNumber(words[2], 1, PROGRESS_SHOTS_MAX, &best->shots);
}

// The better of two bests, part by part: the higher score, the more stars, the fewer shots.
static void KeepBetter(ProgressBest* kept, const ProgressBest& other)
{
    if (other.stars == 0) {
        return;
    }
    if (kept->stars == 0) {
        *kept = other;
        return;
    }
    if (other.score > kept->score) {
        kept->score = other.score;
    }
    if (other.stars > kept->stars) {
        kept->stars = other.stars;
    }
    if (other.shots < kept->shots) {
        kept->shots = other.shots;
    }
}

static int SameHigh(const ProgressHigh& a, const ProgressHigh& b)
{
    return a.score == b.score && a.level == b.level && std::strcmp(a.letters, b.letters) == 0 &&
           std::strcmp(a.date, b.date) == 0;
}

// Puts an entry into the table, best first (after the entries of the same score already there);
// returns its place, or -1 when the table is full of better ones or it is there already.
static int InsertHigh(Progress* into, const ProgressHigh& entry)
{
    int place = 0;
    for (int i = 0; i < into->high_count; i++) {
        if (SameHigh(into->highs[i], entry)) {
            return -1;
        }
        if (into->highs[i].score >= entry.score) {
            place = i + 1;
        }
    }
    if (place >= PROGRESS_HIGH_COUNT) {
        return -1;
    }
    const int last = into->high_count < PROGRESS_HIGH_COUNT ? into->high_count : PROGRESS_HIGH_COUNT - 1;
    for (int i = last; i > place; i--) {
        into->highs[i] = into->highs[i - 1];
    }
    into->highs[place] = entry;
    if (into->high_count < PROGRESS_HIGH_COUNT) {
        into->high_count++;
    }
    return place;
}

static ProgressMine* FindMine(Progress* in, const char* name)
{
    for (int i = 0; i < in->mine_count; i++) {
        if (std::strcmp(in->mines[i].name, name) == 0) {
            return &in->mines[i];
        }
    }
    return nullptr;
}

// Keeps a player-made level's best; a new name in a full list is refused (0).
static int KeepMine(Progress* in, const char* name, const ProgressBest& best)
{
    ProgressMine* mine = FindMine(in, name);
    if (mine == nullptr) {
        if (in->mine_count >= PROGRESS_MINE_MAX) {
            return 0;
        }
        mine = &in->mines[in->mine_count++];
        std::snprintf(mine->name, sizeof mine->name, "%s", name);
        mine->best = ProgressBest{};
    }
    KeepBetter(&mine->best, best);
    return 1;
}

// Which single lines were seen, so that a repeated one is taken for damage.
enum { SEEN_LEVEL = 1, SEEN_ADDRESS = 2, SEEN_SOUND = 4, SEEN_MUSIC = 8, SEEN_RECORD = 16 };

// Reads one line after the header into *out; returns 0 for a damaged line (then *out is unchanged),
// with *why set. Unknown keys of a newer version are skipped without a word.
static int ParseLine(const char* line, std::size_t length, Progress* out, int* seen, const char** why)
{
    Word words[FIELDS_MAX];
    // The version 1 writer wrote "ADDRESS " for no address: a line ending in its space.
    const int no_address = length == std::strlen("ADDRESS ") && std::memcmp(line, "ADDRESS ", length) == 0;
    const int count = no_address ? 1 : SplitLine(line, length, words);
    if (no_address) {
        words[0] = {line, length - 1};
    }
    *why = "unknown line";
    if (count < 1) {
        *why = "badly spaced line";
        return 0;
    }
    const Word& key = words[0];
    const int values = count - 1;
    if (WordIs(key, "LEVEL")) {
        *why = "bad LEVEL line";
        int level = 0;
        if (values != 1 || (*seen & SEEN_LEVEL) || !ParseNumber(words[1], 1, PROGRESS_LEVEL_MAX, &level)) {
            return 0;
        }
        out->highest_level = level;
        *seen |= SEEN_LEVEL;
        return 1;
    }
    if (WordIs(key, "ADDRESS")) {
        *why = "bad ADDRESS line";
        char address[PROGRESS_ADDRESS_MAX + 1] = "";
        if ((*seen & SEEN_ADDRESS) || values != (no_address ? 0 : 1) ||
            (!no_address &&
             (!CopyWord(words[1], address, sizeof address) || !progress_AddressValid(address)))) {
            return 0;
        }
        std::memcpy(out->address, address, sizeof address);
        *seen |= SEEN_ADDRESS;
        return 1;
    }
    if (WordIs(key, "SOUND") || WordIs(key, "MUSIC")) {
        const int is_sound = WordIs(key, "SOUND");
        const int flag = is_sound ? SEEN_SOUND : SEEN_MUSIC;
        *why = is_sound ? "bad SOUND line" : "bad MUSIC line";
        int on = 0;
        if (values != 1 || (*seen & flag) || !ParseNumber(words[1], 0, 1, &on)) {
            return 0;
        }
        (is_sound ? out->sound : out->music) = on;
        *seen |= flag;
        return 1;
    }
    if (WordIs(key, "RECORD")) {
        *why = "bad RECORD line";
        ProgressRecord record = {};
        if (values != 3 || !ParseNumber(words[2], 0, PROGRESS_COUNT_MAX, &record.wins) ||
            !ParseNumber(words[3], 0, PROGRESS_COUNT_MAX, &record.losses)) {
            return 0;
        }
        for (int i = 0; i < PROGRESS_CPU_STRENGTHS; i++) {
            if (WordIs(words[1], CPU_NAMES[i]) && !(*seen & (SEEN_RECORD << i))) {
                out->records[i] = record;
                *seen |= SEEN_RECORD << i;
                return 1;
            }
        }
        return 0;
    }
    if (WordIs(key, "BEST")) {
        *why = "bad BEST line";
        int level = 0;
        ProgressBest best = {};
        if (values != 4 || !ParseNumber(words[1], 1, PROGRESS_BEST_LEVELS, &level) ||
            !ParseBest(words + 2, &best)) {
            return 0;
        }
        KeepBetter(&out->bests[level], best);
        return 1;
    }
    if (WordIs(key, "HIGH")) {
        *why = "bad HIGH line";
        ProgressHigh high = {};
        if (values != 4 || !ParseNumber(words[1], 0, PROGRESS_SCORE_MAX, &high.score) ||
            !ParseNumber(words[2], 1, PROGRESS_LEVEL_MAX, &high.level) ||
            !CopyWord(words[3], high.letters, sizeof high.letters) || !LettersValid(high.letters) ||
            !CopyWord(words[4], high.date, sizeof high.date) || !DateValid(high.date)) {
            return 0;
        }
        InsertHigh(out, high);
        return 1;
    }
    if (WordIs(key, "MINE")) {
        *why = "bad MINE line";
        char name[PROGRESS_MINE_NAME_MAX + 1];
        ProgressBest best = {};
        if (values != 4 || !CopyWord(words[1], name, sizeof name) || !progress_MineNameValid(name) ||
            !ParseBest(words + 2, &best)) {
            return 0;
        }
        if (!KeepMine(out, name, best)) {
            *why = "too many MINE lines";
            return 0;
        }
        return 1;
    }
    return out->version > PROGRESS_VERSION; // a newer version's line is none of our business
}

static int Fail(Progress* out, const char** reason, const char* why)
{
    progress_Reset(out);
    if (reason != nullptr) {
        *reason = why;
    }
    return 0;
}

// "ZORBIX PROGRESS <n>", n from 1; returns n, or 0 when the line is not ours.
static int HeaderVersion(const char* line, std::size_t length)
{
    const std::size_t prefix = std::strlen(HEADER_PREFIX);
    int version = 0;
    if (length <= prefix || std::memcmp(line, HEADER_PREFIX, prefix) != 0 ||
        !ParseNumber(Word{line + prefix, length - prefix}, 1, VERSION_MAX, &version)) {
        return 0;
    }
    return version;
}

int progress_Parse(const char* bytes, std::size_t size, Progress* out, const char** reason)
{
    progress_Reset(out);
    if (size > PROGRESS_FILE_MAX) {
        return Fail(out, reason, "too large");
    }
    if (size == 0) {
        return Fail(out, reason, "empty");
    }
    const char* header_end = static_cast<const char*>(std::memchr(bytes, '\n', size));
    const int version =
        header_end == nullptr ? 0 : HeaderVersion(bytes, static_cast<std::size_t>(header_end - bytes));
    if (version == 0) {
        return Fail(out, reason, "not a progress file of ours");
    }
    out->version = version;
    int seen = 0;
    const char* first_fault = nullptr;
    for (std::size_t at = static_cast<std::size_t>(header_end - bytes) + 1; at < size;) {
        const char* line = bytes + at;
        const char* end = static_cast<const char*>(std::memchr(line, '\n', size - at));
        const char* why = "ends inside a line";
        std::size_t length = size - at;
        int sound = 0;
        if (end != nullptr) {
            length = static_cast<std::size_t>(end - line);
            sound = std::memchr(line, '\0', length) == nullptr && ParseLine(line, length, out, &seen, &why);
        }
        at += length + 1;
        if (!sound) {
            out->damaged_lines++;
            if (first_fault == nullptr) {
                first_fault = why;
            }
        }
    }
    if (reason != nullptr) {
        *reason = first_fault;
    }
    return 1;
}

static int Append(char* buffer, std::size_t size, std::size_t* at, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

static int Append(char* buffer, std::size_t size, std::size_t* at, const char* format, ...)
{
    if (*at >= size) {
        return 0;
    }
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer + *at, size - *at, format, arguments);
    va_end(arguments);
    if (length < 0 || static_cast<std::size_t>(length) >= size - *at) {
        return 0;
    }
    *at += static_cast<std::size_t>(length);
    return 1;
}

int progress_Format(const Progress* in, char* buffer, std::size_t size)
{
    int level = in->highest_level;
    if (level < 1 || level > PROGRESS_LEVEL_MAX) {
        level = 1;
    }
    const char* address = progress_AddressValid(in->address) ? in->address : "";
    std::size_t at = 0;
    int ok = Append(buffer, size, &at, "%s%d\nLEVEL %d\nADDRESS %s\nSOUND %d\nMUSIC %d\n", HEADER_PREFIX,
                    PROGRESS_VERSION, level, address, in->sound != 0, in->music != 0);
    for (int i = 0; i < PROGRESS_CPU_STRENGTHS && ok; i++) {
        ok = Append(buffer, size, &at, "RECORD %s %d %d\n", CPU_NAMES[i], in->records[i].wins,
                    in->records[i].losses);
    }
    for (int l = 1; l <= PROGRESS_BEST_LEVELS && ok; l++) {
        const ProgressBest& b = in->bests[l];
        if (b.stars > 0) {
            ok = Append(buffer, size, &at, "BEST %d %d %d %d\n", l, b.score, b.stars, b.shots);
        }
    }
    for (int i = 0; i < in->high_count && ok; i++) {
        const ProgressHigh& h = in->highs[i];
        ok = Append(buffer, size, &at, "HIGH %d %d %s %s\n", h.score, h.level, h.letters, h.date);
    }
    for (int i = 0; i < in->mine_count && ok; i++) {
        const ProgressMine& m = in->mines[i];
        if (m.best.stars > 0) {
            ok = Append(buffer, size, &at, "MINE %s %d %d %d\n", m.name, m.best.score, m.best.stars,
                        m.best.shots);
        }
    }
    return ok ? static_cast<int>(at) : -1;
}

// ---- the file -----------------------------------------------------------------------------------

static int FilePath(char* path, const char* name)
{
    const int length = std::snprintf(path, PROGRESS_PATH_MAX, "%s/%s", directory, name);
    return length > 0 && length < PROGRESS_PATH_MAX;
}

// Reads at most PROGRESS_FILE_MAX + 1 bytes of a regular file that is not a link; returns the count,
// or -1 with *why set. A missing file (or directory) reads as -1 with *why null.
static long ReadSmallFile(const char* path, char* buffer, const char** why)
{
    *why = nullptr;
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            *why = std::strerror(errno);
        }
        return -1;
    }
    struct stat status;
    long total = 0;
    if (fstat(fd, &status) != 0) {
        *why = std::strerror(errno);
        total = -1;
    } else if (!S_ISREG(status.st_mode)) {
        *why = "not a regular file";
        total = -1;
    } else {
        while (total <= static_cast<long>(PROGRESS_FILE_MAX)) {
            const ssize_t got =
                read(fd, buffer + total, PROGRESS_FILE_MAX + 1 - static_cast<std::size_t>(total));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                *why = std::strerror(errno);
                total = -1;
                break;
            }
            if (got == 0) {
                break;
            }
            total += got;
        }
    }
    close(fd);
    return total;
}

enum { FILE_MISSING, FILE_OURS, FILE_NOT_OURS };

// Reads the file into *into (the defaults when it is missing or not ours); *why says what was wrong
// with a file that is not ours, or with the first damaged line of one that is.
static int ReadFile(Progress* into, const char** why)
{
    static char buffer[PROGRESS_FILE_MAX + 1];
    char path[PROGRESS_PATH_MAX];
    progress_Reset(into);
    *why = nullptr;
    if (!FilePath(path, PROGRESS_FILE_NAME)) {
        return FILE_MISSING;
    }
    const long size = ReadSmallFile(path, buffer, why);
    if (size < 0) {
        return *why == nullptr ? FILE_MISSING : FILE_NOT_OURS;
    }
    if (size == 0) {
        return FILE_MISSING; // an empty file (a save cut short on a disk that lost it) holds nothing
    }
    return progress_Parse(buffer, static_cast<std::size_t>(size), into, why) ? FILE_OURS : FILE_NOT_OURS;
}

// Creates the directory and its missing parents, each private to the user as the base directory
// standard asks. Returns 1 when it exists as a directory afterwards.
static int MakeDirectories(char* path)
{
    for (char* slash = std::strchr(path + 1, '/');; slash = std::strchr(slash + 1, '/')) {
        if (slash != nullptr) {
            *slash = '\0';
        }
        const int made = mkdir(path, DIRECTORY_MODE) == 0 || errno == EEXIST;
        if (slash != nullptr) {
            *slash = '/';
        }
        if (!made) {
            return 0;
        }
        if (slash == nullptr || slash[1] == '\0') {
            break;
        }
    }
    struct stat status;
    if (stat(path, &status) != 0) {
        return 0;
    }
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return 0;
    }
    return 1;
}

static int WriteAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t put = write(fd, text, length);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            if (put == 0) {
                errno = ENOSPC;
            }
            return 0;
        }
        text += put;
        length -= static_cast<std::size_t>(put);
    }
    return 1;
}

// The new text goes to a temporary file in the same directory, reaches the disk, and then takes the
// file's name in one step: a crash at any moment leaves either the old file or the new one whole.
static int WriteAtomically(const char* text, std::size_t length, const char** why)
{
    char path[PROGRESS_PATH_MAX];
    char temporary[PROGRESS_PATH_MAX];
    if (!FilePath(path, PROGRESS_FILE_NAME) || !FilePath(temporary, ".progress-XXXXXX")) {
        *why = "directory name too long";
        return 0;
    }
    const int fd = mkstemp(temporary);
    if (fd < 0) {
        *why = std::strerror(errno);
        return 0;
    }
    int ok = fchmod(fd, FILE_MODE) == 0 && WriteAll(fd, text, length) && fsync(fd) == 0;
    if (!ok) {
        *why = std::strerror(errno);
    }
    if (close(fd) != 0 && ok) {
        *why = std::strerror(errno);
        ok = 0;
    }
    if (ok && rename(temporary, path) != 0) {
        *why = std::strerror(errno);
        ok = 0;
    }
    if (!ok) {
        unlink(temporary);
        return 0;
    }
    // The rename itself reaches the disk with the directory.
    const int directory_fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory_fd >= 0) {
        fsync(directory_fd);
        close(directory_fd);
    }
    return 1;
}

// Two games of one player saving at once take turns on a lock of the directory. A lock held longer
// than LOCK_TRIES milliseconds is not waited for: the file is read again just before it is replaced
// anyway. Returns the directory's descriptor (-1 when it could not be opened).
static int LockDirectory()
{
    const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    for (int i = 0; i < LOCK_TRIES && flock(fd, LOCK_EX | LOCK_NB) != 0; i++) {
        usleep(1000);
    }
    return fd;
}

// The file on disk and this session together: the better of each, the settings and address changed
// this session over the file's, this session's wins and losses added to the file's.
static void Merge(Progress* merged, const Progress& ours)
{
    if (ours.highest_level > merged->highest_level) {
        merged->highest_level = ours.highest_level;
    }
    if (unsaved.address) {
        std::memcpy(merged->address, ours.address, sizeof merged->address);
    }
    if (unsaved.sound) {
        merged->sound = ours.sound;
    }
    if (unsaved.music) {
        merged->music = ours.music;
    }
    for (int i = 0; i < PROGRESS_CPU_STRENGTHS; i++) {
        ProgressRecord& r = merged->records[i];
        r.wins = r.wins + unsaved.records[i].wins > PROGRESS_COUNT_MAX ? PROGRESS_COUNT_MAX
                                                                       : r.wins + unsaved.records[i].wins;
        r.losses = r.losses + unsaved.records[i].losses > PROGRESS_COUNT_MAX
                       ? PROGRESS_COUNT_MAX
                       : r.losses + unsaved.records[i].losses;
    }
    for (int l = 1; l <= PROGRESS_BEST_LEVELS; l++) {
        KeepBetter(&merged->bests[l], ours.bests[l]);
    }
    for (int i = 0; i < ours.high_count; i++) {
        InsertHigh(merged, ours.highs[i]);
    }
    for (int i = 0; i < ours.mine_count; i++) {
        KeepMine(merged, ours.mines[i].name, ours.mines[i].best); // a full list keeps the file's
    }
    merged->version = PROGRESS_VERSION;
    merged->damaged_lines = 0;
}

static void Notice(const char* text)
{
    pending_notice = text;
}

static void ReportFailure(const char* why)
{
    if (!write_failed) {
        std::fprintf(stderr, "progress: cannot keep progress in %s: %s\n", directory, why);
        Notice(NOTICE_FAILED);
    }
    write_failed = 1;
}

static void Save()
{
    if (directory[0] == '\0' || save_refused) {
        return;
    }
    char made[PROGRESS_PATH_MAX];
    std::snprintf(made, sizeof made, "%s", directory);
    if (!MakeDirectories(made)) {
        static char reason[REASON_SIZE];
        std::snprintf(reason, sizeof reason, "cannot create the directory: %s",
                      std::strerror(errno != 0 ? errno : ENOTDIR));
        ReportFailure(reason);
        return;
    }
    const int lock = LockDirectory();
    const char* why = nullptr;
    const int kind = ReadFile(&disk, &why);
    if (kind == FILE_NOT_OURS || (kind == FILE_OURS && disk.version > PROGRESS_VERSION)) {
        if (lock >= 0) {
            close(lock);
        }
        save_refused = 1;
        std::fprintf(stderr, "progress: %s/%s is %s: left as it is, nothing more is kept\n", directory,
                     PROGRESS_FILE_NAME, kind == FILE_NOT_OURS ? "not ours" : "from a newer version");
        Notice(kind == FILE_NOT_OURS ? NOTICE_FAILED : NOTICE_NEWER);
        return;
    }
    Merge(&disk, progress);
    static char text[PROGRESS_FILE_MAX + 1];
    const int length = progress_Format(&disk, text, sizeof text);
    why = "too long";
    const int written = length >= 0 && WriteAtomically(text, static_cast<std::size_t>(length), &why);
    if (lock >= 0) {
        close(lock); // and with it the lock
    }
    if (!written) {
        ReportFailure(why);
        return;
    }
    if (write_failed) {
        std::fprintf(stderr, "progress: kept again in %s\n", directory);
    }
    write_failed = 0;
    progress = disk;
    std::memset(&unsaved, 0, sizeof unsaved);
}

// Removes what a game killed during a save left behind: .progress-XXXXXX files of this user, regular,
// older than PROGRESS_TEMPORARY_STALE_S (a younger one may be another game's save going on).
static void RemoveLeftovers()
{
    DIR* listing = opendir(directory);
    if (listing == nullptr) {
        return;
    }
    const time_t now = time(nullptr);
    const std::size_t prefix = std::strlen(TEMPORARY_PREFIX);
    for (struct dirent* entry = readdir(listing); entry != nullptr; entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, TEMPORARY_PREFIX, prefix) != 0 ||
            std::strlen(name) != prefix + TEMPORARY_SUFFIX_LENGTH) {
            continue;
        }
        struct stat status;
        if (fstatat(dirfd(listing), name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
            status.st_uid == getuid() && now - status.st_mtime > PROGRESS_TEMPORARY_STALE_S) {
            unlinkat(dirfd(listing), name, 0);
        }
    }
    closedir(listing);
}

// Reads the file at start-up (or when a test points at a directory) and says once what was wrong.
static void Start()
{
    progress_Reset(&progress);
    std::memset(&unsaved, 0, sizeof unsaved);
    write_failed = 0;
    save_refused = 0;
    pending_notice = nullptr;
    if (directory[0] == '\0') {
        return;
    }
    RemoveLeftovers();
    const char* why = nullptr;
    const int kind = ReadFile(&progress, &why);
    if (kind == FILE_NOT_OURS) {
        std::fprintf(stderr, "progress: %s/%s ignored: %s\n", directory, PROGRESS_FILE_NAME, why);
        Notice(NOTICE_UNREAD);
    } else if (kind == FILE_OURS && progress.version > PROGRESS_VERSION) {
        std::fprintf(stderr,
                     "progress: %s/%s is from a newer version: read, left as it is, nothing more is kept\n",
                     directory, PROGRESS_FILE_NAME);
        save_refused = 1;
        Notice(NOTICE_NEWER);
    } else if (kind == FILE_OURS && progress.damaged_lines > 0) {
        std::fprintf(stderr, "progress: %s/%s: %d damaged line(s) ignored (the first: %s)\n", directory,
                     PROGRESS_FILE_NAME, progress.damaged_lines, why);
        Notice(NOTICE_UNREAD);
    }
}

static void SetDirectory(const char* base, const char* below)
{
    directory[0] = '\0';
    if (base == nullptr || base[0] == '\0') {
        return;
    }
    const int length = std::snprintf(directory, sizeof directory, "%s%s/zorbix", base, below);
    if (length <= 0 || length >= static_cast<int>(sizeof directory)) {
        std::fprintf(stderr, "progress: data directory name too long: nothing kept\n");
        directory[0] = '\0';
    }
}

void progress_Load()
{
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home != nullptr && data_home[0] == '/') {
        SetDirectory(data_home, "");
    } else {
        // A relative $XDG_DATA_HOME is to be ignored, as the XDG base directory standard says.
        const char* home = std::getenv("HOME");
        SetDirectory(home != nullptr && home[0] == '/' ? home : nullptr, "/.local/share");
    }
    Start();
}

void progress_UseDirectory(const char* path)
{
    directory[0] = '\0';
    if (path != nullptr && std::strlen(path) < sizeof directory) {
        std::snprintf(directory, sizeof directory, "%s", path);
    }
    Start();
}

// ---- the notes ----------------------------------------------------------------------------------

void progress_NoteLevel(int level)
{
    if (level <= progress.highest_level || level > PROGRESS_LEVEL_MAX) {
        return;
    }
    progress.highest_level = level;
    Save();
}

void progress_NoteAddress(const char* address)
{
    if (!progress_AddressValid(address) || std::strcmp(address, progress.address) == 0) {
        return;
    }
    std::snprintf(progress.address, sizeof progress.address, "%s", address);
    unsaved.address = 1;
    Save();
}

void progress_NoteSound(int on)
{
    progress.sound = on != 0;
    unsaved.sound = 1;
    Save();
}

void progress_NoteMusic(int on)
{
    progress.music = on != 0;
    unsaved.music = 1;
    Save();
}

static int ClampBest(int score, int stars, int shots, ProgressBest* best)
{
    if (stars < 1 || stars > PROGRESS_STARS_MAX || shots < 1 || score < 0) {
        return 0;
    }
    best->score = score > PROGRESS_SCORE_MAX ? PROGRESS_SCORE_MAX : score;
    best->stars = stars;
    best->shots = shots > PROGRESS_SHOTS_MAX ? PROGRESS_SHOTS_MAX : shots;
    return 1;
}

static int Improves(const ProgressBest& kept, const ProgressBest& best)
{
    return kept.stars == 0 || best.score > kept.score || best.stars > kept.stars || best.shots < kept.shots;
}

int progress_NoteBest(int level, int score, int stars, int shots)
{
    ProgressBest best;
    if (level < 1 || level > PROGRESS_BEST_LEVELS || !ClampBest(score, stars, shots, &best)) {
        return 0;
    }
    const int improved = Improves(progress.bests[level], best);
    if (improved) {
        KeepBetter(&progress.bests[level], best);
        Save();
    }
    return improved;
}

const ProgressBest* progress_Best(int level)
{
    return level >= 1 && level <= PROGRESS_BEST_LEVELS ? &progress.bests[level] : nullptr;
}

int progress_HighRank(int score)
{
    if (score <= 0) {
        return -1;
    }
    int place = 0;
    for (int i = 0; i < progress.high_count; i++) {
        if (progress.highs[i].score >= score) {
            place = i + 1;
        }
    }
    return place < PROGRESS_HIGH_COUNT ? place : -1;
}

int progress_NoteHigh(int score, int level, const char* letters)
{
    ProgressHigh high = {};
    high.score = score > PROGRESS_SCORE_MAX ? PROGRESS_SCORE_MAX : score;
    high.level = level < 1 ? 1 : (level > PROGRESS_LEVEL_MAX ? PROGRESS_LEVEL_MAX : level);
    std::snprintf(high.letters, sizeof high.letters, "%s", letters);
    const time_t now = time(nullptr);
    struct tm today;
    if (localtime_r(&now, &today) == nullptr ||
        std::strftime(high.date, sizeof high.date, "%Y-%m-%d", &today) != PROGRESS_DATE_SIZE - 1) {
        std::snprintf(high.date, sizeof high.date, "2000-01-01");
    }
    if (score <= 0 || !LettersValid(high.letters) || !DateValid(high.date)) {
        return -1;
    }
    const int place = InsertHigh(&progress, high);
    if (place >= 0) {
        Save();
    }
    return place;
}

void progress_NoteResult(int cpu_level, int won)
{
    if (cpu_level < 1 || cpu_level > PROGRESS_CPU_STRENGTHS) {
        return;
    }
    ProgressRecord& kept = progress.records[cpu_level - 1];
    ProgressRecord& added = unsaved.records[cpu_level - 1];
    int& count = won ? kept.wins : kept.losses;
    if (count < PROGRESS_COUNT_MAX) {
        count++;
        (won ? added.wins : added.losses)++;
    }
    Save();
}

int progress_NoteMine(const char* name, int score, int stars, int shots)
{
    ProgressBest best;
    if (!progress_MineNameValid(name) || !ClampBest(score, stars, shots, &best)) {
        return 0;
    }
    const ProgressMine* kept = FindMine(&progress, name);
    if (kept != nullptr && !Improves(kept->best, best)) {
        return 0;
    }
    if (!KeepMine(&progress, name, best)) {
        return 0;
    }
    Save();
    return 1;
}

const ProgressBest* progress_Mine(const char* name)
{
    const ProgressMine* kept = FindMine(&progress, name);
    return kept != nullptr ? &kept->best : nullptr;
}

const char* progress_TakeNotice()
{
    const char* text = pending_notice;
    pending_notice = nullptr;
    return text;
}

const char* progress_Directory()
{
    return directory;
}

int progress_WriteFailed()
{
    return write_failed;
}
