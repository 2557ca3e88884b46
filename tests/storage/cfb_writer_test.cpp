// The compound-file writer: what it writes reads back, through this
// library's reader and through an independent one (python3-olefile).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "storage/cfb.h"
#include "support/cfb_builder.h"
#include "support/cfb_streams.h"
#include "support/probes.h"
#include "support/run.h"

namespace {

struct TempPath {
    std::string path;
    TempPath() {
        std::string name = oztest::tempBase() + "/oz-cfbw-XXXXXX";
        int fd = mkstemp(name.data());
        if (fd >= 0) close(fd);
        path = name;
    }
    ~TempPath() { unlink(path.c_str()); }
};

struct Spec {
    std::string dir;  // "/" or "/Storage"
    std::string name;
    std::vector<uint8_t> data;
    std::vector<uint32_t> writes = {};  // sizes of successive writes; empty: one write
};

// Creates a compound file with the given streams; the result of cfb_destroy.
int writeFile(const std::string& path, const std::vector<Spec>& specs, const CfbWrappers* w = nullptr) {
    Cfb* fs = nullptr;
    // Stderr is captured for the whole run and thrown away, so the writer's diagnostics do not
    // clutter the test log; every return path must release the capture, as the early return below
    // does.
    testing::internal::CaptureStderr();
    int r = cfb_create_vfs(&fs, path.c_str(), false, w);
    if (r != 0) {
        testing::internal::GetCapturedStderr();
        return r;
    }
    bool ok = true;
    for (const auto& s : specs) {
        CfbStream* st = nullptr;
        // A stream that cannot be opened marks the run failed, but the remaining specs are still
        // written, so one bad entry does not hide problems with the rest.
        if (cfb_stream_open(&st, fs, s.dir.c_str(), s.name.c_str(), 'w') != 0) {
            ok = false;
            continue;
        }
        std::vector<uint32_t> writes = s.writes;
        // Empty data becomes a single zero-length write, which must then report 0.
        if (writes.empty()) writes.push_back(static_cast<uint32_t>(s.data.size()));
        size_t at = 0;
        for (uint32_t n : writes) {
            // Each write must report exactly its own size; at advances by it, so the writes {1000,
            // 3000, 95, 1, 1904} start at offsets 0, 1000, 4000, 4095 and 4096, and the one-byte
            // write is the one that crosses 4095.
            if (st->write(st, s.data.data() + at, n) != static_cast<int64_t>(n)) ok = false;
            at += n;
        }
        cfb_stream_close(&st);
    }
    // The container is flushed here, so its status is the result only when every open and write
    // succeeded; otherwise -1, whatever destroy returned.
    int d = cfb_destroy(&fs);
    testing::internal::GetCapturedStderr();
    return ok ? d : -1;
}

std::map<std::string, std::vector<uint8_t>> readBack(const std::string& path) {
    std::map<std::string, std::vector<uint8_t>> out;
    Cfb* fs = nullptr;
    testing::internal::CaptureStderr();
    int r = cfb_open_vfs(&fs, path.c_str(), false, nullptr);
    std::string msgs = testing::internal::GetCapturedStderr();
    // Reading a written file must succeed and print nothing; any message from the reader fails the
    // test and is shown with the failure.
    EXPECT_EQ(r, 0) << msgs;
    EXPECT_EQ(msgs, "");
    if (r != 0) return out;
    out = cfbtest::allStreams(fs);
    cfb_destroy(&fs);
    return out;
}

// "path size crc" lines from python3-olefile, sorted by path.
std::map<std::string, std::pair<size_t, uint32_t>> olefileListing(const std::string& path) {
    // The path goes in as sys.argv[1] inside single quotes, and 2>&1 merges Python's errors into
    // the output so a traceback line fails the parse below instead of vanishing; each stream
    // prints its slash-joined path, its length and its unsigned CRC-32.
    std::string cmd =
        "/usr/bin/python3 -c \"import olefile,sys,zlib\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "for e in o.listdir(streams=True,storages=False):\n"
        "  d=o.openstream(e).read()\n"
        "  print('/'+'/'.join(e), len(d), zlib.crc32(d)&0xffffffff)\n\" '" +
        path + "' 2>&1";
    std::map<std::string, std::pair<size_t, uint32_t>> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char line[1024];
    while (fgets(line, sizeof line, p)) {
        char name[512];
        size_t size;
        unsigned long crc;
        // A line without the three fields, such as an error from the script, is reported as a
        // failure; the name is read up to 511 characters so it fits name with its terminator.
        if (sscanf(line, "%511s %zu %lu", name, &size, &crc) == 3)
            out[name] = {size, static_cast<uint32_t>(crc)};
        else
            ADD_FAILURE() << "olefile: " << line;
    }
    pclose(p);
    return out;
}

// Without the independent reader only this library's is compared; the test
// then ends with skipWithoutOlefile().
void expectBothReadersAgree(const std::string& path, const std::vector<Spec>& specs) {
    auto ours = readBack(path);
    // The count is checked before the loop because ours[full] inserts an empty entry for any path
    // that is missing.
    EXPECT_EQ(ours.size(), specs.size());
    for (const auto& s : specs) {
        std::string full = (s.dir == "/" ? "/" : s.dir + "/") + s.name;
        SCOPED_TRACE(full);
        EXPECT_EQ(ours[full], s.data);
    }
    // missingOlefile returns the reason the module cannot be used, empty when it can; without it
    // only this library's reader is checked.
    if (!oztest::missingOlefile().empty()) return;
    auto theirs = olefileListing(path);
    EXPECT_EQ(theirs.size(), specs.size());
    for (const auto& s : specs) {
        std::string full = (s.dir == "/" ? "/" : s.dir + "/") + s.name;
        SCOPED_TRACE(full);
        auto it = theirs.find(full);
        // ASSERT_NE returns from this helper on the first path olefile did not list, leaving the
        // later paths unchecked while the test itself goes on.
        ASSERT_NE(it, theirs.end());
        EXPECT_EQ(it->second.first, s.data.size());
        // The independent reader is compared by size and CRC-32 rather than byte by byte, since
        // only those come back through the pipe.
        EXPECT_EQ(it->second.second, cfbtest::crc32(s.data));
    }
}

// Called last: a test that could not compare with python3-olefile is
// skipped, naming why, once its own checks have passed.
void skipWithoutOlefile() {
    if (auto missing = oztest::missingOlefile(); !missing.empty()) GTEST_SKIP() << missing;
}

TEST(CfbWriter, RoundTripsStreamsOfEverySizeClass) {
    // 0 and 1 are the edge cases; 4095 and 4096 sit either side of the point where a stream moves
    // from small to big blocks, and 100000 spans many big blocks.
    const size_t sizes[] = {0, 1, 64, 4095, 4096, 100000};
    for (size_t n : sizes) {
        SCOPED_TRACE(n);
        TempPath t;
        std::vector<Spec> specs = {{"/", "WordDocument", cfbtest::pattern(n, static_cast<uint32_t>(n))}};
        ASSERT_EQ(writeFile(t.path, specs), 0);
        expectBothReadersAgree(t.path, specs);
    }
    skipWithoutOlefile();
}

TEST(CfbWriter, RoundTripsManyStreamsAndStorages) {
    TempPath t;
    std::vector<Spec> specs = {
        {"/", "WordDocument", cfbtest::pattern(100000, 1)},
        {"/", "1Table", cfbtest::pattern(4095, 2)},
        {"/", "Data", cfbtest::pattern(4096, 3)},
        {"/", "\x05SummaryInformation", cfbtest::pattern(300, 4)},
        {"/ObjectPool/_1234", "\x01Ole", cfbtest::pattern(20, 5)},
        {"/ObjectPool/_1234", "Contents", cfbtest::pattern(9000, 6)},
        // A small stream grown past 4095 bytes in several writes moves to big blocks.
        {"/", "Grown", cfbtest::pattern(6000, 7), {1000, 3000, 95, 1, 1904}},
        {"/", "Empty", {}},
    };
    // Forty more root streams of 0 to 1443 bytes (i * 37) give the directory many entries and many
    // small streams side by side.
    for (int i = 0; i < 40; ++i) specs.push_back({"/", "s" + std::to_string(i), cfbtest::pattern(i * 37, 100 + i)});
    ASSERT_EQ(writeFile(t.path, specs), 0);
    expectBothReadersAgree(t.path, specs);
    skipWithoutOlefile();
}

TEST(CfbWriter, HeaderAndDirectoryFields) {
    TempPath t;
    std::vector<Spec> specs = {{"/", "Small", cfbtest::pattern(100, 1)}, {"/", "caf\xe9", {1, 2, 3}}};
    ASSERT_EQ(writeFile(t.path, specs), 0);
    FILE* f = fopen(t.path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Reads at most 64 KiB; the written file must consist of whole 512-byte blocks.
    std::vector<uint8_t> bytes(1 << 16);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
    fclose(f);
    ASSERT_EQ(bytes.size() % 512, 0u);
    // Little-endian 32-bit value at byte offset o of the file.
    auto u32 = [&](size_t o) {
        return static_cast<uint32_t>(bytes[o] | (bytes[o + 1] << 8) | (bytes[o + 2] << 16) |
                                     (static_cast<uint32_t>(bytes[o + 3]) << 24));
    };
    EXPECT_EQ(u32(0x40), 1u);  // one small-block depot block
    // The header field at 0x30 gives the first directory block; block n starts at (n + 1) * 512
    // because the 512-byte header comes first, and the root is the first 128-byte entry there.
    uint32_t dir = u32(0x30);
    size_t root = (dir + 1) * 512;
    // The root's size covers the small-block file it starts.
    EXPECT_EQ(u32(root + 0x78), 512u);
    // 0x74 holds the root's start block, which must point at a real block rather than the end
    // marker.
    EXPECT_NE(u32(root + 0x74), cfbtest::kEnd);
    // Names are stored unsigned: 0xE9 becomes the unit 0x00E9.
    bool found = false;
    // Entries 1 to 3 follow the root; names are UTF-16LE, so 'c', 'a', 'f' sit at bytes 0, 2 and
    // 4, and the fourth unit's low byte at 6 and high byte at 7.
    for (int i = 1; i < 4; ++i) {
        size_t e = root + i * 128;
        if (bytes[e] == 'c' && bytes[e + 6] == 0xE9) {
            found = true;
            EXPECT_EQ(bytes[e + 7], 0);
            // Byte 0x40 is the name length in bytes including the terminator: (4 units + 1) * 2 =
            // 10.
            EXPECT_EQ(bytes[e + 0x40], 10);
        }
    }
    EXPECT_TRUE(found);
    // The same single-byte name must find the stream again when read back.
    EXPECT_EQ(readBack(t.path)["/caf\xe9"], (std::vector<uint8_t>{1, 2, 3}));
}

TEST(CfbWriter, MoreThan109DepotBlocksUseExtensionBlocks) {
    TempPath t;
    // 8 MB: about 16400 blocks, 129 depot blocks.
    std::vector<Spec> specs = {{"/", "Big", cfbtest::pattern(8u << 20, 11)}, {"/", "Small", {1, 2, 3}}};
    ASSERT_EQ(writeFile(t.path, specs), 0);
    FILE* f = fopen(t.path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint8_t h[512];
    ASSERT_EQ(fread(h, 1, 512, f), 512u);
    fclose(f);
    // 8 << 20 bytes is 16384 blocks of 512; at 128 entries per depot block that needs 128 depot
    // blocks plus one to cover the depot itself, 129 in all. The count at 0x2C is read here from
    // its low three bytes.
    uint32_t numbbd = h[0x2C] | (h[0x2D] << 8) | (h[0x2E] << 16);
    // The header lists only 109 depot blocks; the other 20 go in extension blocks counted at 0x48,
    // and one block of 127 entries holds them.
    uint32_t numxbbd = h[0x48] | (h[0x49] << 8);
    EXPECT_GT(numbbd, 109u);
    EXPECT_EQ(numxbbd, 1u);
    expectBothReadersAgree(t.path, specs);
    skipWithoutOlefile();
}

// Writes that fail after a number of successful calls.
int gWritesLeft = 0;
// Replaces the write wrapper: each call uses up one of gWritesLeft, and once the count is spent
// every later call fails with ENOSPC; with gWritesLeft = 1 the first call writes and the second
// fails.
ssize_t failingWrite(int fd, const void* buf, size_t n) {
    if (gWritesLeft-- <= 0) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, buf, n);
}

TEST(CfbWriter, AFailedWriteFailsTheCall) {
    CfbWrappers w = default_wrappers;
    w.write = failingWrite;
    // The failure is injected after 1, 5 and 40 successful writes, so it lands at different points
    // in the writing; each must surface as a nonzero result from writeFile.
    for (int allowed : {1, 5, 40}) {
        SCOPED_TRACE(allowed);
        TempPath t;
        gWritesLeft = allowed;
        std::vector<Spec> specs = {{"/", "WordDocument", cfbtest::pattern(100000, 1)}};
        EXPECT_NE(writeFile(t.path, specs, &w), 0);
    }
}

TEST(CfbWriter, NewContainerClosedAtOnceStaysOneBlock) {
    TempPath t;
    Cfb* fs = nullptr;
    testing::internal::CaptureStderr();
    ASSERT_EQ(cfb_create_vfs(&fs, t.path.c_str(), false, nullptr), 0);
    EXPECT_EQ(cfb_destroy(&fs), 0);
    testing::internal::GetCapturedStderr();
    struct stat st;
    ASSERT_EQ(stat(t.path.c_str(), &st), 0);
    // A container with no streams is the 512-byte header alone.
    EXPECT_EQ(st.st_size, 512);
    testing::internal::CaptureStderr();
    // Error results are pinned as exact codes: an unwritable path and a null out pointer each give
    // their own value.
    EXPECT_EQ(cfb_create_vfs(&fs, "/nonexistent/dir/x.cfb", false, nullptr), 4);
    EXPECT_EQ(cfb_create_vfs(nullptr, t.path.c_str(), false, nullptr), 8);
    testing::internal::GetCapturedStderr();
}

TEST(CfbWriter, DirectoryListingStatAndDumps) {
    TempPath t;
    Cfb* fs = nullptr;
    testing::internal::CaptureStderr();
    ASSERT_EQ(cfb_create_vfs(&fs, t.path.c_str(), false, nullptr), 0);
    CfbStream* s = nullptr;
    // Opening a stream under /Dir with 'w' also creates the storage, as the listing of / below
    // shows.
    ASSERT_EQ(cfb_stream_open(&s, fs, "/Dir", "A", 'w'), 0);
    s->write(s, reinterpret_cast<const uint8_t*>("hello"), 5);
    CfbStream* dup = nullptr;
    EXPECT_EQ(cfb_stream_duplicate(&dup, s), 0);
    // A duplicate counts as a second open stream on the container.
    EXPECT_EQ(fs->open_streams, 2);
    cfb_stream_close(&dup);
    cfb_stream_close(&s);
    std::vector<std::string> names;
    EXPECT_EQ(cfb_directory(&names, fs, "/"), 0);
    EXPECT_EQ(names, std::vector<std::string>{"Dir"});
    EXPECT_EQ(cfb_directory(&names, fs, "/Dir"), 0);
    EXPECT_EQ(names, std::vector<std::string>{"A"});
    oz::CfbStat st;
    EXPECT_EQ(cfb_stat(&st, fs, "/Dir", "A"), 0);
    EXPECT_EQ(st.type, kPpsStream);
    EXPECT_EQ(st.size, 5u);
    // A missing entry, removing a stream and a 32-character name are each refused with the codes
    // shown; that name plus its terminator needs 33 UTF-16 units, one more than the 64-byte name
    // field holds.
    EXPECT_EQ(cfb_stat(&st, fs, "/Dir", "B"), 1);
    EXPECT_EQ(cfb_unlink(fs, "/Dir/A"), 7);
    PPS* p = nullptr;
    EXPECT_EQ(pps_create(fs, &p, fs->pps.front().get(), "a-name-of-thirty-two-characters!", kPpsStream), 8);
    testing::internal::GetCapturedStderr();

    char* buf = nullptr;
    size_t len = 0;
    // open_memstream gathers the debug tree and the hex dump into buf so the whole text is
    // compared at once; buf and len are valid only after fclose.
    FILE* mem = open_memstream(&buf, &len);
    // Each depth adds a leading dash, followed by the quoted name and the size.
    cfb_debug(fs, 2, mem);
    const uint8_t bytes[18] = {'A', 'B', 0x00, 0x7F, 0x22, 0x21, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xFF, '~'};
    // Rows hold 16 bytes after a hex offset; the 18 bytes fill one row and two cells of the next,
    // and the empty cells print as XX and *. The expected text also pins which bytes print as
    // themselves: 0x22 and '~' do, 0x21 and 0x7F do not.
    cfb_dump(bytes, sizeof bytes, mem);
    fclose(mem);
    std::string out(buf, len);
    free(buf);
    EXPECT_EQ(out,
              " 'Root Entry' - 0\n"
              "- 'Dir' - 0\n"
              "-- 'A' - 5\n"
              "       0 | 41 42  0 7f 22 21  1  2  3  4  5  6  7  8  9  a | AB..\"...........\n"
              "      10 | ff 7e XX XX XX XX XX XX XX XX XX XX XX XX XX XX | .~**************\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(cfb_destroy(&fs), 0);
    testing::internal::GetCapturedStderr();
    // Data written before the duplicate was closed must still reach the file.
    std::map<std::string, std::vector<uint8_t>> back = readBack(t.path);
    EXPECT_EQ(back["/Dir/A"], (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
}

}  // namespace
