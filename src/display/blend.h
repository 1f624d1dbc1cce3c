// The half-transparent pictures most drawn (the bubbles, the small and medium fonts, the mascot) kept
// ready for blending at load time: each row as runs of opaque pixels already in the screen's 5-6-5
// format, copied as they stand, and runs of half-transparent ones with their colour spread out and their
// alpha cut to 5 bits, blended one by one; the transparent pixels between runs are never looked at.
// display_Blit draws a prepared picture from its runs, exactly as SDL blends it.
#pragma once

#include <SDL.h>

// Capacities of the fixed pools the runs are kept in, with room to spare for the catalogue's pictures;
// a picture that does not fit is left unprepared and blended pixel by pixel, as before.
constexpr int BLEND_PICTURES_MAX = 64;
constexpr int BLEND_RUNS_MAX = 48000;
constexpr int BLEND_OPAQUE_PIXELS_MAX = 200000;
constexpr int BLEND_PARTIAL_PIXELS_MAX = 64000;
constexpr int BLEND_INDEX_ENTRIES_MAX = 50000;

// Counted for the benchmarks: pictures prepared, and their runs and pixels.
extern int blend_picture_count;
extern int blend_run_count;
extern int blend_opaque_count;
extern int blend_partial_count;

// The blend itself, as SDL's blender does it, for a 32-bit pixel with alpha in its top byte onto a 16-bit
// 5-6-5 one: an opaque pixel's colour in 5-6-5; a pixel's colour spread out (green, then red, then blue,
// with room for a product each); and the screen's pixel moved towards that colour by alpha / 32.
constexpr Uint32 BLEND_SPREAD_MASK = 0x07e0f81f;

inline Uint16 blend_ScreenColour(Uint32 s)
{
    return static_cast<Uint16>(((s >> 8) & 0xf800) + ((s >> 5) & 0x7e0) + ((s >> 3) & 0x1f));
}

inline Uint32 blend_Spread(Uint32 s)
{
    return ((s & 0xfc00) << 11) + ((s >> 8) & 0xf800) + ((s >> 3) & 0x1f);
}

inline Uint16 blend_Mix(Uint16 screen, Uint32 spread, Uint32 alpha)
{
    Uint32 d = (screen | static_cast<Uint32>(screen) << 16) & BLEND_SPREAD_MASK;
    d += (spread - d) * alpha >> 5;
    d &= BLEND_SPREAD_MASK;
    return static_cast<Uint16>(d | d >> 16);
}

// Prepares a half-transparent picture in the layout SDL_DisplayFormatAlpha gives (32-bit, alpha in the
// top byte); false, preparing nothing, for any other picture or when the pools are full. Called at load
// time; the picture's pixels must not change afterwards.
bool blend_PreparePicture(const SDL_Surface* picture);
// Forgets every prepared picture (before the pictures are released).
void blend_ForgetPictures();
// Forgets one prepared picture, before it is released (its runs keep their room in the pools).
void blend_ForgetPicture(const SDL_Surface* picture);
// Whether the picture has been prepared.
bool blend_IsPrepared(const SDL_Surface* picture);
// Blends the picture's w × h pixels from (source_x, source_y), already clipped to the picture and to the
// destination, onto the 16-bit 5-6-5 destination at (x, y); false, drawing nothing, when the picture has
// not been prepared.
bool blend_Draw(const SDL_Surface* picture, int source_x, int source_y, int w, int h,
                SDL_Surface* destination, int x, int y);
