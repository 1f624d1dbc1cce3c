// The opening of every two-player battle: the same four random rows on both fields.
#pragma once

constexpr int OPENING_ROWS = 4;

void InitDuelOpening();
