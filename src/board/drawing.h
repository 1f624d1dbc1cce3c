// Queuing the pieces a field is drawn with: a bubble's sprite, and the patch of the play-area
// background that erases one.
#pragma once

#include "board/field.h"

// The play-area background picture is drawn with its top-left at (field_left - 5, 35); a patch of it
// under a screen point is found from these. The y term does not follow field_top, so patches stay
// right after the ceiling has dropped.
constexpr int FIELD_BACKGROUND_INSET_X = 5;
constexpr int FIELD_BACKGROUND_Y = 35;

// Queues the piece of the field's play-area background that lies under the screen rectangle
// (x, y, width, height) into the back-fill queue.
void drawing_QueueBackgroundPatch(const PlayerField* field, int x, int y, int width, int height);
// Queues frame 0 of a bubble of the given cell value (0 … 8) at the screen point (x, y).
void drawing_QueueBubble(int value, int x, int y);
