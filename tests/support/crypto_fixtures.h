// Test-side builders for encrypted and obfuscated documents, written from the
// published schemes and independently of the program's decryptors: they use
// only the MD5 and RC4 primitives, which their own vectors pin.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/md5.h"
#include "crypto/rc4.h"

namespace cryptotest {

inline std::vector<uint8_t> unhex(const std::string& s) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(uint8_t(std::stoi(s.substr(i, 2), nullptr, 16)));
    return out;
}

// A password as the parse state keeps it: up to 16 units and a 0 (ASCII here).
struct Units {
    uint16_t u[17] = {};
};
inline Units units(const std::string& s) {
    Units p;
    for (size_t i = 0; i < s.size() && i < 16; ++i) p.u[i] = uint8_t(s[i]);
    return p;
}

inline std::array<uint8_t, 16> md5Of(const std::vector<uint8_t>& m) { return oz::md5(m); }

// The intermediate key H1 of the published Office binary RC4 scheme.
inline std::array<uint8_t, 16> rc4KeyH1(const std::u16string& password, const std::array<uint8_t, 16>& salt) {
    std::vector<uint8_t> pw;
    for (char16_t c : password) {
        pw.push_back(uint8_t(c));
        pw.push_back(uint8_t(c >> 8));
    }
    auto h0 = md5Of(pw);
    std::vector<uint8_t> inter;
    for (int i = 0; i < 16; ++i) {
        inter.insert(inter.end(), h0.begin(), h0.begin() + 5);
        inter.insert(inter.end(), salt.begin(), salt.end());
    }
    return md5Of(inter);
}

inline oz::rc4_key blockKey(const std::array<uint8_t, 16>& h1, uint32_t block) {
    std::vector<uint8_t> in(h1.begin(), h1.begin() + 5);
    for (int i = 0; i < 4; ++i) in.push_back(uint8_t(block >> (8 * i)));
    auto k = md5Of(in);
    oz::rc4_key key;
    oz::prepare_key(k.data(), 16, key);
    return key;
}

// The 52-byte encryption header (version 1.1) for a password, salt and verifier.
inline std::vector<uint8_t> rc4Header(const std::u16string& password, const std::array<uint8_t, 16>& salt,
                                      const std::array<uint8_t, 16>& verifier) {
    auto h1 = rc4KeyH1(password, salt);
    std::vector<uint8_t> v(verifier.begin(), verifier.end());
    auto vh = md5Of(v);
    std::vector<uint8_t> enc(v);
    enc.insert(enc.end(), vh.begin(), vh.end());
    auto key = blockKey(h1, 0);
    oz::rc4(enc.data(), enc.size(), key);
    std::vector<uint8_t> out = {1, 0, 1, 0};
    out.insert(out.end(), salt.begin(), salt.end());
    out.insert(out.end(), enc.begin(), enc.end());
    return out;
}

// Encrypts a stream byte by byte: byte p with keystream byte p mod 512 of the
// key of block p / 512; bytes before `clear` are left as they are.
inline std::vector<uint8_t> rc4EncryptStream(const std::vector<uint8_t>& plain, const std::array<uint8_t, 16>& h1,
                                             size_t clear) {
    std::vector<uint8_t> out = plain;
    oz::rc4_key key;
    for (size_t p = 0; p < out.size(); ++p) {
        if (p % 512 == 0) key = blockKey(h1, uint32_t(p / 512));
        uint8_t ks = 0;
        oz::rc4(&ks, 1, key);
        if (p >= clear) out[p] ^= ks;
    }
    return out;
}

// Word 6/95 XOR obfuscation, from the published method.

// The 16-bit password verifier: the bytes (length first, then the password)
// folded in reverse order, the verifier rotated left within 15 bits at each
// step, and the result XORed with 0xCE4B.
inline uint16_t word95Verifier(const std::string& password) {
    std::vector<uint8_t> arr;
    arr.push_back(uint8_t(password.size()));
    arr.insert(arr.end(), password.begin(), password.end());
    uint16_t v = 0;
    for (auto it = arr.rbegin(); it != arr.rend(); ++it) {
        uint16_t high = (v & 0x4000) ? 1 : 0;
        uint16_t shifted = uint16_t((v << 1) & 0x7FFF);
        v = uint16_t((high | shifted) ^ *it);
    }
    return uint16_t(v ^ 0xCE4B);
}

// The XOR array: the password filled up to 16 bytes with the published pad
// bytes, each XORed with key byte i mod 2 and rotated right by one bit.
inline std::array<uint8_t, 16> word95XorKey(const std::string& password, uint8_t key0, uint8_t key1) {
    static const uint8_t pad[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                    0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};
    uint8_t full[16];
    for (size_t i = 0; i < 16; ++i) full[i] = i < password.size() ? uint8_t(password[i]) : pad[i - password.size()];
    std::array<uint8_t, 16> out{};
    for (size_t i = 0; i < 16; ++i) {
        uint8_t b = uint8_t(full[i] ^ (i % 2 ? key1 : key0));
        out[i] = uint8_t((b >> 1) | (b << 7));
    }
    return out;
}

inline uint32_t word95LKey(const std::string& password, uint8_t key0, uint8_t key1) {
    return uint32_t(word95Verifier(password)) | uint32_t(key0) << 16 | uint32_t(key1) << 24;
}

// Obfuscates a Word 6/95 main stream: marks its FIB encrypted with the
// password's lKey, keeps the first 48 bytes, and XORs every later byte with
// the array, except zero bytes and bytes equal to their key byte, which are
// stored as they are.
inline std::vector<uint8_t> word95Obfuscate(std::vector<uint8_t> plain, const std::string& password, uint8_t key0,
                                            uint8_t key1) {
    if (plain.size() < 48) plain.resize(48, 0);
    plain[0x0B] |= 0x01;  // fEncrypted
    uint32_t lKey = word95LKey(password, key0, key1);
    for (int i = 0; i < 4; ++i) plain[0x0E + i] = uint8_t(lKey >> (8 * i));
    auto x = word95XorKey(password, key0, key1);
    for (size_t p = 48; p < plain.size(); ++p) {
        uint8_t k = x[p % 16];
        if (plain[p] != 0 && plain[p] != k) plain[p] ^= k;
    }
    return plain;
}

}  // namespace cryptotest
