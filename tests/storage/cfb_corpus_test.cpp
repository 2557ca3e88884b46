// Real documents through the compound-file reader: every stream's name, size
// and checksum as an independent reader (python3-olefile) lists them, and the
// five document streams handed out by ozOLEDecode.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "storage/cfb.h"
#include "storage/ole.h"
#include "storage/support.h"
#include "support/cfb_builder.h"
#include "support/cfb_streams.h"
#include "support/run.h"
#include "support/corpus.h"

namespace {

// One row per stream as the independent reader listed it; `path` is matched whole against the keys
// `allStreams` returns, and `path + 1` drops the leading slash only for the trace label.
struct StreamRow {
    const char* path;  // "/" and the name; storages separated by "/"
    uint32_t size;
    uint32_t crc;
};

// A fixture and every stream it holds; the count is compared with the container's own, so a stream
// the container invents or loses fails even if every listed row matches.
struct DocCase {
    const char* file;
    std::vector<StreamRow> streams;
};

// Taken once with python3-olefile (listdir, openstream, zlib.crc32).
const DocCase kDocs[] = {
    {"simple.doc",  // Word 97
     {{"/\x01" "CompObj", 106, 0xef387855},
      {"/\x05" "DocumentSummaryInformation", 4096, 0x391fafbe},
      {"/\x05" "SummaryInformation", 4096, 0xd90fcd8f},
      {"/1Table", 4096, 0x89d3be38},
      {"/WordDocument", 4096, 0xf302ab64}}},
    {"Bug46610_1.doc",  // Word 97 with a Data stream
     {{"/\x01" "CompObj", 121, 0x7b3f40fd},
      {"/\x05" "DocumentSummaryInformation", 4096, 0x6b674cac},
      {"/\x05" "SummaryInformation", 4096, 0x424456b6},
      {"/1Table", 7090, 0xce99b6f5},
      {"/Data", 4096, 0xc71c0011},
      {"/WordDocument", 4148, 0x6ddef637}}},
    {"Word6.doc",
     {{"/\x01" "CompObj", 98, 0x76c4951a},
      {"/\x01" "Ole", 20, 0xbe8e300c},
      {"/\x05" "DocumentSummaryInformation", 116, 0x113e1127},
      {"/\x05" "SummaryInformation", 388, 0x313a0dd8},
      {"/WordDocument", 2579, 0x0aa69114}}},
    {"52117.doc",  // Word 6
     {{"/\x01" "CompObj", 98, 0x76c4951a},
      {"/\x01" "Ole", 20, 0xbe8e300c},
      {"/\x05" "DocumentSummaryInformation", 72, 0x572ef91e},
      {"/\x05" "SummaryInformation", 472, 0x0ee8cf73},
      {"/WordDocument", 3169, 0x84b2eaf6}}},
    {"Word95.doc",
     {{"/\x01" "CompObj", 98, 0x76c4951a},
      {"/\x01" "Ole", 20, 0xbe8e300c},
      {"/\x05" "DocumentSummaryInformation", 116, 0x113e1127},
      {"/\x05" "SummaryInformation", 95660, 0x57543ebf},
      {"/WordDocument", 2660, 0x1d15e3ca}}},
    {"TestRobert_Flaherty.doc",  // a spreadsheet
     {{"/\x05" "DocumentSummaryInformation", 4096, 0x716eaa15},
      {"/\x05" "SummaryInformation", 4096, 0xcf428960},
      {"/Book", 5881, 0x56094bbc},
      {"/Workbook", 5984, 0x65b35ada}}},
};

// Fixtures resolve under OZ_FIXTURES_DIR; the sweep at the end uses OZ_CORPUS_DIR instead.
std::string fixture(const char* name) { return std::string(OZ_FIXTURES_DIR) + "/" + name; }

using cfbtest::allStreams;

// Goes straight through the container, without the document layer, so a mismatch here points at
// block chains or directory decoding rather than at which streams are handed out.
TEST(CfbCorpus, EveryStreamMatchesAnIndependentReader) {
    for (const auto& doc : kDocs) {
        SCOPED_TRACE(doc.file);
        Cfb* fs = nullptr;
        ASSERT_EQ(cfb_open_vfs(&fs, fixture(doc.file).c_str(), false, nullptr), 0);
        auto streams = allStreams(fs);
        EXPECT_EQ(streams.size(), doc.streams.size());
        for (const auto& row : doc.streams) {
            SCOPED_TRACE(row.path + 1);
            // A listed stream the container did not find stops this row with a failed assertion,
            // before its size and checksum are checked.
            auto it = streams.find(row.path);
            ASSERT_NE(it, streams.end());
            EXPECT_EQ(it->second.size(), row.size);
            EXPECT_EQ(cfbtest::crc32(it->second), row.crc);
        }
        // Reading kept the cache within its bound.
        EXPECT_LE(fs->resident.size(), kCacheResidentMax);
        // cfb_destroy must also clear the caller's pointer, which the next check holds it to.
        EXPECT_EQ(cfb_destroy(&fs), 0);
        EXPECT_EQ(fs, nullptr);
    }
}

// Checksums what oz::readAll gives back, to compare with the listed zlib CRC-32.
uint32_t crcOf(ozStream* s) {
    auto bytes = oz::readAll(s);
    return cfbtest::crc32(bytes);
}

// Only five names are handed out. A file that lists one must give a container-backed stream of the
// listed size and checksum; a file without it must give null. The spreadsheet has none of the
// five, yet its decode still returns 0.
TEST(CfbCorpus, DocumentStreamsThroughOzOLEDecode) {
    for (const auto& doc : kDocs) {
        SCOPED_TRACE(doc.file);
        auto bytes = oztest::readBytes(fixture(doc.file));
        oz::DocumentStorage storage;
        ozStream *mainS, *t0, *t1, *data, *summary;
        ASSERT_EQ(ozOLEDecode(storage, bytes, &mainS, &t0, &t1, &data, &summary), 0);
        std::map<std::string, ozStream*> got = {{"/WordDocument", mainS},
                                                 {"/0Table", t0},
                                                 {"/1Table", t1},
                                                 {"/Data", data},
                                                 {"/\x05" "SummaryInformation", summary}};
        for (auto& [name, s] : got) {
            SCOPED_TRACE(name);
            auto row = std::find_if(doc.streams.begin(), doc.streams.end(),
                                    [&](const StreamRow& r) { return name == r.path; });
            // No row for this name, e.g. Word6.doc has neither 1Table nor Data, so the handle must
            // be null.
            if (row == doc.streams.end()) {
                EXPECT_EQ(s, nullptr);
                continue;
            }
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->kind, CFB_STREAM);
            EXPECT_EQ(oz::streamSize(s), row->size);
            EXPECT_EQ(crcOf(s), row->crc);
        }
        // Release must unregister every stream and drop the container; the repeated call checks
        // that releasing an already empty storage does nothing harmful.
        ozOLEFree(storage);
        EXPECT_EQ(oz::streamRegistered(storage), 0u);
        EXPECT_EQ(storage.container(), nullptr);
        ozOLEFree(storage);  // a second release finds nothing
    }
}

TEST(CfbCorpus, StreamReadsAcrossBlocksAndAtTheEnd) {
    // WordDocument of Bug46610_1.doc is a big-block stream of 4148 bytes.
    auto bytes = oztest::readBytes(fixture("Bug46610_1.doc"));
    oz::DocumentStorage storage;
    ozStream *mainS, *t0, *t1, *data, *summary;
    ASSERT_EQ(ozOLEDecode(storage, bytes, &mainS, &t0, &t1, &data, &summary), 0);
    ASSERT_NE(mainS, nullptr);
    auto all = oz::readAll(mainS);
    ASSERT_EQ(all.size(), 4148u);
    // 10 bytes straddling the first block boundary.
    ASSERT_EQ(ozStream_goto(mainS, 506), 0);
    uint8_t buf[10];
    EXPECT_EQ(ozStream_read(buf, 1, 10, mainS), 10u);
    EXPECT_TRUE(std::equal(buf, buf + 10, all.begin() + 506));
    // The last byte reads; a 4-byte value over the end gives the bytes there.
    ASSERT_EQ(ozStream_goto(mainS, 4147), 0);
    EXPECT_EQ(read_8ubit(mainS), all[4147]);
    ASSERT_EQ(ozStream_goto(mainS, 4146), 0);
    // Only two bytes remain at 4146; they come back little-endian with the upper two bytes zero,
    // e.g. 0x34 then 0x12 gives 0x1234.
    EXPECT_EQ(read_32ubit(mainS), static_cast<uint32_t>(all[4146] | (all[4147] << 8)));
    // Seeking to the size itself (4148) is allowed as the end position; one byte past it is
    // refused.
    EXPECT_EQ(ozStream_goto(mainS, 4148), 0);
    EXPECT_NE(ozStream_goto(mainS, 4149), 0);
    ozOLEFree(storage);
}

// Every corpus document opens without a crash and with the expected verdict.
TEST(CfbCorpus, SweepEveryDocument) {
    // A missing corpus directory skips the sweep instead of failing it.
    const std::string dir = OZ_CORPUS_DIR;
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) GTEST_SKIP() << "no corpus at " << dir;
    // Documents whose verdict is not "opened with a WordDocument stream".
    const std::map<std::string, std::pair<int, bool>> exceptions = {
        {"word2.doc", {2, false}},                 // plain Word 2 file
        {"TestRobert_Flaherty.doc", {0, false}},   // a spreadsheet
        // Fuzzed: a blank-named entry and a broken small-block file; the
        // fallback reader finds a chain it cannot follow.
        {"clusterfuzz-testcase-POIHWPFFuzzer-5696094627495936.doc", {5, false}},
    };
    // Every file must decode with result 0 and a WordDocument stream unless its base name is in
    // `exceptions`, whose pair gives the expected result and whether a main stream is expected.
    const std::vector<std::string> files = oztest::corpusDocuments();
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const std::string path = dir + "/" + file;
        // Exceptions are keyed by the name after the last slash, so a file in a corpus
        // subdirectory matches by its bare name.
        std::string base = path.substr(path.rfind('/') + 1);
        SCOPED_TRACE(base);
        auto bytes = oztest::readBytes(path);
        oz::DocumentStorage storage;
        ozStream *mainS, *t0, *t1, *data, *summary;
        int r = ozOLEDecode(storage, bytes, &mainS, &t0, &t1, &data, &summary);
        auto ex = exceptions.find(base);
        int wantResult = ex == exceptions.end() ? 0 : ex->second.first;
        bool wantMain = ex == exceptions.end() ? true : ex->second.second;
        EXPECT_EQ(r, wantResult);
        EXPECT_EQ(mainS != nullptr, wantMain);
        // Every stream handed out is read to its end, so its whole chain is followed and not
        // merely opened.
        for (ozStream* s : {mainS, t0, t1, data, summary})
            if (s) oz::readAll(s);
        // Each file gets its own storage, and its release must leave no stream registered.
        ozOLEFree(storage);
        EXPECT_EQ(oz::streamRegistered(storage), 0u);
    }
}

}  // namespace
