// The fallback reader and the document-storage verdicts: files the container
// refuses, files that are no compound files, and the fallback's own limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "storage/cfb.h"
#include "storage/file.h"
#include "storage/ole.h"
#include "storage/support.h"
#include "support/cfb_builder.h"

using cfbtest::Entry;

namespace {

// `result` starts at -1 and the handles at null, so a decode that never writes them shows up;
// `messages` keeps whatever went to standard error.
struct Decoded {
    int result = -1;
    ozStream *main = nullptr, *t0 = nullptr, *t1 = nullptr, *data = nullptr, *summary = nullptr;
    std::string messages;
};

// The storage holds what was opened; `bytes` must outlive it.
Decoded decode(oz::DocumentStorage& storage, const std::vector<uint8_t>& bytes) {
    Decoded d;
    // Standard error is captured so the verdict messages stay out of the test output and can be
    // checked.
    testing::internal::CaptureStderr();
    d.result = ozOLEDecode(storage, bytes, &d.main, &d.t0, &d.t1, &d.data, &d.summary);
    d.messages = testing::internal::GetCapturedStderr();
    return d;
}

// Four document streams, plus ObjectPool holding the storage _7, which holds Contents, two levels
// down. 4095 and 4096 bytes fall either side of the small-block cutoff, and 5000 spans several
// 512-byte blocks.
std::vector<Entry> docEntries() {
    return {{"WordDocument", cfbtest::pattern(5000, 1)},
            {"1Table", cfbtest::pattern(4095, 2)},
            {"Data", cfbtest::pattern(4096, 3)},
            {"\x05SummaryInformation", cfbtest::pattern(100, 4)},
            {"ObjectPool", {}, 1},
            {"_7", {}, 1, 5},
            {"Contents", cfbtest::pattern(10, 6), 2, 6}};
}

// Each damage makes the container refuse the file with 3; the same bytes must still decode through
// the fallback with result 0 and unchanged stream contents.
TEST(CfbFallback, RefusedContainerOpensThroughTheFallback) {
    struct Case {
        const char* name;
        void (*apply)(cfbtest::Built&);
    };
    const Case cases[] = {
        {"extension count in a small file", [](cfbtest::Built& b) { b.put32(0x48, 1); }},
        {"sibling cycle", [](cfbtest::Built& b) { b.setEntry32(5, 0x48, 1); }},
        {"sibling index outside the directory", [](cfbtest::Built& b) { b.setEntry32(4, 0x4C, 0x7FFFFFFF); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh build per case, so one case's damage never reaches the next.
        auto b = cfbtest::build(docEntries());
        c.apply(b);
        Cfb* fs = nullptr;
        testing::internal::CaptureStderr();
        EXPECT_EQ(cfb_open_bytes(&fs, b.bytes, "doc"), 3);
        testing::internal::GetCapturedStderr();

        oz::DocumentStorage storage;
        Decoded d = decode(storage, b.bytes);
        ASSERT_EQ(d.result, 0) << d.messages;
        ASSERT_NE(d.main, nullptr);
        // Not a CFB_STREAM: the main stream is served from the fallback's extracted data, not from
        // the container.
        EXPECT_NE(d.main->kind, CFB_STREAM);
        EXPECT_EQ(oz::readAll(d.main), cfbtest::pattern(5000, 1));
        ASSERT_NE(d.t1, nullptr);
        EXPECT_EQ(oz::readAll(d.t1), cfbtest::pattern(4095, 2));
        ASSERT_NE(d.data, nullptr);
        EXPECT_EQ(oz::readAll(d.data), cfbtest::pattern(4096, 3));
        // No 0Table entry was built, so this handle stays null.
        EXPECT_EQ(d.t0, nullptr);
        // The fallback renames the summary stream, so it is not handed out.
        EXPECT_EQ(d.summary, nullptr);
        pps_entry* renamed = myfind(storage, "fSummaryInformation", 0);
        ASSERT_NE(renamed, nullptr);
        EXPECT_EQ(renamed->data, cfbtest::pattern(100, 4));
        // Objects at level 2 are found but not extracted.
        pps_entry* obj = ozFindObject(storage, 7);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->type, kPpsStorage);
        pps_entry* contents = myfind(storage, "Contents", 0);
        ASSERT_NE(contents, nullptr);
        EXPECT_FALSE(contents->extracted);
        ozOLEFree(storage);
        EXPECT_EQ(oz::streamRegistered(storage), 0u);
        // After release the tree is empty, so lookups by name fail; the repeated release must then
        // do nothing.
        EXPECT_EQ(myfind(storage, "WordDocument", 0), nullptr);
        ozOLEFree(storage);
    }
}

// Inputs that give no document: each case has its own verdict, and none may hand out a main
// stream.
TEST(CfbFallback, VerdictsOnFilesThatAreNoCompoundFiles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    };
    std::vector<uint8_t> word2(1536, 0);
    word2[0] = 0xDB;
    std::vector<uint8_t> text(1536, 'x');
    std::vector<uint8_t> d0(1536, 0);
    d0[0] = 0xD0;
    std::vector<uint8_t> binary(1536, 0x01);
    // The header claims 110 depot blocks, one more than the 109 header slots, with no extension
    // blocks to hold the rest.
    auto tooManyDepots = cfbtest::build(docEntries());
    tooManyDepots.put32(0x2C, 110);
    auto rootNotFirst = cfbtest::build(docEntries());
    // Writes the root type into entry 2, so a second entry besides entry 0 claims to be the root.
    rootNotFirst.bytes[rootNotFirst.entryOff(2) + 0x42] = 5;
    rootNotFirst.put32(0x48, 1);  // refused by the container as well
    auto loopingStream = cfbtest::build(docEntries());
    // Links the fourth block of WordDocument's chain back to its first, so following the chain
    // never ends.
    loopingStream.setLink(loopingStream.start[0] + 3, loopingStream.start[0]);
    loopingStream.put32(0x48, 1);  // refused by the container as well
    const Case cases[] = {
        {"empty", {}, 5},
        {"text", text, 8},
        {"Word 2", word2, 2},
        {"D0 without the signature", d0, 9},
        {"other binary", binary, 9},
        {"more than 109 depot blocks", tooManyDepots.bytes, 5},
        {"root type on entry 2", rootNotFirst.bytes, 5},
        {"stream chain looping", loopingStream.bytes, 5},
    };
    // One storage serves every case; each case releases it and checks that nothing is still
    // registered before the next decode.
    oz::DocumentStorage storage;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(storage, c.bytes);
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(d.main, nullptr);
        ozOLEFree(storage);
        EXPECT_EQ(oz::streamRegistered(storage), 0u);
    }
    // A file that cannot be read never reaches the storage: reading it fails
    // with the system's reason.
    std::vector<uint8_t> bytes{1, 2, 3};
    std::string error;
    // On failure readFile empties the buffer (the three bytes set above are gone) and words the
    // error with the path and the system's message.
    EXPECT_FALSE(oz::readFile("/nonexistent/dir/file.doc", bytes, error));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(error, "Failed to open /nonexistent/dir/file.doc: No such file or directory");
    // A directory opens but cannot be read, so this failure is reported at the read step.
    EXPECT_FALSE(oz::readFile("/tmp", bytes, error));
    EXPECT_EQ(error, "Failed to read /tmp: Is a directory");
}

// Runs the fallback decoder alone, with no container first, over 60 next-linked siblings and a
// stream under a storage at level 2.
TEST(CfbFallback, DirectDecodeLevelsBlockSizesAndDepth) {
    // 60 siblings in one line of next links, plus a stream in a storage.
    std::vector<Entry> entries = {{"Big", cfbtest::pattern(4096, 1)}, {"Small", cfbtest::pattern(4095, 2)},
                                  {"Store", {}, 1}, {"Deep", {1, 2}, 2, 3}};
    for (int i = 0; i < 60; ++i) entries.push_back({"z" + std::to_string(i), {static_cast<uint8_t>(i)}});
    auto b = cfbtest::build(entries);

    // With maxLevel 1 the walk stops above Deep at level 2; with 0, Deep is extracted too, as the
    // check on `extracted` shows.
    for (uint16_t maxLevel : {uint16_t(1), uint16_t(0)}) {
        SCOPED_TRACE(maxLevel);
        std::vector<pps_entry> tree;
        // root starts at 99 so the check below proves the decoder wrote 0.
        uint32_t root = 99;
        testing::internal::CaptureStderr();
        int r = cfbFallbackDecode(b.bytes, &tree, &root, maxLevel);
        std::string msgs = testing::internal::GetCapturedStderr();
        ASSERT_EQ(r, 0);
        EXPECT_EQ(root, 0u);
        auto byName = [&](const std::string& n) -> pps_entry* {
            for (auto& e : tree)
                if (e.name == n) return &e;
            return nullptr;
        };
        ASSERT_NE(byName("Big"), nullptr);
        EXPECT_EQ(byName("Big")->data, cfbtest::pattern(4096, 1));
        EXPECT_EQ(byName("Small")->data, cfbtest::pattern(4095, 2));
        EXPECT_EQ(byName("Deep")->level, 2);
        EXPECT_EQ(byName("Deep")->extracted, maxLevel == 0);
        // The line of siblings is cut at the depth limit: early ones are
        // extracted, the last ones are left outside the tree.
        EXPECT_TRUE(byName("z0")->extracted);
        EXPECT_FALSE(byName("z59")->extracted);
        EXPECT_EQ(byName("z59")->level, 0xFFFF);
        // freeOLEtree must leave the vector empty.
        freeOLEtree(&tree);
        EXPECT_TRUE(tree.empty());
    }
    // A null tree or root output is refused with 4.
    EXPECT_EQ(cfbFallbackDecode(b.bytes, nullptr, nullptr, 1), 4);
}

}  // namespace
