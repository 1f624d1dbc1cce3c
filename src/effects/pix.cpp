// The mascot beside each field: its timing table and the per-frame step that picks the frame shown.
#include "effects/pix.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/timer.h"
#include "base/utils.h"

PixAnim pix_anims[PIX_STATE_COUNT];

namespace {

constexpr int ALWAYS = 100; // percent: the frame is always shown, its fallback is never used

// A run of consecutive frames of one state that share their timing.
struct FrameRun {
    int state;
    int first, last;
    int duration, jitter, chance, fallback;
};

// States 0–3 grow with the danger of the side, 4 is a won battle, 5 a lost one, 6 a cleared level.

// clang-format off
constexpr FrameRun FRAME_RUNS[] = {
    // state, first and last frame, duration ms, jitter ms, chance %, fallback
    {0, 0, 0, 2500, 1000, ALWAYS, 0},
    {0, 1, 1, 200, 80, 50, 2},
    {0, 2, 2, 100, 0, ALWAYS, 0},
    {0, 3, 3, 100, 0, 40, 0},
    {0, 4, 8, 100, 0, ALWAYS, 0},
    {0, 9, 9, 100, 0, 25, 4},

    {1, 0, 0, 2500, 1000, ALWAYS, 0},
    {1, 1, 1, 100, 0, 60, 0},
    {1, 2, 13, 100, 0, ALWAYS, 0},
    {1, 14, 14, 100, 0, 40, 4},
    {1, 15, 16, 100, 0, ALWAYS, 0},

    {2, 0, 0, 2500, 1000, ALWAYS, 0},
    {2, 1, 1, 100, 0, 60, 0},
    {2, 2, 2, 100, 0, ALWAYS, 0},
    {2, 3, 16, 50, 0, ALWAYS, 0},
    {2, 17, 17, 100, 0, 25, 3},
    {2, 18, 18, 100, 0, ALWAYS, 0},

    {3, 0, 0, 2000, 1000, ALWAYS, 0},
    {3, 1, 1, 100, 0, 30, 0},
    {3, 2, 10, 100, 0, ALWAYS, 0},

    {4, 0, 1, 1000, 0, ALWAYS, 0},
    {4, 2, 9, 100, 0, ALWAYS, 0},
    {4, 10, 10, 10000, 0, ALWAYS, 0},

    {5, 0, 9, 100, 0, ALWAYS, 0},
    {5, 10, 10, 10000, 0, ALWAYS, 0},
    // State 6 is a still picture: one frame and no rows.
};
// clang-format on

} // namespace

// Called once by the start-up before the first menu.
void pix_InitAnimPix()
{
    std::puts("In pix_InitAnimPix");
    std::memset(pix_anims, 0, sizeof pix_anims);
    for (int state = 0; state < PIX_STATE_COUNT; state++) {
        pix_anims[state].frame_count = PIX_FRAME_COUNTS[state];
    }
    for (const FrameRun& run : FRAME_RUNS) {
        for (int f = run.first; f <= run.last; f++) {
            pix_anims[run.state].frames[f] = {run.duration, run.jitter, run.chance, run.fallback};
        }
    }
    std::puts("Leaving pix_InitAnimPix");
}

// Called by the battle loop once per frame for each side that has a mascot.
void pix_AnimatePix(MascotState* mascot, int state)
{
    if (state < 0 || state >= PIX_STATE_COUNT) {
        return; // no picture for such a state: the mascot keeps what it shows
    }
    const PixAnim* anim = &pix_anims[state];

    // A change of state restarts the animation at frame 0 of the picture of that state.
    if (state != mascot->pix_shown_state) {
        mascot->pix_dirty = 1;
        mascot->pix_shown_state = state;
        mascot->pix_choosing = 1;
        mascot->pix_row = 0;
        mascot->pix_frame = 0;
        mascot->pix_strip = state;
    }
    if (anim->frame_count == 1) {
        return; // a still picture
    }

    // Choose the next frame: a frame that fails its chance hands over to its fallback, which is tested
    // with a fresh draw; every chain ends at a frame that is always shown.
    while (mascot->pix_choosing == 1) {
        const PixFrame* frame = &anim->frames[mascot->pix_row];
        uint32_t r = utils_GetRandom();
        if (r % 100 < static_cast<uint32_t>(frame->chance)) {
            mascot->pix_choosing = 0;
            mascot->pix_duration = frame->duration;
            if (frame->jitter != 0) {
                uint32_t r1 = utils_GetRandom();
                uint32_t r2 = utils_GetRandom();
                int change = static_cast<int>(r2 % static_cast<uint32_t>(frame->jitter));
                mascot->pix_duration += (r1 % 2 == 1) ? change : -change;
            }
            mascot->pix_frame_start = timer_GetTicks();
            mascot->pix_dirty = 1;
            mascot->pix_strip = state;
            mascot->pix_frame = mascot->pix_row;
        } else {
            mascot->pix_row = frame->fallback;
        }
    }

    // The frame has been shown long enough: the next one is chosen in the next call.
    Uint32 shown_for = timer_GetTicks() - mascot->pix_frame_start;
    if (shown_for > static_cast<Uint32>(mascot->pix_duration)) {
        mascot->pix_choosing = 1;
        mascot->pix_row = (mascot->pix_row + 1) % anim->frame_count;
    }
}
