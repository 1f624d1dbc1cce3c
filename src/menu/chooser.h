// The level chooser of CLASSIC ADVENTURE, for a player who has gone beyond level 1.
#pragma once

#include "menu/menu.h"

extern const MenuPage chooser_page;

// CLASSIC ADVENTURE on the one-player page: straight into level 1 for a new player, else the chooser.
void chooser_StartAdventure(MenuState* state);

// The highest level the chooser offers: the one reached, as far as level files exist.
int chooser_LevelsReached();
