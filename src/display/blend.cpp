// Half-transparent pictures kept as runs of opaque and of half-transparent pixels, blended from them.
#include "display/blend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

int blend_picture_count = 0;
int blend_run_count = 0;
int blend_opaque_count = 0;
int blend_partial_count = 0;

namespace {

// A row's runs are found from the column where a blit starts: for every block of this many columns,
// the first run that ends past the block's left edge.
constexpr int BLOCK_SHIFT = 3;
constexpr int BLOCK = 1 << BLOCK_SHIFT;

struct Run {
    Uint16 x;
    Uint16 length;
    Uint32 first; // index of its first pixel among the opaque or the half-transparent pixels
    bool opaque;
};

struct PartialPixel {
    Uint32 spread; // the colour as green-0-red-0-blue
    Uint32 alpha;  // 1 … 30
};

struct Picture {
    const SDL_Surface* surface;
    const void* pixels; // the surface's pixels and size when prepared, checked at every lookup
    int w;
    int h;
    int blocks;      // blocks a row
    int first_index; // its rows' block entries, then one entry past its last row (where its runs end)
};

Picture pictures[BLEND_PICTURES_MAX];
Run runs[BLEND_RUNS_MAX];
Uint16 opaque_pixels[BLEND_OPAQUE_PIXELS_MAX];
PartialPixel partial_pixels[BLEND_PARTIAL_PIXELS_MAX];
Uint32 index_entries[BLEND_INDEX_ENTRIES_MAX];
int index_entry_count = 0;

// The pictures by their surface, open-addressed; a slot holds a picture's number plus one, 0 when free.
constexpr int TABLE_SLOTS = 4 * BLEND_PICTURES_MAX;
static_assert((TABLE_SLOTS & (TABLE_SLOTS - 1)) == 0);
Uint8 table[TABLE_SLOTS];

int HomeSlot(const SDL_Surface* surface)
{
    constexpr uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ULL; // 2^64 over the golden ratio, odd
    return static_cast<int>((reinterpret_cast<uintptr_t>(surface) * MULTIPLIER) >> 56) & (TABLE_SLOTS - 1);
}

const Picture* Find(const SDL_Surface* surface)
{
    for (int slot = HomeSlot(surface); table[slot] != 0; slot = (slot + 1) & (TABLE_SLOTS - 1)) {
        const Picture& picture = pictures[table[slot] - 1];
        if (picture.surface == surface) {
            const bool same =
                picture.pixels == surface->pixels && picture.w == surface->w && picture.h == surface->h;
            return same ? &picture : nullptr;
        }
    }
    return nullptr;
}

bool IsArgb(const SDL_Surface* picture)
{
    const SDL_PixelFormat* format = picture->format;
    return format->BytesPerPixel == 4 && format->Amask == 0xff000000 && format->Rmask == 0xff0000 &&
           format->Gmask == 0xff00 && format->Bmask == 0xff && !SDL_MUSTLOCK(picture) &&
           picture->pixels != nullptr;
}

// What SDL's blender does with a pixel of this alpha cut to 5 bits.
enum PixelKind { TRANSPARENT, PARTIAL, OPAQUE };

PixelKind KindOf(Uint32 pixel)
{
    const Uint32 alpha = pixel >> 27;
    return alpha == 0 ? TRANSPARENT : alpha == 31 ? OPAQUE : PARTIAL;
}

const Uint32* RowOf(const SDL_Surface* picture, int y)
{
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture->pixels) + y * picture->pitch);
}

// The end of the stretch of pixels from x on whose alpha, cut to 5 bits, is of the same kind.
int StretchEnd(const Uint32* row, int x, int w, PixelKind kind)
{
    constexpr Uint32 FIRST_SEEN = 0x08000000; // the lowest alpha not cut to 0
    constexpr Uint32 FIRST_OPAQUE = 0xf8000000;
    int end = x + 1;
    if (kind == TRANSPARENT) {
        while (end < w && row[end] < FIRST_SEEN) {
            end++;
        }
    } else if (kind == OPAQUE) {
        while (end < w && row[end] >= FIRST_OPAQUE) {
            end++;
        }
    } else {
        while (end < w && row[end] >= FIRST_SEEN && row[end] < FIRST_OPAQUE) {
            end++;
        }
    }
    return end;
}

// Appends the row's runs and their pixels; false, when a pool is full, leaving the counts past what was
// appended (the caller takes them back).
bool AddRow(const SDL_Surface* picture, int y)
{
    const Uint32* row = RowOf(picture, y);
    const int w = picture->w;
    for (int x = 0; x < w;) {
        const PixelKind kind = KindOf(row[x]);
        const int end = StretchEnd(row, x, w, kind);
        const int length = end - x;
        if (kind == TRANSPARENT) {
            x = end;
            continue;
        }
        const bool opaque = kind == OPAQUE;
        if (blend_run_count >= BLEND_RUNS_MAX ||
            (opaque ? blend_opaque_count + length > BLEND_OPAQUE_PIXELS_MAX
                    : blend_partial_count + length > BLEND_PARTIAL_PIXELS_MAX)) {
            return false;
        }
        Run& run = runs[blend_run_count++];
        run.x = static_cast<Uint16>(x);
        run.length = static_cast<Uint16>(length);
        run.opaque = opaque;
        if (opaque) {
            run.first = static_cast<Uint32>(blend_opaque_count);
            Uint16* out = &opaque_pixels[blend_opaque_count];
            for (int i = 0; i < length; i++) {
                out[i] = blend_ScreenColour(row[x + i]);
            }
            blend_opaque_count += length;
        } else {
            run.first = static_cast<Uint32>(blend_partial_count);
            PartialPixel* out = &partial_pixels[blend_partial_count];
            for (int i = 0; i < length; i++) {
                const Uint32 s = row[x + i];
                out[i] = {blend_Spread(s), s >> 27};
            }
            blend_partial_count += length;
        }
        x = end;
    }
    return true;
}

// For every block of the row, the first of the row's runs [first, end) that ends past the block's left
// edge (end when none does).
void IndexRow(int first, int end, int blocks, Uint32* entries)
{
    int r = first;
    for (int block = 0; block < blocks; block++) {
        while (r < end && runs[r].x + runs[r].length <= block * BLOCK) {
            r++;
        }
        entries[block] = static_cast<Uint32>(r);
    }
}

} // namespace

bool blend_PreparePicture(const SDL_Surface* picture)
{
    if (picture == nullptr || !IsArgb(picture) || picture->w > UINT16_MAX ||
        blend_picture_count >= BLEND_PICTURES_MAX) {
        return false;
    }
    if (blend_IsPrepared(picture)) {
        return true;
    }
    const int blocks = (picture->w + BLOCK - 1) / BLOCK;
    if (index_entry_count + picture->h * blocks + 1 > BLEND_INDEX_ENTRIES_MAX) {
        return false;
    }
    const int runs_before = blend_run_count;
    const int opaque_before = blend_opaque_count;
    const int partial_before = blend_partial_count;
    const int first_index = index_entry_count;
    for (int y = 0; y < picture->h; y++) {
        const int first = blend_run_count;
        if (!AddRow(picture, y)) {
            blend_run_count = runs_before;
            blend_opaque_count = opaque_before;
            blend_partial_count = partial_before;
            index_entry_count = first_index;
            return false;
        }
        IndexRow(first, blend_run_count, blocks, &index_entries[index_entry_count]);
        index_entry_count += blocks;
    }
    index_entries[index_entry_count++] = static_cast<Uint32>(blend_run_count);
    pictures[blend_picture_count] = {picture, picture->pixels, picture->w, picture->h, blocks, first_index};
    int slot = HomeSlot(picture);
    while (table[slot] != 0) {
        slot = (slot + 1) & (TABLE_SLOTS - 1);
    }
    table[slot] = static_cast<Uint8>(++blend_picture_count);
    return true;
}

void blend_ForgetPictures()
{
    std::memset(table, 0, sizeof table);
    blend_picture_count = 0;
    blend_run_count = 0;
    blend_opaque_count = 0;
    blend_partial_count = 0;
    index_entry_count = 0;
}

void blend_ForgetPicture(const SDL_Surface* picture)
{
    for (int i = 0; i < blend_picture_count; i++) {
        if (pictures[i].surface == picture) {
            pictures[i].surface = nullptr; // its slot in the table stays, leading on to the next
        }
    }
}

bool blend_IsPrepared(const SDL_Surface* picture)
{
    return picture != nullptr && Find(picture) != nullptr;
}

bool blend_Draw(const SDL_Surface* picture, int source_x, int source_y, int w, int h,
                SDL_Surface* destination, int x, int y)
{
    const Picture* prepared = Find(picture);
    if (prepared == nullptr) {
        return false;
    }
    const int end_x = source_x + w;
    const Uint32* entries = &index_entries[prepared->first_index + source_y * prepared->blocks];
    auto* to_row = static_cast<Uint8*>(destination->pixels) + y * destination->pitch + 2 * x;
    for (int row = 0; row < h; row++, entries += prepared->blocks, to_row += destination->pitch) {
        // The row's runs end where the next row's begin (or at the entry past the last row).
        const int row_end = static_cast<int>(entries[prepared->blocks]);
        auto* to = reinterpret_cast<Uint16*>(to_row);
        for (int r = static_cast<int>(entries[source_x >> BLOCK_SHIFT]); r < row_end && runs[r].x < end_x;
             r++) {
            const Run& run = runs[r];
            const int from = std::max(static_cast<int>(run.x), source_x);
            const int until = std::min(run.x + run.length, end_x);
            if (from >= until) {
                continue;
            }
            Uint16* out = to + (from - source_x);
            if (run.opaque) {
                std::memcpy(out, &opaque_pixels[run.first + (from - run.x)],
                            2 * static_cast<size_t>(until - from));
                continue;
            }
            const PartialPixel* pixel = &partial_pixels[run.first + (from - run.x)];
            for (int i = 0; i < until - from; i++) {
                out[i] = blend_Mix(out[i], pixel[i].spread, pixel[i].alpha);
            }
        }
    }
    return true;
}
