// The FIB: field places of the three layouts, the version verdict, the
// choice of table stream and the sanity pass every later reader relies on.
#include <gtest/gtest.h>

#include <vector>

#include "model/oz.h"
#include "storage/error.h"
#include "support/scratch.h"
#include "support/bytes.h"

namespace {

using oztest::put16;
using oztest::put32;
using oztest::memStream;

// The bytes are taken by value and moved into a memory stream; the stream is closed once the FIB
// is copied out, so the returned FIB depends on no stream.
FIB readFIB(std::vector<uint8_t> bytes) {
    ozStream* s = memStream(std::move(bytes));
    FIB fib;
    ozGetFIB(&fib, s);
    ozStream_close(s);
    return fib;
}

}  // namespace

// wIdent 0xA5DB is Word 2 whatever nFib; with 0xA5DC nFib decides: up to 100 Word 2, 101 Word 6,
// 102 Word 8, 103 and 104 Word 7; 0xA5EC is Word 8 and 0x37FE Word 5. Encryption adds
// FORMAT_ENCRYPTED and sets reason 4 in place of the format's own.
TEST(FIBVersion, NFibAndWIdentDecide) {
    struct Case {
        uint16_t wIdent, nFib;
        bool encrypted;
        int want, reason;
    };
    const Case cases[] = {
        {0xA5DB, 45, false, FORMAT_WORD2, 1},  {0xA5DC, 100, false, FORMAT_WORD2, 1},
        {0xA5DC, 101, false, FORMAT_WORD6, 2}, {0xA5DC, 102, false, FORMAT_WORD8, 0},
        {0xA5DC, 103, false, FORMAT_WORD7, 3}, {0xA5DC, 104, false, FORMAT_WORD7, 3},
        {0xA5EC, 105, false, FORMAT_WORD8, 0}, {0xA5EC, 0xC1, false, FORMAT_WORD8, 0},
        {0x37FE, 101, false, FORMAT_WORD5, 0}, {0xA5EC, 0xC1, true, FORMAT_WORD8 | FORMAT_ENCRYPTED, 4},
        {0xA5DC, 101, true, FORMAT_WORD6 | FORMAT_ENCRYPTED, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.wIdent << " nFib " << std::dec << c.nFib);
        FIB fib;
        fib.wIdent = c.wIdent;
        fib.nFib = c.nFib;
        fib.fEncrypted = c.encrypted;
        // Starts at 0, so for a case wanting reason 0 the test cannot tell a written 0 from a
        // reason left alone.
        int reason = 0;
        EXPECT_EQ(ozQuerySupported(&fib, &reason), c.want);
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(FIBRead, Word97FieldsAndPairs) {
    std::vector<uint8_t> b(0x400, 0);
    // A Word 97 FIB: wIdent at 0, nFib at 2, lid at 6, the flag word at 0x0A, fcMin and fcMac at
    // 0x18 and 0x1C.
    put16(b, 0, 0xA5EC);
    put16(b, 2, 0xC1);
    put16(b, 6, 0x0409);
    put16(b, 0x0A, (1 << 2) | (1 << 9) | (1 << 12));  // fComplex, fWhichTblStm, fExtChar
    put32(b, 0x0E, 0x12345678);                        // lKey
    put32(b, 0x18, 0x600);
    put32(b, 0x1C, 0x700);
    put32(b, 0x4C, 42);                 // ccpText
    // The fc/lcb pairs start at 0x9A, eight bytes each: pair 1 lies at 0xA2, pair 33 at 0x1A2, and
    // the lcb of pair 86 at 0x34E, right before ftModified at 0x352.
    put32(b, 0x9A + 8 * 1, 0x1111);     // fcStshf
    put32(b, 0x9A + 8 * 1 + 4, 0x22);   // lcbStshf
    put32(b, 0x9A + 8 * 33, 0x3333);    // fcClx
    put32(b, 0x9A + 8 * 86 + 4, 0x44);  // lcbPlcfbteLvc, last before ftModified
    put32(b, 0x352, 0xAAAA);            // ftModified
    // A second run of pairs starts at 0x35A; pair 4 of it is at 0x37A.
    put32(b, 0x35A + 8 * 4, 0x5555);    // fcSttbfUssr
    FIB fib = readFIB(b);
    EXPECT_EQ(fib.lid, 0x409);
    EXPECT_EQ(fib.fComplex, 1);
    EXPECT_EQ(fib.fWhichTblStm, 1);
    EXPECT_EQ(fib.fExtChar, 1);
    // fEncrypted reads 0 because only bits 2, 9 and 12 were set in the flag word.
    EXPECT_EQ(fib.fEncrypted, 0);
    EXPECT_EQ(fib.lKey, 0x12345678u);
    EXPECT_EQ(fib.fcMin, 0x600u);
    EXPECT_EQ(fib.fcMac, 0x700u);
    EXPECT_EQ(fib.ccpText, 42u);
    EXPECT_EQ(fib.fcStshf, 0x1111u);
    EXPECT_EQ(fib.lcbStshf, 0x22u);
    EXPECT_EQ(fib.fcClx, 0x3333u);
    EXPECT_EQ(fib.lcbPlcfbteLvc, 0x44u);
    EXPECT_EQ(fib.ftModified.dwLowDateTime, 0xAAAAu);
    EXPECT_EQ(fib.fcSttbfUssr, 0x5555u);
}

// Where each common field comes from in the older layouts.
TEST(FIBRead, OlderLayoutsLandInTheWord97Places) {
    struct Field {
        const char* name;
        size_t at;
        int width;  // 2 or 4
        // A pointer to a uint32_t member, so 2-byte fields are compared widened in the same 32-bit
        // members.
        uint32_t FIB::*field;
    };
    // In Word 6 the pairs start at 0x58 instead of 0x9A: fcClx is pair 33 at 0x58 + 264 = 0x160,
    // with its lcb four bytes later.
    const Field word6[] = {
        {"fcMin", 0x18, 4, &FIB::fcMin},
        {"fcMac", 0x1C, 4, &FIB::fcMac},
        {"cbMac", 0x20, 4, &FIB::cbMac},
        {"ccpText", 0x34, 4, &FIB::ccpText},
        {"ccpHdrTxbx", 0x50, 4, &FIB::ccpHdrTxbx},
        {"fcStshfOrig", 0x58, 4, &FIB::fcStshfOrig},
        {"fcClx", 0x58 + 8 * 33, 4, &FIB::fcClx},
        {"lcbClx", 0x58 + 8 * 33 + 4, 4, &FIB::lcbClx},
        {"fcSttbfAtnbkmk", 0x58 + 8 * 37, 4, &FIB::fcSttbfAtnbkmk},
        {"pnChpFirst", 0x18A, 2, &FIB::pnChpFirst},
        {"cpnBtePap", 0x190, 2, &FIB::cpnBtePap},
        {"fcPlcdoaMom", 0x192, 4, &FIB::fcPlcdoaMom},
        {"lcbPlcdoaHdr", 0x19E, 4, &FIB::lcbPlcdoaHdr},
        {"fcPlcfAtnbkf", 0x1B2, 4, &FIB::fcPlcfAtnbkf},
        {"fcSttbfRMark", 0x1FA, 4, &FIB::fcSttbfRMark},
        {"fcPlcftxbxTxt", 0x222, 4, &FIB::fcPlcftxbxTxt},
        {"lcbSttbFnm", 0x2A6, 4, &FIB::lcbSttbFnm},
    };
    // Word 2 places mix widths: lcbStshfOrig and lcbClx are two bytes, and the strides of 6 used
    // here (fcPlcfsed at 0x7C, fcAutosaveSource at 0x124) put a 2-byte length after each 4-byte
    // offset.
    const Field word2[] = {
        {"fcMin", 0x18, 4, &FIB::fcMin},
        {"cbMac", 0x20, 4, &FIB::cbMac},
        {"ccpText", 0x34, 4, &FIB::ccpText},
        {"ccpAtn", 0x44, 4, &FIB::ccpAtn},
        {"fcStshfOrig", 0x58, 4, &FIB::fcStshfOrig},
        {"lcbStshfOrig", 0x5C, 2, &FIB::lcbStshfOrig},
        {"fcPlcfsed", 0x58 + 6 * 6, 4, &FIB::fcPlcfsed},
        {"fcPlcfphe", 0x88, 4, &FIB::fcPlcfphe},
        {"fcPlcfbteChpx", 0x9A, 4, &FIB::fcPlcfbteChpx},
        {"lcbClx", 0x11C, 2, &FIB::lcbClx},
        {"fcAutosaveSource", 0x8E + 6 * 25, 4, &FIB::fcAutosaveSource},
        {"pnChpFirst", 0x138, 2, &FIB::pnChpFirst},
        {"cpnBtePap", 0x13E, 2, &FIB::cpnBtePap},
    };
    struct Layout {
        const char* name;
        uint16_t wIdent, nFib;
        const Field* fields;
        size_t count;
    };
    // Word 6 (nFib 101) and Word 95 (nFib 104) share one set of places.
    const Layout layouts[] = {{"word6", 0xA5DC, 101, word6, std::size(word6)},
                              {"word95", 0xA5DC, 104, word6, std::size(word6)},
                              {"word2", 0xA5DB, 45, word2, std::size(word2)}};
    for (const auto& l : layouts) {
        for (size_t i = 0; i < l.count; ++i) {
            const Field& f = l.fields[i];
            SCOPED_TRACE(std::string(l.name) + " " + f.name);
            std::vector<uint8_t> b(0x400, 0xEE);
            put16(b, 0, l.wIdent);
            put16(b, 2, l.nFib);
            // Every byte but the field's own is 0xEE: a field read from the
            // wrong place or with the wrong width shows.
            uint32_t want = f.width == 2 ? 0x1234 : 0x12345678;
            // A 2-byte field read as 4 would pick up 0xEEEE as its high half, giving 0xEEEE1234,
            // and a field read from elsewhere would show 0xEE bytes.
            if (f.width == 2) put16(b, f.at, 0x1234); else put32(b, f.at, want);
            FIB fib = readFIB(b);
            EXPECT_EQ(fib.*(f.field), want);
        }
    }
}

TEST(FIBRead, OlderLayoutsLeaveWord97OnlyFieldsEmpty) {
    // Every byte is 0xFF, so any field copied from bytes the layout does not define would read as
    // all ones.
    std::vector<uint8_t> b(0x400, 0xFF);
    put16(b, 0, 0xA5DC);
    put16(b, 2, 101);
    FIB fib = readFIB(b);
    // Even with every flag bit set, a Word 6 FIB names no table stream; fExtChar and fEncrypted
    // come from the flag bits, while csw and wMagicCreated get the fixed values checked below
    // rather than 0xFFFF from the bytes.
    EXPECT_EQ(fib.fWhichTblStm, 0);
    EXPECT_EQ(fib.fExtChar, 1);
    EXPECT_EQ(fib.fEncrypted, 1);
    EXPECT_EQ(fib.csw, 14);
    EXPECT_EQ(fib.wMagicCreated, 0xCA0);
    EXPECT_EQ(fib.lcbPlcfLst, 0u);
    EXPECT_EQ(fib.lcbPlfLfo, 0u);
    EXPECT_EQ(fib.lcbPlcspaMom, 0u);
    EXPECT_EQ(fib.lcbDggInfo, 0u);

    // The same bytes read as Word 2: fExtChar now stays 0 while fEncrypted still reads 1.
    put16(b, 0, 0xA5DB);
    put16(b, 2, 45);
    FIB fib2 = readFIB(b);
    EXPECT_EQ(fib2.fExtChar, 0);
    EXPECT_EQ(fib2.fWhichTblStm, 0);
    EXPECT_EQ(fib2.fEncrypted, 1);
    EXPECT_EQ(fib2.lcbSttbfglsy, 0u);
    EXPECT_EQ(fib2.lcbPlcfpad, 0u);
}

TEST(FIBRead, EncryptedFlagOfAnEarlierReadDoesNotStick) {
    FIB fib;
    // A FIB object reused from an earlier, encrypted read: reading all-zero bytes must clear the
    // flag, not leave it set.
    fib.fEncrypted = 1;
    std::vector<uint8_t> b(0x400, 0);
    put16(b, 0, 0xA5DC);
    put16(b, 2, 101);
    ozStream* s = memStream(b);
    ozGetFIB(&fib, s);
    ozStream_close(s);
    EXPECT_EQ(fib.fEncrypted, 0);
    // A null reason pointer is accepted, and the plain Word 6 verdict follows once the flag is
    // gone.
    EXPECT_EQ(ozQuerySupported(&fib, nullptr), FORMAT_WORD6);
}

TEST(FIBTableStream, ChosenByFlagWithFallback) {
    // One-byte streams, enough to make each pointer a distinct stream to compare against.
    ozStream* main = memStream({1});
    ozStream* t0 = memStream({2});
    ozStream* t1 = memStream({3});
    struct Case {
        const char* name;
        uint16_t nFib;
        uint8_t which;
        ozStream* t0;
        ozStream* t1;
        ozStream* want;
    };
    // A Word 6 nFib takes the document stream whatever the flag; otherwise the flag picks 0Table
    // or 1Table, the other is taken when the chosen one is null, and with neither the result is
    // null.
    const Case cases[] = {
        {"word6 uses the main stream", 101, 1, t0, t1, main},
        {"0Table", 0xC1, 0, t0, t1, t0},
        {"1Table", 0xC1, 1, t0, t1, t1},
        {"1Table missing", 0xC1, 1, t0, nullptr, t0},
        {"0Table missing", 0xC1, 0, nullptr, t1, t1},
        {"neither", 0xC1, 0, nullptr, nullptr, nullptr},
    };
    ozInitError();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ozParseState ps;
        ps.mainStream = main;
        ps.table0Stream = c.t0;
        ps.table1Stream = c.t1;
        ps.fib.nFib = c.nFib;
        ps.fib.fWhichTblStm = c.which;
        EXPECT_EQ(ozWhichTableStream(&ps.fib, &ps), c.want);
    }
    ozStream_close(main);
    ozStream_close(t0);
    ozStream_close(t1);
}

TEST(FIBCheck, TablesOutsideTheirStreamBecomeEmpty) {
    // The document stream is 1000 bytes and the table stream 500: fcMin and fcMac are checked
    // against the first, the fc/lcb tables here against the second.
    ozStream* main = memStream(std::vector<uint8_t>(1000, 0));
    ozStream* table = memStream(std::vector<uint8_t>(500, 0));
    FIB fib;
    fib.fcMin = 0x400;
    fib.fcMac = 5000;           // past the main stream
    fib.fcClx = 100;            // inside
    fib.lcbClx = 400;
    fib.fcStshf = 400;          // runs past by one byte
    fib.lcbStshf = 101;
    fib.fcDop = 0xFFFFFFF0;     // offset + length wraps in 32 bits
    fib.lcbDop = 0x20;
    fib.fcPlcfbtePapx = 9999;   // empty already: left alone
    fib.lcbPlcfbtePapx = 0;
    ozInitError();
    testing::internal::CaptureStderr();
    int changed = oz::checkFIB(&fib, main, table);
    std::string err = testing::internal::GetCapturedStderr();
    // fcMac 5000 is clamped to 1000, and fcMin 0x400 = 1024, now above it, is pulled down to 1000
    // as well.
    EXPECT_EQ(fib.fcMac, 1000u);
    EXPECT_EQ(fib.fcMin, 1000u);  // fcMin <= fcMac
    // 100 + 400 ends exactly at byte 500, so Clx is kept, while Stshf's 400 + 101 = 501 loses its
    // length; Dop's 0xFFFFFFF0 + 0x20 wraps to 0x10 and loses its length too.
    EXPECT_EQ(fib.lcbClx, 400u);
    EXPECT_EQ(fib.lcbStshf, 0u);
    EXPECT_EQ(fib.lcbDop, 0u);
    EXPECT_EQ(fib.fcPlcfbtePapx, 9999u);
    // Four changes: fcMac, fcMin, lcbStshf and lcbDop.
    EXPECT_EQ(changed, 4);
    // The two dropped tables share one warning.
    size_t lines = 0;
    for (char ch : err) lines += ch == '\n';
    EXPECT_EQ(lines, 3u) << err;
    EXPECT_NE(err.find("fcStshf"), std::string::npos);
    EXPECT_NE(err.find("fcDop"), std::string::npos);
    // A second pass finds nothing left to say.
    testing::internal::CaptureStderr();
    // After the first pass every field fits, so a second one reports 0 changes and prints nothing.
    EXPECT_EQ(oz::checkFIB(&fib, main, table), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ozStream_close(main);
    ozStream_close(table);
}
