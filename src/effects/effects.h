// Pop and fall effects: bubbles that leave the grid fly off as short-lived sprites.
#pragma once

constexpr int MAX_EFFECTS = 1000; // per list and side; a further effect is dropped

struct PopEffect {
    double x, y;           // current top-left, logical units
    double prev_x, prev_y; // position before the last motion step (where the renderer erases)
    int colour;
    double apex_x, apex_y; // top of the parabola
    int spread;            // 20 … 49: height of the jump and sideways distance to the apex
    int direction;         // +1 right, −1 left
};

struct FallEffect {
    double x, y;
    double prev_x, prev_y;
    int colour;
    double gravity; // added to speed each tick, 1.0 … 2.9
    double speed;   // downward, per tick; 0.8 at the start
};

// The effects of one field, which holds one of these; the renderer erases and draws them every frame.
struct EffectLists {
    PopEffect pop_effects[MAX_EFFECTS];
    FallEffect fall_effects[MAX_EFFECTS];
    int pop_effect_count, fall_effect_count;
};

// A bubble popped or dropped from the cell whose top-left is (x, y) starts flying off. A pop takes two
// random draws (the direction, then the spread), a fall one (the gravity).
void effects_StartPop(EffectLists* lists, double x, double y, int colour);
void effects_StartFall(EffectLists* lists, double x, double y, int colour);

// One frame's motion; an effect ends once it is far below the field's bottom.
void effects_UpdateFalls(EffectLists* lists, int field_bottom);
void effects_UpdatePops(EffectLists* lists, int field_bottom);

void effects_AddPop(EffectLists* lists, const PopEffect* effect);
void effects_AddFall(EffectLists* lists, const FallEffect* effect);
void effects_RemovePop(EffectLists* lists, int index);
void effects_RemoveFall(EffectLists* lists, int index);
