// The help page: the controls of every mode, opened from the main page with H, F1 or the controller's
// Back button (the pad's SELECT, P on the keyboard).
#pragma once

#include "menu/menu.h"

extern const MenuPage help_page;

// One pass of the main page: its buttons, the hint for the help and the keys that open it.
void help_RunMainPass(MenuState* state, const MenuPage* page);
