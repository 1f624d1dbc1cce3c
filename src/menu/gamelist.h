// The games heard on the local network, as the JOIN SERVER page lists them under the address field:
// up to four, newest first, each a name over its address, two to a row on either side of CONNECT.
// The page opens and closes the list, runs it once a pass, and asks which line the pointer is on.
#pragma once

#include <cstdint>

// Called when the page is drawn: starts listening, with an empty list.
void gamelist_Open(uint32_t now_ms);

// Called once a pass of the page, with the pointer: hears what came, redraws the lines when the list
// or the line under the pointer changed, and returns discovery_Listen's flags (DISCOVERY_GAME_FOUND
// when a game was added).
int gamelist_Pass(uint32_t now_ms, int pointer_x, int pointer_y);

// The line under the pointer (its index into discovery_games), or -1.
int gamelist_Hovered();

// Called whenever the page is left (a game chosen, another page): stops listening. Does nothing when
// the list is not open.
void gamelist_Close();
