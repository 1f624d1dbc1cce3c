// Field rendering: what each frame queues to erase and redraw the moving parts of a field.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <vector>

#include "base/timer.h"
#include "battle/match.h"
#include "battle/render.h"
#include "board/landing.h"
#include "display/chargement.h"
#include "display/display.h"
#include "display/guide.h"
#include "frame/frame.h"
#include "net/netgame.h"
#include "testkit.h"

namespace {

constexpr int LEFT = 192; // player 1's field_left in these tests: a short field centred on the screen
constexpr Uint32 NOW = 10000;

std::vector<FillRecord> Records(const FillRecord* queue, int count, const SDL_Surface* surface)
{
    std::vector<FillRecord> found;
    for (int i = 0; i < count; i++) {
        if (surface == nullptr || queue[i].surface == surface) {
            found.push_back(queue[i]);
        }
    }
    return found;
}

std::vector<FillRecord> Fills(const SDL_Surface* surface = nullptr)
{
    return Records(fill_queue, fill_count, surface);
}

std::vector<FillRecord> BackFills(const SDL_Surface* surface = nullptr)
{
    return Records(back_fill_queue, back_fill_count, surface);
}

bool At(const SDL_Rect& rect, int x, int y)
{
    return rect.x == x && rect.y == y;
}

bool Sized(const SDL_Rect& rect, int w, int h)
{
    return rect.w == w && rect.h == h;
}

// A patch of player 1's play-area background, which lies at (LEFT − 5, 35), is the piece that is under
// its destination on the half-resolution screen: both rectangles are halved when blitted.
testing::AssertionResult Underneath(const FillRecord& patch)
{
    int want_x = patch.dst.x / 2 - (LEFT - 5) / 2;
    int want_y = patch.dst.y / 2 - 35 / 2;
    if (patch.src.x / 2 == want_x && patch.src.y / 2 == want_y) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "patch for (" << patch.dst.x << ", " << patch.dst.y << ") comes from (" << patch.src.x << ", "
           << patch.src.y << "), pixel (" << patch.src.x / 2 << ", " << patch.src.y / 2 << ") instead of ("
           << want_x << ", " << want_y << ")";
}

class RenderTest : public testing::Test {
  protected:
    PlayerField* p1 = &player1_field;
    PlayerField* p2 = &player2_field;

    void SetUp() override
    {
        testkit_StartDisplay();
        timer_UseControlledClock(NOW);
        testkit_ResetField(p2, 352);
        testkit_ResetField(p1, LEFT);
        p1->field_background = bg_playable_1p_court;
        p2->field_background = bg_playable_1p_court;
        p2->side = 2;
        game_mode = MODE_SOLO;
        aim_guide_on = 0;
        aim_guide_count = 0;
        battle_decided = 0;
        net_exchange_started = 0;
        transparent_cell_count = 0;
        testkit_ClearQueues();
    }

    void TearDown() override
    {
        timer_UseRealClock();
    }

    // Logical size of a picture.
    static int W(const SDL_Surface* s)
    {
        return 2 * s->w;
    }
    static int H(const SDL_Surface* s)
    {
        return 2 * s->h;
    }
};

TEST_F(RenderTest, StillLauncherWithoutEffectsQueuesNothing)
{
    DrawPlayerField(p1);
    EXPECT_EQ(fill_count, 0);
    EXPECT_EQ(back_fill_count, 0);

    game_mode = MODE_TWO_PLAYERS; // penalty column unchanged, nothing else moving
    p1->penalty_owed = p1->penalty_shown = 9;
    DrawPlayerField(p1);
    EXPECT_EQ(fill_count, 0);
    EXPECT_EQ(back_fill_count, 0);
}

TEST_F(RenderTest, TurningErasesThePointerWhereTheTurnBeganAndDrawsItAtTheNewAngle)
{
    p1->turning = 1;
    p1->turn_start_angle = 90.0;
    p1->angle = 93.0;
    DrawPlayerField(p1);

    // Pivot (320, 408), radius 40, the picture centred on the point by subtracting its pixel size.
    // At 90 degrees cos is a hair below zero, so the truncated x is one unit left of the pivot.
    const int w = rond_angle->w;
    const int h = rond_angle->h;
    std::vector<FillRecord> erased = BackFills(bg_playable_1p_court);
    ASSERT_EQ(erased.size(), 1u);
    EXPECT_TRUE(At(erased[0].dst, 319 - w, 368 - h));
    EXPECT_TRUE(Underneath(erased[0]));
    EXPECT_TRUE(Sized(erased[0].src, W(rond_angle), H(rond_angle)));

    std::vector<FillRecord> drawn = Fills(rond_angle);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(At(drawn[0].dst, 317 - w, 368 - h)); // cos 93° × 40 = −2.09, sin 93° × 40 = 39.95
    EXPECT_TRUE(Sized(drawn[0].src, W(rond_angle), H(rond_angle)));
}

TEST_F(RenderTest, ErasingRepaintsTheRestingBubblesUnderThePatch)
{
    testkit_SetGrid(p1, "--------\n"
                        " -------\n"
                        "----5---\n");
    // The flying shot was drawn last frame over cell (4, 2), whose bubble is at (320, 96).
    p1->shot_flying = 1;
    p1->shot_colour = 2;
    p1->prev_shot_x = 330.7;
    p1->prev_shot_y = 110.2;
    p1->shot_x = 330.7;
    p1->shot_y = 100.9;
    DrawPlayerField(p1);

    std::vector<FillRecord> patches = BackFills(bg_playable_1p_court);
    ASSERT_FALSE(patches.empty());
    EXPECT_TRUE(At(patches[0].dst, 330, 110));
    EXPECT_TRUE(Underneath(patches[0]));
    EXPECT_TRUE(Sized(patches[0].src, 32, 32));

    // The resting bubble comes back first, then the shot is drawn over it at its new place.
    std::vector<FillRecord> bubbles = Fills();
    ASSERT_GE(bubbles.size(), 2u);
    EXPECT_EQ(bubbles[0].surface, bubble_sheets[5]);
    EXPECT_TRUE(At(bubbles[0].dst, 320, 96));
    EXPECT_EQ(bubbles[1].surface, bubble_sheets[2]);
    EXPECT_TRUE(At(bubbles[1].dst, 330, 100));
}

// Pixels of the screen inside a logical rectangle.
std::vector<Uint16> ScreenPixels(int x, int y, int w, int h)
{
    std::vector<Uint16> pixels;
    SDL_LockSurface(GP2Xscreen);
    for (int py = y / 2; py < (y + h) / 2; py++) {
        const Uint16* line = reinterpret_cast<const Uint16*>(static_cast<const Uint8*>(GP2Xscreen->pixels) +
                                                             py * GP2Xscreen->pitch);
        pixels.insert(pixels.end(), line + x / 2, line + (x + w) / 2);
    }
    SDL_UnlockSurface(GP2Xscreen);
    return pixels;
}

TEST_F(RenderTest, ErasingOverTheBackgroundChangesNoPixelAtAnyParity)
{
    // A background in which every pixel differs from its neighbours, so that a patch taken one pixel
    // off shows.
    SDL_Surface* background = SDL_CreateRGBSurface(SDL_SWSURFACE, 133, 220, 16, GP2Xscreen->format->Rmask,
                                                   GP2Xscreen->format->Gmask, GP2Xscreen->format->Bmask, 0);
    ASSERT_NE(background, nullptr);
    SDL_LockSurface(background);
    for (int y = 0; y < background->h; y++) {
        Uint16* line =
            reinterpret_cast<Uint16*>(static_cast<Uint8*>(background->pixels) + y * background->pitch);
        for (int x = 0; x < background->w; x++) {
            line[x] = static_cast<Uint16>(x * 37 + y * 1021);
        }
    }
    SDL_UnlockSurface(background);
    p1->field_background = background;
    SDL_Rect whole = {0, 0, 266, 440};
    SDL_Rect place = {LEFT - 5, 35, 266, 440};
    display_Blit(background, &whole, GP2Xscreen, &place);
    const std::vector<Uint16> untouched = ScreenPixels(LEFT - 5, 35, 266, 440);

    // Pop effects leave 32×32 patches; the mascot a 75×75 one; the aim guide patches of the dot's size.
    int n = 0;
    for (int x : {250, 251}) {
        for (int y : {120, 121}) {
            p1->effects.pop_effects[n] = {};
            p1->effects.pop_effects[n].prev_x = x + 40 * n;
            p1->effects.pop_effects[n].prev_y = y + 40 * n;
            n++;
        }
    }
    p1->effects.pop_effect_count = n;
    ErasePopEffects(p1);
    p1->mascot.pix_dirty = 1;
    DrawPlayerField(p1);
    // Two dots of a previous frame, at odd and even places; this frame's guide has none.
    guide_Forget();
    guide_Begin(rond_angle, background, LEFT - 5, 35);
    guide_Add(300, 301);
    guide_Add(301, 300);
    guide_Begin(rond_angle, background, LEFT - 5, 35);
    guide_Queue();
    ASSERT_GE(back_fill_count, 6);
    for (int i = 0; i < back_fill_count; i++) {
        display_DrawBackFill(i);
    }
    EXPECT_TRUE(ScreenPixels(LEFT - 5, 35, 266, 440) == untouched);
    testkit_ClearQueues();
    SDL_FreeSurface(background);
}

int Brightness(Uint16 pixel)
{
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, GP2Xscreen->format, &r, &g, &b);
    return (299 * r + 587 * g + 114 * b) / 1000;
}

// The launcher pointer must be seen at every angle over every play area, and over a bubble of any colour
// that has come down to it: a good share of its pixels differ clearly in brightness from what they cover.
TEST_F(RenderTest, LauncherPointerStandsOutFromWhateverLiesUnderIt)
{
    constexpr int CLEAR_CONTRAST = 80; // of 255
    constexpr int SEEN_PIXELS = 10;
    SDL_Surface* const backgrounds[] = {bg_playable_1p_court, bg_playable_1p_long, bg_playable_2p_gauche,
                                        bg_playable_2p_droite};
    // Under the pointer: each play area, then each bubble colour over the short field's play area.
    for (int under = 0; under < 4 + 8; under++) {
        SDL_Surface* background = backgrounds[under < 4 ? under : 0];
        for (double angle : {5.0, 30.0, 60.0, 90.0, 120.0, 150.0, 175.0}) {
            const Uint16 w = static_cast<Uint16>(W(background));
            const Uint16 h = static_cast<Uint16>(H(background));
            SDL_Rect whole = {0, 0, w, h};
            SDL_Rect place = {LEFT - 5, 35, w, h};
            display_Blit(background, &whole, GP2Xscreen, &place);
            p1->angle = angle;
            testkit_ClearQueues();
            DrawLauncherPointer(p1);
            ASSERT_EQ(fill_count, 1);
            const SDL_Rect at = fill_queue[0].dst;
            if (under >= 4) {
                SDL_Rect frame = {0, 0, 32, 32};
                SDL_Rect bubble = {static_cast<Sint16>(at.x + at.w / 2 - 16),
                                   static_cast<Sint16>(at.y + at.h / 2 - 16), 32, 32};
                display_Blit(bubble_sheets[under - 4], &frame, GP2Xscreen, &bubble);
            }
            const std::vector<Uint16> before = ScreenPixels(at.x, at.y, at.w, at.h);
            display_DrawFill(0);
            const std::vector<Uint16> after = ScreenPixels(at.x, at.y, at.w, at.h);
            int seen = 0;
            for (size_t i = 0; i < before.size(); i++) {
                if (std::abs(Brightness(after[i]) - Brightness(before[i])) >= CLEAR_CONTRAST) {
                    seen++;
                }
            }
            EXPECT_GE(seen, SEEN_PIXELS) << (under < 4 ? "play area " : "bubble ")
                                         << (under < 4 ? under : under - 4) << " at " << angle << " degrees";
        }
    }
    testkit_ClearQueues();
}

TEST_F(RenderTest, FlyingShotSpinsEveryTwentyMillisecondsUntilTheBattleIsDecided)
{
    DrawPlayerField(p1); // loaded: frame 0, next change 20 ms from now
    p1->shot_flying = 1;
    p1->shot_colour = 1;
    struct Step {
        Uint32 advance;
        int decided;
        int frame;
    };
    const Step steps[] = {{20, 0, 0}, {1, 0, 1}, {20, 0, 1}, {1, 0, 2}, {100, 1, 2}, {100, 0, 3}};
    for (const Step& s : steps) {
        timer_Advance(s.advance);
        battle_decided = s.decided;
        testkit_ClearQueues();
        DrawPlayerField(p1);
        EXPECT_EQ(p1->shot_frame, s.frame) << "at " << timer_GetTicks();
        std::vector<FillRecord> shot = Fills(bubble_sheets[1]);
        ASSERT_EQ(shot.size(), 1u);
        EXPECT_EQ(shot[0].src.x, 32 * s.frame);
    }

    // Seventeen is followed by zero.
    p1->shot_frame = 17;
    timer_Advance(21);
    DrawPlayerField(p1);
    EXPECT_EQ(p1->shot_frame, 0);
}

TEST_F(RenderTest, PopEffectsAreClippedToThePlayArea)
{
    const int bottom = p1->field_bottom;
    const int right = p1->field_right;
    struct Case {
        const char* name;
        int x, y;           // effect position
        int sx, sy, sw, sh; // source inside the sprite
        int dx, dy;         // destination
    };
    const Case cases[] = {
        {"inside", 250, 200, 0, 0, 32, 32, 250, 200},
        {"10 left of the area", LEFT - 10, 200, 10, 0, 22, 32, LEFT, 200},
        {"31 left: one column left", LEFT - 31, 200, 31, 0, 1, 32, LEFT, 200},
        {"32 left: nothing", LEFT - 32, 200, 0, 0, 0, 32, LEFT, 200},
        {"above the area", 250, 30, 0, 10, 32, 22, 250, 40},
        {"wholly above", 250, 8, 0, 0, 32, 0, 250, 40},
        {"across the right edge", right - 9, 200, 0, 0, 10, 32, right - 9, 200},
        {"past the right edge", right + 1, 200, 0, 0, 0, 32, right + 1, 200},
        {"across the bottom", 250, bottom - 4, 0, 0, 32, 5, 250, bottom - 4},
        {"below the bottom", 250, bottom + 1, 0, 0, 32, 0, 250, bottom + 1},
        {"top-left corner", LEFT - 5, 36, 5, 4, 27, 28, LEFT, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit_ClearQueues();
        p1->effects.pop_effect_count = 1;
        p1->effects.pop_effects[0] = {};
        p1->effects.pop_effects[0].x = c.x + 0.75;
        p1->effects.pop_effects[0].y = c.y + 0.75;
        p1->effects.pop_effects[0].colour = 3;
        p1->pop_frame = 0;
        p1->pop_frame_ticks = NOW + 5; // no spin in this call
        DrawPopEffects(p1);
        ASSERT_EQ(fill_count, 1);
        const FillRecord& r = fill_queue[0];
        EXPECT_EQ(r.surface, bubble_sheets[3]);
        EXPECT_TRUE(At(r.src, c.sx, c.sy));
        EXPECT_TRUE(Sized(r.src, c.sw, c.sh));
        EXPECT_TRUE(At(r.dst, c.dx, c.dy));
    }
    // The shared templates keep their sizes for the next user.
    EXPECT_TRUE(Sized(bubble_src_rect, 32, 32));
    EXPECT_EQ(bubble_src_rect.y, 0);
    EXPECT_TRUE(Sized(bubble_dst_rect, 32, 32));
}

TEST_F(RenderTest, PopEffectsOfAFieldShareOneFrameAdvancedAtMostEveryTwentyMilliseconds)
{
    p1->effects.pop_effect_count = 2;
    p1->effects.pop_effects[0] = {};
    p1->effects.pop_effects[0].x = 200;
    p1->effects.pop_effects[0].y = 100;
    p1->effects.pop_effects[1] = p1->effects.pop_effects[0];
    p1->effects.pop_effects[1].x = 300;
    p1->pop_frame = 4;
    p1->pop_frame_ticks = NOW - 1;

    DrawPopEffects(p1);
    ASSERT_EQ(fill_count, 2);
    EXPECT_EQ(fill_queue[0].src.x, 5 * 32);
    EXPECT_EQ(fill_queue[1].src.x, 5 * 32);

    timer_Advance(20); // not yet later than the next change
    testkit_ClearQueues();
    DrawPopEffects(p1);
    EXPECT_EQ(fill_queue[0].src.x, 5 * 32);
    timer_Advance(1);
    testkit_ClearQueues();
    DrawPopEffects(p1);
    EXPECT_EQ(fill_queue[0].src.x, 6 * 32);
}

// A game left running for weeks: the tick count passes 2^31 (where a signed count turns negative) and
// 2^32 (where it wraps to 0). The shot and the pops keep spinning every 21 ms right across both.
TEST_F(RenderTest, SpinsKeepTheirPaceWhenTheClockPassesTwoToThe31stAndWrapsAround)
{
    for (Uint32 start : {0x80000000u - 50, 0xFFFFFFFFu - 49}) {
        SCOPED_TRACE(start);
        timer_UseControlledClock(start);
        p1->shot_flying = 0;
        p1->shot_frame = 0;
        DrawPlayerField(p1); // loaded: frame 0, next change 20 ms from now
        p1->shot_flying = 1;
        p1->effects.pop_effect_count = 1;
        p1->effects.pop_effects[0] = {};
        p1->effects.pop_effects[0].x = 200;
        p1->effects.pop_effects[0].y = 100;
        p1->pop_frame = 0;
        p1->pop_frame_ticks = start + 20;
        std::vector<Uint32> shot_changes;
        std::vector<Uint32> pop_changes;
        for (Uint32 elapsed = 1; elapsed <= 100; elapsed++) {
            const int shot_frame = p1->shot_frame;
            const int pop_frame = p1->pop_frame;
            timer_Advance(1);
            testkit_ClearQueues();
            DrawPlayerField(p1);
            if (p1->shot_frame != shot_frame) {
                shot_changes.push_back(elapsed);
            }
            if (p1->pop_frame != pop_frame) {
                pop_changes.push_back(elapsed);
            }
        }
        const std::vector<Uint32> every_21_ms = {21, 42, 63, 84};
        EXPECT_EQ(shot_changes, every_21_ms);
        EXPECT_EQ(pop_changes, every_21_ms);
    }
    p1->effects.pop_effect_count = 0;
}

// The pops' deadline starts at 0 and is left as it was when the last pops ended. Once the clock is 2^31
// ms or more past it, as on a machine up for 25 days before the first pop, the wrap-safe comparison
// reads it as the future: such a stale deadline is due, and the pops spin at once and then every 21 ms.
TEST_F(RenderTest, PopsSpinFromTheirFirstDrawWhateverTheClockReads)
{
    struct Case {
        const char* name;
        Uint32 now;
        Uint32 deadline;
        bool spins;
    };
    const Case cases[] = {
        {"start value, clock at 2^31 + 5 s", 0x80000000u + 5000, 0, true},
        {"start value, clock 100 ms before the wrap", 0xFFFFFFFFu - 99, 0, true},
        {"pops last drawn 2^31 ms ago", 1000 + 0x80000000u + 100, 1000 + 20, true},
        {"pops last drawn 2^32 - 1 ms ago", 999, 1000 + 20, true},
        {"last drawn before the wrap, now after it", 30, 0xFFFFFFF0u + 20, true},
        {"next frame 20 ms ahead, past 2^31", 0x80000000u + 5000, 0x80000000u + 5020, false},
        {"next frame 5 ms ahead, across the wrap", 0xFFFFFFFEu, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        timer_UseControlledClock(c.now);
        p1->effects.pop_effect_count = 1;
        p1->effects.pop_effects[0] = {};
        p1->effects.pop_effects[0].x = 200;
        p1->effects.pop_effects[0].y = 100;
        p1->pop_frame = 0;
        p1->pop_frame_ticks = c.deadline;
        testkit_ClearQueues();
        DrawPopEffects(p1);
        EXPECT_EQ(p1->pop_frame, c.spins ? 1 : 0);
        if (c.spins) {
            timer_Advance(20);
            DrawPopEffects(p1);
            EXPECT_EQ(p1->pop_frame, 1);
            timer_Advance(1);
            DrawPopEffects(p1);
            EXPECT_EQ(p1->pop_frame, 2);
        }
    }
    p1->effects.pop_effect_count = 0;
}

TEST_F(RenderTest, FallingBubbleIsCutAtTheBottomAndNeverSpins)
{
    const int bottom = p1->field_bottom;
    struct Case {
        int y, h;
    };
    const Case cases[] = {{bottom - 40, 32}, {bottom - 31, 32}, {bottom - 30, 31}, {bottom - 20, 21},
                          {bottom, 1},       {bottom + 1, 0},   {bottom + 500, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y = bottom " << c.y - bottom);
        testkit_ClearQueues();
        p1->effects.fall_effect_count = 1;
        p1->effects.fall_effects[0] = {};
        p1->effects.fall_effects[0].x = 256;
        p1->effects.fall_effects[0].y = c.y + 0.5;
        p1->effects.fall_effects[0].colour = 6;
        DrawFallEffects(p1);
        ASSERT_EQ(fill_count, 1);
        EXPECT_EQ(fill_queue[0].surface, bubble_sheets[6]);
        EXPECT_TRUE(At(fill_queue[0].src, 0, 0));
        EXPECT_TRUE(Sized(fill_queue[0].src, 32, c.h));
        EXPECT_TRUE(At(fill_queue[0].dst, 256, c.y));
    }
    EXPECT_TRUE(Sized(bubble_src_rect, 32, 32));
    EXPECT_TRUE(Sized(bubble_dst_rect, 32, 32));
}

TEST_F(RenderTest, RunningEffectsRedrawTheStaticPartsTheyMayCross)
{
    p1->ceiling_drops = 2;
    p1->field_top = 40 + 2 * 28;
    battle_offset_record = {offset_court, offset_court_full_rect, offset_court_pos_rect};
    p1->next_colour = 4;
    p1->shot_colour = 7;
    p1->effects.fall_effect_count = 1;
    p1->effects.fall_effects[0] = {};
    p1->effects.fall_effects[0].x = p1->effects.fall_effects[0].prev_x = 224;
    p1->effects.fall_effects[0].y = 300;
    p1->effects.fall_effects[0].prev_y = 290;
    p1->effects.fall_effects[0].colour = 0;

    DrawPlayerField(p1);
    const int w = rond_angle->w;
    const int h = rond_angle->h;
    EXPECT_EQ(Fills(rond_angle).size(), 1u);
    EXPECT_TRUE(At(Fills(rond_angle)[0].dst, 319 - w, 368 - h));
    ASSERT_EQ(Fills(bubble_sheets[4]).size(), 1u);
    EXPECT_TRUE(At(Fills(bubble_sheets[4])[0].dst, LEFT + 10, 430));
    ASSERT_EQ(Fills(bubble_sheets[7]).size(), 1u);
    EXPECT_TRUE(At(Fills(bubble_sheets[7])[0].dst, LEFT + 128 - 16, 392));
    EXPECT_TRUE(Fills(pix_etat[0]).empty()) << "the mascot is redrawn only when something reaches it";
    EXPECT_TRUE(Fills(offset_court).empty()) << "the ceiling band is redrawn only while pops run";

    // A pending volley keeps its own bubble in the launcher: only the waiting bubble is redrawn.
    p1->penalty_left = 2;
    p1->effects.pop_effect_count = 1;
    p1->effects.pop_effects[0] = {};
    p1->effects.pop_effects[0].x = p1->effects.pop_effects[0].prev_x = 250;
    p1->effects.pop_effects[0].y = p1->effects.pop_effects[0].prev_y = 250;
    testkit_ClearQueues();
    DrawPlayerField(p1);
    EXPECT_EQ(Fills(bubble_sheets[4]).size(), 1u);
    EXPECT_TRUE(Fills(bubble_sheets[7]).empty());
    ASSERT_EQ(Fills(offset_court).size(), 1u);
    EXPECT_TRUE(At(Fills(offset_court)[0].dst, LEFT, 2 * 28 - 2 * offset_court->h + 40));
}

// After the first drop the band would reach two screen pixels above the field's frame and cover its top
// border: what lies above the inside of the frame (logical 38, screen row 19) is cut off. After the
// second drop the whole band lies inside.
TEST_F(RenderTest, CeilingBandStaysInsideTheFieldsFrame)
{
    battle_offset_record = {offset_court, offset_court_full_rect, offset_court_pos_rect};
    const int band = 2 * offset_court->h;
    p1->effects.pop_effect_count = 1;
    p1->effects.pop_effects[0] = {};
    p1->effects.pop_effects[0].x = p1->effects.pop_effects[0].prev_x = 250;
    p1->effects.pop_effects[0].y = p1->effects.pop_effects[0].prev_y = 250;
    for (int drops : {1, 2}) {
        SCOPED_TRACE(drops);
        p1->ceiling_drops = drops;
        p1->field_top = 40 + drops * 28;
        testkit_ClearQueues();
        DrawPlayerField(p1);
        ASSERT_EQ(Fills(offset_court).size(), 1u);
        const FillRecord queued = Fills(offset_court)[0];
        const int top = std::max(38, p1->field_top - band);
        EXPECT_TRUE(At(queued.dst, LEFT, top));
        EXPECT_TRUE(At(queued.src, 0, top - (p1->field_top - band)));
        EXPECT_EQ(queued.dst.y + queued.dst.h, p1->field_top) << "the bottom edge stays on the top row";
        EXPECT_EQ(queued.src.h, queued.dst.h);
        EXPECT_GE(display_HalveRect(queued.dst).y, 19);
    }
}

TEST_F(RenderTest, MascotIsDrawnWhenDirtyAndThenLeftAlone)
{
    p1->mascot.pix_dirty = 1;
    p1->mascot.pix_strip = 2;
    p1->mascot.pix_frame = 5;
    DrawPlayerField(p1);

    const int x = p1->field_right - 75;
    const int y = p1->field_bottom - 2 * pix_etat[0]->h + 1;
    std::vector<FillRecord> patch = BackFills(bg_playable_1p_court);
    ASSERT_EQ(patch.size(), 1u);
    EXPECT_TRUE(At(patch[0].dst, x, y));
    EXPECT_TRUE(Underneath(patch[0]));
    EXPECT_TRUE(Sized(patch[0].src, 75, 75));
    std::vector<FillRecord> mascot = Fills(pix_etat[2]);
    ASSERT_EQ(mascot.size(), 1u);
    EXPECT_TRUE(At(mascot[0].src, 75 * 5, 0));
    EXPECT_TRUE(Sized(mascot[0].src, 75, 75));
    EXPECT_TRUE(At(mascot[0].dst, x, y));
    EXPECT_EQ(p1->mascot.pix_dirty, 0);

    testkit_ClearQueues();
    DrawPlayerField(p1);
    EXPECT_EQ(fill_count, 0);

    // The aim guide and a falling bubble away from it leave it alone too...
    aim_guide_on = 1;
    p1->effects.fall_effect_count = 1;
    p1->effects.fall_effects[0] = {};
    p1->effects.fall_effects[0].x = p1->effects.fall_effects[0].prev_x = LEFT;
    p1->effects.fall_effects[0].y = 300;
    p1->effects.fall_effects[0].prev_y = 290;
    testkit_ClearQueues();
    DrawPlayerField(p1);
    EXPECT_TRUE(Fills(pix_etat[2]).empty());

    // ... but a bubble patched away over it, even by one screen pixel, has it drawn again, over
    // whatever of the frame was queued before it. Screen pixels decide: x is even, so a patch from
    // x - 30 reaches the mascot's first column, one from x - 31 ends just beside it.
    ASSERT_EQ(x % 2, 0);
    const struct {
        int prev_x;
        bool redrawn;
    } cases[] = {{x + 20, true}, {x - 30, true}, {x - 31, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prev_x);
        p1->effects.fall_effects[0].prev_x = c.prev_x;
        p1->effects.fall_effects[0].prev_y = y + 10;
        p1->effects.fall_effects[0].y = y + 20;
        testkit_ClearQueues();
        DrawPlayerField(p1);
        EXPECT_EQ(Fills(pix_etat[2]).size(), c.redrawn ? 1u : 0u);
    }
}

TEST_F(RenderTest, PenaltyColumnShowsBigIconsForSevensThenSmallOnes)
{
    game_mode = MODE_TWO_PLAYERS;
    const int big_x = p2->field_left - 2 * malus2->w - 6;
    const int small_x = p2->field_left - 2 * malus1->w - 6;
    const int big = H(malus2);
    const int small = H(malus1);

    p1->penalty_owed = 15;
    DrawPlayerField(p1);
    std::vector<FillRecord> drawn = Fills();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].surface, malus2);
    EXPECT_TRUE(At(drawn[0].dst, big_x, 400));
    EXPECT_EQ(drawn[1].surface, malus2);
    EXPECT_TRUE(At(drawn[1].dst, big_x, 400 - big));
    EXPECT_EQ(drawn[2].surface, malus1);
    EXPECT_TRUE(At(drawn[2].dst, small_x, 400 - 2 * big));
    EXPECT_TRUE(Sized(drawn[0].src, W(malus2), big));
    EXPECT_EQ(p1->penalty_shown, 15);

    p1->penalty_owed = 6;
    testkit_ClearQueues();
    DrawPlayerField(p1);
    drawn = Fills();
    ASSERT_EQ(drawn.size(), 9u);
    const int erased_y[] = {400, 400 - big, 400 - 2 * big};
    for (int i = 0; i < 3; i++) {
        SDL_Surface* icon = i < 2 ? malus2 : malus1;
        EXPECT_EQ(drawn[i].surface, bg_plage_2j);
        EXPECT_TRUE(At(drawn[i].dst, i < 2 ? big_x : small_x, erased_y[i]));
        EXPECT_TRUE(At(drawn[i].src, drawn[i].dst.x, drawn[i].dst.y));
        EXPECT_TRUE(Sized(drawn[i].src, W(icon), H(icon)));
    }
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(drawn[3 + i].surface, malus1);
        EXPECT_TRUE(At(drawn[3 + i].dst, small_x, 400 - i * small));
    }

    // Player 2's column stands right of player 1's field.
    p2->penalty_owed = 1;
    testkit_ClearQueues();
    DrawPlayerField(p2);
    ASSERT_EQ(Fills(malus1).size(), 1u);
    EXPECT_TRUE(At(Fills(malus1)[0].dst, p1->field_right + 7, 400));
}

TEST_F(RenderTest, NoPenaltyColumnInSoloOrOnTheNetworkPlayersOwnSide)
{
    for (int mode : {MODE_SOLO, MODE_NETWORK}) {
        game_mode = mode;
        p1->penalty_owed = 8;
        p1->penalty_shown = 0;
        testkit_ClearQueues();
        DrawPlayerField(p1);
        EXPECT_EQ(fill_count, 0) << "mode " << mode;
        EXPECT_EQ(p1->penalty_shown, 0);
    }
}

class AimGuideTest : public RenderTest {
  protected:
    struct Dot {
        int x, y;
    };

    std::vector<Dot> Dots()
    {
        std::vector<Dot> dots;
        for (int i = 0; i < aim_guide_count; i += 2) {
            dots.push_back(
                {static_cast<int>(aim_guide_points[i]), static_cast<int>(aim_guide_points[i + 1])});
        }
        return dots;
    }
};

TEST_F(AimGuideTest, StraightUpIsAVerticalLineOfDotsEveryEightUnits)
{
    const int w = rond_angle->w;
    const int h = rond_angle->h;
    struct Case {
        const char* grid;
        int dots; // the first dot is centred 58 units above the launcher's pivot (y 350)
    };
    const Case cases[] = {
        {"", 38}, // up to a centre 2 units above the top of the field
        {"--------\n -------\n--------\n -------\n--------\n ---0---\n",
         17}, // stops at a centre 26 below (128, 156)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        testkit_SetGrid(p1, c.grid);
        testkit_ClearQueues();
        DrawAimGuide();
        std::vector<Dot> dots = Dots();
        ASSERT_EQ(static_cast<int>(dots.size()), c.dots);
        for (int i = 0; i < c.dots; i++) {
            EXPECT_EQ(dots[i].x, 319 - w) << i; // cos 90° is a hair below zero
            EXPECT_EQ(dots[i].y, 350 - 8 * i - h) << i;
        }
        // The display's guide has the same dots, queued as one record.
        ASSERT_EQ(guide_DotCount(), c.dots);
        EXPECT_EQ(guide_Dot(c.dots - 1).x, 319 - w);
        EXPECT_EQ(guide_Dot(c.dots - 1).y, 350 - 8 * (c.dots - 1) - h);
        ASSERT_EQ(fill_count, 1);
        EXPECT_TRUE(guide_IsRecord(fill_queue[0]));
    }
}

TEST_F(AimGuideTest, EachFrameErasesTheDotsOfThePreviousOneWithoutRepaintingCells)
{
    testkit_SetGrid(p1, "00000000\n");
    DrawAimGuide();
    std::vector<Dot> before = Dots();
    ASSERT_FALSE(before.empty());

    p1->angle = 120.0;
    testkit_ClearQueues();
    DrawAimGuide();
    // One record patches the previous frame's dots (where they were is drawn in
    // AimGuideTest.DrawsWhatPatchingAndDrawingEveryDotDrew).
    ASSERT_EQ(back_fill_count, 1);
    EXPECT_TRUE(guide_IsRecord(back_fill_queue[0]));
    ASSERT_EQ(guide_PreviousCount(), static_cast<int>(before.size()));
    for (size_t i = 0; i < before.size(); i++) {
        EXPECT_EQ(guide_PreviousDot(static_cast<int>(i)).x, before[i].x);
        EXPECT_EQ(guide_PreviousDot(static_cast<int>(i)).y, before[i].y);
    }
    EXPECT_TRUE(Fills(bubble_sheets[0]).empty()) << "no resting bubble is queued again";
}

TEST_F(AimGuideTest, FortyFiveDegreesReflectsAtEachWallItReaches)
{
    const int w = rond_angle->w;
    const int h = rond_angle->h;
    p1->angle = 45.0;
    DrawAimGuide();
    std::vector<Dot> dots = Dots();

    // From the launcher the path climbs right to the right wall, left across the field to the left
    // wall, and right again to the top. A dot stands where the bubble's edge touches each wall, and
    // the mirrored line leaves from that dot: x + y is constant on the rising-right segments, y − x on
    // the rising-left one (within the truncation of the two coordinates).
    const int right_wall_x = LEFT + 256 - 32 + 16 - w;
    const int left_wall_x = LEFT + 16 - w;
    std::vector<size_t> turns;
    for (size_t i = 1; i + 1 < dots.size(); i++) {
        if ((dots[i].x - dots[i - 1].x) * (dots[i + 1].x - dots[i].x) < 0) {
            turns.push_back(i);
        }
    }
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(dots[turns[0]].x, right_wall_x);
    EXPECT_EQ(dots[turns[1]].x, left_wall_x);

    size_t first = 0;
    for (size_t segment = 0; segment <= turns.size(); segment++) {
        size_t last = segment < turns.size() ? turns[segment] : dots.size() - 1;
        int sign = segment % 2 == 0 ? 1 : -1; // x + y, or −(y − x)
        int line = dots[first].x + sign * dots[first].y;
        for (size_t i = first; i <= last; i++) {
            SCOPED_TRACE(testing::Message() << "segment " << segment << " dot " << i);
            EXPECT_NEAR(dots[i].x + sign * dots[i].y, line, 1);
            if (i > 0) {
                EXPECT_LT(dots[i].y, dots[i - 1].y);
            }
            EXPECT_GE(dots[i].x, left_wall_x);
            EXPECT_LE(dots[i].x, right_wall_x);
        }
        first = last;
    }
    EXPECT_LE(dots.back().y + h - 40 - 16, 0) << "the guide runs to the top of the field";
}

TEST_F(AimGuideTest, AFullStoreStopsTheGuide)
{
    // Level, the path would bounce between the walls for ever: the store ends it.
    p1->angle = 0.0;
    DrawAimGuide();
    EXPECT_EQ(aim_guide_count, AIM_GUIDE_POINTS);
    const double* last = &aim_guide_points[AIM_GUIDE_POINTS - 2];
    EXPECT_GE(last[0], LEFT);
    EXPECT_EQ(last[1], static_cast<int>(40 + 352.0 + 16 - rond_angle->h));

    testkit_ClearQueues();
    DrawAimGuide(); // the full store is erased and filled again without harm
    EXPECT_EQ(aim_guide_count, AIM_GUIDE_POINTS);
    EXPECT_GT(back_fill_count, 0);
}

// While nothing the path depends on changes, the guide's dots are the last frame's; a change to any of
// it gives the dots a fresh trace gives.
TEST_F(AimGuideTest, ThePathIsTracedAgainWhenAnythingItDependsOnChanges)
{
    // Straight up, past a bubble 16 units beside the path; with the rows shifted the other way it is 32
    // units beside it, out of reach.
    const char* const grid = "--------\n -------\n----0---\n";
    const int saved_columns = column_count;
    const int saved_width = field_width;
    struct Case {
        const char* what;
        void (*change)(PlayerField* field);
    };
    const Case cases[] = {
        {"a step of the launcher", [](PlayerField* f) { f->angle += 1.7; }},
        {"a row of bubbles added",
         [](PlayerField* f) {
             for (int column = 0; column < 8; column++) {
                 f->grid[column][5] = 3;
             }
         }},
        {"the ceiling down a row", [](PlayerField* f) { f->field_top += 28; }},
        {"the rows' shift", [](PlayerField* f) { f->row_parity = 1 - f->row_parity; }},
        {"a wider field",
         [](PlayerField*) {
             column_count = 9;
             field_width = 9 * 32;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit_SetGrid(p1, grid);
        p1->angle = 90.0;
        aim_guide_count = 0;
        DrawAimGuide();
        const std::vector<Dot> before = Dots();
        c.change(p1);
        DrawAimGuide();
        const std::vector<Dot> kept = Dots();
        aim_guide_count = 0; // a new battle: traced afresh
        DrawAimGuide();
        const std::vector<Dot> fresh = Dots();
        column_count = saved_columns;
        field_width = saved_width;
        ASSERT_EQ(kept.size(), fresh.size());
        bool moved = kept.size() != before.size();
        for (size_t i = 0; i < kept.size(); i++) {
            EXPECT_TRUE(kept[i].x == fresh[i].x && kept[i].y == fresh[i].y) << i;
            moved = moved || kept[i].x != before[i].x || kept[i].y != before[i].y;
        }
        EXPECT_TRUE(moved) << "the change moves the guide";
        testkit_ResetField(p1, LEFT);
        p1->field_background = bg_playable_1p_court;
        testkit_ClearQueues();
    }
}

// The guide's run of dots against the queues as they were: every dot of the previous frame patched and
// every dot of this one drawn, a record each. Over a sequence of frames (still, turning, bouncing off
// the walls, cut short by bubbles, with a bubble flying or falling over the dots, a frame whose fills are
// dropped, a pause that writes over the field, a clip that cuts the guide), both leave the same screen after
// every frame.
TEST_F(AimGuideTest, DrawsWhatPatchingAndDrawingEveryDotDrew)
{
    struct Frame {
        double angle;
        const char* grid;
        int shot_y;           // a bubble flying up the middle of the field, drawn after the guide; 0: none
        bool guide;           // false: a pause frame, its text written over the field
        bool drop;            // the frame's fills are dropped after the guide (a ceiling coming down)
        int shot_x = 112;     // the bubble's left, from the field's
        bool clipped = false; // the screen's clip cuts through the guide this frame
    };
    const char* const cut = "--------\n -------\n--------\n -------\n--------\n ---0---\n";
    const Frame frames[] = {
        {90.0, "", 0, true, false},
        {90.0, "", 0, true, false},
        {90.0, "", 300, true, false},
        {90.0, "", 260, true, false},
        {90.0, "", 0, true, false},
        {90.0, "", 0, true, false},
        {91.5, "", 0, true, false},
        {45.0, "", 0, true, false},
        {45.0, "", 0, true, false},
        {5.0, "", 0, true, false},
        {5.0, "", 200, true, false},
        {5.0, "", 0, true, false},
        {6.0, "", 0, true, false},
        {6.0, "", 0, false, false},
        {6.0, "", 0, true, false},
        {175.0, "", 0, true, false},
        {175.0, "", 0, true, true},
        {175.0, "", 0, true, false},
        {175.0, "", 0, true, false},
        {90.0, cut, 0, true, false},
        {90.0, cut, 0, true, false},
        {100.0, cut, 330, true, false},
        {100.0, cut, 0, true, false},
        {100.0, "", 0, true, false},
        // Turning a step (1.7°) a frame at both ends and in the middle, and cut short by bubbles.
        {5.0, "", 0, true, false},
        {6.7, "", 0, true, false},
        {8.4, "", 0, true, false},
        {176.7, "", 0, true, false},
        {175.0, "", 0, true, false},
        {173.3, "", 0, true, false},
        {88.3, "", 0, true, false},
        {90.0, "", 0, true, false},
        {30.0, cut, 0, true, false},
        {31.7, cut, 0, true, false},
        {33.4, cut, 0, true, false},
        // A bubble falling past the zigzag at the left, over a guide standing, then over one turning.
        {10.0, "", 0, true, false},
        {10.0, "", 120, true, false, 8},
        {10.0, "", 140, true, false, 8},
        {11.7, "", 160, true, false, 8},
        {13.4, "", 180, true, false, 8},
        {13.4, "", 0, true, false},
        // A clip through the guide: the dots and patches outside it are not drawn.
        {60.0, "", 0, true, false, 112, true},
        {61.7, "", 0, true, false, 112, true},
        {61.7, "", 0, true, false},
        {61.7, "", 0, true, false, 112, true},
    };
    SDL_Rect whole = {0, 0, 266, 440};
    SDL_Rect place = {LEFT - 5, 35, 266, 440};

    // One pass over the frames; `old_way` queues a record for every patch and every dot.
    auto play = [&](bool old_way) {
        std::vector<std::vector<Uint16>> screens;
        testkit_ClearQueues();
        display_Blit(p1->field_background, &whole, GP2Xscreen, &place);
        aim_guide_count = 0;
        std::vector<Dot> shown;
        int previous_shot_y = 0;
        int previous_shot_x = 0;
        for (const Frame& f : frames) {
            SDL_Rect clip = {static_cast<Sint16>((LEFT + 60) / 2), 0, 60, 240};
            SDL_SetClipRect(GP2Xscreen, f.clipped ? &clip : nullptr);
            testkit_SetGrid(p1, f.grid);
            p1->angle = f.angle;
            display_ClearQueues();
            if (!f.guide) {
                // The pause's text, written over the field; the guide is not drawn.
                SDL_Rect text_src = {0, 0, 200, 40};
                SDL_Rect text_dst = {LEFT + 20, 200, 200, 40};
                display_AddFill(bg_plage_2j, &text_src, &text_dst);
            } else if (old_way) {
                DrawAimGuide();
                testkit_ClearQueues();
                for (const Dot& d : shown) {
                    SDL_Rect src = {static_cast<Sint16>(display_PieceUnder(d.x, LEFT - 5)),
                                    static_cast<Sint16>(display_PieceUnder(d.y, 35)),
                                    static_cast<Uint16>(W(rond_angle)), static_cast<Uint16>(H(rond_angle))};
                    SDL_Rect dst = {static_cast<Sint16>(d.x), static_cast<Sint16>(d.y), src.w, src.h};
                    display_AddBackFill(p1->field_background, &src, &dst);
                }
                shown = Dots();
                for (const Dot& d : shown) {
                    SDL_Rect src = {0, 0, static_cast<Uint16>(W(rond_angle)),
                                    static_cast<Uint16>(H(rond_angle))};
                    SDL_Rect dst = {static_cast<Sint16>(d.x), static_cast<Sint16>(d.y), src.w, src.h};
                    display_AddFill(rond_angle, &src, &dst);
                }
            } else {
                DrawAimGuide();
            }
            if (f.drop) {
                display_DropFillsSinceMark();
            }
            // The flying bubble: its previous place patched, then drawn at its new place, over the dots.
            if (previous_shot_y != 0) {
                SDL_Rect src = {static_cast<Sint16>(display_PieceUnder(LEFT + previous_shot_x, LEFT - 5)),
                                static_cast<Sint16>(display_PieceUnder(previous_shot_y, 35)), 32, 32};
                SDL_Rect dst = {static_cast<Sint16>(LEFT + previous_shot_x),
                                static_cast<Sint16>(previous_shot_y), 32, 32};
                display_AddBackFill(p1->field_background, &src, &dst);
            }
            if (f.shot_y != 0) {
                SDL_Rect src = {0, 0, 32, 32};
                SDL_Rect dst = {static_cast<Sint16>(LEFT + f.shot_x), static_cast<Sint16>(f.shot_y), 32, 32};
                display_AddFill(bubble_sheets[2], &src, &dst);
            }
            previous_shot_y = f.shot_y;
            previous_shot_x = f.shot_x;
            for (int i = 0; i < back_fill_count; i++) {
                display_DrawBackFill(i);
            }
            for (int i = 0; i < fill_count; i++) {
                display_DrawFill(i);
            }
            SDL_SetClipRect(GP2Xscreen, nullptr);
            screens.push_back(ScreenPixels(LEFT - 5, 35, 266, 440));
        }
        return screens;
    };
    const std::vector<std::vector<Uint16>> expected = play(true);
    const int kept_before = guide_kept_frames + guide_mended_frames;
    const std::vector<std::vector<Uint16>> screens = play(false);
    ASSERT_EQ(screens.size(), expected.size());
    for (size_t i = 0; i < screens.size(); i++) {
        EXPECT_TRUE(screens[i] == expected[i]) << "frame " << i;
    }
    // The still frames were left standing, or mended where the bubble or the pause's text went.
    EXPECT_GE(guide_kept_frames + guide_mended_frames - kept_before, 9);
    testkit_ClearQueues();
}

class MirrorTest : public RenderTest {
  protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        game_mode = MODE_NETWORK;
        net_exchange_started = 1;
        net_sent_penalty = 0;
        net_sent_penalty_shown = 0;
        p2->shot_colour = 5;
        p2->next_colour = 6;
    }

    void TearDown() override
    {
        net_exchange_started = 0;
        RenderTest::TearDown();
    }
};

TEST_F(MirrorTest, PeerShotSpinsOnlyWhileItMoves)
{
    DrawPlayerField(p2); // resting in the launcher
    EXPECT_EQ(p2->shot_frame, 0);

    p2->shot_y = 380.0; // the peer's shot moved up
    timer_Advance(21);
    DrawPlayerField(p2);
    EXPECT_EQ(p2->shot_frame, 1);
    EXPECT_EQ(p2->prev_shot_y, 380.0);

    timer_Advance(21); // time passes, the shot stands still
    DrawPlayerField(p2);
    EXPECT_EQ(p2->shot_frame, 1);

    p2->shot_x = 470.5;
    p2->shot_y = 370.0;
    timer_Advance(21);
    testkit_ClearQueues();
    DrawPlayerField(p2);
    EXPECT_EQ(p2->shot_frame, 2);
    EXPECT_EQ(p2->prev_shot_x, 470.5);
    std::vector<FillRecord> patch = BackFills(bg_playable_1p_court);
    ASSERT_FALSE(patch.empty());
    EXPECT_TRUE(At(patch[0].dst, 352 + 112, 380));
    ASSERT_EQ(Fills(bubble_sheets[5]).size(), 1u);
    EXPECT_TRUE(At(Fills(bubble_sheets[5])[0].src, 64, 0));
    EXPECT_TRUE(At(Fills(bubble_sheets[5])[0].dst, 470, 370));
    EXPECT_EQ(Fills(bubble_sheets[6]).size(), 1u) << "the waiting bubble";
    EXPECT_EQ(Fills(rond_angle).size(), 1u);
    EXPECT_EQ(Fills(pix_etat[0]).size(), 1u);
}

TEST_F(MirrorTest, DrawsBothPenaltyColumns)
{
    p2->penalty_owed = 3; // the peer's bubbles against player 1
    net_sent_penalty = 8; // player 1's bubbles on their way to the peer
    DrawPlayerField(p2);
    std::vector<FillRecord> small = Fills(malus1);
    std::vector<FillRecord> big = Fills(malus2);
    ASSERT_EQ(small.size(), 4u);
    ASSERT_EQ(big.size(), 1u);
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(At(small[i].dst, p1->field_right + 7, 400 - i * H(malus1)));
    }
    EXPECT_TRUE(At(big[0].dst, p2->field_left - W(malus2) - 6, 400));
    EXPECT_TRUE(At(small[3].dst, p2->field_left - W(malus1) - 6, 400 - H(malus2)));
    EXPECT_EQ(p2->penalty_shown, 3);
    EXPECT_EQ(net_sent_penalty_shown, 8);
}

} // namespace
