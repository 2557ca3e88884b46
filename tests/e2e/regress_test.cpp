// Damaged documents that once crashed, hung or blew up the conversion (found
// by fuzzing, kept minimised in tests/fixtures/regress/): each one now ends
// with a conversion or a refusal, and nothing the sanitizers would report.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/bounded_run.h"
#include "support/run.h"
#include "support/corpus.h"

namespace {

const std::string kRegressDir = std::string(OZ_FIXTURES_DIR) + "/regress";

std::vector<std::string> regressInputs() {
    std::vector<std::string> out;
    if (DIR* d = opendir(kRegressDir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name[0] != '.') out.push_back(name);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

using oztest::testName;

class Regress : public ::testing::TestWithParam<std::string> {};

TEST_P(Regress, EndsCleanly) {
    oztest::TempDir tmp;
    const std::string& outDir = tmp.path();
    // The password lets encrypted inputs reach the decryptors.
    auto r = oztest::runOzruneBounded({"--config", std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml", "--password", "password",
                                "--dir", outDir, kRegressDir + "/" + GetParam()},
                               outDir);
    EXPECT_NE(r.status, 128 + SIGKILL) << "taken as a hang";
    EXPECT_TRUE(r.status == 0 || r.status == 255) << "status " << r.status << "\n" << r.err.substr(0, 4000);
    for (const char* report : {"AddressSanitizer", "runtime error:", "LeakSanitizer", "std::bad_alloc"})
        EXPECT_EQ(r.err.find(report), std::string::npos) << r.err.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(Fuzzed, Regress, ::testing::ValuesIn(regressInputs()),
                         [](const auto& info) { return testName(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Regress);

}  // namespace
