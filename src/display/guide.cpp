// The aim guide's dots: two lists (this frame's, the previous frame's), the two records that stand for
// them in the queues, and a coarse map of the screen noting what has been drawn since the dots were.
#include "display/guide.h"

#include <algorithm>
#include <climits>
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
// The extremes of each list's dots' top-lefts (logical), while it has any.
struct Extent {
    int left, top, right, bottom;
};
Extent extents[2];
constexpr Extent NO_EXTENT = {SHRT_MAX, SHRT_MAX, SHRT_MIN, SHRT_MIN};
// Whether each list's dots go up the screen, each at or above the one before (a guide's path always
// climbs), so that the dots reaching a band of rows are found by halving the list.
bool climbing[2];
int current = 0; // lists[current] holds this frame's dots, the other list the previous frame's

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
SDL_Rect drawn_clip;   // the screen's clip when they were drawn: outside it they are not shown
int decided_serial = -1;
// What the frame does with its dots, decided when the patches are drawn: nothing (they stand as they
// would be drawn), mend them where something was drawn over them, or patch and draw them all.
enum Decision { KEEP, MEND, REDRAW };
Decision decision = REDRAW;

// Tiles drawn over since the dots were last drawn (or left standing): a bit for each tile of a row.
static_assert(TILE_COLUMNS <= 64);
Uint64 drawn_over[TILE_ROWS];
bool anything_drawn_over = false;
// Around the tiles drawn over: their first and last rows, and every column of any row.
int drawn_top = TILE_ROWS;
int drawn_bottom = -1;
Uint64 drawn_columns = 0;
int drawn_changes = 0; // calls of guide_NoteDrawn that marked a tile not marked before

// The dots drawn over, listed when the frame decides to mend them (its dots are the previous frame's),
// and the drawn_changes they were listed at.
int mended[GUIDE_DOTS_MAX];
int mended_count = 0;
int mended_at_changes = -1;

bool TileDrawnOver(int x, int y)
{
    return ((drawn_over[y >> TILE_SHIFT] >> (x >> TILE_SHIFT)) & 1) != 0;
}

const GuideDot* Previous()
{
    return lists[1 - current];
}

int PreviousCount()
{
    return counts[1 - current];
}

// The rectangle around a list's dots (logical), for whoever reads the queues.
SDL_Rect Bounds(int list)
{
    if (counts[list] == 0) {
        return {0, 0, 0, 0};
    }
    const int w = dot_picture != nullptr ? 2 * dot_picture->w : 0;
    const int h = dot_picture != nullptr ? 2 * dot_picture->h : 0;
    const Extent& e = extents[list];
    return {static_cast<Sint16>(e.left), static_cast<Sint16>(e.top),
            static_cast<Uint16>(e.right + w - e.left), static_cast<Uint16>(e.bottom + h - e.top)};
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
    if (right < left) {
        return false;
    }
    const Uint64 columns = (~Uint64{0} >> (63 - (right - left))) << left;
    if (bottom < drawn_top || top > drawn_bottom || (columns & drawn_columns) == 0) {
        return false;
    }
    for (int row = top; row <= bottom; row++) {
        if ((drawn_over[row] & columns) != 0) {
            return true;
        }
    }
    return false;
}

// Whether any tile under a dot has been drawn over.
bool DotDrawnOver(GuideDot dot)
{
    const int x = dot.x / 2;
    const int y = dot.y / 2;
    const int w = dot_picture->w;
    const int h = dot_picture->h;
    if (x < 0 || y < 0 || x + w > SCREEN_WIDTH || y + h > SCREEN_HEIGHT) {
        return DrawnOver(HalfDot(dot));
    }
    const int top = y >> TILE_SHIFT;
    const int bottom = (y + h - 1) >> TILE_SHIFT;
    if (bottom < drawn_top || top > drawn_bottom) {
        return false;
    }
    const Uint64 columns =
        ((Uint64{2} << ((x + w - 1) >> TILE_SHIFT)) - 1) & ~((Uint64{1} << (x >> TILE_SHIFT)) - 1);
    for (int row = top; row <= bottom; row++) {
        if ((drawn_over[row] & columns) != 0) {
            return true;
        }
    }
    return false;
}

// Lists this frame's dots that have been drawn over.
void ListMended()
{
    const GuideDot* dots = lists[current];
    mended_count = 0;
    for (int i = 0; i < counts[current]; i++) {
        if (DotDrawnOver(dots[i])) {
            mended[mended_count++] = i;
        }
    }
    mended_at_changes = drawn_changes;
}

// Whether the screen shows this frame's dots as the previous frame drew them: the same dots, drawn whole.
bool SameAsShown()
{
    const SDL_Rect& clip = GP2Xscreen->clip_rect;
    if (drawn_serial != serial - 1 || counts[current] != PreviousCount() || clip.x != drawn_clip.x ||
        clip.y != drawn_clip.y || clip.w != drawn_clip.w || clip.h != drawn_clip.h) {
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
// The same pixels as runs along the rows: the colours dot_colours[first] and the length − 1 after it.
struct DotRun {
    int offset; // of its first pixel, from the dot's top-left on the screen
    int first;  // its first colour in dot_colours
    int length;
};
DotRun dot_runs[DOT_PIXELS_MAX];
Uint16 dot_colours[DOT_PIXELS_MAX]; // dot_pixels' colours, in their order
int dot_run_count = 0;

// Copies n 16-bit pixels; the short runs of a dot and of its patch by a copy of fixed size.
inline void CopyPixels(Uint16* to, const Uint16* from, int n)
{
    switch (n) {
    case 2:
        std::memcpy(to, from, 2 * sizeof(Uint16));
        break;
    case 4:
        std::memcpy(to, from, 4 * sizeof(Uint16));
        break;
    case 6:
        std::memcpy(to, from, 6 * sizeof(Uint16));
        break;
    case 8:
        std::memcpy(to, from, 8 * sizeof(Uint16));
        break;
    default:
        for (int i = 0; i < n; i++) {
            to[i] = from[i];
        }
    }
}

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
    dot_run_count = 0;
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
                const bool continues = x > 0 && (!keyed || row[x - 1] != key);
                if (!continues) {
                    dot_runs[dot_run_count++] = {y * screen_row + x, dot_pixel_count, 0};
                }
                dot_runs[dot_run_count - 1].length++;
                dot_colours[dot_pixel_count] = row[x];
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
        const Uint64 tiles = drawn_over[(destination.y + row) >> TILE_SHIFT];
        for (int column = 0; column < source.w; column++) {
            if (!mend || ((tiles >> ((destination.x + column) >> TILE_SHIFT)) & 1) != 0) {
                to[column] = from[column];
            }
        }
        from += patch_background->pitch / 2;
        to += GP2Xscreen->pitch / 2;
    }
}

// The rectangle on the screen that a list's dots cover, each at its halved place (halving truncates toward
// zero, so the extremes halved are the extremes of the halved places).
SDL_Rect HalvedExtent(int list)
{
    const Extent& e = extents[list];
    const int w = dot_picture->w;
    const int h = dot_picture->h;
    return {static_cast<Sint16>(e.left / 2), static_cast<Sint16>(e.top / 2),
            static_cast<Uint16>(e.right / 2 + w - e.left / 2),
            static_cast<Uint16>(e.bottom / 2 + h - e.top / 2)};
}

// Copies a w × h block of 16-bit pixels; the dot's own width gets a copy of fixed size a row.
void CopyBlock(Uint16* to, int to_pitch, const Uint16* from, int from_pitch, int w, int h)
{
    for (int row = 0; row < h; row++) {
        CopyPixels(to, from, w);
        to += to_pitch;
        from += from_pitch;
    }
}

// Patches every dot of a list at once, when every patch lies whole inside the screen's clip and inside
// the background, both copied directly: the piece under a dot halved at (x, y) is the background's at
// (x − background_left / 2, y − background_top / 2). False, drawing nothing, otherwise.
bool CopyAllPatches(int list)
{
    if (counts[list] == 0 || !PatchesDirect()) {
        return counts[list] == 0;
    }
    const int w = dot_picture->w;
    const int h = dot_picture->h;
    const SDL_Rect area = HalvedExtent(list);
    const int origin_x = background_left / 2;
    const int origin_y = background_top / 2;
    if (!InsideClip(area.x, area.y, area.w, area.h) || area.x < origin_x || area.y < origin_y ||
        area.x + area.w > origin_x + patch_background->w ||
        area.y + area.h > origin_y + patch_background->h) {
        return false;
    }
    const int from_pitch = patch_background->pitch / 2;
    const int to_pitch = GP2Xscreen->pitch / 2;
    const auto* background = static_cast<const Uint16*>(patch_background->pixels);
    auto* screen = static_cast<Uint16*>(GP2Xscreen->pixels);
    const GuideDot* dots = lists[list];
    for (int i = 0; i < counts[list]; i++) {
        const int x = dots[i].x / 2;
        const int y = dots[i].y / 2;
        Uint16* to = screen + y * to_pitch + x;
        const Uint16* from = background + (y - origin_y) * from_pitch + (x - origin_x);
        CopyBlock(to, to_pitch, from, from_pitch, w, h);
    }
    return true;
}

// Whether every dot drawn over can be mended pixel by pixel (copied directly, whole on the screen).
bool CanMend()
{
    if (!ListDotPixels() || !PatchesDirect()) {
        return false;
    }
    ListMended();
    const GuideDot* dots = lists[current];
    for (int k = 0; k < mended_count; k++) {
        SDL_Rect source;
        if (!PatchSource(dots[mended[k]], true, &source)) {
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
    if (decision == MEND) {
        for (int k = 0; k < mended_count; k++) {
            SDL_Rect source;
            PatchSource(dots[mended[k]], true, &source);
            CopyPatch(dots[mended[k]], source, true);
        }
        return;
    }
    if (CopyAllPatches(1 - current)) {
        return;
    }
    const bool direct = PatchesDirect();
    for (int i = 0; i < PreviousCount(); i++) {
        SDL_Rect source;
        if (PatchSource(dots[i], direct, &source)) {
            CopyPatch(dots[i], source, false);
        } else {
            SDL_Rect destination = HalfDot(dots[i]);
            display_BlitHalved(patch_background, &source, GP2Xscreen, &destination);
        }
    }
}

// Draws one dot as the blit of its picture would.
void BlitDot(GuideDot dot)
{
    SDL_Rect source = display_HalveRect(
        {0, 0, static_cast<Uint16>(2 * dot_picture->w), static_cast<Uint16>(2 * dot_picture->h)});
    SDL_Rect destination = HalfDot(dot);
    display_BlitHalved(dot_picture, &source, GP2Xscreen, &destination);
}

void DrawAllDots()
{
    const GuideDot* dots = lists[current];
    const bool direct = ListDotPixels();
    const SDL_Rect area = HalvedExtent(current);
    const bool all_inside = direct && InsideClip(area.x, area.y, area.w, area.h);
    const int to_pitch = GP2Xscreen->pitch / 2;
    auto* screen = static_cast<Uint16*>(GP2Xscreen->pixels);
    for (int i = 0; i < counts[current]; i++) {
        const int x = dots[i].x / 2;
        const int y = dots[i].y / 2;
        if (all_inside || (direct && InsideClip(x, y, dot_picture->w, dot_picture->h))) {
            Uint16* to = screen + y * to_pitch + x;
            for (int k = 0; k < dot_run_count; k++) {
                CopyPixels(to + dot_runs[k].offset, dot_colours + dot_runs[k].first, dot_runs[k].length);
            }
        } else {
            BlitDot(dots[i]);
        }
    }
}

// The dots drawn over, only in the tiles drawn over; the list is made again if more was drawn over
// since the patches (a dot newly listed that does not lie whole on the screen is drawn whole).
void MendDots()
{
    ListDotPixels(); // always copied directly when mending
    if (mended_at_changes != drawn_changes) {
        ListMended();
    }
    const GuideDot* dots = lists[current];
    for (int k = 0; k < mended_count; k++) {
        const SDL_Rect destination = HalfDot(dots[mended[k]]);
        if (!InsideClip(destination.x, destination.y, destination.w, destination.h)) {
            BlitDot(dots[mended[k]]);
            continue;
        }
        Uint16* to = ScreenAt(destination.x, destination.y);
        for (int p = 0; p < dot_pixel_count; p++) {
            const DotPixel& pixel = dot_pixels[p];
            if (TileDrawnOver(destination.x + pixel.x, destination.y + pixel.y)) {
                to[pixel.offset] = pixel.colour;
            }
        }
    }
}

void DrawDots()
{
    // Patches not drawn this frame (their record was dropped) decide nothing: the dots are drawn.
    if (decided_serial != serial) {
        decision = REDRAW;
    }
    if (decision == MEND) {
        MendDots();
    } else if (decision == REDRAW && dot_picture != nullptr) {
        DrawAllDots();
    }
    if (decision == REDRAW) {
        guide_drawn_frames++;
    } else if (decision == MEND) {
        guide_mended_frames++;
    } else {
        guide_kept_frames++;
    }
    drawn_serial = serial;
    drawn_clip = GP2Xscreen->clip_rect;
    decided_serial = -1;
    if (anything_drawn_over) {
        std::memset(drawn_over, 0, sizeof drawn_over);
        anything_drawn_over = false;
        drawn_top = TILE_ROWS;
        drawn_bottom = -1;
        drawn_columns = 0;
    }
}

} // namespace

void guide_Begin(SDL_Surface* dot, SDL_Surface* background, int background_x, int background_y)
{
    current = 1 - current;
    counts[current] = 0;
    extents[current] = NO_EXTENT;
    climbing[current] = true;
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
    const GuideDot dot = {static_cast<Sint16>(x), static_cast<Sint16>(y)};
    return guide_AddRun(&dot, 1) == 1;
}

int guide_AddRun(const GuideDot* dots, int n)
{
    const int taken = std::max(0, std::min(n, GUIDE_DOTS_MAX - counts[current]));
    Extent e = extents[current];
    bool climbs = climbing[current];
    for (int i = 0; i < taken; i++) {
        const int x = dots[i].x;
        const int y = dots[i].y;
        climbs = climbs && y <= e.top;
        e.left = std::min(e.left, x);
        e.top = std::min(e.top, y);
        e.right = std::max(e.right, x);
        e.bottom = std::max(e.bottom, y);
    }
    extents[current] = e;
    climbing[current] = climbs;
    std::memcpy(lists[current] + counts[current], dots, sizeof(GuideDot) * static_cast<size_t>(taken));
    counts[current] += taken;
    return taken;
}

void guide_Queue()
{
    const SDL_Rect nothing = {0, 0, 0, 0};
    const SDL_Rect patches = Bounds(1 - current);
    const int back_before = back_fill_count;
    display_AddBackFill(&patch_marker, &nothing, &patches);
    if (back_fill_count > back_before) {
        patch_position = back_before;
    }
    const SDL_Rect dots = Bounds(current);
    const int fill_before = fill_count;
    display_AddFill(&dot_marker, &nothing, &dots);
    if (fill_count > fill_before) {
        dot_position = fill_before;
    }
}

void guide_Forget()
{
    counts[current] = 0;
    extents[current] = NO_EXTENT;
    climbing[current] = true;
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
    const int list = record.surface == &patch_marker ? 1 - current : current;
    const GuideDot* dots = lists[list];
    const int count = counts[list];
    if (!Overlaps(display_HalveRect(Bounds(list)), screen_rect)) {
        return false;
    }
    int first = 0;
    if (climbing[list] && dot_picture != nullptr) {
        // Skips the dots below the rectangle (halved tops at or past its bottom), the list's first ones.
        const int below = screen_rect.y + screen_rect.h;
        int last = count;
        while (first < last) {
            const int middle = (first + last) / 2;
            if (dots[middle].y / 2 >= below) {
                first = middle + 1;
            } else {
                last = middle;
            }
        }
    }
    for (int i = first; i < count; i++) {
        const SDL_Rect dot = HalfDot(dots[i]);
        if (Overlaps(dot, screen_rect)) {
            return true;
        }
        if (climbing[list] && dot.y + dot.h <= screen_rect.y) {
            return false; // this dot and all after it are above the rectangle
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
    const int first = left >> TILE_SHIFT;
    const Uint64 columns = (~Uint64{0} >> (63 - ((right >> TILE_SHIFT) - first))) << first;
    bool changed = false;
    for (int row = top >> TILE_SHIFT; row <= bottom >> TILE_SHIFT; row++) {
        changed = changed || (drawn_over[row] | columns) != drawn_over[row];
        drawn_over[row] |= columns;
    }
    if (changed) {
        drawn_changes++;
    }
    anything_drawn_over = true;
    drawn_top = std::min(drawn_top, top >> TILE_SHIFT);
    drawn_bottom = std::max(drawn_bottom, bottom >> TILE_SHIFT);
    drawn_columns |= columns;
}
