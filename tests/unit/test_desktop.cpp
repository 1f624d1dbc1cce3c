// The screen on a desktop: where the scaled picture lies in a window, the window scale that fits, and
// mouse warps that read back as the pixel they aimed at.
#include <gtest/gtest.h>

#include "display/display.h"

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

TEST(Desktop, TheWindowTakesTheLargestScaleThatFitsWithItsFrame)
{
    EXPECT_EQ(display_LargestWindowScale(1280, 960), 3);
    EXPECT_EQ(display_LargestWindowScale(1920, 1080), 4);
    EXPECT_EQ(display_LargestWindowScale(3840, 2160), 8);
    EXPECT_EQ(display_LargestWindowScale(320, 240), 1);
    EXPECT_EQ(display_LargestWindowScale(0, 0), 1);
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
