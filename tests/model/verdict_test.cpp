// Opening verdicts over real documents of every version and over hand-built
// containers, the password store and the refusal texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/oz.h"
#include "model/walk_support.h"
#include "storage/error.h"
#include "storage/ole.h"
#include "support/cfb_builder.h"
#include "support/run.h"
#include "support/bytes.h"

namespace {

// OZ_FIXTURES_DIR comes from the build, so fixtures are found wherever the test runs from.
std::string fixture(const char* name) { return std::string(OZ_FIXTURES_DIR) + "/" + name; }

using oztest::put16;

// A compound file of the given streams, each padded to 4096 bytes so it
// lives in ordinary sectors.
std::vector<uint8_t> buildCompoundFile(std::vector<std::pair<std::string, std::vector<uint8_t>>> streams) {
    std::vector<cfbtest::Entry> entries;
    for (auto& [name, data] : streams) {
        // The streams are taken by value, so padding and moving them touches only this copy and
        // never the caller's cases.
        if (data.size() < 4096) data.resize(4096, 0);
        entries.push_back({name, std::move(data)});
    }
    return cfbtest::build(entries).bytes;
}

std::vector<uint8_t> fibBytes(uint16_t wIdent, uint16_t nFib, uint16_t flags) {
    // 1024 zero bytes, with wIdent at 0, nFib at 2 and the flag word at 0x0A. In the cases, bit 8
    // yields the encrypted verdicts and bit 9 the 1Table choice.
    std::vector<uint8_t> b(1024, 0);
    put16(b, 0, wIdent);
    put16(b, 2, nFib);
    put16(b, 0x0A, flags);
    return b;
}

int verdictOf(const std::vector<uint8_t>& bytes, FIB* fibOut = nullptr, bool* tableIsMain = nullptr) {
    ozParseState ps;
    int v = ozInitParser(&ps, bytes);
    if (fibOut) *fibOut = ps.fib;
    // The file counts as sharing one stream only if both the table and the data stream are the
    // main stream.
    if (tableIsMain) *tableIsMain = ps.tableStream == ps.mainStream && ps.dataStream == ps.mainStream;
    // The storage is freed after each call, because every verdict is taken on its own parse state.
    ozOLEFree(ps.storage);
    return v;
}

}  // namespace

TEST(Verdict, CorpusDocumentsOfEveryVersion) {
    struct Case {
        const char* file;
        int want;
    };
    // 0 means opened, 0x8007 an encrypted Word 97 file, and -1 a file that is not a Word document.
    const Case cases[] = {
        {"simple.doc", 0},                                  // Word 97
        {"Word6.doc", 0},                                   // Word 6
        {"Word95.doc", 0},                                  // Word 95
        {"word2.doc", 0},                                   // plain Word 2 file
        {"password_tika_binaryrc4.doc", 0x8007},            // encrypted Word 97
        {"PasswordProtected.doc", 0x8007},                  //
        {"password_password_cryptoapi.doc", 0x8007},        //
        {"sample-encrypted.doc"    , 0x8007},       //
        {"TestRobert_Flaherty.doc", -1},                    // compound file without a Word document
        {"README.md", -1},                                  // not a document at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(verdictOf(oztest::readBytes(fixture(c.file))), c.want);
    }
}

TEST(Verdict, Word2PlainFileSharesOneStream) {
    FIB fib;
    bool shared = false;
    EXPECT_EQ(verdictOf(oztest::readBytes(fixture("word2.doc")), &fib, &shared), 0);
    EXPECT_TRUE(shared);
    // A Word 2 file is expected to report nFib 45 and to read everything from its one stream.
    EXPECT_EQ(fib.nFib, 45);
}

TEST(Verdict, HandBuiltHeaders) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> streams;
        int want;
    };
    // The table is only 64 bytes, and buildCompoundFile pads it to 4096.
    auto table = std::vector<uint8_t>(64, 0);
    // Bit 9 naming 1Table when only 0Table exists still gives 0, and nFib 102 is accepted.
    // Encryption gives 0x8005, 0x8006 or 0x8007 by version, while wIdent 0x37FE gives 4.
    const Case cases[] = {
        {"word97", {{"WordDocument", fibBytes(0xA5EC, 0xC1, 0)}, {"0Table", table}}, 0},
        {"word97 nFib 102", {{"WordDocument", fibBytes(0xA5EC, 102, 0)}, {"0Table", table}}, 0},
        {"word97 only 1Table", {{"WordDocument", fibBytes(0xA5EC, 0xC1, 1 << 9)}, {"1Table", table}}, 0},
        {"word97 wrong table named", {{"WordDocument", fibBytes(0xA5EC, 0xC1, 1 << 9)}, {"0Table", table}}, 0},
        {"word97 no table stream", {{"WordDocument", fibBytes(0xA5EC, 0xC1, 0)}}, -1},
        {"word97 encrypted", {{"WordDocument", fibBytes(0xA5EC, 0xC1, 1 << 8)}, {"0Table", table}}, 0x8007},
        {"word6", {{"WordDocument", fibBytes(0xA5DC, 101, 0)}}, 0},
        {"word6 encrypted", {{"WordDocument", fibBytes(0xA5DC, 101, 1 << 8)}}, 0x8005},
        {"word95", {{"WordDocument", fibBytes(0xA5DC, 104, 0)}}, 0},
        {"word95 encrypted", {{"WordDocument", fibBytes(0xA5DC, 104, 1 << 8)}}, 0x8006},
        {"word5", {{"WordDocument", fibBytes(0x37FE, 0, 0)}}, 4},
        {"no WordDocument", {{"Data", table}}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verdictOf(buildCompoundFile(c.streams)), c.want);
    }
}

TEST(Verdict, RefusalsSayWhy) {
    auto word5 = buildCompoundFile({{"WordDocument", fibBytes(0x37FE, 0, 0)}});
    auto noTable = buildCompoundFile({{"WordDocument", fibBytes(0xA5EC, 0xC1, 0)}});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    const Case cases[] = {{"word5", word5, "Word 5"}, {"no table stream", noTable, "Table"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t>& bytes = c.bytes;
        ozParseState ps;
        // Opening writes its refusal to stderr. Flushing before reading makes sure the buffered
        // text is part of what gets compared.
        testing::internal::CaptureStderr();
        ozInitParser(&ps, bytes);
        ozOLEFree(ps.storage);
        fflush(stderr);
        std::string buf = testing::internal::GetCapturedStderr();
        EXPECT_NE(buf.find(c.says), std::string::npos) << buf;
        // Finding "Nothing wrong" would mean the refusal printed the text for verdict 0.
        EXPECT_EQ(buf.find("Nothing wrong"), std::string::npos);
    }
}

// The first part of the check the command line makes, on a file's first
// bytes, turns away only what opening would refuse anyway: whatever it lets
// through is opened as before, and whatever it refuses gets the verdict -1
// from opening too. (The header and the size decide the rest: header_verdict_test.cpp.)
TEST(Verdict, FirstBytesRefuseOnlyWhatOpeningRefuses) {
    // The well-known compound-file signature. On its own, the case below shows, it passes the
    // check yet opening still refuses it.
    const std::vector<uint8_t> signature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    const std::vector<uint8_t> simple = oztest::readBytes(fixture("simple.doc"));
    const std::vector<uint8_t> word2 = oztest::readBytes(fixture("word2.doc"));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool starts;  // passes the check
        int verdict;  // from opening: -1 wherever the check refuses
    };
    const Case cases[] = {
        {"a Word 97 document", simple, true, 0},
        {"a plain Word 2 file", word2, true, 0},
        {"a Word 2 file that is only its wIdent", {0xDB, 0xA5}, true, 0},
        {"the compound-file signature alone", signature, true, -1},
        {"empty", {}, false, -1},
        {"text", {'D', 'e', 'a', 'r', ' ', 'S', 'i', 'r'}, false, -1},
        {"zeros", std::vector<uint8_t>(4096, 0), false, -1},
        {"the signature cut short", {signature.begin(), signature.end() - 1}, false, -1},
        {"the signature with its last byte changed", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE0}, false, -1},
        {"a Word 2 file's first byte alone", {0xDB}, false, -1},
        {"0xDB before another wIdent", {0xDB, 0xA6, 0x2D, 0x00}, false, -1},
        {"a Word for Macintosh 5 file", {0xFE, 0x37, 0x00, 0x23, 0, 0, 0, 0}, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first kDocumentStartLength bytes, or fewer for short inputs, reach the check,
        // the same as the command line sees.
        std::span<const uint8_t> start(c.bytes.data(), std::min(c.bytes.size(), oz::kDocumentStartLength));
        EXPECT_EQ(oz::startsLikeDocument(start), c.starts);
        EXPECT_EQ(verdictOf(c.bytes), c.verdict);
    }
}

TEST(Password, StoresAtMostSixteenUnits) {
    struct Case {
        const char* name;
        const char* password;
        std::vector<uint16_t> want;
    };
    const Case cases[] = {
        {"empty", "", {0}},
        {"ascii", "tika", {'t', 'i', 'k', 'a', 0}},
        {"twenty characters", "abcdefghijklmnopqrst",
         {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 0}},
        {"utf-8", "\xc3\xa9t\xc3\xa9", {0xE9, 't', 0xE9, 0}},
        {"three-byte", "\xe2\x82\xac", {0x20AC, 0}},
        // A byte that does not decode stands for itself and the walk moves on by one.
        {"stray continuation byte", "a\x80" "b", {'a', 0x80, 'b', 0}},
        {"cut sequence at the end", "a\xe2\x82", {'a', 0xE2, 0x82, 0}},
        {"lead byte without its tail", "\xc3" "a", {0xC3, 'a', 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ozParseState ps;
        // Every unit is preset to 0xFFFF, so a missing terminator or a stale unit shows up as a
        // mismatch.
        for (auto& u : ps.password) u = 0xFFFF;
        ozSetPassword(c.password, &ps);
        // Units are checked up to and including the terminating 0. Twenty characters keep 16 units
        // plus that 0, and UTF-8 is decoded to UTF-16 units.
        for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(ps.password[i], c.want[i]) << "unit " << i;
    }
}

TEST(Reason, TextsByIndex) {
    // The texts are looked up by verdict index, with 0 as the one that means success.
    EXPECT_STREQ(ozReason(0), "Nothing wrong");
    EXPECT_STREQ(ozReason(4), "This is an unsupported (as of yet) encrypted document");
    EXPECT_STREQ(ozReason(5), "This is not a word document");
}
