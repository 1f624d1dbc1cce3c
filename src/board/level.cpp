// LoadLevel: opens the file of the current solo level, lays the field out for it, draws the level's
// screen and fills player 1's grid, drawing each bubble as it is read.
#include "board/level.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "base/sys.h"
#include "board/levelfile.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/text.h"

static_assert(LEVELFILE_ROWS == GRID_ROWS && LEVELFILE_MAX_COLUMNS <= GRID_COLUMNS);
static_assert(LEVELFILE_SHORT_COLUMNS == SHORT_COLUMNS && LEVELFILE_LONG_COLUMNS == LONG_COLUMNS);
static_assert(LEVELFILE_NEUTRAL == CELL_NEUTRAL && LEVELFILE_COLOURS == COLOUR_COUNT);
static_assert(LEVEL_WORLD_COUNT == WORLD_COUNT); // one scene per world in the picture catalogue

int level_number;
char level_name[LEVELFILE_NAME_SIZE];
int level_par = 0;
SDL_Surface* level_screen_background = nullptr;
LevelFileData level_own[LEVEL_OWN_MAX];
int level_own_count = 0;
char level_own_file[LEVEL_OWN_MAX][LEVEL_OWN_FILE_SIZE];

static const char* const LEVEL_FILE_FORMAT = "levels/level%d.txt";
static const char* const FIRST_LEVEL_FILE = "levels/level1.txt";
constexpr int LEVEL_NAME_SIZE = 64; // room for the longest int

constexpr int CAPTION_COLOUR = FONT_ORANGE;
constexpr int CAPTION_LEFT = 150; // LEVEL starts this far left of field_right
constexpr int NUMBER_LEFT = 16;   // the units digit of the number starts this far left of field_right
constexpr int CAPTION_Y = 1;
constexpr int PLAY_AREA_MARGIN = 5; // the play-area background reaches this far beyond the grid

// What the first byte of a level file chooses.
struct LevelLayout {
    int layout; // in FIELD_LAYOUTS
    SDL_Surface** field_background;
    SDL_Surface** screen_background; // the beach's; the later worlds have one scene for both fields
    const SDL_Rect* bg_src_rect;
    const SDL_Rect* bg_dst_rect;
    SDL_Surface** ceiling_sprite;
    const SDL_Rect* ceiling_full_rect;
    const SDL_Rect* ceiling_pos_rect;
    const SDL_Rect* offset_src_rect;
    const SDL_Rect* offset_dst_rect;
};

static const LevelLayout LONG_LAYOUT = {
    .layout = LAYOUT_SOLO_LONG,
    .field_background = &bg_playable_1p_long,
    .screen_background = &bg_plage_2j,
    .bg_src_rect = &long_bg_src_rect,
    .bg_dst_rect = &long_bg_dst_rect,
    .ceiling_sprite = &offset_long,
    .ceiling_full_rect = &offset_long_full_rect,
    .ceiling_pos_rect = &offset_long_pos_rect,
    .offset_src_rect = &offset_long_src_rect,
    .offset_dst_rect = &offset_long_dst_rect,
};

static const LevelLayout SHORT_LAYOUT = {
    .layout = LAYOUT_SOLO_SHORT,
    .field_background = &bg_playable_1p_court,
    .screen_background = &bg_plage_1j,
    .bg_src_rect = &court_bg_src_rect,
    .bg_dst_rect = &court_bg_dst_rect,
    .ceiling_sprite = &offset_court,
    .ceiling_full_rect = &offset_court_full_rect,
    .ceiling_pos_rect = &offset_court_pos_rect,
    .offset_src_rect = &offset_court_src_rect,
    .offset_dst_rect = &offset_court_dst_rect,
};

[[noreturn]] static void FailOpen(const char* name, const char* reason)
{
    sys_Fatal("Dans le fichier main.c (lecture du fichier \"%s\"): Impossible d'ouvrir le fichier. "
              "Raison: %s\n",
              name, reason);
}

// Opens a level file for reading. Returns null when there is no such file; a file that exists but
// cannot be read (no permission, a directory, a pipe that would block) ends the program.
static FILE* OpenIfPresent(const char* name)
{
    struct stat status;
    if (stat(name, &status) != 0) {
        if (errno == ENOENT) {
            return nullptr;
        }
        FailOpen(name, strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        FailOpen(name, strerror(EISDIR));
    }
    if (!S_ISREG(status.st_mode)) {
        FailOpen(name, "not a regular file"); // a pipe or a device
    }
    FILE* file = fopen(name, "r");
    if (file == nullptr) {
        FailOpen(name, strerror(errno));
    }
    return file;
}

// Opens the file of level_number, or level 1 when there is none (after the last level play goes on
// with level 1). name receives the path opened.
static FILE* OpenLevel(char* name)
{
    snprintf(name, LEVEL_NAME_SIZE, LEVEL_FILE_FORMAT, level_number);
    FILE* file = OpenIfPresent(name);
    if (file != nullptr) {
        return file;
    }
    snprintf(name, LEVEL_NAME_SIZE, "%s", FIRST_LEVEL_FILE);
    file = OpenIfPresent(name);
    if (file == nullptr) {
        FailOpen(name, strerror(ENOENT));
    }
    level_number = 1;
    return file;
}

[[noreturn]] static void FailLevel(const LevelReader* reader, const char* name)
{
    switch (reader->error) {
    case LEVELFILE_FIRST_LINE_OPEN:
        sys_Fatal("Dans le fichier main.c (lecture du fichier \"%s\"), ligne %d: fin du fichier avant la fin "
                  "de la premi\xe8re ligne\n",
                  name, reader->error_line);
    case LEVELFILE_ROW_TOO_LONG:
        sys_Fatal("Dans le fichier main.c (lecture du fichier \"%s\"), ligne %d: la rang\xe9"
                  "e %d a plus de %d cases\n",
                  name, reader->error_line, reader->row, levelfile_RowCells(reader->columns, reader->row));
    case LEVELFILE_TOO_MANY_ROWS:
        sys_Fatal("Dans le fichier main.c (lecture du fichier \"%s\"), ligne %d: plus de %d rang\xe9"
                  "es\n",
                  name, reader->error_line, LEVELFILE_ROWS);
    default:
        sys_Fatal("Dans le fichier main.c (lecture du fichier \"%s\"), code ascii: %d non attendu\n"
                  "  \xe0 la ligne %d\n",
                  name, reader->error_byte, reader->error_line);
    }
}

// Reads and feeds the next byte; a fault ends the program.
static int NextEvent(LevelReader* reader, FILE* file, const char* name)
{
    int byte = fgetc(file);
    if (byte == EOF && ferror(file)) {
        sys_Fatal("Dans le fichier main.c (lecture du fichier \"%s\"): Impossible de lire le fichier. "
                  "Raison: %s\n",
                  name, strerror(errno));
    }
    int event = levelfile_Feed(reader, byte);
    if (event == LEVELFILE_ERROR) {
        FailLevel(reader, name);
    }
    return event;
}

// The scene behind the level: the world's, or for the beach the one that goes with the field's width.
static SDL_Surface* ScreenBackground(const LevelLayout* layout)
{
    const int world = level_WorldOf(level_number);
    return world == 0 ? *layout->screen_background : chargement_WorldScene(world);
}

static void ApplyLayout(PlayerField* field, const LevelLayout* layout, int draw)
{
    level_screen_background = ScreenBackground(layout);
    if (draw) {
        display_Blit(level_screen_background, nullptr, GP2Xscreen, nullptr);
        display_UpdateScreen();
    }

    field_ApplyLayout(layout->layout, field, 0);
    field->field_background = *layout->field_background;
    battle_bg_src_rect = *layout->bg_src_rect;
    battle_bg_dst_rect = *layout->bg_dst_rect;
    battle_offset_record.surface = *layout->ceiling_sprite;
    battle_offset_record.src = *layout->ceiling_full_rect;
    battle_offset_record.dst = *layout->ceiling_pos_rect;
    battle_offset_src_rect = *layout->offset_src_rect;
    battle_offset_dst_rect = *layout->offset_dst_rect;
}

static void DrawCaption(const PlayerField* field, SDL_Surface* screen_background)
{
    int count = display_SetText("LEVEL");
    display_DrawText(count, CAPTION_COLOUR, FONT_SMALL, field->field_right - CAPTION_LEFT, CAPTION_Y);
    display_DrawNumber(level_number, level_number, field->field_right - NUMBER_LEFT, CAPTION_Y, FONT_SMALL,
                       CAPTION_COLOUR, screen_background);
}

static void PlaceBubble(PlayerField* field, int column, int row, int value, int draw)
{
    field->grid[column][row] = value;
    if (value < COLOUR_COUNT) {
        field->colour_count[value]++;
    }
    bubble_src_rect.x = 0;
    bubble_src_rect.y = 0;
    bubble_dst_rect.x =
        static_cast<Sint16>(field->field_left + column * CELL_WIDTH + (CELL_WIDTH / 2) * (row % 2));
    bubble_dst_rect.y = static_cast<Sint16>(field->field_top + row * ROW_HEIGHT);
    if (draw) {
        display_AddFill(bubble_sheets[value], &bubble_src_rect, &bubble_dst_rect);
    }
}

void level_Lay(PlayerField* field, const LevelFileData* data, int draw)
{
    const LevelLayout* layout = data->long_field ? &LONG_LAYOUT : &SHORT_LAYOUT;
    ApplyLayout(field, layout, draw);
    memcpy(level_name, data->name, sizeof level_name);
    level_par = data->par;
    battle_bg_dst_rect.x = static_cast<Sint16>(field->field_left - PLAY_AREA_MARGIN);
    battle_bg_dst_rect.y = static_cast<Sint16>(field->field_top - PLAY_AREA_MARGIN);
    if (draw) {
        DrawCaption(field, level_screen_background);
        display_AddFill(field->field_background, &battle_bg_src_rect, &battle_bg_dst_rect);
    }
    // Row by row, as the file is read.
    for (int row = 0; row < LEVELFILE_ROWS; row++) {
        for (int column = 0; column < levelfile_RowCells(data->columns, row); column++) {
            if (data->cells[column][row] != LEVELFILE_EMPTY) {
                PlaceBubble(field, column, row, data->cells[column][row], draw);
            }
        }
    }
}

void level_PlayOwn(const LevelFileData* levels, int count)
{
    level_own_count = 0;
    for (int i = 0; i < count && i < LEVEL_OWN_MAX; i++) {
        level_own_file[level_own_count][0] = '\0';
        level_own[level_own_count++] = levels[i];
    }
}

void level_NameOwn(int index, const char* file)
{
    if (index < 0 || index >= LEVEL_OWN_MAX) {
        return;
    }
    const char* slash = strrchr(file, '/');
    const char* name = slash != nullptr ? slash + 1 : file;
    const size_t length = strlen(name);
    level_own_file[index][0] = '\0';
    if (length < LEVEL_OWN_FILE_SIZE) {
        memcpy(level_own_file[index], name, length + 1);
    }
}

const char* level_OwnFile()
{
    if (level_own_count == 0 || level_number < 1 || level_number > level_own_count) {
        return "";
    }
    return level_own_file[level_number - 1];
}

int level_AddOwn(const LevelFileData* level)
{
    if (level_own_count >= LEVEL_OWN_MAX) {
        return 0;
    }
    level_own_file[level_own_count][0] = '\0';
    level_own[level_own_count++] = *level;
    return 1;
}

void level_StopOwn()
{
    level_own_count = 0;
}

void level_SetNumber(int number)
{
    level_number = number;
}

// Called by InitOneBattle before each solo battle, after the grid and the colour counts were cleared.
void LoadLevel(PlayerField* field)
{
    if (level_own_count > 0) {
        if (level_number < 1 || level_number > level_own_count) {
            level_number = 1;
        }
        level_Lay(field, &level_own[level_number - 1], 1);
        std::printf("own level %d of %d: %s\n", level_number, level_own_count, level_name);
        return;
    }
    char name[LEVEL_NAME_SIZE];
    FILE* file = OpenLevel(name);
    LevelReader reader;
    levelfile_Start(&reader);

    // The first byte chooses the layout.
    NextEvent(&reader, file, name);
    const LevelLayout* layout = reader.long_field ? &LONG_LAYOUT : &SHORT_LAYOUT;
    ApplyLayout(field, layout, 1);
    DrawCaption(field, level_screen_background);

    // The rest of the first line is the level's name in our files; the layout does not depend on it.
    while (reader.state == LEVELFILE_IN_FIRST_LINE) {
        NextEvent(&reader, file, name);
    }
    memcpy(level_name, reader.name, sizeof level_name);

    battle_bg_dst_rect.x = static_cast<Sint16>(field->field_left - PLAY_AREA_MARGIN);
    battle_bg_dst_rect.y = static_cast<Sint16>(field->field_top - PLAY_AREA_MARGIN);
    display_AddFill(field->field_background, &battle_bg_src_rect, &battle_bg_dst_rect);

    // The grid, up to the 'F'.
    for (int event = LEVELFILE_MORE; event != LEVELFILE_END;) {
        event = NextEvent(&reader, file, name);
        if (event == LEVELFILE_CELL) {
            PlaceBubble(field, reader.cell_column, reader.cell_row, reader.cell_value, 1);
        }
    }
    // After it, the level's par, when the file has one.
    unsigned char trailer[LEVELFILE_TRAILER_MAX];
    level_par = levelfile_ParsePar(trailer, fread(trailer, 1, sizeof trailer, file));
    fclose(file);
}

// The scenes are drawn by tools/art_worlds.py, which lists the same names.
static const char* const WORLD_NAMES[LEVEL_WORLD_COUNT] = {
    "BEACH",   "CORAL REEF", "FOREST", "ICE CAVES",  "DESERT",
    "VOLCANO", "NIGHT CITY", "CLOUDS", "CANDY LAND", "SPACE"};

const char* level_WorldName(int world)
{
    return world >= 0 && world < LEVEL_WORLD_COUNT ? WORLD_NAMES[world] : "";
}

static int LevelFileExists(int number)
{
    char name[LEVEL_NAME_SIZE];
    snprintf(name, LEVEL_NAME_SIZE, LEVEL_FILE_FORMAT, number);
    struct stat status;
    return stat(name, &status) == 0 && S_ISREG(status.st_mode);
}

int level_CountLevels()
{
    if (level_own_count > 0) {
        return level_own_count;
    }
    int count = 0;
    while (count < LEVELFILE_MAX_LEVEL && LevelFileExists(count + 1)) {
        count++;
    }
    return count;
}

int level_ReadName(int number, char* name, int size)
{
    if (size <= 0) {
        return 0;
    }
    name[0] = '\0';
    char path[LEVEL_NAME_SIZE];
    snprintf(path, LEVEL_NAME_SIZE, LEVEL_FILE_FORMAT, number);
    if (!LevelFileExists(number)) {
        return 0;
    }
    FILE* file = fopen(path, "r");
    if (file == nullptr) {
        return 0;
    }
    LevelReader reader;
    levelfile_Start(&reader);
    while (reader.state == LEVELFILE_AT_LAYOUT || reader.state == LEVELFILE_IN_FIRST_LINE) {
        levelfile_Feed(&reader, fgetc(file));
    }
    fclose(file);
    snprintf(name, static_cast<size_t>(size), "%s", reader.name);
    return reader.error == LEVELFILE_NO_ERROR;
}

// Called once by frame_StartUp after the pictures: reads every level file, from level 1 up to the first
// number that has none, with the reader LoadLevel uses, so that a faulty file stops the game at once
// with the message it would give when its level starts, instead of ending a session half-way.
void level_CheckAllLevels()
{
    char name[LEVEL_NAME_SIZE];
    for (int number = 1; number <= LEVELFILE_MAX_LEVEL; number++) {
        snprintf(name, LEVEL_NAME_SIZE, LEVEL_FILE_FORMAT, number);
        FILE* file = OpenIfPresent(name);
        if (file == nullptr) {
            if (number == 1) {
                FailOpen(name, strerror(ENOENT));
            }
            return;
        }
        LevelReader reader;
        levelfile_Start(&reader);
        while (NextEvent(&reader, file, name) != LEVELFILE_END) {
        }
        fclose(file);
    }
}
