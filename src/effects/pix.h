// The mascot beside each field: animation table and per-frame step (drawing is the renderer's).
#pragma once

#include "display/chargement.h"

constexpr int PIX_STATES = PIX_STATE_COUNT; // one animation for each strip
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

extern PixAnim pix_anims[PIX_STATES];

struct PlayerField;

void pix_InitAnimPix();
void pix_AnimatePix(PlayerField* field);
