// The byte cursor and both stream kinds deliver the same little-endian values,
// and reads across the end give zeros instead of garbage or a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <list>
#include <vector>

#include "storage/bytecursor.h"
#include "storage/support.h"

namespace {

FILE* fileWith(const std::vector<uint8_t>& bytes) {
    FILE* f = tmpfile();
    // fwrite is skipped for empty input, leaving an empty file at position 0.
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    return f;
}

TEST(ByteCursor, LittleEndianValuesAndOverrun) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t want16, want32;
        bool overrun16, overrun32;
    };
    const Case cases[] = {
        {"four bytes", {0x78, 0x56, 0x34, 0x12}, 0x5678, 0x12345678, false, false},
        {"two bytes", {0x34, 0x12}, 0x1234, 0x1234, false, true},
        {"one byte", {0x34}, 0x0034, 0x0034, true, true},
        {"empty", {}, 0, 0, true, true},
    };
    // A short read returns the bytes present in the low positions with zeros above and sets
    // overrun, so {0x34} read as 16 bits gives 0x0034; pos never passes the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        oz::ByteCursor a(c.bytes);
        EXPECT_EQ(a.u16(), c.want16);
        EXPECT_EQ(a.overrun(), c.overrun16);
        oz::ByteCursor b(c.bytes);
        EXPECT_EQ(b.u32(), c.want32);
        EXPECT_EQ(b.overrun(), c.overrun32);
        EXPECT_LE(b.pos(), c.bytes.size());
    }
}

TEST(ByteCursor, SubCursorCannotReadIntoItsNeighbour) {
    std::vector<uint8_t> bytes{1, 2, 3, 4, 5, 6};
    oz::ByteCursor cur(bytes);
    // sub(2) takes the next two bytes as a separate cursor and moves cur past them, so reads from
    // rec stop at its own end.
    oz::ByteCursor rec = cur.sub(2);
    EXPECT_EQ(rec.u32(), 0x0201u);  // only its two bytes, the rest zero
    EXPECT_TRUE(rec.overrun());
    EXPECT_FALSE(cur.overrun());
    EXPECT_EQ(cur.u8(), 3);
    // A sub longer than what remains is cut to the 3 bytes left, consumes them and marks the
    // parent as overrun.
    oz::ByteCursor tooLong = cur.sub(100);
    EXPECT_EQ(tooLong.size(), 3u);
    EXPECT_TRUE(cur.overrun());
    EXPECT_EQ(cur.remaining(), 0u);
}

TEST(ByteCursor, SkipAndSeekStopAtTheEnd) {
    std::vector<uint8_t> bytes(10, 0xAA);
    oz::ByteCursor cur(bytes);
    // skip and seek clamp to the end instead of overflowing, and set overrun.
    cur.skip(SIZE_MAX);
    EXPECT_TRUE(cur.overrun());
    EXPECT_EQ(cur.pos(), 10u);
    oz::ByteCursor c2(bytes);
    c2.seek(11);
    EXPECT_TRUE(c2.overrun());
    EXPECT_EQ(c2.remaining(), 0u);
    // window measures from the start of the bytes, not the position, and is clamped: offset 8 with
    // length 100 gives 2 bytes, an offset past the end gives none.
    EXPECT_EQ(c2.window(8, 100).size(), 2u);
    EXPECT_EQ(c2.window(11, 1).size(), 0u);
}

TEST(Fits, NoOverflow) {
    // fits(offset, length, size) holds when offset + length <= size; the UINT64_MAX cases must
    // fail rather than wrap round to a small sum.
    EXPECT_TRUE(oz::fits(0, 10, 10));
    EXPECT_TRUE(oz::fits(10, 0, 10));
    EXPECT_FALSE(oz::fits(11, 0, 10));
    EXPECT_FALSE(oz::fits(4, 7, 10));
    EXPECT_FALSE(oz::fits(UINT64_MAX, 2, 10));
    EXPECT_FALSE(oz::fits(2, UINT64_MAX, 10));
}

// What a stream reads from: a stdio file, its own copy in memory, or a plain
// file's bytes read in place.
enum class Source { File, Memory, Plain };

// Each stream kind must give the same values for the same bytes, including
// a read that runs across the end.
class BothKinds : public ::testing::TestWithParam<Source> {
protected:
    // Builds one stream over the bytes in the kind chosen by the test parameter, each created
    // inside storage.
    ozStream* make(const std::vector<uint8_t>& bytes) {
        ozStream* s = nullptr;
        switch (GetParam()) {
            case Source::File: ozStream_FILE_create(storage, &s, fileWith(bytes)); break;
            case Source::Memory: oz::streamMemoryCreate(storage, &s, bytes); break;
            case Source::Plain: s = oz::plainFileStream(storage, kept.emplace_back(bytes)); break;
        }
        return s;
    }
    // A list keeps each vector at a fixed address as more are added, which reading in place needs.
    std::list<std::vector<uint8_t>> kept;  // bytes read in place outlive their streams
    // Declared after kept, so it is destroyed first, before the bytes its streams may read.
    oz::DocumentStorage storage;
};

TEST_P(BothKinds, ReadsValuesAndZeroFillsPastTheEnd) {
    ozStream* s = make({0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB, 0xCD});
    EXPECT_EQ(read_16ubit(s), 0x1234);
    EXPECT_EQ(read_32ubit(s), 0x12345678u);
    // From offset 6 only 0xAB and 0xCD remain, giving 0xCDAB with zero high bytes.
    EXPECT_EQ(read_32ubit(s), 0xCDABu);  // two bytes there, two missing
    EXPECT_EQ(read_8ubit(s), 0);
    EXPECT_EQ(ozStream_offset_from_end(s, 0), 0);
    // Reading past the end leaves the position at the end, 8, not 10.
    EXPECT_EQ(ozStream_tell(s), 8u);
    EXPECT_EQ(ozStream_goto(s, 8), 0);
    uint8_t buf[4] = {9, 9, 9, 9};
    ozStream_goto(s, 6);
    // Returns the 2 items actually read while still zeroing the rest of buf.
    EXPECT_EQ(ozStream_read(buf, 1, 4, s), 2u);
    EXPECT_EQ(buf[0], 0xAB);
    EXPECT_EQ(buf[1], 0xCD);
    EXPECT_EQ(buf[2], 0);
    EXPECT_EQ(buf[3], 0);
}

TEST_P(BothKinds, ReadTableRefusesWhatLiesOutside) {
    ozStream* s = make({1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<uint8_t> out;
    EXPECT_TRUE(oz::readTable(s, 2, 4, out, "test table"));
    EXPECT_EQ(out, (std::vector<uint8_t>{3, 4, 5, 6}));
    // A table must lie wholly inside the stream and out is emptied on refusal; an offset near 2^32
    // must not wrap into range, and an empty table is accepted at any offset.
    EXPECT_FALSE(oz::readTable(s, 6, 4, out, "test table"));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(oz::readTable(s, 0xFFFFFFFFu, 2, out, "test table"));
    EXPECT_TRUE(oz::readTable(s, 100, 0, out, "test table"));
    EXPECT_TRUE(out.empty());
    // readAll returns every byte, whatever the current position.
    EXPECT_EQ(oz::readAll(s).size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Streams, BothKinds, ::testing::Values(Source::File, Source::Memory, Source::Plain),
                         [](const auto& info) {
                             return info.param == Source::File ? "File" : info.param == Source::Memory ? "Memory" : "Plain";
                         });

TEST(StreamRegistry, ClosingOneEarlyThenAllClosesEachOnce) {
    oz::DocumentStorage storage;
    ozStream *a = nullptr, *b = nullptr, *c = nullptr;
    oz::streamMemoryCreate(storage, &a, {1});
    oz::streamMemoryCreate(storage, &b, {2});
    ozStream_FILE_create(storage, &c, fileWith({3}));
    EXPECT_EQ(oz::streamRegistered(storage), 3u);
    // Closing one removes it from the registry and closing it again fails; closeAll then closes
    // each remaining stream once and may be repeated.
    EXPECT_EQ(ozStream_close(b), 0);
    EXPECT_EQ(oz::streamRegistered(storage), 2u);
    EXPECT_EQ(ozStream_close(b), -1);  // already gone
    oz::streamCloseAll(storage);
    EXPECT_EQ(oz::streamRegistered(storage), 0u);
    oz::streamCloseAll(storage);  // twice is harmless
}

TEST(StreamReaders, DreadTakesTheStreamOrTheCursor) {
    std::vector<uint8_t> bytes{0x01, 0x02, 0x03, 0x04};
    oz::ByteCursor cur(bytes);
    // With a null stream the value comes from the cursor, which advances; with a stream, as below,
    // the stream is read and the cursor stays at 0.
    EXPECT_EQ(dread_32ubit(nullptr, cur), 0x04030201u);
    EXPECT_EQ(cur.pos(), 4u);
    EXPECT_EQ(sread_32ubit(bytes.data()), 0x04030201u);
    EXPECT_EQ(sread_16ubit(bytes.data() + 2), 0x0403);
    EXPECT_EQ(sread_8ubit(bytes.data() + 3), 0x04);
    oz::DocumentStorage storage;
    ozStream* s = nullptr;
    oz::streamMemoryCreate(storage, &s, {0xAA, 0xBB});
    oz::ByteCursor cur2(bytes);
    EXPECT_EQ(dread_16ubit(s, cur2), 0xBBAA);
    EXPECT_EQ(cur2.pos(), 0u);
}

}  // namespace
