// Bitmap-font text: lines, bobbing titles and right-aligned numbers, queued as glyph blits.
#pragma once

#include <SDL.h>

constexpr int GLYPH_BUFFER_SIZE = 100;

// Glyph codes: 1–26 letters A–Z, 27–36 digits 0–9; the glyph of code c is cell c − 1 of a strip.
constexpr int GLYPH_A = 1;
constexpr int GLYPH_DIGIT_0 = 27;
constexpr int GLYPH_CLOSE_PAREN = 38;
constexpr int GLYPH_OPEN_PAREN = 39;
constexpr int GLYPH_SLASH = 40;
constexpr int GLYPH_FULL_STOP = 42;
constexpr int GLYPH_COLON = 43; // the mark after SERVER IP
constexpr int GLYPH_EXCLAMATION = 44;
constexpr int GLYPH_HYPHEN = 45;
constexpr int GLYPH_SPACE = 46; // nothing drawn, the position advances one cell

// Font sizes (index into the three strip sizes) and colours (index into the nine strips of a size).
enum { FONT_SMALL = 0, FONT_MEDIUM = 1, FONT_LARGE = 2 };
// Glyph cell width of each size, logical units; a cell is twice as high as it is wide.
constexpr int GLYPH_WIDTHS[] = {16, 32, 64};
enum {
    FONT_BLEU = 0,
    FONT_BLEUFONCE = 1,
    FONT_CYAN = 2,
    FONT_JAUNE = 3,
    FONT_MAUVE = 4,
    FONT_ORANGE = 5,
    FONT_ROSE = 6,
    FONT_ROUGE = 7,
    FONT_VERT = 8
};

struct WaveGlyph {
    int period;       // ms between two steps, 10 … 49
    Uint32 next_tick; // tick after which the glyph steps again
    int y;            // 0 … 15
    int colour;
    int dy; // +1 or −1
    int code;
};

extern int glyph_buffer[GLYPH_BUFFER_SIZE];
extern WaveGlyph wave_glyphs[GLYPH_BUFFER_SIZE];

// Fills glyph_buffer with the codes of an upper-case text (A–Z, 0–9, space and ( ) / . : ! -) and
// returns how many codes it wrote.
int display_SetText(const char* text);

void display_DrawText(int count, int colour, int size, int x, int y);
void display_StartWaveText(int count, int* colour_counter);
void display_DrawWaveText(int count, int size, int x, SDL_Surface* background);
void display_DrawNumber(int old_value, int new_value, int x, int y, int size, int colour,
                        SDL_Surface* background);
