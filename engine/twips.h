// Length conversions for the templates: twips (1/1440 inch) and points to
// millimetres, twips to screen pixels.
#pragma once

#include <cstdint>

namespace oz {
// Pixels per inch, horizontally and vertically: 75 for a whole run unless
// changed.
struct Resolution {
    int16_t pperhi = 75;
    int16_t ppervi = 75;
};
}  // namespace oz

double ozTwipsToHPixels(const oz::Resolution& res, int16_t twips);
double ozTwipsToVPixels(const oz::Resolution& res, int16_t twips);
double ozTwipsToMM(int16_t twips);
double ozPointsToMM(int16_t points);
void ozSetPixelsPerInch(oz::Resolution& res, int16_t horizontal, int16_t vertical);
