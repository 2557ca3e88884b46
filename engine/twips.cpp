#include "engine/twips.h"

double ozTwipsToHPixels(const oz::Resolution& res, int16_t twips) {
    return static_cast<double>(res.pperhi * twips) / 1440.0;
}

double ozTwipsToVPixels(const oz::Resolution& res, int16_t twips) {
    return static_cast<double>(res.ppervi * twips) / 1440.0;
}

double ozTwipsToMM(int16_t twips) { return static_cast<double>(twips) / 1440.0 * 25.4; }

// Callers pass points as 16 bits and the twips are kept to 16 bits as well:
// a spacing of 2000 points wraps, as it always has.
double ozPointsToMM(int16_t points) { return ozTwipsToMM(static_cast<int16_t>(points * 20)); }

void ozSetPixelsPerInch(oz::Resolution& res, int16_t horizontal, int16_t vertical) {
    res.pperhi = horizontal;
    res.ppervi = vertical;
}
