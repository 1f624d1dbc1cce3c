// The high-score table, the entry of three letters with the pad or the keyboard's arrows, HIGH SCORES
// on the one-player page and the records against the CPU on its page.
#include "menu/records.h"

#include <cstdio>
#include <cstring>

#include "base/platform.h"
#include "base/progress.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/text.h"
#include "input/pad.h"
#include "sound/music.h"
#include "sound/sound.h"

namespace {

constexpr int TABLE_TITLE_X = 144; // "HIGH SCORES", 11 medium glyphs, centred
constexpr int TABLE_Y = 90;        // the first row
constexpr int TABLE_ROW = 32;
constexpr int TEXT_SIZE = 48;
constexpr int ENTRY_TITLE_X = 112; // "NEW HIGH SCORE", 14 medium glyphs
constexpr int ENTRY_SCORE_Y = 120;
constexpr int ENTRY_LETTERS_Y = 210;
constexpr int ENTRY_HELP_Y = 330;
constexpr int LETTER_CELL = GLYPH_WIDTHS[FONT_LARGE];
constexpr int LETTERS_X = (LOGICAL_WIDTH - PROGRESS_LETTERS * LETTER_CELL) / 2;
// HIGH SCORES on the one-player page: small text at the bottom left, beside the X, clickable.
constexpr int HIGH_LINK_X = 60, HIGH_LINK_Y = 444;
constexpr const char* HIGH_LINK_TEXT = "HIGH SCORES";
constexpr int HIGH_LINK_WIDTH = 11 * GLYPH_WIDTHS[FONT_SMALL];
constexpr int HIGH_LINK_HEIGHT = 2 * GLYPH_WIDTHS[FONT_SMALL];
// The records on the PLAYER VS CPU page: over each strength's button.
constexpr int RECORD_Y = 124; // above the buttons: the band under them stays bare
constexpr int BUTTON_WIDTH = 150;

enum {
    KEY_UP_BIT = 1,
    KEY_DOWN_BIT = 2,
    KEY_LEFT_BIT = 4,
    KEY_RIGHT_BIT = 8,
    KEY_FIRE_BIT = 16,
    KEY_START_BIT = 32
};

int entry_score = 0;
int entry_level = 1;
int after_run = 0; // the pages show what a run just entered: the jingle plays over them

// The keys of this pass that went down since the last, one bit each.
int PressedKeys(MenuState* state, const Uint8* keys, int fire)
{
    const int down = (keys[SDLK_UP] ? KEY_UP_BIT : 0) | (keys[SDLK_DOWN] ? KEY_DOWN_BIT : 0) |
                     (keys[SDLK_LEFT] ? KEY_LEFT_BIT : 0) | (keys[SDLK_RIGHT] ? KEY_RIGHT_BIT : 0) |
                     (fire ? KEY_FIRE_BIT : 0) | (keys[SDLK_ESCAPE] ? KEY_START_BIT : 0);
    const int pressed = down & ~state->keys_seen;
    state->keys_seen = down;
    return pressed;
}

// ---- the table ----

void EnterTable(MenuState* state)
{
    // After a run the jingle goes on from the letters; opened from the one-player page the table is
    // one more page of the menu, and the menu's theme goes on.
    music_Play(after_run ? MUSIC_JINGLE : MUSIC_MENU);
    state->keys_seen = ~0; // what is held when the page opens does nothing
}

void DrawTable(const MenuState* state)
{
    if (progress.high_count == 0) {
        menu_DrawCentred("NO HIGH SCORES YET", FONT_ORANGE, FONT_SMALL, TABLE_Y + 4 * TABLE_ROW);
    }
    for (int i = 0; i < progress.high_count; i++) {
        const ProgressHigh& h = progress.highs[i];
        char line[TEXT_SIZE];
        std::snprintf(line, sizeof line, "%2d %s %8d  L%-4d %s", i + 1, h.letters, h.score, h.level, h.date);
        const int colour = i == state->highlighted_row ? FONT_ROSE : (i == 0 ? FONT_JAUNE : FONT_ORANGE);
        menu_DrawCentred(line, colour, FONT_SMALL, TABLE_Y + i * TABLE_ROW);
    }
}

void RunTablePass(MenuState* state, const MenuPage* page)
{
    const int redraw = !state->menu_deja_affiche;
    menu_RunButtonPass(state, page);
    if (redraw && state->menu_deja_affiche && menu_page == page->page) {
        DrawTable(state);
    }
}

// ---- the letters ----

void EnterEntry(MenuState* state)
{
    std::snprintf(state->letters, sizeof state->letters, "AAA");
    state->letter_at = 0;
    state->keys_seen = ~0;
    music_Play(MUSIC_JINGLE);
}

void DrawLetters(const MenuState* state)
{
    SDL_Rect area = {static_cast<Sint16>(LETTERS_X), static_cast<Sint16>(ENTRY_LETTERS_Y),
                     static_cast<Uint16>(PROGRESS_LETTERS * LETTER_CELL),
                     static_cast<Uint16>(2 * LETTER_CELL)};
    display_AddFill(bg_full_menu, &area, &area);
    for (int i = 0; i < PROGRESS_LETTERS; i++) {
        const char letter[2] = {state->letters[i], '\0'};
        const int count = display_SetText(letter);
        display_DrawText(count, i == state->letter_at ? FONT_ROSE : FONT_BLEU, FONT_LARGE,
                         LETTERS_X + i * LETTER_CELL, ENTRY_LETTERS_Y);
    }
}

void DrawEntryPage(MenuState* state, const MenuPage* page)
{
    menu_QueueFullScreen(bg_full_menu);
    state->menu_deja_affiche = 1;
    menu_StartTitle(state, page);
    char line[TEXT_SIZE];
    std::snprintf(line, sizeof line, "SCORE %d   LEVEL %d", entry_score, entry_level);
    menu_DrawCentred(line, FONT_JAUNE, FONT_SMALL, ENTRY_SCORE_Y);
    menu_DrawCentred("UP/DOWN: LETTER   LEFT/RIGHT: MOVE", FONT_ORANGE, FONT_SMALL, ENTRY_HELP_Y);
    menu_DrawCentred("FIRE: NEXT LETTER, THEN KEEP", FONT_ORANGE, FONT_SMALL, ENTRY_HELP_Y + TABLE_ROW);
    menu_DrawProductLine();
    DrawLetters(state);
}

void KeepEntry(MenuState* state)
{
    state->highlighted_row = progress_NoteHigh(entry_score, entry_level, state->letters);
    sound_Play(SOUND_MENU_PRESS, 0, SOUND_CENTRE);
    menu_GoToPage(state, PAGE_HIGH_SCORES);
}

void RunEntryPass(MenuState* state, const MenuPage* page)
{
    int x = 0;
    int y = 0;
    platform_PumpEvents();
    UpdateMenuCursor(&x, &y);
    const Uint8* keys = GP2X_GetKeyState(nullptr);
    const int pressed = PressedKeys(state, keys, UpdateMenuCursor(nullptr, nullptr));
    display_ClearQueues();
    if (!state->menu_deja_affiche) {
        DrawEntryPage(state, page);
    }
    display_DrawWaveText(state->title_length, FONT_MEDIUM, page->title_x, bg_full_menu);
    char& letter = state->letters[state->letter_at];
    const int before_at = state->letter_at;
    const char before = letter;
    if (pressed & KEY_UP_BIT) {
        letter = letter == 'Z' ? 'A' : static_cast<char>(letter + 1);
    }
    if (pressed & KEY_DOWN_BIT) {
        letter = letter == 'A' ? 'Z' : static_cast<char>(letter - 1);
    }
    if ((pressed & KEY_LEFT_BIT) && state->letter_at > 0) {
        state->letter_at--;
    }
    if ((pressed & KEY_RIGHT_BIT) && state->letter_at < PROGRESS_LETTERS - 1) {
        state->letter_at++;
    }
    // Fire takes the letter and goes on; on the last one, or with START, the letters are kept: a score
    // that entered the table is never lost.
    if ((pressed & KEY_START_BIT) || ((pressed & KEY_FIRE_BIT) && state->letter_at == PROGRESS_LETTERS - 1)) {
        KeepEntry(state);
        return;
    }
    if (pressed & KEY_FIRE_BIT) {
        state->letter_at++;
    }
    if (before != letter || before_at != state->letter_at) {
        sound_Play(SOUND_MENU_MOVE, 0, SOUND_CENTRE);
        DrawLetters(state);
    }
}

// ---- the one-player and PLAYER VS CPU pages ----

void DrawHighLink(int lit)
{
    SDL_Rect area = {static_cast<Sint16>(HIGH_LINK_X), static_cast<Sint16>(HIGH_LINK_Y),
                     static_cast<Uint16>(HIGH_LINK_WIDTH), static_cast<Uint16>(HIGH_LINK_HEIGHT)};
    display_AddFill(bg_full_menu, &area, &area);
    menu_DrawLabel(HIGH_LINK_TEXT, lit ? FONT_ROSE : FONT_CYAN, FONT_SMALL, HIGH_LINK_X, HIGH_LINK_Y);
}

void DrawRecords()
{
    for (int i = 0; i < PROGRESS_CPU_STRENGTHS; i++) {
        const ProgressRecord& r = progress.records[i];
        char line[TEXT_SIZE];
        std::snprintf(line, sizeof line, "W %d L %d", r.wins, r.losses);
        const int count = display_SetText(line);
        const int centre = 50 + i * 195 + BUTTON_WIDTH / 2;
        display_DrawText(count, FONT_JAUNE, FONT_SMALL, centre - count * GLYPH_WIDTHS[FONT_SMALL] / 2,
                         RECORD_Y);
    }
}

} // namespace

const MenuPage records_table_page = {
    PAGE_HIGH_SCORES, "HIGH SCORES", TABLE_TITLE_X,        MENU_BUTTON_ZONE, 0,          {},
    "BACK",           300,           MENU_GO(PAGE_SINGLE), PAGE_SINGLE,      EnterTable, RunTablePass};
const MenuPage records_entry_page = {PAGE_NEW_HIGH,
                                     "NEW HIGH SCORE",
                                     ENTRY_TITLE_X,
                                     MENU_BUTTON_ZONE,
                                     0,
                                     {},
                                     "",
                                     0,
                                     MENU_GO(PAGE_HIGH_SCORES),
                                     PAGE_HIGH_SCORES,
                                     EnterEntry,
                                     RunEntryPass};

void records_StartEntry(int score, int level)
{
    entry_score = score;
    entry_level = level;
    after_run = 1;
    menu_SetPage(PAGE_NEW_HIGH);
}

int records_RunHighLink(MenuState* state, int redraw, int fire_ready)
{
    const int x = pointer_x;
    const int y = pointer_y;
    const int hovered = x >= HIGH_LINK_X && x < HIGH_LINK_X + HIGH_LINK_WIDTH && y >= HIGH_LINK_Y - 8 &&
                        y < HIGH_LINK_Y + HIGH_LINK_HEIGHT + 8;
    if (redraw || hovered != state->extra_hovered) {
        if (hovered && !redraw) {
            sound_Play(SOUND_MENU_MOVE, 0, SOUND_CENTRE);
        }
        DrawHighLink(hovered);
        state->extra_hovered = hovered;
    }
    if (hovered && fire_ready && UpdateMenuCursor(nullptr, nullptr)) {
        sound_Play(SOUND_MENU_PRESS, 0, SOUND_CENTRE);
        state->highlighted_row = -1;
        state->extra_hovered = 0;
        after_run = 0;
        menu_GoToPage(state, PAGE_HIGH_SCORES);
        return 1;
    }
    return 0;
}

void records_RunVsCpuPass(MenuState* state, const MenuPage* page)
{
    const int redraw = !state->menu_deja_affiche;
    menu_RunButtonPass(state, page);
    if (redraw && state->menu_deja_affiche && menu_page == page->page) {
        DrawRecords();
    }
}
