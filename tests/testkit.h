// Shared test helpers: a headless display with the real pictures, grids written as text, and the
// controlled clock and scripted pad of the game's test seams.
#pragma once

#include <string>

#include "board/field.h"

// Opens SDL with the dummy video driver, the screen, every picture and the mascot table, once per
// test program. Later calls do nothing.
void testkit_StartDisplay();

// Empties both blit queues.
void testkit_ClearQueues();

// Writes a grid given as text into a field, row 0 first, one line per row, in the level-file alphabet:
// '0'–'9' a cell value, '-' empty, spaces ignored (for indenting shifted rows). Cells not written
// become empty, and colour_count is recounted from the result.
void testkit_SetGrid(PlayerField* field, const char* rows);

// The field's grid in the same form: one line per row down to the last row holding a bubble, each row
// with its own cell count, shifted rows indented by one space.
std::string testkit_GridText(const PlayerField* field);

// Resets a field to a short-field layout at (field_left, 40) with an empty grid, angle 90 and the
// shot loaded, and sets column_count 8 and field_width 256.
void testkit_ResetField(PlayerField* field, int field_left);
