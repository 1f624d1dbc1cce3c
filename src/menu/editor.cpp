// The level editor's page; see editor.h. The page is drawn whole every pass: the field as in play,
// the colour picker down its left, the tools along the top with the help line under them, the level's
// name and what the checks and the meter say along the bottom.
#include "menu/editor.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/platform.h"
#include "base/timer.h"
#include "board/field.h"
#include "board/level.h"
#include "board/leveledit.h"
#include "cpu/meter.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/text.h"
#include "input/pad.h"
#include "sound/sound.h"

LevelFileData editor_level;

namespace {

// Where things are, in logical units.
constexpr int TOOLS_Y = 0;
constexpr int HELP_Y = 20;
constexpr int NAME_Y = 440;
constexpr int MESSAGE_Y = 462;
constexpr int TEXT_X = 8;
constexpr int PICKER_X = 6;
constexpr int PICKER_Y = 40;
constexpr int PICKER_STEP = 34;
constexpr int CURSOR_DOT = 12; // the launcher's pointer dot marks the cursor's corners
constexpr int LINE_GLYPHS = LOGICAL_WIDTH / GLYPH_WIDTHS[FONT_SMALL];
constexpr int GLYPH = GLYPH_WIDTHS[FONT_SMALL];
constexpr int TEXT_SIZE = 64;

// The picker: the eight colours, the neutral bubble, then the eraser.
constexpr int PICK_ERASER = LEVELEDIT_PICKS;
constexpr int PICK_COUNT = LEVELEDIT_PICKS + 1;

enum Tool { TOOL_NAME, TOOL_FIELD, TOOL_FILL, TOOL_CLEAR, TOOL_TEST, TOOL_SAVE, TOOL_COUNT };
const char* const TOOL_WORDS[TOOL_COUNT] = {"NAME", "FIELD", "FILL", "CLEAR", "TEST", "SAVE"};
constexpr int TOOL_GAP = 2; // glyphs between two tools

enum Area { AREA_GRID, AREA_PICKER, AREA_TOOLS };

// What a second press of the same thing confirms.
enum Confirm { CONFIRM_NONE, CONFIRM_CLEAR, CONFIRM_SAVE, CONFIRM_REPLACE, CONFIRM_LEAVE };

const char* const COLOUR_NAMES[LEVELFILE_COLOURS] = {"GREEN",   "ORANGE", "BLUE", "RED",
                                                     "MAGENTA", "YELLOW", "CYAN", "BLACK"};

// Held keys step again after this, then this often.
constexpr Uint32 REPEAT_DELAY_MS = 300;
constexpr Uint32 REPEAT_MS = 90;
constexpr Uint32 MOUSE_AFTER_ARROWS_MS = 600;
// The measure's share of a pass; the page keeps drawing at full pace meanwhile.
constexpr Uint32 MEASURE_SLICE_MS = 8;
constexpr int MEASURE_STEP_SHOTS = 1;
// "Most runs": a level the strongest CPU loses more often than it clears is very hard.
constexpr int VERY_HARD_SHARE_DIVISOR = 2;

// The keys the page reads, each with its own latch.
enum Key {
    KEY_UP,
    KEY_DOWN,
    KEY_LEFT,
    KEY_RIGHT,
    KEY_FIRE,
    KEY_START,
    KEY_L,
    KEY_R,
    KEY_BACKSPACE,
    KEY_COUNT
};

struct Editor {
    char file[MYLEVELS_FILE_NAME_SIZE]; // the file the level came from or was saved to, "" for none
    int area;
    int column, row; // the grid cursor, kept while the cursor is elsewhere (FILL uses its row)
    int pick_slot;   // the picker's cursor
    int pick;        // what fire puts in a cell: a colour, the neutral bubble or the eraser
    int tool;
    int naming;
    int changed;
    int confirm;
    int measuring;
    int par;       // measured, 0 until then
    int par_known; // 1 once the meter has measured the level as it is
    int verdict;   // 1 when the measure found something to say before saving
    char message[TEXT_SIZE];
    int message_colour;
    int down[KEY_COUNT];
    Uint32 next_repeat[KEY_COUNT];
    int pressed_here[KEY_COUNT]; // went down on this page: only such a key repeats
    int letter_down[26 + 10];
    int pointer_x, pointer_y;
    Uint32 arrow_ticks; // when an arrow was last seen down
};

Editor ed;
MeterJob job;

void Say(int colour, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Say(int colour, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(ed.message, sizeof ed.message, format, arguments);
    va_end(arguments);
    ed.message_colour = colour;
}

int FieldLeft()
{
    return (LOGICAL_WIDTH - editor_level.columns * CELL_WIDTH) / 2;
}

int CellX(int column, int row)
{
    return FieldLeft() + column * CELL_WIDTH + (CELL_WIDTH / 2) * (row % 2);
}

int CellY(int row)
{
    return FIELD_TOP_START + row * ROW_HEIGHT;
}

int ToolX(int tool)
{
    int x = TEXT_X;
    for (int t = 0; t < tool; t++) {
        x += (static_cast<int>(std::strlen(TOOL_WORDS[t])) + TOOL_GAP) * GLYPH;
    }
    return x;
}

// The problem the checks found, said plainly; "" when the level can be played.
void DescribeProblem(char* text, size_t size)
{
    LevelCheck check;
    leveledit_Check(&editor_level, &check);
    text[0] = '\0';
    if (check.coloured == 0) {
        std::snprintf(text, size, "NO BUBBLE OF A COLOUR: NOTHING TO PLAY");
    } else if (check.floating > 0) {
        std::snprintf(text, size, "ROW %d: A BUBBLE THAT NO ROW HOLDS", check.float_row + 1);
    } else if (check.walled_in > 0) {
        std::snprintf(text, size, "A %s BUBBLE NO SHOT CAN REACH", COLOUR_NAMES[check.walled_colour]);
    } else if (check.last_row > 0) {
        std::snprintf(text, size, "A BUBBLE IN THE LAST ROW: LOST AT ONCE");
    }
}

// After every change: the measure no longer holds, nothing waits for a confirmation.
void Changed()
{
    ed.changed = 1;
    ed.par_known = 0;
    ed.confirm = CONFIRM_NONE;
    char problem[TEXT_SIZE];
    DescribeProblem(problem, sizeof problem);
    Say(problem[0] != '\0' ? FONT_ROUGE : FONT_ORANGE, "%s", problem);
}

// ---- Input ----

const SDLKey KEY_CODES[KEY_COUNT] = {SDLK_UP,     SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT,    SDLK_SPACE,
                                     SDLK_ESCAPE, SDLK_l,    SDLK_r,    SDLK_BACKSPACE};

// 1 when the key went down this pass, and again while it is held, after the repeat delay.
int Pressed(const Uint8* keys, int key, int fire_down, int repeats)
{
    int down = key == KEY_FIRE ? fire_down : keys[KEY_CODES[key]] != 0;
    Uint32 now = timer_GetTicks();
    int pressed = 0;
    if (down && !ed.down[key]) {
        pressed = 1;
        ed.pressed_here[key] = 1;
        ed.next_repeat[key] = now + REPEAT_DELAY_MS;
    } else if (down && repeats && ed.pressed_here[key] && timer_IsPast(now, ed.next_repeat[key])) {
        pressed = 1;
        ed.next_repeat[key] = now + REPEAT_MS;
    }
    ed.down[key] = down;
    ed.pressed_here[key] = ed.pressed_here[key] && down;
    return pressed;
}

// ---- Actions ----

void PutCell()
{
    int value = ed.pick == PICK_ERASER ? LEVELFILE_EMPTY : ed.pick;
    if (editor_level.cells[ed.column][ed.row] != value &&
        leveledit_Set(&editor_level, ed.column, ed.row, value)) {
        std::printf("editor: put %d at %d,%d\n", value, ed.column, ed.row);
        Changed();
    }
}

void StartSaving();
void WriteLevel();

void UseTool(int tool, int* outcome)
{
    switch (tool) {
    case TOOL_NAME:
        ed.naming = 1;
        std::printf("editor: typing the name\n");
        ed.confirm = CONFIRM_NONE;
        break;
    case TOOL_FIELD:
        leveledit_SetLayout(&editor_level, !editor_level.long_field);
        std::printf("editor: %s field\n", editor_level.long_field ? "long" : "short");
        if (!leveledit_Inside(&editor_level, ed.column, ed.row)) {
            ed.column = levelfile_RowCells(editor_level.columns, ed.row) - 1;
        }
        Changed();
        break;
    case TOOL_FILL:
        leveledit_FillRow(&editor_level, ed.row, ed.pick == PICK_ERASER ? LEVELFILE_EMPTY : ed.pick);
        std::printf("editor: fill row %d with %d\n", ed.row,
                    ed.pick == PICK_ERASER ? LEVELFILE_EMPTY : ed.pick);
        Changed();
        break;
    case TOOL_CLEAR:
        if (ed.confirm == CONFIRM_CLEAR) {
            leveledit_ClearAll(&editor_level);
            std::printf("editor: cleared\n");
            Changed();
        } else {
            ed.confirm = CONFIRM_CLEAR;
            Say(FONT_ROUGE, "CLEAR EVERY BUBBLE: CLEAR AGAIN");
        }
        break;
    case TOOL_TEST:
        ed.confirm = CONFIRM_NONE;
        *outcome = EDITOR_TEST;
        break;
    case TOOL_SAVE:
        if (ed.confirm == CONFIRM_SAVE || ed.confirm == CONFIRM_REPLACE) {
            WriteLevel();
        } else {
            StartSaving();
        }
        break;
    }
}

// SAVE: a level that cannot be played is said so first; one that can is measured first.
void StartSaving()
{
    char problem[TEXT_SIZE];
    DescribeProblem(problem, sizeof problem);
    if (problem[0] != '\0') {
        ed.confirm = CONFIRM_SAVE;
        Say(FONT_ROUGE, "%s", problem);
        return;
    }
    if (ed.par_known) {
        WriteLevel();
        return;
    }
    meter_Begin(&job, &editor_level, METER_RUNS);
    ed.measuring = 1;
}

// The measure is complete: what it found is said, and the level saved unless that needs a second look.
void MeasureDone()
{
    ed.measuring = 0;
    ed.par_known = 1;
    const MeterFigures& figures = job.figures;
    ed.par = figures.median_shots < 0 ? 0 : static_cast<int>(figures.median_shots + 0.5);
    std::printf("editor: measured: par %d, lost %d of %d, one shot clears it: %s\n", ed.par, figures.lost,
                figures.runs, figures.one_shot_clear ? "yes" : "no");
    ed.verdict = 1;
    if (figures.one_shot_clear) {
        Say(FONT_ROUGE, "ONE SHOT CLEARS THIS LEVEL");
    } else if (figures.lost * VERY_HARD_SHARE_DIVISOR > figures.runs) {
        Say(FONT_ROUGE, "VERY HARD: THE CPU LOST %d OF %d", figures.lost, figures.runs);
    } else {
        ed.verdict = 0;
        WriteLevel();
        return;
    }
    ed.confirm = CONFIRM_SAVE;
}

void WriteLevel()
{
    char file[LEVELEDIT_FILE_NAME_SIZE];
    leveledit_FileName(editor_level.name, file, sizeof file);
    int may_replace = ed.confirm == CONFIRM_REPLACE || std::strcmp(file, ed.file) == 0;
    char why[MYLEVELS_WHY_SIZE];
    int result = mylevels_Save(&editor_level, ed.par_known ? ed.par : 0, file, may_replace, why, sizeof why);
    if (result == MYLEVELS_EXISTS) {
        ed.confirm = CONFIRM_REPLACE;
        Say(FONT_ROUGE, "%s IS THERE: SAVE AGAIN TO REPLACE", file);
        return;
    }
    ed.confirm = CONFIRM_NONE;
    if (result == MYLEVELS_FAILED) {
        std::fprintf(stderr, "editor: cannot save %s: %s\n", file, why);
        Say(FONT_ROUGE, "NOT SAVED: SEE THE TERMINAL");
        return;
    }
    std::snprintf(ed.file, sizeof ed.file, "%s", file);
    ed.changed = 0;
    std::printf("editor: saved %s/%s, par %d\n", mylevels_Directory(), file, ed.par_known ? ed.par : 0);
    if (ed.par_known && ed.par > 0) {
        Say(FONT_VERT, "SAVED AS %s  PAR %d", file, ed.par);
    } else {
        Say(FONT_VERT, "SAVED AS %s", file);
    }
}

// The name: letters, digits, spaces and hyphens from the keyboard; on the pad, up and down change the
// last character, right adds one, left takes one away. START, Enter or fire elsewhere ends it.
const char NAME_CHARACTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -";
constexpr int NAME_GLYPHS_MAX = LINE_GLYPHS - 7; // after "NAME: ", with the caret

void TypeName(const Uint8* keys, int up, int down, int left, int right, int backspace, int space)
{
    size_t length = std::strlen(editor_level.name);
    char name[LEVELFILE_NAME_SIZE];
    std::snprintf(name, sizeof name, "%s", editor_level.name);
    auto add = [&](char c) {
        if (length < static_cast<size_t>(NAME_GLYPHS_MAX)) {
            name[length++] = c;
            name[length] = '\0';
        }
    };
    for (int i = 0; i < 36; i++) {
        SDLKey code = i < 26 ? static_cast<SDLKey>(SDLK_a + i) : static_cast<SDLKey>(SDLK_0 + i - 26);
        int is_down = keys[code] != 0;
        if (is_down && !ed.letter_down[i]) {
            add(i < 26 ? static_cast<char>('A' + i) : static_cast<char>('0' + i - 26));
        }
        ed.letter_down[i] = is_down;
    }
    if (space) {
        add(' ');
    }
    if ((left || backspace) && length > 0) {
        name[--length] = '\0';
    }
    if (right) {
        add('A');
    }
    if ((up || down) && length > 0) {
        const char* at = std::strchr(NAME_CHARACTERS, name[length - 1]);
        int index = at != nullptr ? static_cast<int>(at - NAME_CHARACTERS) : 0;
        int count = static_cast<int>(sizeof NAME_CHARACTERS) - 1;
        index = (index + (up ? count - 1 : 1)) % count;
        name[length - 1] = NAME_CHARACTERS[index];
    }
    if (std::strcmp(name, editor_level.name) != 0) {
        leveledit_SetName(&editor_level, name);
        std::printf("editor: name %s\n", editor_level.name);
        Changed();
    }
}

void MoveCursor(int dx, int dy)
{
    if (ed.area == AREA_GRID) {
        int row = ed.row + dy;
        int column = ed.column + dx;
        if (row < 0) {
            ed.area = AREA_TOOLS;
            return;
        }
        if (column < 0) {
            ed.area = AREA_PICKER;
            return;
        }
        if (row >= LEVELFILE_ROWS) {
            return;
        }
        int cells = levelfile_RowCells(editor_level.columns, row);
        ed.row = row;
        ed.column = column < cells ? column : cells - 1;
    } else if (ed.area == AREA_PICKER) {
        if (dx > 0) {
            ed.area = AREA_GRID;
        } else if (dy < 0 && ed.pick_slot == 0) {
            ed.area = AREA_TOOLS;
        } else if (ed.pick_slot + dy >= 0 && ed.pick_slot + dy < PICK_COUNT) {
            ed.pick_slot += dy;
        }
    } else {
        if (dy > 0) {
            ed.area = AREA_GRID;
        } else if (ed.tool + dx >= 0 && ed.tool + dx < TOOL_COUNT) {
            ed.tool += dx;
        }
    }
}

// Where the cursor is, on standard output: what the end-to-end tests follow.
void ReportCursor()
{
    if (ed.area == AREA_GRID) {
        std::printf("editor: cursor %d,%d\n", ed.column, ed.row);
    } else if (ed.area == AREA_PICKER) {
        std::printf("editor: picker %d\n", ed.pick_slot);
    } else {
        std::printf("editor: tool %s\n", TOOL_WORDS[ed.tool]);
    }
}

// The mouse: the cursor goes to whatever lies under the pointer.
void FollowPointer(int x, int y)
{
    for (int t = 0; t < TOOL_COUNT; t++) {
        int width = static_cast<int>(std::strlen(TOOL_WORDS[t])) * GLYPH;
        if (y >= TOOLS_Y && y < TOOLS_Y + GLYPH && x >= ToolX(t) && x < ToolX(t) + width) {
            ed.area = AREA_TOOLS;
            ed.tool = t;
            return;
        }
    }
    for (int p = 0; p < PICK_COUNT; p++) {
        if (x >= PICKER_X && x < PICKER_X + BUBBLE_SIZE && y >= PICKER_Y + p * PICKER_STEP &&
            y < PICKER_Y + p * PICKER_STEP + BUBBLE_SIZE) {
            ed.area = AREA_PICKER;
            ed.pick_slot = p;
            return;
        }
    }
    if (y < FIELD_TOP_START || y >= CellY(LEVELFILE_ROWS - 1) + BUBBLE_SIZE) {
        return;
    }
    int row = (y - FIELD_TOP_START) / ROW_HEIGHT;
    row = row < LEVELFILE_ROWS ? row : LEVELFILE_ROWS - 1;
    int column = (x - FieldLeft() - (CELL_WIDTH / 2) * (row % 2)) / CELL_WIDTH;
    if (x >= CellX(0, row) && leveledit_Inside(&editor_level, column, row)) {
        ed.area = AREA_GRID;
        ed.row = row;
        ed.column = column;
    }
}

// ---- Drawing ----

void Text(const char* text, int colour, int x, int y)
{
    // As much as a line of the screen holds.
    char line[LINE_GLYPHS + 1];
    size_t length = std::strlen(text) < static_cast<size_t>(LINE_GLYPHS) ? std::strlen(text) : LINE_GLYPHS;
    std::memcpy(line, text, length);
    line[length] = '\0';
    int count = display_SetText(line);
    display_DrawText(count, colour, FONT_SMALL, x, y);
}

void Bubble(int value, int x, int y)
{
    SDL_Rect source = {0, 0, BUBBLE_SIZE, BUBBLE_SIZE};
    SDL_Rect place = {static_cast<Sint16>(x), static_cast<Sint16>(y), BUBBLE_SIZE, BUBBLE_SIZE};
    display_AddFill(bubble_sheets[value], &source, &place);
}

// Four dots at the corners of a 32-pixel square.
void Corners(int x, int y)
{
    for (int corner = 0; corner < 4; corner++) {
        SDL_Rect place = {static_cast<Sint16>(x - CURSOR_DOT / 2 + (corner % 2) * BUBBLE_SIZE),
                          static_cast<Sint16>(y - CURSOR_DOT / 2 + (corner / 2) * BUBBLE_SIZE), CURSOR_DOT,
                          CURSOR_DOT};
        display_AddFill(rond_angle, &rond_angle_full_rect, &place);
    }
}

void QueueFullScreenPicture(SDL_Surface* picture)
{
    display_AddFill(picture, &full_screen_rect, &full_screen_rect);
}

void DrawField()
{
    const int long_field = editor_level.long_field;
    QueueFullScreenPicture(long_field ? bg_plage_2j : bg_plage_1j);
    SDL_Rect source = long_field ? long_bg_src_rect : court_bg_src_rect;
    SDL_Rect place = source;
    place.x = static_cast<Sint16>(FieldLeft() - 5);
    place.y = static_cast<Sint16>(FIELD_TOP_START - 5);
    display_AddFill(long_field ? bg_playable_1p_long : bg_playable_1p_court, &source, &place);
    for (int row = 0; row < LEVELFILE_ROWS; row++) {
        for (int column = 0; column < levelfile_RowCells(editor_level.columns, row); column++) {
            int value = editor_level.cells[column][row];
            if (value != LEVELFILE_EMPTY) {
                Bubble(value, CellX(column, row), CellY(row));
            }
        }
    }
}

void DrawPicker()
{
    for (int p = 0; p < PICK_COUNT; p++) {
        int y = PICKER_Y + p * PICKER_STEP;
        if (p == PICK_ERASER) {
            Text("-", FONT_ORANGE, PICKER_X + GLYPH / 2, y + GLYPH / 2);
        } else {
            Bubble(p, PICKER_X, y);
        }
        if (p == ed.pick) {
            Corners(PICKER_X, y);
        }
    }
}

const char* HelpLine()
{
    if (ed.measuring) {
        return "MEASURING THE LEVEL    START STOPS";
    }
    if (ed.naming) {
        return "TYPE  UP DOWN RIGHT  LEFT ERASES  START OK";
    }
    if (ed.confirm == CONFIRM_SAVE) {
        return "SAVE AGAIN TO KEEP IT ALL THE SAME";
    }
    if (ed.confirm == CONFIRM_LEAVE) {
        return "NOT SAVED: START AGAIN TO LEAVE";
    }
    switch (ed.area) {
    case AREA_GRID:
        return "MOVE  FIRE PUTS  L R COLOUR  START BACK";
    case AREA_PICKER:
        return "MOVE  FIRE PICKS  L R COLOUR START BACK";
    default:
        break;
    }
    switch (ed.tool) {
    case TOOL_NAME:
        return "FIRE: TYPE THE LEVEL NAME";
    case TOOL_FIELD:
        return "FIRE: SHORT OR LONG FIELD";
    case TOOL_FILL:
        return "FIRE: FILL THE CURSOR ROW";
    case TOOL_CLEAR:
        return "FIRE TWICE: CLEAR EVERY BUBBLE";
    case TOOL_TEST:
        return "FIRE: PLAY THE LEVEL NOW";
    default:
        return "FIRE: CHECK  MEASURE  SAVE";
    }
}

void DrawPage()
{
    fill_count = 0;
    DrawField();
    DrawPicker();
    for (int t = 0; t < TOOL_COUNT; t++) {
        int lit = ed.area == AREA_TOOLS && ed.tool == t;
        Text(TOOL_WORDS[t], lit ? FONT_ROUGE : FONT_BLEU, ToolX(t), TOOLS_Y);
    }
    Text(HelpLine(), FONT_ORANGE, TEXT_X, HELP_Y);
    if (ed.area == AREA_GRID || ed.area == AREA_TOOLS) {
        Corners(CellX(ed.column, ed.row), CellY(ed.row));
    }
    if (ed.area == AREA_PICKER) {
        Corners(PICKER_X, PICKER_Y + ed.pick_slot * PICKER_STEP);
    }
    char line[TEXT_SIZE];
    std::snprintf(line, sizeof line, "NAME: %s%s", editor_level.name, ed.naming ? "-" : "");
    Text(line, ed.naming ? FONT_ROUGE : FONT_JAUNE, TEXT_X, NAME_Y);
    if (ed.measuring) {
        std::snprintf(line, sizeof line, "MEASURING... %d OF 100", meter_Percent(&job));
        Text(line, FONT_ORANGE, TEXT_X, MESSAGE_Y);
    } else {
        Text(ed.message, ed.message_colour, TEXT_X, MESSAGE_Y);
    }
}

// Nothing reacts to keys already down as the page opens: they count once released, and repeat only
// after a press on the page.
void HoldKeys()
{
    for (int key = 0; key < KEY_COUNT; key++) {
        ed.down[key] = 1;
        ed.pressed_here[key] = 0;
    }
}

void EnterPage(MenuState*)
{
    editor_Redraw();
}

// TEST plays the level at once and comes back to the editor.
void RunPage(MenuState* state, const MenuPage*)
{
    switch (editor_RunPass()) {
    case EDITOR_LEAVE:
        menu_GoToPage(state, PAGE_MY_LEVELS);
        break;
    case EDITOR_TEST:
        level_PlayOwn(&editor_level, 1);
        menu_PlayOwnLevels(state, PAGE_EDITOR);
        break;
    default:
        break;
    }
}

} // namespace

const MenuPage editor_page = {
    PAGE_EDITOR,    "LEVEL EDITOR", 0,      0, 0, {}, "BACK", 0, MENU_GO(PAGE_MY_LEVELS),
    PAGE_MY_LEVELS, EnterPage,      RunPage};

void editor_Open(const LevelFileData* level, const char* file)
{
    ed = Editor{};
    if (level != nullptr) {
        editor_level = *level;
    } else {
        leveledit_New(&editor_level, 0);
    }
    std::snprintf(ed.file, sizeof ed.file, "%s", file != nullptr ? file : "");
    ed.area = AREA_GRID;
    ed.pick = COLOUR_GREEN;
    ed.pick_slot = COLOUR_GREEN;
    HoldKeys();
    char problem[TEXT_SIZE];
    DescribeProblem(problem, sizeof problem);
    Say(FONT_ORANGE, "%s", level != nullptr ? problem : "A NEW LEVEL");
    ed.pointer_x = pointer_x;
    ed.pointer_y = pointer_y;
    std::printf("editor: open %s\n", ed.file[0] != '\0' ? ed.file : "a new level");
}

void editor_Redraw()
{
    std::printf("editor: shown\n");
    ReportCursor();
    HoldKeys();
    ed.pointer_x = pointer_x;
    ed.pointer_y = pointer_y;
}

int editor_Typing()
{
    return ed.naming;
}

int editor_RunPass()
{
    int outcome = EDITOR_STAY;
    int x = 0;
    int y = 0;
    platform_PumpEvents();
    const int fire_down = UpdateMenuCursor(&x, &y);
    const Uint8* keys = GP2X_GetKeyState(nullptr);
    const int held_arrow = keys[SDLK_UP] || keys[SDLK_DOWN] || keys[SDLK_LEFT] || keys[SDLK_RIGHT];
    if (held_arrow) {
        ed.arrow_ticks = timer_GetTicks();
    }

    const int up = Pressed(keys, KEY_UP, fire_down, 1);
    const int down = Pressed(keys, KEY_DOWN, fire_down, 1);
    const int left = Pressed(keys, KEY_LEFT, fire_down, 1);
    const int right = Pressed(keys, KEY_RIGHT, fire_down, 1);
    const int fire = Pressed(keys, KEY_FIRE, fire_down, ed.area == AREA_GRID && !ed.naming);
    const int start = Pressed(keys, KEY_START, fire_down, 0);
    const int previous = Pressed(keys, KEY_L, fire_down, 0);
    const int next = Pressed(keys, KEY_R, fire_down, 0);
    const int backspace = Pressed(keys, KEY_BACKSPACE, fire_down, 1);

    if (ed.measuring) {
        if (start) {
            ed.measuring = 0;
            Say(FONT_ORANGE, "MEASURE STOPPED: NOT SAVED");
        } else {
            Uint32 begun = timer_GetTicks();
            while (!meter_Step(&job, MEASURE_STEP_SHOTS) && timer_GetTicks() - begun < MEASURE_SLICE_MS) {
            }
            if (job.stage == METER_DONE) {
                MeasureDone();
            }
        }
    } else if (ed.naming) {
        // Space is fire too, and keyboard B presses the pad's B, which is fire: fire with Space (and
        // without B) types a space, fire otherwise (Enter, a click) ends the name.
        if (start || (fire && !keys[SDLK_SPACE])) {
            ed.naming = 0;
            std::printf("editor: name done\n");
        } else {
            TypeName(keys, up, down, left, right, backspace, fire && !keys[SDLK_b]);
        }
    } else {
        // The mouse: a pointer moved while the arrows have been left alone for a while is the mouse's
        // (the arrows move the menu's pointer too, and a loaded machine reports a warp late).
        if ((x != ed.pointer_x || y != ed.pointer_y) && !held_arrow &&
            timer_IsPast(timer_GetTicks(), ed.arrow_ticks + MOUSE_AFTER_ARROWS_MS)) {
            FollowPointer(x, y);
        }
        if (up || down || left || right) {
            MoveCursor(right - left, down - up);
            ReportCursor();
            if (ed.area == AREA_GRID) {
                pad_PlacePointer(CellX(ed.column, ed.row) + BUBBLE_SIZE / 2, CellY(ed.row) + BUBBLE_SIZE / 2);
            }
        }
        if (previous || next) {
            ed.pick = (ed.pick + (next ? 1 : PICK_COUNT - 1)) % PICK_COUNT;
            ed.pick_slot = ed.pick;
            std::printf("editor: pick %d\n", ed.pick);
        }
        if (fire) {
            sound_Play(SOUND_MENU_PRESS, 0, SOUND_CENTRE);
            if (ed.area == AREA_GRID) {
                PutCell();
            } else if (ed.area == AREA_PICKER) {
                ed.pick = ed.pick_slot;
                std::printf("editor: pick %d\n", ed.pick);
            } else {
                UseTool(ed.tool, &outcome);
            }
        }
        if (start) {
            if (ed.changed && ed.confirm != CONFIRM_LEAVE) {
                ed.confirm = CONFIRM_LEAVE;
            } else {
                outcome = EDITOR_LEAVE;
            }
        }
    }
    ed.pointer_x = pointer_x;
    ed.pointer_y = pointer_y;
    DrawPage();
    return outcome;
}
