// The process's surroundings (standard descriptors, broken pipes, the data directory, a display that
// shows something) and the few SDL services the game's own modules use: the event pump, the error
// text, the mouse cursor, a thread, a mutex and a condition variable.
#pragma once

#include <cstdint>

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that no file SDL opens later (the
// X connection) takes its place and receives the progress lines. Called first of all.
void platform_SecureDescriptors();

// A reader that went away (zorbix | head -1) makes writes fail instead of killing the game.
void platform_IgnoreBrokenPipe();

// Finds the directory holding both gfx/ and levels/ and makes it the working directory, so that every
// file is read by the name the game gives it ("gfx/...", "levels/level1.txt"). Looks in the working
// directory, next to the executable, in the source tree when the executable is the one built there,
// then in the installed data directory (share/zorbix beside the executable's bin/, then the configured
// prefix). When none holds them, says which directories were tried and exits with status 1.
void platform_EnterDataDirectory();

// Ends the program when SDL fell back to a video driver that shows nothing (no X display, no
// framebuffer) although none was asked for; SDL_VIDEODRIVER=dummy set on purpose stays available.
// Called right after SDL's video is up.
void platform_RequireVisibleDisplay();

// ---- SDL services for the modules above the platform ----
// The rules, the battle loop, the menu and the network protocol reach SDL only through these, so that
// SDL is called from the platform files alone.

// Refreshes SDL's view of the keyboard, mouse and joysticks and queues the window's events; called
// before the key state is read.
void platform_PumpEvents();

// The reason given by the last failing SDL call or transport operation, or set by platform_SetError,
// of this thread. Failure messages end with it.
const char* platform_ErrorText();
[[gnu::format(printf, 1, 2)]] void platform_SetError(const char* format, ...);

// Shows or hides the mouse cursor over the window; the menu moves it as its pointer.
void platform_ShowCursor(bool shown);

// A thread running body(data) until it returns. nullptr, with the reason in platform_ErrorText, when
// it cannot be started. platform_WaitThread blocks until it has ended and forgets it.
struct PlatformThread;
PlatformThread* platform_StartThread(int (*body)(void*), void* data);
void platform_WaitThread(PlatformThread* thread);

// A mutex that one thread takes once at a time (never twice), created at start-up. nullptr, with the
// reason in platform_ErrorText, when it cannot be created; destroying nullptr does nothing.
struct PlatformMutex;
PlatformMutex* platform_CreateMutex();
void platform_DestroyMutex(PlatformMutex* mutex);
void platform_Lock(PlatformMutex* mutex);
void platform_Unlock(PlatformMutex* mutex);

// A condition variable. platform_WaitCondition is called with the mutex held; it releases it while
// waiting and takes it again before returning, after a broadcast, after timeout_ms, or spuriously:
// callers test their condition again in a loop.
struct PlatformCondition;
PlatformCondition* platform_CreateCondition();
void platform_DestroyCondition(PlatformCondition* condition);
void platform_WaitCondition(PlatformCondition* condition, PlatformMutex* mutex, uint32_t timeout_ms);
void platform_Broadcast(PlatformCondition* condition);
