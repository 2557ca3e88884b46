// Table row and cell records, borders, shading and the small paragraph
// records, read from their Word 97 and Word 6 forms.
#include <gtest/gtest.h>

#include <vector>

#include "model/records.h"
#include "model/sep.h"
#include "storage/generic.h"

// Each case reads one border record in the form its version selects (7 for Word 97, 5 for Word 6).
// It checks both the size returned and how far the cursor moved. When the record is cut short, the
// cursor stops at the end of the bytes, but the size returned is still that of the full form.
TEST(BorderRecords, ReadBothForms) {
    struct Case {
        const char* name;
        int ver;
        std::vector<uint8_t> bytes;
        size_t taken;
        int width, type, ico, space, shadow, frame;
    };
    // The expectations put width and type in the first two Word 97 bytes and colour in the third.
    // The fourth byte holds space in its low five bits, then shadow and frame, so 0x65 gives space
    // 5, shadow 1 and frame 1. The Word 6 cases fit a 16-bit word: width in three bits, type in
    // two, shadow, colour in five and space in five. So 0x018A gives width 2, type 1, shadow 0,
    // colour 6 and space 0. A trailing 0xAA is left unread, and fields whose bytes are missing
    // come out 0.
    const Case cases[] = {
        {"Word 97", 7, {0x08, 0x03, 0x06, 0x65, 0xAA}, 4, 8, 3, 6, 5, 1, 1},
        {"Word 97, spare bit only", 7, {0, 0, 0, 0x80}, 4, 0, 0, 0, 0, 0, 0},
        {"Word 6, all bits", 5, {0xFF, 0xFF, 0xAA}, 2, 7, 3, 31, 31, 1, 0},
        {"Word 6, line width 2 colour 6", 5, {0x8A, 0x01}, 2, 2, 1, 6, 0, 0, 0},
        {"Word 97, cut short", 7, {0x08, 0x03}, 4, 8, 3, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BRC b;
        oz::ByteCursor cur(c.bytes);
        EXPECT_EQ(ozGetBRCFromBucket(c.ver, b, cur), c.taken);
        EXPECT_EQ(cur.pos(), std::min(c.taken, c.bytes.size()));
        EXPECT_EQ(b.dptLineWidth, c.width);
        EXPECT_EQ(b.brcType, c.type);
        EXPECT_EQ(b.ico, c.ico);
        EXPECT_EQ(b.dptSpace, c.space);
        EXPECT_EQ(b.fShadow, c.shadow);
        EXPECT_EQ(b.fFrame, c.frame);
    }
    // The Word 6 form has no frame bit: what the border had stays.
    BRC keep;
    // The preset frame bit survives a Word 6 read, and only the line width, 1, comes from the word
    // 0x0001.
    keep.fFrame = 1;
    std::vector<uint8_t> six = {0x01, 0x00};
    oz::ByteCursor cur(six);
    ozGetBRCFromBucket(5, keep, cur);
    EXPECT_EQ(keep.fFrame, 1);
    EXPECT_EQ(keep.dptLineWidth, 1);
}

TEST(BorderRecords, EqualityCoversEveryBit) {
    // Two otherwise default borders with the same type compare equal, and flipping the frame bit
    // alone or the spare bit alone makes them differ.
    BRC a, b;
    a.brcType = b.brcType = 3;
    EXPECT_TRUE(ozEqualBRC(a, b));
    b.fFrame = 1;
    EXPECT_FALSE(ozEqualBRC(a, b));
    b.fFrame = 0;
    b.fSpare = 1;
    EXPECT_FALSE(ozEqualBRC(a, b));
}

TEST(BorderRecords, OldBordersConvert) {
    struct Case { uint16_t brc10; int type, space, shadow; };
    const Case cases[] = {
        {0x0000, 0, 0, 0},  // nothing
        {0x0040, 1, 0, 0},  // line 1
        {0x0049, 3, 0, 0},  // line 1, space 1, line 1: double
        {0x0041, 0, 0, 0},  // line 1 and a second line without space
        {0x0080, 2, 0, 0},  // line 2
        {0x0100, 3, 0, 0},  // line 4
        {0x0180, 6, 0, 0},  // line 6
        {0x01C0, 5, 0, 0},  // line 7
        {0x00C0, 0, 0, 0},  // line 3: no such kind
        {0x0088, 0, 0, 0},  // line 2 with space
        {0x7E40, 1, 31, 1}, // space 31 and the shadow survive
        {0xFFFF, 0, 31, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brc10);
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(c.brc10 & 0xFF), static_cast<uint8_t>(c.brc10 >> 8)};
        oz::ByteCursor cur(bytes);
        BRC10 old;
        EXPECT_EQ(ozGetBRC10FromBucket(old, cur), 2u);
        BRC b;
        // The border is seeded with width 9, colour 4 and frame 1. This shows that conversion
        // clears all three in every case, while type, space and shadow come from the old record.
        b.dptLineWidth = 9;
        b.ico = 4;
        b.fFrame = 1;
        ozConvertBRC10ToBRC(b, old);
        EXPECT_EQ(b.brcType, c.type);
        EXPECT_EQ(b.dptSpace, c.space);
        EXPECT_EQ(b.fShadow, c.shadow);
        EXPECT_EQ(b.dptLineWidth, 0);
        EXPECT_EQ(b.ico, 0);
        EXPECT_EQ(b.fFrame, 0);
    }
}

// The Word 97 cell is 20 bytes: two flag bytes, then the 16-bit wUnused (0x34, 0x12 gives 0x1234),
// then four 4-byte borders in top, left, bottom, right order. The trailing 0xEE is not taken.
TEST(CellRecords, ReadBothForms) {
    // Word 97: flags (merged, vertical restart, bottom alignment), wUnused, four borders.
    std::vector<uint8_t> w97 = {0x42, 0x01, 0x34, 0x12, 1, 1, 0, 0, 2, 2, 0, 0, 3, 3, 0, 0, 4, 4, 0, 0, 0xEE};
    TC tc;
    oz::ByteCursor cur(w97);
    EXPECT_EQ(ozGetTCFromBucket(7, tc, cur), 20u);
    EXPECT_EQ(cur.pos(), 20u);
    EXPECT_EQ(tc.fMerged, 1);
    EXPECT_EQ(tc.fVertRestart, 1);
    EXPECT_EQ(tc.vertAlign, 2);
    EXPECT_EQ(tc.wUnused, 0x1234);
    EXPECT_EQ(tc.brcTop.dptLineWidth, 1);
    EXPECT_EQ(tc.brcLeft.brcType, 2);
    EXPECT_EQ(tc.brcBottom.dptLineWidth, 3);
    EXPECT_EQ(tc.brcRight.brcType, 4);

    // Word 6: flags, then four old borders; wUnused is cleared.
    std::vector<uint8_t> w6 = {0x01, 0x00, 0x40, 0x00, 0x49, 0x00, 0x00, 0x01, 0x80, 0x01, 0xEE};
    // The Word 6 cell is 10 bytes: a 16-bit flag word whose bit 0 gives fFirstMerged, then four
    // old two-byte borders converted as in OldBordersConvert. So 0x0040, 0x0049, 0x0100 and 0x0180
    // become types 1, 3, 3 and 6. The preset wUnused of 7 is cleared, since this form has no such
    // field.
    TC six;
    six.wUnused = 7;
    oz::ByteCursor c6(w6);
    EXPECT_EQ(ozGetTCFromBucket(5, six, c6), 10u);
    EXPECT_EQ(c6.pos(), 10u);
    EXPECT_EQ(six.fFirstMerged, 1);
    EXPECT_EQ(six.wUnused, 0);
    EXPECT_EQ(six.brcTop.brcType, 1);
    EXPECT_EQ(six.brcLeft.brcType, 3);
    EXPECT_EQ(six.brcBottom.brcType, 3);
    EXPECT_EQ(six.brcRight.brcType, 6);

    TC copy;
    // Copying a cell carries its borders and its wUnused along.
    ozCopyTC(copy, tc);
    EXPECT_TRUE(ozEqualBRC(copy.brcRight, tc.brcRight));
    EXPECT_EQ(copy.wUnused, 0x1234);
}

// ozInitTAP resets every field it is checked for, including a jc set before the call and entries
// deep in the cell and shading arrays. ozCopyTAP then carries over the count and the cell array of
// a row changed after its init.
TEST(RowRecords, DefaultRowStaysDefault) {
    TAP a;
    ozInitTAP(a);
    a.itcMac = 3;
    a.rgtc[5].brcTop.ico = 2;
    a.rgshd[1].ipat = 4;
    TAP b;
    b.jc = 9;
    ozInitTAP(b);
    EXPECT_EQ(b.itcMac, 0);
    EXPECT_EQ(b.jc, 0);
    EXPECT_EQ(b.rgtc[5].brcTop.ico, 0);
    EXPECT_EQ(b.rgshd[1].ipat, 0);
    TAP c;
    ozCopyTAP(c, a);
    EXPECT_EQ(c.itcMac, 3);
    EXPECT_EQ(c.rgtc[5].brcTop.ico, 2);
}

TEST(SmallRecords, ReadTheirFields) {
    {
        // The 16-bit word 0x2C41 splits into foreground colour in the low five bits (1),
        // background in the next five (2) and pattern in the top six (11).
        std::vector<uint8_t> bytes = {0x41, 0x2C};
        oz::ByteCursor cur(bytes);
        SHD s;
        ozGetSHDFromBucket(s, cur);
        EXPECT_EQ(s.icoFore, 1);
        EXPECT_EQ(s.icoBack, 2);
        EXPECT_EQ(s.ipat, 11);
        EXPECT_EQ(cur.pos(), 2u);
    }
    {
        // The first two bytes form the signed itl, so 0xFFFE reads as -2, and the nine flags each
        // come out 1.
        std::vector<uint8_t> bytes = {0xFE, 0xFF, 0xFF, 0xFF};  // itl -2, every flag (bits above 8 dropped)
        oz::ByteCursor cur(bytes);
        TLP t;
        ozGetTLPFromBucket(t, cur);
        EXPECT_EQ(t.itl, -2);
        EXPECT_EQ(t.fBorders + t.fShading + t.fFont + t.fColor + t.fBestFit + t.fHdrRows + t.fLastRow + t.fHdrCols +
                      t.fLastCol,
                  9);
    }
    {
        // 0x23 gives fdct from the low three bits (3) and count from the bits above them (4).
        std::vector<uint8_t> bytes = {0x23, 0x00};
        oz::ByteCursor cur(bytes);
        DCS d;
        ozGetDCSFromBucket(d, cur);
        EXPECT_EQ(d.fdct, 3);
        EXPECT_EQ(d.count, 4);
    }
    {
        // dyaLine is the signed 16-bit value 0xFF10, which is -240; the zero second word gives
        // fMultLinespace 0.
        std::vector<uint8_t> bytes = {0x10, 0xFF, 0x00, 0x00};
        oz::ByteCursor cur(bytes);
        LSPD l;
        ozGetLSPDFromBucket(l, cur);
        EXPECT_EQ(l.dyaLine, -240);
        EXPECT_EQ(l.fMultLinespace, 0);
    }
    {
        // 0xD3 splits into jc in the low three bits (3), tlc in the next three (2) and reserved in
        // the top two (3). The read leaves the cursor where it was.
        std::vector<uint8_t> bytes = {0xD3};
        oz::ByteCursor cur(bytes);
        TBD t;
        ozGetTBDFromBucket(t, cur);
        EXPECT_EQ(t.jc, 3);
        EXPECT_EQ(t.tlc, 2);
        EXPECT_EQ(t.reserved, 3);
        EXPECT_EQ(cur.pos(), 0u);
    }
}

TEST(ParagraphHeight, ReadsEveryForm) {
    // The Word 97 form is 12 bytes. First comes a 16-bit flag word with clMac in its high byte:
    // 0x0305 gives fSpare 1, fUnk 0, fDiffLines 1 and clMac 3. Then dxaCol and dymLine follow as
    // 32-bit values, 16 and -1.
    std::vector<uint8_t> w97 = {0x05, 0x03, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    {
        oz::ByteCursor cur(w97);
        PHE p;
        ozGetPHE(p, 0, cur);
        EXPECT_EQ(cur.pos(), 12u);
        EXPECT_EQ(p.fSpare, 1);
        EXPECT_EQ(p.fUnk, 0);
        EXPECT_EQ(p.fDiffLines, 1);
        EXPECT_EQ(p.clMac, 3);
        EXPECT_EQ(p.dxaCol, 16);
        EXPECT_EQ(p.dymLine, -1);
    }
    {
        // With the second argument 1, the same first word also reads as dcpTtpNext, the word
        // shifted right by two (0x305 >> 2 = 193). ozCopyPHE with the same flag keeps that word
        // and the table height.
        oz::ByteCursor cur(w97);
        PHE p;
        ozGetPHE(p, 1, cur);
        EXPECT_EQ(p.fSpare, 1);
        EXPECT_EQ(p.dcpTtpNext(), 0x305u >> 2);
        PHE q;
        ozCopyPHE(q, p, 1);
        EXPECT_EQ(q.firstWord(), p.firstWord());
        EXPECT_EQ(q.dymTableHeight(), p.dymTableHeight());
    }
    {
        // The Word 6 form is 6 bytes with 16-bit dxaCol and dymLine, and fUnk sits in bit 1 of the
        // first byte. The same 0xFFFF reads as -1 in dxaCol but as 65535 in dymLine.
        std::vector<uint8_t> w6 = {0x02, 0x04, 0xFF, 0xFF, 0xFF, 0xFF};
        oz::ByteCursor cur(w6);
        PHE p;
        ozGetPHE6(p, cur);
        EXPECT_EQ(cur.pos(), 6u);
        EXPECT_EQ(p.fUnk, 1);
        EXPECT_EQ(p.clMac, 4);
        EXPECT_EQ(p.dxaCol, -1);
        EXPECT_EQ(p.dymLine, 65535);
    }
}

// The read takes exactly cbNUMRM bytes. The four PNBR bytes at offset 28 combine little-endian
// into 0x12345678.
TEST(NumberingRevision, ReadsTheWholeRecord) {
    std::vector<uint8_t> b(cbNUMRM, 0);
    b[0] = 1;                            // fNumRM
    b[2] = 0x05;                         // ibstNumRM
    b[4] = 0x0F; b[5] = 0x2A;            // date: 08:15 on the 5th
    b[6] = 0x36; b[7] = 0x06;            // June 1999
    b[8] = 3;                            // rgbxchNums[0]
    b[17] = 4;                           // rgnfc[0]
    b[28] = 0x78; b[29] = 0x56; b[30] = 0x34; b[31] = 0x12;  // PNBR[0]
    b[126] = 0x41;                       // xst[31]
    oz::ByteCursor cur(b);
    NUMRM n;
    ozGetNUMRMFromBucket(n, cur);
    EXPECT_EQ(cur.pos(), cbNUMRM);
    EXPECT_EQ(n.fNumRM, 1);
    EXPECT_EQ(n.ibstNumRM, 5);
    EXPECT_EQ(n.dttmNumRM.hr, 8);
    EXPECT_EQ(n.dttmNumRM.mon, 6);
    EXPECT_EQ(n.rgbxchNums[0], 3);
    EXPECT_EQ(n.rgnfc[0], 4);
    EXPECT_EQ(n.PNBR[0], 0x12345678);
    EXPECT_EQ(n.xst[31], 0x41);
}

namespace {

// The first 20 bytes of a numbering: decimal, one character before, up to 2
// after, hanging and bold set, underline 1 colour 6, font 3, size 24, start 1.
std::vector<uint8_t> anldHead(uint8_t ico) {
    // Byte 5 packs the underline kind in its low three bits and the colour from bit 3 up, so ico 6
    // gives 0x31. Bytes 8–9 hold the size 24, and bytes 12–13 hold the indent 0x0168, which is
    // 360.
    return {0x01, 0x00, 0x02, 0x18, 0x08, static_cast<uint8_t>(0x01 | ico << 3), 0x03, 0x00, 0x18, 0x00,
            0x01, 0x00, 0x68, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
}

// The Word 97 text is 32 characters of 16 bits each ('1', then '.'), so the record is 20 + 64 = 84
// bytes.
std::vector<uint8_t> anld97(uint8_t ico) {
    auto v = anldHead(ico);
    std::vector<uint8_t> text(64, 0);
    text[0] = 0x31;
    text[2] = 0x2E;
    v.insert(v.end(), text.begin(), text.end());
    return v;
}

// The Word 6 text is 32 single-byte characters, so the record is 20 + 32 = 52 bytes.
std::vector<uint8_t> anld6(uint8_t ico) {
    auto v = anldHead(ico);
    std::vector<uint8_t> text(32, 0);
    text[0] = 0x31;
    text[1] = 0x2E;
    v.insert(v.end(), text.begin(), text.end());
    return v;
}

}  // namespace

// Both forms read to the same fields, so their checksums agree. The checksum equals the CRC-32 of
// the 84-byte Word 97 image, and colour 5 in place of 6 changes it.
TEST(AutoNumbering, BothFormsGiveOneChecksum) {
    auto bytes97 = anld97(6);
    auto bytes6 = anld6(6);
    ANLD a97, a6;
    oz::ByteCursor c97(bytes97), c6(bytes6);
    EXPECT_EQ(ozGetANLD_FromBucket(7, a97, c97), 84u);
    EXPECT_EQ(ozGetANLD_FromBucket(5, a6, c6), 52u);
    EXPECT_EQ(c97.pos(), 84u);
    EXPECT_EQ(c6.pos(), 52u);
    EXPECT_EQ(a6.rgxch[0], 0x31);
    EXPECT_EQ(a6.rgxch[1], 0x2E);
    EXPECT_EQ(a6.rgxch[2], 0);
    EXPECT_EQ(a6.fHang, 1);
    EXPECT_EQ(a6.fSetBold, 1);
    EXPECT_EQ(a6.fBold, 1);
    EXPECT_EQ(a6.kul, 1);
    EXPECT_EQ(a6.ico, 6);
    EXPECT_EQ(a6.hps, 24);
    EXPECT_EQ(a6.dxaIndent, 360);
    EXPECT_EQ(a6.fNumber1, 1);
    // The image is the Word 97 operand, byte for byte.
    auto img = oz::imageANLD(a97);
    EXPECT_EQ(std::vector<uint8_t>(img.begin(), img.end()), bytes97);
    EXPECT_EQ(ozCheckSumANLD(a6), ozCheckSumANLD(a97));
    EXPECT_EQ(ozCheckSumANLD(a97), CalcCRC32(bytes97.data(), bytes97.size(), 0, 0));

    auto other = anld6(5);
    ANLD b6;
    oz::ByteCursor cb(other);
    ozGetANLD_FromBucket(5, b6, cb);
    EXPECT_NE(ozCheckSumANLD(b6), ozCheckSumANLD(a6));
}

// Level records of 16 bytes each fill the first 144 bytes, so level 2 starts at 16 and fRestartHdr
// sits at 144; the text starts at 148. Word 97 reads 32 little-endian 16-bit characters from bytes
// 148–211 and leaves the preset rgxch[40]. Word 6 reads 64 single bytes instead, and both forms
// stop at cbOLST.
TEST(OutlineNumbering, ReadsBothForms) {
    std::vector<uint8_t> bytes(cbOLST, 0);
    bytes[16] = 4;          // level 2's nfc
    // 0x32 puts kul 2 in the low three bits and ico 6 above them, the same packing as byte 5 of
    // the numbering head.
    bytes[16 + 5] = 0x32;   // its kul 2, ico 6
    bytes[144] = 1;         // fRestartHdr
    for (size_t i = 148; i < cbOLST; ++i) bytes[i] = static_cast<uint8_t>(i);
    {
        OLST o;
        o.rgxch[40] = 0x77;
        oz::ByteCursor cur(bytes);
        ozGetOLSTFromBucket(7, o, cur);
        EXPECT_EQ(cur.pos(), cbOLST);
        EXPECT_EQ(o.rganlv[1].nfc, 4);
        EXPECT_EQ(o.rganlv[1].kul, 2);
        EXPECT_EQ(o.rganlv[1].ico, 6);
        EXPECT_EQ(o.fRestartHdr, 1);
        EXPECT_EQ(o.rgxch[0], 148 | 149 << 8);
        EXPECT_EQ(o.rgxch[31], 210 | 211 << 8);
        EXPECT_EQ(o.rgxch[40], 0x77);  // Word 97 stores 32 characters only
    }
    {
        OLST o;
        oz::ByteCursor cur(bytes);
        ozGetOLSTFromBucket(5, o, cur);
        EXPECT_EQ(cur.pos(), cbOLST);
        EXPECT_EQ(o.rgxch[0], 148);
        EXPECT_EQ(o.rgxch[63], 211);
    }
}
