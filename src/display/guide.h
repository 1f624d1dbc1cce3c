// The aim guide's dots on the screen: a run of one small picture, queued as two records (the patches of
// background over the previous frame's dots, among the back fills; the dots, among the fills) and drawn
// there as a run. The screen comes out as if every dot of the previous frame were patched and every dot
// of this one drawn in order; a guide that has not changed is left as it stands, mended only in the tiles
// of the screen where something has been drawn over it since.
#pragma once

#include <SDL.h>

#include "display/display.h"

constexpr int GUIDE_DOTS_MAX = 50000; // a frame's dots; guide_Add refuses more

struct GuideDot {
    Sint16 x; // logical top-left of the dot
    Sint16 y;
};

// Counted since start-up, for the tests and the benchmark: frames whose dots were all patched and drawn,
// frames whose guide was left as it stood, and frames whose guide was mended only where something had
// been drawn over it.
extern int guide_drawn_frames;
extern int guide_kept_frames;
extern int guide_mended_frames;

// Starts a frame's guide: the dots given since the last guide_Begin become the previous frame's (those
// the patches cover), and the new dots are `dot` pictures; the patches are taken from `background`, which
// stands on the screen with its top-left at the logical point (background_x, background_y).
void guide_Begin(SDL_Surface* dot, SDL_Surface* background, int background_x, int background_y);
// Appends a dot with its top-left at the logical point (x, y); false, adding nothing, when the frame
// already has GUIDE_DOTS_MAX.
bool guide_Add(int x, int y);
// Appends the n dots given, as n calls of guide_Add would; returns how many it took.
int guide_AddRun(const GuideDot* dots, int n);
// Queues the frame's two records (a duplicate of one already queued is skipped, as any record).
void guide_Queue();
// The previous frame's dots are on the screen no more (a battle starts with a screen drawn afresh):
// nothing patches them, and what is drawn is no longer watched until dots are drawn again.
void guide_Forget();

// The dots of this frame (in the order they are drawn) and those of the previous one.
int guide_DotCount();
GuideDot guide_Dot(int index);
int guide_PreviousCount();
GuideDot guide_PreviousDot(int index);

// Whether a record is one of the guide's.
bool guide_IsRecord(const FillRecord& record);
// Whether a record of the guide reaches the screen rectangle (real pixels): one of its patches or dots.
bool guide_Reaches(const FillRecord& record, const SDL_Rect& screen_rect);
// Draws a record of the guide; called by the queues' drawing.
void guide_DrawRecord(const FillRecord& record);
// Something was drawn on the screen over this rectangle (real pixels, x and y its top-left, w and h its
// size, not yet clipped); called by display_Blit for every blit to the screen.
void guide_NoteDrawn(int x, int y, int w, int h);
