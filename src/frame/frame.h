// Program frame: start-up, the outer loop between menu and match, shutdown, and the one fatal-error path.
#pragma once

#include <SDL.h>

extern int quit_game;           // set to 1 by the menu when the user quits; the outer loop runs while 0
extern SDL_mutex* field_mutex;  // guards both PlayerField records and the network game state

// Prints the message to standard error and exits with status 1; the exit handlers still run.
[[noreturn, gnu::format(printf, 1, 2)]] void frame_Fatal(const char* format, ...);

// Ends the program at once with the closing lines and status 0, as quitting from the menu would; the
// exit handlers still run. Called by the input layer when the window is closed or the program is told
// to terminate, which may happen in the middle of a match: the pictures, the connection's receiver
// thread and the mutex are left to the end of the process.
[[noreturn]] void frame_Quit();

// Exit handler registered by display_InitSDL: prints "MyAtExit: entered".
void MyAtExit();

// The three phases of main, in order. frame_StartUp opens SDL, loads every picture and shows the title.
void frame_StartUp(int argc, char** argv);
void frame_MainLoop();
int frame_ShutDown();

// Lays the fields out for the game_mode the menu chose; called by the outer loop before every match.
void frame_LayOutFields();
