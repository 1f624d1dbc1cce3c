// Pop and fall effects: popped bubbles jump off along a parabola, detached bubbles drop with gravity.
// The effects never touch the grid; the field renderer erases and draws them every frame.
#include "effects/effects.h"

#include <cstring>

#include "board/field.h"
#include "frame/utils.h"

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

// Called by PopGroup once the popped group is in group_cells; two random draws per bubble.
void effects_StartPopsColour(PlayerField* field, int colour)
{
    for (int k = 0; k < field->group_count; k++) {
        int column = field->group_cells[k].column;
        int row = field->group_cells[k].row;
        PopEffect effect = {};
        effect.x = field_CellX(field, column, row);
        effect.y = field_CellY(field, row);
        effect.colour = colour;
        effect.direction = (utils_GetRandom() & 1) != 0 ? 1 : -1;
        effect.spread = POP_SPREAD_MIN + static_cast<int>(utils_GetRandom() % POP_SPREAD_RANGE);
        effect.apex_x = effect.x + effect.direction * effect.spread;
        effect.apex_y = effect.y - effect.spread;
        effects_AddPop(field, &effect);
    }
}

void effects_StartPops(PlayerField* field)
{
    effects_StartPopsColour(field, field->shot_colour);
}

// Called by DropIfUnanchored once per detached bubble, before its cell is emptied.
void effects_StartFall(PlayerField* field, int column, int row, int colour)
{
    FallEffect effect = {};
    effect.x = field_CellX(field, column, row);
    effect.y = field_CellY(field, row);
    effect.colour = colour;
    effect.gravity = FALL_GRAVITY_MIN + FALL_GRAVITY_STEP * (utils_GetRandom() % FALL_GRAVITY_STEPS);
    effect.speed = FALL_START_SPEED;
    effects_AddFall(field, &effect);
}

// Called by the battle loop once per frame per side, before the pops.
void effects_UpdateFalls(PlayerField* field)
{
    double g = EffectScale();
    // A removed entry's slot is taken by the next one, which then waits for the following frame.
    for (int i = 0; i < field->fall_effect_count; i++) {
        FallEffect* effect = &field->fall_effects[i];
        effect->speed = effect->speed + effect->gravity * g;
        effect->prev_x = effect->x;
        effect->prev_y = effect->y;
        effect->y = effect->y + effect->speed * g;
        if (effect->y > field->field_bottom + EFFECT_END_BELOW) {
            effects_RemoveFall(field, i);
        }
    }
}

// Called by the battle loop once per frame per side, after the falls.
void effects_UpdatePops(PlayerField* field)
{
    double g = EffectScale();
    for (int i = 0; i < field->pop_effect_count; i++) {
        PopEffect* effect = &field->pop_effects[i];
        effect->prev_x = effect->x;
        effect->prev_y = effect->y;
        effect->x = effect->prev_x + effect->direction * POP_SIDEWAYS_SPEED * g;
        // The parabola through the start point with its top at the apex, taken at the position
        // before this step's sideways move.
        double from_apex = effect->prev_x - effect->apex_x;
        effect->y = from_apex * from_apex / effect->spread + effect->apex_y;
        if (effect->y > field->field_bottom + EFFECT_END_BELOW) {
            effects_RemovePop(field, i);
        }
    }
}

// A full list drops the new effect silently: the bubble just vanishes without its animation.
void effects_AddPop(PlayerField* field, const PopEffect* effect)
{
    if (field->pop_effect_count >= MAX_EFFECTS) {
        return;
    }
    field->pop_effects[field->pop_effect_count] = *effect;
    field->pop_effect_count++;
}

void effects_AddFall(PlayerField* field, const FallEffect* effect)
{
    if (field->fall_effect_count >= MAX_EFFECTS) {
        return;
    }
    field->fall_effects[field->fall_effect_count] = *effect;
    field->fall_effect_count++;
}

void effects_RemovePop(PlayerField* field, int index)
{
    if (index < 0 || index >= field->pop_effect_count) {
        return;
    }
    std::memmove(&field->pop_effects[index], &field->pop_effects[index + 1],
                 sizeof field->pop_effects[0] * static_cast<size_t>(field->pop_effect_count - index - 1));
    field->pop_effect_count--;
}

void effects_RemoveFall(PlayerField* field, int index)
{
    if (index < 0 || index >= field->fall_effect_count) {
        return;
    }
    std::memmove(&field->fall_effects[index], &field->fall_effects[index + 1],
                 sizeof field->fall_effects[0] * static_cast<size_t>(field->fall_effect_count - index - 1));
    field->fall_effect_count--;
}
