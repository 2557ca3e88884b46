// The command line: usage, option parsing and the failures users meet first.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/startup.h"
#include "e2e/bounded_run.h"
#include "support/cfb_builder.h"
#include "support/probes.h"
#include "support/run.h"

namespace {

const std::string kFixtures = OZ_FIXTURES_DIR;
const std::string kHtml = std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml";

const char* kUsage =
    "Usage: Ozrune [--config config.xml] [--charset charset] [--password password] [--dir dir] filename.doc\n";

TEST(CommandLine, UsageAndEarlyFailures) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;
        std::string errPart;
        int status;
    };
    const Case cases[] = {
        {"no arguments", {}, kUsage, "", 255},
        {"unknown option", {"--bogus", "x.doc"}, kUsage, "bogus", 255},
        {"ambiguous prefix", {"--c", "x", "x.doc"}, kUsage, "ambiguous", 255},
        {"option without value", {"--config"}, kUsage, "requires an argument", 255},
        {"no file name", {"--charset", "utf-8"}, "", "No file name given to open\n", 255},
        {"missing file", {"/nonexistent/dir/x.doc"}, "", "Failed to open /nonexistent/dir/x.doc: No such file or directory\n", 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = oztest::runOzrune(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    }
}

TEST(CommandLine, OptionsPastTheProbeOnlyChangeTheStatus) {
    // These get past the option parsing; the directory given as the document
    // is then refused, so only the status and the missing usage text are
    // pinned here.
    struct Case { const char* name; std::vector<std::string> args; };
    oztest::TempDir tmp;
    const std::string& dir = tmp.path();
    const Case cases[] = {
        {"a directory", {dir}},
        {"options after the file", {dir, "--charset=utf-8"}},
        {"abbreviated and repeated options", {"--conf=a.xml", "--config", "b.xml", dir}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = oztest::runOzrune(c.args);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out.find("Usage:"), std::string::npos);
    }
}

// A failure is never reported as success: output that cannot be written,
// a configuration that cannot be used and a document that is not a file all
// end with status 255, a message naming the cause, and no output.
TEST(CommandLine, FailuresEndInAFailureStatus) {
    oztest::TempDir tmp;
    const std::string& dir = tmp.path();
    auto write = [&](const char* name, const std::string& text) {
        std::string path = dir + "/" + name;
        FILE* f = fopen(path.c_str(), "w");
        if (f) {
            fputs(text.c_str(), f);
            fclose(f);
        }
        return path;
    };
    // The shipped configuration with one slot spoilt.
    std::string shipped = oztest::readFile(kHtml);
    auto spoil = [&](const std::string& insert) {
        std::string text = shipped;
        size_t at = text.find("<begin>&lt;!DOCTYPE");
        if (at != std::string::npos) text.insert(at + 7, insert);
        return text;
    };
    const std::string brokenSlot = write("broken.xml", spoil("<a></a>"));
    const std::string nested = write("nested.xml", spoil("<section><section></section></section>"));
    ASSERT_NE(shipped.find("<begin>&lt;!DOCTYPE"), std::string::npos);
    // The line of the spoilt slot in the configuration file.
    const std::string slotLine = std::to_string(
        1 + std::count(shipped.begin(), shipped.begin() + shipped.find("<begin>&lt;!DOCTYPE"), '\n'));

    const std::string doc = kFixtures + "/simple.doc";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const oztest::OutputTarget* target;  // nullptr: captured
        int status;
        std::string errPart;
        bool outEmpty;
    };
    const oztest::OutputTarget full{false, "/dev/full"};
    const oztest::OutputTarget closed{true, ""};
    const Case cases[] = {
        {"a plain conversion", {"--config", kHtml, doc}, nullptr, 0, "", false},
        {"output on a full device", {"--config", kHtml, doc}, &full, 255,
         "cannot write the output: No space left on device\n", true},
        {"output closed", {"--config", kHtml, doc}, &closed, 255, "Standard output is not open", true},
        {"a slot that does not parse", {"--config", brokenSlot, doc}, nullptr, 255,
         brokenSlot + ": no element found at line " + slotLine + "\n", true},
        {"a container nested in the document slot", {"--config", nested, doc}, nullptr, 255,
         nested + ": no element found at line " + slotLine + "\n", true},
        {"a directory as configuration", {"--config", dir, doc}, nullptr, 255,
         "cannot read the configuration " + dir + ": Is a directory\n", true},
        {"a directory as document", {"--config", kHtml, dir}, nullptr, 255,
         "Failed to open " + dir + ": it is a directory\n", true},
        {"a device as document", {"--config", kHtml, "/dev/null"}, nullptr, 255,
         "Failed to open /dev/null: it is not a regular file\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = c.target ? oztest::runOzruneTo(c.args, *c.target) : oztest::runOzrune(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
        EXPECT_EQ(r.out.empty(), c.outEmpty) << r.out.substr(0, 400);
        if (c.status != 0) {
            // One message for one failure.
            size_t lines = 0;
            for (char ch : r.err) lines += ch == '\n';
            EXPECT_LE(lines, 2u) << r.err;
        }
    }
}

// Makes `path` a sparse file of `size` bytes: empty when it was made, else
// why it could not be.
std::string makeSparseFile(const std::string& path, off_t size, const std::vector<uint8_t>& head = {}) {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < static_cast<rlim_t>(size))
        return "a file-size limit forbids a file of " + std::to_string(size) + " bytes";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot create " + path + ": " + strerror(errno);
    std::string why;
    struct stat st {};
    if (!head.empty() && write(fd, head.data(), head.size()) != static_cast<ssize_t>(head.size()))
        why = "cannot write " + path + ": " + strerror(errno);
    else if (ftruncate(fd, size) != 0) why = "cannot extend " + path + ": " + strerror(errno);
    else if (fstat(fd, &st) != 0 || st.st_blocks > 2048) why = "the temporary folder keeps no sparse files";
    close(fd);
    return why;
}

// A file that cannot be a Word document is refused from its first bytes,
// its size and at most its compound-file directory's first entry: a line
// naming it and saying why, the start-up report, status 255 and no output,
// quickly and with nothing read or held in proportion to its size, so that
// 2 GiB of zeros are turned away as cheaply as an empty file, after a
// compound-file signature too. A compound file that only lacks the Word
// stream is opened as before and keeps its own reason.
TEST(CommandLine, InputThatIsNotAWordDocument) {
    oztest::TempDir tmp;
    const std::string& dir = tmp.path();
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::string path = dir + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        if (f) {
            if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return path;
    };
    const std::string letter = "Dear Sir,\n";
    const std::string empty = write("empty.doc", {});
    const std::string text = write("letter.doc", {letter.begin(), letter.end()});
    const std::string book = write("book.doc", cfbtest::build({{"Workbook", std::vector<uint8_t>(4096, 0x09)}}).bytes);
    const std::string wIdent = write("wident.doc", {0xDB, 0xA5});
    const std::vector<uint8_t> word2 = oztest::readBytes(kFixtures + "/word2.doc");
    const std::string cutWord2 = write("word2-200.doc", {word2.begin(), word2.begin() + 200});
    std::vector<uint8_t> bigFat = oztest::readBytes(kFixtures + "/simple.doc");
    bigFat[0x2C] = 100;  // depot blocks, in a file of 37
    const std::string fat = write("fat.doc", bigFat);
    constexpr off_t kSparseSize = off_t{2} << 30;
    const std::string sparse = dir + "/sparse.doc";
    const std::string sparseMissing = makeSparseFile(sparse, kSparseSize);
    const std::string zeros = dir + "/zeros.doc";
    const std::string zerosMissing =
        makeSparseFile(zeros, kSparseSize, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1});
    // Far above what a refusal needs, sanitizers included, and far below
    // what reading the sparse file would take.
    constexpr long kPeakCeilingKiB = 128 * 1024;
    static_assert(kSparseSize / 1024 >= 16 * kPeakCeilingKiB);
    // Far above what a refusal takes, and below what reading 2 GiB takes.
    constexpr double kSecondsCeiling = 10;

    const std::string notWord = " is not a Word document: ";
    const std::string neither = "it is neither an OLE2 compound file nor a Word 2 file\n";
    struct Case {
        const char* name;
        std::string path;
        std::string reason;   // the line before the start-up report
        std::string missing;  // why the file could not be made
    };
    const Case cases[] = {
        {"an empty file", empty, empty + notWord + "the file is empty\n", ""},
        {"a few bytes of text", text, text + notWord + neither, ""},
        {"a compound file without a WordDocument stream", book, "Not a word document\n", ""},
        {"a Word 2 file that is only its wIdent", wIdent,
         wIdent + notWord + "it is too short to hold a Word 2 FIB (2 bytes)\n", ""},
        {"a Word 2 document cut to 200 bytes", cutWord2,
         cutWord2 + notWord + "it is too short to hold a Word 2 FIB (200 bytes)\n", ""},
        {"a compound-file header whose FAT the file cannot hold", fat,
         fat + notWord + "its compound-file header lists a FAT the file cannot hold\n", ""},
        // Last: they are skipped where the file cannot be made.
        {"a large sparse file", sparse, sparse + notWord + neither, sparseMissing},
        {"the compound-file signature and 2 GiB of zeros", zeros,
         zeros + notWord + "its compound-file header lists no FAT\n", zerosMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.missing.empty()) GTEST_SKIP() << "no sparse file: " << c.missing;
        auto began = std::chrono::steady_clock::now();
        auto r = oztest::runOzruneBounded({"--config", kHtml, c.path}, dir);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        EXPECT_EQ(r.status, 255) << r.err;
        EXPECT_EQ(r.out, "");
        size_t reason = r.err.find(c.reason);
        size_t report = r.err.find("startup error\n");
        EXPECT_NE(reason, std::string::npos) << r.err;
        EXPECT_NE(report, std::string::npos) << r.err;
        EXPECT_LT(reason, report) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        EXPECT_GT(r.peakKiB, 0);
        EXPECT_LT(r.peakKiB, kPeakCeilingKiB);
        EXPECT_LT(took.count(), kSecondsCeiling);
    }
}

// Output redirected to a file under a file-size limit fails as on a full
// device, with the reason and status 255, not by a signal.
TEST(CommandLine, OutputBeyondTheFileSizeLimit) {
    if (oztest::findProgram("prlimit").empty()) GTEST_SKIP() << "prlimit is not installed";
    oztest::TempDir tmp;
    auto r = oztest::run({"/bin/sh", "-c", "exec prlimit --fsize=200 \"$@\" > out.html", "sh", OZ_BINARY, "--config",
                          kHtml, kFixtures + "/simple.doc"},
                         tmp.path());
    EXPECT_EQ(r.status, 255) << r.err;
    EXPECT_NE(r.err.find("cannot write the output: File too large\n"), std::string::npos) << r.err;
    EXPECT_EQ(std::filesystem::file_size(tmp.path() + "/out.html"), 200u);
}

// The runs the tests start begin with every signal at its default action and
// none blocked, whatever the test program inherited: a SIGXFSZ that whoever
// started the suite ignored or blocked would otherwise reach the program, the
// shell commands above included, and let them pass without its own guard.
TEST(TestRuns, StartWithDefaultSignals) {
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before);
    sigset_t blocked, mask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGXFSZ);
    sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blocked, &mask);
    auto r = oztest::run({"/bin/grep", "-E", "^Sig(Blk|Ign):", "/proc/self/status"});
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    sigaction(SIGXFSZ, &before, nullptr);
    ASSERT_EQ(r.status, 0) << r.err;
    // Bit n - 1 stands for signal n. The C library keeps the real-time
    // signals below SIGRTMIN for itself and starts a run with them ignored;
    // no program may use them.
    uint64_t reserved = 0;
    for (int sig = 32; sig < SIGRTMIN; ++sig) reserved |= uint64_t{1} << (sig - 1);
    std::stringstream lines(r.out);
    std::string name, hex;
    std::map<std::string, uint64_t> masks;
    while (lines >> name >> hex) masks[name] = std::stoull(hex, nullptr, 16);
    ASSERT_EQ(masks.size(), 2u) << r.out;
    EXPECT_EQ(masks["SigBlk:"], 0u) << r.out;
    EXPECT_EQ(masks["SigIgn:"] & ~reserved, 0u) << r.out;
}

// The document is opened once, and the file checked is the file read: a
// conversion opens it by its name a single time.
TEST(CommandLine, TheDocumentIsOpenedOnce) {
    if (auto missing = oztest::missingStrace(); !missing.empty()) GTEST_SKIP() << missing;
    const std::string strace = oztest::findProgram("strace");
    oztest::TempDir tmp;
    const std::string& dir = tmp.path();
    const std::string doc = dir + "/opened-once.doc";
    std::filesystem::copy_file(kFixtures + "/simple.doc", doc);
    // The leak checker cannot stop the program's threads while it is traced.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string asanOptions = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0";
    auto r = oztest::run({"/usr/bin/env", asanOptions, strace, "-e", "trace=%file", "-o", dir + "/calls", OZ_BINARY,
                          "--config", kHtml, doc});
    ASSERT_EQ(r.status, 0) << r.err;
    std::stringstream calls(oztest::readFile(dir + "/calls"));
    size_t opens = 0;
    for (std::string line; std::getline(calls, line);)
        if (line.starts_with("open") && line.find("\"" + doc + "\"") != std::string::npos) ++opens;
    EXPECT_EQ(opens, 1u) << oztest::readFile(dir + "/calls");
}

// The password is taken out of the argument list (what /proc shows) the
// moment the options are read; the program keeps its own copy.
TEST(CommandLine, PasswordArgumentIsTakenOutOfTheArguments) {
    char argument[] = "--password=s3cret";
    char* value = argument + 11;
    {
        oz::SecretArgument held(value);
        EXPECT_STREQ(held.get(), "s3cret");
        EXPECT_EQ(std::string(argument, sizeof argument - 1), std::string("--password=") + std::string(6, '\0'));
    }
    oz::SecretArgument none(nullptr);
    EXPECT_EQ(none.get(), nullptr);
}

}  // namespace
