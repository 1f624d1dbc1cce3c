// Checks every picture of the catalogue as it is loaded: a regular file, the size the game draws it at,
// and a file that ends where its format says it ends (a cut-off JPEG or PNG still decodes, with grey or
// missing rows).
#pragma once

#include <SDL.h>

constexpr int PIX_STATE_COUNT = 7; // one mascot strip for each state

// The sizes the pictures are drawn at, in logical units: the check below holds every file to them, and
// the rules and the mascot take their sizes from here.
constexpr int BUBBLE_SIZE = 32;
constexpr int BUBBLE_FRAMES = 18;        // frames of a bubble strip, one every BUBBLE_SIZE logical units
constexpr int SHORT_GRID_WIDTH = 8 * 32; // offset_court: the short field's eight cells
constexpr int LONG_GRID_WIDTH = 17 * 32; // offset_long: the long field's seventeen cells
// Frames of each state's mascot strip (pix_etat), side by side, PIX_FRAME_SIZE logical units each.
constexpr int PIX_FRAME_COUNTS[PIX_STATE_COUNT] = {10, 17, 19, 11, 11, 11, 1};
constexpr int PIX_FRAME_SIZE = 75;

// Opens a picture file for its loader without waiting on it. A name that leads to something other
// than a regular file (a FIFO, a device, a directory, or a link to one) ends the program naming the
// file and the loader_function: a FIFO would hold the open, or the first read, until some other
// program wrote to it, and the game would hang before its first picture. Returns null, with the reason
// in SDL_GetError, when the file cannot be opened at all; the loader reports that itself. The stream
// is read by the loader and then by picturecheck_CheckPicture, and closed by the caller.
SDL_RWops* picturecheck_OpenPicture(const char* file_name, const char* loader_function);

// Called by the loaders with each picture they read and the stream it came from, before any
// conversion. A picture of the wrong size, or whose file is cut short, ends the program naming the
// file, what was found and what was expected. The file's format is the one its first bytes give, as
// the decoders see it, whatever its name ends with. Pictures the game draws at whatever size they
// have, and files outside the catalogue, are checked for a cut-off end only.
void picturecheck_CheckPicture(const char* file_name, SDL_RWops* file, const SDL_Surface* picture);
// The first half of that check, on a file not decoded yet: a file cut short ends the program.
void picturecheck_CheckEnd(const char* file_name, SDL_RWops* file);
