// The start of every battle.
#pragma once

// Called by the battle loop at the start of every battle, on the main thread, while no receiver thread
// is alive.
void InitOneBattle();
