// Checks every picture of the catalogue as it is loaded: the size the game draws it at, and a file that
// ends where its format says it ends (a cut-off JPEG or PNG still decodes, with grey or missing rows).
#pragma once

#include <SDL.h>

// Called by the loaders with each picture they read, before any conversion. A picture of the wrong
// size, or whose file is cut short, ends the program naming the file, what was found and what was
// expected. Pictures the game draws at whatever size they have, and files outside the catalogue, are
// checked for a cut-off end only.
void picturecheck_CheckPicture(const char* file_name, const SDL_Surface* picture);
