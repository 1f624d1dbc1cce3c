// The level chooser: ← → pick any level reached, its number, name and world shown, fire plays it,
// START or the X go back to the one-player page.
#include "menu/chooser.h"

#include <cstdio>
#include <cstring>

#include "base/platform.h"
#include "base/progress.h"
#include "base/timer.h"
#include "board/level.h"
#include "board/levelfile.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/text.h"
#include "input/pad.h"

namespace {

constexpr int LEVELS_TITLE_X = 96;                            // "CHOOSE A LEVEL", 14 medium glyphs, centred
constexpr int LEVELS_PICTURE_X = 245, LEVELS_PICTURE_Y = 100; // CLASSIC ADVENTURE's button, lit
constexpr int LEVELS_NUMBER_Y = 262;                          // "LEVEL 12", medium
constexpr int LEVELS_NAME_Y = 330;                            // the level's name, small
constexpr int LEVELS_NAME_GLYPHS_MAX = LOGICAL_WIDTH / GLYPH_WIDTHS[FONT_SMALL]; // across the screen
static_assert(LEVELS_NAME_GLYPHS_MAX < LEVELFILE_NAME_SIZE);
constexpr int LEVELS_HELP_Y = 366; // the keys, small, above the X's hint
constexpr int LEVELS_TEXT_SIZE = 40;
constexpr Uint32 LEVELS_REPEAT_DELAY_MS = 400; // a held arrow steps again after this
constexpr Uint32 LEVELS_REPEAT_MS = 50;        // and then this often
// Under the chosen level's world, left of CLASSIC ADVENTURE's picture: its stars and best; under the
// world's scene on the right, the stars earned on the whole set. Both stop above the level's number.
constexpr int LEVELS_BEST_CENTRE = LEVELS_PICTURE_X / 2, LEVELS_BEST_Y = 198, LEVELS_BEST_LINE = 32;
constexpr int LEVELS_TOTAL_CENTRE = 514, LEVELS_TOTAL_Y = 232;

void DrawCentredAt(const char* text, int colour, int centre, int y)
{
    const int width = static_cast<int>(std::strlen(text)) * GLYPH_WIDTHS[FONT_SMALL];
    menu_DrawLabel(text, colour, FONT_SMALL, centre - width / 2, y);
}

// Stars and best score of the chosen level, over what was there before.
void DrawChosenBest(const MenuState* state)
{
    SDL_Rect side = {0, static_cast<Sint16>(LEVELS_BEST_Y), static_cast<Uint16>(LEVELS_PICTURE_X),
                     static_cast<Uint16>(LEVELS_NUMBER_Y - LEVELS_BEST_Y)};
    display_AddFill(bg_full_menu, &side, &side);
    const ProgressBest* best = progress_Best(state->chosen_level);
    char text[LEVELS_TEXT_SIZE];
    if (best == nullptr || best->stars == 0) {
        DrawCentredAt("NOT CLEARED", FONT_ORANGE, LEVELS_BEST_CENTRE, LEVELS_BEST_Y);
        return;
    }
    std::snprintf(text, sizeof text, best->stars == 1 ? "%d STAR" : "%d STARS", best->stars);
    DrawCentredAt(text, FONT_JAUNE, LEVELS_BEST_CENTRE, LEVELS_BEST_Y);
    std::snprintf(text, sizeof text, "BEST %d", best->score);
    DrawCentredAt(text, FONT_ORANGE, LEVELS_BEST_CENTRE, LEVELS_BEST_Y + LEVELS_BEST_LINE);
}

// The stars earned on every level of the set, against the most there are.
void DrawTotalStars()
{
    const int count = level_CountLevels();
    int stars = 0;
    for (int level = 1; level <= count; level++) {
        const ProgressBest* best = progress_Best(level);
        stars += best != nullptr ? best->stars : 0;
    }
    char text[LEVELS_TEXT_SIZE];
    std::snprintf(text, sizeof text, "STARS %d OF %d", stars, 3 * count);
    DrawCentredAt(text, FONT_JAUNE, LEVELS_TOTAL_CENTRE, LEVELS_TOTAL_Y);
}

// The chosen level's world: "WORLD 2" and its name left of the button, a piece of its scene in a frame
// right of it. The frame is cut from the edges of the solo play area's panel.
constexpr int WORLD_COLUMN_CENTRE = LEVELS_PICTURE_X / 2;
constexpr int WORLD_NUMBER_Y = 124, WORLD_NAME_Y = 164; // small
constexpr int WORLD_TEXT_HEIGHT = WORLD_NAME_Y + 2 * GLYPH_WIDTHS[FONT_SMALL] - WORLD_NUMBER_Y;
constexpr int PREVIEW_X = 424, PREVIEW_Y = 108, PREVIEW_W = 180, PREVIEW_H = 120;
constexpr int FRAME = 4; // the panel's bevelled border, two pixels
constexpr int PANEL_H = 440;
// The piece of each world's scene shown, beside where the field stands in play.
constexpr int WORLD_PREVIEW_SOURCE[][2] = {{460, 200}, {460, 340}, {0, 340}, {460, 340}, {460, 340},
                                           {0, 80},    {0, 200},   {0, 80},  {0, 200},   {0, 80}};
static_assert(sizeof WORLD_PREVIEW_SOURCE / sizeof WORLD_PREVIEW_SOURCE[0] == LEVEL_WORLD_COUNT);

SDL_Surface* WorldScene(int world)
{
    return world == 0 ? bg_plage_1j : chargement_WorldScene(world);
}

void QueuePiece(SDL_Surface* picture, int source_x, int source_y, int x, int y, int width, int height)
{
    SDL_Rect source = {static_cast<Sint16>(source_x), static_cast<Sint16>(source_y),
                       static_cast<Uint16>(width), static_cast<Uint16>(height)};
    SDL_Rect destination = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(width),
                            static_cast<Uint16>(height)};
    display_AddFill(picture, &source, &destination);
}

void DrawChosenWorld(int level)
{
    const int world = level_WorldOf(level);
    QueuePiece(bg_full_menu, 0, WORLD_NUMBER_Y, 0, WORLD_NUMBER_Y, LEVELS_PICTURE_X, WORLD_TEXT_HEIGHT);
    char text[LEVELS_TEXT_SIZE];
    std::snprintf(text, sizeof text, "WORLD %d", world + 1);
    const int width = GLYPH_WIDTHS[FONT_SMALL];
    menu_DrawLabel(text, FONT_CYAN, FONT_SMALL,
                   WORLD_COLUMN_CENTRE - static_cast<int>(std::strlen(text)) * width / 2, WORLD_NUMBER_Y);
    const char* name = level_WorldName(world);
    menu_DrawLabel(name, FONT_JAUNE, FONT_SMALL,
                   WORLD_COLUMN_CENTRE - static_cast<int>(std::strlen(name)) * width / 2, WORLD_NAME_Y);

    SDL_Surface* panel = bg_playable_1p_court;
    const int outer_w = PREVIEW_W + 2 * FRAME, outer_h = PREVIEW_H + 2 * FRAME;
    const int left = PREVIEW_X - FRAME, top = PREVIEW_Y - FRAME;
    QueuePiece(WorldScene(world), WORLD_PREVIEW_SOURCE[world][0], WORLD_PREVIEW_SOURCE[world][1], PREVIEW_X,
               PREVIEW_Y, PREVIEW_W, PREVIEW_H);
    QueuePiece(panel, 0, 0, left, top, FRAME, outer_h);
    QueuePiece(panel, 2 * panel->w - FRAME, 0, left + outer_w - FRAME, top, FRAME, outer_h);
    QueuePiece(panel, 0, 0, left, top, outer_w, FRAME);
    QueuePiece(panel, 0, PANEL_H - FRAME, left, top + outer_h - FRAME, outer_w, FRAME);
}

// The chosen level and its name, over what was there before.
void DrawChosenLevel(const MenuState* state)
{
    SDL_Rect lines = {0, static_cast<Sint16>(LEVELS_NUMBER_Y), LOGICAL_WIDTH,
                      static_cast<Uint16>(LEVELS_NAME_Y + 2 * GLYPH_WIDTHS[FONT_SMALL] - LEVELS_NUMBER_Y)};
    display_AddFill(bg_full_menu, &lines, &lines);
    char text[LEVELS_TEXT_SIZE];
    std::snprintf(text, sizeof text, "LEVEL %d", state->chosen_level);
    menu_DrawCentred(text, FONT_ORANGE, FONT_MEDIUM, LEVELS_NUMBER_Y);
    char name[LEVELFILE_NAME_SIZE];
    if (level_ReadName(state->chosen_level, name, sizeof name) && name[0] != '\0') {
        name[LEVELS_NAME_GLYPHS_MAX] = '\0'; // as much as the screen's width holds
        menu_DrawCentred(name, FONT_JAUNE, FONT_SMALL, LEVELS_NAME_Y);
    }
    DrawChosenBest(state);
    DrawChosenWorld(state->chosen_level);
}

// What the chooser adds to a page's background, title, X and product line.
void DrawLevelPage(const MenuState* state)
{
    menu_QueueButton(btn_seul_on, LEVELS_PICTURE_X, LEVELS_PICTURE_Y);
    char help[LEVELS_TEXT_SIZE];
    std::snprintf(help, sizeof help, "LEFT/RIGHT: 1 TO %d   FIRE: PLAY", state->levels_reached);
    menu_DrawCentred(help, FONT_ORANGE, FONT_SMALL, LEVELS_HELP_Y);
    DrawTotalStars();
    DrawChosenLevel(state);
}

// Left and right step through the levels reached, once per press and then repeatedly while held.
void StepChosenLevel(MenuState* state, const Uint8* keys)
{
    const int direction = keys[SDLK_RIGHT] ? 1 : (keys[SDLK_LEFT] ? -1 : 0);
    const Uint32 now = timer_GetTicks();
    int step = 0;
    if (direction != state->turn_key) {
        state->turn_key = direction;
        state->turn_next_ms = now + LEVELS_REPEAT_DELAY_MS;
        step = direction;
    } else if (direction != 0 && timer_IsPast(now, state->turn_next_ms)) {
        state->turn_next_ms = now + LEVELS_REPEAT_MS;
        step = direction;
    }
    const int chosen = state->chosen_level + step;
    if (step != 0 && chosen >= 1 && chosen <= state->levels_reached) {
        state->chosen_level = chosen;
        DrawChosenLevel(state);
    }
}

// Every entry starts at the level reached: from the one-player page, and when the menu comes back
// after a level was left part-way.
void Enter(MenuState* state)
{
    state->levels_reached = chooser_LevelsReached();
    state->chosen_level = state->levels_reached;
    state->turn_key = 0;
    state->turn_next_ms = 0;
}

// One pass: START or the X go back, fire plays the chosen level.
void RunPass(MenuState* state, const MenuPage* page)
{
    int x = 0;
    int y = 0;
    platform_PumpEvents();
    UpdateMenuCursor(&x, &y);
    const Uint8* keys = GP2X_GetKeyState(nullptr);
    if (!keys[SDLK_ESCAPE]) {
        state->start_released = 1;
    } else if (state->start_released) {
        menu_GoToPage(state, page->start_parent);
        state->start_released = 0;
        return;
    }
    const int fire = UpdateMenuCursor(nullptr, nullptr);
    if (!fire) {
        state->fire_released = 1;
    }

    display_ClearQueues();
    if (!state->menu_deja_affiche) {
        menu_DrawPage(state, page);
        DrawLevelPage(state);
    }
    display_DrawWaveText(state->title_length, FONT_MEDIUM, page->title_x, bg_full_menu);
    StepChosenLevel(state, keys);
    menu_ComputeHover(state, page, x, y);
    menu_UpdateHighlights(state, page);

    if (fire && state->fire_released) {
        if (state->hovered[MENU_X_ELEMENT]) {
            menu_Activate(state, page->x_action);
        } else {
            menu_ChooseAdventure(state, state->chosen_level);
        }
    }
}

} // namespace

const MenuPage chooser_page = {
    PAGE_LEVELS,          "CHOOSE A LEVEL", LEVELS_TITLE_X, MENU_BUTTON_ZONE, 0, {}, "BACK", 300,
    MENU_GO(PAGE_SINGLE), PAGE_SINGLE,      Enter,          RunPass};

int chooser_LevelsReached()
{
    const int count = level_CountLevels();
    return progress.highest_level < count ? progress.highest_level : count;
}

void chooser_StartAdventure(MenuState* state)
{
    if (chooser_LevelsReached() > 1) {
        menu_GoToPage(state, PAGE_LEVELS);
        return;
    }
    menu_ChooseAdventure(state, 1);
}
