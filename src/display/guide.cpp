// The aim guide's dots: two lists (this frame's, the previous frame's), the two records that stand for
// them in the queues, and a coarse map of the screen noting what has been drawn since the dots were.
#include "display/guide.h"

#include <algorithm>
#include <cstring>

int guide_drawn_frames = 0;
int guide_kept_frames = 0;
int guide_mended_frames = 0;

namespace {

constexpr int TILE_SHIFT = 3; // the map notes the screen in tiles of 8 × 8 pixels
constexpr int TILE_COLUMNS = (SCREEN_WIDTH + (1 << TILE_SHIFT) - 1) >> TILE_SHIFT;
constexpr int TILE_ROWS = (SCREEN_HEIGHT + (1 << TILE_SHIFT) - 1) >> TILE_SHIFT;

GuideDot lists[2][GUIDE_DOTS_MAX];
int counts[2];
SDL_Rect bounds[2]; // logical, around each list's dots
int current = 0;    // lists[current] holds this frame's dots, the other list the previous frame's

SDL_Surface* dot_picture = nullptr;
SDL_Surface* patch_background = nullptr;
int background_left = 0;
int background_top = 0;

// The records' surfaces: they only tell the guide's records apart, and are never given to SDL.
SDL_Surface patch_marker;
SDL_Surface dot_marker;
int patch_position = -1; // where guide_Queue put the records, or −1
int dot_position = -1;

int serial = 0;        // guide_Begin calls
int drawn_serial = -1; // the frame whose dots the screen shows, drawn whole; −1 when none
int decided_serial = -1;
// What the frame does with its dots, decided when the patches are drawn: nothing (they stand as they
// would be drawn), mend them where something was drawn over them, or patch and draw them all.
enum Decision { KEEP, MEND, REDRAW };
Decision decision = REDRAW;

// Tiles drawn over since the dots were last drawn (or left standing).
Uint8 drawn_over[TILE_ROWS][TILE_COLUMNS];
bool anything_drawn_over = false;

const GuideDot* Previous()
{
    return lists[1 - current];
}

int PreviousCount()
{
    return counts[1 - current];
}

// A dot's rectangle on the screen, as display_HalveRect gives it (x / 2 truncated toward zero).
SDL_Rect HalfDot(GuideDot dot)
{
    const int w = dot_picture != nullptr ? dot_picture->w : 0;
    const int h = dot_picture != nullptr ? dot_picture->h : 0;
    return {static_cast<Sint16>(dot.x / 2), static_cast<Sint16>(dot.y / 2), static_cast<Uint16>(w),
            static_cast<Uint16>(h)};
}

bool Overlaps(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool DotsQueued()
{
    return dot_position >= 0 && dot_position < fill_count && fill_queue[dot_position].surface == &dot_marker;
}

// What a queued record will draw on the screen, noted before it is drawn.
void NoteRecord(const FillRecord& record)
{
    if (guide_IsRecord(record) || record.surface == nullptr) {
        return;
    }
    const SDL_Rect source = display_HalveRect(record.src);
    const SDL_Rect destination = display_HalveRect(record.dst);
    guide_NoteDrawn(destination.x, destination.y, source.w, source.h);
}

bool DrawnOver(const SDL_Rect& rect)
{
    const int left = std::max(0, static_cast<int>(rect.x)) >> TILE_SHIFT;
    const int top = std::max(0, static_cast<int>(rect.y)) >> TILE_SHIFT;
    const int right = std::min(SCREEN_WIDTH - 1, rect.x + rect.w - 1) >> TILE_SHIFT;
    const int bottom = std::min(SCREEN_HEIGHT - 1, rect.y + rect.h - 1) >> TILE_SHIFT;
    for (int row = top; row <= bottom; row++) {
        for (int column = left; column <= right; column++) {
            if (drawn_over[row][column] != 0) {
                return true;
            }
        }
    }
    return false;
}

// Whether the screen shows this frame's dots as the previous frame drew them: the same dots, drawn whole.
bool SameAsShown()
{
    if (drawn_serial != serial - 1 || counts[current] != PreviousCount()) {
        return false;
    }
    return std::memcmp(lists[current], Previous(), sizeof(GuideDot) * static_cast<size_t>(counts[current])) ==
           0;
}

// The dot's pixels that are not its colour key, for drawing many dots at once.
struct DotPixel {
    int offset; // from the dot's top-left on the screen, in pixels of the screen's rows
    Sint16 x;   // from the dot's top-left
    Sint16 y;
    Uint16 colour;
};
constexpr int DOT_PIXELS_MAX = 64 * 64;
DotPixel dot_pixels[DOT_PIXELS_MAX];
int dot_pixel_count = 0;

// Whether a w × h rectangle at (x, y) lies inside the screen's clip rectangle.
bool InsideClip(int x, int y, int w, int h)
{
    const SDL_Rect& clip = GP2Xscreen->clip_rect;
    return x >= clip.x && y >= clip.y && x + w <= clip.x + clip.w && y + h <= clip.y + clip.h;
}

Uint16* ScreenAt(int x, int y)
{
    return reinterpret_cast<Uint16*>(static_cast<Uint8*>(GP2Xscreen->pixels) + y * GP2Xscreen->pitch) + x;
}

// Lists the dot's pixels; false when the dot is not copied directly (each dot then goes through
// display_BlitHalved, which draws it the same way).
bool ListDotPixels()
{
    dot_pixel_count = 0;
    if (!display_CopiesDirectly(dot_picture, GP2Xscreen) ||
        dot_picture->w * dot_picture->h > DOT_PIXELS_MAX || GP2Xscreen->pitch % 2 != 0) {
        return false;
    }
    const bool keyed = (dot_picture->flags & SDL_SRCCOLORKEY) != 0;
    const auto key = static_cast<Uint16>(dot_picture->format->colorkey);
    const int screen_row = GP2Xscreen->pitch / 2;
    for (int y = 0; y < dot_picture->h; y++) {
        const auto* row = reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(dot_picture->pixels) +
                                                          y * dot_picture->pitch);
        for (int x = 0; x < dot_picture->w; x++) {
            if (!keyed || row[x] != key) {
                dot_pixels[dot_pixel_count++] = {y * screen_row + x, static_cast<Sint16>(x),
                                                 static_cast<Sint16>(y), row[x]};
            }
        }
    }
    return true;
}

// Where the background piece under a dot lies in the background, real pixels; false when it cannot be
// copied directly, whole, onto the screen (display_BlitHalved then clips it as SDL would).
bool PatchSource(GuideDot dot, bool direct, SDL_Rect* source)
{
    const int w = dot_picture->w;
    const int h = dot_picture->h;
    *source = {static_cast<Sint16>(display_PieceUnder(dot.x, background_left) / 2),
               static_cast<Sint16>(display_PieceUnder(dot.y, background_top) / 2), static_cast<Uint16>(w),
               static_cast<Uint16>(h)};
    const SDL_Rect destination = HalfDot(dot);
    return direct && source->x >= 0 && source->y >= 0 && source->x + w <= patch_background->w &&
           source->y + h <= patch_background->h && InsideClip(destination.x, destination.y, w, h);
}

bool PatchesDirect()
{
    return display_CopiesDirectly(patch_background, GP2Xscreen) && GP2Xscreen->pitch % 2 == 0 &&
           patch_background->pitch % 2 == 0;
}

// Copies the background piece under a dot onto the screen; `mend` copies only the pixels in tiles drawn
// over.
void CopyPatch(GuideDot dot, const SDL_Rect& source, bool mend)
{
    const SDL_Rect destination = HalfDot(dot);
    const auto* from = reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(patch_background->pixels) +
                                                       source.y * patch_background->pitch) +
                       source.x;
    Uint16* to = ScreenAt(destination.x, destination.y);
    for (int row = 0; row < source.h; row++) {
        const Uint8* tiles = drawn_over[(destination.y + row) >> TILE_SHIFT];
        for (int column = 0; column < source.w; column++) {
            if (!mend || tiles[(destination.x + column) >> TILE_SHIFT] != 0) {
                to[column] = from[column];
            }
        }
        from += patch_background->pitch / 2;
        to += GP2Xscreen->pitch / 2;
    }
}

// Whether every dot drawn over can be mended pixel by pixel (copied directly, whole on the screen).
bool CanMend()
{
    if (!ListDotPixels() || !PatchesDirect()) {
        return false;
    }
    const GuideDot* dots = lists[current];
    for (int i = 0; i < counts[current]; i++) {
        SDL_Rect source;
        if (DrawnOver(HalfDot(dots[i])) && !PatchSource(dots[i], true, &source)) {
            return false;
        }
    }
    return true;
}

// The patches of background over the previous frame's dots, as the frame's decision has them. The
// records drawn between the patches and the dots (later back fills, earlier fills) are noted first, so
// that the decision sees everything drawn before the dots. Where something was drawn over dots that have
// not moved, the screen is mended tile by tile: the background, then the dots, only in those tiles.
void DrawPatches()
{
    const bool dots_queued = DotsQueued();
    for (int i = patch_position + 1; i < back_fill_count; i++) {
        NoteRecord(back_fill_queue[i]);
    }
    if (dots_queued) {
        for (int i = 0; i < dot_position; i++) {
            NoteRecord(fill_queue[i]);
        }
    }
    decided_serial = serial;
    if (!dots_queued || !SameAsShown()) {
        decision = REDRAW;
    } else if (!anything_drawn_over) {
        decision = KEEP;
    } else {
        decision = CanMend() ? MEND : REDRAW;
    }
    if (decision == KEEP || patch_background == nullptr || dot_picture == nullptr) {
        return;
    }
    const GuideDot* dots = Previous();
    const bool direct = PatchesDirect();
    for (int i = 0; i < PreviousCount(); i++) {
        if (decision == MEND && !DrawnOver(HalfDot(dots[i]))) {
            continue;
        }
        SDL_Rect source;
        if (PatchSource(dots[i], direct, &source)) {
            CopyPatch(dots[i], source, decision == MEND);
        } else {
            SDL_Rect destination = HalfDot(dots[i]);
            display_BlitHalved(patch_background, &source, GP2Xscreen, &destination);
        }
    }
}

void DrawDots()
{
    // Patches not drawn this frame (their record was dropped) decide nothing: the dots are drawn.
    if (decided_serial != serial) {
        decision = REDRAW;
    }
    if (decision != KEEP && dot_picture != nullptr) {
        const GuideDot* dots = lists[current];
        const SDL_Rect whole = display_HalveRect(
            {0, 0, static_cast<Uint16>(2 * dot_picture->w), static_cast<Uint16>(2 * dot_picture->h)});
        const bool direct = ListDotPixels(); // always so when mending
        for (int i = 0; i < counts[current]; i++) {
            SDL_Rect destination = HalfDot(dots[i]);
            if (decision == MEND) {
                if (!DrawnOver(destination)) {
                    continue;
                }
                Uint16* to = ScreenAt(destination.x, destination.y);
                for (int k = 0; k < dot_pixel_count; k++) {
                    const DotPixel& pixel = dot_pixels[k];
                    if (drawn_over[(destination.y + pixel.y) >> TILE_SHIFT]
                                  [(destination.x + pixel.x) >> TILE_SHIFT] != 0) {
                        to[pixel.offset] = pixel.colour;
                    }
                }
            } else if (direct && InsideClip(destination.x, destination.y, dot_picture->w, dot_picture->h)) {
                Uint16* to = ScreenAt(destination.x, destination.y);
                for (int k = 0; k < dot_pixel_count; k++) {
                    to[dot_pixels[k].offset] = dot_pixels[k].colour;
                }
            } else {
                SDL_Rect source = whole;
                display_BlitHalved(dot_picture, &source, GP2Xscreen, &destination);
            }
        }
    }
    if (decision == REDRAW) {
        guide_drawn_frames++;
    } else if (decision == MEND) {
        guide_mended_frames++;
    } else {
        guide_kept_frames++;
    }
    drawn_serial = serial;
    decided_serial = -1;
    if (anything_drawn_over) {
        std::memset(drawn_over, 0, sizeof drawn_over);
        anything_drawn_over = false;
    }
}

} // namespace

void guide_Begin(SDL_Surface* dot, SDL_Surface* background, int background_x, int background_y)
{
    current = 1 - current;
    counts[current] = 0;
    bounds[current] = {0, 0, 0, 0};
    serial++;
    dot_picture = dot;
    patch_background = background;
    background_left = background_x;
    background_top = background_y;
    patch_position = -1;
    dot_position = -1;
}

bool guide_Add(int x, int y)
{
    if (counts[current] >= GUIDE_DOTS_MAX) {
        return false;
    }
    lists[current][counts[current]] = {static_cast<Sint16>(x), static_cast<Sint16>(y)};
    counts[current]++;
    // The records' place: the rectangle around the dots, for whoever reads the queues.
    const int w = dot_picture != nullptr ? 2 * dot_picture->w : 0;
    const int h = dot_picture != nullptr ? 2 * dot_picture->h : 0;
    SDL_Rect& b = bounds[current];
    if (counts[current] == 1) {
        b = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    } else {
        const int left = std::min(static_cast<int>(b.x), x);
        const int top = std::min(static_cast<int>(b.y), y);
        const int right = std::max(b.x + b.w, x + w);
        const int bottom = std::max(b.y + b.h, y + h);
        b = {static_cast<Sint16>(left), static_cast<Sint16>(top), static_cast<Uint16>(right - left),
             static_cast<Uint16>(bottom - top)};
    }
    return true;
}

void guide_Queue()
{
    const SDL_Rect nothing = {0, 0, 0, 0};
    const SDL_Rect patches = bounds[1 - current];
    const int back_before = back_fill_count;
    display_AddBackFill(&patch_marker, &nothing, &patches);
    if (back_fill_count > back_before) {
        patch_position = back_before;
    }
    const SDL_Rect dots = bounds[current];
    const int fill_before = fill_count;
    display_AddFill(&dot_marker, &nothing, &dots);
    if (fill_count > fill_before) {
        dot_position = fill_before;
    }
}

void guide_Forget()
{
    counts[current] = 0;
    bounds[current] = {0, 0, 0, 0};
    drawn_serial = -1;
}

int guide_DotCount()
{
    return counts[current];
}

GuideDot guide_Dot(int index)
{
    return lists[current][index];
}

int guide_PreviousCount()
{
    return PreviousCount();
}

GuideDot guide_PreviousDot(int index)
{
    return Previous()[index];
}

bool guide_IsRecord(const FillRecord& record)
{
    return record.surface == &patch_marker || record.surface == &dot_marker;
}

bool guide_Reaches(const FillRecord& record, const SDL_Rect& screen_rect)
{
    const bool patches = record.surface == &patch_marker;
    const GuideDot* dots = patches ? Previous() : lists[current];
    const int count = patches ? PreviousCount() : counts[current];
    if (!Overlaps(display_HalveRect(patches ? bounds[1 - current] : bounds[current]), screen_rect)) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        if (Overlaps(HalfDot(dots[i]), screen_rect)) {
            return true;
        }
    }
    return false;
}

void guide_DrawRecord(const FillRecord& record)
{
    if (record.surface == &patch_marker) {
        DrawPatches();
    } else if (record.surface == &dot_marker) {
        DrawDots();
    }
}

void guide_NoteDrawn(int x, int y, int w, int h)
{
    // Nothing to watch over while no dots are shown (no guide in this battle).
    if (drawn_serial < 0) {
        return;
    }
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int right = std::min(SCREEN_WIDTH, x + w) - 1;
    const int bottom = std::min(SCREEN_HEIGHT, y + h) - 1;
    if (right < left || bottom < top) {
        return;
    }
    for (int row = top >> TILE_SHIFT; row <= bottom >> TILE_SHIFT; row++) {
        std::memset(&drawn_over[row][left >> TILE_SHIFT], 1,
                    static_cast<size_t>((right >> TILE_SHIFT) - (left >> TILE_SHIFT) + 1));
    }
    anything_drawn_over = true;
}
