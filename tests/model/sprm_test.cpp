// The sprm dispatcher: operand lengths, the code tables, plain stores, flags,
// toggles and special stores, and grpprl loops over damaged bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "model/chp.h"
#include "model/pap.h"
#include "model/records.h"
#include "model/sep.h"
#include "model/sprm.h"
#include "model/stylesheet.h"
#include "storage/error.h"
#include "sprm_test_support.h"

using namespace sprmtest;

namespace {

// A grpprl of the version's codes applied to one set of records.
void runGrpprl(int ver, std::span<const uint8_t> grpprl, Records& r) {
    // This overload of forEachSprm takes no code width, unlike the call in IteratorEndConditions.
    // Each sprm's operand cursor goes straight to the dispatcher, with no style sheet and null in
    // the last slot.
    oz::forEachSprm(ver, grpprl, [&](uint16_t code, oz::ByteCursor& operand) {
        // All three records are passed so that a sprm of any class can land. Each test reads back
        // only the record it expects to change.
        ozApplySprmFromBucket(ver, code, &r.pap, &r.chp, &r.sep, nullptr, operand, nullptr);
    });
}

}  // namespace

// Each row gives the expected split of one code. SCOPED_TRACE prints the code, so a failing row
// can be identified. The rows agree with packing spra<<13 | sgc<<10 | fSpec<<9 | ispmd: sprmCFBold
// gives 0x800 | 0x35 = 0x0835, the bytes {0x35, 0x08} used later.
TEST(SprmCode, SplitsIntoItsFourFields) {
    struct Case { uint16_t code; unsigned ispmd, fSpec, sgc, spra; };
    const Case cases[] = {
        {sprmPChgTabs, 0x15, 1, 1, 6},
        {sprmCHps, 0x43, 1, 2, 2},
        {sprmCFBold, 0x35, 0, 2, 0},
        {sprmSDxaLeft, 0x21, 0, 4, 5},
        {sprmTDefTable, 0x08, 1, 5, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Sprm s = ozGetSprmFromU16(c.code);
        EXPECT_EQ(s.ispmd, c.ispmd);
        EXPECT_EQ(s.fSpec, c.fSpec);
        EXPECT_EQ(s.sgc, c.sgc);
        EXPECT_EQ(s.spra, c.spra);
    }
    // Indexed by spra. Entry 6 is -1, the variable form whose length comes from the operand:
    // 0xC6FF has spra 6, and with count byte 3 four bytes are taken. Entry 7 is 3, as with 0xE6FF.
    const int lengths[] = {1, 1, 2, 4, 2, 2, -1, 3};
    for (unsigned spra = 0; spra < 8; ++spra) EXPECT_EQ(ozSprmLen(spra), lengths[spra]) << spra;
    // The capture must exist before the bad call, or the message goes out unseen and the count is
    // 0.
    Reports rep;
    // spra holds three bits, so 8 never comes from a code. The result -2 is kept apart from the
    // variable marker -1.
    EXPECT_EQ(ozSprmLen(8), -2);
    EXPECT_EQ(rep.count("Incorrect spra value 8\n"), 1);
}

TEST(SprmTables, MapOldCodesToWord97Codes) {
    EXPECT_EQ(ozGetrgsprmWord6(12), sprmPAnld);
    EXPECT_EQ(ozGetrgsprmWord6(2), sprmPIstd);
    // Two old codes, 136 and 137, give the same Word 97 code, so the table is not one-to-one.
    EXPECT_EQ(ozGetrgsprmWord6(136), sprmSDxaColWidth);
    EXPECT_EQ(ozGetrgsprmWord6(137), sprmSDxaColWidth);
    EXPECT_EQ(ozGetrgsprmWord6(204), sprmTUndocumented1);
    // 0 means no Word 97 code. Word6UnknownCodeTakesOnlyItsByte relies on 52 being such a gap.
    EXPECT_EQ(ozGetrgsprmWord6(52), 0);
    EXPECT_EQ(ozGetrgsprmWord6(255), 0);
    EXPECT_EQ(ozGetrgsprmPrm(12), sprmPIlvl);
    EXPECT_EQ(ozGetrgsprmPrm(120), sprmPOutLvl);
    EXPECT_EQ(ozGetrgsprmPrm(0), 0);
    int word6 = 0, prm = 0;
    // Counts the mapped entries over every possible byte. Together with the piece count, it pins
    // both table sizes.
    for (int i = 0; i < 256; ++i) word6 += ozGetrgsprmWord6(static_cast<uint8_t>(i)) != 0;
    // Only indices below 128 are valid for the piece table; 128 is checked on its own as out of
    // range.
    for (int i = 0; i < 128; ++i) {
        uint16_t code = ozGetrgsprmPrm(static_cast<uint16_t>(i));
        if (code) {
            ++prm;
            // A piece modifier carries its operand in one byte.
            EXPECT_EQ(ozSprmLen(ozGetSprmFromU16(code).spra), 1) << i;
        }
    }
    // If a table edit adds or drops a mapping, these totals change.
    EXPECT_EQ(word6, 163);
    EXPECT_EQ(prm, 52);
    // Created just before the bad index, so only that lookup's message is counted.
    Reports rep;
    EXPECT_EQ(ozGetrgsprmPrm(128), 0);
    EXPECT_EQ(rep.count("Impossible rgsprmPrm value\n"), 1);
}

// (version, code, operand) -> field value and the bytes the dispatcher took.
TEST(SprmApply, StoresEveryOperandForm) {
    using Get = std::function<int64_t(const Records&)>;
    struct Case {
        const char* name;
        int ver;
        uint16_t code;
        std::vector<uint8_t> operand;
        size_t advance;
        Get field;
        int64_t want;
    };
    // Worked reads. {0x38, 0xFF} is 0xFF38: -200 into a signed field, 65336 into an unsigned one.
    // 0x8010 signed is -32752. The line spacing operand 0x0168 = 360 with multiplier flag 1 packs
    // to 3601. The Word 6 border 0x018A splits into width 2, type 1 and colour 6, giving 216. The
    // Word 6 picture location takes 5 bytes, and its first byte 0x99 shows nowhere in the result.
    // hps 20 at 33% gives 6.6, stored as 6.
    const Case cases[] = {
        {"byte store", 7, sprmPJc, {2}, 1, [](const Records& r) { return r.pap.jc; }, 2},
        {"word store", 7, sprmPIstd, {0x34, 0x12}, 2, [](const Records& r) { return r.pap.istd; }, 0x1234},
        {"signed word into S32", 7, sprmPDxaLeft, {0x38, 0xFF}, 2, [](const Records& r) { return r.pap.dxaLeft; }, -200},
        {"unsigned word into U32", 7, sprmPDyaBefore, {0x38, 0xFF}, 2, [](const Records& r) { return r.pap.dyaBefore; }, 65336},
        {"32-bit store", 7, sprmCObjLocation, {0x78, 0x56, 0x34, 0x12}, 4,
         [](const Records& r) { return r.chp.fcPic_fcObj_lTagObj; }, 0x12345678},
        {"signed pitch", 7, sprmSDyaLinePitch, {0xFE, 0xFF}, 2, [](const Records& r) { return r.sep.dyaLinePitch; }, -2},
        {"section store keeps its neighbour", 7, sprmSDmBinOther, {5, 0}, 2,
         [](const Records& r) { return r.sep.dmBinOther * 100 + r.sep.dmBinFirst; }, 500},
        {"row store", 7, sprmTDyaRowHeight, {0x10, 0x80}, 2, [](const Records& r) { return r.pap.ptap.dyaRowHeight; }, -32752},
        {"flag takes bit 0", 7, sprmCFSpec, {0x03}, 1, [](const Records& r) { return r.chp.fSpec; }, 1},
        {"flag with bit 0 clear", 7, sprmCFRMark, {0x02}, 1, [](const Records& r) { return r.chp.fRMark; }, 0},
        {"nest adds", 7, sprmPNest, {0x2C, 0x01}, 2, [](const Records& r) { return r.pap.dxaLeft; }, 300},
        {"line spacing", 7, sprmPDyaLine, {0x68, 0x01, 0x01, 0x00}, 4,
         [](const Records& r) { return r.pap.lspd.dyaLine * 10 + r.pap.lspd.fMultLinespace; }, 3601},
        {"old border converted", 7, sprmPBrcTop10, {0x40, 0x00}, 2, [](const Records& r) { return r.pap.brcTop.brcType; }, 1},
        {"border, Word 97 form", 7, sprmPBrcTop, {8, 3, 6, 0x21}, 4,
         [](const Records& r) { return r.pap.brcTop.dptLineWidth * 1000 + r.pap.brcTop.brcType * 100 + r.pap.brcTop.ico * 10 + r.pap.brcTop.fShadow; },
         8361},
        {"border, Word 6 form", 5, sprmPBrcTop, {0x8A, 0x01}, 2,
         [](const Records& r) { return r.pap.brcTop.dptLineWidth * 100 + r.pap.brcTop.brcType * 10 + r.pap.brcTop.ico; }, 216},
        {"drop cap", 7, sprmPDcs, {0x23, 0x00}, 2, [](const Records& r) { return r.pap.dcs.fdct * 10 + r.pap.dcs.count; }, 34},
        {"paragraph shading", 7, sprmPShd, {0x41, 0x04}, 2,
         [](const Records& r) { return r.pap.shd.icoFore * 100 + r.pap.shd.icoBack * 10 + r.pap.shd.ipat; }, 121},
        {"picture location, Word 97", 7, sprmCPicLocation, {0x10, 0, 0, 0}, 4,
         [](const Records& r) { return r.chp.fcPic_fcObj_lTagObj * 10 + r.chp.fSpec; }, 161},
        {"picture location, Word 6", 5, sprmCPicLocation, {0x99, 0x10, 0, 0, 0}, 5,
         [](const Records& r) { return r.chp.fcPic_fcObj_lTagObj * 10 + r.chp.fSpec; }, 161},
        {"revision date", 7, sprmCDttmRMark, {0x0F, 0x2A, 0x36, 0x06}, 4,
         [](const Records& r) { return r.chp.dttmRMark.hr * 100 + r.chp.dttmRMark.yr; }, 899},
        {"highlight", 7, sprmCHighlight, {0xE7}, 1,
         [](const Records& r) { return r.chp.icoHighlight * 10 + r.chp.fHighlight; }, 71},
        {"underline masked", 7, sprmCKul, {0xF3}, 1, [](const Records& r) { return r.chp.kul; }, 3},
        {"colour masked", 7, sprmCIco, {0xE6}, 1, [](const Records& r) { return r.chp.ico; }, 6},
        {"super/subscript masked", 7, sprmCIss, {0xFA}, 1, [](const Records& r) { return r.chp.iss; }, 2},
        {"language into three fields", 7, sprmCLid, {0x09, 0x04}, 2,
         [](const Records& r) { return (r.chp.lid == 0x409) + (r.chp.lidDefault == 0x409) + (r.chp.lidFE == 0x409); }, 3},
        {"position bit 0", 7, sprmCHpsPos, {0x07, 0x00}, 2, [](const Records& r) { return r.chp.hpsPos; }, 1},
        {"old size", 5, sprmCHpsNew50, {2, 0x18, 0x00}, 3, [](const Records& r) { return r.chp.hps; }, 24},
        {"size percentage", 7, sprmCHpsMul, {150, 0}, 2, [](const Records& r) { return r.chp.hps; }, 30},
        {"size percentage truncates", 7, sprmCHpsMul, {33, 0}, 2, [](const Records& r) { return r.chp.hps; }, 6},
        {"character border, Word 6", 5, sprmCBrc, {0x01, 0x00}, 2, [](const Records& r) { return r.chp.brc.dptLineWidth; }, 1},
        {"section border", 7, sprmSBrcBottom, {1, 2, 3, 0}, 4, [](const Records& r) { return r.sep.brcBottom.ico; }, 3},
        {"table look", 7, sprmTTlp, {0x05, 0x00, 0x03, 0x01}, 4,
         [](const Records& r) { return r.pap.ptap.tlp.itl * 1000 + r.pap.ptap.tlp.fBorders * 100 + r.pap.ptap.tlp.fShading * 10 + r.pap.ptap.tlp.fLastCol; },
         5111},
        {"known without effect", 7, sprmPRuler, {3, 9, 9, 9}, 4, [](const Records& r) { return r.pap.istd; }, 0},
        {"unknown variable code", 7, 0xC6FF, {3, 1, 2, 3}, 4, [](const Records& r) { return r.pap.istd; }, 0},
        {"unknown 3-byte code", 7, 0xE6FF, {1, 2, 3}, 3, [](const Records& r) { return r.pap.istd; }, 0},
        {"table code with a count byte and a word", 5, sprmTUndocumented1, {9, 1, 2}, 3, [](const Records& r) { return r.pap.istd; }, 0},
        {"code 0 takes nothing", 5, 0x0000, {7}, 0, [](const Records& r) { return r.pap.istd; }, 0},
        {"table definition by its count", 7, sprmTDefTable, {0x03, 0x00, 1, 2}, 4,
         [](const Records& r) { return r.pap.ptap.itcMac; }, 1},
        {"tab change with the escape count", 7, sprmPChgTabs, {225, 1, 0, 0, 0, 0, 2, 0x10, 0, 0x20, 0, 0, 0}, 13,
         [](const Records& r) { return r.pap.itbdMac; }, 2},
        {"Word 6 table borders have no count byte", 5, sprmTTableBorders, std::vector<uint8_t>(12, 0x11), 12,
         [](const Records& r) { return r.pap.istd; }, 0},
    };
    // A fresh Records for each case stops one store from leaking into the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Records r;
        // The nest operand is added to dxaLeft, so starting at 0 makes 0x012C = 300 the whole
        // result.
        if (c.code == sprmPNest) r.pap.dxaLeft = 0;
        // hps 20 is the base for the percentage rows: 150 gives 30.
        if (c.code == sprmCHpsMul) r.chp.hps = 20;
        // applyOne appends the sentinel 0xEE, so an advance one larger means the dispatcher read
        // past its operand.
        EXPECT_EQ(applyOne(c.ver, c.code, c.operand, r), c.advance);
        EXPECT_EQ(c.field(r), c.want);
    }
}

TEST(SprmApply, SpecialStoresDependOnTheRecord) {
    {  // indentation never goes below zero
        Records r;
        r.pap.dxaLeft = 200;
        // 0xFED4 is -300. 200 - 300 = -100 is stored as 0.
        applyOne(7, sprmPNest, {0xD4, 0xFE}, r);  // -300
        EXPECT_EQ(r.pap.dxaLeft, 0);
    }
    {  // outline level only for heading styles
        Records r;
        r.pap.istd = 0;
        // With istd 0, lvl keeps its initial 9. With istd 3, the same sprm stores 2.
        applyOne(7, sprmPOutLvl, {2}, r);
        EXPECT_EQ(r.pap.lvl, 9);
        r.pap.istd = 3;
        applyOne(7, sprmPOutLvl, {2}, r);
        EXPECT_EQ(r.pap.lvl, 2);
    }
    {  // highlight 0 keeps the flag
        Records r;
        r.chp.fHighlight = 1;
        // Operand 0 clears the colour but leaves fHighlight at 1, unlike 0xE7, which sets it.
        applyOne(7, sprmCHighlight, {0x00}, r);
        EXPECT_EQ(r.chp.icoHighlight, 0);
        EXPECT_EQ(r.chp.fHighlight, 1);
    }
    {  // a diagonal line is reported and passed over
        Reports rep;
        Records r;
        // Three bytes are taken, the count byte 2 plus the two bytes it covers, even though the
        // sprm changes nothing.
        EXPECT_EQ(applyOne(7, sprmTDiagLine, {2, 1, 1}, r), 3u);
        EXPECT_EQ(rep.count("huh, show me this document\n"), 1);
    }
}

// The cursor moves through the same byte vector across both calls, so each call's take is checked
// as a position.
TEST(SprmApply, MissingRecordsTakeNothingAcrossCalls) {
    // A character sprm with no CHP and a section sprm with no SEP change only
    // their own fresh records; the operand is still taken.
    std::vector<uint8_t> bytes = {0x01, 0x34, 0x12};
    oz::ByteCursor cur(bytes);
    PAP pap;
    ozInitPAP(&pap);
    // sprmCFBold takes its one byte (0x01) with no CHP present.
    ozApplySprmFromBucket(7, sprmCFBold, &pap, nullptr, nullptr, nullptr, cur, nullptr);
    EXPECT_EQ(cur.pos(), 1u);
    // The next two bytes, 0x34 and 0x12, are taken by the section sprm with no SEP present,
    // leaving pos at 3.
    ozApplySprmFromBucket(7, sprmSDmBinOther, &pap, nullptr, nullptr, nullptr, cur, nullptr);
    EXPECT_EQ(cur.pos(), 3u);
    PAP fresh;
    ozInitPAP(&fresh);
    // Only istd is compared to show the PAP was untouched.
    EXPECT_EQ(pap.istd, fresh.istd);
    SEP sep;
    ozInitSEP(&sep);
    oz::ByteCursor c2(bytes);
    // Skipping the bold byte leaves 0x1234 for a paragraph sprm that has no PAP.
    c2.skip(1);
    Sprm s = ozApplySprmFromBucket(7, sprmPIstd, nullptr, nullptr, &sep, nullptr, c2, nullptr);
    // sgc 1 matches the paragraph class that sprmPChgTabs showed in the split test.
    EXPECT_EQ(s.sgc, 1u);  // callers learn the class from the result
    // The SEP is untouched, so a paragraph operand is never stored into a section field.
    EXPECT_EQ(sep.dmBinOther, 0);
}

TEST(SprmToggle, FollowsTheRunsStyle) {
    // Style 1 is an expanded paragraph style whose characters are bold.
    CHP plain, bold;
    ozInitCHP(&plain);
    ozInitCHP(&bold);
    bold.fBold = 1;
    // Style index i holds chps[i], so the run's chp.istd chooses whether the style is bold.
    const STSH stsh = paragraphStyles({plain, bold});

    struct Case { uint16_t istd; uint8_t before, operand, after; bool warns; };
    // Operands 0 and 1 store directly. 0x80 copies the style's value. 0x81 stores its opposite. 2
    // leaves the field as it was and warns once.
    const Case cases[] = {
        {1, 1, 0, 0, false},    {0, 0, 1, 1, false},
        {1, 0, 0x80, 1, false}, {0, 1, 0x80, 0, false},
        {1, 1, 0x81, 0, false}, {0, 0, 0x81, 1, false},
        {1, 0, 2, 0, true},     {0, 1, 2, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.istd << " operand " << int(c.operand) << " before " << int(c.before));
        Reports rep;
        Records r;
        r.chp.istd = c.istd;
        r.chp.fBold = c.before;
        EXPECT_EQ(applyOne(7, sprmCFBold, {c.operand}, r, &stsh), 1u);
        EXPECT_EQ(r.chp.fBold, c.after);
        // The message is matched byte for byte, spelling included.
        EXPECT_EQ(rep.count("Strangle sprm toggle value, ignoring\n"), c.warns ? 1 : 0);
    }
    // Every toggle code reaches its own field.
    struct Field { uint16_t code; std::function<int(const CHP&)> get; };
    const Field fields[] = {
        {sprmCFBold, [](const CHP& c) { return int(c.fBold); }},      {sprmCFItalic, [](const CHP& c) { return int(c.fItalic); }},
        {sprmCFStrike, [](const CHP& c) { return int(c.fStrike); }},    {sprmCFOutline, [](const CHP& c) { return int(c.fOutline); }},
        {sprmCFShadow, [](const CHP& c) { return int(c.fShadow); }},    {sprmCFSmallCaps, [](const CHP& c) { return int(c.fSmallCaps); }},
        {sprmCFCaps, [](const CHP& c) { return int(c.fCaps); }},      {sprmCFVanish, [](const CHP& c) { return int(c.fVanish); }},
    };
    for (const auto& f : fields) {
        Records r;
        r.chp.istd = 0;
        // Style 0 sets none of these flags, so 0x81 yields 1 for each code. The operand 0 after it
        // proves the field is not stuck.
        applyOne(7, f.code, {0x81}, r, &stsh);  // style 0 sets none of them
        EXPECT_EQ(f.get(r.chp), 1) << f.code;
        applyOne(7, f.code, {0}, r, &stsh);
        EXPECT_EQ(f.get(r.chp), 0) << f.code;
    }
}

// ozEatSprm returns the count it moved the cursor. The table definition takes its 16-bit count
// plus one: 0x0020 gives 0x21 and 0x0100 gives 0x101. The plain tab change count 4 takes 5.
TEST(SprmEat, MovesByTheLengthTheDispatcherUses) {
    struct Case { const char* name; int ver; uint16_t code; std::vector<uint8_t> bytes; int want; bool warns = false; };
    const Case cases[] = {
        {"fixed class", 7, sprmPIstd, {1, 2, 3}, 2},
        {"variable with count 3", 7, 0xC6FF, {3, 1, 2, 3, 9}, 4},
        {"table definition cb 0x20", 7, sprmTDefTable, [] { std::vector<uint8_t> v(0x30, 0); v[0] = 0x20; return v; }(), 0x21},
        {"tab change, escape count", 7, sprmPChgTabs, {225, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 9}, 13},
        {"tab change, plain count", 7, sprmPChgTabs, {4, 0, 1, 0, 0, 9}, 5},
        {"Word 6 picture location", 5, sprmCPicLocation, {0, 1, 2, 3, 4, 5}, 5},
        {"Word 97 picture location", 7, sprmCPicLocation, {0, 1, 2, 3, 4, 5}, 4},
        {"Word 6 border", 5, sprmPBrcTop, {0, 1, 2, 3}, 2},
        {"long count is not cut to a byte", 7, sprmTDefTable, [] { std::vector<uint8_t> v(0x200, 0); v[0] = 0x00; v[1] = 0x01; return v; }(), 0x101},
        {"code 0", 5, 0x0000, {1, 2}, 0},
        {"operand past the end", 7, sprmTDefTable, {0xFD, 0xFF, 0x00}, 3, true},
        {"count byte missing", 7, 0xC6FF, {}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reports rep;
        oz::ByteCursor cur(c.bytes);
        // The same value must come back as the return and as the cursor position.
        EXPECT_EQ(ozEatSprm(c.code, cur, c.ver), c.want);
        EXPECT_EQ(cur.pos(), static_cast<size_t>(c.want));
        // Any sprm diagnostic begins with this prefix. An operand claiming 0xFFFD bytes with only
        // 3 there takes the 3 and warns once, and a missing count byte takes nothing and warns.
        EXPECT_EQ(rep.count("sprm 0x"), c.warns ? 1 : 0);
    }
}

// Each grpprl starts with {0x00, 0x46, 0x07, 0x00}, code 0x4600 with operand 7. In Word 6, code 2
// maps to sprmPIstd, with operand bytes 0x07 0x00.
TEST(SprmGrpprl, DamagedOperandsEndTheLoopOnce) {
    struct Case { const char* name; int ver; std::vector<uint8_t> bytes; uint16_t istd; };
    const Case cases[] = {
        // istd 7 is applied, then the table definition claims 0xFFFD bytes
        {"huge table count", 7, {0x00, 0x46, 0x07, 0x00, 0x08, 0xD6, 0xFD, 0xFF, 0x00}, 7},
        {"truncated last sprm", 7, {0x00, 0x46, 0x07, 0x00, 0x00, 0x46, 0x09}, 7},
        {"count byte missing", 7, {0x00, 0x46, 0x07, 0x00, 0xFF, 0xC6}, 7},
        {"escape count past the end", 7, {0x00, 0x46, 0x07, 0x00, 0x15, 0xC6, 225, 3, 0}, 7},
        {"Word 6 truncated", 5, {2, 0x07, 0x00, 2, 0x09}, 7},
        {"Word 6 table definition past the end", 5, {2, 0x07, 0x00, 188, 0, 0, 60, 0, 0}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reports rep;
        Records r;
        runGrpprl(c.ver, c.bytes, r);
        // istd 7 shows the first sprm was applied before the damage. The truncated second istd
        // sprm never overwrites it.
        EXPECT_EQ(r.pap.istd, c.istd);
        // Exactly one warning means the loop stops at the first bad operand instead of reporting
        // every byte after it.
        EXPECT_EQ(rep.count("sprm 0x"), 1) << rep.text();
    }
}

// Where a grpprl ends: each sprm handed out with exactly its operand, a code
// that does not fit dropped quietly, an operand that does not fit dropped
// with one warning.
TEST(SprmGrpprl, IteratorEndConditions) {
    using Sprms = std::vector<std::pair<uint16_t, std::vector<uint8_t>>>;
    struct Case {
        const char* name;
        int ver;
        oz::SprmCodeWidth width;
        std::vector<uint8_t> bytes;
        Sprms want;
        bool warns;
    };
    using W = oz::SprmCodeWidth;
    // {0x03, 0x24} is sprmPJc. A lone trailing byte cannot form a two-byte code, so it is dropped
    // without a warning. In Word 6, a final 0 comes out as code 0 with an empty operand, not as a
    // fault. Under two-byte codes, Word 6 still gives sprmPBrcTop its two-byte operand.
    const Case cases[] = {
        {"zero-length grpprl", 7, W::Two, {}, {}, false},
        {"zero-length Word 6 grpprl", 5, W::One, {}, {}, false},
        {"odd last byte", 7, W::Two, {0x03, 0x24, 2, 0x00}, {{sprmPJc, {2}}}, false},
        {"operand that does not fit", 7, W::Two, {0x03, 0x24, 2, 0x00, 0x46, 7}, {{sprmPJc, {2}}}, true},
        {"code without any of its operand", 7, W::Two, {0x03, 0x24, 2, 0x35, 0x08}, {{sprmPJc, {2}}}, true},
        {"count byte that runs past", 7, W::Two, {0x15, 0xC6, 4, 0, 1}, {}, true},
        {"count byte missing", 7, W::Two, {0x15, 0xC6}, {}, true},
        {"Word 6 operand that does not fit", 5, W::One, {5, 2, 2, 7}, {{sprmPJc, {2}}}, true},
        {"Word 6 last byte of an unknown code", 5, W::One, {5, 2, 0}, {{sprmPJc, {2}}, {0, {}}}, false},
        {"Word 6 operand forms under two-byte codes", 5, W::Two, {0x24, 0x64, 0x8A, 0x01, 0x03, 0x24, 2},
         {{sprmPBrcTop, {0x8A, 0x01}}, {sprmPJc, {2}}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reports rep;
        Sprms got;
        oz::forEachSprm(c.ver, c.width, c.bytes, [&](uint16_t code, oz::ByteCursor& operand) {
            // Taking everything that remains makes want list exactly the bytes each sprm was
            // handed.
            auto bytes = operand.take(operand.remaining());
            got.emplace_back(code, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        });
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(rep.count("sprm 0x"), c.warns ? 1 : 0) << rep.text();
    }
}

TEST(SprmGrpprl, OperandPastTheEndOfAPage) {
    // A 512-byte disk page whose last grpprl holds a variable-length sprm
    // whose count reaches beyond the page: nothing past the page is read.
    std::vector<uint8_t> page(512, 0);
    const size_t at = 500;
    // The count byte sits at 502, so only the 9 bytes from 503 to 511 remain.
    page[at] = 0x3E;  // sprmPAnld, count 200, 9 bytes of it left on the page
    page[at + 1] = 0xC6;
    page[at + 2] = 200;
    // The span ends at the page end, so the cursor has nothing past byte 511 to read.
    std::span<const uint8_t> grpprl(page.data() + at, page.size() - at);
    Reports rep;
    Records r;
    runGrpprl(7, grpprl, r);
    // The warning names the code in lowercase hex.
    EXPECT_EQ(rep.count("sprm 0xc63e"), 1) << rep.text();
}

TEST(SprmGrpprl, Word6UnknownCodeTakesOnlyItsByte) {
    // 52 has no Word 97 code: the loop continues with the next byte.
    const std::vector<uint8_t> bytes = {52, 5, 2, 85, 1};  // unknown, jc 2, bold on
    Reports rep;
    Records r;
    runGrpprl(5, bytes, r);
    EXPECT_EQ(r.pap.jc, 2);
    EXPECT_EQ(r.chp.fBold, 1);
    // An unmapped old code is skipped in silence, unlike a damaged operand.
    EXPECT_EQ(rep.text(), "");
}
