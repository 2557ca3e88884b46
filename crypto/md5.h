// MD5 message digest (RFC 1321), the program's own, for the key derivation of
// RC4-encrypted Word 97 documents.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace oz {

struct MD5_CTX {
    std::array<uint32_t, 2> count{};   // bits processed, low word first (a 64-bit count)
    std::array<uint32_t, 4> state{};
    std::array<uint8_t, 64> buffer{};  // a partial block waiting for more input
    std::array<uint8_t, 16> digest{};  // the state as little-endian bytes
};

// The standard padding block: 0x80 and zeros.
extern const uint8_t PADDING[64];

void MD5Init(MD5_CTX& ctx);
// Any length; whole 64-byte blocks are compressed at once, a tail waits in
// the buffer for the next call or MD5Final.
void MD5Update(MD5_CTX& ctx, const uint8_t* input, size_t len);
// Standard finalisation: padding, the 64-bit bit count, then the digest.
void MD5Final(MD5_CTX& ctx);
// The digest of the state as it stands, for callers that pad by hand.
void MD5StoreDigest(MD5_CTX& ctx);
// The compression function over one 64-byte block.
void Transform(std::array<uint32_t, 4>& state, const uint8_t block[64]);
// Overwrites every field; the context may hold key material.
void md5Wipe(MD5_CTX& ctx);

// The digest of one whole message.
std::array<uint8_t, 16> md5(std::span<const uint8_t> message);

// Overwrites memory in a way the compiler keeps.
void secureWipe(void* p, size_t n);

}  // namespace oz
