// Level files "levels/level<n>.txt": the reader shared by the game, the level checker and the fuzzer,
// and LoadLevel, which lays the solo field out and draws the level.
#pragma once

#include <cstddef>

#include "board/field.h"
#include "board/levelfile.h"

extern int level_number;
extern char level_name[LEVELFILE_NAME_SIZE]; // name of the level LoadLevel loaded last, "" for none

void LoadLevel(PlayerField* field);

// Number of level files, counted from level 1 up to the first number that has none (0 when there is
// no level 1). Reads no file, so a menu may call it while it draws.
int level_CountLevels();

// Copies the name of level `number` (the rest of its first line, see levelfile.h) into name, of size
// bytes with its terminating zero. Returns 1 when the file exists and its first line was read, 0 (and
// an empty name) otherwise; never ends the program.
int level_ReadName(int number, char* name, int size);

// CLASSIC ADVENTURE's journey passes through worlds of ten levels each: levels 1-10 are world 0 (the
// beach), 11-20 world 1, and so on; level 101 and beyond (or a missing number) come round again.
constexpr int LEVEL_WORLD_SIZE = 10;
constexpr int LEVEL_WORLD_COUNT = 10;
inline int level_WorldOf(int number)
{
    return number < 1 ? 0 : ((number - 1) / LEVEL_WORLD_SIZE) % LEVEL_WORLD_COUNT;
}

// A world's name as the level chooser writes it ("CORAL REEF"), in the font's letters; "" outside
// 0 … LEVEL_WORLD_COUNT - 1.
const char* level_WorldName(int world);

// Reads every level file at start-up and ends the program at the first faulty one.
void level_CheckAllLevels();
