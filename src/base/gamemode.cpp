// The kind of game the menu chose.
#include "base/gamemode.h"

int game_mode = MODE_SOLO;

void gamemode_Set(int mode)
{
    game_mode = mode;
}
