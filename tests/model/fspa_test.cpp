// Drawn-object anchors: the shape-anchor and drawn-object-anchor tables and
// the lookup of a drawn object's anchor by its character position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/charset_capture.h"
#include "support/scratch.h"
#include "model/fspa.h"
#include "support/bytes.h"

namespace {

using oztest::put16;
using oztest::put32;

// A table stream that holds `bytes` after four bytes of something else.
struct Table {
    // Opened in the constructor over the padded bytes and closed in the destructor.
    ozStream* s = nullptr;
    explicit Table(std::vector<uint8_t> bytes) {
        // These four 0xEE bytes put the table at fc 4, the offset most tests pass; a read at fc 0
        // sees them as the position 0xEEEEEEEE.
        bytes.insert(bytes.begin(), {0xEE, 0xEE, 0xEE, 0xEE});
        oz::streamMemoryCreate(oztest::scratchStorage(), &s, std::move(bytes));
    }
    ~Table() { ozStream_close(s); }
};

// Builds one 26-byte anchor record: spid, four signed coordinates written as their 32-bit
// two's-complement words, a 16-bit flag word and a trailing zero word.
std::vector<uint8_t> fspa(uint32_t spid, int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t flags) {
    std::vector<uint8_t> b;
    put32(b, spid);
    put32(b, static_cast<uint32_t>(left));
    put32(b, static_cast<uint32_t>(top));
    put32(b, static_cast<uint32_t>(right));
    put32(b, static_cast<uint32_t>(bottom));
    put16(b, flags);
    put32(b, 0);
    return b;
}

// Three positions and two anchors: 64 bytes.
std::vector<uint8_t> twoAnchors() {
    std::vector<uint8_t> b;
    // A table holds n+1 positions, then n records: 3 × 4 + 2 × 26 = 64 bytes.
    for (uint32_t cp : {5u, 9u, 30u}) put32(b, cp);
    for (uint8_t x : fspa(1025, 0, 0, 1440, 720, 0xA005)) b.push_back(x);
    for (uint8_t x : fspa(1026, -10, 20, 30, 40, 0)) b.push_back(x);
    return b;
}

TEST(ShapeAnchors, TableCountsFollowTheLength) {
    struct Case {
        const char* name;
        uint32_t lcb;
        uint32_t count;
        std::vector<uint32_t> cps;
    };
    // The count follows (lcb − 4) / 30, rounded down: 64 gives 60/30 = 2, 63 gives 59/30 = 1, and
    // 4 gives 0; count + 1 positions are read.
    const Case cases[] = {
        {"lcb 64: two anchors", 64, 2, {5, 9, 30}},
        {"lcb 63: one anchor, the rest unread", 63, 1, {5, 9}},
        {"lcb 4: a position and no anchor", 4, 0, {5}},
        {"lcb 0: no table", 0, 0, {}},
    };
    Table t(twoAnchors());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        oz::Plcf<FSPA> table;
        // Seven stale entries in each vector show that a read replaces what the table held rather
        // than appending to it.
        table.recs.resize(7);
        table.cps.resize(7);
        EXPECT_EQ(ozGetFSPA_PLCF(table, 4, c.lcb, t.s), 0);
        EXPECT_EQ(table.size(), c.count);
        EXPECT_EQ(table.recs.size(), c.count);
        EXPECT_EQ(table.cps, c.cps);
    }
}

TEST(ShapeAnchors, RecordFieldsAndFlagWord) {
    Table t(twoAnchors());
    oz::Plcf<FSPA> table;
    ozGetFSPA_PLCF(table, 4, 64, t.s);
    ASSERT_EQ(table.size(), 2u);
    const FSPA& a = table.recs[0];
    EXPECT_EQ(a.spid, 1025u);
    EXPECT_EQ(a.xaRight, 1440);
    EXPECT_EQ(a.yaBottom, 720);
    // 0xA005: fHdr, bx 2, fRcaSimple and fAnchorLock.
    EXPECT_EQ(a.fHdr, 1);
    EXPECT_EQ(a.bx, 2);
    EXPECT_EQ(a.by, 0);
    EXPECT_EQ(a.wr, 0);
    EXPECT_EQ(a.wrk, 0);
    EXPECT_EQ(a.fRcaSimple, 1);
    EXPECT_EQ(a.fBelowText, 0);
    EXPECT_EQ(a.fAnchorLock, 1);
    // The negative left edge comes back intact after the unsigned write in fspa.
    EXPECT_EQ(table.recs[1].xaLeft, -10);
}

TEST(ShapeAnchors, TablesOutsideTheStreamAndAtOffsetZero) {
    chartest::Capture cap;
    Table t(twoAnchors());
    oz::Plcf<FSPA> table;
    // Past the stream's end: an empty table and a warning.
    ozGetFSPA_PLCF(table, 4, 65, t.s);
    EXPECT_TRUE(table.empty());
    EXPECT_NE(cap.err().find("shape anchors"), std::string::npos);
    // A shape-anchor table at fc 0 is read from there; a drawn-object table is not.
    ozGetFSPA_PLCF(table, 0, 4, t.s);
    // With lcb 4 only the padding is read, as a single position with no anchor.
    EXPECT_EQ(table.cps, (std::vector<uint32_t>{0xEEEEEEEE}));
    oz::Plcf<FDOA> doas;
    ozGetFDOA_PLCF(doas, 0, 14, t.s);
    EXPECT_TRUE(doas.empty());
    EXPECT_TRUE(doas.cps.empty());
}

TEST(ShapeAnchors, LookupByPosition) {
    chartest::Capture cap;
    std::vector<uint8_t> b;
    // The positions 5, 5, 9 and 30 give three anchors, the first two at one position: 4 × 4 + 3 ×
    // 26 = 94 bytes.
    for (uint32_t cp : {5u, 5u, 9u, 30u}) put32(b, cp);
    for (uint32_t spid : {1u, 2u, 3u})
        for (uint8_t x : fspa(spid, 0, 0, 0, 0, 0)) b.push_back(x);
    Table t(b);
    oz::Plcf<FSPA> table;
    ozGetFSPA_PLCF(table, 4, static_cast<uint32_t>(b.size()), t.s);
    ASSERT_EQ(table.size(), 3u);
    // Two anchors at one position: the first.
    FSPA* f = ozGetFSPAFromCP(5, table);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->spid, 1u);
    ASSERT_TRUE(ozGetFSPAFromCP(9, table));
    // 9 is the third position, so it names the third record, spid 3.
    EXPECT_EQ(ozGetFSPAFromCP(9, table)->spid, 3u);
    // The table's end position, or one between anchors, names none.
    EXPECT_EQ(ozGetFSPAFromCP(30, table), nullptr);
    EXPECT_EQ(ozGetFSPAFromCP(7, table), nullptr);
    std::string err = cap.err();
    // Each failed lookup reports once, and the search past the first hit finds the second report.
    size_t first = err.find("found no fspa, panic\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(err.find("found no fspa, panic\n", first + 1), std::string::npos);
}

TEST(DrawnObjectAnchors, TableAndLookup) {
    chartest::Capture cap;
    std::vector<uint8_t> b;
    // Drawn-object records take 6 bytes each, a 32-bit fc then a 16-bit ctxbx: 3 × 4 + 2 × 6 = 24,
    // the lcb passed below.
    for (uint32_t cp : {3u, 8u, 12u}) put32(b, cp);
    put32(b, 0x1234);
    put16(b, 2);
    put32(b, 0x5678);
    put16(b, 0);
    Table t(b);
    oz::Plcf<FDOA> table;
    ozGetFDOA_PLCF(table, 4, 24, t.s);
    ASSERT_EQ(table.size(), 2u);
    // 8 is the second position, so it names the second record.
    FDOA* d = ozGetFDOAFromCP(8, table);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->fc, 0x5678);
    EXPECT_EQ(table.recs[0].ctxbx, 2);
    // 12 is the table's end position, which names no record.
    EXPECT_EQ(ozGetFDOAFromCP(12, table), nullptr);
    EXPECT_NE(cap.err().find("found no fdoa, panic\n"), std::string::npos);
}

}  // namespace
