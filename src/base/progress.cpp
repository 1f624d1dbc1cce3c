// Progress kept between sessions: the file's reader and writer, and its directory under the user's data
// directory. All file input and output of the progress is here; the rules never see it.
#include "base/progress.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Progress progress = {1, ""};

static const char HEADER[] = "ZORBIX PROGRESS 1";
static const char LEVEL_KEY[] = "LEVEL ";
static const char ADDRESS_KEY[] = "ADDRESS ";
constexpr int LEVEL_DIGITS_MAX = 4; // PROGRESS_LEVEL_MAX has four digits
constexpr mode_t DIRECTORY_MODE = 0700;
constexpr mode_t FILE_MODE = 0600;
constexpr int REASON_SIZE = 128;

static char directory[PROGRESS_PATH_MAX]; // "" keeps nothing
static int write_failed = 0;              // set on the first failure, which is reported once

// ---- the format ---------------------------------------------------------------------------------

void progress_Reset(Progress* out)
{
    out->highest_level = 1;
    out->address[0] = '\0';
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

static int StartsWith(const char* line, std::size_t length, const char* key)
{
    const std::size_t key_length = std::strlen(key);
    return length >= key_length && std::memcmp(line, key, key_length) == 0;
}

// A level number: one to four digits, no sign, no leading zero, 1 … PROGRESS_LEVEL_MAX.
static int ParseLevel(const char* text, std::size_t length, int* level)
{
    if (length == 0 || length > LEVEL_DIGITS_MAX || text[0] == '0') {
        return 0;
    }
    int value = 0;
    for (std::size_t i = 0; i < length; i++) {
        if (text[i] < '0' || text[i] > '9') {
            return 0;
        }
        value = value * 10 + (text[i] - '0');
    }
    if (value < 1 || value > PROGRESS_LEVEL_MAX) {
        return 0;
    }
    *level = value;
    return 1;
}

static int ParseAddress(const char* text, std::size_t length, char* address)
{
    if (length > static_cast<std::size_t>(PROGRESS_ADDRESS_MAX)) {
        return 0;
    }
    for (std::size_t i = 0; i < length; i++) {
        if (!((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) {
            return 0;
        }
    }
    std::memcpy(address, text, length);
    address[length] = '\0';
    return 1;
}

static int Fail(Progress* out, const char** reason, const char* why)
{
    progress_Reset(out);
    if (reason != nullptr) {
        *reason = why;
    }
    return 0;
}

int progress_Parse(const char* bytes, std::size_t size, Progress* out, const char** reason)
{
    progress_Reset(out);
    if (size > PROGRESS_FILE_MAX) {
        return Fail(out, reason, "too large");
    }
    if (std::memchr(bytes, '\0', size) != nullptr) {
        return Fail(out, reason, "holds a NUL byte");
    }
    Progress read;
    progress_Reset(&read);
    int have_level = 0;
    int have_address = 0;
    std::size_t at = 0;
    for (int line_number = 0; at < size; line_number++) {
        const char* line = bytes + at;
        const char* end = static_cast<const char*>(std::memchr(line, '\n', size - at));
        if (end == nullptr) {
            return Fail(out, reason, "ends inside a line");
        }
        const std::size_t length = static_cast<std::size_t>(end - line);
        at += length + 1;
        if (line_number == 0) {
            if (length != std::strlen(HEADER) || std::memcmp(line, HEADER, length) != 0) {
                return Fail(out, reason, "not a progress file of ours");
            }
        } else if (StartsWith(line, length, LEVEL_KEY)) {
            const std::size_t key = std::strlen(LEVEL_KEY);
            if (have_level || !ParseLevel(line + key, length - key, &read.highest_level)) {
                return Fail(out, reason, "bad LEVEL line");
            }
            have_level = 1;
        } else if (StartsWith(line, length, ADDRESS_KEY)) {
            const std::size_t key = std::strlen(ADDRESS_KEY);
            if (have_address || !ParseAddress(line + key, length - key, read.address)) {
                return Fail(out, reason, "bad ADDRESS line");
            }
            have_address = 1;
        } else {
            return Fail(out, reason, "unknown line");
        }
    }
    if (size == 0) {
        return Fail(out, reason, "empty");
    }
    *out = read;
    return 1;
}

int progress_Format(const Progress* in, char* buffer, std::size_t size)
{
    int level = in->highest_level;
    if (level < 1 || level > PROGRESS_LEVEL_MAX) {
        level = 1;
    }
    const char* address = progress_AddressValid(in->address) ? in->address : "";
    const int length =
        std::snprintf(buffer, size, "%s\n%s%d\n%s%s\n", HEADER, LEVEL_KEY, level, ADDRESS_KEY, address);
    if (length < 0 || static_cast<std::size_t>(length) >= size) {
        return -1;
    }
    return length;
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

static void ReadFile()
{
    char path[PROGRESS_PATH_MAX];
    if (directory[0] == '\0' || !FilePath(path, PROGRESS_FILE_NAME)) {
        return;
    }
    char buffer[PROGRESS_FILE_MAX + 1];
    const char* why = nullptr;
    const long size = ReadSmallFile(path, buffer, &why);
    if (size < 0) {
        if (why != nullptr) {
            std::fprintf(stderr, "progress: %s ignored: %s\n", path, why);
        }
        return;
    }
    Progress read;
    if (!progress_Parse(buffer, static_cast<std::size_t>(size), &read, &why)) {
        std::fprintf(stderr, "progress: %s ignored: %s\n", path, why);
        return;
    }
    progress = read;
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

// The file may be replaced when it is absent, empty, or one of ours (damaged or not): a file of that
// name that is anything else belongs to someone else.
static int MayReplace(const char* path, const char** why)
{
    struct stat status;
    if (lstat(path, &status) != 0) {
        if (errno == ENOENT) {
            return 1;
        }
        *why = std::strerror(errno);
        return 0;
    }
    if (!S_ISREG(status.st_mode)) {
        *why = "not a regular file: left alone";
        return 0;
    }
    if (status.st_size == 0) {
        return 1;
    }
    char buffer[PROGRESS_FILE_MAX + 1];
    const long size = ReadSmallFile(path, buffer, why);
    const std::size_t header = std::strlen(HEADER);
    if (size < static_cast<long>(header + 1) || std::memcmp(buffer, HEADER, header) != 0 ||
        buffer[header] != '\n') {
        if (*why == nullptr) {
            *why = "not a progress file of ours: left alone";
        }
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
    char made[PROGRESS_PATH_MAX];
    if (!FilePath(path, PROGRESS_FILE_NAME) || !FilePath(temporary, ".progress-XXXXXX")) {
        *why = "directory name too long";
        return 0;
    }
    std::snprintf(made, sizeof made, "%s", directory);
    if (!MakeDirectories(made)) {
        static char reason[REASON_SIZE];
        std::snprintf(reason, sizeof reason, "cannot create the directory: %s",
                      std::strerror(errno != 0 ? errno : ENOTDIR));
        *why = reason;
        return 0;
    }
    if (!MayReplace(path, why)) {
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

static void Save()
{
    if (directory[0] == '\0' || write_failed) {
        return;
    }
    char text[PROGRESS_FILE_MAX + 1];
    const int length = progress_Format(&progress, text, sizeof text);
    const char* why = "too long";
    if (length < 0 || !WriteAtomically(text, static_cast<std::size_t>(length), &why)) {
        write_failed = 1;
        std::fprintf(stderr, "progress: cannot keep progress in %s: %s\n", directory, why);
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
    progress_Reset(&progress);
    write_failed = 0;
    ReadFile();
}

void progress_UseDirectory(const char* path)
{
    directory[0] = '\0';
    if (path != nullptr && std::strlen(path) < sizeof directory) {
        std::snprintf(directory, sizeof directory, "%s", path);
    }
    progress_Reset(&progress);
    write_failed = 0;
    ReadFile();
}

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
    Save();
}

const char* progress_Directory()
{
    return directory;
}

int progress_WriteFailed()
{
    return write_failed;
}
