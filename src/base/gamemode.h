// The kind of game the menu chose, read by the rules, the pad and the battle: a leaf every layer may
// include. Only the menu chooses, through gamemode_Set.
#pragma once

enum GameMode {
    MODE_SOLO = 0,
    MODE_TWO_PLAYERS = 1,
    MODE_VERSUS_CPU = 2,
    MODE_NETWORK = 3,
    MODE_CPU_VERSUS_CPU = 4
};

extern int game_mode; // a GameMode; MODE_SOLO at start

void gamemode_Set(int mode);
