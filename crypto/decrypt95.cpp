// Word 6/95 XOR obfuscation: a 16-bit password verifier in lKey and a
// 16-byte XOR array from the password and two key bytes.
#include "crypto/decrypt95.h"

#include "crypto/md5.h"

namespace oz {

namespace {

// Fill bytes for passwords shorter than 16 and the verifier's start value,
// as the obfuscation defines them.
constexpr uint8_t kPad[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                              0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};
constexpr uint16_t kInitialVerifier = 0xCE4B;

uint8_t rotateRight1(uint8_t b) { return uint8_t((b >> 1) | (b << 7)); }

}  // namespace

bool word95XorArray(const uint16_t* password, uint32_t lKey, std::array<uint8_t, 16>& xorArray) {
    const uint16_t verifier = uint16_t(lKey);
    const uint8_t key[2] = {uint8_t(lKey >> 16), uint8_t(lKey >> 24)};

    uint8_t pw[16] = {};
    bool wide = false;
    for (int i = 0; i < 16 && password[i] != 0; ++i) {
        pw[i] = uint8_t(password[i]);
        if (password[i] > 0xFF) wide = true;
    }
    size_t len = 16;
    for (size_t i = 0; i < 16; ++i)
        if (pw[i] == 0) { len = i; break; }
    // A 16-byte password leaves no room for the fill and matches nothing.
    bool possible = len > 0 && len < 16 && !wide;
    for (size_t i = len, j = 0; i < 16 && j < 15; ++i, ++j) pw[i] = kPad[j];

    bool match = false;
    uint16_t hash = kInitialVerifier;
    for (unsigned i = 0; i < 16; ++i) {
        xorArray[i] = rotateRight1(uint8_t(pw[i] ^ key[i % 2]));
        // The character rotated left by i + 1 within 15 bits: a bit that
        // would reach bit 15 wraps to bit 0 instead.
        uint32_t shifted = uint32_t(pw[i]) << (i + 1);
        uint16_t t = uint16_t((shifted & 0x7FFF) | (shifted >> 15));
        t = uint16_t(t ^ (i + 1) ^ i);  // over the rounds these fold to the length
        hash = uint16_t(hash ^ t);
        if (possible && i == len - 1 && hash == verifier) match = true;
    }
    secureWipe(pw, sizeof pw);
    return match;
}

std::vector<uint8_t> deobfuscate95(std::span<const uint8_t> in, const std::array<uint8_t, 16>& xorArray) {
    std::vector<uint8_t> out(in.begin(), in.end());
    for (size_t p = kClearFib95Bytes; p < out.size(); ++p) {
        uint8_t x = xorArray[p % 16];
        // Zero bytes and bytes equal to their key byte are stored as they
        // are, so both read back unchanged.
        if (out[p] != 0 && out[p] != x) out[p] ^= x;
    }
    return out;
}

}  // namespace oz
