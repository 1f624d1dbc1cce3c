// MY LEVELS, from the SINGLE PLAYER page: the player's own levels listed (name, colours, par, or what
// is wrong with a broken file), and NEW, EDIT, PLAY and DELETE (asked twice).
#pragma once

#include "menu/menu.h"

extern const MenuPage ownlevels_page;

enum OwnLevelsOutcome {
    OWNLEVELS_STAY,
    OWNLEVELS_BACK, // to SINGLE PLAYER
    OWNLEVELS_EDIT, // the editor, opened with NEW or EDIT
    OWNLEVELS_PLAY  // the chosen level is in level_own: play it, then come back
};

// Called as the page opens, and when it is shown again after a level was played or edited: the folder
// is read afresh, so a file dropped into it meanwhile appears.
void ownlevels_Open();

// One pass of the page: reads the pad, acts, and queues the whole page.
int ownlevels_RunPass();
