// Level files "levels/level<n>.txt": the reader shared by the game, the level checker and the fuzzer,
// and LoadLevel, which lays the solo field out and draws the level.
#pragma once

#include <cstddef>

#include "board/field.h"

extern int level_number;

void LoadLevel(PlayerField* field);

// Number of level files, counted from level 1 up to the first number that has none (0 when there is
// no level 1). Reads no file, so a menu may call it while it draws.
int level_CountLevels();

// Reads every level file at start-up and ends the program at the first faulty one.
void level_CheckAllLevels();
