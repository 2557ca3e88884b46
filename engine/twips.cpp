#include "engine/twips.h"

int16_t pperhi = 75;
int16_t ppervi = 75;

double ozTwipsToHPixels(int16_t twips) { return static_cast<double>(pperhi * twips) / 1440.0; }

double ozTwipsToVPixels(int16_t twips) { return static_cast<double>(ppervi * twips) / 1440.0; }

double ozTwipsToMM(int16_t twips) { return static_cast<double>(twips) / 1440.0 * 25.4; }

// Callers pass points as 16 bits and the twips are kept to 16 bits as well:
// a spacing of 2000 points wraps, as it always has.
double ozPointsToMM(int16_t points) { return ozTwipsToMM(static_cast<int16_t>(points * 20)); }

void ozSetPixelsPerInch(int16_t horizontal, int16_t vertical) {
    pperhi = horizontal;
    ppervi = vertical;
}
