// CLASSIC ADVENTURE's score beside the field, the results of a cleared level (score, shots against
// par, stars, the best so far) and the high-score entry a lost run may earn.
#pragma once

// Where the score stands: the label at the top left, the number's units digit further right.
constexpr int SOLO_SCORE_LABEL_X = 8;
constexpr int SOLO_SCORE_UNITS_X = 216; // eight digits end here
constexpr int SOLO_SCORE_Y = 2;

// Called by the battle loop: when a run starts, when each of its levels starts (after the field is
// laid out), and every frame of a solo level (first: the battle's first frame, which draws the label).
void solo_StartRun();
void solo_StartLevel();
void solo_DrawScore(int first);
// Called every frame of a cleared level's end: the first call counts the clear and keeps the best;
// every call queues the results under ROUND CLEAR!.
void solo_QueueClearResults();
// Called after GAME OVER: 1 when the run's score enters the high-score table (the menu then asks for
// the letters).
int solo_RunEntersTable();
