// Fast-saved documents through the real Ozrune: piece modifiers reach the
// markup, and the searches across pieces stay cheap on a document of
// 100,000 pieces.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/bounded_run.h"
#include "support/run.h"
#include "support/word97_doc.h"

namespace {

const std::string kFixtures = OZ_FIXTURES_DIR;
const std::string kHtml = std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml";

}  // namespace

TEST(FastSaved, PieceModifiersColourTheirRuns) {
    // The disk page makes both runs bold and the second red; the pieces'
    // grpprls make the first red and the second green.
    auto r = oztest::runOzrune({"--config", kHtml, kFixtures + "/Bug33519.doc"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("<span style=\"color:#ff0000\"><b>времетраенето на спусканията</b></span>"),
              std::string::npos);
    EXPECT_NE(r.out.find("<span style=\"color:#00ff00\"><b>коя река</b></span>"), std::string::npos);
}

TEST(FastSaved, ManyPiecesConvertInTime) {
    // 100,000 pieces of "a\r", each starting one byte into a four-byte slot
    // and ending where a paragraph ends on the disk pages: each paragraph's
    // start is searched for over every earlier piece, none of which gives one.
    constexpr uint32_t kPieces = 100000, kBase = 0x400, kRunsPerPage = 28;
    oztest::Word97Doc doc;
    std::vector<uint32_t> bounds = {kBase};
    for (uint32_t p = 0; p < kPieces; ++p) {
        doc.piece(2, doc.text8(kBase + 4 * p + 1, "a\r"));
        bounds.push_back(kBase + 4 * p + 3);
    }
    uint32_t pn = (kBase + 4 * kPieces + 511) / 512;
    for (size_t i = 0; i + 1 < bounds.size(); i += kRunsPerPage) {
        size_t end = std::min(bounds.size() - 1, i + kRunsPerPage);
        doc.paragraphPage({pn++, std::vector<uint32_t>(bounds.begin() + i, bounds.begin() + end + 1), {}});
    }
    doc.characterPage({pn, {kBase, kBase + 4 * kPieces}, {}});
    cfbtest::TempFile file(doc.compoundFile(), "many-pieces");

    oztest::TempDir tmp;
    const std::string& dir = tmp.path();
    auto r = oztest::runOzruneBounded({"--config", kHtml, "--dir", dir, file.path}, dir);
    EXPECT_NE(r.status, 128 + SIGKILL) << "taken as a hang";
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
    size_t paragraphs = 0;
    for (size_t at = r.out.find("<p"); at != std::string::npos; at = r.out.find("<p", at + 1))
        if (r.out.compare(at, 3, "<p ") == 0 || r.out.compare(at, 3, "<p>") == 0) ++paragraphs;
    EXPECT_EQ(paragraphs, kPieces);
}

TEST(FastSaved, Word95TextInSixteenBitUnits) {
    // Bug51944.doc, a Word 95 document whose text is stored in 16-bit units:
    // each unit holds one character of the code page in its low byte. Two
    // quote marks carry 0x10 in the high byte; a paragraph's mark carries a
    // stray "5" there.
    auto r = oztest::runOzrune({"--config", kHtml, "--charset", "utf-8", kFixtures + "/Bug51944.doc"});
    ASSERT_EQ(r.status, 0) << r.err;
    // HTML writes the closing quote as an apostrophe.
    EXPECT_NE(r.out.find("Many thanks for xxxxxx'x block2"), std::string::npos);
    EXPECT_NE(r.out.find(" the xxxxxxxxx'x xxxx. "), std::string::npos);
    EXPECT_EQ(r.out.find("\xE1\x82\x92"), std::string::npos) << "U+1092";
    EXPECT_EQ(r.out.find("\xE3\x94\x8D"), std::string::npos) << "U+350D";
    EXPECT_NE(r.out.find("55/x. xxxxxxxxx xxxxx\n<p"), std::string::npos);
    EXPECT_NE(r.out.find(">9-55 xxxxx block5\n"), std::string::npos);
}
