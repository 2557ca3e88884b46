// A section's exception (SEPX): the sprms that turn the default SEP into the
// section's own, the two loops that apply them, and the width and height of
// an object as a share of the section's text area.
#pragma once

#include <cstdint>
#include <vector>

#include "model/sep.h"
#include "storage/support.h"

struct STSH;

// The section's grpprl as read: `cb` is the number of bytes really held.
struct SEPX {
    uint16_t cb = 0;
    std::vector<uint8_t> grpprl;
};

// Reads a U16 length and that many grpprl bytes at the stream's position.
// A length that runs past the stream's end keeps the bytes there (warning).
void ozGetSEPX(int ver, SEPX* sepx, ozStream* s);
void ozReleaseSEPX(SEPX* sepx);
// Apply a Word 97 (two-byte codes) or Word 6 (one-byte codes) grpprl to the
// SEP. 1 when a section sprm was among them, else 0.
int ozAddSEPXFromBucket(SEP* sep, const SEPX* sepx, const STSH* stsh);
int ozAddSEPXFromBucket6(SEP* sep, const SEPX* sepx, const STSH* stsh);

// Percentage (0..100) of the section's text width (page width less both
// margins) that `width` twips take; 100 without a section or when the
// margins leave no text width.
float ozRelativeWidth(int16_t width, const SEP* sep);
// The same against the text height (page height less top and bottom margins).
float ozRelativeHeight(int16_t height, const SEP* sep);

namespace oz {
// A section's SEP: the defaults, then the SEPX at `fcSepx` of the main
// stream (none when 0xFFFFFFFF) applied with the loop of the version (7 Word
// 97, other values Word 6/95). The stream's position is kept. True when a
// section sprm was applied (the section event's changed flag).
bool readSectionSEP(int ver, SEP* sep, uint32_t fcSepx, ozStream* mainStream, const STSH* stsh);
}  // namespace oz
