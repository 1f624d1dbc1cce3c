// The level meter: plays a level headless with the game's own flight, landing and popping code and the
// strongest computer player's choices, and measures how hard it is. Shared by tools/level_meter (the
// table of docs/levels.md) and the level editor, which measures a level a slice at a time.
//
// The meter plays on player1_field, with game_mode MODE_SOLO, and draws nothing that stays: whatever
// the rules queue for drawing is dropped after every shot, and the sound is hushed while it plays.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "board/field.h"
#include "board/levelfile.h"

constexpr int METER_RUNS = 24;             // plays of a level, from seeds METER_FIRST_SEED on
constexpr int32_t METER_FIRST_SEED = 1000; // run k is dealt from seed METER_FIRST_SEED + k
constexpr int METER_MAX_RUNS = 1000;       // more runs are refused (counted as not played)
constexpr int METER_MAX_SHOTS = 400;  // far beyond a lost level: the ceiling reaches the last row within 108
constexpr Uint32 METER_FRAME_MS = 30; // frame_scale 1: the shot moves 10 pixels a frame
constexpr double METER_SWEEP_STEP = 0.5; // the sweep and the first-shot search, every half degree
constexpr double METER_STRAIGHT_UP = 90.0;

// What the meter finds out about one level.
struct MeterFigures {
    int long_field;
    int colours; // colours on the field at the start
    int bubbles; // every bubble, neutral ones included
    int neutral;
    int best_first_shot;     // bubbles removed by the best first shot, any colour, any angle
    int straight_first_shot; // the same for shots straight up
    int one_shot_clear;      // 1 when some first shot clears the level
    int runs;
    int lost;            // runs lost
    double median_shots; // shots of the runs won; -1 when none was won
};

// Lays the level out on player1_field as a solo battle starts it, dealt from the seed; draws nothing.
void meter_StartLevel(const LevelFileData* level, int32_t seed);

// Plays the level once with the strongest computer player; returns the shots it took to clear it, or
// -1 when it was lost.
int meter_PlayOnce(const LevelFileData* level, int32_t seed);

// The level's counts (colours, bubbles, neutral ones, the field); the measured figures are zero and the
// median -1.
void meter_Describe(const LevelFileData* level, MeterFigures* figures);
// Tries every first shot: each colour on the field at every half degree the launcher can point at.
void meter_MeasureFirstShots(const LevelFileData* level, MeterFigures* figures);
// Plays the level `runs` times (at most METER_MAX_RUNS) and records the runs lost and the median shots.
void meter_MeasureRuns(const LevelFileData* level, int runs, MeterFigures* figures);

// ---- A measure taken a slice at a time, for a caller that must keep drawing (the editor) ----

enum MeterStage { METER_IDLE, METER_FIRST_SHOTS, METER_PLAYING, METER_DONE };

struct MeterJob {
    LevelFileData level;
    int stage; // MeterStage
    int colour;
    double angle;
    int run;
    int runs;
    int shots;   // of the run in progress
    int playing; // 1 while a run is in progress on `field`
    int won[METER_MAX_RUNS];
    int won_count;
    int units_done; // shots fired so far, for the progress shown
    int units_total;
    MeterFigures figures;
    PlayerField start; // the field as the level starts, for the first-shot search
    int32_t start_seed;
    PlayerField field; // the run in progress, kept between slices
    int32_t seed;
};

// Starts measuring a copy of the level: first shots, then `runs` plays.
void meter_Begin(MeterJob* job, const LevelFileData* level, int runs);
// Fires at most `shots` shots of the measure and returns 1 once it is complete. Keeps the random
// generator, frame_scale and player1_field of the caller as they were.
int meter_Step(MeterJob* job, int shots);
// How far the measure has come, 0 … 100.
int meter_Percent(const MeterJob* job);
