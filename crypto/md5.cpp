// MD5 after RFC 1321. Words are assembled from bytes, so the result does not
// depend on the host's byte order.
#include "crypto/md5.h"

#include <cstring>

namespace oz {

// Only the first byte is 0x80 and the rest are zero, so any prefix of 1 to 64 bytes is valid
// padding, which is the range MD5Final asks for.
const uint8_t PADDING[64] = {0x80};

namespace {

// Only called with kShift values, which lie between 4 and 23, so neither shift reaches 32.
constexpr uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

constexpr uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
constexpr uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
constexpr uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
constexpr uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Per-step shift amounts and additive constants (floor(abs(sin(i+1)) * 2^32)).
constexpr int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

}  // namespace

// Each store goes through a volatile pointer, so the compiler must keep the loop even when the
// buffer is never read again.
void secureWipe(void* p, size_t n) {
    volatile uint8_t* q = static_cast<volatile uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) q[i] = 0;
}

void Transform(std::array<uint32_t, 4>& state, const uint8_t block[64]) {
    uint32_t x[16];
    // Words are read little-endian: the bytes 01 02 03 04 give 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
               uint32_t(block[4 * i + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        // g picks the message word for the step; for example, step 17 reads word (5*17+1)%16 = 6
        // and step 33 reads (3*33+5)%16 = 8.
        if (i < 16) { f = F(b, c, d); g = i; }
        else if (i < 32) { f = G(b, c, d); g = (5 * i + 1) % 16; }
        else if (i < 48) { f = H(b, c, d); g = (3 * i + 5) % 16; }
        else { f = I(b, c, d); g = (7 * i) % 16; }
        // The four registers shift one place each step, and only b takes the newly mixed value.
        uint32_t t = d;
        d = c;
        c = b;
        b = b + rotl(a + f + kSine[i] + x[g], kShift[i]);
        a = t;
    }
    // The block's result is added, modulo 2^32, to the state that came in.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    // x is a copy of the block, which may hold password bytes.
    secureWipe(x, sizeof x);
}

void MD5Init(MD5_CTX& ctx) {
    ctx.count = {0, 0};
    ctx.state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    ctx.buffer.fill(0);
    ctx.digest.fill(0);
}

void MD5Update(MD5_CTX& ctx, const uint8_t* input, size_t len) {
    if (len == 0) return;
    // The number of bytes already buffered is the byte count modulo 64; after 100 bytes the count
    // is 800 bits, so have is 36.
    size_t have = (ctx.count[0] >> 3) & 0x3F;
    // The bit count is 64 bits wide: carry from the low word into the high one.
    uint64_t bits = (uint64_t(ctx.count[1]) << 32 | ctx.count[0]) + (uint64_t(len) << 3);
    ctx.count[0] = uint32_t(bits);
    ctx.count[1] = uint32_t(bits >> 32);

    size_t i = 0;
    if (have) {
        size_t need = 64 - have;
        // Too little to complete the block: the input is only appended, and the count above
        // already includes it.
        if (len < need) {
            std::memcpy(ctx.buffer.data() + have, input, len);
            return;
        }
        std::memcpy(ctx.buffer.data() + have, input, need);
        Transform(ctx.state, ctx.buffer.data());
        i = need;
    }
    // Whole blocks are compressed straight from the input, with no copy.
    for (; i + 64 <= len; i += 64) Transform(ctx.state, input + i);
    // The buffer's earlier contents were consumed above, so the tail starts at offset 0.
    if (i < len) std::memcpy(ctx.buffer.data(), input + i, len - i);
}

void MD5StoreDigest(MD5_CTX& ctx) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) ctx.digest[4 * i + j] = uint8_t(ctx.state[i] >> (8 * j));
}

void MD5Final(MD5_CTX& ctx) {
    // The count is taken before padding, because the MD5Update calls below would change it.
    uint8_t bits[8];
    for (int j = 0; j < 4; ++j) {
        bits[j] = uint8_t(ctx.count[0] >> (8 * j));
        bits[4 + j] = uint8_t(ctx.count[1] >> (8 * j));
    }
    size_t have = (ctx.count[0] >> 3) & 0x3F;
    // Padding ends 8 bytes short of a block boundary; with have 60, 60 bytes of padding reach 120,
    // which is 56 modulo 64.
    size_t padLen = have < 56 ? 56 - have : 120 - have;
    MD5Update(ctx, PADDING, padLen);
    MD5Update(ctx, bits, 8);
    MD5StoreDigest(ctx);
    // The buffer may still hold message bytes; the state and count are left as they are.
    ctx.buffer.fill(0);
}

void md5Wipe(MD5_CTX& ctx) { secureWipe(&ctx, sizeof ctx); }

std::array<uint8_t, 16> md5(std::span<const uint8_t> message) {
    MD5_CTX ctx;
    MD5Init(ctx);
    MD5Update(ctx, message.data(), message.size());
    MD5Final(ctx);
    // The digest is copied out before the context holding it is wiped.
    std::array<uint8_t, 16> out = ctx.digest;
    md5Wipe(ctx);
    return out;
}

}  // namespace oz
