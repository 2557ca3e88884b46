// The command line: usage, option parsing and the failures users meet first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run.h"

namespace {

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
    // These get past the argument checks; what they print comes from the
    // document model, so only their statuses are pinned here.
    struct Case { const char* name; std::vector<std::string> args; };
    std::string dir = oztest::makeTempDir();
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

}  // namespace
