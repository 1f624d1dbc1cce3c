// The ways the program ends, at the bottom of every layer: requests that the platform layer raises and
// the loops act on between frames (quitting on a closed window, SIGTERM or SIGINT; switching between
// full screen and window), the one fatal-error path, and the exit handler. Depends on nothing of ours.
#pragma once

// Set by the pad layer when SDL reports a request to end the program; read by every loop.
void sys_RequestQuit();
int sys_QuitRequested();

// Set by the pad layer on Alt+Enter or F11; taken once by sys_ServiceRequests.
void sys_RequestWindowToggle();

// Work to do on a request, registered once at start-up by the module that owns it: the window toggle
// by the pad layer; on quitting, the network's receiver stop and the frame's closing lines (run newest
// first, so that the connection's thread has ended before the goodbye closes the connection).
constexpr int SYS_QUIT_HOOKS_MAX = 8; // more registrations are refused
void sys_SetWindowToggle(void (*toggle)());
int sys_AtQuit(void (*hook)());

// Called by the main thread between two frames (or two slices of a wait), with no lock held: switches
// the window when asked, and ends the program when asked.
void sys_ServiceRequests();

// Runs the quit hooks and exits with status 0; the exit handlers run after them.
[[noreturn]] void sys_Quit();

// Prints the message to standard error and exits with status 1; the exit handlers still run.
[[noreturn, gnu::format(printf, 1, 2)]] void sys_Fatal(const char* format, ...);
// The same on standard output, for the one failure that has always been reported there (the network
// battle's receiver thread that cannot be started).
[[noreturn, gnu::format(printf, 1, 2)]] void sys_FatalOnOutput(const char* format, ...);

// Exit handler registered by display_InitSDL: prints "MyAtExit: entered". The handlers after it (SDL_Quit)
// get 3 s; an exit still running then ends with status 1 and a line on standard error.
void MyAtExit();

// Test seam: forgets a pending request (the hooks stay).
void sys_ClearRequests();
