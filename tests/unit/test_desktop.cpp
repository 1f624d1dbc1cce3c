// The screen on a desktop: where the scaled picture lies in a window, the window scale that fits or
// that the user asks sdl12-compat for, and mouse warps that read back as the pixel they aimed at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "display/display.h"
#include "testkit.h"

namespace {

TEST(Desktop, ThePictureIsScaledToFitAndCentred)
{
    struct Case {
        int width, height;
        float scale;
        int left, top;
    };
    const Case cases[] = {
        {320, 240, 1.0F, 0, 0},     {1280, 960, 4.0F, 0, 0},   {960, 720, 3.0F, 0, 0},
        {1920, 1080, 4.5F, 240, 0}, {1366, 768, 3.2F, 171, 0}, {1280, 1024, 4.0F, 0, 32},
    };
    for (const Case& c : cases) {
        DisplayPlacement placement = display_PlaceScreen(c.width, c.height);
        EXPECT_FLOAT_EQ(placement.scale, c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(placement.left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(placement.top, c.top) << c.width << "x" << c.height;
    }
}

// Framed under a window manager; without one the window may take the whole screen.
TEST(Desktop, TheWindowTakesTheLargestScaleThatFitsWithItsFrame)
{
    EXPECT_EQ(display_LargestWindowScale(1280, 960, true), 3);
    EXPECT_EQ(display_LargestWindowScale(1920, 1080, true), 4);
    EXPECT_EQ(display_LargestWindowScale(3840, 2160, true), 8);
    EXPECT_EQ(display_LargestWindowScale(320, 240, true), 1);
    EXPECT_EQ(display_LargestWindowScale(0, 0, true), 1);
    EXPECT_EQ(display_LargestWindowScale(1280, 960, false), 4);
    EXPECT_EQ(display_LargestWindowScale(640, 480, false), 2);
    EXPECT_EQ(display_LargestWindowScale(1920, 1080, false), 4);
    EXPECT_EQ(display_LargestWindowScale(320, 240, false), 1);
}

// SDL12COMPAT_WINDOW_SCALING is the user's: taken as it is when a window could have that scale, raised
// to 1 below 1, and counted as unset when it is no number or beyond any window (where turning it into
// a float or an int would be undefined).
TEST(Desktop, TheUsersWindowScalingIsTakenOnlyWhenAWindowCouldHaveIt)
{
    struct Case {
        const char* value;
        bool taken;
        float scaling;
    };
    const Case cases[] = {
        {nullptr, false, 0.0F}, {"2", true, 2.0F},      {"2.5", true, 2.5F},   {"0.5", true, 1.0F},
        {"-3", true, 1.0F},     {"text", true, 1.0F},   {"1e-30", true, 1.0F}, {"100", true, 100.0F},
        {"nan", false, 0.0F},   {"-nan", false, 0.0F},  {"inf", false, 0.0F},  {"-inf", false, 0.0F},
        {"1e30", false, 0.0F},  {"1e300", false, 0.0F}, {"103", false, 0.0F},  {"4294967296", false, 0.0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "unset");
        float scaling = -7.0F;
        EXPECT_EQ(display_ReadWindowScaling(c.value, &scaling), c.taken);
        EXPECT_FLOAT_EQ(scaling, c.taken ? c.scaling : -7.0F);
    }
}

// Started with a scale no window can have, the game takes its own, the largest that fits, and hands
// that to sdl12-compat in place of the user's value.
TEST(Desktop, AnUnusableWindowScalingCountsAsUnset)
{
    testkit_UseDeathTestStyle();
    for (const char* value : {"nan", "1e30", "inf"}) {
        SCOPED_TRACE(value);
        EXPECT_EXIT(
            {
                unsetenv("ZORBIX_WINDOW");
                setenv("SDL12COMPAT_WINDOW_SCALING", value, 1);
                display_InitSDL();
                const int largest =
                    display_LargestWindowScale(display_desktop_width, display_desktop_height, true);
                const std::string handed_on = std::getenv("SDL12COMPAT_WINDOW_SCALING");
                std::exit(display_window_scale == largest && handed_on == std::to_string(largest) ? 0 : 2);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// The mouse position is read back by SDL as (window − bar) / scale, truncated: every warp must come
// back as the screen pixel it was aimed at, at every scale a desktop gives, full screen or windowed.
TEST(Desktop, EveryWarpReadsBackAsItsPixel)
{
    const int sizes[][2] = {{1280, 960}, {1920, 1080}, {1366, 768}, {1280, 1024}, {960, 720}, {400, 300}};
    int saved_scaled = display_scaled_window;
    int saved_fullscreen = display_fullscreen;
    display_scaled_window = 1;
    display_fullscreen = 1;
    for (const auto& size : sizes) {
        display_desktop_width = size[0];
        display_desktop_height = size[1];
        DisplayPlacement placement = display_PlaceScreen(size[0], size[1]);
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            int y = x * SCREEN_HEIGHT / SCREEN_WIDTH;
            int window_x = 0, window_y = 0;
            display_ScreenToWindow(x, y, &window_x, &window_y);
            int back_x = static_cast<int>(static_cast<float>(window_x - placement.left) / placement.scale);
            int back_y = static_cast<int>(static_cast<float>(window_y - placement.top) / placement.scale);
            ASSERT_EQ(back_x, x) << size[0] << "x" << size[1];
            ASSERT_EQ(back_y, y) << size[0] << "x" << size[1];
        }
    }
    display_scaled_window = saved_scaled;
    display_fullscreen = saved_fullscreen;
}

} // namespace
