// Level files "levels/level<n>.txt": the reader shared by the game, the level checker and the fuzzer,
// and LoadLevel, which lays the solo field out and draws the level.
#pragma once

#include <cstddef>

#include "board/field.h"

extern int level_number;

void LoadLevel(PlayerField* field);

// Reads every level file at start-up and ends the program at the first faulty one.
void level_CheckAllLevels();
