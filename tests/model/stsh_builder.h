// Builds style sheets byte by byte, in the layout Word writes them, so tests
// can state exactly which style holds what.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/sprm.h"
#include "support/bytes.h"

namespace ozt {

using oztest::Bytes;
using oztest::put16;

// A paragraph exception: the style index, then the grpprl.
inline Bytes paraUpx(uint16_t istd, std::initializer_list<uint8_t> grpprl) {
    Bytes b;
    put16(b, istd);
    b.insert(b.end(), grpprl);
    return b;
}

struct StyleSpec {
    uint16_t sgc = 1;  // 1 paragraph, 2 character
    uint16_t base = 4095;
    std::vector<Bytes> upx;  // each exception's bytes (cbUPX = size)
    int cupx = -1;           // -1: upx.size()
    std::string name = "S";
    size_t trailing = 0;     // bytes after the contents that cbStd still covers
    bool empty = false;      // slot with cbStd 0
    int cbUPXOverride = -1;  // when >= 0, written as the first exception's cbUPX
};

// One STD with its cbStd in front. word6 selects the 8-byte base and 8-bit names.
inline Bytes buildStd(const StyleSpec& s, bool word6) {
    Bytes d;
    if (s.empty) return Bytes{0, 0};
    put16(d, 0);  // sti and flags
    put16(d, static_cast<uint16_t>(s.sgc | (s.base << 4)));
    int cupx = s.cupx >= 0 ? s.cupx : static_cast<int>(s.upx.size());
    put16(d, static_cast<uint16_t>(cupx | (4095 << 4)));
    put16(d, 0);  // bchUpe
    if (!word6) {
        put16(d, 0);  // fAutoRedef, fHidden
        put16(d, static_cast<uint16_t>(s.name.size()));
        for (char c : s.name) put16(d, static_cast<uint8_t>(c));
        put16(d, 0);
    } else {
        d.push_back(static_cast<uint8_t>(s.name.size()));
        for (char c : s.name) d.push_back(static_cast<uint8_t>(c));
        d.push_back(0);
    }
    for (size_t k = 0; k < s.upx.size(); ++k) {
        if (d.size() & 1) d.push_back(0);
        uint16_t cb = static_cast<uint16_t>(s.upx[k].size());
        if (k == 0 && s.cbUPXOverride >= 0) cb = static_cast<uint16_t>(s.cbUPXOverride);
        put16(d, cb);
        d.insert(d.end(), s.upx[k].begin(), s.upx[k].end());
    }
    if (d.size() & 1) d.push_back(0);
    d.insert(d.end(), s.trailing, 0xEE);
    Bytes out;
    put16(out, static_cast<uint16_t>(d.size()));
    out.insert(out.end(), d.begin(), d.end());
    return out;
}

inline Bytes buildSheet(const std::vector<StyleSpec>& styles, bool word6 = false) {
    Bytes b;
    put16(b, 18);  // cbStshi
    put16(b, static_cast<uint16_t>(styles.size()));
    put16(b, word6 ? 8 : 10);
    for (int i = 0; i < 7; ++i) put16(b, 0);
    for (const auto& s : styles) {
        Bytes one = buildStd(s, word6);
        b.insert(b.end(), one.begin(), one.end());
    }
    return b;
}

// Word 6 one-byte codes of sprms the tests use.
constexpr uint8_t sprm6PJc = 5, sprm6PDxaLeft = 17, sprm6CFBold = 85, sprm6CFItalic = 86, sprm6CIco = 98;

inline std::initializer_list<uint8_t> none() { return {}; }

}  // namespace ozt
