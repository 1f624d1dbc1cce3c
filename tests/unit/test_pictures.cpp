// Picture loading: white is transparent in the BMP sprites, and an unreadable picture ends the program
// with a message naming it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "display/chargement.h"
#include "display/display.h"
#include "testkit.h"

namespace {

class Pictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        static bool screen_open = false;
        if (!screen_open) {
            display_InitSDL(); // SDL_DisplayFormat needs the screen
            screen_open = true;
        }
    }
};

// A 2 × 1 BMP: a white pixel, then a red one.
std::string WriteSprite()
{
    std::string path = ::testing::TempDir() + "zorbix_sprite.bmp";
    SDL_Surface* sprite = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 1, 24, 0xff0000, 0xff00, 0xff, 0);
    SDL_Rect left = {0, 0, 1, 1};
    SDL_Rect right = {1, 0, 1, 1};
    SDL_FillRect(sprite, &left, SDL_MapRGB(sprite->format, 255, 255, 255));
    SDL_FillRect(sprite, &right, SDL_MapRGB(sprite->format, 255, 0, 0));
    SDL_SaveBMP(sprite, path.c_str());
    SDL_FreeSurface(sprite);
    return path;
}

Uint32 PixelAt(SDL_Surface* surface, int x)
{
    SDL_LockSurface(surface);
    Uint32 value = static_cast<const Uint32*>(surface->pixels)[x];
    SDL_UnlockSurface(surface);
    return value;
}

// A screen-format canvas with a different colour in every pixel, so that blending shows everywhere.
SDL_Surface* PatternedCanvas(int w, int h)
{
    const SDL_PixelFormat* f = GP2Xscreen->format;
    SDL_Surface* canvas =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, 0);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            SDL_Rect pixel = {static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
            SDL_FillRect(canvas, &pixel,
                         SDL_MapRGB(canvas->format, static_cast<Uint8>(x * 7), static_cast<Uint8>(y * 13),
                                    static_cast<Uint8>((x + y) * 5)));
        }
    }
    return canvas;
}

Uint16 Pixel16(SDL_Surface* surface, int x, int y)
{
    return static_cast<const Uint16*>(surface->pixels)[y * surface->pitch / 2 + x];
}

Uint8 AlphaAt(SDL_Surface* surface, int x, int y)
{
    if (surface->format->Amask == 0) {
        return 255;
    }
    Uint32 value = 0;
    std::memcpy(&value, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + 4 * x, 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
    return a;
}

// Largest difference of one colour channel between two 5-6-5 pixels, in steps of that channel.
int ChannelDifference(Uint16 p, Uint16 q)
{
    return std::max({std::abs((p >> 11) - (q >> 11)), std::abs(((p >> 5) & 63) - ((q >> 5) & 63)),
                     std::abs((p & 31) - (q & 31))});
}

} // namespace

// Pictures are converted to the screen's format once at load; drawn, they look as the decoder's own
// pictures did: the same pixels where they are opaque or clear, and within the blender's rounding on
// half-transparent edges.
TEST_F(Pictures, ConvertedPicturesDrawAsTheDecodedOnes)
{
    ASSERT_EQ(GP2Xscreen->format->BitsPerPixel, 16);
    const char* const files[] = {
        "gfx/background/plage_2j.jpg", "gfx/buttons/seul_on.jpg", "gfx/bubbles_stuff/ballesrouge.png",
        "gfx/fonts/64/jaune.png",      "gfx/pix/etat2.png",       "gfx/background/ip_fond.png"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        SDL_Surface* decoded = IMG_Load(file);
        SDL_Surface* converted = LoadSurfaceIMG(file);
        ASSERT_NE(decoded, nullptr);
        const int has_alpha = decoded->format->Amask != 0;
        EXPECT_EQ(converted->format->BitsPerPixel, has_alpha ? 32 : 16);
        SDL_Surface* expected = PatternedCanvas(decoded->w, decoded->h);
        SDL_Surface* drawn = PatternedCanvas(decoded->w, decoded->h);
        display_Blit(decoded, nullptr, expected, nullptr);
        display_Blit(converted, nullptr, drawn, nullptr);
        int different = 0;
        int worst_edge = 0;
        for (int y = 0; y < decoded->h; y++) {
            for (int x = 0; x < decoded->w; x++) {
                const int d = ChannelDifference(Pixel16(expected, x, y), Pixel16(drawn, x, y));
                const Uint8 alpha = AlphaAt(decoded, x, y);
                if (alpha == 0 || alpha == 255) {
                    different += d != 0;
                } else {
                    worst_edge = std::max(worst_edge, d);
                }
            }
        }
        EXPECT_EQ(different, 0);
        EXPECT_LE(worst_edge, 2);
        SDL_FreeSurface(expected);
        SDL_FreeSurface(drawn);
        SDL_FreeSurface(decoded);
        FreeSurfaceSafe(converted);
    }
}

TEST_F(Pictures, WhiteOfABmpSpriteIsTransparent)
{
    std::string path = WriteSprite();
    SDL_Surface* sprite = LoadSurfaceBMP(path.c_str(), 1, 255, 255, 255);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->format->BitsPerPixel, GP2Xscreen->format->BitsPerPixel);

    SDL_Surface* canvas = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 1, 32, 0xff0000, 0xff00, 0xff, 0);
    SDL_FillRect(canvas, nullptr, SDL_MapRGB(canvas->format, 0, 255, 0));
    SDL_Rect whole = {0, 0, 4, 2}; // logical units
    display_Blit(sprite, &whole, canvas, &whole);
    EXPECT_EQ(PixelAt(canvas, 0), SDL_MapRGB(canvas->format, 0, 255, 0));
    EXPECT_EQ(PixelAt(canvas, 1), SDL_MapRGB(canvas->format, 255, 0, 0));

    SDL_FreeSurface(canvas);
    FreeSurfaceSafe(sprite);
    std::remove(path.c_str());
}

TEST_F(Pictures, PngSheetKeepsItsOwnTransparency)
{
    SDL_Surface* sheet = LoadSurfaceIMG("gfx/fonts/16/bleu.png");
    SDL_Surface* canvas =
        SDL_CreateRGBSurface(SDL_SWSURFACE, sheet->w, sheet->h, 32, 0xff0000, 0xff00, 0xff, 0);
    const Uint32 green = SDL_MapRGB(canvas->format, 0, 255, 0);
    SDL_FillRect(canvas, nullptr, green);
    display_Blit(sheet, nullptr, canvas, nullptr);

    int shown = 0;
    int see_through = 0;
    for (int x = 0; x < canvas->w * canvas->h; x++) {
        (PixelAt(canvas, x) == green ? see_through : shown)++;
    }
    EXPECT_GT(shown, 0);       // the glyphs
    EXPECT_GT(see_through, 0); // around them, the canvas
    SDL_FreeSurface(canvas);
    FreeSurfaceSafe(sheet);
}

TEST_F(Pictures, UnreadablePictureEndsTheProgramNamingIt)
{
    testkit_UseDeathTestStyle();
    EXPECT_EXIT(LoadSurfaceIMG("gfx/nowhere/missing.png"), ::testing::ExitedWithCode(1),
                "Dans le fichier chargement\\.c \\(fonction IMG_Load\\): Impossible de charger l'image "
                "\"gfx/nowhere/missing\\.png\"\\. Raison: ");
    EXPECT_EXIT(LoadSurfaceBMP("gfx/nowhere/missing.bmp", 1, 255, 255, 255), ::testing::ExitedWithCode(1),
                "Dans le fichier chargement\\.c \\(fonction SDL_LoadBMP\\): Impossible de charger l'image "
                "\"gfx/nowhere/missing\\.bmp\"\\. Raison: ");
}

TEST_F(Pictures, ReleasingAnEmptyCatalogueDoesNothing)
{
    FreeSurfaceSafe(nullptr);
    FreeAllSurfaces();
    bg_full_menu = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 16, 0, 0, 0, 0);
    FreeAllSurfaces();
    EXPECT_EQ(bg_full_menu, nullptr);
    FreeAllSurfaces(); // a second release finds nothing left to free
}
