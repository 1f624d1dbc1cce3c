// The on-screen notice: one short line for NOTICE_MS, drawn through the blit queues.
#include "display/notice.h"

#include <cstdio>

#include "base/progress.h"
#include "base/timer.h"
#include "display/display.h"
#include "display/text.h"

constexpr int NOTICE_COLOUR = FONT_JAUNE;
constexpr int SMALL_CELL = 16; // GLYPH_WIDTHS[FONT_SMALL]
static_assert(GLYPH_WIDTHS[FONT_SMALL] == SMALL_CELL && NOTICE_HEIGHT == 2 * SMALL_CELL);

static char notice_text[NOTICE_CELLS_MAX + 1];
static int notice_cells = 0;
static int notice_new = 0;    // shown since the last draw: its time starts at the next draw
static int notice_on = 0;     // on screen
static Uint32 notice_end = 0; // tick when it goes
static SDL_Rect notice_place; // where it was drawn last

void notice_Show(const char* text)
{
    std::snprintf(notice_text, sizeof notice_text, "%s", text);
    notice_new = 1;
}

static void QueuePatch(SDL_Surface* background)
{
    if (background != nullptr) {
        display_AddFill(background, &notice_place, &notice_place);
    }
}

void notice_Draw(SDL_Surface* background, int centre_x, int y)
{
    const char* from_progress = progress_TakeNotice();
    if (from_progress != nullptr) {
        notice_Show(from_progress);
    }
    const Uint32 now = timer_GetTicks();
    if (notice_new) {
        notice_new = 0;
        if (notice_on) {
            QueuePatch(background); // the old text may be longer
        }
        notice_on = 1;
        notice_end = now + NOTICE_MS;
        notice_cells = display_SetText(notice_text);
        notice_cells = notice_cells > NOTICE_CELLS_MAX ? NOTICE_CELLS_MAX : notice_cells;
    }
    if (!notice_on) {
        return;
    }
    if (timer_IsPast(now, notice_end)) {
        QueuePatch(background);
        notice_on = 0;
        return;
    }
    notice_place.x = static_cast<Sint16>(centre_x - notice_cells * SMALL_CELL / 2);
    notice_place.y = static_cast<Sint16>(y);
    notice_place.w = static_cast<Uint16>(notice_cells * SMALL_CELL);
    notice_place.h = static_cast<Uint16>(NOTICE_HEIGHT);
    QueuePatch(background);
    display_SetText(notice_text);
    display_DrawText(notice_cells, NOTICE_COLOUR, FONT_SMALL, notice_place.x, y);
}

int notice_Showing()
{
    return notice_on;
}
