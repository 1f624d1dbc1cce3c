// The picture catalogue: loading behind the progress screen, the title screen, and the release at exit.
#include "display/chargement.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include <SDL_image.h>

#include "base/sys.h"
#include "display/blend.h"
#include "display/display.h"
#include "display/picturecheck.h"
#include "display/text.h"

SDL_Surface* font_sheets[FONT_SHEET_COUNT];
SDL_Surface* bubble_sheets[BUBBLE_SHEET_COUNT];
SDL_Surface* bg_plage_1j;
SDL_Surface* bg_plage_2j;
SDL_Surface* world_backgrounds[WORLD_COUNT];
SDL_Surface* bg_full_menu;
SDL_Surface* bg_playable_1p_court;
SDL_Surface* bg_playable_1p_long;
SDL_Surface* bg_playable_2p_gauche;
SDL_Surface* bg_playable_2p_droite;
SDL_Surface* rond_angle;
SDL_Surface* offset_court;
SDL_Surface* offset_long;
SDL_Surface* malus1;
SDL_Surface* malus2;
SDL_Surface* pix_etat[PIX_STATE_COUNT];
SDL_Surface* ip_fond;
SDL_Surface* cache_ip;
SDL_Surface *btn_1joueur_off, *btn_1joueur_on;
SDL_Surface *btn_multi_off, *btn_multi_on;
SDL_Surface *btn_seul_off, *btn_seul_on;
SDL_Surface *btn_vs_cpu_off, *btn_vs_cpu_on;
SDL_Surface *btn_vs_cpu_easy_off, *btn_vs_cpu_easy_on;
SDL_Surface *btn_vs_cpu_medium_off, *btn_vs_cpu_medium_on;
SDL_Surface *btn_vs_cpu_crazy_off, *btn_vs_cpu_crazy_on;
SDL_Surface *btn_cpu_vs_cpu_off, *btn_cpu_vs_cpu_on;
SDL_Surface *btn_local_off, *btn_local_on;
SDL_Surface *btn_lan_net_off, *btn_lan_net_on;
SDL_Surface *btn_join_off, *btn_join_on;
SDL_Surface *btn_host_off, *btn_host_on;
SDL_Surface *btn_connect_off, *btn_connect_on;

int chargement_own_conversion = 1;

constexpr int PATH_SIZE = 256; // every catalogue path is far shorter

static const char* const FONT_SIZE_DIRECTORIES[FONT_SIZE_COUNT] = {"16", "32", "64"};
static const char* const FONT_COLOUR_NAMES[FONT_COLOUR_COUNT] = {
    "bleu", "bleufonce", "cyan", "jaune", "mauve", "orange", "rose", "rouge", "vert"};
static const char* const BUBBLE_COLOUR_NAMES[BUBBLE_SHEET_COUNT] = {
    "vert", "orange", "bleu", "rouge", "magenta", "jaune", "cyan", "noir", "inv"};

struct ButtonPictures {
    const char* name;
    SDL_Surface** off;
    SDL_Surface** on;
};

// Load order; the loading screen shows one progress batch after each of the three groups.
constexpr int BUTTON_COUNT = 13;
constexpr int BUTTON_GROUP_1_END = 3;
constexpr int BUTTON_GROUP_2_END = 8;
static const ButtonPictures BUTTONS[BUTTON_COUNT] = {
    {"1joueur", &btn_1joueur_off, &btn_1joueur_on},
    {"multi", &btn_multi_off, &btn_multi_on},
    {"seul", &btn_seul_off, &btn_seul_on},
    {"vs_cpu", &btn_vs_cpu_off, &btn_vs_cpu_on},
    {"vs_cpu_easy", &btn_vs_cpu_easy_off, &btn_vs_cpu_easy_on},
    {"vs_cpu_medium", &btn_vs_cpu_medium_off, &btn_vs_cpu_medium_on},
    {"vs_cpu_crazy", &btn_vs_cpu_crazy_off, &btn_vs_cpu_crazy_on},
    {"cpu_vs_cpu", &btn_cpu_vs_cpu_off, &btn_cpu_vs_cpu_on},
    {"local", &btn_local_off, &btn_local_on},
    {"lan_net", &btn_lan_net_off, &btn_lan_net_on},
    {"join", &btn_join_off, &btn_join_on},
    {"host", &btn_host_off, &btn_host_on},
    {"connect", &btn_connect_off, &btn_connect_on},
};

// ---- Loaders ----

SDL_Surface* LoadSurfaceBMP(const char* file_name, int use_colour_key, int red, int green, int blue)
{
    SDL_RWops* stream = picturecheck_OpenPicture(file_name, "SDL_LoadBMP");
    SDL_Surface* loaded = stream != nullptr ? SDL_LoadBMP_RW(stream, 0) : nullptr;
    if (loaded == nullptr) {
        sys_Fatal("Dans le fichier chargement.c (fonction SDL_LoadBMP): Impossible de charger l'image "
                  "\"%s\". Raison: %s\n",
                  file_name, SDL_GetError());
    }
    picturecheck_CheckPicture(file_name, stream, loaded);
    SDL_RWclose(stream);
    if (use_colour_key == 1) {
        Uint32 key = SDL_MapRGB(loaded->format, static_cast<Uint8>(red), static_cast<Uint8>(green),
                                static_cast<Uint8>(blue));
        if (SDL_SetColorKey(loaded, SDL_SRCCOLORKEY | SDL_RLEACCEL, key) == -1) {
            sys_Fatal("LoadSurfaceBMP: SDL_SetColorKey returned NULL filename=\"%s\". Reason: %s\n",
                      file_name, SDL_GetError());
        }
    }
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    if (converted == nullptr) {
        sys_Fatal("LoadSurfaceBMP: SDL_DisplayFormat returned NULL filename=\"%s\". Reason: %s\n", file_name,
                  SDL_GetError());
    }
    SDL_FreeSurface(loaded);
    // The converted sprite keeps its key but not the run-length encoding: encoded, its pixels could only
    // be read under a lock, and display_Blit copies such small keyed pictures itself, faster than SDL's
    // encoded blit, with the same result (a pixel equal to the key is left out either way).
    if (use_colour_key == 1 &&
        SDL_SetColorKey(converted, SDL_SRCCOLORKEY, converted->format->colorkey) == -1) {
        sys_Fatal("LoadSurfaceBMP: SDL_SetColorKey returned NULL filename=\"%s\". Reason: %s\n", file_name,
                  SDL_GetError());
    }
    return converted;
}

// SDL's general converter spends some 40 instructions a pixel on the decoders' pictures (70 with the
// surface's set-up and clearing); the decoders give only two layouts, bytes R, G, B (JPEG) and R, G, B, A
// (PNG), and each goes to one format, so the game copies them itself into a surface made like SDL's own
// result, channel by channel with the same truncation (SDL drops the low bits of each 8-bit channel).
// The target's format and flags are learnt once from SDL's conversion of a one-pixel picture of the same
// layout; any other layout is left to SDL. Pictures.OwnConversionGivesSdlsPictures compares the two.
struct Conversion {
    SDL_Surface* probe; // SDL's conversion of a one-pixel picture of the layout, kept for its format
    bool tried;
};

static Conversion opaque_conversion;
static Conversion alpha_conversion;

static bool BytesAreRgb(const SDL_PixelFormat* format, int bytes_per_pixel)
{
    const bool little = SDL_BYTEORDER == SDL_LIL_ENDIAN;
    const Uint32 first = little ? 0x000000FFU : (bytes_per_pixel == 3 ? 0xFF0000U : 0xFF000000U);
    const Uint32 second = little ? 0x0000FF00U : (bytes_per_pixel == 3 ? 0x00FF00U : 0x00FF0000U);
    const Uint32 third = little ? 0x00FF0000U : (bytes_per_pixel == 3 ? 0x0000FFU : 0x0000FF00U);
    const Uint32 fourth = bytes_per_pixel == 3 ? 0U : (little ? 0xFF000000U : 0x000000FFU);
    return format->palette == nullptr && format->BytesPerPixel == bytes_per_pixel && format->Rmask == first &&
           format->Gmask == second && format->Bmask == third && format->Amask == fourth;
}

// The layout's conversion, or null when SDL should convert this picture itself.
static const SDL_Surface* ProbeFor(const SDL_Surface* loaded)
{
    const bool alpha = loaded->format->Amask != 0;
    if (!BytesAreRgb(loaded->format, alpha ? 4 : 3) || (loaded->flags & SDL_SRCCOLORKEY) != 0) {
        return nullptr;
    }
    Conversion* conversion = alpha ? &alpha_conversion : &opaque_conversion;
    if (!conversion->tried) {
        conversion->tried = true;
        SDL_Surface* pixel = SDL_CreateRGBSurface(
            loaded->flags & SDL_SRCALPHA, 1, 1, loaded->format->BitsPerPixel, loaded->format->Rmask,
            loaded->format->Gmask, loaded->format->Bmask, loaded->format->Amask);
        if (pixel != nullptr) {
            conversion->probe = alpha ? SDL_DisplayFormatAlpha(pixel) : SDL_DisplayFormat(pixel);
            SDL_FreeSurface(pixel);
        }
        const SDL_Surface* probe = conversion->probe;
        if (probe != nullptr && (probe->format->palette != nullptr ||
                                 (probe->format->BytesPerPixel != 2 && probe->format->BytesPerPixel != 4) ||
                                 (probe->flags & SDL_SRCCOLORKEY) != 0)) {
            SDL_FreeSurface(conversion->probe);
            conversion->probe = nullptr;
        }
    }
    return conversion->probe;
}

template <int FROM_BYTES, int TO_BYTES>
static void CopyChannels(const SDL_Surface* loaded, SDL_Surface* converted)
{
    const SDL_PixelFormat* to = converted->format;
    const int r_loss = to->Rloss, g_loss = to->Gloss, b_loss = to->Bloss, a_loss = to->Aloss;
    const int r_shift = to->Rshift, g_shift = to->Gshift, b_shift = to->Bshift, a_shift = to->Ashift;
    // Without an alpha channel in the picture, SDL makes every pixel opaque in a target that has one.
    const Uint32 opaque = FROM_BYTES == 3 ? to->Amask : 0;
    for (int y = 0; y < loaded->h; y++) {
        const Uint8* from = static_cast<const Uint8*>(loaded->pixels) + y * loaded->pitch;
        Uint8* row = static_cast<Uint8*>(converted->pixels) + y * converted->pitch;
        for (int x = 0; x < loaded->w; x++, from += FROM_BYTES, row += TO_BYTES) {
            Uint32 value = static_cast<Uint32>(from[0] >> r_loss) << r_shift |
                           static_cast<Uint32>(from[1] >> g_loss) << g_shift |
                           static_cast<Uint32>(from[2] >> b_loss) << b_shift | opaque;
            if constexpr (FROM_BYTES == 4) {
                value |= static_cast<Uint32>(from[3] >> a_loss) << a_shift;
            }
            if constexpr (TO_BYTES == 2) {
                const auto pixel = static_cast<Uint16>(value);
                std::memcpy(row, &pixel, 2);
            } else {
                std::memcpy(row, &value, 4);
            }
        }
    }
}

// The formats of a 16-bit screen and of its blender, written out: some 5 instructions a pixel in place of
// the 20 of the general copy above.
static void RowRgbTo565(const Uint8* from, void* row, int width)
{
    auto* to = static_cast<Uint16*>(row);
    int x = 0;
    // Four bytes read at a time, R, G and B in the low three in memory order; the row's last pixel is
    // read byte by byte, as its fourth byte may lie past the picture.
    for (; x < width - 1; x++, from += 3) {
        Uint32 word;
        std::memcpy(&word, from, 4);
        word = SDL_SwapLE32(word);
        to[x] = static_cast<Uint16>((word << 8 & 0xF800) | (word >> 5 & 0x07E0) | (word >> 19 & 0x001F));
    }
    for (; x < width; x++, from += 3) {
        to[x] = static_cast<Uint16>((from[0] >> 3) << 11 | (from[1] >> 2) << 5 | from[2] >> 3);
    }
}

static void RowRgbaToArgb(const Uint8* from, void* row, int width)
{
    auto* to = static_cast<Uint32*>(row);
    for (int x = 0; x < width; x++, from += 4) {
        Uint32 rgba;
        std::memcpy(&rgba, from, 4);
        to[x] = std::rotr(static_cast<Uint32>(SDL_SwapBE32(rgba)), 8); // R, G, B, A to A, R, G, B
    }
}

static bool IsFormat(const SDL_PixelFormat* format, int bytes_per_pixel, Uint32 red, Uint32 green,
                     Uint32 blue, Uint32 alpha)
{
    return format->BytesPerPixel == bytes_per_pixel && format->Rmask == red && format->Gmask == green &&
           format->Bmask == blue && format->Amask == alpha;
}

static void CopyRows(const SDL_Surface* loaded, SDL_Surface* converted,
                     void (*copy_row)(const Uint8*, void*, int))
{
    for (int y = 0; y < loaded->h; y++) {
        copy_row(static_cast<const Uint8*>(loaded->pixels) + y * loaded->pitch,
                 static_cast<Uint8*>(converted->pixels) + y * converted->pitch, loaded->w);
    }
}

// The picture in the probe's format, or null when SDL cannot make the surface.
static SDL_Surface* ConvertAsProbe(SDL_Surface* loaded, const SDL_Surface* probe)
{
    const SDL_PixelFormat* to = probe->format;
    SDL_Surface* converted =
        SDL_CreateRGBSurface(probe->flags & SDL_SRCALPHA, loaded->w, loaded->h, to->BitsPerPixel, to->Rmask,
                             to->Gmask, to->Bmask, to->Amask);
    if (converted == nullptr) {
        return nullptr;
    }
    SDL_LockSurface(loaded);
    SDL_LockSurface(converted);
    const bool four = loaded->format->BytesPerPixel == 4;
    if (!four && IsFormat(to, 2, 0xF800, 0x07E0, 0x001F, 0)) {
        CopyRows(loaded, converted, RowRgbTo565);
    } else if (four && IsFormat(to, 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)) {
        CopyRows(loaded, converted, RowRgbaToArgb);
    } else if (to->BytesPerPixel == 2) {
        four ? CopyChannels<4, 2>(loaded, converted) : CopyChannels<3, 2>(loaded, converted);
    } else {
        four ? CopyChannels<4, 4>(loaded, converted) : CopyChannels<3, 4>(loaded, converted);
    }
    SDL_UnlockSurface(converted);
    SDL_UnlockSurface(loaded);
    return converted;
}

// A picture in the screen's pixel format is copied by every blit as it stands; one in any other format
// (the decoders give 24-bit JPEGs and 32-bit PNGs) would be converted pixel by pixel at every blit. A
// picture with an alpha channel keeps it, in the layout the screen's blender reads fastest.
static SDL_Surface* ToScreenFormat(SDL_Surface* loaded, const char* file_name)
{
    const SDL_Surface* probe = chargement_own_conversion ? ProbeFor(loaded) : nullptr;
    SDL_Surface* converted = probe != nullptr ? ConvertAsProbe(loaded, probe) : nullptr;
    if (converted == nullptr) {
        converted = loaded->format->Amask != 0 ? SDL_DisplayFormatAlpha(loaded) : SDL_DisplayFormat(loaded);
    }
    if (converted == nullptr) {
        sys_Fatal("LoadSurfaceIMG: SDL_DisplayFormat returned NULL filename=\"%s\". Reason: %s\n", file_name,
                  SDL_GetError());
    }
    SDL_FreeSurface(loaded);
    return converted;
}

SDL_Surface* LoadSurfaceIMG(const char* file_name)
{
    // The decoder is chosen by the file's first bytes, as IMG_Load chooses it, not by its name.
    SDL_RWops* stream = picturecheck_OpenPicture(file_name, "IMG_Load");
    SDL_Surface* loaded = stream != nullptr ? IMG_Load_RW(stream, 0) : nullptr;
    if (loaded == nullptr) {
        sys_Fatal("Dans le fichier chargement.c (fonction IMG_Load): Impossible de charger l'image \"%s\". "
                  "Raison: %s\n",
                  file_name, SDL_GetError());
    }
    picturecheck_CheckPicture(file_name, stream, loaded);
    SDL_RWclose(stream);
    return ToScreenFormat(loaded, file_name);
}

void FreeSurfaceSafe(SDL_Surface* surface)
{
    if (surface != nullptr) {
        SDL_FreeSurface(surface);
    }
}

// The catalogue keeps no dangling pointer: a released entry becomes null.
static void Release(SDL_Surface** surface)
{
    FreeSurfaceSafe(*surface);
    *surface = nullptr;
}

static SDL_Surface* LoadSprite(const char* file_name)
{
    return LoadSurfaceBMP(file_name, 1, 255, 255, 255); // keyed on white
}

// ---- Loading screen ----

constexpr int LOADING_GLYPH = 16; // small blue glyphs, drawn straight to the screen
constexpr int LOADING_Y = 200;
constexpr int GLYPH_INDEX_OPEN_PAREN = GLYPH_OPEN_PAREN - 1;
constexpr int GLYPH_INDEX_CLOSE_PAREN = GLYPH_CLOSE_PAREN - 1;
constexpr int GLYPH_INDEX_PROGRESS = GLYPH_FULL_STOP - 1;

static void DrawLoadingGlyph(int glyph_index, int x)
{
    SDL_Rect source = {static_cast<Sint16>(glyph_index * LOADING_GLYPH), 0, LOADING_GLYPH, 2 * LOADING_GLYPH};
    SDL_Rect destination = {static_cast<Sint16>(x), LOADING_Y, LOADING_GLYPH, 2 * LOADING_GLYPH};
    display_Blit(font_sheets[FONT_SMALL * FONT_COLOUR_COUNT + FONT_BLEU], &source, GP2Xscreen, &destination);
}

// Draws the progress cells of one finished batch and shows them.
static void ShowProgress(const int* cell_x, int cell_count)
{
    for (int i = 0; i < cell_count; i++) {
        DrawLoadingGlyph(GLYPH_INDEX_PROGRESS, cell_x[i]);
    }
    display_UpdateScreen();
}

constexpr int LOADING_WORD_X = 80;
constexpr int OPEN_PAREN_X = 200;
constexpr int CLOSE_PAREN_X = 440;

static void DrawLoadingFrame()
{
    static const char LOADING_WORD[] = "LOADING";
    for (int i = 0; LOADING_WORD[i] != '\0'; i++) {
        DrawLoadingGlyph(LOADING_WORD[i] - 'A', LOADING_WORD_X + LOADING_GLYPH * i);
    }
    DrawLoadingGlyph(GLYPH_INDEX_OPEN_PAREN, OPEN_PAREN_X);
    DrawLoadingGlyph(GLYPH_INDEX_CLOSE_PAREN, CLOSE_PAREN_X);
}

// ---- Title screen ----

constexpr int TITLE_SLOT_COUNT = 10;
constexpr int TITLE_Y = 150;
static const int TITLE_SLOT_X[TITLE_SLOT_COUNT] = {100, 150, 190, 230, 270, 310, 350, 390, 430, 470};
static const int TITLE_SLOT_COLOUR[TITLE_SLOT_COUNT] = {FONT_BLEU,  FONT_BLEUFONCE, FONT_CYAN, FONT_JAUNE,
                                                        FONT_MAUVE, FONT_ORANGE,    FONT_ROSE, FONT_ROUGE,
                                                        FONT_VERT,  FONT_JAUNE};
static const char TITLE_NAME[] = "ZORBIX";

static void DrawTitleScreen()
{
    // The templates get their sizes only after loading, so the whole screen is spelt out here.
    SDL_Rect whole = {0, 0, LOGICAL_WIDTH, LOGICAL_HEIGHT};
    display_Blit(bg_full_menu, &whole, GP2Xscreen, &whole);
    const int width = GLYPH_WIDTHS[FONT_LARGE];
    for (int slot = 0; TITLE_NAME[slot] != '\0' && slot < TITLE_SLOT_COUNT; slot++) {
        int glyph_index = TITLE_NAME[slot] - 'A';
        SDL_Rect source = {static_cast<Sint16>(glyph_index * width), 0, static_cast<Uint16>(width),
                           static_cast<Uint16>(2 * width)};
        SDL_Rect destination = {static_cast<Sint16>(TITLE_SLOT_X[slot]), TITLE_Y, static_cast<Uint16>(width),
                                static_cast<Uint16>(2 * width)};
        SDL_Surface* sheet = font_sheets[FONT_LARGE * FONT_COLOUR_COUNT + TITLE_SLOT_COLOUR[slot]];
        display_Blit(sheet, &source, GP2Xscreen, &destination);
    }
    display_UpdateScreen();
}

// ---- Whole catalogue ----

static void LoadButtons(int first, int end)
{
    char path[PATH_SIZE];
    for (int i = first; i < end; i++) {
        std::snprintf(path, sizeof path, "gfx/buttons/%s_off.jpg", BUTTONS[i].name);
        *BUTTONS[i].off = LoadSurfaceIMG(path);
        std::snprintf(path, sizeof path, "gfx/buttons/%s_on.jpg", BUTTONS[i].name);
        *BUTTONS[i].on = LoadSurfaceIMG(path);
    }
}

static void WorldPath(char* path, size_t size, int world)
{
    std::snprintf(path, size, "gfx/background/world%d.jpg", world);
}

// The scenes of CLASSIC ADVENTURE's worlds after the beach are decoded here with the other pictures, so
// that no frame decodes one (some 5 M instructions each, more than a frame of the handheld) and nothing
// is allocated after start-up. A scene missing, no regular file, cut short, of the wrong size or refused
// by the decoder stops the program before the first menu.
static void LoadWorlds()
{
    char path[PATH_SIZE];
    for (int world = 1; world < WORLD_COUNT; world++) {
        WorldPath(path, sizeof path, world);
        world_backgrounds[world] = LoadSurfaceIMG(path);
    }
}

SDL_Surface* chargement_WorldScene(int world)
{
    if (world < 1 || world >= WORLD_COUNT) {
        return nullptr;
    }
    return world_backgrounds[world];
}

// The half-transparent pictures drawn most, at the start of every battle, level and page above all,
// kept as runs ready for blending: the bubbles, the small and medium fonts (some 7 M instructions). The
// large font, four times the medium one and drawn on few screens, is blended pixel by pixel.
static void PrepareBlends()
{
    for (const SDL_Surface* sheet : bubble_sheets) {
        blend_PreparePicture(sheet);
    }
    for (int size = FONT_SMALL; size <= FONT_MEDIUM; size++) {
        for (int colour = 0; colour < FONT_COLOUR_COUNT; colour++) {
            blend_PreparePicture(font_sheets[size * FONT_COLOUR_COUNT + colour]);
        }
    }
}

// Called once by frame_StartUp, with the screen open; ends with the title screen on display.
void LoadAllSurfaces()
{
    char path[PATH_SIZE];

    // Fonts: every colour of one size, size after size.
    for (int size = 0; size < FONT_SIZE_COUNT; size++) {
        for (int colour = 0; colour < FONT_COLOUR_COUNT; colour++) {
            std::snprintf(path, sizeof path, "gfx/fonts/%s/%s.png", FONT_SIZE_DIRECTORIES[size],
                          FONT_COLOUR_NAMES[colour]);
            font_sheets[size * FONT_COLOUR_COUNT + colour] = LoadSurfaceIMG(path);
        }
    }
    for (int colour = 0; colour < BUBBLE_SHEET_COUNT; colour++) {
        std::snprintf(path, sizeof path, "gfx/bubbles_stuff/balles%s.png", BUBBLE_COLOUR_NAMES[colour]);
        bubble_sheets[colour] = LoadSurfaceIMG(path);
    }
    PrepareBlends();
    DrawLoadingFrame();
    static const int FONTS_CELLS[] = {216, 232, 248};
    ShowProgress(FONTS_CELLS, 3);

    bg_plage_1j = LoadSurfaceIMG("gfx/background/plage_1j.jpg");
    bg_plage_2j = LoadSurfaceIMG("gfx/background/plage_2j.jpg");
    bg_full_menu = LoadSurfaceIMG("gfx/background/bg_full_menu.jpg");
    bg_playable_1p_court = LoadSurfaceIMG("gfx/background/bg_playable_1p_court.jpg");
    bg_playable_1p_long = LoadSurfaceIMG("gfx/background/bg_playable_1p_long.jpg");
    bg_playable_2p_gauche = LoadSurfaceIMG("gfx/background/bg_playable_2p_gauche.jpg");
    bg_playable_2p_droite = LoadSurfaceIMG("gfx/background/bg_playable_2p_droite.jpg");
    static const int BACKGROUND_CELLS[] = {264};
    ShowProgress(BACKGROUND_CELLS, 1);

    rond_angle = LoadSprite("gfx/bubbles_stuff/rond_angle.bmp");
    offset_court = LoadSprite("gfx/bubbles_stuff/offset_court.bmp");
    offset_long = LoadSprite("gfx/bubbles_stuff/offset_long.bmp");
    malus1 = LoadSprite("gfx/bubbles_stuff/malus1.bmp");
    malus2 = LoadSprite("gfx/bubbles_stuff/malus2.bmp");
    for (int state = 0; state < PIX_STATE_COUNT; state++) {
        std::snprintf(path, sizeof path, "gfx/pix/etat%d.png", state);
        pix_etat[state] = LoadSurfaceIMG(path);
    }
    static const int SPRITE_CELLS[] = {280, 296, 312};
    ShowProgress(SPRITE_CELLS, 3);

    ip_fond = LoadSurfaceIMG("gfx/background/ip_fond.png");
    cache_ip = LoadSurfaceIMG("gfx/background/cache_ip.png");
    static const int ADDRESS_CELLS[] = {328};
    ShowProgress(ADDRESS_CELLS, 1);

    LoadButtons(0, BUTTON_GROUP_1_END);
    static const int BUTTON_GROUP_1_CELLS[] = {344};
    ShowProgress(BUTTON_GROUP_1_CELLS, 1);
    LoadButtons(BUTTON_GROUP_1_END, BUTTON_GROUP_2_END);
    static const int BUTTON_GROUP_2_CELLS[] = {360};
    ShowProgress(BUTTON_GROUP_2_CELLS, 1);
    LoadButtons(BUTTON_GROUP_2_END, BUTTON_COUNT);
    static const int BUTTON_GROUP_3_CELLS[] = {376, 392};
    ShowProgress(BUTTON_GROUP_3_CELLS, 2);

    LoadWorlds();
    static const int WORLD_CELLS[] = {408, 424}; // the gap up to ')' is now full
    ShowProgress(WORLD_CELLS, 2);

    DrawTitleScreen();
}

// Called once by frame_ShutDown.
void FreeAllSurfaces()
{
    blend_ForgetPictures();
    Release(&bg_full_menu);
    Release(&bg_playable_1p_court);
    Release(&bg_playable_1p_long);
    Release(&bg_playable_2p_gauche);
    Release(&bg_playable_2p_droite);
    Release(&rond_angle);
    for (SDL_Surface*& picture : pix_etat) {
        Release(&picture);
    }
    Release(&offset_court);
    Release(&offset_long);
    Release(&malus1);
    Release(&malus2);
    Release(&ip_fond);
    Release(&cache_ip);
    for (SDL_Surface*& sheet : bubble_sheets) {
        Release(&sheet);
    }
    for (SDL_Surface*& sheet : font_sheets) {
        Release(&sheet);
    }
    for (const ButtonPictures& button : BUTTONS) {
        Release(button.off);
        Release(button.on);
    }
    Release(&bg_plage_1j);
    Release(&bg_plage_2j);
    for (SDL_Surface*& picture : world_backgrounds) {
        Release(&picture);
    }
    Release(&opaque_conversion.probe);
    Release(&alpha_conversion.probe);
    opaque_conversion.tried = false;
    alpha_conversion.tried = false;
}
