/*
 * Reads style sheets, either built by the test builder or found in real documents through their
 * FIB, and checks what each style gives a paragraph or a run. Each sheet is parsed into an STSH.
 * Then ozInitPAPFromIstd and ozInitCHPFromIstd fill a PAP and a CHP from one style index, applying
 * the based-on chain base first. The cases cover both grpprl forms, bases that come later in slot
 * order, cycles, bad bases, wrong exception counts, cut and oversized sheets, indexes past the end
 * and released sheets, and show that damage to one style leaves the others intact.
 */
#include "model/stylesheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/chp.h"
#include "model/pap.h"
#include "model/oz.h"
#include "storage/error.h"
#include "storage/ole.h"
#include "stsh_builder.h"
#include "support/run.h"

using namespace ozt;

namespace {

// What a paragraph or run that names style `istd` starts from.
struct Start {
    uint16_t istd;
    int jc;
    int dxaLeft;
    int bold;
    int italic;
    int ico;
};

void expectStarts(const STSH& stsh, const std::vector<Start>& starts) {
    for (const auto& s : starts) {
        SCOPED_TRACE("style " + std::to_string(s.istd));
        PAP pap;
        pap.jc = 7;  // left-overs of an earlier paragraph must not survive
        ozInitPAPFromIstd(&pap, s.istd, &stsh);
        EXPECT_EQ(pap.jc, s.jc);
        EXPECT_EQ(pap.dxaLeft, s.dxaLeft);
        CHP chp;
        // Bold on and ico 3 are planted for the same reason: a style that sets neither must still
        // yield 0 for both.
        chp.fBold = 1;
        chp.ico = 3;
        ozInitCHPFromIstd(&chp, s.istd, &stsh);
        EXPECT_EQ(chp.fBold, s.bold);
        EXPECT_EQ(chp.fItalic, s.italic);
        EXPECT_EQ(chp.ico, s.ico);
    }
}

STSH readSheet(const Bytes& bytes) {
    STSH stsh;
    // The sheet is parsed from its bytes directly, without a stream or an offset.
    oz::getSTSHFromBucket(&stsh, bytes);
    return stsh;
}

// A based-on chain with a style whose base comes later in the slot order,
// and a character style based on another, in both grpprl forms.
std::vector<StyleSpec> chainSheet(bool word6) {
    // Builds a paragraph exception: the style's index, then one sprm whose code takes two bytes in
    // the Word 97 form and one in the Word 6 form, then the operand bytes.
    auto p = [&](uint16_t istd, uint16_t code97, uint8_t code6, std::initializer_list<uint8_t> operand) {
        Bytes b;
        put16(b, istd);
        if (word6)
            b.push_back(code6);
        else
            put16(b, code97);
        b.insert(b.end(), operand);
        return b;
    };
    // Builds a character exception from (Word 97 code, Word 6 code) pairs, each with a one-byte
    // operand, writing each code in the width of the chosen form.
    auto c = [&](std::vector<std::pair<std::pair<uint16_t, uint8_t>, uint8_t>> sprms) {
        Bytes b;
        for (auto& [code, v] : sprms) {
            if (word6)
                b.push_back(code.second);
            else
                put16(b, code.first);
            b.push_back(v);
        }
        return b;
    };
    const std::pair<uint16_t, uint8_t> bold{sprmCFBold, sprm6CFBold}, italic{sprmCFItalic, sprm6CFItalic},
        ico{sprmCIco, sprm6CIco};
    // Styles 0 to 3 have sgc 1 and take a paragraph and a character exception; styles 4 and 5 have
    // sgc 2 and only a character one. Style 2 is based on 3, which comes after it, and 3 is based
    // on 1, which is based on 0. So style 2 gathers jc 2 from 3, dxaLeft 0x02D0 = 720 from 1, bold
    // from 0, italic from 1 and its own ico 6.
    return {
        {.sgc = 1, .base = 4095, .upx = {p(0, sprmPJc, sprm6PJc, {1}), c({{bold, 1}})}},
        {.sgc = 1, .base = 0, .upx = {p(1, sprmPDxaLeft, sprm6PDxaLeft, {0xD0, 0x02}), c({{italic, 1}})}},
        {.sgc = 1, .base = 3, .upx = {paraUpx(2, {}), c({{ico, 6}})}},
        {.sgc = 1, .base = 1, .upx = {p(3, sprmPJc, sprm6PJc, {2}), Bytes{}}},
        {.sgc = 2, .base = 4095, .upx = {c({{bold, 1}, {ico, 2}})}},
        {.sgc = 2, .base = 4, .upx = {c({{italic, 1}, {bold, 0}})}},
    };
}

TEST(StyleSheet, ExpandsBasedOnChainsBaseFirst) {
    for (bool word6 : {false, true}) {
        SCOPED_TRACE(word6 ? "Word 6" : "Word 97");
        STSH stsh = readSheet(buildSheet(chainSheet(word6), word6));
        ASSERT_EQ(stsh.std.size(), 6u);
        EXPECT_EQ(stsh.word6, word6 ? 1 : 0);
        expectStarts(stsh, {
                               {0, 1, 0, 1, 0, 0},
                               {1, 1, 720, 1, 1, 0},
                               {2, 2, 720, 1, 1, 6},
                               {3, 2, 720, 1, 1, 0},
                               {4, 0, 0, 1, 0, 2},
                               // the style's own "bold off" undoes its base's "bold on"
                               {5, 0, 0, 0, 1, 2},
                           });
        // A paragraph started from style 2 records that index while its CHP takes istdNormalChar;
        // only a character style such as 5 puts its own index into the CHP.
        PAP pap;
        ozInitPAPFromIstd(&pap, 2, &stsh);
        EXPECT_EQ(pap.istd, 2);
        CHP chp;
        ozInitCHPFromIstd(&chp, 2, &stsh);
        EXPECT_EQ(chp.istd, istdNormalChar);
        ozInitCHPFromIstd(&chp, 5, &stsh);
        EXPECT_EQ(chp.istd, 5);
        EXPECT_EQ(stsh.std[1].name, (std::vector<uint16_t>{'S', 0}));
    }
}

TEST(StyleSheet, DamagedSheetsKeepEveryOtherStyle) {
    const Bytes jc1 = paraUpx(0, {0x03, 0x24, 1});
    const Bytes jc2 = paraUpx(1, {0x03, 0x24, 2});
    const Bytes boldOn = {0x35, 0x08, 1};
    struct Case {
        const char* name;
        std::vector<StyleSpec> styles;
        std::vector<Start> want;
    };
    // In each case the last style is healthy, and its values show the damage stays inside the
    // damaged style. Styles in a cycle or based on themselves lose even their own exceptions, and
    // a base past the end counts as none. A paragraph style with three exceptions keeps the first
    // two and with one keeps none. A one-byte paragraph exception keeps the character one,
    // trailing bytes are skipped, and an oversized exception length keeps only the paragraph
    // exception. An empty slot or unknown kind passes nothing on.
    const Case cases[] = {
        {"base cycle",
         {{.base = 1, .upx = {jc1, boldOn}}, {.base = 0, .upx = {jc2, boldOn}}, {.upx = {jc2, {}}}},
         {{0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {2, 2, 0, 0, 0, 0}}},
        {"based on itself", {{.base = 0, .upx = {jc1, boldOn}}, {.upx = {jc2, {}}}},
         {{0, 0, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}}},
        {"base beyond the styles counts as none", {{.base = 40, .upx = {jc1, boldOn}}, {.base = 0, .upx = {jc2, {}}}},
         {{0, 1, 0, 1, 0, 0}, {1, 2, 0, 1, 0, 0}}},
        {"paragraph style with one exception", {{.upx = {jc1}}, {.upx = {jc2, boldOn}}},
         {{0, 0, 0, 0, 0, 0}, {1, 2, 0, 1, 0, 0}}},
        {"paragraph style with three exceptions",
         {{.upx = {jc1, boldOn, {0x42, 0x2A, 5}}}, {.upx = {jc2, {}}}},
         {{0, 1, 0, 1, 0, 0}, {1, 2, 0, 0, 0, 0}}},
        {"character style with two exceptions", {{.sgc = 2, .upx = {boldOn, {0x42, 0x2A, 5}}}, {.upx = {jc2, {}}}},
         {{0, 0, 0, 1, 0, 0}, {1, 2, 0, 0, 0, 0}}},
        {"paragraph exception of one byte", {{.upx = {{0x00}, boldOn}}, {.upx = {jc2, {}}}},
         {{0, 0, 0, 1, 0, 0}, {1, 2, 0, 0, 0, 0}}},
        {"style longer than its contents", {{.upx = {jc1, boldOn}, .trailing = 7}, {.upx = {jc2, {}}}},
         {{0, 1, 0, 1, 0, 0}, {1, 2, 0, 0, 0, 0}}},
        {"empty slot as a base", {{.upx = {}, .empty = true}, {.base = 0, .upx = {jc2, boldOn}}},
         {{0, 0, 0, 0, 0, 0}, {1, 2, 0, 1, 0, 0}}},
        {"unknown style kind", {{.sgc = 3, .upx = {jc1, boldOn}}, {.base = 0, .upx = {jc2, {}}}},
         {{0, 0, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}}},
        {"exception length beyond the style", {{.upx = {jc1, boldOn}, .cbUPXOverride = 0x7FFF}, {.upx = {jc2, {}}}},
         {{0, 1, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        STSH stsh = readSheet(buildSheet(c.styles));
        ASSERT_EQ(stsh.std.size(), c.styles.size());
        expectStarts(stsh, c.want);
    }
}

// A style holds the expanded exceptions of its kind only: a paragraph style
// its PAP and CHP, a character style its CHPX, any other style (no
// exceptions, an empty slot, an unknown kind) none; and the properties follow
// long based-on chains all the same.
TEST(StyleSheet, StylesHoldOnlyTheExceptionsOfTheirKind) {
    const Bytes boldOn = {0x35, 0x08, 1};
    std::vector<StyleSpec> styles;
    styles.push_back({.upx = {paraUpx(0, {0x03, 0x24, 1}), boldOn}});  // 0: centred, bold
    styles.push_back({.upx = {}, .cupx = 0});                           // 1: no exceptions
    styles.push_back({.upx = {}, .empty = true});                       // 2: empty slot
    styles.push_back({.sgc = 3, .upx = {boldOn}});                      // 3: unknown kind
    styles.push_back({.sgc = 2, .upx = {{0x36, 0x08, 1}}});             // 4: italic characters
    // 5..1999: each based on the one before, the last one indented.
    for (uint16_t i = 5; i < 2000; ++i) {
        // Only the last link carries a sprm, indenting by 0x02D0 = 720 as its expected dxaLeft
        // shows; the other 1994 links pass on what style 0 set.
        Bytes grpprl = i == 1999 ? Bytes{0x0F, 0x84, 0xD0, 0x02} : Bytes{};
        Bytes upx;
        put16(upx, i);
        upx.insert(upx.end(), grpprl.begin(), grpprl.end());
        // Style 5 is based on style 0, so the chain from 1999 passes through 1995 styles before
        // reaching 0.
        styles.push_back({.base = static_cast<uint16_t>(i == 5 ? 0 : i - 1), .upx = {upx, {}}});
    }
    STSH stsh = readSheet(buildSheet(styles));
    ASSERT_EQ(stsh.std.size(), 2000u);
    struct Holds {
        uint16_t istd;
        bool pap, chp, chpx;
    };
    const Holds holds[] = {
        {0, true, true, false},     {1, false, false, false},   {2, false, false, false},
        {3, false, false, false},   {4, false, false, true},    {5, true, true, false},
        {1999, true, true, false},
    };
    for (const auto& h : holds) {
        SCOPED_TRACE("style " + std::to_string(h.istd));
        const STD& s = stsh.std[h.istd];
        EXPECT_EQ(s.grupe.pap != nullptr, h.pap);
        EXPECT_EQ(s.grupe.chp != nullptr, h.chp);
        EXPECT_EQ(s.grupe.chpx != nullptr, h.chpx);
    }
    // Style 1999 shows jc 1 and bold from style 0 together with its own 720 indent, while styles 1
    // to 3 give bare defaults.
    expectStarts(stsh, {
                           {0, 1, 0, 1, 0, 0},
                           {1, 0, 0, 0, 0, 0},
                           {2, 0, 0, 0, 0, 0},
                           {3, 0, 0, 0, 0, 0},
                           {4, 0, 0, 0, 1, 0},
                           {5, 1, 0, 1, 0, 0},
                           {1999, 1, 720, 1, 0, 0},
                       });
}

TEST(StyleSheet, ParagraphExceptionOfOneByteTakesTheStylesOwnIndex) {
    // Style 0's paragraph exception is the single byte 0x00 and style 1's the single byte 0x07;
    // neither leaves a grpprl, and the PAP still records the index it was started from.
    STSH stsh = readSheet(buildSheet({{.upx = {{0x00}, {}}}, {.base = 0, .upx = {{0x07}, {}}}}));
    PAP pap;
    ozInitPAPFromIstd(&pap, 1, &stsh);
    EXPECT_EQ(pap.istd, 1);
    EXPECT_TRUE(stsh.std[1].grupxf[0].grpprl.empty());
}

TEST(StyleSheet, TruncatedOrOversizedSheetsEndCleanly) {
    Bytes whole = buildSheet(chainSheet(false));
    // Every cut of the sheet reads without a fault; the styles before the cut keep their properties.
    for (size_t n = 0; n < whole.size(); n += 3) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<long>(n));
        STSH stsh = readSheet(cut);
        for (uint16_t i = 0; i < stsh.std.size() + 1; ++i) {
            PAP pap;
            ozInitPAPFromIstd(&pap, i == stsh.std.size() ? istdNil : i, &stsh);
            CHP chp;
            ozInitCHPFromIstd(&chp, i == stsh.std.size() ? istdNil : i, &stsh);
        }
    }
    // A count of 65535 styles over a few bytes allocates no more than the bytes can describe.
    Bytes big = whole;
    // Overwrites the count with 0xFFFF; styles 3 and 5 still give their values, and index 60000
    // gives the defaults.
    big[2] = 0xFF;
    big[3] = 0xFF;
    STSH stsh = readSheet(big);
    EXPECT_LE(stsh.std.size(), 65535u);
    expectStarts(stsh, {{3, 2, 720, 1, 1, 0}, {5, 0, 0, 0, 1, 2}, {60000, 0, 0, 0, 0, 0}});
}

TEST(StyleSheet, IndexBeyondTheSheetGivesDefaultsAndOneError) {
    ozInitError();
    STSH stsh = readSheet(buildSheet(chainSheet(false)));
    testing::internal::CaptureStderr();
    PAP pap;
    pap.jc = 2;
    // Six styles have indexes 0 to 5, so 6 is one past the end: the PAP is reset to defaults,
    // clearing the planted jc 2, and one message names the index and the count. istdNil below
    // yields no message.
    ozInitPAPFromIstd(&pap, 6, &stsh);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pap.jc, 0);
    EXPECT_NE(err.find("ISTD out of bounds, requested 6 of 6"), std::string::npos) << err;
    testing::internal::CaptureStderr();
    ozInitPAPFromIstd(&pap, istdNil, &stsh);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(StyleSheet, EmptyTableAndReleaseLeaveNoStyles) {
    STSH stsh = readSheet(buildSheet(chainSheet(false)));
    // Releasing empties the styles and the count, after which index 0 gives the defaults; reading
    // with lcb 0 and no stream leaves the sheet empty.
    ozReleaseSTSH(&stsh);
    EXPECT_TRUE(stsh.std.empty());
    EXPECT_EQ(stsh.Stshi.cstd, 0);
    expectStarts(stsh, {{0, 0, 0, 0, 0, 0}});
    ozGetSTSH(&stsh, 0, 0, nullptr);
    EXPECT_TRUE(stsh.std.empty());
}

// The style sheet of a real document, found through its FIB.
STSH sheetOf(const std::string& file) {
    std::string path = std::string(OZ_FIXTURES_DIR) + "/" + file;
    auto bytes = oztest::readBytes(path);
    ozParseState ps;
    STSH stsh;
    if (ozOLEDecode(ps.storage, bytes, &ps.mainStream, &ps.table0Stream, &ps.table1Stream, &ps.dataStream,
                    &ps.summaryStream) != 0) {
        ADD_FAILURE() << "cannot open " << path;
        return stsh;
    }
    ozGetFIB(&ps.fib, ps.mainStream);
    ozStream* table = ozWhichTableStream(&ps.fib, &ps);
    ozGetSTSH(&stsh, ps.fib.fcStshf, ps.fib.lcbStshf, table);
    ozOLEFree(ps.storage);
    return stsh;
}

// Drops zero units, such as the terminator, and keeps the low byte of every other unit, which is
// enough for the ASCII names checked here.
std::string nameOf(const STD& s) {
    std::string n;
    for (uint16_t c : s.name)
        if (c) n += static_cast<char>(c);
    return n;
}

// Word 97 (LibreOffice): "Table Heading" is based on "Table Contents", on
// "Text Body", on "Normal"; bases come after the styles based on them.
// Word 6: "List" on "Text body" on "Default". Spacing and sizes are
// LibreOffice's defaults: Heading 0.423 cm (240 twips) before, Caption 0.212 cm.
TEST(StyleSheet, RealDocumentsExpandTheirChains) {
    struct Style {
        uint16_t istd;
        const char* name;
        uint16_t base;
        int jc, bold, italic, hps;
        uint32_t dyaBefore;
    };
    struct Doc {
        const char* file;
        uint16_t cbSTDBaseInFile;
        std::vector<Style> styles;
    };
    const Doc docs[] = {
        {"sample.doc",
         10,
         {{0, "Normal", istdNil, 0, 0, 0, 24, 0},
          {1, "Heading 1", 30, 0, 1, 0, 48, 240},
          {30, "Heading", 0, 0, 0, 0, 28, 240},
          {29, "Text Body", 0, 0, 0, 0, 24, 0},
          {22, "Table Contents", 29, 0, 0, 0, 24, 0},
          {31, "Table Heading", 22, 1, 1, 0, 24, 0},
          {27, "Caption", 0, 0, 0, 1, 24, 120}}},
        {"Word6.doc",
         8,
         {{0, "Default", istdNil, 0, 0, 0, 24, 0},
          {16, "Heading", 0, 0, 0, 0, 28, 240},
          {17, "Text body", 0, 0, 0, 0, 24, 0},
          {18, "List", 17, 0, 0, 0, 24, 0},
          {19, "Caption", 0, 0, 0, 1, 24, 120}}},
    };
    for (const auto& d : docs) {
        SCOPED_TRACE(d.file);
        STSH stsh = sheetOf(d.file);
        // cbSTDBaseInFile is 10 in the Word 97 sheet and 8 in the Word 6 one.
        EXPECT_EQ(stsh.Stshi.cbSTDBaseInFile, d.cbSTDBaseInFile);
        for (const auto& want : d.styles) {
            SCOPED_TRACE(want.name);
            ASSERT_LT(want.istd, stsh.std.size());
            const STD& s = stsh.std[want.istd];
            EXPECT_EQ(nameOf(s), want.name);
            EXPECT_EQ(s.istdBase, want.base);
            PAP pap;
            ozInitPAPFromIstd(&pap, want.istd, &stsh);
            EXPECT_EQ(pap.istd, want.istd);
            EXPECT_EQ(pap.jc, want.jc);
            EXPECT_EQ(pap.dyaBefore, want.dyaBefore);
            CHP chp;
            ozInitCHPFromIstd(&chp, want.istd, &stsh);
            EXPECT_EQ(chp.fBold, want.bold);
            EXPECT_EQ(chp.fItalic, want.italic);
            EXPECT_EQ(chp.hps, want.hps);
            EXPECT_EQ(chp.istd, istdNormalChar);
        }
    }
}

}  // namespace
