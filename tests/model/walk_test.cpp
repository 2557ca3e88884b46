// The document walk: the order of events and the characters handed out,
// over real documents and over small documents built here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/walk_support.h"
#include "storage/error.h"
#include "support/bytes.h"
#include "support/corpus.h"

using oz::test::recorder;
using oz::test::walkFile;

namespace {

std::string corpus(const std::string& name) { return std::string(OZ_CORPUS_DIR) + "/" + name; }
std::string fixture(const std::string& name) { return std::string(OZ_FIXTURES_DIR) + "/" + name; }

using oz::test::MemoryDoc;
using oztest::put32;

// A Word 97 document of two pieces in memory: piece 0 is 8-bit text at
// 0x200, piece 1 16-bit text at 0x300. The paragraph and character pages
// give the run boundaries the case asks for.
struct TwoPieceDoc {
    std::string text0, text1;          // text of each piece
    std::vector<uint32_t> paraFcs;     // FCs of the paragraph page (page 2)
    std::vector<uint32_t> charFcs;     // FCs of the character page (page 3)
};

oztest::Word97Doc twoPieces(const TwoPieceDoc& d) {
    oztest::Word97Doc doc;
    doc.piece(static_cast<uint32_t>(d.text0.size()), doc.text8(0x200, d.text0));
    doc.piece(static_cast<uint32_t>(d.text1.size()), doc.text16(0x300, d.text1));
    doc.paragraphPage({2, d.paraFcs, {}});
    doc.characterPage({3, d.charFcs, {}});
    return doc;
}

// Walks a hand-built document whose table stream `patch` has changed, and
// returns what the walk wrote on standard error.
template <class Patch>
std::string walkWithTable(MemoryDoc& b, Patch patch) {
    std::vector<uint8_t> t = oz::readAll(b.table);
    patch(t);
    ozStream* table = nullptr;
    oz::streamMemoryCreate(b.ps.storage, &table, t);
    b.ps.tableStream = table;
    recorder().install(&b.ps);
    testing::internal::CaptureStderr();
    ozHtml(&b.ps);
    std::string err = testing::internal::GetCapturedStderr();
    ozStream_close(b.main);
    ozStream_close(b.table);
    ozStream_close(table);
    return err;
}

}  // namespace

TEST(Walk, SmallCorpusDocuments) {
    struct Case {
        const char* file;
        std::string want;
    };
    const Case cases[] = {
        {"Word6.doc", "<doc><sec><p><r>The quick brown fox jumps over the lazy dog\\r</r></p></sec></doc>"},
        {"simple.doc", "<doc><sec><p><r>This is a simple file created with Word 97-SR2.\\r</r></p></sec></doc>"},
        {"Word95.doc",
         "<doc><sec><p><r>The quick brown fox jumps over the lazy dog\\r</r></p><p><r>\\r</r></p>"
         "<p><r>Paragraph 2\\r</r></p><p><r>\\r</r></p>"
         "<p><r>Paragraph 3. Has some </r><r>RED</r><r> text and some </r><r>BLUE BOLD</r><r> text in it.\\r</r></p>"
         "<p><r>\\r</r></p><p><r>Last (4</r><r>th</r><r>) paragraph.\\r</r></p></sec></doc>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto w = walkFile(fixture(c.file));
        EXPECT_EQ(w.verdict, 0);
        EXPECT_EQ(w.events, c.want);
    }
}

TEST(Walk, Word2FilesArePlainText) {
    auto w = walkFile(fixture("word2.doc"));
    ASSERT_EQ(w.verdict, 0);
    // Only the document events and characters: no structure events.
    EXPECT_EQ(recorder().elementEvents, 0u);
    EXPECT_EQ(w.events.rfind("<doc>\\x09Member of 3GPP (ARIB)\\r\\x0aMr. Benni Alexander\\x09Nokia Japan", 0), 0u);
    EXPECT_EQ(w.events.substr(w.events.size() - 6), "</doc>");
    EXPECT_NE(w.events.find("Mr. Fr\xc3\xa9" "d\xc3\xa9ric Bonneau"), std::string::npos);
    EXPECT_EQ(w.chars, w.fib.fcMac - w.fib.fcMin);
    for (const auto& ch : recorder().chars) {
        ASSERT_EQ(ch.chartype, 1);
        ASSERT_EQ(ch.lid, w.fib.lid);
    }
}

TEST(Walk, HandBuiltTwoPieceDocuments) {
    struct Case {
        const char* name;
        TwoPieceDoc doc;
        std::string want;
    };
    const Case cases[] = {
        // One paragraph whose text runs from the first piece into the second:
        // the paragraph stays open, the run ends and begins again.
        {"paragraph across the piece boundary",
         {"Hello", " world\r", {0x200, 0x30E}, {0x200, 0x205, 0x300, 0x30E}},
         "<doc><sec><p><r>Hello</r><r> world\\r</r></p></sec></doc>"},
        // A paragraph per piece, one run over both: the run is still ended
        // and begun again at the piece boundary.
        {"paragraph per piece",
         {"ab\r", "cd\r", {0x200, 0x203, 0x300, 0x306}, {0x200, 0x306}},
         "<doc><sec><p><r>ab\\r</r></p><p><r>cd\\r</r></p></sec></doc>"},
        // Two paragraphs in the first piece share one run: it stays open
        // across the paragraph boundary.
        {"a run across paragraphs is split at the paragraph end",
         {"ab\rcd\r", "e\r", {0x200, 0x203, 0x206, 0x300, 0x304}, {0x200, 0x206, 0x300, 0x304}},
         "<doc><sec><p><r>ab\\r</r></p><p><r>cd\\r</r></p><p><r>e\\r</r></p></sec></doc>"},
    };
    ozInitError();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDoc b(twoPieces(c.doc));
        recorder().install(&b.ps);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ozHtml(&b.ps), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(recorder().events, c.want);
        // 8-bit characters from the first piece, 16-bit from the second, in
        // the document's language.
        size_t n0 = c.doc.text0.size();
        ASSERT_EQ(recorder().chars.size(), n0 + c.doc.text1.size());
        for (size_t i = 0; i < recorder().chars.size(); ++i) {
            EXPECT_EQ(recorder().chars[i].chartype, i < n0 ? 1 : 0) << i;
            EXPECT_EQ(recorder().chars[i].lid, 0x409) << i;
        }
        ozStream_close(b.main);
        ozStream_close(b.table);
    }
}

TEST(Walk, MissingBinTablesStillGiveEveryCharacter) {
    MemoryDoc b(twoPieces({"Hello", " world\r", {0x200, 0x30E}, {0x200, 0x30E}}));
    b.ps.fib.lcbPlcfbtePapx = 0;
    b.ps.fib.lcbPlcfbteChpx = 0;
    recorder().install(&b.ps);
    testing::internal::CaptureStderr();
    ozHtml(&b.ps);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(recorder().events, "<doc><sec>Hello world\\r</sec></doc>");
    ozStream_close(b.main);
    ozStream_close(b.table);
}

TEST(Walk, TextPastTheStreamIsNotInvented) {
    // The piece table claims 200 characters in the second piece; the stream
    // ends after 0x800 bytes, so the walk hands out what is there.
    MemoryDoc b(twoPieces({"Hello", " world\r", {0x200, 0x30E}, {0x200, 0x205, 0x300, 0x30E}}));
    walkWithTable(b, [](std::vector<uint8_t>& t) { put32(t, 13, 5 + 2000); });
    EXPECT_EQ(recorder().chars.size(), 5u + (0x800 - 0x300) / 2);
}

// The bin table names a page whose runs all lie after the text it is asked
// for: the page describes text that is elsewhere, so each paragraph ends at
// its own mark in the text (a paragraph or cell mark), or with its piece.
TEST(Walk, PagesThatDescribeOtherTextLeaveParagraphsToTheirMarks) {
    struct Case {
        const char* name;
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        {"paragraph and cell marks", "ab\rcd\a\aef\r",
         "<doc><sec><p><r>ab\\r</r></p><p><r>cd\\a</r></p><p><r>\\a</r></p><p><r>ef\\r</r></p></sec></doc>"},
        {"no mark: the piece ends the paragraph", "abc",
         "<doc><sec><p><r>abc</r></p></sec></doc>"},
    };
    ozInitError();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The page's runs start at 0x700, far past the text at 0x200; the
        // bin table sends the text's FCs to it all the same.
        const auto n = static_cast<uint32_t>(c.text.size());
        oztest::Word97Doc doc;
        doc.piece(n, doc.text8(0x200, c.text));
        doc.paragraphPage({2, {0x700, 0x703, 0x780}, {{0x03, 0x24, 0x02}, {}}});
        doc.characterPage({3, {0x200, 0x200 + n}, {}});
        MemoryDoc b(doc);
        const uint32_t bins = b.ps.fib.fcPlcfbtePapx;
        std::string err = walkWithTable(b, [&](std::vector<uint8_t>& t) {
            put32(t, bins, 0x200);
            put32(t, bins + 4, 0x200 + n);
        });
        EXPECT_EQ(recorder().events, c.want);
        EXPECT_EQ(err.find("no paragraph due to open"), std::string::npos) << err;
    }
}

// A Russian Word 97 document whose paragraph bin table is in other units
// than its pages: every paragraph and table cell is one of its own, and the
// cells' texts do not run together.
TEST(Walk, BinTableAndPagesInDisagreement) {
    testing::internal::CaptureStderr();
    auto w = walkFile(fixture("Bug48075.doc"));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(w.verdict, 0);
    EXPECT_EQ(w.chars, 2377u);
    size_t paragraphs = 0;
    for (size_t at = 0; (at = w.events.find("<p>", at)) != std::string::npos; ++at) ++paragraphs;
    EXPECT_EQ(paragraphs, 48u);
    EXPECT_EQ(w.events.rfind("<doc><sec><p><r>\u041f\u0440\u0438\u043b\u043e\u0436\u0435\u043d\u0438\u0435 \u21162\\r</r></p>", 0), 0u)
        << w.events.substr(0, 300);
    EXPECT_NE(w.events.find("<p><r>\u041f\u0430\u0440\u0430\u043c\u0435\u0442\u0440\u044b\\a</r></p>"
                            "<p><r>\u0423\u0441\u043b\u043e\u0432\u0438\u044f"),
              std::string::npos);
}

TEST(Walk, EveryCorpusDocument) {
    if (!oztest::exists(corpus(""))) GTEST_SKIP() << "the corpus is not beside the project";
    ASSERT_TRUE(oztest::exists(corpus("generated/")));
    const std::vector<std::string> files = oztest::corpusDocuments();
    ASSERT_GT(files.size(), 100u);
    for (const auto& f : files) {
        SCOPED_TRACE(f);
        testing::internal::CaptureStderr();
        auto w = walkFile(corpus(f));
        testing::internal::GetCapturedStderr();
        if (w.verdict == 0) {
            EXPECT_EQ(w.events.rfind("<doc>", 0), 0u);
            EXPECT_EQ(w.events.substr(w.events.size() - 6), "</doc>");
        }
    }
}
