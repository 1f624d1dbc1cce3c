// Picture loading: white is transparent in the BMP sprites, and an unreadable picture ends the program
// with a message naming it.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "display/chargement.h"
#include "display/display.h"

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

} // namespace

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
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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
