// Bitmap-font text: glyph-code lines, bobbing titles and right-aligned numbers, queued as glyph blits.
#include "display/text.h"

#include "base/timer.h"
#include "base/utils.h"
#include "display/chargement.h"
#include "display/display.h"

int glyph_buffer[GLYPH_BUFFER_SIZE];
WaveGlyph wave_glyphs[GLYPH_BUFFER_SIZE];

constexpr int WAVE_PERIOD_SPREAD = 40; // periods are 10 … 49 ms
constexpr int WAVE_PERIOD_MIN = 10;
constexpr int WAVE_Y_MASK = 15; // a bobbing glyph stays within y 0 … 15
constexpr int WAVE_Y_MAX = 15;
constexpr int WAVE_ERASE_WIDTH = 32; // the repaint behind a bobbing glyph is a medium cell, whatever the size
constexpr int WAVE_ERASE_HEIGHT = 64;
constexpr int DIGIT_ZERO_INDEX = GLYPH_DIGIT_0 - 1;

static bool ValidSize(int size)
{
    return size >= FONT_SMALL && size <= FONT_LARGE;
}

static bool ValidColour(int colour)
{
    return colour >= 0 && colour < FONT_COLOUR_COUNT;
}

// Clamps a caller's glyph count to the buffer.
static int BufferCount(int count)
{
    if (count < 0) {
        return 0;
    }
    return count > GLYPH_BUFFER_SIZE ? GLYPH_BUFFER_SIZE : count;
}

// Queues cell glyph_index of a sheet at (x, y).
static void QueueGlyph(int glyph_index, int colour, int size, int x, int y)
{
    const int width = GLYPH_WIDTHS[size];
    SDL_Rect source = {static_cast<Sint16>(glyph_index * width), 0, static_cast<Uint16>(width),
                       static_cast<Uint16>(2 * width)};
    SDL_Rect destination = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(width),
                            static_cast<Uint16>(2 * width)};
    display_AddFill(font_sheets[size * FONT_COLOUR_COUNT + colour], &source, &destination);
}

// Queues a repaint of a rectangle of the background: the same rectangle as source and destination.
static void QueueRepaint(SDL_Surface* background, int x, int y, int w, int h)
{
    SDL_Rect area = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                     static_cast<Uint16>(h)};
    display_AddFill(background, &area, &area);
}

static int CodeOf(char character)
{
    if (character >= 'A' && character <= 'Z') {
        return GLYPH_A + (character - 'A');
    }
    if (character >= 'a' && character <= 'z') {
        return GLYPH_A + (character - 'a');
    }
    if (character >= '0' && character <= '9') {
        return GLYPH_DIGIT_0 + (character - '0');
    }
    switch (character) {
    case ')':
        return GLYPH_CLOSE_PAREN;
    case '(':
        return GLYPH_OPEN_PAREN;
    case '/':
        return GLYPH_SLASH;
    case '.':
        return GLYPH_FULL_STOP;
    case ':':
        return GLYPH_COLON;
    case '!':
        return GLYPH_EXCLAMATION;
    case '-':
        return GLYPH_HYPHEN;
    default:
        return GLYPH_SPACE; // a character the font lacks leaves a blank cell
    }
}

// A text longer than the buffer is cut at GLYPH_BUFFER_SIZE glyphs.
int display_SetText(const char* text)
{
    int count = 0;
    while (text[count] != '\0' && count < GLYPH_BUFFER_SIZE) {
        glyph_buffer[count] = CodeOf(text[count]);
        count++;
    }
    return count;
}

void display_DrawText(int count, int colour, int size, int x, int y)
{
    if (!ValidSize(size) || !ValidColour(colour)) {
        return;
    }
    count = BufferCount(count);
    for (int i = 0; i < count; i++) {
        if (glyph_buffer[i] != GLYPH_SPACE) {
            QueueGlyph(glyph_buffer[i] - 1, colour, size, x, y);
        }
        x += GLYPH_WIDTHS[size];
    }
}

// Called by the menu each time it draws a page; colour_counter carries the colour cycle across titles.
void display_StartWaveText(int count, int* colour_counter)
{
    count = BufferCount(count);
    for (int i = 0; i < count; i++) {
        WaveGlyph& glyph = wave_glyphs[i];
        glyph.dy = (utils_GetRandom() & 1u) != 0 ? 1 : -1;
        glyph.period = static_cast<int>(utils_GetRandom() % WAVE_PERIOD_SPREAD) + WAVE_PERIOD_MIN;
        glyph.next_tick = timer_GetTicks() + static_cast<Uint32>(glyph.period);
        if (glyph_buffer[i] != GLYPH_SPACE) {
            glyph.colour = *colour_counter % FONT_COLOUR_COUNT;
            (*colour_counter)++;
        } else {
            glyph.colour = 0;
        }
        glyph.y = static_cast<int>(utils_GetRandom() & WAVE_Y_MASK);
        glyph.code = glyph_buffer[i];
    }
}

// Called by the menu on every pass; only glyphs whose time has come are repainted and queued.
void display_DrawWaveText(int count, int size, int x, SDL_Surface* background)
{
    if (!ValidSize(size)) {
        return;
    }
    count = BufferCount(count);
    for (int i = 0; i < count; i++) {
        WaveGlyph& glyph = wave_glyphs[i];
        if (glyph.code != GLYPH_SPACE && timer_IsPast(timer_GetTicks(), glyph.next_tick)) {
            QueueRepaint(background, x, glyph.y, WAVE_ERASE_WIDTH, WAVE_ERASE_HEIGHT);
            glyph.next_tick = timer_GetTicks() + static_cast<Uint32>(glyph.period);
            glyph.y += glyph.dy;
            if (glyph.y < 0 || glyph.y > WAVE_Y_MAX) {
                glyph.dy = -glyph.dy;
                glyph.y += 2 * glyph.dy;
            }
            if (ValidColour(glyph.colour)) {
                QueueGlyph(glyph.code - 1, glyph.colour, size, x, glyph.y);
            }
        }
        x += GLYPH_WIDTHS[size];
    }
}

// x is the left edge of the units digit; the other digits extend to the left.
void display_DrawNumber(int old_value, int new_value, int x, int y, int size, int colour,
                        SDL_Surface* background)
{
    if (!ValidSize(size) || !ValidColour(colour)) {
        return;
    }
    const int width = GLYPH_WIDTHS[size];

    // Erase the old digits.
    int cursor = x;
    if (old_value == 0) {
        QueueRepaint(background, x, y, width, 2 * width);
    }
    while (old_value != 0) {
        QueueRepaint(background, cursor, y, width, 2 * width);
        cursor -= width;
        old_value /= 10;
    }

    // Draw the replacement digits.
    cursor = x;
    if (new_value == 0) {
        QueueGlyph(DIGIT_ZERO_INDEX, colour, size, x, y);
    }
    while (new_value != 0) {
        QueueGlyph(DIGIT_ZERO_INDEX + new_value % 10, colour, size, cursor, y);
        cursor -= width;
        new_value /= 10;
    }
}
