// The process's surroundings (standard descriptors, broken pipes, the data directory, a visible display)
// and the thin SDL services the modules above the platform use.
#include "base/platform.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "base/sys.h"

// Set by CMake for this file: the source tree and the directory the game is built in, and where the
// data goes when installed (relative to the installed bin/, and as configured).
#ifndef ZORBIX_SOURCE_DIR
#define ZORBIX_SOURCE_DIR ""
#endif
#ifndef ZORBIX_BUILD_DIR
#define ZORBIX_BUILD_DIR ""
#endif
#ifndef ZORBIX_RELATIVE_DATA_DIR
#define ZORBIX_RELATIVE_DATA_DIR "../share/zorbix"
#endif
#ifndef ZORBIX_INSTALL_DATA_DIR
#define ZORBIX_INSTALL_DATA_DIR "/usr/local/share/zorbix"
#endif

constexpr int STANDARD_DESCRIPTORS = 3;
constexpr int DATA_PLACE_COUNT = 5;
constexpr const char* DATA_SUBDIRECTORIES[] = {"gfx", "levels"};

void platform_SecureDescriptors()
{
    for (int fd = 0; fd < STANDARD_DESCRIPTORS; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // open gives the lowest free descriptor, which is this one.
        int opened = open("/dev/null", O_RDWR);
        if (opened != fd) {
            _exit(1); // not even /dev/null: nowhere to say anything
        }
    }
}

void platform_IgnoreBrokenPipe()
{
    std::signal(SIGPIPE, SIG_IGN);
}

static bool IsDirectory(const char* path)
{
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

static bool HoldsData(const char* directory)
{
    char path[PATH_MAX];
    for (const char* subdirectory : DATA_SUBDIRECTORIES) {
        int length = std::snprintf(path, sizeof path, "%s/%s", directory, subdirectory);
        if (length < 0 || length >= static_cast<int>(sizeof path) || !IsDirectory(path)) {
            return false;
        }
    }
    return true;
}

// The places to look, in order; places[i] is empty when it cannot be named (no /proc, a path too long)
// or repeats an earlier one.
struct DataPlaces {
    char places[DATA_PLACE_COUNT][PATH_MAX];
};

static void SetPlace(DataPlaces* search, int index, const char* first, const char* second)
{
    char* place = search->places[index];
    place[0] = '\0';
    char joined[PATH_MAX];
    int length = std::snprintf(joined, sizeof joined, "%s%s", first, second);
    if (first[0] == '\0' || length < 0 || length >= static_cast<int>(sizeof joined)) {
        return;
    }
    // Resolved where it exists, so that "bin/../share/zorbix" reads plainly and repeats are seen.
    if (realpath(joined, place) == nullptr) {
        std::snprintf(place, PATH_MAX, "%s", joined);
    }
    for (int i = 0; i < index; i++) {
        if (std::strcmp(search->places[i], place) == 0) {
            place[0] = '\0';
        }
    }
}

static void ListPlaces(DataPlaces* search)
{
    char working[PATH_MAX];
    if (getcwd(working, sizeof working) == nullptr) {
        working[0] = '\0';
    }
    char executable[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    executable[length > 0 ? length : 0] = '\0';
    char* last_slash = std::strrchr(executable, '/');
    if (last_slash != nullptr) {
        *last_slash = '\0'; // the executable's directory
    }
    // The source tree serves only the executable built from it, never an installed copy.
    char build_directory[PATH_MAX];
    bool built_here = realpath(ZORBIX_BUILD_DIR, build_directory) != nullptr &&
                      std::strcmp(build_directory, executable) == 0;

    SetPlace(search, 0, working, "");
    SetPlace(search, 1, executable, "");
    SetPlace(search, 2, built_here ? ZORBIX_SOURCE_DIR : "", "");
    SetPlace(search, 3, executable, executable[0] != '\0' ? "/" ZORBIX_RELATIVE_DATA_DIR : "");
    SetPlace(search, 4, ZORBIX_INSTALL_DATA_DIR, "");
}

// Called by frame_StartUp before SDL starts.
void platform_EnterDataDirectory()
{
    static DataPlaces search; // five paths of PATH_MAX: kept off the stack
    ListPlaces(&search);
    for (const char* place : search.places) {
        if (place[0] != '\0' && HoldsData(place)) {
            if (chdir(place) != 0) {
                sys_Fatal("Dans le fichier main.c (fonction chdir()): Impossible d'entrer dans le dossier "
                          "\"%s\". Raison: %s\n",
                          place, std::strerror(errno));
            }
            std::printf("main: game data in %s\n", place);
            return;
        }
    }
    std::fflush(stdout);
    std::fprintf(stderr, "Dans le fichier main.c: les dossiers gfx/ et levels/ du jeu sont introuvables. "
                         "Dossiers essay\xe9s:\n");
    for (const char* place : search.places) {
        if (place[0] != '\0') {
            std::fprintf(stderr, "  %s\n", place);
        }
    }
    sys_Fatal("Installez le jeu (cmake --install) ou lancez-le depuis le dossier qui les contient.\n");
}

// Drivers SDL falls back to when it finds no display: they draw into memory that nobody sees.
static const char* const INVISIBLE_DRIVERS[] = {"offscreen", "dummy"};

void platform_RequireVisibleDisplay()
{
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked != nullptr && asked[0] != '\0') {
        return; // chosen on purpose (the headless tests ask for dummy)
    }
    char driver[64];
    if (SDL_VideoDriverName(driver, sizeof driver) == nullptr) {
        return;
    }
    for (const char* invisible : INVISIBLE_DRIVERS) {
        if (std::strcmp(driver, invisible) == 0) {
            sys_Fatal("Dans le fichier display.c (fonction SDL_Init()): Aucun \xe9"
                      "cran disponible (pilote vid\xe9o \"%s\"). Zorbix a besoin d'un affichage: lancez-le "
                      "dans une session graphique (DISPLAY) ou sur la console avec un framebuffer.\n",
                      driver);
        }
    }
}

void platform_PumpEvents()
{
    SDL_PumpEvents();
}

const char* platform_ErrorText()
{
    return SDL_GetError();
}

// As long as SDL's own error buffer: a longer reason would be cut there anyway.
constexpr int ERROR_TEXT_SIZE = 1024;

void platform_SetError(const char* format, ...)
{
    char text[ERROR_TEXT_SIZE];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    SDL_SetError("%s", text);
}

void platform_ShowCursor(bool shown)
{
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

// The handles are SDL's own objects under names of ours: nothing is wrapped, nothing allocated here.
static SDL_Thread* Sdl(PlatformThread* thread)
{
    return reinterpret_cast<SDL_Thread*>(thread);
}

static SDL_mutex* Sdl(PlatformMutex* mutex)
{
    return reinterpret_cast<SDL_mutex*>(mutex);
}

static SDL_cond* Sdl(PlatformCondition* condition)
{
    return reinterpret_cast<SDL_cond*>(condition);
}

PlatformThread* platform_StartThread(int (*body)(void*), void* data)
{
    return reinterpret_cast<PlatformThread*>(SDL_CreateThread(body, data));
}

void platform_WaitThread(PlatformThread* thread)
{
    SDL_WaitThread(Sdl(thread), nullptr);
}

PlatformMutex* platform_CreateMutex()
{
    return reinterpret_cast<PlatformMutex*>(SDL_CreateMutex());
}

void platform_DestroyMutex(PlatformMutex* mutex)
{
    SDL_DestroyMutex(Sdl(mutex));
}

void platform_Lock(PlatformMutex* mutex)
{
    SDL_mutexP(Sdl(mutex));
}

void platform_Unlock(PlatformMutex* mutex)
{
    SDL_mutexV(Sdl(mutex));
}

PlatformCondition* platform_CreateCondition()
{
    return reinterpret_cast<PlatformCondition*>(SDL_CreateCond());
}

void platform_DestroyCondition(PlatformCondition* condition)
{
    SDL_DestroyCond(Sdl(condition));
}

void platform_WaitCondition(PlatformCondition* condition, PlatformMutex* mutex, uint32_t timeout_ms)
{
    SDL_CondWaitTimeout(Sdl(condition), Sdl(mutex), timeout_ms);
}

void platform_Broadcast(PlatformCondition* condition)
{
    SDL_CondBroadcast(Sdl(condition));
}
