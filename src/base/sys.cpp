// Quit and window-toggle requests, raised by the platform layer and acted on between frames; the fatal
// path and the exit handler.
#include "base/sys.h"

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

static std::atomic<int> quit_requested{0};
static std::atomic<int> toggle_requested{0};
static void (*window_toggle)() = nullptr;
static void (*quit_hooks[SYS_QUIT_HOOKS_MAX])() = {};
static int quit_hook_count = 0;

void sys_RequestQuit()
{
    quit_requested = 1;
}

int sys_QuitRequested()
{
    return quit_requested.load();
}

void sys_RequestWindowToggle()
{
    toggle_requested = 1;
}

void sys_SetWindowToggle(void (*toggle)())
{
    window_toggle = toggle;
}

int sys_AtQuit(void (*hook)())
{
    for (int i = 0; i < quit_hook_count; i++) {
        if (quit_hooks[i] == hook) {
            return 0;
        }
    }
    if (quit_hook_count >= SYS_QUIT_HOOKS_MAX) {
        return -1;
    }
    quit_hooks[quit_hook_count++] = hook;
    return 0;
}

void sys_ServiceRequests()
{
    if (toggle_requested.exchange(0) == 1 && window_toggle != nullptr) {
        window_toggle();
    }
    if (quit_requested == 1) {
        sys_Quit();
    }
}

void sys_Quit()
{
    for (int i = quit_hook_count - 1; i >= 0; i--) {
        quit_hooks[i]();
    }
    std::exit(0);
}

[[noreturn, gnu::format(printf, 2, 0)]] static void EndFatally(std::FILE* stream, const char* format,
                                                               va_list arguments)
{
    std::fflush(stdout); // progress lines first, so that the two streams read in order
    std::vfprintf(stream, format, arguments);
    std::fflush(stream);
    std::exit(1);
}

void sys_Fatal(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EndFatally(stderr, format, arguments);
}

void sys_FatalOnOutput(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EndFatally(stdout, format, arguments);
}

// SDL_Quit, the exit handler after this one, talks to the display; when the X server has gone away
// (the game is then ended by Xlib) it waits for an answer for ever, spinning a core. The exit is cut
// short this long after MyAtExit instead.
constexpr unsigned EXIT_LIMIT_S = 3;

static void CutStuckExit(int)
{
    static const char message[] = "MyAtExit: the exit handlers did not end within 3 s; ending now\n";
    const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    _exit(1);
}

void MyAtExit()
{
    std::puts("MyAtExit: entered");
    std::fflush(stdout);
    std::signal(SIGALRM, CutStuckExit);
    alarm(EXIT_LIMIT_S);
}

void sys_ClearRequests()
{
    quit_requested = 0;
    toggle_requested = 0;
}
