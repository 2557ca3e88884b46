// The program's own MD5 and RC4 against their published test vectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/md5.h"
#include "crypto/rc4.h"

namespace {

std::string hex(const uint8_t* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// RFC 1321, appendix A.5, and the customary million 'a'.
struct Md5Case {
    std::string message;
    const char* digest;
};
const Md5Case kMd5Cases[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
};

TEST(Md5, PublishedTestSuite) {
    for (const auto& c : kMd5Cases) {
        SCOPED_TRACE(c.message.substr(0, 40));
        auto d = oz::md5(bytesOf(c.message));
        EXPECT_EQ(hex(d.data(), d.size()), c.digest);
    }
}

// Input split at awkward points (inside a block, exactly at a block end, the
// 55/56-byte padding boundary) must give the digest of the whole.
TEST(Md5, PiecewiseUpdateEqualsWholeMessage) {
    for (size_t total : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 200u}) {
        std::vector<uint8_t> msg(total);
        for (size_t i = 0; i < total; ++i) msg[i] = uint8_t(i * 7 + 3);
        auto whole = oz::md5(msg);
        for (size_t cut : {size_t(1), size_t(13), size_t(64), total - 1}) {
            if (cut > total) continue;
            SCOPED_TRACE(testing::Message() << "total " << total << " cut " << cut);
            oz::MD5_CTX ctx;
            oz::MD5Init(ctx);
            oz::MD5Update(ctx, msg.data(), cut);
            oz::MD5Update(ctx, msg.data() + cut, total - cut);
            oz::MD5Final(ctx);
            EXPECT_EQ(hex(ctx.digest.data(), 16), hex(whole.data(), 16));
        }
    }
}

// A block padded by hand and compressed once gives the standard digest: the
// way the Word 97 key derivation feeds its short inputs.
TEST(Md5, HandPaddedSingleBlockMatchesStandardDigest) {
    uint8_t block[64] = {'a', 'b', 'c', 0x80};
    block[56] = 24;  // 3 bytes = 24 bits
    oz::MD5_CTX ctx;
    oz::MD5Init(ctx);
    oz::MD5Update(ctx, block, 64);
    oz::MD5StoreDigest(ctx);
    EXPECT_EQ(hex(ctx.digest.data(), 16), "900150983cd24fb0d6963f7d28e17f72");
}

struct Rc4Case {
    std::vector<uint8_t> key;
    std::vector<uint8_t> plain;
    const char* cipher;
};

TEST(Rc4, PublishedVectors) {
    const Rc4Case cases[] = {
        {bytesOf("Key"), bytesOf("Plaintext"), "bbf316e8d940af0ad3"},
        {bytesOf("Wiki"), bytesOf("pedia"), "1021bf0420"},
        {bytesOf("Secret"), bytesOf("Attack at dawn"), "45a01f645fc35b383552544b9bf5"},
        // RFC 6229, 40-bit key, keystream offsets 0 and 16.
        {{1, 2, 3, 4, 5}, std::vector<uint8_t>(32, 0),
         "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cipher);
        oz::rc4_key key;
        oz::prepare_key(c.key.data(), c.key.size(), key);
        auto buf = c.plain;
        oz::rc4(buf.data(), buf.size(), key);
        EXPECT_EQ(hex(buf.data(), buf.size()), c.cipher);
    }
}

// The keystream carries on from call to call: 16-byte pieces give what one
// call over the whole buffer gives; a fresh key schedule starts it again.
TEST(Rc4, KeystreamContinuesAcrossCallsAndRestartsWithNewKey) {
    const uint8_t k[] = {1, 2, 3, 4, 5};
    oz::rc4_key key;
    oz::prepare_key(k, sizeof k, key);
    std::vector<uint8_t> pieces(32, 0);
    oz::rc4(pieces.data(), 16, key);
    oz::rc4(pieces.data() + 16, 16, key);
    EXPECT_EQ(hex(pieces.data(), 32), "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919");

    oz::prepare_key(k, sizeof k, key);
    uint8_t again[4] = {};
    oz::rc4(again, 4, key);
    EXPECT_EQ(hex(again, 4), "b2396305");
}

}  // namespace
