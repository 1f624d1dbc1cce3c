// The committed pictures: every file the game loads exists, decodes, has the size the drawing code
// relies on, and keeps the transparency the drawing code expects.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Bmp files go through SDL_LoadBMP, and every other file goes through SDL_image's IMG_Load.
enum class Loader { Image, Bmp };

struct AssetCase {
    std::string path;
    int width;  // pixels
    int height; // pixels
    Loader loader;
};

// Glyph codes count from 1, so code k starts at x = (k − 1) × cell width. GLYPH_SPACE, 46, is
// therefore the sheet's last cell; at size 16 it starts at 45 × 8 = 360.
constexpr int GLYPH_COUNT = 46;
constexpr int BUBBLE_FRAMES = 18;
constexpr int BUBBLE_SIZE = 16;
constexpr double MASCOT_SPACING = 37.5; // frames start 75 logical units apart
constexpr int MASCOT_HEIGHT = 37;
constexpr int GLYPH_FULL_STOP = 42;
constexpr int GLYPH_SPACE = 46;

const char* const FONT_COLOURS[] = {"bleu",   "bleufonce", "cyan",  "jaune", "mauve",
                                    "orange", "rose",      "rouge", "vert"};
const char* const BUBBLE_NAMES[] = {"vert",  "orange", "bleu", "rouge", "magenta",
                                    "jaune", "cyan",   "noir", "inv"};
// Frame counts of the mascot states 0 to 6, in order. They set both each strip's width and how
// many frames are checked.
const int MASCOT_FRAMES[] = {10, 17, 19, 11, 11, 11, 1};
const char* const BUTTON_NAMES[] = {"1joueur",       "multi",        "seul",       "vs_cpu", "vs_cpu_easy",
                                    "vs_cpu_medium", "vs_cpu_crazy", "cpu_vs_cpu", "local",  "lan_net",
                                    "join",          "host",         "connect"};
const char* const KEYED_SPRITES[] = {"rond_angle", "offset_court", "offset_long", "malus1", "malus2"};

struct FontSize {
    const char* dir;
    int cell_width; // pixels; the cell is twice as tall
};
// A sheet holds GLYPH_COUNT cells side by side, so the "16" sheets are 46 × 8 = 368 pixels wide
// and 16 tall.
const FontSize FONT_SIZES[] = {{"16", 8}, {"32", 16}, {"64", 32}};

std::vector<AssetCase> Catalogue()
{
    std::vector<AssetCase> cases;
    // Three sizes times nine colours gives 27 font sheets.
    for (const FontSize& size : FONT_SIZES)
        for (const char* colour : FONT_COLOURS)
            cases.push_back({std::string("gfx/fonts/") + size.dir + "/" + colour + ".png",
                             size.cell_width * GLYPH_COUNT, size.cell_width * 2, Loader::Image});
    for (const char* name : BUBBLE_NAMES)
        cases.push_back({std::string("gfx/bubbles_stuff/balles") + name + ".png", BUBBLE_SIZE * BUBBLE_FRAMES,
                         BUBBLE_SIZE, Loader::Image});
    const AssetCase fixed[] = {
        {"gfx/background/plage_1j.jpg", 320, 240, Loader::Image},
        {"gfx/background/plage_2j.jpg", 320, 240, Loader::Image},
        {"gfx/background/bg_full_menu.jpg", 320, 240, Loader::Image},
        {"gfx/background/bg_playable_1p_court.jpg", 133, 220, Loader::Image},
        {"gfx/background/bg_playable_1p_long.jpg", 277, 220, Loader::Image},
        {"gfx/background/bg_playable_2p_gauche.jpg", 133, 220, Loader::Image},
        {"gfx/background/bg_playable_2p_droite.jpg", 133, 220, Loader::Image},
        {"gfx/background/ip_fond.png", 120, 16, Loader::Image},
        {"gfx/background/cache_ip.png", 8, 16, Loader::Image},
        {"gfx/bubbles_stuff/rond_angle.bmp", 6, 6, Loader::Bmp},
        {"gfx/bubbles_stuff/offset_court.bmp", 128, 19, Loader::Bmp}, // one drop is 14 pixels: the bars join
        {"gfx/bubbles_stuff/offset_long.bmp", 272, 19, Loader::Bmp},
        {"gfx/bubbles_stuff/malus1.bmp", 6, 8,
         Loader::Bmp}, // two columns of at most 9 fit between the fields
        {"gfx/bubbles_stuff/malus2.bmp", 9, 10, Loader::Bmp},
    };
    cases.insert(cases.end(), std::begin(fixed), std::end(fixed));
    for (int world = 1; world < 10; ++world)
        cases.push_back({"gfx/background/world" + std::to_string(world) + ".jpg", 320, 240, Loader::Image});
    // The width is the frame spacing times the frame count, rounded up: state 1's 17 frames give
    // ceil(637.5) = 638 pixels, and state 0's 10 frames give 375.
    for (int state = 0; state < 7; ++state)
        cases.push_back({"gfx/pix/etat" + std::to_string(state) + ".png",
                         static_cast<int>(std::ceil(MASCOT_SPACING * MASCOT_FRAMES[state])), MASCOT_HEIGHT,
                         Loader::Image});
    for (const char* name : BUTTON_NAMES)
        for (const char* state : {"_off", "_on"})
            cases.push_back({std::string("gfx/buttons/") + name + state + ".jpg", 75, 75, Loader::Image});
    return cases;
}

SDL_Surface* Load(const std::string& path, Loader loader)
{
    return loader == Loader::Bmp ? SDL_LoadBMP(path.c_str()) : IMG_Load(path.c_str());
}

struct Rgba {
    Uint8 r, g, b, a;
};

// No bounds check is made: x and y must lie inside the surface. The raw value is put together
// according to the pixel's byte size and then handed to the surface's format for conversion. Where
// the format has no alpha mask, SDL_GetRGBA reports alpha as 255.
Rgba PixelAt(SDL_Surface* surface, int x, int y)
{
    SDL_LockSurface(surface);
    const int bpp = surface->format->BytesPerPixel;
    const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bpp;
    Uint32 value = 0;
    // Three-byte pixels have no integer type of their own, so the bytes are assembled in the order
    // the platform's byte order lays them out.
    if (bpp == 3) {
        value = SDL_BYTEORDER == SDL_BIG_ENDIAN ? (p[0] << 16 | p[1] << 8 | p[2])
                                                : (p[0] | p[1] << 8 | p[2] << 16);
    } else if (bpp == 2) {
        Uint16 v16;
        // memcpy reads the 2- or 4-byte value without relying on the pixel's address being
        // aligned.
        std::memcpy(&v16, p, sizeof v16);
        value = v16;
    } else if (bpp == 1) {
        value = *p;
    } else {
        std::memcpy(&value, p, sizeof value);
    }
    SDL_UnlockSurface(surface);
    Rgba c{};
    SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// The largest and smallest alpha in a rectangle of a picture.
void AlphaRange(SDL_Surface* surface, int x0, int y0, int w, int h, int* lowest, int* highest)
{
    *lowest = 255;
    *highest = 0;
    // PixelAt is called, and the surface locked, once per pixel. A rectangle with no width or
    // height leaves lowest at 255 and highest at 0.
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const int a = PixelAt(surface, x, y).a;
            *lowest = std::min(*lowest, a);
            *highest = std::max(*highest, a);
        }
}

// unique_ptr calls the deleter only for a non-null pointer, so a failed load is never freed.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const
    {
        SDL_FreeSurface(s);
    }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The failure is recorded with EXPECT, so a null surface can still come back; each caller asserts
// on it before use.
Surface LoadOrFail(const std::string& path, Loader loader = Loader::Image)
{
    Surface surface(Load(path, loader));
    EXPECT_NE(surface, nullptr) << path << ": " << SDL_GetError();
    return surface;
}

TEST(Assets, EveryCataloguePictureLoadsAtItsSize)
{
    const std::vector<AssetCase> cases = Catalogue();
    // The catalogue adds up to 27 font sheets, 9 bubble strips, 14 fixed files, 9 worlds, 7 mascot
    // strips and 13 × 2 buttons: 92 in all.
    EXPECT_EQ(cases.size(), 92u);
    for (const AssetCase& asset : cases) {
        SCOPED_TRACE(asset.path);
        Surface surface(Load(asset.path, asset.loader));
        // The ASSERT ends the whole test at the first file that fails to load, so later files go
        // unchecked until it is loaded.
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        EXPECT_EQ(surface->w, asset.width);
        EXPECT_EQ(surface->h, asset.height);
    }
}

// The white-keyed sprites: white only where they are background (the corners of the round ones), and
// no near-white edge pixels that would show as a halo once white is made transparent.
TEST(Assets, KeyedSpritesUseWhiteOnlyAsBackground)
{
    for (const char* name : KEYED_SPRITES) {
        const std::string path = std::string("gfx/bubbles_stuff/") + name + ".bmp";
        SCOPED_TRACE(path);
        Surface sprite = LoadOrFail(path, Loader::Bmp);
        ASSERT_NE(sprite, nullptr);
        // Counts the pixels that are not pure white.
        int opaque = 0;
        for (int y = 0; y < sprite->h; ++y)
            for (int x = 0; x < sprite->w; ++x) {
                const Rgba c = PixelAt(sprite.get(), x, y);
                const bool white = c.r == 255 && c.g == 255 && c.b == 255;
                // Any pixel with all three channels at 220 or more, short of pure white, is a
                // near-white pixel.
                const bool near_white = !white && c.r >= 220 && c.g >= 220 && c.b >= 220;
                EXPECT_FALSE(near_white) << "near-white pixel at " << x << "," << y;
                opaque += white ? 0 : 1;
            }
        // malus1 at 6 × 8 = 48 pixels needs more than 12 of them not white.
        EXPECT_GT(opaque, sprite->w * sprite->h / 4) << "mostly background";
        // rfind with position 0 is a prefix test: only the names beginning with "offset" skip the
        // white-corner check.
        if (std::string(name).rfind("offset", 0) != 0) { // the ceiling bars are solid up to their top corners
            for (const auto& [x, y] :
                 {std::pair{0, 0}, {sprite->w - 1, 0}, {0, sprite->h - 1}, {sprite->w - 1, sprite->h - 1}}) {
                const Rgba c = PixelAt(sprite.get(), x, y);
                EXPECT_TRUE(c.r == 255 && c.g == 255 && c.b == 255) << "corner " << x << "," << y;
            }
        }
    }
    Surface malus1 = LoadOrFail("gfx/bubbles_stuff/malus1.bmp", Loader::Bmp);
    Surface malus2 = LoadOrFail("gfx/bubbles_stuff/malus2.bmp", Loader::Bmp);
    ASSERT_TRUE(malus1 && malus2);
    // At the catalogue sizes, 9 × 10 = 90 pixels against 6 × 8 = 48.
    EXPECT_GT(malus2->w * malus2->h, malus1->w * malus1->h) << "the icon worth seven must look bigger";
}

// Glyph cells: the space is blank and the full stop, which the loading screen uses as its progress
// cell, is solid; every other cell of the texts carries ink, on a transparent background.
TEST(Assets, FontSheetsHaveInkOnlyWhereTextNeedsIt)
{
    // These codes count from 1, like the GLYPH_ constants.
    const int text_codes[] = {1, 13, 26, 27, 36, 38, 39, 40, 43, 44, 45};
    for (const FontSize& size : FONT_SIZES)
        for (const char* colour : FONT_COLOURS) {
            const std::string path = std::string("gfx/fonts/") + size.dir + "/" + colour + ".png";
            SCOPED_TRACE(path);
            Surface sheet = LoadOrFail(path);
            ASSERT_NE(sheet, nullptr);
            // Without an alpha mask every alpha would read 255, and the transparency checks below
            // could not fail or pass for the right reason.
            ASSERT_NE(sheet->format->Amask, 0u) << "no alpha channel";
            const int w = size.cell_width, h = 2 * w;
            int lowest, highest;
            // The space cell starts at x = 45 × w; a highest alpha of 0 means every pixel in it is
            // fully transparent.
            AlphaRange(sheet.get(), (GLYPH_SPACE - 1) * w, 0, w, h, &lowest, &highest);
            EXPECT_EQ(highest, 0) << "space cell";
            for (int code : text_codes) {
                AlphaRange(sheet.get(), (code - 1) * w, 0, w, h, &lowest, &highest);
                EXPECT_EQ(lowest, 0) << "code " << code << " has no transparent background";
                EXPECT_EQ(highest, 255) << "code " << code << " has no solid ink";
            }
            int solid = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    solid += PixelAt(sheet.get(), (GLYPH_FULL_STOP - 1) * w + x, y).a == 255;
            // At size 16 the cell is 8 × 16 = 128 pixels, so at least 8 of them must be fully
            // opaque.
            EXPECT_GE(solid, w * h / 16) << "full stop too faint for a progress cell";
        }
}

// Bubbles are round on a transparent square in every frame; the mascot strips are transparent
// around the creature.
TEST(Assets, SpritesAreTransparentAroundTheirShape)
{
    for (const char* name : BUBBLE_NAMES) {
        const std::string path = std::string("gfx/bubbles_stuff/balles") + name + ".png";
        SCOPED_TRACE(path);
        Surface strip = LoadOrFail(path);
        ASSERT_NE(strip, nullptr);
        // In each 16-pixel frame, the top-left and bottom-right corners must be transparent and
        // the centre pixel opaque.
        for (int frame = 0; frame < BUBBLE_FRAMES; ++frame) {
            const int x0 = frame * BUBBLE_SIZE;
            EXPECT_EQ(PixelAt(strip.get(), x0, 0).a, 0) << "frame " << frame;
            EXPECT_EQ(PixelAt(strip.get(), x0 + BUBBLE_SIZE - 1, BUBBLE_SIZE - 1).a, 0) << "frame " << frame;
            EXPECT_EQ(PixelAt(strip.get(), x0 + BUBBLE_SIZE / 2, BUBBLE_SIZE / 2).a, 255)
                << "frame " << frame;
        }
    }
    for (int state = 0; state < 7; ++state) {
        Surface strip = LoadOrFail("gfx/pix/etat" + std::to_string(state) + ".png");
        ASSERT_NE(strip, nullptr);
        for (int frame = 0; frame < MASCOT_FRAMES[state]; ++frame) {
            // Frame 3 starts at floor(112.5) = 112. The 37 × 37 square checked from there stays
            // inside the strip: state 0's last frame starts at 337 and ends before 375.
            const int x0 = static_cast<int>(std::floor(MASCOT_SPACING * frame));
            int lowest, highest;
            AlphaRange(strip.get(), x0, 0, MASCOT_HEIGHT, MASCOT_HEIGHT, &lowest, &highest);
            EXPECT_EQ(lowest, 0) << "state " << state << " frame " << frame;
            EXPECT_EQ(highest, 255) << "state " << state << " frame " << frame << " is empty";
        }
    }
}

// Backspace on the address page covers one character cell with cache_ip: the panel must be made of
// exactly that patch, opaque, or erasing would leave a mark.
TEST(Assets, AddressPanelIsTiledWithItsErasePatch)
{
    Surface panel = LoadOrFail("gfx/background/ip_fond.png");
    Surface patch = LoadOrFail("gfx/background/cache_ip.png");
    ASSERT_TRUE(panel && patch);
    // ip_fond at 120 pixels wide is fifteen 8-pixel cells of the patch.
    ASSERT_EQ(panel->w % patch->w, 0);
    ASSERT_EQ(panel->h, patch->h);
    for (int cell = 0; cell < panel->w / patch->w; ++cell)
        for (int y = 0; y < patch->h; ++y)
            for (int x = 0; x < patch->w; ++x) {
                const Rgba a = PixelAt(panel.get(), cell * patch->w + x, y);
                const Rgba b = PixelAt(patch.get(), x, y);
                // All four channels must match; the ASSERT stops at the first pixel that differs.
                ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
                    << "cell " << cell << " differs at " << x << "," << y;
                // Patch opacity is checked inside the same loop, so it is checked once for each
                // cell the panel holds.
                ASSERT_EQ(b.a, 255) << "patch not opaque at " << x << "," << y;
            }
}

} // namespace
