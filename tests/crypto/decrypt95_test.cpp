// Word 6/95 XOR obfuscation over bytes: the password check, the XOR array,
// and the de-obfuscation of a main stream.
#include <gtest/gtest.h>

#include "crypto/decrypt95.h"
#include "support/crypto_fixtures.h"

using cryptotest::units;

namespace {

std::array<uint8_t, 16> programArray(const cryptotest::Units& pw, uint32_t lKey, bool* match) {
    std::array<uint8_t, 16> x{};
    *match = oz::word95XorArray(pw.u, lKey, x);
    return x;
}

// Fixed values pin the test-side obfuscator and the program alike: the
// verifier of "password" is the well-known 0x83AF, and its XOR array with
// zero key bytes is each padded byte rotated right by one bit.
TEST(Decrypt95Key, KnownAnswerVector) {
    EXPECT_EQ(cryptotest::word95Verifier("password"), 0x83AF);
    const std::array<uint8_t, 16> want = {0x38, 0xB0, 0xB9, 0xB9, 0xBB, 0xB7, 0x39, 0x32,
                                          0xDD, 0xFF, 0xFF, 0x5D, 0xFF, 0xFF, 0xDC, 0x40};
    EXPECT_EQ(cryptotest::word95XorKey("password", 0, 0), want);
    bool match = false;
    EXPECT_EQ(programArray(units("password"), 0x000083AF, &match), want);
    EXPECT_TRUE(match);
}

TEST(Decrypt95Key, PasswordCheck) {
    struct Case {
        const char* name;
        std::string docPassword;
        cryptotest::Units given;
        bool match;
    };
    cryptotest::Units wide = units("pass");
    wide.u[1] = 0x0161;  // a character outside Latin-1 whose low byte is 'a'
    cryptotest::Units zeroLow = units("x");
    zeroLow.u[0] = 0x0100;  // low byte 0
    const Case cases[] = {
        {"one character", "a", units("a"), true},
        {"eight", "password", units("password"), true},
        {"twelve, letters past the eighth", "abcdefghijkl", units("abcdefghijkl"), true},
        {"fifteen", "fifteen-chars!!", units("fifteen-chars!!"), true},
        {"Latin-1 letter", "d\xE9j\xE0", units("d\xE9j\xE0"), true},
        {"wrong case", "password", units("Password"), false},
        {"prefix", "password", units("passwor"), false},
        {"longer", "password", units("password1"), false},
        {"empty", "password", units(""), false},
        {"sixteen", "sixteen-chars!!!", units("sixteen-chars!!!"), false},
        {"outside Latin-1", "pass", wide, false},
        {"low byte zero", "x", zeroLow, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t lKey = cryptotest::word95LKey(c.docPassword, 0x5A, 0xC3);
        bool match = false;
        auto x = programArray(c.given, lKey, &match);
        EXPECT_EQ(match, c.match);
        if (c.match) {
            EXPECT_EQ(x, cryptotest::word95XorKey(c.docPassword, 0x5A, 0xC3));
        }
    }
}

TEST(Decrypt95Stream, DeobfuscationKeepsPrefixZerosAndLength) {
    std::vector<uint8_t> plain(100);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 37 + 1);
    plain[50] = 0;
    plain[70] = 0;
    auto key = cryptotest::word95XorKey("secret", 0x11, 0x22);
    plain[64] = key[0];  // a byte equal to its key byte
    auto stored = cryptotest::word95Obfuscate(plain, "secret", 0x11, 0x22);
    // The obfuscator wrote the lKey into the clear prefix; the plaintext has it too.
    std::copy(stored.begin(), stored.begin() + 48, plain.begin());
    EXPECT_EQ(stored[50], 0);

    auto out = oz::deobfuscate95(stored, key);
    ASSERT_EQ(out.size(), 100u);
    EXPECT_EQ(out, plain);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 48, stored.begin()));
    EXPECT_EQ(out[50], 0);
    EXPECT_EQ(out[70], 0);
}

}  // namespace
