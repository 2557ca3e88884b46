// Character tables: the code pages of 8-bit document text (to Unicode) and the 8-bit output character sets (from Unicode).
#pragma once

#include <cstdint>

// One byte of a code page as Unicode; U+FFFD for a byte the code page
// leaves undefined. Only the low 8 bits of the argument are used.
uint16_t Convert874ToUnicode(uint16_t b);
uint16_t Convert1250ToUnicode(uint16_t b);
uint16_t convert1251ToUnicode(uint16_t b);
uint16_t convert1252ToUnicode(uint16_t b);
uint16_t convert1253ToUnicode(uint16_t b);
uint16_t convert1254ToUnicode(uint16_t b);
uint16_t convert1255ToUnicode(uint16_t b);
uint16_t convert1256ToUnicode(uint16_t b);
uint16_t Convert1257ToUnicode(uint16_t b);
// Mac Roman, the text of Word 6 documents saved on a Macintosh.
uint16_t ConvertMacRomanToUnicode(uint16_t b);

// One Unicode code point as the byte of an 8-bit output character set, or
// oz::kNoByte when the set has no such character (the writer shows '?').
uint16_t ConvertUnicodeToiso8859_15(uint32_t u);
uint16_t ConvertUnicodeToKOI8_R(uint32_t u);
uint16_t ConvertUnicodeToTIS620(uint32_t u);

namespace oz {
constexpr uint16_t kNoByte = 0xFFFF;
}  // namespace oz
