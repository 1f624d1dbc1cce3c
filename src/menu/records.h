// The high-score table of CLASSIC ADVENTURE, the entry of three letters for a run that enters it, the
// HIGH SCORES element of the one-player page, and the records against the CPU on its page.
#pragma once

#include "menu/menu.h"

extern const MenuPage records_table_page;
extern const MenuPage records_entry_page;

// One pass of the one-player page (its buttons, and HIGH SCORES under CLASSIC ADVENTURE) and of the
// PLAYER VS CPU page (its buttons, and the wins and losses under each strength).
void records_RunSinglePass(MenuState* state, const MenuPage* page);
void records_RunVsCpuPass(MenuState* state, const MenuPage* page);

// Called by the battle loop after GAME OVER when the run's score enters the table: the menu opens on
// the letters entry.
void records_StartEntry(int score, int level);
