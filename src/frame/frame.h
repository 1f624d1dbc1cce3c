// Program frame: start-up, the outer loop between menu and match, and shutdown.
#pragma once

#include <SDL.h>

// The option that plays a level file, or a folder of them, at once: `zorbix --level FILE`.
constexpr const char* LEVEL_OPTION = "--level";

// The three phases of main, in order. frame_StartUp opens SDL, loads every picture and shows the title.
void frame_StartUp(int argc, char** argv);
void frame_MainLoop();
int frame_ShutDown();

// Lays the fields out for the game_mode the menu chose; called by the outer loop before every match.
void frame_LayOutFields();
