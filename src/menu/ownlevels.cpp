// MY LEVELS; see ownlevels.h. Drawn whole every pass.
#include "menu/ownlevels.h"

#include <cstdio>
#include <cstring>

#include "base/platform.h"
#include "base/progress.h"
#include "base/timer.h"
#include "board/field.h"
#include "board/level.h"
#include "board/mylevels.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/text.h"
#include "input/pad.h"
#include "menu/editor.h"
#include "sound/sound.h"

namespace {

// Runs the MY LEVELS page: a scrolling list of the player's level files with their colours and
// results, a row of actions, a status line and the folder's name. ownlevels_Open rescans the
// folder and resets the one file-wide Page, keeping the chosen action and, by file name, the
// selection. ownlevels_RunPass reads the pad and pointer once a pass, turns held keys into single
// presses, moves the selection or action, acts on fire and queues the whole page again. The menu
// reaches it through ownlevels_page, whose RunPage turns each pass's outcome into a page change or
// a match. Deleting takes two presses: DELETE asks, then fire deletes and START cancels.
constexpr int GLYPH = GLYPH_WIDTHS[FONT_SMALL];
// How many small glyphs fit across the screen; Text cuts every string to this many.
constexpr int LINE_GLYPHS = LOGICAL_WIDTH / GLYPH;
constexpr int TITLE_Y = 16;
constexpr int LIST_Y = 70;
constexpr int LINE_HEIGHT = 36;
constexpr int VISIBLE_LINES = 8;
constexpr int NAME_X = 24;
constexpr int NAME_GLYPHS = 15;
constexpr int COLOURS_X = 280;
constexpr int COLOUR_STEP = 24; // the nine bubbles overlap a little
constexpr int RESULT_X = 520;   // the stars earned, or the par while none is
// The status line sits 4 pixels below the last of the visible list lines.
constexpr int STATUS_Y = LIST_Y + VISIBLE_LINES * LINE_HEIGHT + 4;
constexpr int ACTIONS_Y = 394;
constexpr int HELP_Y = 430;
constexpr int FOLDER_Y = 456;
constexpr int TEXT_SIZE = 96;
constexpr Uint32 MOUSE_AFTER_ARROWS_MS = 600;

// Order on screen, left to right; page.action indexes ACTION_WORDS, and BACK is what Act's default
// case returns.
enum Action { ACTION_NEW, ACTION_EDIT, ACTION_PLAY, ACTION_DELETE, ACTION_BACK, ACTION_COUNT };
const char* const ACTION_WORDS[ACTION_COUNT] = {"NEW", "EDIT", "PLAY", "DELETE", "BACK"};
constexpr int ACTION_X = 24;
constexpr int ACTION_GAP = 3;

// The *_down fields are Edge latches; pointer_x and pointer_y hold the pointer as it stood at the
// end of the last pass, so a difference means the mouse moved.
struct Page {
    int selected;
    int first_shown;
    int action;
    int confirm_delete;
    int fire_down, start_down, up_down, down_down, left_down, right_down;
    int pointer_x, pointer_y;
    Uint32 arrow_ticks; // when an arrow was last seen down
    char status[TEXT_SIZE];
};

Page page;

// Each word before this one takes its length plus ACTION_GAP glyphs: with glyph width g, EDIT
// starts at 24 + 6g and PLAY at 24 + 13g.
int ActionX(int action)
{
    int x = ACTION_X;
    for (int a = 0; a < action; a++) {
        x += (static_cast<int>(std::strlen(ACTION_WORDS[a])) + ACTION_GAP) * GLYPH;
    }
    return x;
}

void Text(const char* text, int colour, int size, int x, int y)
{
    // As much as a line of the screen holds.
    char line[LINE_GLYPHS + 1];
    // Longer texts are cut at LINE_GLYPHS characters, so line never overflows.
    size_t length = std::strlen(text) < static_cast<size_t>(LINE_GLYPHS) ? std::strlen(text) : LINE_GLYPHS;
    std::memcpy(line, text, length);
    line[length] = '\0';
    int count = display_SetText(line);
    display_DrawText(count, colour, size, x, y);
}

// 1 the first pass a key is seen down.
int Edge(int down, int* latch)
{
    // With the latch at 0, a key down gives 1 once; the latch then holds 1 until the key is seen
    // up.
    int pressed = down && !*latch;
    *latch = down;
    return pressed;
}

void DrawLine(int index, int y)
{
    const MyLevel& entry = mylevels[index];
    const int lit = index == page.selected;
    char name[NAME_GLYPHS + 1];
    // A broken entry or one with an empty name shows its file name; snprintf cuts either to
    // NAME_GLYPHS characters.
    std::snprintf(name, sizeof name, "%s",
                  entry.broken || entry.level.name[0] == '\0' ? entry.file : entry.level.name);
    Text(name, entry.broken ? FONT_ROUGE : (lit ? FONT_ROSE : FONT_JAUNE), FONT_SMALL, NAME_X, y + 8);
    if (lit) {
        Text(">", FONT_ROSE, FONT_SMALL, NAME_X - GLYPH, y + 8);
    }
    if (entry.broken) {
        Text("BROKEN", FONT_ROUGE, FONT_SMALL, COLOURS_X, y + 8);
        return;
    }
    // Each colour found anywhere in the cells gets one bubble; shown packs them left to right, so
    // the bubbles' places do not follow the colour numbers.
    int shown = 0;
    for (int colour = 0; colour < LEVELFILE_COLOURS; colour++) {
        int present = 0;
        for (int c = 0; c < LEVELFILE_MAX_COLUMNS && !present; c++) {
            for (int r = 0; r < LEVELFILE_ROWS && !present; r++) {
                present = entry.level.cells[c][r] == colour;
            }
        }
        if (present) {
            SDL_Rect source = {0, 0, BUBBLE_SIZE, BUBBLE_SIZE};
            SDL_Rect place = {static_cast<Sint16>(COLOURS_X + shown * COLOUR_STEP), static_cast<Sint16>(y),
                              BUBBLE_SIZE, BUBBLE_SIZE};
            display_AddFill(bubble_sheets[colour], &source, &place);
            shown++;
        }
    }
    char result[16];
    // Stars earned win over the par; with neither, the column stays empty.
    if (const ProgressBest* best = progress_Mine(entry.file); best != nullptr && best->stars > 0) {
        std::snprintf(result, sizeof result, best->stars == 1 ? "%d STAR" : "%d STARS", best->stars);
        Text(result, FONT_JAUNE, FONT_SMALL, RESULT_X, y + 8);
    } else if (entry.par > 0) {
        std::snprintf(result, sizeof result, "PAR %d", entry.par);
        Text(result, FONT_VERT, FONT_SMALL, RESULT_X, y + 8);
    }
}

void DescribeSelected()
{
    page.status[0] = '\0';
    if (mylevel_count == 0) {
        // An empty folder still gets a status line, and DrawPage reads no entry for its colour.
        std::snprintf(page.status, sizeof page.status, "NO LEVEL YET: NEW MAKES ONE");
        return;
    }
    const MyLevel& entry = mylevels[page.selected];
    if (entry.broken) {
        // The precisions keep the file name and the reason within the TEXT_SIZE buffer alongside
        // the numbers.
        std::snprintf(page.status, sizeof page.status, "%.60s", entry.why);
    } else if (const ProgressBest* best = progress_Mine(entry.file); best != nullptr && best->stars > 0) {
        std::snprintf(page.status, sizeof page.status, "%.40s  PAR %d  %d STARS", entry.file, entry.par,
                      best->stars);
    } else if (entry.par > 0) {
        std::snprintf(page.status, sizeof page.status, "%.40s  PAR %d", entry.file, entry.par);
    } else {
        std::snprintf(page.status, sizeof page.status, "%.60s", entry.file);
    }
}

void DrawPage()
{
    // Resetting fill_count drops anything queued before, so the page is queued whole each pass.
    fill_count = 0;
    display_AddFill(bg_full_menu, &full_screen_rect, &full_screen_rect);
    // Centred on the nine glyphs of the title.
    Text("MY LEVELS", FONT_ORANGE, FONT_MEDIUM, (LOGICAL_WIDTH - 9 * GLYPH_WIDTHS[FONT_MEDIUM]) / 2, TITLE_Y);
    for (int i = 0; i < VISIBLE_LINES && page.first_shown + i < mylevel_count; i++) {
        DrawLine(page.first_shown + i, LIST_Y + i * LINE_HEIGHT);
    }
    // While a deletion waits for an answer, the question replaces the status line.
    if (page.confirm_delete) {
        char text[TEXT_SIZE];
        std::snprintf(text, sizeof text, "DELETE %s: FIRE YES  START NO", mylevels[page.selected].file);
        Text(text, FONT_ROUGE, FONT_SMALL, NAME_X, STATUS_Y);
    } else {
        Text(page.status, mylevel_count > 0 && mylevels[page.selected].broken ? FONT_ROUGE : FONT_ORANGE,
             FONT_SMALL, NAME_X, STATUS_Y);
    }
    for (int a = 0; a < ACTION_COUNT; a++) {
        Text(ACTION_WORDS[a], a == page.action ? FONT_ROUGE : FONT_BLEU, FONT_SMALL, ActionX(a), ACTIONS_Y);
    }
    Text("UP DOWN: LEVEL  LEFT RIGHT: ACTION", FONT_ORANGE, FONT_SMALL, NAME_X, HELP_Y);
    char folder[TEXT_SIZE];
    const char* path = mylevels_Directory();
    size_t length = std::strlen(path);
    // The end of the folder's path, where its name is.
    std::snprintf(folder, sizeof folder, "%s",
                  length > LINE_GLYPHS - 2 ? path + length - (LINE_GLYPHS - 2) : path);
    Text(folder, FONT_BLEU, FONT_SMALL, 8, FOLDER_Y);
}

void Select(int index)
{
    if (mylevel_count == 0) {
        page.selected = 0;
        return;
    }
    page.selected = index < 0 ? 0 : (index >= mylevel_count ? mylevel_count - 1 : index);
    if (page.selected < page.first_shown) {
        page.first_shown = page.selected;
    } else if (page.selected >= page.first_shown + VISIBLE_LINES) {
        page.first_shown = page.selected - VISIBLE_LINES + 1;
    }
    DescribeSelected();
}

// Returns the pass's outcome; EDIT and PLAY need a selected entry that is not broken, and
// otherwise stay on the page.
int Act()
{
    const int have = mylevel_count > 0;
    const MyLevel* entry = have ? &mylevels[page.selected] : nullptr;
    switch (page.action) {
    case ACTION_NEW:
        editor_Open(nullptr, nullptr);
        return OWNLEVELS_EDIT;
    case ACTION_EDIT:
        if (entry == nullptr || entry->broken) {
            return OWNLEVELS_STAY;
        }
        editor_Open(&entry->level, entry->file);
        return OWNLEVELS_EDIT;
    case ACTION_PLAY:
        if (entry == nullptr || entry->broken) {
            return OWNLEVELS_STAY;
        }
        // The level is set up to be played and named by its file before RunPage starts the match.
        level_PlayOwn(&entry->level, 1);
        level_NameOwn(0, entry->file);
        std::printf("mylevels: play %s\n", entry->file);
        return OWNLEVELS_PLAY;
    case ACTION_DELETE:
        // Without any level, DELETE asks nothing.
        page.confirm_delete = have;
        return OWNLEVELS_STAY;
    default:
        return OWNLEVELS_BACK;
    }
}

// The mouse: a line or an action under the pointer is chosen.
void FollowPointer(int x, int y)
{
    // An action is chosen when the pointer is inside its word, one glyph tall.
    for (int a = 0; a < ACTION_COUNT; a++) {
        int width = static_cast<int>(std::strlen(ACTION_WORDS[a])) * GLYPH;
        if (y >= ACTIONS_Y && y < ACTIONS_Y + GLYPH && x >= ActionX(a) && x < ActionX(a) + width) {
            page.action = a;
        }
    }
    if (y >= LIST_Y && y < LIST_Y + VISIBLE_LINES * LINE_HEIGHT) {
        int line = page.first_shown + (y - LIST_Y) / LINE_HEIGHT;
        // Below the last entry nothing is chosen; the selected line is not selected again, so its
        // status is not rebuilt.
        if (line < mylevel_count && line != page.selected) {
            Select(line);
        }
    }
}

void EnterPage(MenuState*)
{
    ownlevels_Open();
}

void RunPage(MenuState* state, const MenuPage*)
{
    switch (ownlevels_RunPass()) {
    case OWNLEVELS_BACK:
        menu_GoToPage(state, PAGE_SINGLE);
        // START must be seen released before the one-player page acts on it, so the press that
        // left here does not also go back from there.
        state->start_released = 0;
        break;
    case OWNLEVELS_EDIT:
        menu_GoToPage(state, PAGE_EDITOR);
        break;
    case OWNLEVELS_PLAY:
        // The menu comes back to this page after the match.
        menu_PlayOwnLevels(state, PAGE_MY_LEVELS);
        break;
    default:
        break;
    }
}

} // namespace

// No buttons and no zone: EnterPage and RunPage do all of the page's work.
const MenuPage ownlevels_page = {PAGE_MY_LEVELS,       "MY LEVELS", 0,         0,      0, {}, "BACK", 0,
                                 MENU_GO(PAGE_SINGLE), PAGE_SINGLE, EnterPage, RunPage};

void ownlevels_Open()
{
    // The selected file's name, so that after the rescan the selection follows the file rather
    // than its old index.
    char keep[MYLEVELS_FILE_NAME_SIZE] = "";
    if (page.selected < mylevel_count) {
        std::snprintf(keep, sizeof keep, "%s", mylevels[page.selected].file);
    }
    // The chosen action survives a reopen; everything else starts from zero.
    int action = page.action;
    page = Page{};
    page.action = action;
    // Keys already down as the page opens count once released.
    page.fire_down = page.start_down = page.up_down = page.down_down = page.left_down = page.right_down = 1;
    // The pointer's place as the page opens, so an unmoved pointer does not choose a line on the
    // first pass.
    page.pointer_x = pointer_x;
    page.pointer_y = pointer_y;
    mylevels_Scan();
    std::printf("mylevels: %d files in %s\n", mylevel_count, mylevels_Directory());
    for (int i = 0; i < mylevel_count; i++) {
        const ProgressBest* best = progress_Mine(mylevels[i].file);
        if (mylevels[i].broken) {
            std::printf("mylevels: %s is broken: %s\n", mylevels[i].file, mylevels[i].why);
        } else if (best != nullptr && best->stars > 0) {
            std::printf("mylevels: %s: %d stars, best %d in %d shots\n", mylevels[i].file, best->stars,
                        best->score, best->shots);
        }
    }
    int selected = 0;
    for (int i = 0; i < mylevel_count; i++) {
        // The file's new index if it is still there; otherwise the first entry.
        selected = std::strcmp(mylevels[i].file, keep) == 0 ? i : selected;
    }
    Select(selected);
}

int ownlevels_RunPass()
{
    int x = 0;
    int y = 0;
    platform_PumpEvents();
    const int fire_down = UpdateMenuCursor(&x, &y);
    const Uint8* keys = GP2X_GetKeyState(nullptr);
    const int held_arrow = keys[SDLK_UP] || keys[SDLK_DOWN] || keys[SDLK_LEFT] || keys[SDLK_RIGHT];
    if (held_arrow) {
        // Remembered for the mouse's wait below.
        page.arrow_ticks = timer_GetTicks();
    }
    const int fire = Edge(fire_down, &page.fire_down);
    const int start = Edge(keys[SDLK_ESCAPE], &page.start_down);
    const int up = Edge(keys[SDLK_UP], &page.up_down);
    const int down = Edge(keys[SDLK_DOWN], &page.down_down);
    const int left = Edge(keys[SDLK_LEFT], &page.left_down);
    const int right = Edge(keys[SDLK_RIGHT], &page.right_down);
    int outcome = OWNLEVELS_STAY;

    // While a deletion is asked, only fire and START count; arrows and the mouse do nothing.
    if (page.confirm_delete) {
        if (fire) {
            sound_Play(SOUND_MENU_PRESS, 0, SOUND_CENTRE);
            mylevels_Delete(mylevels[page.selected].file);
            int selected = page.selected;
            // The rescan drops the deleted file; selecting the same index, clamped by Select, puts
            // the next file under the cursor.
            ownlevels_Open();
            Select(selected);
        } else if (start) {
            page.confirm_delete = 0;
        }
    } else {
        // The arrows move the menu's pointer too, and a loaded machine reports a warp late: the mouse
        // counts once the arrows have been left alone for a while.
        if ((x != page.pointer_x || y != page.pointer_y) && !held_arrow &&
            timer_IsPast(timer_GetTicks(), page.arrow_ticks + MOUSE_AFTER_ARROWS_MS)) {
            FollowPointer(x, y);
        }
        if (up || down) {
            // UP and DOWN pressed in the same pass cancel each other.
            Select(page.selected + down - up);
        }
        if (left || right) {
            // Adding ACTION_COUNT - 1 steps left with wrap-around: from NEW (0), left gives (0 +
            // 4) % 5 = BACK.
            page.action = (page.action + (right ? 1 : ACTION_COUNT - 1)) % ACTION_COUNT;
            std::printf("mylevels: action %s\n", ACTION_WORDS[page.action]);
        }
        if (fire) {
            sound_Play(SOUND_MENU_PRESS, 0, SOUND_CENTRE);
            // Fire wins over START in the same pass.
            outcome = Act();
        } else if (start) {
            outcome = OWNLEVELS_BACK;
        }
        if (outcome == OWNLEVELS_BACK) {
            std::printf("mylevels: back\n");
        }
    }
    // The pointer's place at the end of this pass is what the next pass compares against.
    page.pointer_x = pointer_x;
    page.pointer_y = pointer_y;
    // The page is queued again even when the outcome leaves it.
    DrawPage();
    return outcome;
}
