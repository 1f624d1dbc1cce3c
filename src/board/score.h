// The score of CLASSIC ADVENTURE and the stars of a cleared level.
//   Each shot: 10 points a bubble popped, 20 a bubble that falls; 200 more when it removes 10 or more.
//   A cleared level: 100 points for every shot fewer than twice its par.
// Stars against par: at most par shots 3, at most 1.5 × par 2, otherwise 1. A level without a par
// line counts a par of one shot for every 4 bubbles it starts with (at least 1).
#pragma once

constexpr int SCORE_POPPED = 10;
constexpr int SCORE_FALLEN = 20;
constexpr int SCORE_BIG_SHOT = 10; // bubbles one shot removes for the bonus
constexpr int SCORE_BIG_SHOT_BONUS = 200;
constexpr int SCORE_SHOT_SAVED = 100;     // a cleared level: for every shot fewer than twice par
constexpr int SCORE_FALLBACK_BUBBLES = 4; // a level without par: one shot of par per this many bubbles
constexpr int SCORE_MAX = 99999999;       // the score stops there (eight digits)

// This run's score (since CLASSIC ADVENTURE started), this level's points and shots. Written by this
// module only.
extern int score_run;
extern int score_level;
extern int score_level_shots;

int score_ForShot(int popped, int fallen);
int score_ClearBonus(int par, int shots);
int score_Stars(int par, int shots);
int score_FallbackPar(int bubbles);

// Called by the battle loop when a solo run starts and when each of its levels starts.
void score_StartRun();
void score_StartLevel();
// Called by LandShot for each solo shot that lands, with what it popped and what fell.
void score_Landed(int popped, int fallen);
// Called once when a solo level is cleared: adds the clear bonus and returns the stars.
int score_Cleared(int par);
