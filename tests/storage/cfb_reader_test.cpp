// The compound-file reader on hand-built files: sound layouts in both block
// sizes, and damaged headers, depots, chains and directories.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "storage/cfb.h"
#include "storage/ole.h"
#include "storage/support.h"
#include "support/cfb_builder.h"

using cfbtest::Entry;

namespace {

// Opens the file through cfb_open_vfs on construction, keeping the result code and all that went
// to standard error. The destructor hands `fs` to cfb_destroy, so the container is released on
// every path, failed assertions included.
struct Opened {
    Cfb* fs = nullptr;
    int result = -1;
    std::string messages;
    explicit Opened(const std::string& path) {
        testing::internal::CaptureStderr();
        result = cfb_open_vfs(&fs, path.c_str(), false, nullptr);
        messages = testing::internal::GetCapturedStderr();
    }
    ~Opened() { cfb_destroy(&fs); }
};

// The stream's bytes, or nullopt-like empty with ok=false when it does not open.
struct Read {
    int open = -1;
    uint32_t size = 0;
    std::vector<uint8_t> bytes;
    std::string messages;
};

// Opens the named stream, copies all of it in one read_copy and closes it. Messages are captured
// across both steps, so warnings printed when a broken chain is truncated land in `messages`.
Read readStream(Cfb* fs, const char* path, const char* name) {
    Read r;
    CfbStream* s = nullptr;
    testing::internal::CaptureStderr();
    r.open = cfb_stream_open(&s, fs, path, name, 'r');
    // Only a stream actually opened is read and closed; otherwise size stays 0 and bytes empty.
    if (s) {
        r.size = s->size;
        r.bytes.resize(s->size);
        // A zero-size stream is not read, since reading an empty stream fails and prints an error.
        if (s->size) {
            EXPECT_TRUE(s->read_copy(s, r.bytes.data(), s->size));
        }
        cfb_stream_close(&s);
    }
    r.messages = testing::internal::GetCapturedStderr();
    return r;
}

// 4095 and 100 bytes go to small blocks, 4096 and 5000 to 512-byte big blocks (5000 needs ten),
// and Empty has no data. With the root that makes six directory entries.
std::vector<Entry> fiveStreams() {
    return {{"WordDocument", cfbtest::pattern(5000, 1)},
            {"1Table", cfbtest::pattern(4095, 2)},
            {"Data", cfbtest::pattern(4096, 3)},
            {"\x05SummaryInformation", cfbtest::pattern(100, 4)},
            {"Empty", {}}};
}

// Reading every stream back checks both kinds of chain; an unknown name gives open result 1.
TEST(CfbReader, ReadsStreamsOfBothBlockSizes) {
    auto entries = fiveStreams();
    auto b = cfbtest::build(entries);
    cfbtest::TempFile f(b.bytes);
    Opened o(f.path);
    ASSERT_EQ(o.result, 0) << o.messages;
    // A sound file must open without any message.
    EXPECT_EQ(o.messages, "");
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        Read r = readStream(o.fs, "/", e.name.c_str());
        ASSERT_EQ(r.open, 0);
        EXPECT_EQ(r.bytes, e.data);
    }
    EXPECT_EQ(o.fs->pps.front()->name, "Root Entry");
    EXPECT_EQ(readStream(o.fs, "/", "NoSuchStream").open, 1);
}

// Entries 1 to 6, with Inner under Sub. Lookup ignores case and takes an empty path, repeated
// slashes or a trailing slash as the root. It fails with 1 when the path names a stream as a
// storage, names no storage, or the name is not directly under that path.
TEST(CfbReader, NamesAndPaths) {
    std::vector<Entry> entries = {{"Data", {1}},   {"1Table", {2}}, {"WordDocument", {3}},
                                  {"0Table", {4}}, {"Sub", {}, 1},  {"Inner", {5, 6}, 2, 5}};
    auto b = cfbtest::build(entries);
    cfbtest::TempFile f(b.bytes);
    Opened o(f.path);
    ASSERT_EQ(o.result, 0);
    // Children stand in descending order ignoring case: letters after digits.
    std::vector<std::string> names;
    ASSERT_EQ(cfb_directory(&names, o.fs, "/"), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"WordDocument", "Sub", "Data", "1Table", "0Table"}));
    struct Case {
        const char* path;
        const char* name;
        int open;
        std::vector<uint8_t> want;
    };
    const Case cases[] = {
        {"/", "worddocument", 0, {3}}, {"", "WordDocument", 0, {3}},  {"//", "DATA", 0, {1}},
        {"/Sub", "Inner", 0, {5, 6}},  {"/sub/", "inner", 0, {5, 6}}, {"/Sub/Inner", "x", 1, {}},
        {"/NoDir", "Inner", 1, {}},    {"/", "Inner", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.name);
        Read r = readStream(o.fs, c.path, c.name);
        EXPECT_EQ(r.open, c.open);
        if (c.open == 0) {
            EXPECT_EQ(r.bytes, c.want);
        }
    }
    // cfb_stat gives the entry's type and size without opening the stream.
    oz::CfbStat st;
    ASSERT_EQ(cfb_stat(&st, o.fs, "/Sub", "Inner"), 0);
    EXPECT_EQ(st.type, kPpsStream);
    EXPECT_EQ(st.size, 2u);
}

// The two names are equal ignoring case: looking up Data returns 0xBB, the bytes of entry 2, while
// the listing still holds both entries.
TEST(CfbReader, DataAndLowerCaseDataTheLaterDecodedWins) {
    // Entry 1 "Data", entry 2 "data" (reached through entry 1's next link).
    auto b = cfbtest::build({{"Data", {0xAA}}, {"data", {0xBB}}});
    cfbtest::TempFile f(b.bytes);
    Opened o(f.path);
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(readStream(o.fs, "/", "Data").bytes, std::vector<uint8_t>{0xBB});
    std::vector<std::string> names;
    ASSERT_EQ(cfb_directory(&names, o.fs, "/"), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"data", "Data"}));
}

// Damaged files: what the container makes of them.
struct Damage {
    const char* name;
    // Damages the bytes after layout; offsets and block numbers come from the Built record.
    std::function<void(cfbtest::Built&)> apply;
    int open;             // cfb_open_vfs result
    // An empty message always matches, since find("") returns 0.
    const char* message;  // expected in the messages ("" none)
};

// Each case damages a freshly built five-stream file. Result 0 must still give WordDocument whole;
// any other result must leave fs null, and result 3 with a named message must also print "duff
// file".
TEST(CfbReader, DamagedContainers) {
    const Damage cases[] = {
        {"depot block number outside the file", [](cfbtest::Built& b) { b.put32(0x4C, 0x7FFFFFF0); }, 3,
         "outside the file"},
        {"more depot blocks than header and extension slots", [](cfbtest::Built& b) { b.put32(0x2C, 110); }, 3,
         "extension blocks"},
        {"more depot blocks than the file has", [](cfbtest::Built& b) { b.put32(0x2C, 100); }, 3, "does not fit"},
        {"extension blocks claimed in a small file", [](cfbtest::Built& b) { b.put32(0x48, 1); }, 3,
         "extension blocks"},
        {"length not a whole number of blocks", [](cfbtest::Built& b) { b.bytes.resize(b.bytes.size() + 100, 0); }, 0,
         "non-integer number of blocks"},
        {"signature damaged", [](cfbtest::Built& b) { b.bytes[7] = 0; }, 3, ""},
        {"root entry with a sibling",
         [](cfbtest::Built& b) {
             // The root gets a next link to entry 5, and entry 4 loses its own, so entry 5 is
             // reached only as the root's sibling.
             b.setEntry32(0, 0x48, 5);
             b.setEntry32(4, 0x48, cfbtest::kNone);
         },
         3, "Invalid root chain"},
        {"sibling cycle", [](cfbtest::Built& b) { b.setEntry32(3, 0x48, 1); }, 3, "Serious directory error 1"},
        {"child link back to the root", [](cfbtest::Built& b) { b.setEntry32(1, 0x4C, 0); }, 3,
         "Serious directory error 0"},
        {"entry index beyond the directory", [](cfbtest::Built& b) { b.setEntry32(2, 0x48, 4000); }, 3,
         "Serious error finding pps 4000"},
        {"directory chain looping", [](cfbtest::Built& b) { b.setLink(b.dirBlocks[1], b.dirBlocks[0]); }, 0, ""},
        {"small-block file chain looping",
         [](cfbtest::Built& b) {
             // The root's start block heads the small-block file; linking it to itself makes that
             // chain loop.
             uint32_t ms = b.get32(b.entryOff(0) + 0x74);
             b.setLink(ms, ms);
         },
         3, "Corrupt small block file"},
        {"small-block depot chain broken", [](cfbtest::Built& b) { b.setLink(b.get32(0x3C), cfbtest::kFree); }, 3,
         "Corrupt file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries 1..5 and the root: two directory blocks.
        auto b = cfbtest::build(fiveStreams());
        c.apply(b);
        cfbtest::TempFile f(b.bytes);
        Opened o(f.path);
        EXPECT_EQ(o.result, c.open) << o.messages;
        EXPECT_NE(o.messages.find(c.message), std::string::npos) << o.messages;
        if (c.open == 0) {
            EXPECT_EQ(readStream(o.fs, "/", "WordDocument").bytes, cfbtest::pattern(5000, 1));
        } else {
            EXPECT_EQ(o.fs, nullptr);
            if (c.open == 3 && *c.message) {
                EXPECT_NE(o.messages.find("duff file"), std::string::npos);
            }
        }
    }
}

// Only WordDocument's chain is damaged: the file still opens, and the stream's size is cut to the
// blocks reached before the break, e.g. ending after two blocks gives 2 × 512 = 1024, a loop after
// three gives 1536, a free link after five gives 2560.
TEST(CfbReader, BrokenStreamChains) {
    struct Case {
        const char* name;
        std::function<void(cfbtest::Built&)> apply;
        uint32_t size;  // the stream's size after opening
        const char* message;
    };
    // WordDocument: 5000 bytes in big blocks 0..9 of its chain.
    const Case cases[] = {
        {"chain ends after two of ten blocks", [](cfbtest::Built& b) { b.setLink(b.start[0] + 1, cfbtest::kEnd); },
         1024, "broken stream, truncating to block 2"},
        {"chain loops back after three blocks", [](cfbtest::Built& b) { b.setLink(b.start[0] + 2, b.start[0]); }, 1536,
         "broken stream, truncating to block 3"},
        {"chain runs into a free block", [](cfbtest::Built& b) { b.setLink(b.start[0] + 4, cfbtest::kFree); }, 2560,
         "truncating to block 5"},
        {"start block beyond the file", [](cfbtest::Built& b) { b.setEntry32(1, 0x74, 0x00FFFFFF); }, 0,
         "truncating to block 0"},
        {"chain longer than the size needs", [](cfbtest::Built& b) { b.setLink(b.start[0] + 9, b.start[2]); }, 5000,
         "extra unused blocks on end of 'WordDocument'"},
    };
    auto full = cfbtest::pattern(5000, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = cfbtest::build(fiveStreams());
        c.apply(b);
        cfbtest::TempFile f(b.bytes);
        Opened o(f.path);
        ASSERT_EQ(o.result, 0) << o.messages;
        Read r = readStream(o.fs, "/", "WordDocument");
        ASSERT_EQ(r.open, 0);
        EXPECT_EQ(r.size, c.size);
        EXPECT_NE(r.messages.find(c.message), std::string::npos) << r.messages;
        // The truncated bytes must be a prefix of the full 5000-byte pattern.
        EXPECT_TRUE(std::equal(r.bytes.begin(), r.bytes.end(), full.begin()));
        // Another stream's chain is left as it was.
        EXPECT_EQ(readStream(o.fs, "/", "Data").bytes, cfbtest::pattern(4096, 3));
    }
}

// A name length of 0, 66 or 0xFFFF marks entry 2 as blank; the file still opens, but that entry
// and Three, reached only through its next link, stay out of the tree.
TEST(CfbReader, NamesOfLengthZeroOrAboveSixtyFourLeaveOutTheSubtree) {
    for (uint16_t len : {uint16_t(0), uint16_t(66), uint16_t(0xFFFF)}) {
        SCOPED_TRACE(len);
        // Entries 1, 2, 3 in one line of next links: damaging entry 2 hides 2 and 3.
        auto b = cfbtest::build({{"One", {1}}, {"Two", {2}}, {"Three", {3}}});
        b.setNameLength(2, len);
        cfbtest::TempFile f(b.bytes);
        Opened o(f.path);
        ASSERT_EQ(o.result, 0);
        EXPECT_NE(o.messages.find("how odd: blank named file in directory"), std::string::npos);
        EXPECT_EQ(readStream(o.fs, "/", "One").open, 0);
        EXPECT_EQ(readStream(o.fs, "/", "Two").open, 1);
        EXPECT_EQ(readStream(o.fs, "/", "Three").open, 1);
    }
}

// 20000 siblings in one line of next links must be decoded to the last one; entry_count counts the
// root too, giving 20001.
TEST(CfbReader, LongSiblingLineNeitherOverflowsNorLoops) {
    std::vector<Entry> entries;
    for (int i = 0; i < 20000; ++i) entries.push_back({"s" + std::to_string(i), {static_cast<uint8_t>(i)}});
    auto b = cfbtest::build(entries);
    cfbtest::TempFile f(b.bytes);
    Opened o(f.path);
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(o.fs->entry_count, 20001u);
    EXPECT_EQ(readStream(o.fs, "/", "s19999").bytes, std::vector<uint8_t>{static_cast<uint8_t>(19999)});
    // The same line closed into a cycle at its end is refused.
    b.setEntry32(20000, 0x48, 1);
    cfbtest::TempFile g(b.bytes);
    Opened bad(g.path);
    EXPECT_EQ(bad.result, 3);
}

TEST(CfbReader, DepotWithExtensionBlocks) {
    // 14000 free blocks push the depot past the header's 109 slots; the
    // stream placed after them is described by extension-listed depot blocks.
    auto data = cfbtest::pattern(300000, 9);
    cfbtest::Options opt;
    opt.padBlocks = 14000;
    auto b = cfbtest::build({{"WordDocument", data}, {"Small", {7, 8, 9}}}, opt);
    // Each depot block maps 128 blocks, so the 109 header slots cover 109 × 128 = 13952; 14000
    // padding blocks push the stream's start beyond them, into blocks mapped only by depot blocks
    // that the extension block lists.
    ASSERT_GT(b.fatBlocks.size(), 109u);
    ASSERT_EQ(b.extBlocks.size(), 1u);
    ASSERT_GT(b.start[0], 109u * 128);
    {
        cfbtest::TempFile f(b.bytes);
        Opened o(f.path);
        ASSERT_EQ(o.result, 0) << o.messages;
        EXPECT_EQ(o.messages, "");
        EXPECT_EQ(readStream(o.fs, "/", "WordDocument").bytes, data);
        EXPECT_EQ(readStream(o.fs, "/", "Small").bytes, (std::vector<uint8_t>{7, 8, 9}));
    }
    // Each damage goes onto a copy of `b`, so the sound build is reused unchanged.
    const Damage cases[] = {
        {"extension block outside the file", [](cfbtest::Built& x) { x.put32(0x44, 0x00FFFFFF); }, 3,
         "outside the file"},
        {"depot block in the extension outside the file",
         [](cfbtest::Built& x) { x.put32(x.blockOff(x.extBlocks[0]), 0x00FFFFFF); }, 3, "outside the file"},
        {"extension count 0 with more than 109 depot blocks", [](cfbtest::Built& x) { x.put32(0x48, 0); }, 3,
         "extension blocks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies the whole Built, bytes included, so the damage stays in `d`.
        auto d = b;
        c.apply(d);
        cfbtest::TempFile f(d.bytes);
        Opened o(f.path);
        EXPECT_EQ(o.result, c.open);
        EXPECT_NE(o.messages.find(c.message), std::string::npos) << o.messages;
    }
}

// A 200-block stream: reading it through a stream adds no block reads, while get_block_ptr fetches
// each block once into a cache held to kCacheResidentMax.
TEST(CfbReader, BlockCacheStaysBoundedAndServesHitsFromMemory) {
    auto data = cfbtest::pattern(200 * 512, 5);
    auto b = cfbtest::build({{"Big", data}});
    cfbtest::TempFile f(b.bytes);
    Opened o(f.path);
    ASSERT_EQ(o.result, 0);
    uint64_t before = o.fs->block_reads;
    Read r = readStream(o.fs, "/", "Big");
    EXPECT_EQ(r.bytes, data);
    // A container being read serves its blocks from its bytes: no block is
    // copied into the cache for a stream read.
    EXPECT_EQ(o.fs->block_reads, before);
    // Through the cache: one fetch per block, never more, and bounded.
    for (BLP k = 0; k < 200; ++k) ASSERT_NE(get_block_ptr(o.fs, b.start[0] + k, false), nullptr);
    EXPECT_EQ(o.fs->block_reads - before, 200u);
    EXPECT_LE(o.fs->resident.size(), kCacheResidentMax);
    // A resident block is served without touching the file.
    before = o.fs->block_reads;
    // The block fetched last must still be resident, so fetching it again adds no read.
    BLP last = b.start[0] + 199;
    ASSERT_NE(get_block_ptr(o.fs, last, false), nullptr);
    EXPECT_EQ(o.fs->block_reads, before);
    // A block outside the file is refused.
    EXPECT_EQ(get_block_ptr(o.fs, static_cast<BLP>(b.bytes.size() / 512), false), nullptr);
}

// Each input fails with 3 and leaves fs null; 76 bytes of 0xD0 are shorter than the 512-byte
// header.
TEST(CfbReader, FilesThatAreNoCompoundFiles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int open;
    };
    std::vector<uint8_t> text(2000, 'a');
    std::vector<uint8_t> word2(2000, 0);
    word2[0] = 0xDB;
    const Case cases[] = {
        {"empty", {}, 3},
        {"76 bytes", std::vector<uint8_t>(76, 0xD0), 3},
        {"text", text, 3},
        {"Word 2", word2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cfbtest::TempFile f(c.bytes);
        Opened o(f.path);
        EXPECT_EQ(o.result, c.open);
        EXPECT_EQ(o.fs, nullptr);
    }
    // A missing path and a directory both fail with 1.
    Opened missing("/nonexistent/dir/file.doc");
    EXPECT_EQ(missing.result, 1);
    EXPECT_NE(missing.messages.find("No such file '/nonexistent/dir/file.doc'"), std::string::npos);
    Opened dir("/tmp");
    EXPECT_EQ(dir.result, 1);
}

// With mode 0400 the container opens in mode 'r', and asking for a stream to write is refused with
// 4 and no handle.
TEST(CfbReader, OpensReadOnlyFiles) {
    auto b = cfbtest::build(fiveStreams());
    cfbtest::TempFile f(b.bytes);
    ASSERT_EQ(chmod(f.path.c_str(), 0400), 0);
    Opened o(f.path);
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(o.fs->mode, 'r');
    CfbStream* s = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(cfb_stream_open(&s, o.fs, "/", "WordDocument", 'w'), 4);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(s, nullptr);
}

// 1Table's 4095 bytes are in small blocks (block_type 0). With whence 2 the offset counts back
// from the end: 4095 − 10 = 4085. At 4094 one byte remains, so a 2-byte read fails and leaves the
// position at 4094. After the 1-byte read, a seek of 1 from 4095 is refused with -1 and "Invalid
// seek".
TEST(CfbReader, StreamPositioningAndEmptyStreams) {
    auto b = cfbtest::build(fiveStreams());
    cfbtest::TempFile f(b.bytes);
    Opened o(f.path);
    ASSERT_EQ(o.result, 0);
    CfbStream* s = nullptr;
    ASSERT_EQ(cfb_stream_open(&s, o.fs, "/", "1Table", 'r'), 0);  // 4095 bytes, small blocks
    EXPECT_EQ(s->block_type, 0);
    EXPECT_EQ(s->lseek(s, 0, 2), 4095);
    EXPECT_EQ(s->lseek(s, 10, 2), 4085);
    uint8_t buf[4];
    ASSERT_EQ(s->lseek(s, 4094, 0), 4094);
    EXPECT_FALSE(s->read_copy(s, buf, 2));  // both bytes would lie in one block
    EXPECT_EQ(s->tell(s), 4094u);
    EXPECT_TRUE(s->read_copy(s, buf, 1));
    testing::internal::CaptureStderr();
    EXPECT_EQ(s->lseek(s, 1, 1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid seek\n");
    cfb_stream_close(&s);

    // The empty stream accepts a seek to 0, but any read fails with "Reading from NULL file".
    ASSERT_EQ(cfb_stream_open(&s, o.fs, "/", "Empty", 'r'), 0);
    EXPECT_EQ(s->lseek(s, 0, 0), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s->read_copy(s, buf, 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Reading from NULL file\n");
    cfb_stream_close(&s);
}

}  // namespace
