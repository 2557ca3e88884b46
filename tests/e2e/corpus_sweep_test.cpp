// Every document of the shared corpus converts without a crash, a hang, a
// blow-up past the memory ceiling or a sanitizer report, with the exit status
// we expect of it. Skipped when the corpus folder is not beside the project.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/bounded_run.h"
#include "support/run.h"

namespace {

std::vector<std::string> corpusDocuments() {
    std::vector<std::string> out;
    for (const std::string sub : {"", "generated/"}) {
        std::string dir = std::string(OZ_CORPUS_DIR) + "/" + sub;
        DIR* d = opendir(dir.c_str());
        if (!d) continue;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".doc") == 0) out.push_back(sub + name);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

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

std::string testName(const std::string& file) {
    std::string s;
    for (char c : file) s.push_back(isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return s;
}

class CorpusSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusSweep, ConvertsOrRefusesCleanly) {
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
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSweep, ::testing::ValuesIn(corpusDocuments()),
                         [](const auto& info) { return testName(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusSweep);

}  // namespace
