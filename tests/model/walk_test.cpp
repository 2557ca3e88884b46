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
    std::vector<uint8_t> t = oz::readAll(b.table);
    put32(t, 13, 5 + 2000);
    ozStream* table = nullptr;
    oz::streamMemoryCreate(b.ps.storage, &table, t);
    b.ps.tableStream = table;
    recorder().install(&b.ps);
    testing::internal::CaptureStderr();
    ozHtml(&b.ps);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(recorder().chars.size(), 5u + (0x800 - 0x300) / 2);
    ozStream_close(b.main);
    ozStream_close(b.table);
    ozStream_close(table);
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
