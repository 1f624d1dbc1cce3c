// Requests that the platform layer raises and the loops act on between frames: quitting (the window
// closed, SIGTERM, SIGINT) and switching between full screen and window. Depends on nothing above it.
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

// Test seam: forgets a pending request (the hooks stay).
void sys_ClearRequests();
