// Bitmap-font text: glyph codes from text, lines, right-aligned numbers and the bobbing title.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/timer.h"
#include "base/utils.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/text.h"

namespace {

// The queue only compares surface pointers, so stand-in surfaces serve as the sheets and the background.
SDL_Surface sheets[FONT_SHEET_COUNT];
// Records that copy from this surface at identical source and destination coordinates are
// erasures; records from a font sheet are glyphs.
SDL_Surface background;

// Each test gets every font sheet pointing into the array above and an empty fill queue; TearDown
// unhooks the sheets and puts back the real clock that the wave tests replace with a controlled
// one.
class Text : public ::testing::Test {
  protected:
    void SetUp() override
    {
        for (int i = 0; i < FONT_SHEET_COUNT; i++) {
            font_sheets[i] = &sheets[i];
        }
        // Both counters are zeroed so that ExpectQueue sees only the records queued by the current
        // test.
        fill_count = 0;
        fill_added_since_mark = 0;
    }

    void TearDown() override
    {
        for (SDL_Surface*& sheet : font_sheets) {
            sheet = nullptr;
        }
        timer_UseRealClock();
    }
};

struct Blit {
    SDL_Surface* surface;
    int src_x, src_y, w, h;
    int dst_x, dst_y;
};

// The count is asserted first so the loop never reads records past fill_count; source and
// destination must share width and height, so every record is an unscaled copy.
void ExpectQueue(const std::vector<Blit>& expected)
{
    ASSERT_EQ(fill_count, static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); i++) {
        const FillRecord& record = fill_queue[i];
        const Blit& blit = expected[i];
        EXPECT_EQ(record.surface, blit.surface) << "record " << i;
        EXPECT_EQ(record.src.x, blit.src_x) << "record " << i;
        EXPECT_EQ(record.src.y, blit.src_y) << "record " << i;
        EXPECT_EQ(record.src.w, blit.w) << "record " << i;
        EXPECT_EQ(record.src.h, blit.h) << "record " << i;
        EXPECT_EQ(record.dst.x, blit.dst_x) << "record " << i;
        EXPECT_EQ(record.dst.y, blit.dst_y) << "record " << i;
        EXPECT_EQ(record.dst.w, blit.w) << "record " << i;
        EXPECT_EQ(record.dst.h, blit.h) << "record " << i;
    }
}

} // namespace

TEST(TextCodes, CharactersBecomeGlyphCodes)
{
    ASSERT_EQ(display_SetText("AZ09 ().:/!-"), 12);
    // Letters run from 1 for A to 26 for Z, digits from 27 for 0 to 36 for 9, space is 46, and
    // punctuation takes the codes from 38 to 45.
    const int expected[] = {1, 26, 27, 36, 46, 39, 38, 42, 43, 40, 44, 45};
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(glyph_buffer[i], expected[i]) << "character " << i;
    }
}

TEST(TextCodes, LongTextIsCutAtTheBuffer)
{
    std::string text(150, 'A');
    // Zeroing the last slot first lets the check below prove that the cut still fills the final
    // slot.
    glyph_buffer[GLYPH_BUFFER_SIZE - 1] = 0;
    EXPECT_EQ(display_SetText(text.c_str()), GLYPH_BUFFER_SIZE);
    EXPECT_EQ(glyph_buffer[GLYPH_BUFFER_SIZE - 1], GLYPH_A);
}

TEST_F(Text, MainMenuFillsNineCellsAndLeavesTheSpaceUntouched)
{
    const int codes[] = {13, 1, 9, 14, 46, 13, 5, 14, 21};
    for (int i = 0; i < 9; i++) {
        glyph_buffer[i] = codes[i];
    }
    display_DrawText(9, FONT_CYAN, FONT_MEDIUM, 190, 10);

    // Small sheets start at index 0, medium at 9 and large at 18, each offset by the colour; cells
    // are 16x32, 32x64 or 64x128 and a glyph's source x is (code - 1) times the cell width.
    SDL_Surface* sheet = font_sheets[9 + FONT_CYAN];
    std::vector<Blit> expected;
    for (int i = 0; i < 9; i++) {
        // Code 46 is the space: it queues nothing but still moves the next glyph 32 pixels right.
        if (codes[i] != 46) {
            expected.push_back({sheet, (codes[i] - 1) * 32, 0, 32, 64, 190 + 32 * i, 10});
        }
    }
    ExpectQueue(expected);
}

TEST_F(Text, SizesOutsideTheThreeQueueNothing)
{
    glyph_buffer[0] = 1;
    // Sizes 3 and -1 fall outside the three sizes, so neither text nor number queues anything.
    display_DrawText(1, 0, 3, 0, 0);
    display_DrawText(1, 0, -1, 0, 0);
    display_DrawNumber(5, 6, 100, 0, 3, 0, &background);
    EXPECT_EQ(fill_count, 0);
}

TEST_F(Text, NumberErasesTheOldDigitsThenDrawsTheNewRightAligned)
{
    // The old value 120 is erased one cell per digit, right to left from x 300 (300, 284, 268),
    // before the new 7 is drawn in the rightmost cell.
    display_DrawNumber(120, 7, 300, 40, FONT_SMALL, FONT_ORANGE, &background);
    SDL_Surface* sheet = font_sheets[FONT_ORANGE];
    ExpectQueue({
        {&background, 300, 40, 16, 32, 300, 40},
        {&background, 284, 40, 16, 32, 284, 40},
        {&background, 268, 40, 16, 32, 268, 40},
        {sheet, (26 + 7) * 16, 0, 16, 32, 300, 40},
    });
}

TEST_F(Text, ZeroIsErasedAndDrawnAsOneDigit)
{
    // An old value of 0 still takes one erased cell, and a new 0 is drawn as one digit.
    display_DrawNumber(0, 0, 300, 1, FONT_SMALL, FONT_ORANGE, &background);
    ExpectQueue({
        {&background, 300, 1, 16, 32, 300, 1},
        {font_sheets[FONT_ORANGE], 26 * 16, 0, 16, 32, 300, 1},
    });
}

TEST_F(Text, MultiDigitNumberAtLargeSize)
{
    // Only one cell is erased for the old 7; 305 is then drawn from its last digit leftward, 5 at
    // 400, 0 at 336 and 3 at 272.
    display_DrawNumber(7, 305, 400, 0, FONT_LARGE, FONT_VERT, &background);
    SDL_Surface* sheet = font_sheets[18 + FONT_VERT];
    ExpectQueue({
        {&background, 400, 0, 64, 128, 400, 0},
        {sheet, (26 + 5) * 64, 0, 64, 128, 400, 0},
        {sheet, 26 * 64, 0, 64, 128, 336, 0},
        {sheet, (26 + 3) * 64, 0, 64, 128, 272, 0},
    });
}

TEST_F(Text, WaveTextTakesThreeDrawsPerGlyphAndCyclesColoursPastSpaces)
{
    glyph_buffer[0] = 1;
    glyph_buffer[1] = GLYPH_SPACE;
    glyph_buffer[2] = 2;
    timer_UseControlledClock(5000);
    random_seed = 1;
    int counter = 8;
    display_StartWaveText(3, &counter);

    struct Expected {
        int dy, period, y, colour, code;
    };
    // Draws from seed 1: 367842530, 841628407, 220941361 | 1098462143, 1394166374, 838761515 | …
    const Expected expected[] = {{-1, 17, 1, 8, 1}, {1, 24, 11, 0, GLYPH_SPACE}, {1, 47, 15, 0, 2}};
    for (int i = 0; i < 3; i++) {
        const WaveGlyph& glyph = wave_glyphs[i];
        EXPECT_EQ(glyph.dy, expected[i].dy) << "glyph " << i;
        EXPECT_EQ(glyph.period, expected[i].period) << "glyph " << i;
        // A glyph's first move is due one period after the start time of 5000.
        EXPECT_EQ(glyph.next_tick, 5000u + static_cast<Uint32>(expected[i].period)) << "glyph " << i;
        EXPECT_EQ(glyph.y, expected[i].y) << "glyph " << i;
        EXPECT_EQ(glyph.colour, expected[i].colour) << "glyph " << i;
        EXPECT_EQ(glyph.code, expected[i].code) << "glyph " << i;
    }
    EXPECT_EQ(counter, 10);
}

TEST_F(Text, WaveGlyphBouncesAtTheEdgesAndMovesOnlyWhenDue)
{
    timer_UseControlledClock(1000);
    // Fields in order are period, next_tick, y, colour, dy and code; a glyph is due when next_tick
    // is before the clock, and y bounces within 0 to 15.
    wave_glyphs[0] = WaveGlyph{20, 999, 15, FONT_ROSE, +1, 5}; // due, about to leave the bottom
    wave_glyphs[1] = WaveGlyph{20, 999, 0, FONT_ROSE, 0, GLYPH_SPACE};
    wave_glyphs[2] = WaveGlyph{30, 999, 0, FONT_ROUGE, -1, 6};  // due, about to leave the top
    wave_glyphs[3] = WaveGlyph{30, 1000, 7, FONT_ROUGE, +1, 7}; // not due: strictly later only
    display_DrawWaveText(4, FONT_MEDIUM, 130, &background);

    // Each glyph that moves erases a medium cell at its old y, then draws at the new y; x advances
    // 32 per glyph, so the third sits at 130 + 64 = 194.
    ExpectQueue({
        {&background, 130, 15, 32, 64, 130, 15},
        {font_sheets[9 + FONT_ROSE], 4 * 32, 0, 32, 64, 130, 14},
        {&background, 194, 0, 32, 64, 194, 0},
        {font_sheets[9 + FONT_ROUGE], 5 * 32, 0, 32, 64, 194, 1},
    });
    EXPECT_EQ(wave_glyphs[0].y, 14);
    EXPECT_EQ(wave_glyphs[0].dy, -1);
    // After moving, next_tick becomes the clock plus the period: 1000 + 20.
    EXPECT_EQ(wave_glyphs[0].next_tick, 1020u);
    EXPECT_EQ(wave_glyphs[2].y, 1);
    EXPECT_EQ(wave_glyphs[2].dy, 1);
    EXPECT_EQ(wave_glyphs[3].y, 7);
}

TEST_F(Text, SmallWaveGlyphStillRepaintsAMediumCell)
{
    timer_UseControlledClock(1000);
    wave_glyphs[0] = WaveGlyph{20, 0, 5, FONT_BLEU, +1, 3};
    // Even at small size, the erase covers a 32x64 cell at the old y of 5, while the glyph drawn
    // at y 6 is 16x32.
    display_DrawWaveText(1, FONT_SMALL, 16, &background);
    ExpectQueue({
        {&background, 16, 5, 32, 64, 16, 5},
        {font_sheets[FONT_BLEU], 2 * 16, 0, 16, 32, 16, 6},
    });
}
