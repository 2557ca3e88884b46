/*
 * Exercises paragraph property assembly. A PAP starts from the style its istd names in a shared
 * style sheet, and then a PAPX exception's grpprl is applied over it. The page tests pick the run
 * whose end matches an fc and take its height record. They also read a PAPX out of a 512-byte page
 * by each version's count rules, and check ozInitPAP defaults and the conformity comparison.
 */
#include "model/pap.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/fkp.h"
#include "model/stylesheet.h"
#include "stsh_builder.h"

using namespace ozt;

namespace {

// Style 0: centred; style 1: based on 0, left indent 720; style 2: a
// character style (its first exception is no PAP).
STSH sheet() {
    STSH stsh;
    // Style 1's operand bytes 0xD0, 0x02 are little-endian 720, the dxaLeft style 1 adds. Its jc 1
    // comes from style 0, so assembly must walk the base chain.
    oz::getSTSHFromBucket(&stsh, buildSheet({
                                   {.sgc = 1, .upx = {paraUpx(0, {0x03, 0x24, 1}), {}}},
                                   {.sgc = 1, .base = 0, .upx = {paraUpx(1, {0x0F, 0x84, 0xD0, 0x02}), {}}},
                                   {.sgc = 2, .upx = {{0x0F, 0x84, 0x40, 0x1F}}},
                               }));
    return stsh;
}

TEST(ParagraphAssembly, StartsFromTheStyleAndAppliesTheException) {
    STSH stsh = sheet();
    struct Case {
        const char* name;
        int version;
        uint16_t istd;
        Bytes grpprl;  // cb = grpprl + 2
        int result, jc, dxaLeft;
    };
    // Results are 1 where the grpprl is non-empty, even when nothing in it could be applied, and 0
    // where only a style is used.
    const Case cases[] = {
        {"style index only", 7, 1, {}, 0, 1, 720},
        {"Word 97 exception", 7, 1, {0x03, 0x24, 2, 0x0F, 0x84, 0x00, 0x00}, 1, 2, 0},
        {"Word 6 exception", 5, 1, {5, 2, 17, 0x00, 0x00}, 1, 2, 0},
        {"two bytes hold no sprm", 7, 1, {0x03, 0x24}, 1, 1, 720},
        {"a byte after the last sprm is ignored", 7, 0, {0x03, 0x24, 2, 0x0F}, 1, 2, 0},
        {"a truncated last operand", 7, 0, {0x03, 0x24, 2, 0x0F, 0x84, 0xD0}, 1, 2, 0},
        {"an operand length near 65535", 7, 0, {0x08, 0xD6, 0xFD, 0xFF, 0x03, 0x24, 2}, 1, 1, 0},
        {"a character style gives the defaults", 7, 2, {}, 0, 0, 0},
        {"the empty style", 7, istdNil, {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PAP pap;
        // Values from an earlier paragraph are preset, so each case shows assembly starting over
        // from the style instead of keeping them.
        pap.jc = 3;
        pap.dxaLeft = 99;  // an earlier paragraph's properties
        PAPX papx;
        // cb counts the grpprl plus the 2 bytes of the style index.
        papx.cb = static_cast<uint16_t>(c.grpprl.size() + 2);
        papx.istd = c.istd;
        papx.grpprl = c.grpprl;
        EXPECT_EQ(oz::assemblePAPFromPAPX(c.version, &pap, &papx, &stsh, nullptr), c.result);
        EXPECT_EQ(pap.jc, c.jc);
        EXPECT_EQ(pap.dxaLeft, c.dxaLeft);
        EXPECT_EQ(pap.istd, c.istd);
    }
}

TEST(ParagraphAssembly, PicksTheRunOfItsPageWithItsHeight) {
    STSH stsh = sheet();
    // Three fc boundaries bound two runs. fc 0x500 ends run 1, whose style 1 gives dxaLeft 720,
    // whose grpprl sets jc 2, and whose height record gives 222 and 3. The 1 returned matches the
    // non-empty grpprl.
    std::vector<uint32_t> fcs = {0x400, 0x480, 0x500};
    std::vector<PAPX> papxs(2);
    papxs[0].cb = 2;
    papxs[0].istd = 0;
    papxs[1].cb = 5;
    papxs[1].istd = 1;
    papxs[1].grpprl = {0x03, 0x24, 2};
    std::vector<BX> bxs(2);
    bxs[0].phe.dymLine = 111;
    bxs[1].phe.dymLine = 222;
    bxs[1].phe.clMac = 3;
    PAPX_FKP page;
    page.crun = 2;
    page.rgfc = fcs;
    page.grppapx = papxs;
    page.rgbx = bxs;
    PAP pap;
    EXPECT_EQ(ozAssembleSimplePAP(7, &pap, 0x500, &page, &stsh, nullptr), 1);
    EXPECT_EQ(pap.istd, 1);
    EXPECT_EQ(pap.jc, 2);
    EXPECT_EQ(pap.dxaLeft, 720);
    EXPECT_EQ(pap.phe.dymLine, 222);
    EXPECT_EQ(pap.phe.clMac, 3);
    // 0x4A0 is no run end, so the first run is used, with style 0's jc 1 and height 111, and 0 is
    // returned for its empty grpprl.
    EXPECT_EQ(ozAssembleSimplePAP(7, &pap, 0x4A0, &page, &stsh, nullptr), 0);  // no such end: the first run
    EXPECT_EQ(pap.jc, 1);
    EXPECT_EQ(pap.phe.dymLine, 111);

    PAPX_FKP empty;
    pap.jc = 2;
    // A page with no runs still resets the PAP to defaults, so the earlier jc of 2 becomes 0.
    EXPECT_EQ(ozAssembleSimplePAP(7, &pap, 0x500, &empty, &stsh, nullptr), 0);
    EXPECT_EQ(pap.jc, 0);
    EXPECT_EQ(pap.lspd.dyaLine, 240);
}

TEST(ParagraphAssembly, PageReaderFollowsTheVersionsCountRules) {
    struct Case {
        const char* name;
        int version;
        size_t pos;
        Bytes bytes;  // placed at pos
        uint16_t cb, istd;
        Bytes grpprl;
    };
    // The count byte is doubled into cb in both versions: 3 gives 6, 9 gives 18. A Word 97 count
    // of 0 takes cb from the next byte as a word count (2 gives 4), while a Word 6 count of 0
    // gives no grpprl but still a style index.
    const Case cases[] = {
        {"Word 97 word count", 7, 100, {3, 0x05, 0x00, 0x03, 0x24, 1, 0xAA}, 6, 5, {0x03, 0x24, 1, 0xAA}},
        {"Word 97 zero count takes the next byte", 7, 100, {0, 2, 0x05, 0x00, 0x03, 0x24}, 4, 5, {0x03, 0x24}},
        {"Word 6 zero count has no grpprl", 5, 100, {0, 0x05, 0x00, 0x03}, 0, 5, {}},
        {"style index only", 5, 100, {1, 0x07, 0x00}, 2, 7, {}},
        {"grpprl cut at the page end", 7, 508, {9, 0x05, 0x00, 0x03}, 18, 5, {0x03}},
        {"position beyond the page", 7, 700, {}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes page(512, 0);
        // Bytes that would land past the 512-byte page are dropped, so the 700 case leaves the
        // page all zero.
        for (size_t i = 0; i < c.bytes.size() && c.pos + i < page.size(); ++i) page[c.pos + i] = c.bytes[i];
        PAPX papx;
        ozGetPAPX(c.version, &papx, page, c.pos);
        EXPECT_EQ(papx.cb, c.cb);
        EXPECT_EQ(papx.istd, c.istd);
        EXPECT_EQ(papx.grpprl, c.grpprl);
    }
}

TEST(ParagraphProperties, DefaultsAndConformity) {
    PAP pap;
    pap.dxaLeft = 5;
    pap.ptap.itcMac = 4;
    // ozInitPAP resets fields set beforehand, including those in the nested ptap.
    ozInitPAP(&pap);
    EXPECT_EQ(pap.dxaLeft, 0);
    EXPECT_EQ(pap.ptap.itcMac, 0);
    EXPECT_EQ(pap.fWidowControl, 1);
    EXPECT_EQ(pap.lspd.dyaLine, 240);
    EXPECT_EQ(pap.lspd.fMultLinespace, 1);
    EXPECT_EQ(pap.lvl, 9);

    PAP a, b;
    EXPECT_EQ(isPAPConform(&a, &b), 1);
    // A null PAP never conforms. A frame flag in a border or a differing dxaWidth each break
    // conformity.
    EXPECT_EQ(isPAPConform(&a, nullptr), 0);
    b.brcLeft.fFrame = 1;
    EXPECT_EQ(isPAPConform(&a, &b), 0);
    b = a;
    b.dxaWidth = 10;
    EXPECT_EQ(isPAPConform(&a, &b), 0);
    b.dxaLeft = 3;
    // After the copy the two conform again, and a's dxaLeft is still 0.
    ozCopyConformPAP(&a, &b);
    EXPECT_EQ(isPAPConform(&a, &b), 1);
    EXPECT_EQ(a.dxaLeft, 0);
}

}  // namespace
