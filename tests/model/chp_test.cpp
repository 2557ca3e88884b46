/*
 * Tests how a run's character properties are built. ozMergeCHPXFromBucket folds a style's sprm
 * list into a base CHPX list, keeping one sprm per code in code order with the style's sprm
 * winning. ozUpdateCHPXBucket turns Word 6 one-byte codes into two-byte codes. assembleCHPFromCHPX
 * and ozAssembleSimpleCHP start a CHP from the style in an STSH and then apply the run's
 * exception. The style sheets come from buildSheet and are read through getSTSHFromBucket.
 */
#include "model/chp.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/fkp.h"
#include "model/stylesheet.h"
#include "stsh_builder.h"

using namespace ozt;

namespace {

TEST(CharacterStyleMerge, StylesOwnSprmReplacesTheBasesOne) {
    CHPX base;
    // Each sprm is a little-endian two-byte code followed by its operand. 0x0835 has a one-byte
    // operand.
    base.grpprl = {0x35, 0x08, 0x01};  // bold on
    UPXF style;
    style.grpprl = {0x35, 0x08, 0x00, 0x36, 0x08, 0x01};  // bold off, italic on
    style.cbUPX = 6;
    ozMergeCHPXFromBucket(&base, &style);
    EXPECT_EQ(base.grpprl, (Bytes{0x35, 0x08, 0x00, 0x36, 0x08, 0x01}));
    // cbGrpprl is reset to the merged length and does not keep the base's old value.
    EXPECT_EQ(base.cbGrpprl, 6u);
    CHP chp;
    base.istd = 11;
    ozApplyCHPXFromBucket(&chp, &base, nullptr);
    EXPECT_EQ(chp.fBold, 0);
    EXPECT_EQ(chp.fItalic, 1);
    EXPECT_EQ(chp.istd, 11);
}

TEST(CharacterStyleMerge, KeepsCodeOrderAndFullLength) {
    // Two long variable-length sprms: together more than a length byte can say.
    CHPX base;
    // 0xCA62 takes a length byte, here 200, followed by that many bytes.
    base.grpprl = {0x62, 0xCA, 200};
    base.grpprl.resize(3 + 200, 0x11);
    base.grpprl.insert(base.grpprl.end(), {0x42, 0x2A, 0x06});  // ico 6
    UPXF style;
    style.grpprl = {0x47, 0xCA, 150};
    style.grpprl.resize(3 + 150, 0x22);
    style.grpprl.insert(style.grpprl.begin(), {0x35, 0x08, 0x01});
    ozMergeCHPXFromBucket(&base, &style);
    // Bold (3 bytes), ico (3), the style's 0xCA47 (3 + 150) and the base's 0xCA62 (3 + 200) add up
    // to 362 bytes. That length is more than one byte can hold, yet cbGrpprl must still match it.
    ASSERT_EQ(base.grpprl.size(), 3u + 3 + 203 + 153);
    EXPECT_EQ(base.cbGrpprl, base.grpprl.size());
    // ascending codes: 0x0835, 0x2A42, 0xCA47, 0xCA62
    EXPECT_EQ(base.grpprl[0], 0x35);
    EXPECT_EQ(base.grpprl[3], 0x42);
    EXPECT_EQ(base.grpprl[6], 0x47);
    // 0xCA62 starts after 0xCA47's 153 bytes, which begin at offset 6.
    EXPECT_EQ(base.grpprl[6 + 153], 0x62);
    EXPECT_EQ(base.grpprl.back(), 0x11);

    // A style sprm whose operand runs past its grpprl is dropped, not copied in part.
    CHPX b2;
    b2.grpprl = {0x35, 0x08, 0x01};
    UPXF cut;
    // 0x4A43 has only one of its two operand bytes, so it is dropped, while the whole italic sprm
    // before it is kept.
    cut.grpprl = {0x36, 0x08, 0x01, 0x43, 0x4A, 0x18};  // hps needs two bytes
    ozMergeCHPXFromBucket(&b2, &cut);
    EXPECT_EQ(b2.grpprl, (Bytes{0x35, 0x08, 0x01, 0x36, 0x08, 0x01}));
}

// The merged list is in code order with one sprm per code, the style's own
// winning, whatever order either list came in.
TEST(CharacterStyleMerge, OneSprmPerCodeInCodeOrder) {
    struct Case {
        const char* name;
        Bytes base;
        Bytes style;
        Bytes want;
    };
    // Besides the merge rules, a one-byte list such as {0x35} holds no whole code, so the base is
    // left unchanged.
    const Case cases[] = {
        {"style's sprms fall between the base's",
         {0x35, 0x08, 1, 0x43, 0x4A, 0x18, 0x00}, {0x42, 0x2A, 6},
         {0x35, 0x08, 1, 0x42, 0x2A, 6, 0x43, 0x4A, 0x18, 0x00}},
        {"style's sprms before and after all of the base's",
         {0x42, 0x2A, 6}, {0x43, 0x4A, 0x18, 0x00, 0x35, 0x08, 1},
         {0x35, 0x08, 1, 0x42, 0x2A, 6, 0x43, 0x4A, 0x18, 0x00}},
        {"the later of the style's two of one code wins",
         {0x35, 0x08, 1}, {0x36, 0x08, 1, 0x36, 0x08, 0},
         {0x35, 0x08, 1, 0x36, 0x08, 0}},
        {"a base out of code order is ordered, its later sprm winning",
         {0x42, 0x2A, 6, 0x35, 0x08, 1, 0x42, 0x2A, 2}, {0x36, 0x08, 1},
         {0x35, 0x08, 1, 0x36, 0x08, 1, 0x42, 0x2A, 2}},
        {"no style sprms keep the base", {0x35, 0x08, 1}, {}, {0x35, 0x08, 1}},
        {"nothing whole on either side leaves the base as it was", {0x35}, {0x36}, {0x35}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHPX base;
        base.grpprl = c.base;
        UPXF style;
        style.grpprl = c.style;
        style.cbUPX = static_cast<uint16_t>(c.style.size());
        ozMergeCHPXFromBucket(&base, &style);
        EXPECT_EQ(base.grpprl, c.want);
    }
}

TEST(CharacterStyleMerge, Word6GrpprlsGetTwoByteCodes) {
    struct Case {
        const char* name;
        Bytes in;
        Bytes want;
    };
    // Codes 85, 86 and 98 become 0x0835, 0x0836 and 0x2A42, and their operands follow. Code 52
    // becomes 0x0000 with no operand. Code 99 becomes 0x4A43, which needs two operand bytes; with
    // only one left it is dropped.
    const Case cases[] = {
        {"three sprms grow by one byte each", {85, 1, 86, 1, 98, 6}, {0x35, 0x08, 1, 0x36, 0x08, 1, 0x42, 0x2A, 6}},
        {"an unknown code takes no operand", {52, 85, 1}, {0x00, 0x00, 0x35, 0x08, 1}},
        {"a last code without its operand is dropped", {85, 1, 99, 0x18}, {0x35, 0x08, 1}},
        {"a lone code byte", {98}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UPXF u;
        u.grpprl = c.in;
        u.cbUPX = static_cast<uint16_t>(c.in.size());
        ozUpdateCHPXBucket(&u);
        EXPECT_EQ(u.grpprl, c.want);
        // cbUPX is updated to the converted length.
        EXPECT_EQ(u.cbUPX, c.want.size());
    }
}

// Paragraph style 0 (bold), character style 1 (italic, colour 2), and a
// paragraph style 2 with one exception only (never expanded).
STSH sheet() {
    STSH stsh;
    oz::getSTSHFromBucket(&stsh, buildSheet({
                                   {.sgc = 1, .upx = {paraUpx(0, {}), {0x35, 0x08, 1}}},
                                   {.sgc = 2, .upx = {{0x36, 0x08, 1, 0x42, 0x2A, 2}}},
                                   {.sgc = 1, .upx = {paraUpx(2, {})}},
                               }));
    return stsh;
}

TEST(CharacterAssembly, StartsFromTheStyleAndAppliesTheException) {
    STSH stsh = sheet();
    struct Case {
        const char* name;
        int version;
        uint16_t istd;
        Bytes grpprl;
        int result, bold, italic, ico, hps;
    };
    // hps is 20 when nothing sets a size, and 0x4A43 with operand 0x0018 gives 24. The result is 1
    // when the run's grpprl is applied and 0 when it is empty.
    const Case cases[] = {
        {"no exception: the paragraph style's properties", 7, 0, {}, 0, 1, 0, 0, 20},
        {"Word 97 exception over the style", 7, 0, {0x35, 0x08, 0x00, 0x43, 0x4A, 0x18, 0x00}, 1, 0, 0, 0, 24},
        {"Word 6 exception over the style", 5, 0, {85, 0, 99, 0x18, 0x00}, 1, 0, 0, 0, 24},
        {"a character style as the start", 7, 1, {}, 0, 0, 1, 2, 20},
        {"a style never expanded starts from the defaults", 7, 2, {}, 0, 0, 0, 0, 20},
        {"a truncated last sprm is not applied", 7, 0, {0x42, 0x2A, 0x05, 0x43, 0x4A}, 1, 1, 0, 5, 20},
        {"an operand length near 65535", 7, 0, {0x08, 0xD6, 0xFD, 0xFF, 0x42, 0x2A, 0x05}, 1, 1, 0, 0, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHPX chpx;
        chpx.grpprl = c.grpprl;
        chpx.cbGrpprl = static_cast<uint32_t>(c.grpprl.size());
        CHP chp;
        // Italic and ico are set first to show that the CHP starts again from the style, not from
        // an earlier run's values.
        chp.fItalic = 1;  // an earlier run's properties
        chp.ico = 7;
        chp.istd = c.istd;
        EXPECT_EQ(oz::assembleCHPFromCHPX(c.version, &chp, &chpx, &stsh), c.result);
        EXPECT_EQ(chp.fBold, c.bold);
        EXPECT_EQ(chp.fItalic, c.italic);
        EXPECT_EQ(chp.ico, c.ico);
        EXPECT_EQ(chp.hps, c.hps);
        EXPECT_EQ(chp.istd, c.istd);  // the paragraph's style, whatever the start held
    }
}

// A character style whose own exception refers back to "the run's style"
// (plain text, a toggle against the style) once expanded itself without end
// when it sat where a fresh record points (Default Paragraph Font, 10).
TEST(CharacterAssembly, StyleReferringToItselfEnds) {
    struct Case {
        const char* name;
        Bytes grpprl;
        int bold, hps;
    };
    const Case cases[] = {
        {"plain text, then a size", {0x33, 0x2A, 0x00, 0x43, 0x4A, 0x18, 0x00}, 0, 24},
        {"bold toggled against the style", {0x35, 0x08, 0x81}, 1, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten empty slots put the self-referring style at istd 10.
        std::vector<StyleSpec> styles(10);
        for (auto& s : styles) s.empty = true;
        StyleSpec self;
        self.sgc = 2;
        self.upx = {c.grpprl};
        styles.push_back(self);
        STSH stsh;
        oz::getSTSHFromBucket(&stsh, buildSheet(styles));
        CHP chp;
        // The call has to return. Plain text then resets to the style, and the toggle 0x81 turns
        // bold on against the style's off.
        ozInitCHPFromIstd(&chp, 10, &stsh);
        EXPECT_EQ(chp.fBold, c.bold);
        EXPECT_EQ(chp.hps, c.hps);
    }
}

TEST(CharacterAssembly, PicksTheRunOfItsPageAndToleratesEmptyPages) {
    STSH stsh = sheet();
    // Three FC boundaries mark two runs. Passing 0x420 picks run 1 (ico 4), and an FC that matches
    // no boundary falls back to run 0 (ico 3).
    std::vector<uint32_t> fcs = {0x400, 0x410, 0x420};
    std::vector<CHPX> chpxs(2);
    chpxs[0].grpprl = {0x42, 0x2A, 0x03};
    chpxs[1].grpprl = {0x42, 0x2A, 0x04};
    CHPX_FKP page;
    page.crun = 2;
    page.rgfc = fcs;
    page.grpchpx = chpxs;
    CHP chp;
    chp.istd = 0;
    EXPECT_EQ(ozAssembleSimpleCHP(7, &chp, 0x420, &page, &stsh), 1);
    EXPECT_EQ(chp.ico, 4);
    chp.istd = 0;
    ozAssembleSimpleCHP(7, &chp, 0x999, &page, &stsh);  // no such end: the first run
    EXPECT_EQ(chp.ico, 3);

    CHPX_FKP empty;
    chp.ico = 9;
    chp.istd = 0;
    // An empty page returns 0 and leaves only style 0's properties: bold on and ico 0.
    EXPECT_EQ(ozAssembleSimpleCHP(7, &chp, 0x420, &empty, &stsh), 0);
    EXPECT_EQ(chp.ico, 0);
    EXPECT_EQ(chp.fBold, 1);
}

TEST(CharacterAssembly, PageReaderStaysInsideThePage) {
    Bytes page(512, 0);
    // A count byte of 3 at offset 100 is followed by that many grpprl bytes.
    page[100] = 3;
    page[101] = 0x35;
    page[102] = 0x08;
    page[103] = 0x01;
    // A count of 9 at offset 510 would run past byte 511, so only the one byte left in the page is
    // kept.
    page[510] = 9;  // a count that runs past the page
    CHPX chpx;
    ozGetCHPX(7, &chpx, page, 100);
    EXPECT_EQ(chpx.grpprl, (Bytes{0x35, 0x08, 0x01}));
    EXPECT_EQ(chpx.istd, 0);
    ozGetCHPX(7, &chpx, page, 510);
    EXPECT_EQ(chpx.grpprl.size(), 1u);
    // An offset beyond the 512-byte page gives an empty grpprl.
    ozGetCHPX(7, &chpx, page, 600);
    EXPECT_TRUE(chpx.grpprl.empty());
}

}  // namespace
