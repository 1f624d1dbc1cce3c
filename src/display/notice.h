// The on-screen notice: a short line ("SOUND OFF", a save that failed) shown for a moment in the menu
// and in play, in a corner where it hides nothing, and erased with the picture under it.
#pragma once

#include <SDL.h>

constexpr Uint32 NOTICE_MS = 2000;    // how long a notice stays
constexpr int NOTICE_CELLS_MAX = 9;   // small glyphs; a longer text is cut
constexpr int NOTICE_HEIGHT = 2 * 16; // a small glyph's height, logical units

// Where the notice stands: centred on x, its top at y (logical units).
constexpr int NOTICE_MENU_X = 320, NOTICE_MENU_Y = 404; // centred, a line above the bottom row
constexpr int NOTICE_SHORT_X = 96, NOTICE_SHORT_Y = 60; // solo, short field: left of it, under the score
constexpr int NOTICE_LONG_X = 336, NOTICE_LONG_Y = 2;   // solo, long field: top, between score and level
constexpr int NOTICE_DUEL_X = 368, NOTICE_DUEL_Y = 2;   // top, between the two WIN counts

// Shows a text (upper case, the font's characters) from the next notice_Draw on, in place of any other.
void notice_Show(const char* text);

// Called once a menu pass and once a battle frame, after everything else of the pass is queued, with the
// picture that lies under the notice's place: takes a notice the progress file has to give, queues the
// notice (over a patch of the background, so that it never thickens) while it lasts, and the patch alone
// once when it ends. Queues nothing when there is no notice, so screens without one stay as they were.
void notice_Draw(SDL_Surface* background, int centre_x, int y);

// 1 while a notice is on screen (for the tests).
int notice_Showing();
