// The Symbol font stores glyph positions, not characters: its code 0x61 is a
// Greek alpha. This maps a Symbol code to the Unicode character with the same
// glyph so that it can be written in any charset.
#pragma once

#include <cstdint>

// Codes 0x20..0xFE with a glyph of their own give its Unicode value; every
// other value (the digits and punctuation Symbol shares with ASCII, codes
// without a glyph, values outside the range) comes back unchanged.
uint16_t ozConvertSymbolToUnicode(uint16_t code);
