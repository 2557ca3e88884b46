// Password-protected documents through the real command line: encrypted and
// plain twins convert alike, and every refusal says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/obfuscated_doc.h"
#include "support/run.h"

namespace {

const std::string kFixtures = OZ_FIXTURES_DIR;
const std::string kConfig = std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml";

// These runs compare with the conversion of a plain document: one that
// fails is a fault of the program, never a reason to leave them out.
bool commandLineConverts() {
    static int state = -1;
    if (state < 0) {
        oztest::TempDir dir;
        auto r = oztest::runOzrune({"--config", kConfig, "--dir", dir.path(), kFixtures + "/sample.doc"}, dir.path());
        state = r.status == 0 && !r.out.empty();
    }
    return state == 1;
}
#define REQUIRE_CONVERSION()                                                                       \
    do {                                                                                           \
        ASSERT_TRUE(commandLineConverts()) << "the plain sample.doc does not convert"; \
    } while (0)

// Every file a run left in its directory, by name.
std::map<std::string, std::string> filesIn(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().filename().string()] = oztest::readFile(e.path().string());
    return out;
}

struct Twin {
    oztest::RunResult result;
    std::map<std::string, std::string> files;  // the document and whatever the run wrote beside it
};

// Converts `src` copied as `name` into a fresh directory, run from there, so
// that file-name placeholders and picture names are the same for twins.
Twin convertAs(const std::string& src, const std::string& name, std::vector<std::string> extra = {}) {
    oztest::TempDir tmp;
    const std::string& dir = tmp.path();
    std::filesystem::copy_file(src, dir + "/" + name);
    extra.insert(extra.begin(), {"--config", kConfig});
    extra.push_back(name);
    Twin t;
    t.result = oztest::runOzrune(extra, dir);
    t.files = filesIn(dir);
    t.files.erase(name);
    return t;
}

void expectSameConversion(const Twin& plain, const Twin& decrypted) {
    EXPECT_EQ(plain.result.status, 0) << plain.result.err;
    EXPECT_EQ(decrypted.result.status, 0) << decrypted.result.err;
    EXPECT_FALSE(plain.result.out.empty());
    EXPECT_EQ(decrypted.result.out, plain.result.out);
    // Pictures come from the decrypted Data stream: same names, same bytes.
    EXPECT_EQ(decrypted.files, plain.files);
}

TEST(EncryptedWord97, ConvertsLikeItsPlainTwin) {
    REQUIRE_CONVERSION();
    auto plain = convertAs(kFixtures + "/sample.doc", "features.doc");
    auto decrypted = convertAs(kFixtures + "/sample-encrypted.doc", "features.doc", {"--password", "ozrune-demo"});
    expectSameConversion(plain, decrypted);
    EXPECT_EQ(decrypted.result.err.find("ozrune-demo"), std::string::npos);
    EXPECT_EQ(decrypted.result.out.find("ozrune-demo"), std::string::npos);
}

TEST(EncryptedWord97, PasswordTikaConverts) {
    REQUIRE_CONVERSION();
    auto r = convertAs(kFixtures + "/password_tika_binaryrc4.doc", "doc.doc", {"-p", "tika"}).result;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(r.out.empty());
    EXPECT_EQ(r.err.find("Password"), std::string::npos) << r.err;
}

// Refusals: the message, status 255, nothing on standard output, and the
// password never echoed.
TEST(EncryptedWord97, Refusals) {
    REQUIRE_CONVERSION();
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> args;
        std::string says;
        bool wrongPassword;
    };
    const Case cases[] = {
        {"wrong password", "PasswordProtected.doc", {"--password", "guess-1"}, "Incorrect Password\n", true},
        {"another wrong password", "PasswordProtected.doc", {"--password", "tika"}, "Incorrect Password\n", true},
        {"wrong password, right file", "password_tika_binaryrc4.doc", {"--password", "TIKA"}, "Incorrect Password\n",
         true},
        {"no password", "PasswordProtected.doc", {}, "Password required, this is an encrypted document\n", false},
        {"CryptoAPI, right password", "password_password_cryptoapi.doc", {"--password", "password"},
         "not supported", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = convertAs(kFixtures + "/" + c.file, "doc.doc", c.args).result;
        EXPECT_EQ(r.status, 255);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Incorrect Password") != std::string::npos, c.wrongPassword) << r.err;
        EXPECT_EQ(r.out, "");
        if (c.args.size() == 2) {
            EXPECT_EQ(r.err.find(c.args[1]), std::string::npos) << r.err;
        }
    }
}

// Word 6 and Word 95 documents obfuscated here convert like the originals
// with their password and are refused with another.
TEST(ObfuscatedWord95, ConvertsLikeTheOriginal) {
    REQUIRE_CONVERSION();
    for (const char* doc : {"word95err.doc", "Word6.doc"}) {
        SCOPED_TRACE(doc);
        oztest::TempDir tmp;
        const std::string& dir = tmp.path();
        std::string obfuscated = dir + "/obfuscated.doc";
        ASSERT_TRUE(cryptotest::writeObfuscatedCopy(kFixtures + "/" + doc, obfuscated, "Geheim95", 0x3C, 0xA7));
        auto plain = convertAs(kFixtures + "/" + doc, "doc.doc");
        auto decrypted = convertAs(obfuscated, "doc.doc", {"--password", "Geheim95"});
        expectSameConversion(plain, decrypted);

        auto wrong = convertAs(obfuscated, "doc.doc", {"--password", "geheim95"}).result;
        EXPECT_EQ(wrong.status, 255);
        EXPECT_NE(wrong.err.find("Incorrect Password\n"), std::string::npos) << wrong.err;
        auto none = convertAs(obfuscated, "doc.doc").result;
        EXPECT_EQ(none.status, 255);
        EXPECT_NE(none.err.find("Password required, this is an encrypted document\n"), std::string::npos) << none.err;
    }
}

}  // namespace
