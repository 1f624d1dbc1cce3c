// Picture loading: white is transparent in the BMP sprites, and an unreadable picture, or a name that
// leads to no regular file, ends the program with a message naming it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "display/blend.h"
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

// Writes the first `length` bytes of a file to another (all of them when length is negative).
void CopyBytes(const char* from, const std::string& to, long length = -1)
{
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (length >= 0) {
        bytes.resize(static_cast<size_t>(length));
    }
    std::ofstream(to, std::ios::binary | std::ios::trunc) << bytes;
}

long FileSize(const char* file)
{
    struct stat status;
    return stat(file, &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

// A death test's child that is still waiting after this long has hung, and is ended by SIGALRM: the
// test then fails on the signal in place of waiting for ever.
constexpr unsigned HANG_LIMIT_S = 10;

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

// The game converts the decoders' pictures itself, in a fraction of SDL's time: the result is SDL's own
// conversion, the same format, flags and bytes, and it draws the same.
TEST_F(Pictures, OwnConversionGivesSdlsPictures)
{
    const char* const files[] = {"gfx/background/world4.jpg", "gfx/buttons/vs_cpu_crazy_off.jpg",
                                 "gfx/fonts/16/bleu.png", "gfx/bubbles_stuff/ballesinv.png",
                                 "gfx/background/cache_ip.png"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        chargement_own_conversion = 0;
        SDL_Surface* by_sdl = LoadSurfaceIMG(file);
        chargement_own_conversion = 1;
        SDL_Surface* own = LoadSurfaceIMG(file);
        ASSERT_EQ(own->format->BitsPerPixel, by_sdl->format->BitsPerPixel);
        EXPECT_EQ(own->format->Rmask, by_sdl->format->Rmask);
        EXPECT_EQ(own->format->Gmask, by_sdl->format->Gmask);
        EXPECT_EQ(own->format->Bmask, by_sdl->format->Bmask);
        EXPECT_EQ(own->format->Amask, by_sdl->format->Amask);
        EXPECT_EQ(own->format->alpha, by_sdl->format->alpha);
        EXPECT_EQ(own->flags, by_sdl->flags);
        ASSERT_EQ(own->w, by_sdl->w);
        ASSERT_EQ(own->h, by_sdl->h);
        int different_rows = 0;
        for (int y = 0; y < own->h; y++) {
            different_rows += std::memcmp(static_cast<const Uint8*>(own->pixels) + y * own->pitch,
                                          static_cast<const Uint8*>(by_sdl->pixels) + y * by_sdl->pitch,
                                          static_cast<size_t>(own->w * own->format->BytesPerPixel)) != 0;
        }
        EXPECT_EQ(different_rows, 0);
        SDL_Surface* expected = PatternedCanvas(own->w, own->h);
        SDL_Surface* drawn = PatternedCanvas(own->w, own->h);
        SDL_BlitSurface(by_sdl, nullptr, expected, nullptr);
        SDL_BlitSurface(own, nullptr, drawn, nullptr);
        EXPECT_EQ(std::memcmp(expected->pixels, drawn->pixels, static_cast<size_t>(expected->pitch * own->h)),
                  0);
        SDL_FreeSurface(expected);
        SDL_FreeSurface(drawn);
        FreeSurfaceSafe(own);
        FreeSurfaceSafe(by_sdl);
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

// Small opaque and colour-keyed pictures are copied by display_Blit itself: what it draws, clipped at
// every edge, must be what SDL draws from the sprite as first loaded (keyed and run-length encoded).
// A blit to try both ways: logical units (halved by the blit); a zero size stands for no rectangle at
// all.
struct BlitCase {
    SDL_Rect src;
    SDL_Rect dst;
    bool clipped_canvas; // the canvases clipped to a rectangle inside them
};

// Blits `sdl_picture` through SDL's own blit and `picture` through display_Blit's direct copy or blend,
// each onto a fresh patterned 40 x 30 canvas, clipped as the case says; the caller compares and frees
// the two canvases.
static void BlitBothWays(SDL_Surface* sdl_picture, SDL_Surface* picture, const BlitCase& c,
                         SDL_Surface** expected, SDL_Surface** drawn)
{
    *expected = PatternedCanvas(40, 30);
    *drawn = PatternedCanvas(40, 30);
    if (c.clipped_canvas) {
        SDL_Rect clip = {3, 2, 25, 17};
        SDL_SetClipRect(*expected, &clip);
        SDL_SetClipRect(*drawn, &clip);
    }
    const SDL_Rect* src = c.src.w > 0 ? &c.src : nullptr;
    const SDL_Rect* dst = c.dst.w > 0 ? &c.dst : nullptr;
    display_direct_blits = 0;
    display_Blit(sdl_picture, src, *expected, dst);
    display_direct_blits = 1;
    display_Blit(picture, src, *drawn, dst);
}

TEST_F(Pictures, DirectBlitsDrawWhatSdlDraws)
{
    struct Picture {
        const char* file;
        bool sprite;
    };
    const Picture pictures[] = {{"gfx/bubbles_stuff/rond_angle.bmp", true},
                                {"gfx/bubbles_stuff/offset_court.bmp", true},
                                {"gfx/bubbles_stuff/malus2.bmp", true},
                                {"gfx/background/bg_playable_1p_court.jpg", false}};
    const BlitCase cases[] = {
        {{0, 0, 12, 12}, {10, 8, 12, 12}, false},      // whole, inside
        {{3, 5, 9, 7}, {21, 13, 9, 7}, false},         // odd positions
        {{0, 0, 400, 400}, {50, 30, 400, 400}, false}, // larger than the picture and the canvas
        {{-6, -4, 20, 20}, {-10, -8, 20, 20}, false},  // before both origins
        {{4, 2, 30, 30}, {70, 50, 30, 30}, false},     // past the right and bottom edges
        {{0, 0, 60, 40}, {-4, 6, 60, 40}, true},       // cut by a clip rectangle
        {{0, 0, 0, 0}, {6, 4, 0, 0}, false},           // no source rectangle
        {{2, 2, 10, 10}, {0, 0, 0, 0}, false},         // no destination rectangle
        {{0, 0, 0, 0}, {0, 0, 0, 0}, true},            // neither
        {{900, 900, 10, 10}, {4, 4, 10, 10}, false},   // nothing left to draw
    };
    for (const Picture& picture : pictures) {
        SDL_Surface* loaded =
            picture.sprite ? LoadSurfaceBMP(picture.file, 1, 255, 255, 255) : LoadSurfaceIMG(picture.file);
        SDL_Surface* reference = loaded;
        if (picture.sprite) {
            SDL_Surface* bmp = SDL_LoadBMP(picture.file);
            SDL_SetColorKey(bmp, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(bmp->format, 255, 255, 255));
            reference = SDL_DisplayFormat(bmp);
            SDL_FreeSurface(bmp);
        }
        for (const BlitCase& c : cases) {
            SCOPED_TRACE(std::string(picture.file) + " from (" + std::to_string(c.src.x) + "," +
                         std::to_string(c.src.y) + ") to (" + std::to_string(c.dst.x) + "," +
                         std::to_string(c.dst.y) + ")");
            SDL_Surface* expected = nullptr;
            SDL_Surface* drawn = nullptr;
            BlitBothWays(reference, loaded, c, &expected, &drawn);
            int different = 0;
            for (int y = 0; y < 30; y++) {
                for (int x = 0; x < 40; x++) {
                    different += Pixel16(expected, x, y) != Pixel16(drawn, x, y);
                }
            }
            EXPECT_EQ(different, 0);
            SDL_FreeSurface(expected);
            SDL_FreeSurface(drawn);
        }
        if (reference != loaded) {
            SDL_FreeSurface(reference);
        }
        FreeSurfaceSafe(loaded);
    }
}

// Half-transparent pictures are blended by display_Blit itself onto the 16-bit screen, pixel by pixel
// or, once prepared, from their runs: a bubble sheet, a font sheet and a made picture holding every alpha
// over every colour level, clipped at every edge, must come out both ways as SDL blends them, pixel for
// pixel.
TEST_F(Pictures, DirectBlendsDrawWhatSdlDraws)
{
    SDL_Surface* every_alpha =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 64, 32, 0xff0000, 0xff00, 0xff, 0xff000000);
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            const Uint32 alpha = static_cast<Uint32>((x * 4 + y / 16) & 0xff);
            const Uint32 red = static_cast<Uint32>((y * 4 + x) & 0xff);
            const Uint32 green = static_cast<Uint32>((255 - x * 4 + y * 3) & 0xff);
            const Uint32 blue = static_cast<Uint32>((x * 9 + y * 5) & 0xff);
            static_cast<Uint32*>(every_alpha->pixels)[y * every_alpha->pitch / 4 + x] =
                alpha << 24 | red << 16 | green << 8 | blue;
        }
    }
    SDL_Surface* made = SDL_DisplayFormatAlpha(every_alpha);
    SDL_FreeSurface(every_alpha);
    SDL_Surface* pictures[] = {LoadSurfaceIMG("gfx/bubbles_stuff/ballesbleu.png"),
                               LoadSurfaceIMG("gfx/fonts/16/bleu.png"), made};
    const BlitCase cases[] = {
        {{0, 0, 64, 64}, {4, 2, 64, 64}, false},         // a whole bubble, inside
        {{3, 5, 31, 27}, {21, 13, 31, 27}, false},       // odd positions
        {{0, 0, 400, 400}, {-20, -10, 400, 400}, false}, // larger than the canvas, before its origin
        {{-6, -4, 40, 40}, {60, 40, 40, 40}, false},     // before the picture's origin, past the canvas
        {{0, 0, 60, 40}, {-4, 6, 60, 40}, true},         // cut by a clip rectangle
        {{0, 0, 0, 0}, {6, 4, 0, 0}, false},             // no source rectangle
        {{900, 900, 10, 10}, {4, 4, 10, 10}, false},     // nothing left to draw
        {{160, 0, 32, 32}, {-16, 10, 32, 32}, false},    // one cell, half off the left edge
        {{160, 0, 32, 32}, {64, 40, 32, 32}, false},     // half off the right and bottom edges
        {{160, 0, 32, 32}, {30, -16, 32, 32}, false},    // half off the top edge
        {{106, 4, 20, 26}, {9, 7, 20, 26}, false},       // a piece starting inside a cell, at odd points
        {{96, 0, 32, 32}, {0, 20, 32, 32}, true},        // one cell cut by the clip rectangle's left edge
        {{96, 0, 32, 32}, {40, 24, 32, 32}, true},       // and by its right and bottom edges
    };
    for (SDL_Surface* picture : pictures) {
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->format->BytesPerPixel, 4);
        for (const bool prepared : {false, true}) {
            for (const BlitCase& c : cases) {
                if (prepared) {
                    ASSERT_TRUE(blend_PreparePicture(picture));
                } else {
                    blend_ForgetPicture(picture);
                }
                ASSERT_EQ(blend_IsPrepared(picture), prepared);
                SCOPED_TRACE(std::string(prepared ? "runs of " : "pixels of ") + "picture " +
                             std::to_string(picture->w) + "x" + std::to_string(picture->h) + " from (" +
                             std::to_string(c.src.x) + "," + std::to_string(c.src.y) + ") to (" +
                             std::to_string(c.dst.x) + "," + std::to_string(c.dst.y) + ")");
                SDL_Surface* expected = nullptr;
                SDL_Surface* drawn = nullptr;
                BlitBothWays(picture, picture, c, &expected, &drawn);
                ASSERT_EQ(expected->format->Gmask, 0x7e0u);
                int different = 0;
                int changed = 0;
                SDL_Surface* untouched = PatternedCanvas(40, 30);
                for (int y = 0; y < 30; y++) {
                    for (int x = 0; x < 40; x++) {
                        different += Pixel16(expected, x, y) != Pixel16(drawn, x, y);
                        changed += Pixel16(untouched, x, y) != Pixel16(drawn, x, y);
                    }
                }
                EXPECT_EQ(different, 0);
                if (c.src.x / 2 < picture->w) {
                    EXPECT_GT(changed, 0); // the blend did draw
                }
                SDL_FreeSurface(untouched);
                SDL_FreeSurface(expected);
                SDL_FreeSurface(drawn);
            }
        }
        blend_ForgetPicture(picture);
    }
    FreeSurfaceSafe(pictures[0]);
    FreeSurfaceSafe(pictures[1]);
    SDL_FreeSurface(made);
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

// A FIFO would hold the loader's open until some other program wrote to it: the game would hang on its
// loading screen. A FIFO, a link to one and a directory are refused at once, by either loader.
TEST_F(Pictures, PictureThatIsNoRegularFileEndsTheProgramNamingIt)
{
    testkit_UseDeathTestStyle();
    // A fresh folder each run: one left by an earlier run that stopped part-way must not be in the way.
    std::string pattern = ::testing::TempDir() + "zorbix_irregular_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern + "/";
    const std::string fifo = dir + "fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = dir + "link.bmp";
    ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
    const std::string folder = dir + "folder.jpg";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);

    struct Case {
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {fifo, "not a regular file"},
        {link, "not a regular file"},
        {folder, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string message_end = "\"[^\"]*" + c.file.substr(dir.size()) + "\"\\. Raison: " + c.reason;
        EXPECT_EXIT((alarm(HANG_LIMIT_S), LoadSurfaceIMG(c.file.c_str())), ::testing::ExitedWithCode(1),
                    "Dans le fichier chargement\\.c \\(fonction IMG_Load\\): Impossible de charger l'image " +
                        message_end);
        EXPECT_EXIT(
            (alarm(HANG_LIMIT_S), LoadSurfaceBMP(c.file.c_str(), 1, 255, 255, 255)),
            ::testing::ExitedWithCode(1),
            "Dans le fichier chargement\\.c \\(fonction SDL_LoadBMP\\): Impossible de charger l'image " +
                message_end);
    }
    std::remove(link.c_str());
    std::remove(fifo.c_str());
    rmdir(folder.c_str());
    rmdir(dir.c_str());
}

// The decoders tell a picture's format by its first bytes, and so does the check for a cut-off end: a
// whole PNG named .jpg loads, and a PNG named .jpg that is cut short is reported missing its PNG end.
// The worlds' scenes are decoded during the loading screen: one missing, no regular file, cut short or
// refused by the decoder stops the program there.
TEST_F(Pictures, AWorldSceneIsRefusedAtStartUp)
{
    testkit_UseDeathTestStyle();
    const std::string dir = ::testing::TempDir() + "zorbix_worlds_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + dir + " && cp -r gfx " + dir + "/").c_str()), 0);
    const std::string scene = dir + "/gfx/background/world7.jpg";
    const long size = FileSize("gfx/background/world7.jpg");
    struct Case {
        const char* name;
        void (*spoil)(const std::string& scene, long size);
        const char* message;
    };
    const Case cases[] = {
        {"missing", [](const std::string& file, long) { std::remove(file.c_str()); },
         "fonction IMG_Load\\): Impossible de charger l'image \"gfx/background/world7\\.jpg\"\\. Raison: No "
         "such file"},
        {"a FIFO",
         [](const std::string& file, long) {
             std::remove(file.c_str());
             mkfifo(file.c_str(), 0600);
         },
         "Impossible de charger l'image \"gfx/background/world7\\.jpg\"\\. Raison: not a regular file"},
        {"cut short",
         [](const std::string& file, long length) {
             CopyBytes("gfx/background/world7.jpg", file, length / 2);
         },
         "l'image \"gfx/background/world7\\.jpg\" est tronqu"},
        {"a JPEG of the wrong size",
         [](const std::string& file, long) { CopyBytes("gfx/buttons/seul_on.jpg", file); },
         "l'image \"gfx/background/world7\\.jpg\" mesure 75.75 pixels au lieu de 320.240"},
        {"a PNG of the wrong size",
         [](const std::string& file, long) { CopyBytes("gfx/fonts/16/bleu.png", file); },
         "l'image \"gfx/background/world7\\.jpg\" mesure [0-9]+.16 pixels au lieu de 320.240"},
        {"no picture at all",
         [](const std::string& file, long) {
             FILE* junk = std::fopen(file.c_str(), "wb");
             std::fputs("\xff\xd8 not a picture \xff\xd9", junk);
             std::fclose(junk);
         },
         "Impossible de charger l'image \"gfx/background/world7\\.jpg\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(scene.c_str()); // the FIFO of the case before would hold the copy
        CopyBytes("gfx/background/world7.jpg", scene);
        c.spoil(scene, size);
        EXPECT_EXIT((alarm(HANG_LIMIT_S), chdir(dir.c_str()) == 0 ? LoadAllSurfaces() : std::exit(2)),
                    ::testing::ExitedWithCode(1), c.message);
    }
    EXPECT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}

TEST_F(Pictures, APictureIsCheckedAsTheFormatItsBytesGive)
{
    testkit_UseDeathTestStyle();
    const char* png = "gfx/fonts/16/bleu.png";
    const char* jpeg = "gfx/buttons/seul_on.jpg";
    const long png_size = FileSize(png);
    const long jpeg_size = FileSize(jpeg);
    ASSERT_GT(png_size, 0);
    ASSERT_GT(jpeg_size, 0);
    struct Case {
        const char* from;
        const char* name;
        long length;
        const char* missing; // null when it loads
    };
    const Case cases[] = {
        {png, "zorbix_png_named.jpg", png_size, nullptr},
        {jpeg, "zorbix_jpeg_named.png", jpeg_size, nullptr},
        {png, "zorbix_png_named.bmp", png_size, nullptr},
        {png, "zorbix_cut_png_named.jpg", png_size - 12, "PNG IEND chunk"},
        {jpeg, "zorbix_cut_jpeg_named.png", jpeg_size * 2 / 3, "JPEG end-of-image mark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ::testing::TempDir() + c.name;
        CopyBytes(c.from, path, c.length);
        if (c.missing == nullptr) {
            EXPECT_EXIT(
                {
                    SDL_Surface* picture = LoadSurfaceIMG(path.c_str());
                    const bool loaded = picture != nullptr;
                    FreeSurfaceSafe(picture);
                    std::exit(loaded ? 0 : 2);
                },
                ::testing::ExitedWithCode(0), "");
        } else {
            EXPECT_EXIT(LoadSurfaceIMG(path.c_str()), ::testing::ExitedWithCode(1),
                        std::string("l'image \"[^\"]*") + c.name + "\" est tronqu.e \\(" + c.missing +
                            " manquant\\)");
        }
        std::remove(path.c_str());
    }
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
