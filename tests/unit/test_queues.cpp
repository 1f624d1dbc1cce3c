// The half-scale blit and the two blit queues: de-duplication, insertion order, mark and drop, overflow.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "display/display.h"

namespace {

// A real-screen stand-in and a two-frame strip (frame 0 red, frame 1 blue, 16 × 16 pixels each, i.e. two
// logical 32 × 32 frames), so that a drawn queue can be checked pixel by pixel without a video driver.
class Queues : public ::testing::Test {
  protected:
    SDL_Surface* screen = nullptr;
    SDL_Surface* strip = nullptr;
    Uint32 red = 0, blue = 0;

    void SetUp() override
    {
        screen =
            SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, 32, 0xff0000, 0xff00, 0xff, 0);
        strip = SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 16, 32, 0xff0000, 0xff00, 0xff, 0);
        red = SDL_MapRGB(strip->format, 255, 0, 0);
        blue = SDL_MapRGB(strip->format, 0, 0, 255);
        SDL_Rect left = {0, 0, 16, 16};
        SDL_Rect right = {16, 0, 16, 16};
        SDL_FillRect(strip, &left, red);
        SDL_FillRect(strip, &right, blue);
        GP2Xscreen = screen;
        fill_count = 0;
        back_fill_count = 0;
        fill_added_since_mark = 0;
        fill_dropped_count = 0;
    }

    void TearDown() override
    {
        GP2Xscreen = nullptr;
        SDL_FreeSurface(strip);
        SDL_FreeSurface(screen);
    }

    Uint32 Pixel(int x, int y) const
    {
        return static_cast<const Uint32*>(screen->pixels)[y * screen->pitch / 4 + x];
    }

    void DrawQueues() const
    {
        for (int i = 0; i < back_fill_count; i++) {
            display_DrawBackFill(i);
        }
        for (int i = 0; i < fill_count; i++) {
            display_DrawFill(i);
        }
    }
};

SDL_Rect Rect(int x, int y, int w, int h)
{
    return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                    static_cast<Uint16>(h)};
}

void ExpectRect(const SDL_Rect& actual, int x, int y, int w, int h)
{
    EXPECT_EQ(actual.x, x);
    EXPECT_EQ(actual.y, y);
    EXPECT_EQ(actual.w, w);
    EXPECT_EQ(actual.h, h);
}

} // namespace

TEST(Halving, TruncatesPositionsTowardZeroAndFloorsSizes)
{
    struct Case {
        SDL_Rect logical;
        SDL_Rect real;
    };
    const Case cases[] = {
        {Rect(-1, -3, 33, 1), Rect(0, -1, 16, 0)},
        {Rect(639, 479, 640, 480), Rect(319, 239, 320, 240)},
        {Rect(-32768, 32767, 65535, 3), Rect(-16384, 16383, 32767, 1)},
    };
    for (const Case& c : cases) {
        SDL_Rect half = display_HalveRect(c.logical);
        ExpectRect(half, c.real.x, c.real.y, c.real.w, c.real.h);
    }
}

TEST_F(Queues, BlitLandsAtHalfPositionAndLeavesCallerRectanglesAlone)
{
    SDL_Rect source = Rect(32, 0, 32, 32); // frame 1: pixels 16 … 31 of the strip
    SDL_Rect destination = Rect(-20, 61, 32, 32);
    display_Blit(strip, &source, screen, &destination);

    EXPECT_EQ(Pixel(0, 30), blue);
    EXPECT_EQ(Pixel(5, 45), blue); // -10 + 16 - 1: the last column that is still inside
    EXPECT_EQ(Pixel(6, 45), 0u);
    EXPECT_EQ(Pixel(0, 29), 0u);
    EXPECT_EQ(Pixel(0, 46), 0u);
    // SDL writes the clipped rectangle back into what it is given; the caller's must not change.
    ExpectRect(source, 32, 0, 32, 32);
    ExpectRect(destination, -20, 61, 32, 32);
}

TEST_F(Queues, IdenticalRecordIsQueuedOnceAndCountedOnce)
{
    SDL_Rect source = Rect(0, 0, 32, 32);
    SDL_Rect destination = Rect(100, 100, 32, 32);
    display_AddFill(strip, &source, &destination);
    display_AddFill(strip, &source, &destination);
    EXPECT_EQ(fill_count, 1);
    EXPECT_EQ(fill_added_since_mark, 1);

    display_AddBackFill(strip, &source, &destination);
    display_AddBackFill(strip, &source, &destination);
    EXPECT_EQ(back_fill_count, 1);
    EXPECT_EQ(fill_added_since_mark, 1); // the back-fill queue has no mark
}

TEST_F(Queues, AnyDifferingMemberMakesASeparateRecord)
{
    const SDL_Rect source = Rect(0, 0, 32, 32);
    const SDL_Rect destination = Rect(100, 100, 32, 32);
    display_AddFill(strip, &source, &destination);

    SDL_Surface* other_surface = screen;
    struct Variant {
        SDL_Surface* surface;
        SDL_Rect source;
        SDL_Rect destination;
    };
    const Variant variants[] = {
        {other_surface, source, destination},     {strip, Rect(32, 0, 32, 32), destination},
        {strip, Rect(0, 1, 32, 32), destination}, {strip, Rect(0, 0, 31, 32), destination},
        {strip, Rect(0, 0, 32, 31), destination}, {strip, source, Rect(101, 100, 32, 32)},
        {strip, source, Rect(100, 101, 32, 32)},  {strip, source, Rect(100, 100, 33, 32)},
        {strip, source, Rect(100, 100, 32, 33)},
    };
    for (const Variant& v : variants) {
        display_AddFill(v.surface, &v.source, &v.destination);
    }
    EXPECT_EQ(fill_count, 10);
}

TEST_F(Queues, DifferentFramesAtOnePlaceAreBothDrawnInInsertionOrder)
{
    SDL_Rect frame0 = Rect(0, 0, 32, 32);
    SDL_Rect frame1 = Rect(32, 0, 32, 32);
    SDL_Rect place = Rect(200, 100, 32, 32);
    display_AddFill(strip, &frame0, &place);
    display_AddFill(strip, &frame1, &place);
    ASSERT_EQ(fill_count, 2);
    EXPECT_EQ(fill_queue[0].src.x, 0);
    EXPECT_EQ(fill_queue[1].src.x, 32);

    DrawQueues();
    EXPECT_EQ(Pixel(100, 50), blue); // the later record overdraws the earlier
}

TEST_F(Queues, BackFillQueuedAfterASpriteIsStillDrawnUnderIt)
{
    SDL_Rect sprite = Rect(32, 0, 32, 32);
    SDL_Rect patch = Rect(0, 0, 32, 32);
    SDL_Rect place = Rect(200, 100, 32, 32);
    display_AddFill(strip, &sprite, &place);
    display_AddBackFill(strip, &patch, &place);
    DrawQueues();
    EXPECT_EQ(Pixel(100, 50), blue);
}

TEST_F(Queues, DropAfterMarkRemovesOnlyWhatWasQueuedSince)
{
    SDL_Rect source = Rect(0, 0, 32, 32);
    for (int x = 0; x < 5; x++) {
        SDL_Rect destination = Rect(32 * x, 0, 32, 32);
        display_AddFill(strip, &source, &destination);
    }
    display_SetFillMark();
    for (int x = 5; x < 8; x++) {
        SDL_Rect destination = Rect(32 * x, 0, 32, 32);
        display_AddFill(strip, &source, &destination);
    }
    SDL_Rect already_queued = Rect(0, 0, 32, 32);
    display_AddFill(strip, &source, &already_queued); // a duplicate of a record before the mark
    EXPECT_EQ(fill_count, 8);
    EXPECT_EQ(fill_added_since_mark, 3);

    display_DropFillsSinceMark();
    EXPECT_EQ(fill_count, 5);

    // What is queued after the drop may be dropped again, without touching what came before the mark.
    SDL_Rect later = Rect(400, 0, 32, 32);
    display_AddFill(strip, &source, &later);
    EXPECT_EQ(fill_queue[5].dst.x, 400);
    display_DropFillsSinceMark();
    EXPECT_EQ(fill_count, 5);
}

TEST_F(Queues, DropNeverGoesBelowAnEmptyQueue)
{
    SDL_Rect source = Rect(0, 0, 32, 32);
    display_SetFillMark();
    for (int x = 0; x < 4; x++) {
        SDL_Rect destination = Rect(32 * x, 0, 32, 32);
        display_AddFill(strip, &source, &destination);
    }
    fill_count = 0; // a frame loop empties the queue between the mark and the drop
    SDL_Rect destination = Rect(0, 200, 32, 32);
    display_AddFill(strip, &source, &destination);
    display_DropFillsSinceMark();
    EXPECT_EQ(fill_count, 0);

    display_AddFill(strip, &source, &destination);
    EXPECT_EQ(fill_count, 1);
    EXPECT_EQ(fill_queue[0].dst.y, 200);
}

TEST_F(Queues, FullQueueDropsAndCountsFurtherRecords)
{
    SDL_Rect source = Rect(0, 0, 32, 32);
    for (int i = 0; i < FILL_QUEUE_SIZE; i++) {
        SDL_Rect destination = Rect(i % 600, i / 600, 32, 32);
        display_AddFill(strip, &source, &destination);
        display_AddBackFill(strip, &source, &destination);
    }
    ASSERT_EQ(fill_count, FILL_QUEUE_SIZE);
    ASSERT_EQ(back_fill_count, FILL_QUEUE_SIZE);
    int added_before = fill_added_since_mark;

    SDL_Rect one_more = Rect(0, 400, 32, 32);
    display_AddFill(strip, &source, &one_more);
    display_AddBackFill(strip, &source, &one_more);
    EXPECT_EQ(fill_count, FILL_QUEUE_SIZE);
    EXPECT_EQ(back_fill_count, FILL_QUEUE_SIZE);
    EXPECT_EQ(fill_added_since_mark, added_before);
    EXPECT_EQ(fill_dropped_count, 2);
}

// The queues against a plain model of them (a list scanned from the start for a duplicate), over long
// random runs of what the game does to them: records from a small set, so that duplicates are common,
// marks and drops, and counts set from outside as the frame loops and the menu do (emptied, or cut). Then
// the same without emptying, so that the positions left past the ends of cut queues outgrow the queues'
// duplicate index and it is built again; last, records only, until both queues are full and drop.
TEST_F(Queues, BehaveAsAListScannedForDuplicates)
{
    struct Model {
        FillRecord records[FILL_QUEUE_SIZE];
        int count;
        int added_since_mark;
        int dropped;
    };
    static Model fills;
    static Model back_fills;
    fills = {};
    back_fills = {};
    auto equal = [](const FillRecord& a, const FillRecord& b) {
        return a.surface == b.surface && std::memcmp(&a.src, &b.src, sizeof a.src) == 0 &&
               std::memcmp(&a.dst, &b.dst, sizeof a.dst) == 0;
    };
    auto model_add = [&equal](Model* model, const FillRecord& record) {
        for (int i = 0; i < model->count; i++) {
            if (equal(model->records[i], record)) {
                return;
            }
        }
        if (model->count >= FILL_QUEUE_SIZE) {
            model->dropped++;
            return;
        }
        model->records[model->count++] = record;
        model->added_since_mark++;
    };
    auto same = [&equal](const Model& model, const FillRecord* queue, int count) {
        for (int i = 0; i < count; i++) {
            if (!equal(queue[i], model.records[i])) {
                return false;
            }
        }
        return model.count == count;
    };

    Uint32 draw = 12345;
    auto next = [&draw](Uint32 below) {
        draw = draw * 1103515245u + 12345u;
        return (draw >> 8) % below;
    };
    SDL_Surface* surfaces[] = {strip, screen};
    constexpr int NO_EMPTYING_FROM = 100000;
    constexpr int RECORDS_ONLY_FROM = 250000;
    constexpr int STEPS = 280000;
    for (int step = 0; step < STEPS; step++) {
        const Uint32 what = step < RECORDS_ONLY_FROM ? next(1000) : 0;
        if (what < 900) {
            // Mostly the same few hundred places, now and then one of many thousands.
            const bool many = step >= RECORDS_ONLY_FROM || what >= 850;
            const int place = static_cast<int>(next(many ? 20000 : 300));
            const FillRecord record = {surfaces[next(2)], Rect(32 * static_cast<int>(next(2)), 0, 32, 32),
                                       Rect(place % 200, place / 200, 32, 32)};
            if (next(2) == 0) {
                display_AddFill(record.surface, &record.src, &record.dst);
                model_add(&fills, record);
            } else {
                display_AddBackFill(record.surface, &record.src, &record.dst);
                model_add(&back_fills, record);
            }
        } else if (what < 940) {
            display_SetFillMark();
            fills.added_since_mark = 0;
        } else if (what < 970) {
            display_DropFillsSinceMark();
            fills.count = std::max(0, fills.count - fills.added_since_mark);
            fills.added_since_mark = 0;
        } else if (what < 975 && step < NO_EMPTYING_FROM) {
            fill_count = fills.count = 0; // a frame loop starts a frame
            back_fill_count = back_fills.count = 0;
        } else if (what < 990) {
            fill_count = fills.count = fills.count / 2; // queues cut from outside
            back_fill_count = back_fills.count = back_fills.count / 2;
        }
        ASSERT_EQ(fill_count, fills.count) << "step " << step;
        ASSERT_EQ(back_fill_count, back_fills.count) << "step " << step;
        ASSERT_EQ(fill_added_since_mark, fills.added_since_mark) << "step " << step;
        ASSERT_EQ(fill_dropped_count, fills.dropped + back_fills.dropped) << "step " << step;
        if (step % 64 == 0 || step == STEPS - 1) {
            ASSERT_TRUE(same(fills, fill_queue, fill_count)) << "step " << step;
            ASSERT_TRUE(same(back_fills, back_fill_queue, back_fill_count)) << "step " << step;
        }
    }
    EXPECT_EQ(fill_count, FILL_QUEUE_SIZE);
    EXPECT_EQ(back_fill_count, FILL_QUEUE_SIZE);
    EXPECT_GT(fill_dropped_count, 0);
}
