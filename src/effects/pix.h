// The mascot beside each field: animation table and per-frame step (drawing is the renderer's).
#pragma once

constexpr int PIX_STATES = 7;
constexpr int PIX_MAX_FRAMES = 24;
// Frames of each state's strip (pix_etat), side by side, PIX_FRAME_SIZE logical units each.
constexpr int PIX_FRAME_COUNTS[PIX_STATES] = {10, 17, 19, 11, 11, 11, 1};
constexpr int PIX_FRAME_SIZE = 75;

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

extern PixAnim pix_anims[PIX_STATES];

struct PlayerField;

void pix_InitAnimPix();
void pix_AnimatePix(PlayerField* field);
