// The launcher's geometry.
#include "board/launcher.h"

int launcher_LoadedShotX(const PlayerField* field)
{
    // Centres the loaded bubble on the field's middle: in the duel's left field, 40 + 256/2 − 32/2
    // = 152.
    return field->field_left + field_width / 2 - BUBBLE_SIZE / 2;
}
