// Shared test helpers: a headless display with the real pictures, grids written as text, and the
// controlled clock and scripted pad of the game's test seams.
#pragma once

#include <cstdint>
#include <string>

#include "board/field.h"
#include "display/display.h"

// Opens SDL with the dummy video driver, the screen, every picture and the mascot table, once per
// test program. Later calls do nothing.
void testkit_StartDisplay();

// Death tests watch the code under test in a child process: a fresh run of the test program, which
// is safe beside SDL's threads; but in the cross build the emulator cannot start a program by itself
// (no binfmt), so there the child is a plain fork. Call it before EXPECT_EXIT.
void testkit_UseDeathTestStyle();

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

// Gives every picture the rules queue (bubble sheets, launcher pointer, ceiling bars, both play-area
// backgrounds) a blank stand-in of a plausible size when it is not loaded, so that rules tests run
// without a screen and can still tell the queued pictures apart. Loaded pictures are left alone; a
// program that uses the stand-ins must not call testkit_StartDisplay afterwards. Also sets the
// pointer's rectangles and the battle's ceiling-bar records as start-up and the duel layout would.
void testkit_UseStandInPictures();

// Names a picture as the queue texts below write it: "bubble0" … "bubble8", "pointer", "ceiling",
// "ceiling_long", "background1" or "background2" (the two fields' field_background), else "picture".
std::string testkit_PictureName(const SDL_Surface* picture);

// A blit queue as text, one record per line: "<picture> <dst x>,<dst y> <w>x<h> from <src x>,<src y>".
std::string testkit_QueueText(const FillRecord* queue, int count);

// The cells of the field whose top-left corner is the destination of a queued record, in queue order,
// written "c,r" and separated by single spaces; records elsewhere are left out. With a picture given,
// only records of that picture count.
std::string testkit_QueuedCells(const PlayerField* field, const FillRecord* queue, int count,
                                const SDL_Surface* picture = nullptr);

// Puts the rules back to a known start for a headless rules test: both fields reset as a duel lays
// them out (player 1 at x 40, side 1; player 2 at x 344, side 2), stand-in pictures, empty queues and
// transparent-cell list, the given game mode and seed, frame_scale 1.0, the controlled clock at 1000 ms
// and no network traffic waiting.
void testkit_ResetRules(int mode, int32_t seed = 12345);
