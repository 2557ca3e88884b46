// Length conversions for the templates: twips (1/1440 inch) and points to
// millimetres, twips to screen pixels.
#pragma once

#include <cstdint>

// Pixels per inch, horizontally and vertically; 75 unless changed.
extern int16_t pperhi;
extern int16_t ppervi;

double ozTwipsToHPixels(int16_t twips);
double ozTwipsToVPixels(int16_t twips);
double ozTwipsToMM(int16_t twips);
double ozPointsToMM(int16_t points);
void ozSetPixelsPerInch(int16_t horizontal, int16_t vertical);
