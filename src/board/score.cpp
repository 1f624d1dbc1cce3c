// The score of CLASSIC ADVENTURE and the stars of a cleared level.
#include "board/score.h"

// Keeps a run total and a level total, adds each landed shot's points and the clear bonus to both,
// capped at SCORE_MAX, and grades a cleared level against par. score_StartRun clears both totals,
// score_StartLevel only the level's, and score_Cleared uses the shots score_Landed counted.
int score_run = 0;
int score_level = 0;
int score_level_shots = 0;

static int Add(int score, int points)
{
    // Tests against SCORE_MAX - score so a sum past the cap is never formed and cannot overflow.
    return points > SCORE_MAX - score ? SCORE_MAX : score + points;
}

int score_ForShot(int popped, int fallen)
{
    const int points = SCORE_POPPED * popped + SCORE_FALLEN * fallen;
    // Example: 4 popped and 6 fallen give 40 + 120 = 160, and 10 bubbles add 200, so 360.
    return popped + fallen >= SCORE_BIG_SHOT ? points + SCORE_BIG_SHOT_BONUS : points;
}

int score_ClearBonus(int par, int shots)
{
    // Example: par 5 in 7 shots saves 3, so 300.
    const int saved = 2 * par - shots;
    return saved > 0 ? SCORE_SHOT_SAVED * saved : 0;
}

int score_Stars(int par, int shots)
{
    if (shots <= par) {
        return 3;
    }
    // Example: with par 4, 6 shots give 12 <= 12 and 2 stars; 7 shots give 1.
    return 2 * shots <= 3 * par ? 2 : 1;
}

int score_FallbackPar(int bubbles)
{
    // Rounds up: 9 bubbles give 3; 0 bubbles give 0, raised to 1.
    const int par = (bubbles + SCORE_FALLBACK_BUBBLES - 1) / SCORE_FALLBACK_BUBBLES;
    return par < 1 ? 1 : par;
}

void score_StartRun()
{
    score_run = 0;
    score_StartLevel();
}

void score_StartLevel()
{
    score_level = 0;
    score_level_shots = 0;
}

void score_Landed(int popped, int fallen)
{
    const int points = score_ForShot(popped, fallen);
    score_level_shots++;
    score_level = Add(score_level, points);
    score_run = Add(score_run, points);
}

int score_Cleared(int par)
{
    const int bonus = score_ClearBonus(par, score_level_shots);
    score_level = Add(score_level, bonus);
    score_run = Add(score_run, bonus);
    return score_Stars(par, score_level_shots);
}
