// The sprms with handlers of their own: style permutations, tab changes,
// frames, old numbering, revision marks, huge paragraph grpprls, symbols,
// size and position, majority rules and outline numbering.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/chp.h"
#include "model/pap.h"
#include "model/records.h"
#include "model/sep.h"
#include "model/sprm.h"
#include "model/stylesheet.h"
#include "sprm_test_support.h"
#include "storage/support.h"
#include "support/bytes.h"

using namespace sprmtest;

namespace {

// One sprm application. setup prepares the records beforehand, advance is the byte count applyOne
// must return, and check inspects the records afterwards.
struct Case {
    const char* name;
    int ver;
    uint16_t code;
    std::vector<uint8_t> operand;
    std::function<void(Records&)> setup;
    size_t advance;
    std::function<void(const Records&)> check;
    const char* report;  // a diagnostic that must appear once, or nullptr for none
};

// rep is created before the sprm is applied, so its text can be checked afterwards. stsh is passed
// only for the style-relative rules.
void run(const Case& c, const STSH* stsh = nullptr) {
    SCOPED_TRACE(c.name);
    Reports rep;
    Records r;
    if (c.setup) c.setup(r);
    EXPECT_EQ(applyOne(c.ver, c.code, c.operand, r, stsh), c.advance);
    c.check(r);
    std::string text = rep.text();
    if (c.report)
        EXPECT_EQ(rep.count(c.report), 1) << text;
    else
        EXPECT_EQ(text, "");
}

// Writes the positions into rgdxaTab and sets itbdMac to their count; the caller must keep the
// count within the array.
void setTabs(PAP& pap, std::vector<int16_t> pos) {
    pap.itbdMac = static_cast<int16_t>(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) pap.rgdxaTab[i] = pos[i];
}

// Copies the first itbdMac positions, so the result reflects the count as the handler left it.
std::vector<int16_t> tabs(const PAP& pap) { return std::vector<int16_t>(pap.rgdxaTab, pap.rgdxaTab + pap.itbdMac); }

using oztest::cat;
using oztest::le16;

}  // namespace

// sprmPIncLvl with 0xFF (-1) moves a heading with istd 3 and lvl 2 to istd 2 and lvl 1, but leaves
// istd 0 body text unchanged. In sprmPPc the byte holds pcVert in bits 4–5 and pcHorz in bits 6–7,
// so 0x90 gives 1 and 2. In 0x30 the vertical value 3 leaves pcVert alone while pcHorz becomes 0.
TEST(ParagraphHandlers, StylesLevelsFramesAndRevisions) {
    // The operand is the length byte 12, two more bytes, then istdFirst 10, istdLast 12 and the
    // map 20, 21, 22. An istd above 10 and up to 12 becomes map[istd − 10], so 11 gives 21 and 12
    // gives 22, while 10 itself and 13 stay. The advance is 13: the length plus its own byte.
    const std::vector<uint8_t> permute = cat({{12, 0, 0}, le16({10, 12, 20, 21, 22})});
    auto istd = [](uint16_t v) { return [v](Records& r) { r.pap.istd = v; }; };
    auto wantIstd = [](uint16_t v) { return [v](const Records& r) { EXPECT_EQ(r.pap.istd, v); }; };
    // With length 6 there is no map, so 11 stays. When zero bytes stand where the map's last two
    // entries should be, 12 reads the third entry, 0.
    const Case cases[] = {
        {"permute inside", 7, sprmPIstdPermute, permute, istd(11), 13, wantIstd(21), nullptr},
        {"permute last", 7, sprmPIstdPermute, permute, istd(12), 13, wantIstd(22), nullptr},
        {"permute first stays", 7, sprmPIstdPermute, permute, istd(10), 13, wantIstd(10), nullptr},
        {"permute above stays", 7, sprmPIstdPermute, permute, istd(13), 13, wantIstd(13), nullptr},
        {"permute without table", 7, sprmPIstdPermute, cat({{6, 0, 0}, le16({10, 12})}), istd(11), 7, wantIstd(11), nullptr},
        {"permute table shorter than said", 7, sprmPIstdPermute, cat({{12, 0, 0}, le16({10, 12, 20}), {0, 0, 0, 0}}), istd(12), 13,
         wantIstd(0), nullptr},
        {"level down on a heading", 7, sprmPIncLvl, {0xFF},
         [](Records& r) { r.pap.istd = 3; r.pap.lvl = 2; }, 1,
         [](const Records& r) { EXPECT_EQ(r.pap.istd, 2); EXPECT_EQ(r.pap.lvl, 1); }, nullptr},
        {"level on body text", 7, sprmPIncLvl, {0xFF}, [](Records& r) { r.pap.lvl = 2; }, 1,
         [](const Records& r) { EXPECT_EQ(r.pap.istd, 0); EXPECT_EQ(r.pap.lvl, 2); }, nullptr},
        {"anchor keeps vertical", 7, sprmPPc, {0x30}, [](Records& r) { r.pap.pcVert = 2; r.pap.pcHorz = 1; }, 1,
         [](const Records& r) { EXPECT_EQ(r.pap.pcVert, 2); EXPECT_EQ(r.pap.pcHorz, 0); }, nullptr},
        {"anchor sets both", 7, sprmPPc, {0x90}, nullptr, 1,
         [](const Records& r) { EXPECT_EQ(r.pap.pcVert, 1); EXPECT_EQ(r.pap.pcHorz, 2); }, nullptr},
        {"frame text flow", 7, sprmPFrameTextFlow, {0x05, 0x00}, nullptr, 2,
         [](const Records& r) { EXPECT_EQ(r.pap.fVertical + 2 * r.pap.fBackward + 4 * r.pap.fRotateFont, 5); }, nullptr},
        {"property revision", 7, sprmPPropRMark, {7, 1, 0x05, 0x00, 0x0F, 0x2A, 0x36, 0x06}, nullptr, 8,
         [](const Records& r) {
             // The revision operand is the length byte 7, the flag, a 16-bit author index 5 and a
             // four-byte date. With a length of 3 nothing is set, and the diagnostic names the
             // sprm.
             EXPECT_EQ(r.pap.fPropRMark, 1);
             EXPECT_EQ(r.pap.ibstPropRMark, 5);
             EXPECT_EQ(r.pap.dttmPropRMark.yr, 99);
         }, nullptr},
        {"property revision cut short", 7, sprmPPropRMark, {3, 1, 0x05, 0x00}, nullptr, 4,
         [](const Records& r) { EXPECT_EQ(r.pap.fPropRMark, 0); }, "sprmPPropRMark"},
        {"numbering revision", 7, sprmPNumRM, cat({{128, 1, 0}, le16({7}), std::vector<uint8_t>(124, 0)}), nullptr, 129,
         [](const Records& r) { EXPECT_EQ(r.pap.numrm.fNumRM, 1); EXPECT_EQ(r.pap.numrm.ibstNumRM, 7); }, nullptr},
        {"numbering revision cut short", 7, sprmPNumRM, {10, 1, 0, 7, 0, 0, 0, 0, 0, 0, 0}, nullptr, 11,
         [](const Records& r) { EXPECT_EQ(r.pap.numrm.fNumRM, 0); }, "sprmPNumRM"},
        {"Word 6 numbering", 5, sprmPAnld, cat({{52, 1, 0, 2}, std::vector<uint8_t>(17, 0), {0x31, 0x2E}, std::vector<uint8_t>(30, 0)}),
         nullptr, 53,
         [](const Records& r) {
             // The Word 6 numbering operand is 52 bytes after its length byte: nfc 1 at its first
             // byte, cxchTextAfter 2 at its third, and the text from its 21st. A version 7 read of
             // the same size is rejected and reported.
             EXPECT_EQ(r.pap.anld.nfc, 1);
             EXPECT_EQ(r.pap.anld.cxchTextAfter, 2);
             EXPECT_EQ(r.pap.anld.rgxch[0], 0x31);
             EXPECT_EQ(r.pap.anld.rgxch[1], 0x2E);
         }, nullptr},
        {"Word 97 numbering in a Word 6-sized operand", 7, sprmPAnld, cat({{52, 1}, std::vector<uint8_t>(51, 0)}), nullptr, 53,
         [](const Records& r) { EXPECT_EQ(r.pap.anld.nfc, 0); }, "sprmPAnld"},
    };
    // In frame text flow, 0x0005 sets bit 0 (fVertical) and bit 2 (fRotateFont), so the checked
    // sum is 1 + 4 = 5. The numbering revision needs its full 128-byte record; 10 bytes leave
    // fNumRM clear.
    for (const auto& c : cases) run(c);
}

// The operand holds a length byte, a delete count and the deleted positions (sprmPChgTabs adds a
// tolerance for each), then an add count, the added positions and one descriptor byte each. The
// stops stay sorted without duplicates. Deleting 720 and adding 1080 turns {720, 1440} into {1080,
// 1440}, and adding 1440 again changes nothing.
TEST(ParagraphHandlers, TabChanges) {
    struct TabCase {
        const char* name;
        uint16_t code;
        std::vector<uint8_t> operand;
        std::vector<int16_t> before;
        std::vector<int16_t> after;
        size_t advance;
        const char* report;
    };
    // With tolerance 50, every stop from 950 to 1050 goes, leaving 949 and 1051. A length byte of
    // 225 does not give the operand size; the 12 bytes that follow are measured instead, so the
    // advance is 13. The last case starts from a count of -3 and still ends with the single stop
    // 30.
    const TabCase cases[] = {
        {"exact delete and add", sprmPChgTabsPapx, cat({{6, 1}, le16({720}), {1}, le16({1080}), {0x01}}), {720, 1440}, {1080, 1440}, 7,
         nullptr},
        {"add onto an existing stop", sprmPChgTabsPapx, cat({{4, 0, 1}, le16({1440}), {0x02}}), {720, 1440}, {720, 1440}, 5, nullptr},
        {"delete with tolerance", sprmPChgTabs,
         cat({{6, 1}, le16({1000, 50}), {0}}), {949, 950, 1000, 1050, 1051}, {949, 1051}, 7, nullptr},
        {"escape count", sprmPChgTabs, cat({{225, 1}, le16({5000, 0}), {2}, le16({100, 200}), {0x01, 0x0A}}), {300}, {100, 200, 300}, 13,
         nullptr},
        {"a count outside the table", sprmPChgTabsPapx, cat({{4, 0, 1}, le16({30}), {0}}), {}, {30}, 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reports rep;
        Records r;
        setTabs(r.pap, c.before);
        if (c.before.empty()) r.pap.itbdMac = -3;  // a count no table can have
        EXPECT_EQ(applyOne(7, c.code, c.operand, r), c.advance);
        EXPECT_EQ(tabs(r.pap), c.after);
        if (c.report) {
            EXPECT_EQ(rep.count(c.report), 1);
        }
    }
    {  // the added stops take their own descriptors
        Records r;
        applyOne(7, sprmPChgTabs, cat({{225, 0, 2}, le16({100, 200}), {0x01, 0x0A}}), r);
        // Descriptor 0x01 gives jc 1 and tlc 0, and 0x0A gives jc 2 and tlc 1: jc sits in the low
        // three bits and tlc in the next three, as in TBD.
        EXPECT_EQ(r.pap.rgtbd[0].jc, 1);
        EXPECT_EQ(r.pap.rgtbd[0].tlc, 0);
        EXPECT_EQ(r.pap.rgtbd[1].jc, 2);
        EXPECT_EQ(r.pap.rgtbd[1].tlc, 1);
        // Measuring alone reports the count the escape stands for.
        std::vector<uint8_t> op = cat({{225, 1}, le16({5000, 0}), {2}, le16({100, 200}), {0x01, 0x0A}});
        oz::ByteCursor cur(op);
        // Called without a PAP, the handler only measures and returns 12, the operand after the
        // length byte; ozEatSprm counts that byte too.
        EXPECT_EQ(ozApplysprmPChgTabs(nullptr, cur), 12);
        oz::ByteCursor eat(op);
        EXPECT_EQ(ozEatSprm(sprmPChgTabs, eat), 13);
    }
    {  // a table already near its 64 stops keeps 64
        // 60 stops at 100..6000 plus ten new ones at 50, 150, …, 950 would make 70. So six are
        // dropped and reported, the count stays at 64, and the lowest stop, 50, comes first.
        Reports rep;
        Records r;
        std::vector<int16_t> many;
        for (int i = 0; i < 60; ++i) many.push_back(static_cast<int16_t>(100 * (i + 1)));
        setTabs(r.pap, many);
        std::vector<uint8_t> op = {0, 0, 10};
        for (int i = 0; i < 10; ++i) {
            auto b = le16({50 + 100 * i});
            op.insert(op.end(), b.begin(), b.end());
        }
        op.insert(op.end(), 10, 0x00);
        // The length byte is filled in once the operand is complete: 3 + 20 + 10 = 33 bytes, so
        // 32.
        op[0] = static_cast<uint8_t>(op.size() - 1);
        applyOne(7, sprmPChgTabsPapx, op, r);
        EXPECT_EQ(r.pap.itbdMac, 64);
        EXPECT_EQ(r.pap.rgdxaTab[0], 50);
        EXPECT_EQ(rep.count("tab stops: 6 beyond the 64"), 1) << rep.text();
    }
}

// The four-byte operand is an offset into the data stream, where a 16-bit length and that many
// grpprl bytes are read and applied to the PAP. In every case the cursor advances exactly 4. Here
// the grpprl holds 0x2403 with jc 2 and 0x840F with dxaLeft 0x0140.
TEST(ParagraphHandlers, HugeGrpprlFromTheDataStream) {
    // Data stream: 4 bytes of padding, then at 4 a grpprl of 6 bytes:
    // jc 2, then dxaLeft 0x0140.
    const std::vector<uint8_t> data = cat({{0xAA, 0xBB, 0xCC, 0xDD}, le16({7}), {0x03, 0x24, 0x02}, {0x0F, 0x84, 0x40, 0x01}});
    // A grpprl at 4 that sets jc 1 and then names itself again.
    const std::vector<uint8_t> selfRef = {0, 0, 0, 0, 9, 0, 0x03, 0x24, 0x01, 0x46, 0x66, 4, 0, 0, 0};
    struct HugeCase {
        const char* name;
        std::vector<uint8_t> stream;  // empty: no data stream
        uint32_t offset;
        int jc;
        int32_t dxaLeft;
        const char* report;
    };
    // With the stream two bytes short, jc is still applied but dxaLeft is not. The self-referring
    // grpprl applies jc 1 and then meets a reference back to offset 4, which is reported and not
    // followed.
    const HugeCase cases[] = {
        {"applied", data, 4, 2, 0x140, nullptr},
        {"no data stream", {}, 4, 0, 0, "No data stream!!\n"},
        {"offset past the end", data, 400, 0, 0, "Couldn't seek data stream!!\n"},
        {"length 0", {0, 0, 0, 0, 0, 0}, 4, 0, 0, "sprmPHugePapx len is 0, seems unlikely\n"},
        {"length past the end", std::vector<uint8_t>(data.begin(), data.end() - 2), 4, 2, 0, "sprmPHugePapx: 7 bytes announced"},
        {"pointing at itself", selfRef, 4, 1, 0, "not followed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        oz::DocumentStorage storage;
        ozStream* s = nullptr;
        // A case with an empty stream leaves s null, which is the "no data stream" case.
        if (!c.stream.empty()) {
            ASSERT_EQ(oz::streamMemoryCreate(storage, &s, c.stream), 0);
        }
        Reports rep;
        PAP pap;
        ozInitPAP(&pap);
        // Only the low two bytes of the offset are set; the upper two are zero.
        std::vector<uint8_t> op = {static_cast<uint8_t>(c.offset), static_cast<uint8_t>(c.offset >> 8), 0, 0};
        oz::ByteCursor cur(op);
        ozApplySprmFromBucket(7, sprmPHugePapx2, &pap, nullptr, nullptr, nullptr, cur, s);
        EXPECT_EQ(cur.pos(), 4u);
        EXPECT_EQ(pap.jc, c.jc);
        EXPECT_EQ(pap.dxaLeft, c.dxaLeft);
        if (c.report) EXPECT_EQ(rep.count(c.report), 1) << rep.text();
        else EXPECT_EQ(rep.text(), "");
        if (s) ozStream_close(s);
    }
}

// A Word 6 symbol is a length byte, a 16-bit font and one character byte, which becomes 0xF0B7
// with 0xF0 as its high byte. A Word 97 symbol is a 16-bit font and a 16-bit character. Both forms
// set fSpec.
TEST(CharacterHandlers, SymbolsSizesAndRevisions) {
    auto hps = [](uint16_t v) { return [v](Records& r) { r.chp.hps = v; }; };
    auto wantHps = [](uint16_t v) { return [v](const Records& r) { EXPECT_EQ(r.chp.hps, v); }; };
    const char* sizePos = "This document has an unsupported sprm (sprmCSizePos), please mail ";
    // In the character permutation the first istd is 20, the last is 22 and the map holds 30, 31.
    // So istd 21 maps to 31, while 22 has no third entry and stays. sprmCDefault clears bold,
    // underline and colour but keeps size 28. sprmCHpsInc1 adds a signed 16-bit delta within
    // bounds: 20 − 30 floors at 8, and 20 + 32767 stops at 32766.
    const Case cases[] = {
        {"Word 6 symbol", 5, sprmCSymbol, {3, 0x05, 0x00, 0xB7}, nullptr, 4,
         [](const Records& r) { EXPECT_EQ(r.chp.ftcSym, 5); EXPECT_EQ(r.chp.xchSym, 0xF0B7); EXPECT_EQ(r.chp.fSpec, 1); }, nullptr},
        {"Word 97 symbol", 7, sprmCSymbol, {0x05, 0x00, 0xB7, 0xF0}, nullptr, 4,
         [](const Records& r) { EXPECT_EQ(r.chp.ftcSym, 5); EXPECT_EQ(r.chp.xchSym, 0xF0B7); EXPECT_EQ(r.chp.fSpec, 1); }, nullptr},
        {"character set", 7, sprmCChs, {0x01, 0xE4, 0x04}, nullptr, 3,
         [](const Records& r) { EXPECT_EQ(r.chp.fChsDiff, 1); }, nullptr},
        {"character style permutation", 7, sprmCIstdPermute, cat({{10, 0, 0}, le16({20, 22, 30, 31})}),
         [](Records& r) { r.chp.istd = 22; }, 11, [](const Records& r) { EXPECT_EQ(r.chp.istd, 22); }, nullptr},
        {"character style permutation inside", 7, sprmCIstdPermute, cat({{10, 0, 0}, le16({20, 22, 30, 31})}),
         [](Records& r) { r.chp.istd = 21; }, 11, [](const Records& r) { EXPECT_EQ(r.chp.istd, 31); }, nullptr},
        {"defaults", 7, sprmCDefault, {0},
         [](Records& r) { r.chp.fBold = 1; r.chp.kul = 1; r.chp.ico = 6; r.chp.hps = 28; }, 1,
         [](const Records& r) {
             EXPECT_EQ(r.chp.fBold, 0);
             EXPECT_EQ(r.chp.kul, 0);
             EXPECT_EQ(r.chp.ico, 0);
             EXPECT_EQ(r.chp.hps, 28);
         }, nullptr},
        {"size increment floors at 8", 7, sprmCHpsInc1, cat({{2}, le16({-30})}), hps(20), 3, wantHps(8), nullptr},
        {"size increment", 7, sprmCHpsInc1, cat({{2}, le16({4})}), hps(20), 3, wantHps(24), nullptr},
        {"size increment caps", 7, sprmCHpsInc1, cat({{2}, le16({32767})}), hps(20), 3, wantHps(32766), nullptr},
        {"size and position unchanged", 7, sprmCSizePos, {0, 0, 0x80}, hps(20), 3,
         [](const Records& r) { EXPECT_EQ(r.chp.hps, 20); EXPECT_EQ(r.chp.hpsPos, 0); }, sizePos},
        {"size and position", 7, sprmCSizePos, {24, 0, 1}, hps(20), 3,
         [](const Records& r) { EXPECT_EQ(r.chp.hps, 24); EXPECT_EQ(r.chp.hpsPos, 1); }, sizePos},
        {"position adjustment", 7, sprmCHpsPosAdj, {3}, nullptr, 1, [](const Records& r) { EXPECT_EQ(r.chp.hpsPos, 1); },
         "This document has an partially unsupported sprm (sprmCHpsPosAdj), please mail "},
        {"size increment unsupported", 7, sprmCHpsInc, {3}, hps(20), 1, wantHps(20),
         "This document has an unsupported sprm (sprmCHpsInc), please mail"},
        {"property revision", 7, sprmCPropRMark, {7, 1, 0x02, 0x00, 0x0F, 0x2A, 0x36, 0x06}, nullptr, 8,
         [](const Records& r) { EXPECT_EQ(r.chp.fPropRMark, 1); EXPECT_EQ(r.chp.ibstPropRMark, 2); EXPECT_EQ(r.chp.dttmPropRMark.hr, 8); },
         nullptr},
        {"field result revision", 7, sprmCDispFldRMark, cat({{39, 1, 3, 0, 0x0F, 0x2A, 0x36, 0x06}, le16({'a', 'b'}), std::vector<uint8_t>(28, 0)}),
         nullptr, 40,
         [](const Records& r) {
             // The field revision operand is 39 bytes: the flag, a 16-bit author index 3, a
             // four-byte date, then 32 bytes of 16-bit characters starting 'a', 'b'. A length of 3
             // leaves the flag clear and reports the sprm.
             EXPECT_EQ(r.chp.fDispFldRMark, 1);
             EXPECT_EQ(r.chp.ibstDispFldRMark, 3);
             EXPECT_EQ(r.chp.xstDispFldRMark[0], 'a');
             EXPECT_EQ(r.chp.xstDispFldRMark[1], 'b');
         }, nullptr},
        {"field result revision cut short", 7, sprmCDispFldRMark, {3, 1, 3, 0}, nullptr, 4,
         [](const Records& r) { EXPECT_EQ(r.chp.fDispFldRMark, 0); }, "sprmCDispFldRMark"},
    };
    // sprmCSizePos is reported as unsupported even when it applies: size 0 keeps hps 20, while 24
    // with position byte 1 sets both fields. sprmCHpsPosAdj 3 gives hpsPos 1 with a
    // partial-support note, and sprmCHpsInc leaves the size unchanged.
    for (const auto& c : cases) run(c);
}

TEST(CharacterHandlers, StyleRelativeRules) {
    CHP normal, italic;
    ozInitCHP(&normal);
    ozInitCHP(&italic);
    italic.fItalic = 1;
    // The style sheet holds istd 0 with default properties and istd 1 italic. sprmCPlain on a run
    // of istd 1 takes that style's properties, so italic is on and bold off, yet fSpec is kept.
    const STSH stsh = paragraphStyles({normal, italic});
    const Case cases[] = {
        {"plain keeps the special flag", 7, sprmCPlain, {0},
         [](Records& r) { r.chp.istd = 1; r.chp.fSpec = 1; r.chp.fBold = 1; }, 1,
         [](const Records& r) { EXPECT_EQ(r.chp.fItalic, 1); EXPECT_EQ(r.chp.fBold, 0); EXPECT_EQ(r.chp.fSpec, 1); }, nullptr},
        // The embedded grpprl sets bold and size 30: a run that is bold takes
        // the style's (not bold), a run of size 24 keeps it.
        {"majority", 7, sprmCMajority, {7, 0x35, 0x08, 0x01, 0x43, 0x4A, 30, 0},
         [](Records& r) { r.chp.istd = 0; r.chp.fBold = 1; r.chp.hps = 24; }, 8,
         [](const Records& r) { EXPECT_EQ(r.chp.fBold, 0); EXPECT_EQ(r.chp.hps, 24); }, nullptr},
        {"Word 6 majority uses one-byte codes", 5, sprmCMajority50, {2, 85, 1},
         [](Records& r) { r.chp.istd = 0; r.chp.fBold = 1; }, 3,
         [](const Records& r) { EXPECT_EQ(r.chp.fBold, 0); }, nullptr},
        {"Word 97 majority50 leaves the outline", 7, sprmCMajority50, {3, 0x38, 0x08, 0x01},
         [](Records& r) { r.chp.istd = 0; r.chp.fOutline = 1; }, 4,
         [](const Records& r) { EXPECT_EQ(r.chp.fOutline, 1); }, nullptr},
    };
    // Under version 5, sprmCMajority50 reads 85 as a one-byte code whose operand 1 matches the
    // bold run, so bold reverts. Under version 7 the same sprm leaves fOutline set.
    for (const auto& c : cases) run(c, &stsh);
}

// The OLST operand is 212 bytes (cbOLST) after its length byte: byte 0 is level 1's nfc and byte
// 148 the first text character. A length of 220 still applies the record but reports the mismatch.
// 100 bytes are too few, so nothing is applied and the sprm is reported.
TEST(SectionHandlers, OutlineNumberingAndRevisions) {
    std::vector<uint8_t> olst(cbOLST, 0);
    olst[0] = 3;
    olst[148] = 'A';
    const Case cases[] = {
        {"outline numbering", 7, sprmSOlstAnm, cat({{212}, olst}), nullptr, 213,
         [](const Records& r) { EXPECT_EQ(r.sep.olstAnm.rganlv[0].nfc, 3); EXPECT_EQ(r.sep.olstAnm.rgxch[0], 'A'); }, nullptr},
        {"outline numbering with an odd count", 7, sprmSOlstAnm, cat({{220}, olst, std::vector<uint8_t>(8, 0)}), nullptr, 221,
         [](const Records& r) { EXPECT_EQ(r.sep.olstAnm.rganlv[0].nfc, 3); }, "OLST len is different from expected\n"},
        {"outline numbering cut short", 7, sprmSOlstAnm, cat({{100}, std::vector<uint8_t>(olst.begin(), olst.begin() + 100)}),
         nullptr, 101, [](const Records& r) { EXPECT_EQ(r.sep.olstAnm.rganlv[0].nfc, 0); }, "sprmSOlstAnm"},
        {"property revision", 7, sprmSPropRMark, {7, 1, 0x04, 0x00, 0x0F, 0x2A, 0x36, 0x06}, nullptr, 8,
         [](const Records& r) { EXPECT_EQ(r.sep.fPropRMark, 1); EXPECT_EQ(r.sep.ibstPropRMark, 4); }, nullptr},
    };
    for (const auto& c : cases) run(c);
}
