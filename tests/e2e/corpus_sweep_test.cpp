// Every document of the shared corpus converts without a crash, a hang, a
// blow-up past the memory ceiling or a sanitizer report, with the exit status
// we expect of it. Skipped when the corpus folder is not beside the project.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/bounded_run.h"
#include "support/run.h"
#include "support/corpus.h"

namespace {

using oztest::corpusDocuments;
using oztest::testName;

// Documents that must be refused (status 255) rather than converted, with why.
std::map<std::string, std::string> expectedRefusals() {
    std::map<std::string, std::string> out;
    std::ifstream f(std::string(OZ_SOURCE_DIR) + "/tests/e2e/corpus_refusals.txt");
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        out[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
    }
    return out;
}

// The position of the first byte below 0x20 other than tab, CR and LF.
size_t firstControlByte(const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') return i;
    }
    return std::string::npos;
}

// The position of the first byte that strict UTF-8 decoding rejects
// (overlong forms, surrogates and values past U+10FFFF included).
size_t firstInvalidUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size();
    for (size_t i = 0; i < n;) {
        unsigned c = p[i];
        size_t len;
        uint32_t cp, min;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07, min = 0x10000;
        } else {
            return i;
        }
        if (i + len > n) return i;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += len;
    }
    return std::string::npos;
}

// The position of the first row or cell end that is followed, past
// whitespace, by anything but the next row or cell or the end of the table
// or row: what stands there is outside every cell.
size_t firstOutsideCells(const std::string& html) {
    struct Between { const char* end; const char* next[2]; };
    static constexpr Between kBetween[] = {{"</tr>", {"<tr", "</table>"}}, {"</td>", {"<td", "</tr>"}}};
    for (const Between& b : kBetween) {
        for (size_t at = html.find(b.end); at != std::string::npos; at = html.find(b.end, at + 1)) {
            size_t next = html.find_first_not_of(" \t\r\n", at + strlen(b.end));
            if (next == std::string::npos) continue;
            if (html.compare(next, strlen(b.next[0]), b.next[0]) != 0 &&
                html.compare(next, strlen(b.next[1]), b.next[1]) != 0)
                return at;
        }
    }
    return std::string::npos;
}

class CorpusSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusSweep, ConvertsOrRefusesCleanly) {
    if (GetParam() == oztest::kNoDocuments) GTEST_SKIP() << oztest::missingCorpus();
    const std::string file = GetParam();
    const std::string path = std::string(OZ_CORPUS_DIR) + "/" + file;
    oztest::TempDir tmp;
    const std::string& outDir = tmp.path();
    auto r = oztest::runOzruneBounded({"--config", std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml", "--dir", outDir, path}, outDir);
    EXPECT_NE(r.status, 128 + SIGKILL) << "still running after " << oztest::kHangSeconds << " s: taken as a hang";
    EXPECT_TRUE(r.status == 0 || r.status == 255) << "crashed: status " << r.status << "\n" << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("std::bad_alloc"), std::string::npos) << "ran out of its memory ceiling\n" << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err.substr(0, 4000);
    static const auto refusals = expectedRefusals();
    if (refusals.count(file)) {
        EXPECT_EQ(r.status, 255) << "expected a refusal: " << refusals.at(file);
    } else {
        EXPECT_EQ(r.status, 0) << r.err.substr(0, 4000);
        EXPECT_FALSE(r.out.empty());
        EXPECT_EQ(firstControlByte(r.out), std::string::npos) << "a control byte in the HTML";
        // Table cells span at least one column and have a width.
        for (const char* broken : {"colspan=\"0\"", "colspan=\"\"", "rowspan=\"\"", "width:%"})
            EXPECT_EQ(r.out.find(broken), std::string::npos) << broken;
        size_t outside = firstOutsideCells(r.out);
        EXPECT_EQ(outside, std::string::npos) << "outside the cells: " << r.out.substr(outside, 80);
        if (r.status == 0) {
            auto u = oztest::runOzruneBounded({"--config", std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml", "--charset",
                                               "utf-8", "--dir", outDir, path},
                                              outDir);
            EXPECT_EQ(u.status, 0) << u.err.substr(0, 4000);
            EXPECT_EQ(firstControlByte(u.out), std::string::npos) << "a control byte in the UTF-8 HTML";
            EXPECT_EQ(firstInvalidUtf8(u.out), std::string::npos) << "not UTF-8";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSweep, ::testing::ValuesIn(oztest::orNoDocuments(corpusDocuments())),
                         [](const auto& info) { return testName(info.param); });

}  // namespace
