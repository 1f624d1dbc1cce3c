// The steps every frame of a battle is made of: its time, its queues, its keys, its texts, the screen
// composed once and the frame ended.
#include "battle/screen.h"

#include "base/platform.h"
#include "base/sys.h"
#include "base/timer.h"
#include "board/landing.h"
#include "display/display.h"
#include "display/text.h"
#include "input/pad.h"

FrameHook screen_frame_hook = nullptr;

constexpr double MS_TO_TICKS = 1.0 / 30; // frame_scale counts 30-ms ticks

static Uint32 last_ticks;
static const Uint8* keys;

int screen_KeyDown(int key)
{
    return keys[key] == 1;
}

void screen_ReadKeys()
{
    platform_PumpEvents();
    keys = GP2X_GetKeyState(nullptr);
}

void screen_QueueText(const BattleText& text, int field_left)
{
    int count = display_SetText(text.text);
    display_DrawText(count, text.colour, text.size, field_left + text.x_offset, text.y);
}

void screen_SetFrameClock(Uint32 ticks)
{
    last_ticks = ticks;
}

void screen_MeasureFrameTime()
{
    Uint32 previous = last_ticks;
    last_ticks = timer_GetTicks();
    timer_SetFrameScale(static_cast<double>(last_ticks - previous) * MS_TO_TICKS);
}

void screen_ResetFrameQueues(int keep_fills)
{
    if (keep_fills) {
        display_ClearBackQueue();
        display_SetFillMark();
    } else {
        display_ClearQueues();
    }
    landing_ClearTransparentCells();
}

// Patches first, so that no patch covers a picture of the same frame; then one update of the screen,
// and the wait that keeps the loop at 60 frames a second.
void screen_ComposeScreen()
{
    for (int i = 0; i < back_fill_count; i++) {
        display_DrawBackFill(i);
    }
    for (int i = 0; i < fill_count; i++) {
        display_DrawFill(i);
    }
    display_UpdateScreen();
    timer_LimitFrameRate();
}

// A quit or window request is acted on between two frames, with no lock held and no thread left behind.
void screen_EndFrame()
{
    if (screen_frame_hook != nullptr) {
        screen_frame_hook();
    }
    sys_ServiceRequests();
}
