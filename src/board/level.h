// Level files "levels/level<n>.txt": the reader shared by the game, the level checker and the fuzzer,
// and LoadLevel, which lays the solo field out and draws the level.
#pragma once

#include <cstddef>

#include "board/field.h"
#include "board/levelfile.h"

extern int level_number;

// Set before a run to the level before its first, and moved on by one as each solo battle starts.
void level_SetNumber(int number);
extern char level_name[LEVELFILE_NAME_SIZE]; // name of the level LoadLevel loaded last, "" for none
extern int level_par; // the par of the level LoadLevel loaded last (its PAR line), 0 for none
// The picture behind the level LoadLevel laid out last, what the texts beside the field stand on.
extern SDL_Surface* level_screen_background;

// Called by InitOneBattle: lays out level level_number, from levels/ or, while own levels are being
// played, from level_own (a number beyond the last starts again at 1).
void LoadLevel(PlayerField* field);

// Lays a level already read out on the field as LoadLevel lays a level file out: the layout, the name,
// then the bubbles row by row. With draw 0 (the level meter) nothing is drawn or queued.
void level_Lay(PlayerField* field, const LevelFileData* data, int draw);

// Own levels: levels read from the player's files (the editor's TEST, MY LEVELS' PLAY, the command
// line's --level) that the solo game plays in order in place of levels/ while level_own_count is not 0.
constexpr int LEVEL_OWN_MAX = 100;
constexpr int LEVEL_OWN_FILE_SIZE = 64;
extern LevelFileData level_own[LEVEL_OWN_MAX];
extern int level_own_count;
// The file name each own level's best is kept under (the progress file's MINE lines), "" for a level
// whose best is not kept (the editor's TEST plays a level that may differ from its file).
extern char level_own_file[LEVEL_OWN_MAX][LEVEL_OWN_FILE_SIZE];
void level_PlayOwn(const LevelFileData* levels, int count); // copies at most LEVEL_OWN_MAX; no file names
int level_AddOwn(const LevelFileData* level);               // 0 when the list is full
// Names own level `index` (from 0) after its file: the last part of the path, "" when it does not fit.
void level_NameOwn(int index, const char* file);
// The file name of the own level being played, "" when none or when levels/ are played.
const char* level_OwnFile();
void level_StopOwn(); // levels/ again

// Number of level files, counted from level 1 up to the first number that has none (0 when there is
// no level 1); while own levels are played, their number. Reads no file, so a menu may call it while
// it draws.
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
