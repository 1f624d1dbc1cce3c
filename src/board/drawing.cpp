// Queuing the pieces a field is drawn with.
#include "board/drawing.h"

#include "display/chargement.h"
#include "display/display.h"

void drawing_QueueBackgroundPatch(const PlayerField* field, int x, int y, int width, int height)
{
    SDL_Rect source = {
        static_cast<Sint16>(display_PieceUnder(x, field->field_left - FIELD_BACKGROUND_INSET_X)),
        static_cast<Sint16>(display_PieceUnder(y, FIELD_BACKGROUND_Y)), static_cast<Uint16>(width),
        static_cast<Uint16>(height)};
    SDL_Rect destination = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(width),
                            static_cast<Uint16>(height)};
    display_AddBackFill(field->field_background, &source, &destination);
}

void drawing_QueueBubble(int value, int x, int y)
{
    // Only 0 … 8 have a sprite sheet; a transparent or corrupt cell value is never drawn.
    if (value < 0 || value >= BUBBLE_SHEET_COUNT) {
        return;
    }
    SDL_Rect source = {0, 0, BUBBLE_SIZE, BUBBLE_SIZE};
    SDL_Rect destination = {static_cast<Sint16>(x), static_cast<Sint16>(y), BUBBLE_SIZE, BUBBLE_SIZE};
    display_AddFill(bubble_sheets[value], &source, &destination);
}
