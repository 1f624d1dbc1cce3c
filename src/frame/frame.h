// Program frame: start-up, the outer loop between menu and match, shutdown, and the one fatal-error path.
#pragma once

#include <SDL.h>

extern int quit_game; // set to 1 by the menu when the user quits; the outer loop runs while 0

// Prints the message to standard error and exits with status 1; the exit handlers still run.
[[noreturn, gnu::format(printf, 1, 2)]] void frame_Fatal(const char* format, ...);

// Exit handler registered by display_InitSDL: prints "MyAtExit: entered".
void MyAtExit();

// The three phases of main, in order. frame_StartUp opens SDL, loads every picture and shows the title.
void frame_StartUp(int argc, char** argv);
void frame_MainLoop();
int frame_ShutDown();

// Lays the fields out for the game_mode the menu chose; called by the outer loop before every match.
void frame_LayOutFields();
