// Play-field rendering: the moving parts of each field are erased and redrawn incrementally.
#pragma once

#include "board/field.h"

constexpr int AIM_GUIDE_POINTS = 100000; // coordinates, two per dot; a full store stops the guide

extern double aim_guide_points[AIM_GUIDE_POINTS];

void DrawPlayerField(PlayerField* field);
void DrawLauncherPointer(PlayerField* field);
void ErasePopEffects(PlayerField* field);
void EraseFallEffects(PlayerField* field);
void DrawPopEffects(PlayerField* field);
void DrawFallEffects(PlayerField* field);
void DrawAimGuide();
