// Word 97 RC4 decryption: a 40-bit key from MD5 over the password and a salt,
// a fresh RC4 key for every 512-byte block.
#include "crypto/decrypt97.h"

#include <algorithm>
#include <cstring>

namespace oz {

bool readRC4Header(ByteCursor& cur, RC4Header& h) {
    if (cur.remaining() < kRC4HeaderSize) return false;
    h.versionMajor = cur.u16();
    h.versionMinor = cur.u16();
    cur.read(h.salt.data(), 16);
    cur.read(h.verifier.data(), 16);
    cur.read(h.verifierHash.data(), 16);
    return true;
}

bool isBinaryRC4(const RC4Header& h) { return h.versionMajor == 1 && h.versionMinor == 1; }

bool isCryptoAPI(const RC4Header& h) {
    return (h.versionMajor == 2 || h.versionMajor == 3 || h.versionMajor == 4) && h.versionMinor == 2;
}

void expandpw(const uint16_t* password, uint8_t block[64]) {
    std::memset(block, 0, 64);
    size_t n = 0;
    while (n < 16 && password[n] != 0) {
        block[2 * n] = uint8_t(password[n]);
        block[2 * n + 1] = uint8_t(password[n] >> 8);
        ++n;
    }
    block[2 * n] = 0x80;
    // One byte of bit length: 16 units (256 bits) do not fit, so such a block
    // is not the digest input of any password and never matches.
    block[56] = uint8_t(n * 16);
}

int verifypwd(const uint8_t block[64], const uint8_t salt[16], const uint8_t verifier[16],
              const uint8_t verifierHash[16], MD5_CTX& valContext) {
    // H0: the block is already padded, so one compression is the whole digest.
    MD5_CTX h0;
    MD5Init(h0);
    MD5Update(h0, block, 64);
    MD5StoreDigest(h0);

    // H1 over 16 repetitions of (first 5 bytes of H0, salt).
    uint8_t inter[16 * 21];
    for (int i = 0; i < 16; ++i) {
        std::memcpy(inter + 21 * i, h0.digest.data(), 5);
        std::memcpy(inter + 21 * i + 5, salt, 16);
    }
    MD5Init(valContext);
    MD5Update(valContext, inter, sizeof inter);
    MD5Final(valContext);
    md5Wipe(h0);
    secureWipe(inter, sizeof inter);

    uint8_t plain[32];
    std::memcpy(plain, verifier, 16);
    std::memcpy(plain + 16, verifierHash, 16);
    rc4_key key;
    makekey(valContext, 0, key);
    rc4(plain, 32, key);  // verifier, then its hash, on one keystream
    rc4Wipe(key);

    auto check = md5(std::span<const uint8_t>(plain, 16));
    bool match = std::memcmp(check.data(), plain + 16, 16) == 0;
    secureWipe(plain, sizeof plain);
    secureWipe(check.data(), check.size());
    return match ? 0 : 1;
}

void makekey(const MD5_CTX& valContext, uint32_t block, rc4_key& key) {
    uint8_t in[9];
    std::memcpy(in, valContext.digest.data(), 5);
    for (int i = 0; i < 4; ++i) in[5 + i] = uint8_t(block >> (8 * i));
    auto k = md5(std::span<const uint8_t>(in, sizeof in));
    prepare_key(k.data(), k.size(), key);
    secureWipe(in, sizeof in);
    secureWipe(k.data(), k.size());
}

std::vector<uint8_t> decryptRC4Stream(const MD5_CTX& valContext, std::span<const uint8_t> in, size_t clearBytes) {
    std::vector<uint8_t> out(in.begin(), in.end());
    rc4_key key;
    for (size_t start = 0; start < out.size(); start += 512) {
        makekey(valContext, uint32_t(start / 512), key);
        size_t n = std::min<size_t>(512, out.size() - start);
        uint8_t pad[512];
        std::memset(pad, 0, n);
        rc4(pad, n, key);  // the block's keystream
        for (size_t i = 0; i < n; ++i)
            if (start + i >= clearBytes) out[start + i] ^= pad[i];
        secureWipe(pad, n);
    }
    rc4Wipe(key);
    return out;
}

}  // namespace oz
