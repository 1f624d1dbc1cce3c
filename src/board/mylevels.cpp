// The player's own level files; see mylevels.h.
#include "board/mylevels.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/progress.h"
#include "board/leveledit.h"

// Filled by mylevels_Scan: the first mylevel_count entries are valid, sorted by file name, broken
// ones included with their reason.
MyLevel mylevels[MYLEVELS_MAX];
int mylevel_count = 0;
// Entries past MYLEVELS_MAX that the last scan did not read, so the menu can say some were left
// out.
int mylevels_left_out = 0;

// An empty string means there is no folder; Scan, Save and Delete each check for it and do
// nothing.
static char directory[MYLEVELS_PATH_SIZE];
static int directory_chosen = 0; // 1 once the test seam chose it

constexpr mode_t DIRECTORY_MODE = 0700;
constexpr mode_t FILE_MODE = 0644;

// Until the test seam chooses a folder, the path is rebuilt on every call as "<progress
// folder>/<MYLEVELS_FOLDER>"; a path the buffer would cut short becomes empty rather than a
// truncated path.
const char* mylevels_Directory()
{
    if (!directory_chosen) {
        const char* base = progress_Directory();
        directory[0] = '\0';
        if (base[0] != '\0') {
            int length = snprintf(directory, sizeof directory, "%s/%s", base, MYLEVELS_FOLDER);
            if (length <= 0 || length >= static_cast<int>(sizeof directory)) {
                directory[0] = '\0';
            }
        }
    }
    return directory;
}

// A null or overlong path leaves the folder empty but still chosen, so later calls report no
// folder instead of falling back to the progress folder.
void mylevels_UseDirectory(const char* path)
{
    directory_chosen = 1;
    directory[0] = '\0';
    if (path != nullptr && strlen(path) < sizeof directory) {
        snprintf(directory, sizeof directory, "%s", path);
    }
}

// Reads at most MYLEVELS_FILE_MAX + 1 bytes of a regular file; returns the count, or -1 with why set.
static long ReadSmallFile(const char* path, unsigned char* buffer, char* why, size_t why_size)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO before fstat can turn it away as not a
    // regular file.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        snprintf(why, why_size, "%s", strerror(errno));
        return -1;
    }
    struct stat status;
    long total = 0;
    if (fstat(fd, &status) != 0) {
        snprintf(why, why_size, "%s", strerror(errno));
        total = -1;
    } else if (S_ISDIR(status.st_mode)) {
        snprintf(why, why_size, "a folder, not a level file");
        total = -1;
    } else if (!S_ISREG(status.st_mode)) {
        snprintf(why, why_size, "not a regular file");
        total = -1;
    } else {
        // Room is asked for one byte past the limit, so an oversized file shows itself: with a
        // limit of N, total reaches N + 1, the loop stops, and the check below turns it into -1.
        while (total <= static_cast<long>(MYLEVELS_FILE_MAX)) {
            const ssize_t got = read(fd, buffer + total, MYLEVELS_FILE_MAX + 1 - static_cast<size_t>(total));
            // A read cut short by a signal is retried, not taken as a failure.
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                snprintf(why, why_size, "%s", strerror(errno));
                total = -1;
                break;
            }
            if (got == 0) {
                break;
            }
            total += got;
        }
        if (total > static_cast<long>(MYLEVELS_FILE_MAX)) {
            snprintf(why, why_size, "larger than %zu bytes", MYLEVELS_FILE_MAX);
            total = -1;
        }
    }
    close(fd);
    return total;
}

int mylevels_ReadFile(const char* path, LevelFileData* level, int* par, char* why, size_t why_size)
{
    // Static so the buffer is not on the stack; it is shared, so each call overwrites the bytes of
    // the last.
    static unsigned char buffer[MYLEVELS_FILE_MAX + 1];
    *par = 0;
    long size = ReadSmallFile(path, buffer, why, why_size);
    if (size < 0) {
        return 0;
    }
    // A format fault is reported as "line <n>: <text>"; *par is set only on success and stays 0
    // otherwise.
    if (levelfile_ReadBuffer(buffer, static_cast<size_t>(size), level) != LEVELFILE_NO_ERROR) {
        snprintf(why, why_size, "line %d: %s", level->error_line, levelfile_ErrorText(level->error));
        return 0;
    }
    *par = level->par;
    return 1;
}

// Returns 1 only when "folder/file" fits whole in MYLEVELS_PATH_SIZE bytes.
static int FilePath(char* path, const char* folder, const char* file)
{
    int length = snprintf(path, MYLEVELS_PATH_SIZE, "%s/%s", folder, file);
    return length > 0 && length < MYLEVELS_PATH_SIZE;
}

// The name is copied even when too long, cut to fit, so the listing can still show the broken
// entry.
static void ReadEntry(MyLevel* entry, const char* folder, const char* file)
{
    *entry = MyLevel{};
    snprintf(entry->file, sizeof entry->file, "%s", file);
    char path[MYLEVELS_PATH_SIZE];
    if (strlen(file) >= sizeof entry->file || !FilePath(path, folder, file)) {
        entry->broken = 1;
        snprintf(entry->why, sizeof entry->why, "file name too long");
        return;
    }
    entry->broken = !mylevels_ReadFile(path, &entry->level, &entry->par, entry->why, sizeof entry->why);
}

static int CompareEntries(const void* a, const void* b)
{
    return strcmp(static_cast<const MyLevel*>(a)->file, static_cast<const MyLevel*>(b)->file);
}

// Names of a folder's entries that do not start with '.', at most max of them, sorted; returns their
// count and how many were left out.
static int ListFolder(const char* folder, MyLevel* entries, int max, int* left_out)
{
    *left_out = 0;
    DIR* listing = opendir(folder);
    if (listing == nullptr) {
        return 0;
    }
    int count = 0;
    for (dirent* item = readdir(listing); item != nullptr; item = readdir(listing)) {
        // Skips ".", "..", hidden files and the ".level-XXXXXX" temporaries that mylevels_Save
        // writes.
        if (item->d_name[0] == '.') {
            continue;
        }
        // Entries past max are counted but not read.
        if (count >= max) {
            (*left_out)++;
            continue;
        }
        ReadEntry(&entries[count++], folder, item->d_name);
    }
    closedir(listing);
    // Sorting after the listing makes the order independent of the order readdir returns.
    qsort(entries, static_cast<size_t>(count), sizeof entries[0], CompareEntries);
    return count;
}

void mylevels_Scan()
{
    mylevel_count = 0;
    mylevels_left_out = 0;
    const char* folder = mylevels_Directory();
    if (folder[0] == '\0') {
        return;
    }
    mylevel_count = ListFolder(folder, mylevels, MYLEVELS_MAX, &mylevels_left_out);
}

// Rejects empty and hidden names, so a save cannot clash with its own temporaries, and names with
// '/', so the file stays in the folder.
static int PlainFileName(const char* file)
{
    return file[0] != '\0' && file[0] != '.' && strchr(file, '/') == nullptr &&
           strlen(file) < MYLEVELS_FILE_NAME_SIZE;
}

// Writes until every byte is out; a write that puts nothing is a failure, so the loop cannot spin.
static int WriteAll(int fd, const char* text, size_t length)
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
        length -= static_cast<size_t>(put);
    }
    return 1;
}

// The text goes to a temporary file in the same folder and is renamed over the target, so an
// existing level is replaced whole or not at all.
int mylevels_Save(const LevelFileData* level, int par, const char* file, int may_replace, char* why,
                  size_t why_size)
{
    const char* folder = mylevels_Directory();
    char path[MYLEVELS_PATH_SIZE];
    char temporary[MYLEVELS_PATH_SIZE];
    if (folder[0] == '\0') {
        snprintf(why, why_size, "no folder to keep levels in (neither XDG_DATA_HOME nor HOME)");
        return MYLEVELS_FAILED;
    }
    if (!PlainFileName(file) || !FilePath(path, folder, file) ||
        !FilePath(temporary, folder, ".level-XXXXXX")) {
        snprintf(why, why_size, "not a file name for a level");
        return MYLEVELS_FAILED;
    }
    char text[LEVELEDIT_TEXT_MAX];
    int length = leveledit_Format(level, par, text, sizeof text);
    if (length < 0) {
        snprintf(why, why_size, "level too long");
        return MYLEVELS_FAILED;
    }
    // The folder and its parents, private to the player.
    char made[MYLEVELS_PATH_SIZE];
    snprintf(made, sizeof made, "%s", folder);
    // Creates each prefix in turn: for "/a/b/c", "/a", then "/a/b", then "/a/b/c". Starting after
    // the first byte keeps a leading slash from giving an empty path; mkdir failures show up later
    // at mkstemp.
    for (char* slash = strchr(made + 1, '/');; slash = strchr(slash + 1, '/')) {
        if (slash != nullptr) {
            *slash = '\0';
        }
        mkdir(made, DIRECTORY_MODE);
        if (slash == nullptr) {
            break;
        }
        *slash = '/';
    }
    struct stat status;
    // lstat, not stat, so a symbolic link counts as not a regular file and is left alone.
    if (lstat(path, &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            snprintf(why, why_size, "%s is not a regular file: left alone", file);
            return MYLEVELS_FAILED;
        }
        // With may_replace 0 an existing level ends the save before anything is written.
        if (!may_replace) {
            return MYLEVELS_EXISTS;
        }
    }
    const int fd = mkstemp(temporary);
    if (fd < 0) {
        snprintf(why, why_size, "%s", strerror(errno));
        return MYLEVELS_FAILED;
    }
    // mkstemp creates the file readable by its owner only; fchmod opens it to FILE_MODE before the
    // text is written and flushed.
    int ok = fchmod(fd, FILE_MODE) == 0 && WriteAll(fd, text, static_cast<size_t>(length)) && fsync(fd) == 0;
    // Kept before close and rename can change errno, so the reason given is the first failure.
    int error = errno;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(temporary, path) == 0;
    if (!ok) {
        snprintf(why, why_size, "%s", strerror(error != 0 ? error : errno));
        // The temporary is removed on any failure, so none is left in the folder.
        unlink(temporary);
        return MYLEVELS_FAILED;
    }
    // Flushing the folder makes the rename itself last; a failure here is ignored, since the file
    // is already in place.
    const int directory_fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory_fd >= 0) {
        fsync(directory_fd);
        close(directory_fd);
    }
    return MYLEVELS_SAVED;
}

// Returns 1 when the file is gone, including when it was already missing.
int mylevels_Delete(const char* file)
{
    char path[MYLEVELS_PATH_SIZE];
    const char* folder = mylevels_Directory();
    if (folder[0] == '\0' || !PlainFileName(file) || !FilePath(path, folder, file)) {
        return 0;
    }
    return unlink(path) == 0 || errno == ENOENT;
}

// Returns the number of levels read, or -1 after writing every fault to stderr; a single file
// fills slot 0 with its base name, empty when too long.
int mylevels_ReadCommandLine(const char* path, LevelFileData* levels, char (*files)[MYLEVELS_FILE_NAME_SIZE],
                             int max)
{
    struct stat status;
    if (stat(path, &status) != 0) {
        fprintf(stderr, "zorbix: %s: %s\n", path, strerror(errno));
        return -1;
    }
    char why[MYLEVELS_WHY_SIZE];
    int par = 0;
    if (!S_ISDIR(status.st_mode)) {
        if (max < 1 || !mylevels_ReadFile(path, &levels[0], &par, why, sizeof why)) {
            fprintf(stderr, "zorbix: %s: %s\n", path, why);
            return -1;
        }
        const char* slash = strrchr(path, '/');
        const char* name = slash != nullptr ? slash + 1 : path;
        files[0][0] = '\0';
        if (strlen(name) < MYLEVELS_FILE_NAME_SIZE) {
            snprintf(files[0], MYLEVELS_FILE_NAME_SIZE, "%s", name);
        }
        return 1;
    }
    static MyLevel entries[MYLEVELS_MAX];
    int left_out = 0;
    // The cap keeps ListFolder within the static entries array.
    int count = ListFolder(path, entries, max < MYLEVELS_MAX ? max : MYLEVELS_MAX, &left_out);
    int bad = 0;
    // A broken entry leaves its slots in levels and files unfilled, but any broken entry makes the
    // result -1, so the caller never reads them.
    for (int i = 0; i < count; i++) {
        if (entries[i].broken) {
            fprintf(stderr, "zorbix: %s/%s: %s\n", path, entries[i].file, entries[i].why);
            bad++;
        } else {
            levels[i] = entries[i].level;
            // Both are names of the same size; copied by length, which the 32-bit build's format
            // check cannot see through.
            const size_t length = strnlen(entries[i].file, MYLEVELS_FILE_NAME_SIZE - 1);
            memcpy(files[i], entries[i].file, length);
            files[i][length] = '\0';
        }
    }
    if (left_out > 0) {
        fprintf(stderr, "zorbix: %s: more than %d files\n", path, count);
        bad++;
    }
    // A folder with no level in it is an error, not an empty set.
    if (count == 0 && bad == 0) {
        fprintf(stderr, "zorbix: %s: no level file in the folder\n", path);
        bad++;
    }
    return bad > 0 ? -1 : count;
}
