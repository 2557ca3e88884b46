// The font table: the document's fonts, indexed by a character's font code.
// Word 97 stores it as a string table of FFN records with PANOSE and font
// signature; Word 6 and 95 as a size word followed by shorter records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/bytecursor.h"
#include "storage/support.h"

struct PANOSE {
    uint8_t bFamilyType = 0;
    uint8_t bSerifStyle = 0;
    uint8_t bWeight = 0;
    uint8_t bProportion = 0;
    uint8_t bContrast = 0;
    uint8_t bStrokeVariation = 0;
    uint8_t bArmStyle = 0;
    uint8_t bLetterform = 0;
    uint8_t bMidline = 0;
    uint8_t bXHeight = 0;
};

struct FONTSIGNATURE {
    std::array<uint32_t, 4> fsUsb{};
    std::array<uint32_t, 2> fsCsb{};
};

// Name units a font record keeps; the array has one more, always 0, so the
// name (and alternate name) can be read as a 0-terminated string.
constexpr size_t kFfnNameUnits = 65;

struct FFN {
    uint8_t cbFfnM1 = 0;  // record length in the file minus 1
    uint8_t prq = 0;      // pitch request (2 bits)
    uint8_t fTrueType = 0;
    uint8_t ff = 0;       // font family (3 bits)
    int16_t wWeight = 0;
    uint8_t chs = 0;      // character set
    uint8_t ixchSzAlt = 0;  // index into xszFfn of the alternate name
    PANOSE panose;
    FONTSIGNATURE fs;
    std::array<uint16_t, kFfnNameUnits + 1> xszFfn{};  // name, 0, alternate name, 0
};

struct FFN_STTBF {
    uint16_t fExtend = 0;
    uint16_t cData = 0;  // number of fonts (ffns.size() once read)
    uint16_t cbExtra = 0;
    std::vector<FFN> ffns;
};

void ozInitPANOSE(PANOSE* p);
void ozInitFONTSIGNATURE(FONTSIGNATURE* f);
void ozInitFFN(FFN* f);
void ozGetPANOSE(PANOSE* p, ozStream* s);
void ozGetFONTSIGNATURE(FONTSIGNATURE* f, ozStream* s);

// The same from a stream's current position.
void ozGetFFN(FFN* ffn, ozStream* s);
void ozGetFFN6(FFN* ffn, ozStream* s);

// The table at (fc, lcb) of the table stream; a table outside the stream is
// empty. Word 97 and later, and Word 6/95.
void ozGetFFN_STTBF(FFN_STTBF* t, uint32_t fc, uint32_t lcb, ozStream* s);
void ozGetFFN_STTBF6(FFN_STTBF* t, uint32_t fc, uint32_t lcb, ozStream* s);
namespace oz {
// The same over the table's bytes.
void readFfnSttbf(FFN_STTBF& t, oz::ByteCursor& c);
void readFfnSttbf6(FFN_STTBF& t, oz::ByteCursor& c);
}  // namespace oz
void ozReleaseFFN_STTBF(FFN_STTBF* t);

// The UTF-8 name of font `code`; empty outside the table.
std::string ozGetFontnameFromCode(const FFN_STTBF* t, int code);

namespace oz {
// The font of a font code, or null when the code is outside the table.
const FFN* fontAt(const FFN_STTBF& t, int ftc);
// True when font ftc exists and its name begins with the ASCII text `prefix`.
bool fontNameStartsWith(const FFN_STTBF& t, int ftc, const char* prefix);
}  // namespace oz
