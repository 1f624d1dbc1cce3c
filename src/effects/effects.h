// Pop and fall effects: bubbles that leave the grid fly off as short-lived sprites.
#pragma once

constexpr int MAX_EFFECTS = 1000;  // per list and side; a further effect is dropped

struct PopEffect {
    double x, y;            // current top-left, logical units
    double prev_x, prev_y;  // position before the last motion step (where the renderer erases)
    int colour;
    double apex_x, apex_y;  // top of the parabola
    int spread;             // 20 … 49: height of the jump and sideways distance to the apex
    int direction;          // +1 right, −1 left
};

struct FallEffect {
    double x, y;
    double prev_x, prev_y;
    int colour;
    double gravity;  // added to speed each tick, 1.0 … 2.9
    double speed;    // downward, per tick; 0.8 at the start
};

struct PlayerField;

void effects_StartPops(PlayerField* field);
void effects_StartPopsColour(PlayerField* field, int colour);
void effects_StartFall(PlayerField* field, int column, int row, int colour);
void effects_UpdateFalls(PlayerField* field);
void effects_UpdatePops(PlayerField* field);
void effects_AddPop(PlayerField* field, const PopEffect* effect);
void effects_AddFall(PlayerField* field, const FallEffect* effect);
void effects_RemovePop(PlayerField* field, int index);
void effects_RemoveFall(PlayerField* field, int index);
