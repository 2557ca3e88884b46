// Small shared helpers: strings, the text-walk character helpers, UTF-8 and
// 16-bit units, the program's own case-insensitive compare, paths and CRC-32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/support.h"

void ozFree(void* p);
size_t ozStrlen(const char* s);
// Appends `add` to the string (a null `add` counts as empty).
void ozAppendStr(std::string& s, const char* add);
void ozStrToUpper(char* s);

inline uint32_t ozNormFC(uint32_t fc, int* flag) {
    if (fc & 0x40000000u) {
        if (flag) *flag = 1;
        return (fc & ~0x40000000u) / 2;
    }
    if (flag) *flag = 0;
    return fc;
}
uint16_t ozGetChar(ozStream* s, int chartype);
int ozIncFC(int chartype);

// UTF-8 form of one 16-bit unit into buf (at least 3 bytes); byte count, 0 for a null buffer.
int our_wctomb(char* buf, uint16_t unit);
// Decodes one UTF-8 sequence of at most `count` bytes: its length, -2 when the
// bytes end before the form its first byte announces, -1 when it is malformed.
int our_mbtowc(uint16_t* unit, const char* bytes, size_t count);
// UTF-8 of at most `maxUnits` units, stopping at a 0 unit. Empty for an empty input.
std::string ozWideStrToMB(const uint16_t* units, size_t maxUnits);
std::string ozWideCharToMB(uint16_t unit);

namespace oz {
// 0 when both strings are equal ignoring ASCII case, else 1.
int strcasecmp(const char* a, const char* b);
}  // namespace oz

// The part after the last '/'; see the tests for the corner cases.
const char* base_name(const char* path);
void remove_suffix(char* name, const char* suffix);
void remove_suffix(std::string& name, const char* suffix);

// CRC-32 of a buffer without the field of crcLen bytes at the 1-based position crcPos.
uint32_t CalcCRC32(const uint8_t* buf, size_t len, size_t crcPos, size_t crcLen);
int AssignCRC32(uint8_t* buf, size_t len, size_t crcPos, size_t crcLen);
int CompareCRC32(const uint8_t* buf, size_t len, size_t crcPos, size_t crcLen);
