// Pop and fall effects: popped bubbles jump off along a parabola, detached bubbles drop with gravity.
// The effects never touch the grid; the field renderer erases and draws them every frame.
#include "effects/effects.h"

#include <cstring>

#include "base/timer.h"
#include "base/utils.h"

// Effects advance at most as far as in a 60-ms frame, whatever the real frame length.
constexpr double EFFECT_SCALE_MAX = 2.0;
constexpr int POP_SPREAD_MIN = 20;
constexpr unsigned POP_SPREAD_RANGE = 30; // spread 20 … 49
constexpr int POP_SIDEWAYS_SPEED = 5;     // pixels per tick
constexpr double FALL_GRAVITY_MIN = 1.0;
constexpr double FALL_GRAVITY_STEP = 0.1;
constexpr unsigned FALL_GRAVITY_STEPS = 20; // gravity 1.0 … 2.9
constexpr double FALL_START_SPEED = 0.8;
constexpr int EFFECT_END_BELOW = 1000; // an effect ends this far below field_bottom

static double EffectScale()
{
    return frame_scale > EFFECT_SCALE_MAX ? EFFECT_SCALE_MAX : frame_scale;
}

// Called by PopGroup for every bubble of the popped group, in group order.
void effects_StartPop(EffectLists* lists, double x, double y, int colour)
{
    PopEffect effect = {};
    effect.x = x;
    effect.y = y;
    effect.colour = colour;
    effect.direction = (utils_GetRandom() & 1) != 0 ? 1 : -1;
    effect.spread = POP_SPREAD_MIN + static_cast<int>(utils_GetRandom() % POP_SPREAD_RANGE);
    effect.apex_x = effect.x + effect.direction * effect.spread;
    effect.apex_y = effect.y - effect.spread;
    effects_AddPop(lists, &effect);
}

// Called by DropIfUnanchored once per detached bubble, before its cell is emptied.
void effects_StartFall(EffectLists* lists, double x, double y, int colour)
{
    FallEffect effect = {};
    effect.x = x;
    effect.y = y;
    effect.colour = colour;
    effect.gravity = FALL_GRAVITY_MIN + FALL_GRAVITY_STEP * (utils_GetRandom() % FALL_GRAVITY_STEPS);
    effect.speed = FALL_START_SPEED;
    effects_AddFall(lists, &effect);
}

// Called by the battle loop once per frame per side, before the pops.
void effects_UpdateFalls(EffectLists* lists, int field_bottom)
{
    double g = EffectScale();
    // A removed entry's slot is taken by the next one, which then waits for the following frame.
    for (int i = 0; i < lists->fall_effect_count; i++) {
        FallEffect* effect = &lists->fall_effects[i];
        effect->speed = effect->speed + effect->gravity * g;
        effect->prev_x = effect->x;
        effect->prev_y = effect->y;
        effect->y = effect->y + effect->speed * g;
        if (effect->y > field_bottom + EFFECT_END_BELOW) {
            effects_RemoveFall(lists, i);
        }
    }
}

// Called by the battle loop once per frame per side, after the falls.
void effects_UpdatePops(EffectLists* lists, int field_bottom)
{
    double g = EffectScale();
    for (int i = 0; i < lists->pop_effect_count; i++) {
        PopEffect* effect = &lists->pop_effects[i];
        effect->prev_x = effect->x;
        effect->prev_y = effect->y;
        effect->x = effect->prev_x + effect->direction * POP_SIDEWAYS_SPEED * g;
        // The parabola through the start point with its top at the apex, taken at the position
        // before this step's sideways move.
        double from_apex = effect->prev_x - effect->apex_x;
        effect->y = from_apex * from_apex / effect->spread + effect->apex_y;
        if (effect->y > field_bottom + EFFECT_END_BELOW) {
            effects_RemovePop(lists, i);
        }
    }
}

// A full list drops the new effect silently: the bubble just vanishes without its animation.
void effects_AddPop(EffectLists* lists, const PopEffect* effect)
{
    if (lists->pop_effect_count >= MAX_EFFECTS) {
        return;
    }
    lists->pop_effects[lists->pop_effect_count] = *effect;
    lists->pop_effect_count++;
}

void effects_AddFall(EffectLists* lists, const FallEffect* effect)
{
    if (lists->fall_effect_count >= MAX_EFFECTS) {
        return;
    }
    lists->fall_effects[lists->fall_effect_count] = *effect;
    lists->fall_effect_count++;
}

void effects_RemovePop(EffectLists* lists, int index)
{
    if (index < 0 || index >= lists->pop_effect_count) {
        return;
    }
    std::memmove(&lists->pop_effects[index], &lists->pop_effects[index + 1],
                 sizeof lists->pop_effects[0] * static_cast<size_t>(lists->pop_effect_count - index - 1));
    lists->pop_effect_count--;
}

void effects_RemoveFall(EffectLists* lists, int index)
{
    if (index < 0 || index >= lists->fall_effect_count) {
        return;
    }
    std::memmove(&lists->fall_effects[index], &lists->fall_effects[index + 1],
                 sizeof lists->fall_effects[0] * static_cast<size_t>(lists->fall_effect_count - index - 1));
    lists->fall_effect_count--;
}
