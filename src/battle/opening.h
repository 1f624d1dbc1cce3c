// The opening of every two-player battle: the same four random rows on both fields.
#pragma once

constexpr int OPENING_ROWS = 4;

// In a network battle a link that fails stops the dealing, closes the connection and clears network_ok.
void InitDuelOpening();

// 1 when the player gave the network match up with START while the opening was being exchanged.
extern int opening_left_by_player;
