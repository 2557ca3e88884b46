// The check the command line makes on a file's header and size before it
// reads the rest: it refuses only what opening refuses anyway (both
// compound-file readers, the fallback included) or a plain Word 2 file too
// short for its FIB, which opening turns into an empty page. Real documents
// with their header fields changed, cut short, or followed by gigabytes of
// zeros; every corpus document passes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "model/oz.h"
#include "storage/cfb.h"
#include "storage/ole.h"
#include "support/bytes.h"
#include "support/cfb_builder.h"
#include "support/corpus.h"
#include "support/recorder.h"
#include "support/run.h"
#include "support/stderr_capture.h"

namespace {

using oztest::Bytes;
using oztest::put16;
using oztest::put32;

std::string fixture(const char* name) { return std::string(OZ_FIXTURES_DIR) + "/" + name; }

uint32_t get32(std::span<const uint8_t> b, size_t at) {
    return at + 4 <= b.size() ? static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24)
                              : 0;
}

// The verdict as the command line asks for it, over bytes in memory that
// stand for a file of `size` bytes (more than the bytes where the rest is
// zeros), and how much it read beyond the header.
struct Judged {
    std::string why;
    int pieces = 0;
    size_t largestPiece = 0;
};

Judged judge(std::span<const uint8_t> bytes, uint64_t size) {
    Judged j;
    auto start = bytes.first(static_cast<size_t>(std::min<uint64_t>({bytes.size(), size, oz::kDocumentStartLength})));
    j.why = oz::refusalFromStart(start, size, [&](uint64_t offset, size_t n, std::vector<uint8_t>& out) {
        ++j.pieces;
        j.largestPiece = std::max(j.largestPiece, n);
        uint64_t end = std::min<uint64_t>(offset + n, size);
        out.assign(offset < end ? end - offset : 0, 0);
        for (uint64_t at = offset; at < end && at < bytes.size(); ++at) out[at - offset] = bytes[at];
        return true;
    });
    return j;
}
Judged judge(std::span<const uint8_t> bytes) { return judge(bytes, bytes.size()); }

// ozInitParser's verdict, its reports kept off the test's output.
int openQuietly(std::span<const uint8_t> bytes) {
    oztest::StderrCapture quiet;
    ozParseState ps;
    int v = ozInitParser(&ps, bytes);
    ozOLEFree(ps.storage);
    return v;
}

// The soundness every case and every random mutation must keep: a refusal
// is one opening makes too, decided without reading more than one entry.
void expectOnlyWhatOpeningRefuses(std::span<const uint8_t> bytes, const Judged& j) {
    EXPECT_LE(j.pieces, 1);
    EXPECT_LE(j.largestPiece, 128u);
    if (!j.why.empty()) {
        EXPECT_NE(openQuietly(bytes), 0) << j.why;
    }
}

uint64_t fileBlocks(const Bytes& b) { return b.size() > 512 ? (b.size() - 1) / 512 : 0; }
uint32_t numbbd(const Bytes& b) { return get32(b, 0x2C); }
// Where the directory's first entry lies: the root of both readers.
size_t rootAt(const Bytes& b) { return (static_cast<size_t>(get32(b, 0x30)) + 1) * 512; }
void setRoot16(Bytes& b, size_t field, uint16_t v) { put16(b, rootAt(b) + field, v); }
void setRoot32(Bytes& b, size_t field, uint32_t v) { put32(b, rootAt(b) + field, v); }
void cut(Bytes& b, size_t n) { b.resize(std::min(b.size(), n)); }

enum class Expect {
    Refused,    // the check refuses (and opening refuses too)
    Kept,       // the check lets it through
    Unchanged,  // the check lets it through and opening gives what it gave the document
    Either,     // whichever: only the soundness is checked
};

struct Mutation {
    const char* name;
    std::function<void(Bytes&)> apply;
    Expect bothOpen;      // for a document both readers open
    Expect fallbackOnly;  // for one only the fallback reader opens
    const char* says;     // part of the reason, for a refusal
};

void checkCase(const Bytes& original, const Mutation& m, Expect want) {
    SCOPED_TRACE(m.name);
    Bytes b = original;
    m.apply(b);
    Judged j = judge(b);
    expectOnlyWhatOpeningRefuses(b, j);
    switch (want) {
        case Expect::Refused:
            EXPECT_FALSE(j.why.empty());
            if (m.says) {
                EXPECT_NE(j.why.find(m.says), std::string::npos) << j.why;
            }
            break;
        case Expect::Kept: EXPECT_EQ(j.why, ""); break;
        case Expect::Unchanged:
            EXPECT_EQ(j.why, "");
            EXPECT_EQ(openQuietly(b), openQuietly(original));
            break;
        case Expect::Either: break;
    }
}

// Random changes to the header fields and the root entry that the readers
// read, and random cuts: whatever the check refuses, opening refuses.
void checkRandomMutations(const Bytes& original, uint32_t seed, int rounds) {
    uint32_t state = seed;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const uint32_t blocks = static_cast<uint32_t>(fileBlocks(original));
    auto value = [&]() -> uint32_t {
        switch (next() % 8) {
            case 0: return next() % 4;
            case 1: return blocks + next() % 3 - 1;
            case 2: return next() % (2 * blocks + 1);
            case 3: return 109 + next() % 2;
            case 4: return 0xFFFFFFFC + next() % 4;
            case 5: return 128 * (next() % 3);
            case 6: return next() % 70;
            default: return next();
        }
    };
    static constexpr size_t kHeaderFields[] = {0x2C, 0x30, 0x3C, 0x40, 0x44, 0x48, 0x4C, 0x50, 0x54};
    static constexpr size_t kRootFields[] = {0x40, 0x42, 0x74, 0x78};
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        Bytes b = original;
        for (int changes = 1 + next() % 3; changes > 0; --changes) {
            switch (next() % 5) {
                case 0:
                case 1: put32(b, kHeaderFields[next() % std::size(kHeaderFields)], value()); break;
                case 2: {
                    size_t field = kRootFields[next() % std::size(kRootFields)];
                    if (rootAt(b) + 0x7C > b.size()) break;
                    if (field == 0x42) b[rootAt(b) + field] = static_cast<uint8_t>(next() % 6);
                    else if (field == 0x40) put16(b, rootAt(b) + field, static_cast<uint16_t>(value()));
                    else put32(b, rootAt(b) + field, value());
                    break;
                }
                case 3: b[0x1C + next() % (512 - 0x1C)] = static_cast<uint8_t>(next()); break;
                default: cut(b, 8 + next() % b.size()); break;
            }
        }
        expectOnlyWhatOpeningRefuses(b, judge(b));
    }
}

const char* const kFat = "its compound-file header lists a FAT the file cannot hold";
const char* const kFatExtension = "its compound-file header lists a FAT extension the file cannot hold";
const char* const kDirectory = "its compound-file header places the directory outside the file";
const char* const kNoRoot = "its compound-file directory has no root entry";
const char* const kMiniFat = "its compound-file header places the small-block FAT outside the file";
const char* const kMiniStream = "its compound-file root entry places the small-block stream outside the file";
const char* const kCutShort = "its compound-file header is cut short";

}  // namespace

// Real documents, both readers' and one only the fallback reader opens, with
// one header field or the root entry changed, or cut short, then changed at
// random.
TEST(HeaderVerdict, RefusesOnlyWhatOpeningRefuses) {
    using E = Expect;
    const Mutation mutations[] = {
        // Fields neither reader reads: blocks are 512 and 64 bytes whatever
        // the shifts say.
        {"byte order reversed", [](Bytes& b) { put16(b, 0x1C, 0xFEFF); }, E::Unchanged, E::Unchanged, nullptr},
        {"sector shift 12", [](Bytes& b) { put16(b, 0x1E, 12); }, E::Unchanged, E::Unchanged, nullptr},
        {"sector shift 0", [](Bytes& b) { put16(b, 0x1E, 0); }, E::Unchanged, E::Unchanged, nullptr},
        {"mini sector shift 9", [](Bytes& b) { put16(b, 0x20, 9); }, E::Unchanged, E::Unchanged, nullptr},
        {"major version 4", [](Bytes& b) { put16(b, 0x1A, 4); }, E::Unchanged, E::Unchanged, nullptr},
        {"a depot slot past the depot names a block", [](Bytes& b) { put32(b, 0x4C + 4 * 108, 0x7FFFFFFF); },
         E::Unchanged, E::Unchanged, nullptr},
        // The depot (FAT).
        {"a depot of more blocks than the file has",
         [](Bytes& b) { put32(b, 0x2C, static_cast<uint32_t>(fileBlocks(b) + 1)); }, E::Refused, E::Refused, kFat},
        {"a depot of 110 blocks without extension blocks",
         [](Bytes& b) {
             put32(b, 0x2C, 110);
             put32(b, 0x48, 0);
         },
         E::Refused, E::Refused, kFat},
        {"a depot of 0xFFFFFFFF blocks", [](Bytes& b) { put32(b, 0x2C, 0xFFFFFFFF); }, E::Refused, E::Refused, kFat},
        {"no depot", [](Bytes& b) { put32(b, 0x2C, 0); }, E::Either, E::Either, nullptr},
        {"the first depot block past the file",
         [](Bytes& b) { put32(b, 0x4C, static_cast<uint32_t>(fileBlocks(b))); }, E::Refused, E::Refused, kFat},
        {"the first depot block free", [](Bytes& b) { put32(b, 0x4C, 0xFFFFFFFF); }, E::Refused, E::Refused, kFat},
        {"the last depot block past the file",
         [](Bytes& b) { put32(b, 0x4C + 4 * (numbbd(b) - 1), static_cast<uint32_t>(fileBlocks(b) + 7)); },
         E::Refused, E::Refused, kFat},
        {"the first depot block at block 0", [](Bytes& b) { put32(b, 0x4C, 0); }, E::Either, E::Either, nullptr},
        // Extension blocks: the main reader refuses them in a file this
        // small, the fallback reader does not read them.
        {"one extension block", [](Bytes& b) { put32(b, 0x48, 1); }, E::Kept, E::Kept, nullptr},
        {"more extension blocks than the file has",
         [](Bytes& b) { put32(b, 0x48, static_cast<uint32_t>(fileBlocks(b) + 1)); }, E::Kept, E::Kept, nullptr},
        {"an extension start past the file", [](Bytes& b) { put32(b, 0x44, 0x00FFFFFF); }, E::Unchanged,
         E::Unchanged, nullptr},
        {"one extension block, and the directory at END_OF_CHAIN",
         [](Bytes& b) {
             put32(b, 0x48, 1);
             put32(b, 0x30, 0xFFFFFFFE);
         },
         E::Refused, E::Refused, kFatExtension},
        // The directory.
        {"the directory at END_OF_CHAIN", [](Bytes& b) { put32(b, 0x30, 0xFFFFFFFE); }, E::Refused, E::Refused,
         kDirectory},
        {"the directory past the file", [](Bytes& b) { put32(b, 0x30, static_cast<uint32_t>(fileBlocks(b))); },
         E::Refused, E::Refused, kDirectory},
        {"the directory at a depot block's mark", [](Bytes& b) { put32(b, 0x30, 0xFFFFFFFD); }, E::Refused,
         E::Refused, kDirectory},
        {"the directory at block 0", [](Bytes& b) { put32(b, 0x30, 0); }, E::Either, E::Either, nullptr},
        {"the directory one block on", [](Bytes& b) { put32(b, 0x30, get32(b, 0x30) + 1); }, E::Either, E::Either,
         nullptr},
        // The small-block depot.
        {"the small-block depot past the FAT",
         [](Bytes& b) { put32(b, 0x3C, 128 * numbbd(b)); }, E::Refused, E::Refused, kMiniFat},
        {"the small-block depot at a depot block's mark", [](Bytes& b) { put32(b, 0x3C, 0xFFFFFFFD); }, E::Refused,
         E::Refused, kMiniFat},
        {"no small-block depot", [](Bytes& b) { put32(b, 0x3C, 0xFFFFFFFE); }, E::Either, E::Either, nullptr},
        {"the small-block depot at block 0", [](Bytes& b) { put32(b, 0x3C, 0); }, E::Either, E::Either, nullptr},
        {"a small-block depot count of 0xFFFFFFFF", [](Bytes& b) { put32(b, 0x40, 0xFFFFFFFF); }, E::Unchanged,
         E::Unchanged, nullptr},
        // The root entry.
        {"a root entry without a name", [](Bytes& b) { setRoot16(b, 0x40, 0); }, E::Refused, E::Refused, kNoRoot},
        {"a root entry whose name is a storage's", [](Bytes& b) { b[rootAt(b) + 0x42] = 1; }, E::Kept, E::Either,
         nullptr},
        {"a root entry name of 33 characters", [](Bytes& b) { setRoot16(b, 0x40, 66); }, E::Kept, E::Either,
         nullptr},
        {"the small-block stream past the file",
         [](Bytes& b) { setRoot32(b, 0x74, static_cast<uint32_t>(fileBlocks(b) + 1)); }, E::Refused, E::Refused,
         kMiniStream},
        {"no small-block stream", [](Bytes& b) { setRoot32(b, 0x74, 0xFFFFFFFE); }, E::Either, E::Either, nullptr},
        // The file cut short.
        {"cut to the signature", [](Bytes& b) { cut(b, 8); }, E::Refused, E::Refused, kCutShort},
        {"cut to 76 bytes", [](Bytes& b) { cut(b, 76); }, E::Refused, E::Refused, kCutShort},
        {"cut to 77 bytes", [](Bytes& b) { cut(b, 77); }, E::Refused, E::Refused, kCutShort},
        {"cut to 511 bytes", [](Bytes& b) { cut(b, 511); }, E::Refused, E::Refused, kCutShort},
        {"cut to the header", [](Bytes& b) { cut(b, 512); }, E::Refused, E::Refused, kFat},
        {"cut to 513 bytes", [](Bytes& b) { cut(b, 513); }, E::Refused, E::Refused, nullptr},
        {"cut to two blocks", [](Bytes& b) { cut(b, 1024); }, E::Refused, E::Refused, nullptr},
        {"cut before the directory", [](Bytes& b) { cut(b, rootAt(b)); }, E::Refused, E::Refused, nullptr},
        {"cut inside the directory's first block", [](Bytes& b) { cut(b, rootAt(b) + 100); }, E::Either,
         E::Either, nullptr},
        {"cut in half", [](Bytes& b) { cut(b, b.size() / 2); }, E::Either, E::Either, nullptr},
        {"one byte short", [](Bytes& b) { cut(b, b.size() - 1); }, E::Either, E::Either, nullptr},
        {"one block short", [](Bytes& b) { cut(b, b.size() - 512); }, E::Either, E::Either, nullptr},
        {"a byte more", [](Bytes& b) { b.push_back(0); }, E::Unchanged, E::Unchanged, nullptr},
    };
    struct Document {
        const char* file;
        bool fallbackOnly;
    };
    const Document documents[] = {
        {"simple.doc", false},      // Word 97
        {"Word6.doc", false},       // Word 6
        {"47950_normal.doc", false},  // small-block depot slack
        // Damaged: the main reader refuses its directory, the fallback reader opens it.
        {"clusterfuzz-testcase-minimized-POIHWPFFuzzer-5440721166139392.doc", true},
    };
    for (const auto& d : documents) {
        SCOPED_TRACE(d.file);
        const Bytes original = oztest::readBytes(fixture(d.file));
        ASSERT_GT(original.size(), 1024u);
        ASSERT_EQ(judge(original).why, "");
        ASSERT_EQ(openQuietly(original), 0);
        {
            // The document is what the table says it is.
            oztest::StderrCapture quiet;
            Cfb* fs = nullptr;
            EXPECT_EQ(cfb_open_bytes(&fs, original, d.file) != 0, d.fallbackOnly);
            cfb_destroy(&fs);
        }
        for (const auto& m : mutations) checkCase(original, m, d.fallbackOnly ? m.fallbackOnly : m.bothOpen);
        checkRandomMutations(original, 0x2545F491u, 400);
    }
}

// A compound file larger than the header's 109 depot slots map, with an
// extension block: the rules only such a file meets.
TEST(HeaderVerdict, DepotExtensionOfALargeFile) {
    std::vector<uint8_t> fib(4096, 0);
    put16(fib, 0, 0xA5EC);
    put16(fib, 2, 0xC1);
    cfbtest::Options options;
    options.padBlocks = 14000;
    const Bytes original = cfbtest::build({{"WordDocument", fib},
                                           {"0Table", std::vector<uint8_t>(4096, 0)},
                                           {"\x05SummaryInformation", std::vector<uint8_t>(100, 0)}},
                                          options)
                               .bytes;
    ASSERT_GT(numbbd(original), 109u);
    ASSERT_EQ(get32(original, 0x48), 1u);
    ASSERT_EQ(judge(original).why, "");
    ASSERT_EQ(openQuietly(original), 0);
    using E = Expect;
    const Mutation mutations[] = {
        {"byte order reversed", [](Bytes& b) { put16(b, 0x1C, 0xFEFF); }, E::Unchanged, E::Unchanged, nullptr},
        {"no extension block", [](Bytes& b) { put32(b, 0x48, 0); }, E::Refused, E::Refused, kFat},
        {"the extension past the file", [](Bytes& b) { put32(b, 0x44, static_cast<uint32_t>(fileBlocks(b))); },
         E::Refused, E::Refused, kFat},
        {"the extension at END_OF_CHAIN", [](Bytes& b) { put32(b, 0x44, 0xFFFFFFFE); }, E::Refused, E::Refused,
         kFat},
        {"more extension blocks than the file has",
         [](Bytes& b) { put32(b, 0x48, static_cast<uint32_t>(fileBlocks(b) + 1)); }, E::Refused, E::Refused, kFat},
        {"cut to fewer blocks than the header's slots map", [](Bytes& b) { cut(b, (109 * 128 + 1) * 512 - 1); },
         E::Refused, E::Refused, kFat},
        {"a depot of 109 blocks", [](Bytes& b) { put32(b, 0x2C, 109); }, E::Either, E::Either, nullptr},
        {"the directory past the file", [](Bytes& b) { put32(b, 0x30, static_cast<uint32_t>(fileBlocks(b))); },
         E::Refused, E::Refused, kFat},
    };
    for (const auto& m : mutations) checkCase(original, m, m.bothOpen);
    checkRandomMutations(original, 0x9E3779B9u, 100);
}

namespace {

// A file of `size` bytes that starts with `head` and holds zeros after it,
// sparse and mapped for reading: gigabytes that take neither disk nor memory.
// `bytes()` is empty, and `missing()` says why, where that cannot be made.
class SparseFile {
public:
    SparseFile(const Bytes& head, uint64_t size) {
        std::string path = oztest::tempBase() + "/sparse-XXXXXX";
        int fd = mkstemp(path.data());
        if (fd < 0) {
            missing_ = "cannot create a file in " + oztest::tempBase() + ": " + strerror(errno);
            return;
        }
        unlink(path.c_str());  // it lives on while mapped
        struct stat st {};
        if (write(fd, head.data(), head.size()) != static_cast<ssize_t>(head.size()) ||
            ftruncate(fd, static_cast<off_t>(size)) != 0)
            missing_ = std::string("cannot make a sparse file: ") + strerror(errno);
        else if (fstat(fd, &st) != 0 || st.st_blocks > 4096)
            missing_ = "the temporary folder keeps no sparse files";
        if (missing_.empty()) {
            void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (p == MAP_FAILED) missing_ = std::string("cannot map a sparse file: ") + strerror(errno);
            else bytes_ = std::span<const uint8_t>(static_cast<const uint8_t*>(p), size);
        }
        close(fd);
    }
    ~SparseFile() {
        if (!bytes_.empty()) munmap(const_cast<uint8_t*>(bytes_.data()), bytes_.size());
    }
    SparseFile(const SparseFile&) = delete;
    SparseFile& operator=(const SparseFile&) = delete;
    std::span<const uint8_t> bytes() const { return bytes_; }
    const std::string& missing() const { return missing_; }

private:
    std::span<const uint8_t> bytes_;
    std::string missing_;
};

}  // namespace

// A document, or only the signature, followed by 2 GiB of zeros: judged from
// the header and the directory's first entry, as opening judges it.
TEST(HeaderVerdict, GigabytesOfZerosAfterAHeader) {
    const Bytes signature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    const Bytes simple = oztest::readBytes(fixture("simple.doc"));
    Bytes extensionOutside = simple;
    put32(extensionOutside, 0x2C, 200);
    put32(extensionOutside, 0x44, 0xFFFFFF00);
    put32(extensionOutside, 0x48, 1);
    for (size_t k = 1; k < 109; ++k) put32(extensionOutside, 0x4C + 4 * k, get32(simple, 0x4C));
    Bytes oneExtension = simple;
    put32(oneExtension, 0x48, 1);
    struct Case {
        const char* name;
        Bytes head;
        Expect want;
        const char* says;
    };
    const Case cases[] = {
        {"the signature", signature, Expect::Refused, "its compound-file header lists no FAT"},
        {"a Word 97 document", simple, Expect::Unchanged, nullptr},
        {"a depot of 200 blocks whose extension lies past the file", extensionOutside, Expect::Refused, kFat},
        {"one extension block", oneExtension, Expect::Either, nullptr},
    };
    constexpr uint64_t kSize = uint64_t{2} << 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SparseFile file(c.head, kSize);
        if (!file.missing().empty()) GTEST_SKIP() << file.missing();
        Judged j = judge(file.bytes());
        expectOnlyWhatOpeningRefuses(file.bytes(), j);
        if (c.want == Expect::Refused) {
            EXPECT_NE(j.why.find(c.says), std::string::npos) << j.why;
        } else if (c.want == Expect::Unchanged) {
            EXPECT_EQ(j.why, "");
            EXPECT_EQ(openQuietly(file.bytes()), openQuietly(c.head));
        }
    }
}

namespace {

struct Word2Walk {
    int verdict = -2;
    size_t chars = 0;
    std::string err;
};

Word2Walk walk(std::span<const uint8_t> bytes) {
    Word2Walk w;
    oztest::StderrCapture capture;
    ozParseState ps;
    oz::test::recorder().install(&ps);
    w.verdict = ozInitParser(&ps, bytes);
    if (w.verdict == 0) ozHtml(&ps);
    w.chars = oz::test::recorder().chars.size();
    ozOLEFree(ps.storage);
    w.err = capture.text();
    return w;
}

}  // namespace

// A plain Word 2 file is refused when it cannot hold the FIB its nFib calls
// for: opening turned it into an empty page. With its FIB whole, a file cut
// short is converted as far as it goes, with the warning it always had.
TEST(HeaderVerdict, Word2FileTooShortForItsFib) {
    const Bytes word2 = oztest::readBytes(fixture("word2.doc"));
    ASSERT_EQ(get32(word2, 0x18), 0x180u);   // fcMin
    ASSERT_EQ(get32(word2, 0x1C), 0x1833u);  // fcMac
    struct Case {
        const char* name;
        size_t length;
        uint16_t nFib;  // 0: as it is (45)
        bool refused;
        const char* says;  // the reason, or a warning of the conversion
    };
    const Case cases[] = {
        {"its wIdent alone", 2, 0, true, "it is too short to hold a Word 2 FIB (2 bytes)"},
        {"a byte short of nFib", 3, 0, true, "it is too short to hold a Word 2 FIB (3 bytes)"},
        {"wIdent and nFib", 4, 0, true, "it is too short to hold a Word 2 FIB (4 bytes)"},
        {"200 bytes", 200, 0, true, "it is too short to hold a Word 2 FIB (200 bytes)"},
        {"a byte short of its FIB", 0x13F, 0, true, "it is too short to hold a Word 2 FIB (319 bytes)"},
        {"its FIB whole", 0x140, 0, false, "the text starts at 384, after its end at 320"},
        {"up to its text", 0x180, 0, false, "the text ends at 6195, past the end of the document stream (384 bytes)"},
        {"its text cut", 1000, 0, false,
         "the text ends at 6195, past the end of the document stream (1000 bytes); it is cut there"},
        // The FIB's length follows the version nFib names.
        {"nFib 101, a byte short of a Word 6 FIB", 0x2A9, 101, true,
         "it is too short to hold a Word 2 FIB (681 bytes)"},
        {"nFib 101 with a Word 6 FIB", 0x2AA, 101, false, nullptr},
        {"nFib 193, a byte short of a Word 97 FIB", 0x381, 193, true,
         "it is too short to hold a Word 2 FIB (897 bytes)"},
        {"nFib 193 with a Word 97 FIB", 0x382, 193, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b(word2.begin(), word2.begin() + static_cast<std::ptrdiff_t>(c.length));
        if (c.nFib && b.size() >= 4) put16(b, 2, c.nFib);
        Judged j = judge(b);
        EXPECT_EQ(j.pieces, 0);
        Word2Walk w = walk(b);
        EXPECT_EQ(w.verdict, 0) << w.err;
        if (c.refused) {
            EXPECT_EQ(j.why, c.says);
            // What opening made of it: nothing, for a real document's FIB.
            if (!c.nFib) {
                EXPECT_EQ(w.chars, 0u);
            }
        } else {
            EXPECT_EQ(j.why, "");
            if (c.says) {
                EXPECT_NE(w.err.find(c.says), std::string::npos) << w.err;
            }
        }
    }
    // Cut inside its text, the document still converts what it holds.
    EXPECT_GT(walk(Bytes(word2.begin(), word2.begin() + 1000)).chars, 0u);
}

// Every corpus document passes the check, but for one that neither reader
// opens: its root entry starts the small-block stream past the file's end.
TEST(HeaderVerdict, EveryCorpusDocumentPasses) {
    const std::vector<std::string> files = oztest::corpusDocuments();
    if (files.empty()) GTEST_SKIP() << "no corpus at " << OZ_CORPUS_DIR;
    const std::string refused = "clusterfuzz-testcase-POIHWPFFuzzer-5696094627495936.doc";
    ASSERT_NE(std::find(files.begin(), files.end(), refused), files.end());
    for (const auto& f : files) {
        SCOPED_TRACE(f);
        const Bytes bytes = oztest::readBytes(std::string(OZ_CORPUS_DIR) + "/" + f);
        Judged j = judge(bytes);
        expectOnlyWhatOpeningRefuses(bytes, j);
        EXPECT_EQ(j.why, f == refused ? kMiniStream : "");
    }
}
