// CLASSIC ADVENTURE's score beside the field and the results of a cleared level.
#include "battle/solo.h"

#include <cstdio>

#include "base/progress.h"
#include "board/field.h"
#include "board/level.h"
#include "board/score.h"
#include "display/display.h"
#include "display/text.h"

constexpr int SCORE_COLOUR = FONT_JAUNE;
constexpr int RESULTS_Y = 290; // the first line of the results, under CLEAR!
constexpr int RESULTS_LINE = 36;
constexpr int RESULTS_TEXT_SIZE = 40;

static int shown_score = 0; // what the number on screen says
static int level_counted;   // the clear of this level has been counted
static int level_stars;
static int level_par_used;
static int best_before; // the level's best score before this clear, 0 when none
static int new_best;

void solo_StartRun()
{
    score_StartRun();
}

// The par this level is measured against: its file's, or one shot for every few bubbles it starts with.
static int ParOf(const PlayerField* field)
{
    if (level_par > 0) {
        return level_par;
    }
    int bubbles = 0;
    for (int c = 0; c < GRID_COLUMNS; c++) {
        for (int r = 0; r < GRID_ROWS; r++) {
            bubbles += field->grid[c][r] >= 0 && field->grid[c][r] < COLOUR_COUNT;
        }
    }
    return score_FallbackPar(bubbles);
}

void solo_StartLevel()
{
    score_StartLevel();
    level_counted = 0;
    level_par_used = ParOf(&player1_field);
}

void solo_DrawScore(int first)
{
    if (first) {
        const int count = display_SetText("SCORE");
        display_DrawText(count, SCORE_COLOUR, FONT_SMALL, SOLO_SCORE_LABEL_X, SOLO_SCORE_Y);
        display_DrawNumber(score_run, score_run, SOLO_SCORE_UNITS_X, SOLO_SCORE_Y, FONT_SMALL, SCORE_COLOUR,
                           level_screen_background);
    } else if (shown_score != score_run) {
        display_DrawNumber(shown_score, score_run, SOLO_SCORE_UNITS_X, SOLO_SCORE_Y, FONT_SMALL, SCORE_COLOUR,
                           level_screen_background);
    }
    shown_score = score_run;
}

static void QueueCentred(const char* text, int colour, int y)
{
    const int count = display_SetText(text);
    display_DrawText(count, colour, FONT_SMALL, (LOGICAL_WIDTH - count * GLYPH_WIDTHS[FONT_SMALL]) / 2, y);
}

// An own level's best is kept under its file name, when it has one the progress file takes; levels/'
// by number.
static int OwnBestKept()
{
    return level_own_count > 0 && progress_MineNameValid(level_OwnFile());
}

static const ProgressBest* KeptBest()
{
    if (level_own_count == 0) {
        return progress_Best(level_number);
    }
    return OwnBestKept() ? progress_Mine(level_OwnFile()) : nullptr;
}

static void CountClear()
{
    level_counted = 1;
    level_stars = score_Cleared(level_par_used);
    const ProgressBest* kept = KeptBest();
    best_before = kept != nullptr && kept->stars > 0 ? kept->score : 0;
    new_best = 0;
    if (level_own_count == 0) {
        new_best = progress_NoteBest(level_number, score_level, level_stars, score_level_shots) &&
                   score_level > best_before;
    } else if (OwnBestKept()) {
        new_best = progress_NoteMine(level_OwnFile(), score_level, level_stars, score_level_shots) &&
                   score_level > best_before;
        std::printf("own level %s: score %d, %d stars, %d shots, par %d\n", level_OwnFile(), score_level,
                    level_stars, score_level_shots, level_par_used);
    }
}

void solo_QueueClearResults()
{
    if (!level_counted) {
        CountClear();
    }
    char line[RESULTS_TEXT_SIZE];
    std::snprintf(line, sizeof line, "SCORE %d", score_level);
    QueueCentred(line, FONT_JAUNE, RESULTS_Y);
    std::snprintf(line, sizeof line, "SHOTS %d PAR %d", score_level_shots, level_par_used);
    QueueCentred(line, FONT_ORANGE, RESULTS_Y + RESULTS_LINE);
    std::snprintf(line, sizeof line, level_stars == 1 ? "%d STAR" : "%d STARS!", level_stars);
    QueueCentred(line, FONT_JAUNE, RESULTS_Y + 2 * RESULTS_LINE);
    if (level_own_count > 0 && !OwnBestKept()) {
        return;
    }
    if (new_best) {
        QueueCentred("NEW BEST!", FONT_ROSE, RESULTS_Y + 3 * RESULTS_LINE);
    } else {
        std::snprintf(line, sizeof line, "BEST %d", best_before);
        QueueCentred(line, FONT_ORANGE, RESULTS_Y + 3 * RESULTS_LINE);
    }
}

int solo_RunEntersTable()
{
    return level_own_count == 0 && progress_HighRank(score_run) >= 0;
}
