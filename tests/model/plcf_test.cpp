// Every PLCF is read by one checked rule.
#include <gtest/gtest.h>

#include <vector>

#include "model/plcf.h"
#include "support/bytes.h"

namespace {

// A test record and whether the cursor ran out while it was read.
struct Rec {
    uint16_t a = 0;
    bool overrun = false;
};

// Consumes exactly 3 bytes (a 16-bit value, then one skipped byte), matching the record size of 3
// passed to the parser.
void readRec(Rec& r, oz::ByteCursor& c) {
    r.a = c.u16();
    c.skip(1);
    r.overrun = c.overrun();
}

using oztest::le32;

// A PLCF is n + 1 32-bit positions followed by n records of the given size. With 3-byte records
// the cases expect (bytes − 4) / 7 rounded down: 18 exact bytes give 2, 23 with trailing bytes
// still give 2, and 4 bytes give a lone position and no record.
TEST(Plcf, CountsAndRecords) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t count;
        std::vector<uint32_t> cps;
    };
    std::vector<uint8_t> exact = le32({0, 10, 20});
    for (uint8_t b : {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}) exact.push_back(b);
    std::vector<uint8_t> extra = exact;
    extra.insert(extra.end(), {9, 9, 9, 9, 9});
    // 16 position bytes and 9 record bytes allow 3 records, but position 5 after 10 ends the table
    // at one record with positions 0 and 10.
    std::vector<uint8_t> descending = le32({0, 10, 5, 20});
    descending.resize(descending.size() + 9, 0);
    const Case cases[] = {
        {"empty", {}, 0, {}},
        {"lcb 2 is no table", {1, 2}, 0, {}},
        {"lcb 4 is one position and no record", le32({7}), 0, {7}},
        {"exact table", exact, 2, {0, 10, 20}},
        {"trailing bytes are not a record", extra, 2, {0, 10, 20}},
        {"descending positions end the table", descending, 1, {0, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        oz::Plcf<Rec> table;
        // The records are preset to 99 so that each case shows them replaced, down to zero for a
        // table that cannot hold one.
        table.recs.resize(99);
        oz::parsePLCF(c.bytes, 3, table, readRec, "test");
        EXPECT_EQ(table.size(), c.count);
        EXPECT_EQ(table.recs.size(), c.count);
        EXPECT_EQ(table.cps, c.cps);
    }
}

TEST(Plcf, RecordsAreReadFromTheirOwnBytes) {
    std::vector<uint8_t> bytes = le32({0, 10, 20});
    for (uint8_t b : {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}) bytes.push_back(b);
    oz::Plcf<Rec> table;
    oz::parsePLCF(bytes, 3, table, readRec, "test");
    const auto& recs = table.recs;
    ASSERT_EQ(recs.size(), 2u);
    // Records start after the positions: bytes 0x11, 0x22 read little-endian give 0x2211, and the
    // second record starts three bytes later. It ends exactly at the data's end, so it does not
    // overrun.
    EXPECT_EQ(recs[0].a, 0x2211);
    EXPECT_EQ(recs[1].a, 0x5544);
    EXPECT_FALSE(recs[1].overrun);
}

TEST(Plcf, TableOutsideItsStreamIsEmpty) {
    std::vector<uint8_t> bytes = le32({0, 10});
    bytes.resize(bytes.size() + 3, 0);
    oz::DocumentStorage storage;
    ozStream* s = nullptr;
    oz::streamMemoryCreate(storage, &s, bytes);
    oz::Plcf<Rec> table;
    // The stream is 8 + 3 = 11 bytes. Read from 0 it holds one record, but from offset 4 the same
    // lcb runs past the stream, and so does an fc near 2^32; both give an empty table with no
    // positions.
    oz::readPLCF(s, 0, static_cast<uint32_t>(bytes.size()), 3, table, readRec, "test");
    EXPECT_EQ(table.size(), 1u);
    oz::readPLCF(s, 4, static_cast<uint32_t>(bytes.size()), 3, table, readRec, "test");
    EXPECT_EQ(table.size(), 0u);
    EXPECT_TRUE(table.cps.empty());
    oz::readPLCF(s, 0xFFFFFFF0u, 0x20, 3, table, readRec, "test");
    EXPECT_EQ(table.size(), 0u);
    oz::streamCloseAll(storage);
}

}  // namespace
