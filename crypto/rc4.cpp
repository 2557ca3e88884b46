/*
 * RC4 stream cipher: prepare_key builds a 256-byte permutation from the key bytes and resets both
 * indices, and rc4 XORs data with the keystream. rc4 saves x and y back into the key, so
 * consecutive calls continue one stream.
 */
#include "crypto/rc4.h"

#include "crypto/md5.h"

namespace oz {

void swap_byte(uint8_t& a, uint8_t& b) {
    uint8_t t = a;
    a = b;
    b = t;
}

void prepare_key(const uint8_t* keyData, size_t keyLen, rc4_key& key) {
    for (int i = 0; i < 256; ++i) key.state[i] = uint8_t(i);
    key.x = 0;
    key.y = 0;
    if (keyLen == 0) return;  // no key: nothing to mix in (callers always give one)
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        // keyData[i % keyLen] repeats a short key over all 256 steps; a 16-byte key is read 16
        // times over.
        j = uint8_t(j + key.state[i] + keyData[i % keyLen]);
        swap_byte(key.state[i], key.state[j]);
    }
}

void rc4(uint8_t* buffer, size_t len, rc4_key& key) {
    uint8_t x = key.x, y = key.y;
    for (size_t i = 0; i < len; ++i) {
        x = uint8_t(x + 1);
        y = uint8_t(y + key.state[x]);
        swap_byte(key.state[x], key.state[y]);
        buffer[i] ^= key.state[uint8_t(key.state[x] + key.state[y])];
    }
    key.x = x;
    key.y = y;
}

void rc4Wipe(rc4_key& key) { secureWipe(&key, sizeof key); }

}  // namespace oz
