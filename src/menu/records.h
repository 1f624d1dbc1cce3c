// The high-score table of CLASSIC ADVENTURE, the entry of three letters for a run that enters it, the
// HIGH SCORES element of the one-player page, and the records against the CPU on its page.
#pragma once

#include "menu/menu.h"

extern const MenuPage records_table_page;
extern const MenuPage records_entry_page;

// HIGH SCORES at the bottom left of the one-player page, after its buttons' pass: drawn on a new page
// (REDRAW) and lit under the pointer; fire on it, ready since before the pass (FIRE_READY), opens the
// table and returns 1.
int records_RunHighLink(MenuState* state, int redraw, int fire_ready);

// One pass of the PLAYER VS CPU page (its buttons, and the wins and losses over each strength).
void records_RunVsCpuPass(MenuState* state, const MenuPage* page);

// Called by the battle loop after GAME OVER when the run's score enters the table: the menu opens on
// the letters entry.
void records_StartEntry(int score, int level);
