// Real encrypted documents opened by the document model and decrypted, and
// real Word 6/95 main streams obfuscated here and de-obfuscated again.
#include <gtest/gtest.h>

#include <string>

#include "model/decrypt.h"
#include "model/fib.h"
#include "model/oz.h"
#include "storage/ole.h"
#include "storage/support.h"
#include "support/crypto_fixtures.h"
#include "support/obfuscated_doc.h"
#include "support/run.h"

namespace {

const std::string kFixtures = OZ_FIXTURES_DIR;

std::string utf16(const std::string& s) {
    std::string out;
    for (char c : s) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(Decrypt97Corpus, OpensAndDecrypts) {
    struct Case {
        const char* file;
        const char* password;
        int want;
        std::string textAtFcMin;  // the document's first characters, as stored
    };
    const Case cases[] = {
        {"password_tika_binaryrc4.doc", "tika", kDecryptDone, "This is an encrypted Word 2007 File.\r"},
        {"sample-encrypted.doc", "ozrune-demo", kDecryptDone, utf16("Feature sample\rCharacter formatting\r")},
        {"password_tika_binaryrc4.doc", "tika!", kDecryptBadPassword, ""},
        {"PasswordProtected.doc", "tika", kDecryptBadPassword, ""},
        {"PasswordProtected.doc", "", kDecryptBadPassword, ""},
        {"password_password_cryptoapi.doc", "password", kDecryptUnsupported, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.password);
        std::string path = kFixtures + "/" + c.file;
        auto stored = cryptotest::readStreams(path);
        auto bytes = oztest::readBytes(path);
        ozParseState ps;
        ASSERT_EQ(ozInitParser(&ps, bytes), FORMAT_ENCRYPTED | FORMAT_WORD8);
        ozStream* storedMain = ps.mainStream;
        ozSetPassword(c.password, &ps);

        ASSERT_EQ(ozDecrypt97(&ps), c.want);
        if (c.want != kDecryptDone) {
            EXPECT_EQ(ps.mainStream, storedMain);
            EXPECT_EQ(ps.fib.fEncrypted, 1);
            continue;
        }
        EXPECT_EQ(ozQuerySupported(&ps.fib, nullptr), FORMAT_WORD8);
        EXPECT_EQ(ps.mainStream->kind, MEMORY_STREAM);
        EXPECT_EQ(ps.table0Stream, ps.tableStream);
        EXPECT_EQ(ps.table1Stream, ps.tableStream);

        auto main = oz::readAll(ps.mainStream);
        const auto& storedBytes = stored["WordDocument"];
        ASSERT_EQ(main.size(), storedBytes.size());  // the real length, no padding
        EXPECT_TRUE(std::equal(main.begin(), main.begin() + 68, storedBytes.begin()));
        EXPECT_EQ(oz::readAll(ps.tableStream).size(), stored["1Table"].size());
        ASSERT_LE(size_t(ps.fib.fcMin) + c.textAtFcMin.size(), main.size());
        EXPECT_EQ(std::string(main.begin() + ps.fib.fcMin, main.begin() + ps.fib.fcMin + c.textAtFcMin.size()),
                  c.textAtFcMin);
    }
}

// The Data stream is encrypted too: once decrypted it is byte for byte the
// Data stream of the same document saved without a password (its picture).
TEST(Decrypt97Corpus, DataStreamMatchesThePlainTwin) {
    auto plain = cryptotest::readStreams(kFixtures + "/sample.doc");
    ASSERT_FALSE(plain["Data"].empty());
    auto bytes = oztest::readBytes(kFixtures + "/sample-encrypted.doc");
    ozParseState ps;
    ASSERT_EQ(ozInitParser(&ps, bytes), FORMAT_ENCRYPTED | FORMAT_WORD8);
    ozSetPassword("ozrune-demo", &ps);
    ASSERT_EQ(ozDecrypt97(&ps), kDecryptDone);
    ASSERT_NE(ps.dataStream, nullptr);
    EXPECT_EQ(ps.dataStream->kind, MEMORY_STREAM);
    EXPECT_EQ(oz::readAll(ps.dataStream), plain["Data"]);
}

// Real Word 95 and Word 6 documents, their main stream obfuscated and the
// document written again by the compound-file writer: the document model
// judges them encrypted, the right password restores the main stream byte for
// byte in every role, and a wrong one leaves them as stored.
TEST(Decrypt95Corpus, ObfuscatedDocumentsOpenAndDecrypt) {
    struct Case {
        const char* file;
        uint16_t nFib;
        int version;
    };
    const Case cases[] = {{"word95err.doc", 104, FORMAT_WORD7}, {"Word6.doc", 101, FORMAT_WORD6}};
    const oztest::TempDir tmp;
    const std::string& dir = tmp.path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string obfuscated = dir + "/" + c.file;
        ASSERT_TRUE(cryptotest::writeObfuscatedCopy(kFixtures + "/" + c.file, obfuscated, "Geheim95", 0x3C, 0xA7));
        auto original = cryptotest::readStreams(kFixtures + "/" + c.file)["WordDocument"];
        auto stored = cryptotest::readStreams(obfuscated)["WordDocument"];
        ASSERT_GT(original.size(), 1000u);
        ASSERT_EQ(stored.size(), original.size());
        ASSERT_NE(stored, original);
        auto bytes = oztest::readBytes(obfuscated);

        for (const char* wrong : {"geheim95", "Geheim9", ""}) {
            SCOPED_TRACE(wrong);
            ozParseState ps;
            ASSERT_EQ(ozInitParser(&ps, bytes), FORMAT_ENCRYPTED | c.version);
            ozStream* before = ps.mainStream;
            ozSetPassword(wrong, &ps);
            EXPECT_EQ(ozDecrypt95(&ps), kDecryptBadPassword);
            EXPECT_EQ(ps.mainStream, before);
            EXPECT_EQ(oz::readAll(ps.mainStream), stored);
        }

        ozParseState ps;
        ASSERT_EQ(ozInitParser(&ps, bytes), FORMAT_ENCRYPTED | c.version);
        ozSetPassword("Geheim95", &ps);
        ASSERT_EQ(ozDecrypt95(&ps), kDecryptDone);
        auto got = oz::readAll(ps.mainStream);
        // Only the clear prefix carries the obfuscation's own marks.
        std::copy(stored.begin(), stored.begin() + 48, original.begin());
        EXPECT_EQ(got, original);
        EXPECT_EQ(ps.fib.nFib, c.nFib);
        EXPECT_EQ(ozQuerySupported(&ps.fib, nullptr), c.version);
        for (ozStream* role : {ps.tableStream, ps.dataStream, ps.table0Stream, ps.table1Stream})
            EXPECT_EQ(role, ps.mainStream);
    }
}

}  // namespace
