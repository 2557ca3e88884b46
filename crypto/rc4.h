// RC4 stream cipher, the program's own, for RC4-encrypted Word 97 documents.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace oz {

struct rc4_key {
    std::array<uint8_t, 256> state{};
    uint8_t x = 0;
    uint8_t y = 0;
};

// Key schedule: a fresh keystream for the key's bytes (1 to 256 of them).
void prepare_key(const uint8_t* keyData, size_t keyLen, rc4_key& key);
// XORs the buffer with the keystream; the keystream goes on from call to call.
void rc4(uint8_t* buffer, size_t len, rc4_key& key);
void swap_byte(uint8_t& a, uint8_t& b);
void rc4Wipe(rc4_key& key);

}  // namespace oz
