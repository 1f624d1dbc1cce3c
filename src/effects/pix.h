// The mascot beside each field: animation table and per-frame step (drawing is the renderer's).
#pragma once

#include "display/picturecheck.h"

constexpr int PIX_MAX_FRAMES = 24;

struct PixFrame {
    int duration; // ms
    int jitter;   // 0, or the largest random change of duration
    int chance;   // percent chance that the frame is shown when the animation reaches it
    int fallback; // frame tried next when the chance test fails
};

struct PixAnim {
    int frame_count;
    PixFrame frames[PIX_MAX_FRAMES];
};

extern PixAnim pix_anims[PIX_STATE_COUNT];

// What one side's mascot shows and which frame of its animation comes next; each field holds one.
struct MascotState {
    int pix_shown_state, pix_choosing, pix_row, pix_duration;
    Uint32 pix_frame_start;
    int pix_dirty, pix_frame, pix_strip;
};

void pix_InitAnimPix();

// One frame of the mascot in the given state (the field's danger_level): a change of state restarts its
// animation; a frame shown long enough hands over to the next one chosen by the table.
void pix_AnimatePix(MascotState* mascot, int state);
