// The HTML of every corpus document that converts is markup HTML Tidy
// accepts without errors (warnings are allowed: HTML's own rules close the
// paragraphs, and a comment may span paragraphs). Skipped when the corpus
// folder or the tidy program is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/probes.h"
#include "support/run.h"
#include "support/corpus.h"

namespace {

using oztest::corpusDocuments;
using oztest::testName;

class CorpusTidy : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusTidy, HtmlHasNoErrors) {
    if (GetParam() == oztest::kNoDocuments) GTEST_SKIP() << oztest::missingCorpus();
    if (auto missing = oztest::missingTidy(); !missing.empty()) GTEST_SKIP() << missing;
    const std::string tidy = oztest::findProgram("tidy");
    const std::string file = GetParam();
    oztest::TempDir tmp;
    const std::string& dir = tmp.path();
    auto r = oztest::runOzrune({"--config", std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml", "--dir", dir,
                                std::string(OZ_CORPUS_DIR) + "/" + file},
                               dir, 120);
    // Refusals and failures are the corpus sweep's business.
    if (r.status == 0) {
        std::string html = dir + "/out.html";
        {
            std::ofstream f(html, std::ios::binary);
            f << r.out;
        }
        // Exit status 2: errors; 1: warnings only.
        auto t = oztest::run({tidy, "-q", "-e", html}, dir, 120);
        EXPECT_LT(t.status, 2) << t.err.substr(0, 4000) << t.out.substr(0, 2000);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTidy, ::testing::ValuesIn(oztest::orNoDocuments(corpusDocuments())),
                         [](const auto& info) { return testName(info.param); });

}  // namespace
