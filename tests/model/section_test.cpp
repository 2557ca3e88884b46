// Section properties: the SEPX a section descriptor points at, the loops
// that apply it in both Word versions, and shares of the text area.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/annotations.h"
#include "model/annotations_doc.h"
#include "model/section.h"
#include "storage/error.h"

namespace {

// An empty fixture; the two aliases give the SEPX and grpprl tests their own suite names.
class QuietWarnings : public ::testing::Test {
protected:
};

using SepxReading = QuietWarnings;
using SectionGrpprl = QuietWarnings;

// Each stream holds a 16-bit little-endian length and then the grpprl, read from the position the
// stream was moved to. Only bytes that are actually present are kept. The grpprl is empty when the
// length is 0 or when fewer than two length bytes remain. The eight preset bytes are replaced in
// every case.
TEST_F(SepxReading, KeepsOnlyTheBytesThere) {
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        uint32_t at;
        std::vector<uint8_t> grpprl;
    };
    // The third case announces 16 bytes but only three follow, and those three are kept. In the
    // fourth, only the single byte 0x05 is left at position 2, which is too few for a length.
    const Case cases[] = {
        {"length and grpprl", {0xAA, 0x03, 0x00, 0x09, 0x30, 0x01, 0x77}, 1, {0x09, 0x30, 0x01}},
        {"length of 0", {0x00, 0x00, 0x09, 0x30}, 0, {}},
        {"length past the stream's end", {0x10, 0x00, 0x09, 0x30, 0x01}, 0, {0x09, 0x30, 0x01}},
        {"length cut by the stream's end", {0x09, 0x30, 0x05}, 2, {}},
        {"position at the stream's end", {0x09, 0x30}, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        oz::DocumentStorage storage;
        ozStream* s = nullptr;
        oz::streamMemoryCreate(storage, &s, c.stream);
        ozStream_goto(s, c.at);
        SEPX sepx;
        sepx.grpprl = {1, 2, 3, 4, 5, 6, 7, 8};
        ozGetSEPX(7, &sepx, s);
        EXPECT_EQ(sepx.grpprl, c.grpprl);
        EXPECT_EQ(sepx.cb, c.grpprl.size());
        ozReleaseSEPX(&sepx);
        // Releasing the SEPX zeroes cb and empties the grpprl.
        EXPECT_EQ(sepx.cb, 0);
        EXPECT_TRUE(sepx.grpprl.empty());
        ozStream_close(s);
    }
}

SEPX sepxOf(std::vector<uint8_t> bytes) {
    SEPX s;
    // cb is the grpprl size narrowed to 16 bits.
    s.cb = static_cast<uint16_t>(bytes.size());
    s.grpprl = std::move(bytes);
    return s;
}

// A fresh SEP starts with bkc 2 and xaPage 12240. Codes are little-endian 16-bit: 0x3009 takes one
// operand byte for bkc, 0xB01F takes two for xaPage (0x2E82 = 11906), and the paragraph sprm
// 0x2403 is skipped. The result is 1 once any section sprm applies, not a count, since two section
// sprms still give 1.
TEST_F(SectionGrpprl, Word97AppliesSectionSprmsAndReportsThem) {
    struct Case {
        const char* name;
        std::vector<uint8_t> grpprl;
        int changed;
        uint8_t bkc;
        uint32_t xaPage;
    };
    // A sprm whose operand runs past the end of the grpprl is not applied, but sprms before it
    // stay applied, as the last case's bkc 1 shows.
    const Case cases[] = {
        {"empty", {}, 0, 2, 12240},
        {"only a paragraph sprm", {0x03, 0x24, 0x01}, 0, 2, 12240},
        {"paragraph and section sprms", {0x03, 0x24, 0x01, 0x09, 0x30, 0x00, 0x1F, 0xB0, 0x82, 0x2E}, 1, 0, 11906},
        {"a code with no operand byte is not applied", {0x09, 0x30}, 0, 2, 12240},
        {"a code and a one-byte operand", {0x09, 0x30, 0x01}, 1, 1, 12240},
        {"an operand cut by the end of the grpprl", {0x09, 0x30, 0x01, 0x1F, 0xB0, 0x82}, 1, 1, 12240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SEP sep;
        SEPX sepx = sepxOf(c.grpprl);
        EXPECT_EQ(ozAddSEPXFromBucket(&sep, &sepx, nullptr), c.changed);
        EXPECT_EQ(sep.bkc, c.bkc);
        EXPECT_EQ(sep.xaPage, c.xaPage);
    }
}

// Word 6 codes are one byte long. 0x8E sets bkc from one byte and 0xA4 sets xaPage from two, while
// 0x05 is a paragraph code that leaves the section alone.
TEST_F(SectionGrpprl, Word6UsesOneByteCodes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> grpprl;
        int changed;
        uint8_t bkc;
        uint32_t xaPage;
    };
    const Case cases[] = {
        {"empty", {}, 0, 2, 12240},
        {"break kind and page width", {0x8E, 0x00, 0xA4, 0x82, 0x2E}, 1, 0, 11906},
        {"paragraph justification only", {0x05, 0x01}, 0, 2, 12240},
        {"page width cut short", {0x8E, 0x01, 0xA4, 0x82}, 1, 1, 12240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SEP sep;
        SEPX sepx = sepxOf(c.grpprl);
        EXPECT_EQ(ozAddSEPXFromBucket6(&sep, &sepx, nullptr), c.changed);
        EXPECT_EQ(sep.bkc, c.bkc);
        EXPECT_EQ(sep.xaPage, c.xaPage);
    }
}

// The share is 100 × extent / (page − both margins), held within 0..100; 6000 over 12240 − 3600 =
// 8640 gives about 69.4. With no section, or margins that leave no text area, the result is 100,
// and a negative extent gives 0. A page of 0xFFFFFFFF still gives a finite, tiny share.
TEST(RelativeSize, ShareOfTheTextArea) {
    struct Case {
        const char* name;
        float (*fn)(int16_t, const SEP*);
        int16_t extent;
        uint32_t page;
        int64_t marginA, marginB;  // left/right or top/bottom
        bool noSection;
        float want;
    };
    const Case cases[] = {
        {"default page", ozRelativeWidth, 6000, 12240, 1800, 1800, false, 100.0f * 6000 / 8640},
        {"wider than the text", ozRelativeWidth, 10000, 12240, 1800, 1800, false, 100.0f},
        {"negative width", ozRelativeWidth, -500, 12240, 1800, 1800, false, 0.0f},
        {"no section", ozRelativeWidth, 500, 12240, 1800, 1800, true, 100.0f},
        {"margins wider than the page", ozRelativeWidth, 500, 12240, 8000, 8000, false, 100.0f},
        {"margins exactly the page", ozRelativeWidth, 500, 3600, 1800, 1800, false, 100.0f},
        {"page at the top of its field", ozRelativeWidth, 16000, 0xFFFFFFFFu, 0, 0, false,
         static_cast<float>(100.0 * 16000 / 4294967295.0)},
        {"default height", ozRelativeHeight, 6000, 15840, 1440, 1440, false, 100.0f * 6000 / 12960},
        {"margins taller than the page", ozRelativeHeight, 6000, 15840, 9000, 9000, false, 100.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SEP sep;
        // Width cases fill the horizontal fields and height cases the vertical ones, so the
        // margins are cast to each field's own type.
        if (c.fn == ozRelativeWidth) {
            sep.xaPage = c.page;
            sep.dxaLeft = static_cast<uint32_t>(c.marginA);
            sep.dxaRight = static_cast<uint32_t>(c.marginB);
        } else {
            sep.yaPage = c.page;
            sep.dyaTop = static_cast<int32_t>(c.marginA);
            sep.dyaBottom = static_cast<int32_t>(c.marginB);
        }
        float got = c.fn(c.extent, c.noSection ? nullptr : &sep);
        EXPECT_TRUE(std::isfinite(got));
        EXPECT_NEAR(got, c.want, 1e-3);
    }
}

// Section descriptors and each section's SEP, as the walk builds them.
struct DocSections {
    // The SED table is read from the table stream at the FIB's offset and length. Each SED's
    // fcSepx is then read from the main stream into a SEP, and changed records whether that
    // section's exceptions altered it.
    oz::Plcf<SED> seds;
    std::vector<SEP> seps;
    std::vector<bool> changed;
    explicit DocSections(const oztest::TestDoc& doc) {
        ozGetSED_PLCF(seds, doc.fib().fcPlcfsed, doc.fib().lcbPlcfsed, doc.table());
        for (const SED& sed : seds.recs) {
            SEP sep;
            changed.push_back(oz::readSectionSEP(doc.version(), &sep, sed.fcSepx, doc.main(), nullptr));
            seps.push_back(sep);
        }
    }
};

TEST(SectionDocuments, Word97Sections) {
    oztest::TestDoc doc("Bug53453Section.doc");
    ASSERT_TRUE(doc.ok());
    ozStream_goto(doc.main(), 0x321);
    DocSections d(doc);
    EXPECT_EQ(ozStream_tell(doc.main()), 0x321u);  // reading a section keeps the walk's place
    ASSERT_EQ(d.seds.size(), 2u);
    // A PLCF of n sections carries n + 1 character positions, the last closing the final section.
    EXPECT_EQ(d.seds.cps, (std::vector<uint32_t>{0, 10, 19}));
    EXPECT_EQ(d.changed, (std::vector<bool>{true, true}));
    for (const SEP& sep : d.seps) {
        EXPECT_EQ(sep.xaPage, 11906u);  // A4
        EXPECT_EQ(sep.yaPage, 16838u);
        EXPECT_EQ(sep.dxaLeft, 1440u);
        EXPECT_EQ(sep.dxaRight, 1440u);
        EXPECT_EQ(sep.dyaTop, 1440);
        EXPECT_EQ(sep.dyaBottom, 1440);
        EXPECT_EQ(sep.dyaHdrTop, 708u);
        EXPECT_EQ(sep.dyaLinePitch, 360);
        EXPECT_EQ(sep.dxaColumns, 708);
    }
    EXPECT_EQ(d.seps[0].bkc, 2);  // new page (the default)
    EXPECT_EQ(d.seps[0].ccolM1, 0);
    EXPECT_EQ(d.seps[1].bkc, 0);  // continuous
    EXPECT_EQ(d.seps[1].ccolM1, 2);
    // The text width is 11906 − 2 × 1440 = 9026, and 4513 is half of it.
    EXPECT_NEAR(ozRelativeWidth(4513, &d.seps[0]), 50.0, 0.01);
}

// A Word 6 file (version 5) with three sections, hence four positions, each on an A4 page with
// 1134-twip margins.
TEST(SectionDocuments, Word6Sections) {
    oztest::TestDoc doc("Word6_sections.doc");
    ASSERT_TRUE(doc.ok());
    ASSERT_EQ(doc.version(), 5);
    DocSections d(doc);
    ASSERT_EQ(d.seds.size(), 3u);
    EXPECT_EQ(d.seds.cps, (std::vector<uint32_t>{0, 18, 42, 43}));
    EXPECT_EQ(d.changed, (std::vector<bool>{true, true, true}));
    const uint8_t bkc[] = {2, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.seps[i].bkc, bkc[i]);
        EXPECT_EQ(d.seps[i].xaPage, 11906u);
        EXPECT_EQ(d.seps[i].yaPage, 16838u);
        EXPECT_EQ(d.seps[i].dxaLeft, 1134u);
        EXPECT_EQ(d.seps[i].dxaRight, 1134u);
        EXPECT_EQ(d.seps[i].dyaTop, 1134);
        EXPECT_EQ(d.seps[i].dyaBottom, 1134);
    }
}

// fcSepxNone, the stream's own size 64 and a far offset all give false. The SEP is still reset to
// its defaults, so the preset bkc 9 becomes 2.
TEST(SectionDocuments, SectionWithoutExceptionOrPastTheStream) {
    std::vector<uint8_t> bytes(64, 0);
    oz::DocumentStorage storage;
    ozStream* s = nullptr;
    oz::streamMemoryCreate(storage, &s, bytes);
    for (uint32_t fc : {fcSepxNone, 64u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(fc);
        SEP sep;
        sep.bkc = 9;
        EXPECT_FALSE(oz::readSectionSEP(7, &sep, fc, s, nullptr));
        EXPECT_EQ(sep.bkc, 2);  // defaults
    }
    ozStream_close(s);
}

}  // namespace
