// The level editor's page: the field drawn as in play, a cursor moved cell by cell (pad, arrows,
// mouse), the colour picker, the tools (name, field, fill a row, clear all, test, save), the checks
// and the measure, a slice a frame, before a level is saved into the player's folder.
#pragma once

#include "board/levelfile.h"
#include "board/mylevels.h"
#include "menu/menu.h"

extern const MenuPage editor_page;

enum EditorOutcome {
    EDITOR_STAY,  // the page goes on
    EDITOR_LEAVE, // back to MY LEVELS
    EDITOR_TEST   // play editor_level at once, then come back
};

extern LevelFileData editor_level; // the level being made; kept while a test plays it

// Called by MY LEVELS: NEW (level null: an empty short field) or EDIT (the level read from `file`).
void editor_Open(const LevelFileData* level, const char* file);

// Called by the menu once per pass while the editor's page is shown: reads the pad, acts, and queues
// the whole page. The measure runs here too, within a few milliseconds a pass.
int editor_RunPass();

// Called when the page is shown again (after a test): everything is drawn afresh.
void editor_Redraw();

// 1 while the level's name is being typed: the letter keys then type, and M is a letter, not the
// sound switch.
int editor_Typing();
