// Bin tables, disk pages with their cache, and the bounds found from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/bounds.h"
#include "model/oz.h"
#include "storage/error.h"
#include "support/scratch.h"
#include "support/bytes.h"

namespace {

using oztest::put32;
using oztest::memStream;

// A character page with the given FCs (crun = fcs.size() - 1) and offsets.
void charPage(std::vector<uint8_t>& stream, uint32_t pn, const std::vector<uint32_t>& fcs,
              const std::vector<uint8_t>& offsets = {}, uint8_t crun = 0xFF) {
    if (stream.size() < (pn + 1) * 512) stream.resize((pn + 1) * 512, 0);
    uint8_t* p = stream.data() + pn * 512;
    for (size_t i = 0; i < fcs.size(); ++i) put32(stream, pn * 512 + 4 * i, fcs[i]);
    uint8_t n = crun == 0xFF ? static_cast<uint8_t>(fcs.size() - 1) : crun;
    for (size_t i = 0; i < offsets.size(); ++i) p[4 * fcs.size() + i] = offsets[i];
    p[511] = n;
}

// A bin table of one entry: the FCs [from, to) are on page pn.
oz::BinTable oneEntryTable(uint32_t pn, uint32_t from, uint32_t to) {
    oz::BinTable bins;
    bins.recs.resize(1);
    bins.recs[0].pn = pn;
    bins.cps = {from, to};
    return bins;
}

}  // namespace

TEST(BinTable, LookupByFC) {
    oz::BinTable bins;
    bins.recs.resize(2);
    bins.recs[0].pn = 3;
    bins.recs[1].pn = 4;
    bins.cps = {0x400, 0x800, 0xC00};
    struct Case {
        uint32_t fc, pn;
    };
    for (const Case c : {Case{0x500, 3}, Case{0x800, 4}, Case{0xC00, 4}, Case{0x100, 4}}) {
        SCOPED_TRACE(c.fc);
        BTE out;
        EXPECT_EQ(ozGetBTE_FromFC(&out, c.fc, bins), 0);
        EXPECT_EQ(out.pn, c.pn);
    }
    BTE untouched;
    untouched.pn = 77;
    EXPECT_EQ(ozGetBTE_FromFC(&untouched, 0x500, oz::BinTable{}), 1);
    EXPECT_EQ(untouched.pn, 77u);
}

TEST(BinTable, Word97AndWord6Forms) {
    std::vector<uint8_t> b(16, 0);
    put32(b, 0, 0x400);
    put32(b, 4, 0x600);
    put32(b, 8, 0x800);
    b[12] = 5;  // Word 6: pn 5, 6 as U16; Word 97: one entry, pn from 22 bits of U32
    b[14] = 6;
    ozStream* s = memStream(b);
    oz::BinTable bins;
    ozGetBTE_PLCF6(bins, 0, 16, s);
    ASSERT_EQ(bins.size(), 2u);
    EXPECT_EQ(bins.recs[0].pn, 5u);
    EXPECT_EQ(bins.recs[1].pn, 6u);
    put32(b, 8, 0xFFC00007);  // Word 97: pn 7 with the spare bits set
    ozStream* s97 = memStream(b);
    ozGetBTE_PLCF(bins, 0, 12, s97);
    ASSERT_EQ(bins.size(), 1u);
    EXPECT_EQ(bins.recs[0].pn, 7u);
    EXPECT_EQ(bins.recs[0].unused, 0x3FFu);
    ozStream_close(s);
    ozStream_close(s97);
}

TEST(DiskPage, RunCountsThatCannotFitMakeAnEmptyPage) {
    struct Case {
        const char* name;
        bool para;
        int version;
        uint8_t crun;
        uint8_t want;
    };
    const Case cases[] = {
        {"char crun 0", false, 7, 0, 0},
        {"char crun 101 fits", false, 7, 101, 101},
        {"char crun 102 does not", false, 7, 102, 0},
        {"char crun 255", false, 7, 255, 0},
        {"para word97 crun 29 fits", true, 7, 29, 29},
        {"para word97 crun 30 does not", true, 7, 30, 0},
        {"para word6 crun 46 fits", true, 5, 46, 46},
        {"para word6 crun 255", true, 5, 255, 0},
    };
    ozInitError();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(1024, 0);
        bytes[512 + 511] = c.crun;
        ozStream* s = memStream(bytes);
        ozParseState ps;
        uint8_t crun = 0xEE;
        size_t fcs = 0;
        if (c.para) {
            PAPX_FKP fkp;
            ozGetPAPX_FKP(&ps, c.version, &fkp, 1, s);
            crun = fkp.crun;
            fcs = fkp.rgfc.size();
            EXPECT_EQ(fkp.grppapx.size(), crun);
        } else {
            CHPX_FKP fkp;
            ozGetCHPX_FKP(&ps, c.version, &fkp, 1, s);
            crun = fkp.crun;
            fcs = fkp.rgfc.size();
            EXPECT_EQ(fkp.grpchpx.size(), crun);
        }
        EXPECT_EQ(crun, c.want);
        EXPECT_EQ(fcs, size_t(c.want) + 1);
        ozStream_close(s);
    }
}

TEST(DiskPage, ExceptionsNeverReachPastThePage) {
    std::vector<uint8_t> bytes;
    // Three runs; offsets: none, one whose length runs over the crun byte,
    // and one pointing at the crun byte itself.
    charPage(bytes, 0, {0x100, 0x110, 0x120, 0x130}, {0, 0xFE, 0xFF});
    bytes[0xFE * 2] = 0x20;  // cb 32 at byte 508: only 2 bytes left before the crun byte
    bytes[509] = 0xAB;
    bytes[510] = 0xCD;
    bytes.resize(1024, 0x77);  // whatever follows the page must not be read
    ozStream* s = memStream(bytes);
    ozParseState ps;
    CHPX_FKP fkp;
    ozGetCHPX_FKP(&ps, 7, &fkp, 0, s);
    ASSERT_EQ(fkp.crun, 3);
    EXPECT_TRUE(fkp.grpchpx[0].grpprl.empty());
    EXPECT_EQ(fkp.grpchpx[1].grpprl, (std::vector<uint8_t>{0xAB, 0xCD}));
    EXPECT_TRUE(fkp.grpchpx[2].grpprl.empty());
    EXPECT_EQ(fkp.chpx(1).size(), 511u - 508u);
    EXPECT_EQ(fkp.chpx(2).size(), 1u);
    ozStream_close(s);
}

TEST(DiskPage, CacheServesRepeatsAndKeepsHandedOutPagesAlive) {
    std::vector<uint8_t> bytes;
    charPage(bytes, 0, {0x10, 0x20});
    charPage(bytes, 5, {0x500, 0x510});
    charPage(bytes, 6, {0x600, 0x610});
    ozStream* s = memStream(bytes);
    ozParseState ps;
    size_t before = oz::fkpPagesRead(&ps);
    CHPX_FKP a, b, c;
    ozGetCHPX_FKP(&ps, 7, &a, 5, s);
    ozGetCHPX_FKP(&ps, 7, &b, 5, s);
    EXPECT_EQ(oz::fkpPagesRead(&ps) - before, 1u);
    // Going back to a page read a moment ago reads nothing either.
    ozGetCHPX_FKP(&ps, 7, &c, 6, s);
    ozGetCHPX_FKP(&ps, 7, &b, 5, s);
    EXPECT_EQ(oz::fkpPagesRead(&ps) - before, 2u);
    // The first page record still holds its page although the cache moved on.
    EXPECT_EQ(a.rgfc[0], 0x500u);
    EXPECT_EQ(c.rgfc[1], 0x610u);
    // Page 0 is cached like any other: asking twice reads once.
    size_t mid = oz::fkpPagesRead(&ps);
    ozGetCHPX_FKP(&ps, 7, &a, 0, s);
    ozGetCHPX_FKP(&ps, 7, &a, 0, s);
    EXPECT_EQ(oz::fkpPagesRead(&ps) - mid, 1u);
    EXPECT_EQ(a.rgfc[1], 0x20u);
    // The same page number of another stream is another page.
    std::vector<uint8_t> other;
    charPage(other, 0, {0x30, 0x40});
    ozStream* s2 = memStream(other);
    ozGetCHPX_FKP(&ps, 7, &b, 0, s2);
    EXPECT_EQ(b.rgfc[1], 0x40u);
    ozStream_close(s);
    ozStream_close(s2);
}

// The cache refills records of pages no caller holds: a refilled record must
// read exactly as a fresh one, whatever page it held before, and a page a
// caller still holds must stay as it was.
TEST(DiskPage, RefilledRecordsReadAsFreshOnes) {
    std::vector<uint8_t> bytes;
    // Pages 1..6 with 1..6 runs; every other run has an exception whose bytes
    // tell the page and run apart, the others none: odd runs on odd pages,
    // even runs on even ones.
    for (uint32_t pn = 1; pn <= 6; ++pn) {
        std::vector<uint32_t> fcs;
        std::vector<uint8_t> offsets;
        for (uint32_t i = 0; i <= pn; ++i) fcs.push_back(0x1000 * pn + 0x10 * i);
        for (uint32_t i = 0; i < pn; ++i)
            offsets.push_back((i + pn) % 2 == 0 ? static_cast<uint8_t>(0x80 + 4 * i) : 0);
        charPage(bytes, pn, fcs, offsets);
        for (uint32_t i = pn % 2; i < pn; i += 2) {
            size_t at = pn * 512 + 2 * (0x80 + 4 * i);
            bytes[at] = static_cast<uint8_t>(1 + i);  // cb
            for (uint32_t k = 0; k <= i; ++k) bytes[at + 1 + k] = static_cast<uint8_t>(0x10 * pn + k);
        }
    }
    ozStream* s = memStream(bytes);
    ozParseState ps;
    testing::internal::CaptureStderr();
    CHPX_FKP held;
    ozGetCHPX_FKP(&ps, 7, &held, 5, s);
    const std::vector<uint32_t> heldFcs(held.rgfc.begin(), held.rgfc.end());
    const std::vector<uint8_t> heldGrpprl = held.grpchpx[3].grpprl;
    // Page 9 lies past the end of the stream: a record that held a page
    // before must come back empty.
    for (uint32_t pn : {6u, 1u, 4u, 2u, 9u, 3u, 6u, 5u, 2u, 4u, 1u, 9u, 6u}) {
        SCOPED_TRACE(pn);
        CHPX_FKP got;
        ozGetCHPX_FKP(&ps, 7, &got, pn, s);
        ozParseState freshState;
        CHPX_FKP fresh;
        ozGetCHPX_FKP(&freshState, 7, &fresh, pn, s);
        ASSERT_EQ(got.crun, fresh.crun);
        EXPECT_TRUE(std::equal(got.rgfc.begin(), got.rgfc.end(), fresh.rgfc.begin(), fresh.rgfc.end()));
        EXPECT_TRUE(std::equal(got.rgb.begin(), got.rgb.end(), fresh.rgb.begin(), fresh.rgb.end()));
        ASSERT_EQ(got.grpchpx.size(), fresh.grpchpx.size());
        for (size_t i = 0; i < got.grpchpx.size(); ++i) {
            EXPECT_EQ(got.grpchpx[i].grpprl, fresh.grpchpx[i].grpprl) << "run " << i;
            EXPECT_EQ(got.grpchpx[i].cbGrpprl, fresh.grpchpx[i].cbGrpprl) << "run " << i;
        }
        for (size_t i = 0; i < 512; ++i) ASSERT_EQ(got.page->bytes[i], fresh.page->bytes[i]) << "byte " << i;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(held.page->pn, 5u);
    EXPECT_TRUE(std::equal(held.rgfc.begin(), held.rgfc.end(), heldFcs.begin(), heldFcs.end()));
    EXPECT_EQ(held.grpchpx[3].grpprl, heldGrpprl);
    EXPECT_EQ(heldGrpprl, (std::vector<uint8_t>{0x50, 0x51, 0x52, 0x53}));
    ozStream_close(s);
}

TEST(DiskPage, Searches) {
    std::vector<uint8_t> bytes;
    charPage(bytes, 0, {0x400, 0x480, 0x500});
    ozStream* s = memStream(bytes);
    ozParseState ps;
    PAPX_FKP p;
    ozGetPAPX_FKP(&ps, 7, &p, 0, s);
    CHPX_FKP c;
    ozGetCHPX_FKP(&ps, 7, &c, 0, s);
    EXPECT_EQ(ozSearchNextLargestFCPAPX_FKP(&p, 0x480), 0x481u);
    EXPECT_EQ(ozSearchNextLargestFCPAPX_FKP(&p, 0x4A0), 0x480u);
    EXPECT_EQ(ozSearchNextLargestFCCHPX_FKP(&c, 0x480), 0x480u);
    EXPECT_EQ(ozSearchNextLargestFCCHPX_FKP(&c, 0x4A0), 0x480u);
    EXPECT_EQ(ozSearchNextSmallestFCPAPX_FKP(&p, 0x480), 0x500u);
    EXPECT_EQ(ozSearchNextSmallestFCPAPX_FKP(&c, 0x500), 0xFFFFFFFFu);
    EXPECT_EQ(ozGetIndexFCInFKP_PAPX(&p, 0x500), 2);
    EXPECT_EQ(ozGetIndexFCInFKP_PAPX(&p, 0x4A0), 1);
    ozStream_close(s);
}

TEST(Bounds, IntervalLookup) {
    std::vector<uint32_t> fcs = {0x400, 0x500, 0x600};
    struct Case {
        uint32_t fc, first, lim;
    };
    for (const Case c : {Case{0x480, 0x400, 0x500}, Case{0x500, 0x500, 0x600}, Case{0x600, 0x500, 0x600},
                         Case{0x100, 0x500, 0x600}}) {
        SCOPED_TRACE(c.fc);
        uint32_t first = 1, lim = 1;
        EXPECT_EQ(ozGetIntervalBounds(&first, &lim, c.fc, fcs), 0);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(lim, c.lim);
    }
    // A page without runs has no interval: nothing is read before its FCs.
    uint32_t first = 7, lim = 9;
    std::vector<uint32_t> one = {0x400};
    EXPECT_EQ(ozGetIntervalBounds(&first, &lim, 0x400, one), 1);
    EXPECT_EQ(first, 7u);
    EXPECT_EQ(lim, 9u);
}

TEST(Bounds, PageSteppingStopsAtTheEndOfTheStream) {
    // The bin table sends fc 0x900 to page 1, whose runs end at 0x300; the
    // pages after it are zeros up to the end of the stream.
    std::vector<uint8_t> bytes;
    charPage(bytes, 1, {0x200, 0x300});
    bytes.resize(8 * 512, 0);
    ozStream* s = memStream(bytes);
    oz::BinTable bins = oneEntryTable(1, 0x200, 0x1000);
    ozParseState ps;
    ozInitError();
    testing::internal::CaptureStderr();
    PAPX_FKP fkp;
    uint32_t first = 11, lim = 12;
    EXPECT_EQ(ozGetSimpleParaBounds(&ps, 7, &fkp, &first, &lim, 0x900, bins, s), 1);
    EXPECT_EQ(first, 11u);
    EXPECT_EQ(lim, 12u);
    // Inside the page: found, no stepping.
    EXPECT_EQ(ozGetSimpleParaBounds(&ps, 7, &fkp, &first, &lim, 0x250, bins, s), 0);
    EXPECT_EQ(first, 0x200u);
    EXPECT_EQ(lim, 0x300u);
    // A page number near the top of the 22-bit field ends at once.
    bins.recs[0].pn = 0x3FFFFF;
    EXPECT_EQ(ozGetSimpleParaBounds(&ps, 7, &fkp, &first, &lim, 0x250, bins, s), 1);
    // An empty bin table finds nothing.
    EXPECT_EQ(ozGetSimpleParaBounds(&ps, 7, &fkp, &first, &lim, 0x250, oz::BinTable{}, s), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("BTE not found"), std::string::npos);
    ozStream_close(s);
}

TEST(Bounds, TheEndOfTheTextIsNoReasonToStep) {
    std::vector<uint8_t> bytes;
    charPage(bytes, 1, {0x200, 0x280, 0x300});
    ozStream* s = memStream(bytes);
    oz::BinTable bins = oneEntryTable(1, 0x200, 0x300);
    ozParseState ps;
    testing::internal::CaptureStderr();
    PAPX_FKP fkp;
    uint32_t first = 0, lim = 0;
    EXPECT_EQ(ozGetSimpleParaBounds(&ps, 7, &fkp, &first, &lim, 0x300, bins, s), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(first, 0x280u);
    EXPECT_EQ(lim, 0x300u);
    ozStream_close(s);
}

// A search that steps back a little (the walk asks for a paragraph again,
// or looks at a table ahead and comes back) goes straight to its page: the
// pages before it were stepped over already and end before it too. Each
// answer is the one a search of its own gives.
TEST(Bounds, SteppingBackReadsOnlyThePageItStopsAt) {
    // The bin table sends every FC to page 1; pages 1..7 end before the
    // paragraphs of page 8.
    std::vector<uint8_t> bytes;
    for (uint32_t pn = 1; pn <= 7; ++pn) charPage(bytes, pn, {0x100 * pn, 0x100 * pn + 0x80});
    charPage(bytes, 8, {0x800, 0x840, 0x880, 0x8C0});
    ozStream* s = memStream(bytes);
    oz::BinTable bins = oneEntryTable(1, 0x100, 0x1000);
    ozParseState ps;
    testing::internal::CaptureStderr();
    PAPX_FKP fkp;
    uint32_t first = 0, lim = 0;
    ASSERT_EQ(ozGetSimpleParaBounds(&ps, 7, &fkp, &first, &lim, 0x890, bins, s), 0);
    struct Case {
        uint32_t fc, first, lim;
    };
    for (const Case c : {Case{0x850, 0x840, 0x880}, Case{0x890, 0x880, 0x8C0}, Case{0x340, 0x300, 0x380},
                         Case{0x800, 0x800, 0x840}, Case{0x8A0, 0x880, 0x8C0}}) {
        SCOPED_TRACE(c.fc);
        size_t before = oz::fkpPagesRead(&ps);
        ASSERT_EQ(ozGetSimpleParaBounds(&ps, 7, &fkp, &first, &lim, c.fc, bins, s), 0);
        EXPECT_LE(oz::fkpPagesRead(&ps) - before, 1u);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(lim, c.lim);
        ozParseState freshState;
        PAPX_FKP freshPage;
        uint32_t freshFirst = 0, freshLim = 0;
        ASSERT_EQ(ozGetSimpleParaBounds(&freshState, 7, &freshPage, &freshFirst, &freshLim, c.fc, bins, s), 0);
        EXPECT_EQ(first, freshFirst);
        EXPECT_EQ(lim, freshLim);
        EXPECT_EQ(fkp.page->pn, freshPage.page->pn);
    }
    testing::internal::GetCapturedStderr();
    ozStream_close(s);
}
