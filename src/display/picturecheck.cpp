// Opening a picture without waiting on it, the size every catalogue picture is drawn at, and the end
// marks of JPEG, PNG and BMP files.
#include "display/picturecheck.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/sys.h"
#include "display/display.h"
#include "display/text.h"

// Pictures are stored at half their logical size (the screen is 320 × 240 for 640 × 480 units).
constexpr int HALF = 2;
constexpr int PLAY_AREA_MARGIN = 5;   // the play-area picture reaches this far beyond the grid
constexpr int PLAY_AREA_HEIGHT = 440; // from above the ceiling to below the launcher; fixes field_bottom
constexpr int BUTTON_SIZE = 150;      // the menu's buttons fill the square that lights up under the pointer
constexpr int ANY_SIZE = 0;

struct PictureSize {
    const char* name;  // a file name, or the start of one ending in '*'
    int width, height; // logical units; ANY_SIZE where the game takes the picture's own
};

static int ShortPlayArea()
{
    return SHORT_GRID_WIDTH + 2 * PLAY_AREA_MARGIN;
}

static int LongPlayArea()
{
    return LONG_GRID_WIDTH + 2 * PLAY_AREA_MARGIN;
}

static const PictureSize PICTURE_SIZES[] = {
    {"gfx/bubbles_stuff/balles*", BUBBLE_FRAMES* BUBBLE_SIZE, BUBBLE_SIZE},
    {"gfx/background/plage_1j.jpg", LOGICAL_WIDTH, LOGICAL_HEIGHT},
    {"gfx/background/plage_2j.jpg", LOGICAL_WIDTH, LOGICAL_HEIGHT},
    {"gfx/background/world*", LOGICAL_WIDTH, LOGICAL_HEIGHT},
    {"gfx/background/bg_full_menu.jpg", LOGICAL_WIDTH, LOGICAL_HEIGHT},
    {"gfx/background/bg_playable_1p_court.jpg", ShortPlayArea(), PLAY_AREA_HEIGHT},
    {"gfx/background/bg_playable_1p_long.jpg", LongPlayArea(), PLAY_AREA_HEIGHT},
    {"gfx/background/bg_playable_2p_gauche.jpg", ShortPlayArea(), PLAY_AREA_HEIGHT},
    {"gfx/background/bg_playable_2p_droite.jpg", ShortPlayArea(), PLAY_AREA_HEIGHT},
    {"gfx/background/cache_ip.png", GLYPH_WIDTHS[FONT_SMALL], 2 * GLYPH_WIDTHS[FONT_SMALL]},
    {"gfx/bubbles_stuff/offset_court.bmp", SHORT_GRID_WIDTH, ANY_SIZE},
    {"gfx/bubbles_stuff/offset_long.bmp", LONG_GRID_WIDTH, ANY_SIZE},
    {"gfx/buttons/*", BUTTON_SIZE, BUTTON_SIZE},
};

static bool NameMatches(const char* pattern, const char* file_name)
{
    size_t length = std::strlen(pattern);
    if (length > 0 && pattern[length - 1] == '*') {
        return std::strncmp(pattern, file_name, length - 1) == 0;
    }
    return std::strcmp(pattern, file_name) == 0;
}

// The logical size the game draws the file at; false for a picture taken at its own size.
static bool ExpectedSize(const char* file_name, int* width, int* height)
{
    // Font strips: one cell per glyph code, gfx/fonts/<cell width>/<colour>.png.
    int cell = 0;
    if (std::sscanf(file_name, "gfx/fonts/%d/", &cell) == 1) {
        *width = GLYPH_SPACE * cell;
        *height = 2 * cell;
        return true;
    }
    // Mascot strips: the frames of the state's animation side by side.
    int state = -1;
    if (std::sscanf(file_name, "gfx/pix/etat%d.png", &state) == 1 && state >= 0 && state < PIX_STATE_COUNT) {
        *width = PIX_FRAME_COUNTS[state] * PIX_FRAME_SIZE;
        *height = PIX_FRAME_SIZE;
        return true;
    }
    for (const PictureSize& size : PICTURE_SIZES) {
        if (NameMatches(size.name, file_name)) {
            *width = size.width;
            *height = size.height;
            return true;
        }
    }
    return false;
}

// Whether a picture of that many pixels covers a logical length: half of it, rounded either way when
// the length is odd (the mascot's strips of 37.5-pixel frames keep their last half pixel).
static bool Covers(int pixels, int logical)
{
    return logical == ANY_SIZE ? pixels > 0 : pixels == logical / HALF || pixels == (logical + 1) / HALF;
}

// The pixels expected for a logical length, as the message shows them: "*" for any, "37/38" for odd.
static void DescribePixels(char* text, size_t size, int logical)
{
    if (logical == ANY_SIZE) {
        std::snprintf(text, size, "*");
    } else if (logical % HALF != 0) {
        std::snprintf(text, size, "%d/%d", logical / HALF, (logical + 1) / HALF);
    } else {
        std::snprintf(text, size, "%d", logical / HALF);
    }
}

constexpr int TAIL_SIZE = 64; // the end marks sit in the last bytes of a file
constexpr int HEAD_SIZE = 8;  // enough for the longest signature, PNG's

static bool Contains(const unsigned char* bytes, size_t count, const char* mark, size_t mark_length)
{
    for (size_t i = 0; i + mark_length <= count; i++) {
        if (std::memcmp(bytes + i, mark, mark_length) == 0) {
            return true;
        }
    }
    return false;
}

static bool StartsWith(const unsigned char* bytes, size_t count, const char* signature, size_t length)
{
    return count >= length && std::memcmp(bytes, signature, length) == 0;
}

// What is missing at the end of the file, or null when it ends as its format says. The format is told
// by the signature at the start, as IMG_Load tells it: a PNG named .jpg is still read as a PNG. JPEG
// data escapes every 0xFF byte, so the end-of-image mark FF D9 appears nowhere but at the end; a PNG
// ends with its IEND chunk; a BMP's header gives the file's length.
static const char* MissingEnd(SDL_RWops* file)
{
    unsigned char head[HEAD_SIZE] = {};
    unsigned char tail[TAIL_SIZE] = {};
    if (SDL_RWseek(file, 0, RW_SEEK_SET) != 0) {
        return nullptr; // the loader has just read it; nothing more to learn here
    }
    const int head_read = SDL_RWread(file, head, 1, HEAD_SIZE);
    const int size = SDL_RWseek(file, 0, RW_SEEK_END);
    if (head_read <= 0 || size < 0 ||
        SDL_RWseek(file, size > TAIL_SIZE ? size - TAIL_SIZE : 0, RW_SEEK_SET) < 0) {
        return nullptr;
    }
    const int tail_read = SDL_RWread(file, tail, 1, TAIL_SIZE);
    const size_t head_count = static_cast<size_t>(head_read);
    const size_t tail_count = tail_read > 0 ? static_cast<size_t>(tail_read) : 0;

    if (StartsWith(head, head_count, "\xff\xd8\xff", 3)) {
        return Contains(tail, tail_count, "\xff\xd9", 2) ? nullptr : "JPEG end-of-image mark";
    }
    if (StartsWith(head, head_count, "\x89PNG\r\n\x1a\n", HEAD_SIZE)) {
        return Contains(tail, tail_count, "IEND", 4) ? nullptr : "PNG IEND chunk";
    }
    constexpr size_t BMP_LENGTH_END = 6; // "BM", then the file's length in four bytes, least first
    if (StartsWith(head, head_count, "BM", 2) && head_count >= BMP_LENGTH_END) {
        long declared = head[2] | head[3] << 8 | head[4] << 16 | static_cast<long>(head[5]) << 24;
        return declared <= size ? nullptr : "BMP pixel rows";
    }
    return nullptr;
}

[[noreturn]] static void RefuseFile(const char* file_name, const char* loader_function, const char* reason)
{
    sys_Fatal("Dans le fichier chargement.c (fonction %s): Impossible de charger l'image \"%s\". "
              "Raison: %s\n",
              loader_function, file_name, reason);
}

SDL_RWops* picturecheck_OpenPicture(const char* file_name, const char* loader_function)
{
    // Opened without waiting, then looked at: the check is made on the file that will be read, so
    // nothing can slip in between the look and the open.
    const int descriptor = open(file_name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        SDL_SetError("%s", std::strerror(errno));
        return nullptr;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0) {
        RefuseFile(file_name, loader_function, std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        RefuseFile(file_name, loader_function, std::strerror(EISDIR));
    }
    if (!S_ISREG(status.st_mode)) {
        RefuseFile(file_name, loader_function, "not a regular file"); // a pipe or a device
    }
    const int flags = fcntl(descriptor, F_GETFL);
    FILE* stream = flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0
                       ? nullptr
                       : fdopen(descriptor, "rb");
    if (stream == nullptr) {
        RefuseFile(file_name, loader_function, std::strerror(errno));
    }
    SDL_RWops* file = SDL_RWFromFP(stream, SDL_TRUE);
    if (file == nullptr) {
        RefuseFile(file_name, loader_function, SDL_GetError());
    }
    return file;
}

void picturecheck_CheckEnd(const char* file_name, SDL_RWops* file)
{
    const char* missing = MissingEnd(file);
    if (missing != nullptr) {
        sys_Fatal("Dans le fichier chargement.c: l'image \"%s\" est tronqu\xe9"
                  "e (%s manquant): seule une partie en serait affich\xe9"
                  "e\n",
                  file_name, missing);
    }
}

// A picture of pixel_width × pixel_height pixels that the game draws at another size ends the program.
static void CheckSize(const char* file_name, int pixel_width, int pixel_height)
{
    int width = 0;
    int height = 0;
    if (!ExpectedSize(file_name, &width, &height)) {
        return;
    }
    if (!Covers(pixel_width, width) || !Covers(pixel_height, height)) {
        char expected_width[32];
        char expected_height[32];
        DescribePixels(expected_width, sizeof expected_width, width);
        DescribePixels(expected_height, sizeof expected_height, height);
        sys_Fatal("Dans le fichier chargement.c: l'image \"%s\" mesure %d\xd7%d pixels au lieu de %s\xd7%s\n",
                  file_name, pixel_width, pixel_height, expected_width, expected_height);
    }
}

void picturecheck_CheckPicture(const char* file_name, SDL_RWops* file, const SDL_Surface* picture)
{
    picturecheck_CheckEnd(file_name, file);
    CheckSize(file_name, picture->w, picture->h);
}
