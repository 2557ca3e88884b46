// The Word 97 RC4 scheme over bytes: password check, per-block keys, and
// stream decryption, before any document is involved.
#include <gtest/gtest.h>

#include "crypto/decrypt97.h"
#include "support/crypto_fixtures.h"

using cryptotest::unhex;
using cryptotest::units;

namespace {

// Encryption headers as stored at the start of the table stream of three
// encrypted documents of the test corpus.
const char* kTikaHeader =  // password_tika_binaryrc4.doc, password "tika"
    "01000100885b682da0c8d9cf5e428d9d9ef8af23f1039a1caa71f390f0858ed2741fc099720017dd3ba5999d070ef4ff0a196e76";
const char* kFeaturesHeader =  // generated/features-encrypted.doc, password "ozrune-demo"
    "01000100a871400f3e420b2ab5e116877ee312232b813949f9c97dc0832893111a6afa8a519f2119a19b71f40c346527c905effd";
const char* kUnknownHeader =  // PasswordProtected.doc, password unknown
    "010001009105ce3b4440c28abd0ac6e4fc78efc82a0db2d931e9d93f198a5453f2cac050b5ad7cbc176ac016ff7927b5721582ad";

// The password check's verdict; `valContext` receives the key digest.
int check(const std::vector<uint8_t>& headerBytes, const std::string& password, oz::MD5_CTX* valContext = nullptr) {
    oz::ByteCursor cur(headerBytes);
    oz::RC4Header h;
    EXPECT_TRUE(oz::readRC4Header(cur, h));
    auto pw = units(password);
    uint8_t block[64];
    oz::expandpw(pw.u, block);
    oz::MD5_CTX local;
    return oz::verifypwd(block, h.salt.data(), h.verifier.data(), h.verifierHash.data(),
                         valContext ? *valContext : local);
}

TEST(Decrypt97Verifier, KnownAnswersFromCorpusHeaders) {
    struct Case {
        const char* header;
        std::string password;
        int want;
    };
    const Case cases[] = {
        {kTikaHeader, "tika", 0},
        {kTikaHeader, "Tika", 1},
        {kTikaHeader, "tika ", 1},
        {kTikaHeader, "", 1},
        {kFeaturesHeader, "ozrune-demo", 0},
        {kFeaturesHeader, "ozrune-dem", 1},
        {kFeaturesHeader, "tika", 1},
        {kUnknownHeader, "tika", 1},
        {kUnknownHeader, "password", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(check(unhex(c.header), c.password), c.want);
    }
}

// Passwords built into headers on the test side: the longest one a document
// can carry (15 characters) opens its header; a 16-character password cannot
// be told apart from a longer one cut by the password store, so it never matches.
TEST(Decrypt97Verifier, LengthLimits) {
    const std::array<uint8_t, 16> salt = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    const std::array<uint8_t, 16> verifier = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                              1,    2,    3,    4,    5,    6,    7,    8};
    auto h15 = cryptotest::rc4Header(u"fifteen-chars!!", salt, verifier);
    EXPECT_EQ(check(h15, "fifteen-chars!!"), 0);
    EXPECT_EQ(check(h15, "fifteen-chars!"), 1);
    auto h16 = cryptotest::rc4Header(u"sixteen-chars!!!", salt, verifier);
    EXPECT_EQ(check(h16, "sixteen-chars!!!"), 1);
}

TEST(Decrypt97Header, VersionDecidesTheScheme) {
    struct Case {
        std::vector<uint8_t> head;
        bool rc4, cryptoApi;
    };
    const Case cases[] = {
        {{1, 0, 1, 0}, true, false},
        {{2, 0, 2, 0}, false, true},
        {{4, 0, 2, 0}, false, true},  // password_password_cryptoapi.doc
        {{1, 0, 2, 0}, false, false},
        {{0, 0, 0, 0}, false, false},
    };
    for (const auto& c : cases) {
        auto bytes = c.head;
        bytes.resize(oz::kRC4HeaderSize, 0x5A);
        oz::ByteCursor cur(bytes);
        oz::RC4Header h;
        ASSERT_TRUE(oz::readRC4Header(cur, h));
        EXPECT_EQ(oz::isBinaryRC4(h), c.rc4) << int(c.head[0]) << "." << int(c.head[2]);
        EXPECT_EQ(oz::isCryptoAPI(h), c.cryptoApi) << int(c.head[0]) << "." << int(c.head[2]);
    }
    std::vector<uint8_t> shortHeader(51, 1);
    oz::ByteCursor cur(shortHeader);
    oz::RC4Header h;
    EXPECT_FALSE(oz::readRC4Header(cur, h));
}

// Streams encrypted on the test side under a password checked by verifypwd:
// each decrypts to its plaintext at its own length, with the clear prefix as
// stored and a new key from byte 512 on.
TEST(Decrypt97Stream, DecryptsHandBuiltStreams) {
    const std::array<uint8_t, 16> salt = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                          0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00};
    const std::array<uint8_t, 16> verifier = {};
    auto header = cryptotest::rc4Header(u"secret", salt, verifier);
    oz::MD5_CTX valContext;
    ASSERT_EQ(check(header, "secret", &valContext), 0);  // gives H1 for the stream keys
    auto h1 = cryptotest::rc4KeyH1(u"secret", salt);

    struct Case {
        size_t length, clear;
    };
    const Case cases[] = {{0, 68}, {16, 68}, {68, 68}, {100, 68}, {511, 0}, {512, 0}, {513, 68}, {1000, 68},
                          {1000, 0}, {1536, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " clear " << c.clear);
        std::vector<uint8_t> plain(c.length);
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 31 + (i >> 8));
        auto cipher = cryptotest::rc4EncryptStream(plain, h1, c.clear);
        auto out = oz::decryptRC4Stream(valContext, cipher, c.clear);
        ASSERT_EQ(out.size(), c.length);
        EXPECT_EQ(out, plain);
        for (size_t i = 0; i < std::min(c.clear, c.length); ++i) ASSERT_EQ(out[i], cipher[i]) << i;
    }

    // Byte 512 takes the first keystream byte of block 1's key.
    std::vector<uint8_t> zeros(600, 0);
    auto ks = oz::decryptRC4Stream(valContext, zeros, 0);
    auto k1 = cryptotest::blockKey(h1, 1);
    uint8_t first = 0;
    oz::rc4(&first, 1, k1);
    EXPECT_EQ(ks[512], first);
    auto k0 = cryptotest::blockKey(h1, 0);
    uint8_t b0 = 0;
    oz::rc4(&b0, 1, k0);
    EXPECT_EQ(ks[0], b0);
}

}  // namespace
