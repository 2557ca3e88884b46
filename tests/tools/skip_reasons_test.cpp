// The list of skipped tests tools/test.sh prints from ctest's log
// (tools/skip_reasons.awk): the reasons of the tests ctest skipped, one line
// each, and nothing of other tests or of what a skip message is printed with.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

enum class Verdict { passed, failed, skipped };

struct LoggedTest {
    std::string name;    // as ctest names it
    std::string output;  // what the test program printed for it
    Verdict verdict;
};

// A test's entry in Testing/Temporary/LastTest.log, as ctest writes it.
std::string entry(size_t number, const LoggedTest& t) {
    const std::string rule(58, '-');
    const std::string n = std::to_string(number) + "/9 ";
    const std::string gtestName = t.name.substr(0, t.name.find("  # GetParam()"));
    std::string verdict = t.verdict == Verdict::passed ? "Test Passed."
                          : t.verdict == Verdict::failed
                              ? "Test Failed."
                              : "Test Pass Reason:\nSkip regular expression found in output. Regex=[\\[  SKIPPED \\]]";
    return n + "Testing: " + t.name + "\n" + n + "Test: " + t.name + "\n" +
           "Command: \"/b/tests/test_e2e\" \"--gtest_filter=" + gtestName + "\"\nDirectory: /b/tests\n\"" + t.name +
           "\" start time: Dec 17 10:45 UTC\nOutput:\n" + rule + "\nRunning main() from gtest_main.cc\n[ RUN      ] " +
           gtestName + "\n" + t.output + "<end of output>\nTest time =   0.02 sec\n" + rule + "\n" + verdict + "\n\"" +
           t.name + "\" end time: Dec 17 10:45 UTC\n\"" + t.name + "\" time elapsed: 00:00:00\n" + rule + "\n\n";
}

// What the list says of a log of these tests.
std::string listOf(const std::vector<LoggedTest>& tests) {
    oztest::TempDir tmp;
    const std::string log = tmp.path() + "/LastTest.log";
    {
        std::ofstream f(log, std::ios::binary);
        f << "Start testing: Dec 17 10:45 UTC\n" << std::string(58, '-') << "\n";
        for (size_t i = 0; i < tests.size(); ++i) f << entry(i + 1, tests[i]);
        f << "End testing: Dec 17 10:45 UTC\n";
    }
    auto r = oztest::run({oztest::findProgram("awk"), "-v", "kind=release", "-f",
                          std::string(OZ_SOURCE_DIR) + "/tools/skip_reasons.awk", log});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r.out;
}

std::string skippedOutput(const std::string& name, const std::string& message) {
    return "/s/tests/e2e/x_test.cpp:5: Skipped\n" + message + "[  SKIPPED ] " + name +
           " (0 ms)\n\n[  PASSED  ] 0 tests.\n[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] " + name + "\n";
}

TEST(SkipList, ListsTheReasonsOfSkippedTestsOnly) {
    const std::vector<LoggedTest> tests = {
        {"A.Skips", skippedOutput("A.Skips", "tool A is not installed\n"), Verdict::skipped},
        // A skip inside SCOPED_TRACE: the traces are not reasons.
        {"A.SkipsInsideTraces",
         skippedOutput("A.SkipsInsideTraces",
                       "tool B is not installed\nGoogle Test trace:\n/s/tests/e2e/x_test.cpp:9: inner row\n"
                       "/s/tests/e2e/x_test.cpp:8: outer row\n"),
         Verdict::skipped},
        // A message over lines is one reason.
        {"A.SkipsForRows", skippedOutput("A.SkipsForRows", "row one: no X here\nrow two: no Y here\n"),
         Verdict::skipped},
        {"A.SkipsWithoutAWord", skippedOutput("A.SkipsWithoutAWord", "\n"), Verdict::skipped},
        // A failure, with a trace, and one that skipped after failing: not skips.
        {"A.Fails",
         "/s/tests/e2e/x_test.cpp:16: Failure\nExpected equality of these values:\n  1\n  2\nthe failure's message\n"
         "Google Test trace:\n/s/tests/e2e/x_test.cpp:15: a failing row\n[  FAILED  ] A.Fails (0 ms)\n\n"
         "[  PASSED  ] 0 tests.\n[  FAILED  ] 1 test, listed below:\n[  FAILED  ] A.Fails\n\n 1 FAILED TEST\n",
         Verdict::failed},
        {"A.FailsThenSkips",
         "/s/tests/e2e/x_test.cpp:19: Failure\nFailed\nbroke first\n/s/tests/e2e/x_test.cpp:20: Skipped\n"
         "skipped after a failure\n[  FAILED  ] A.FailsThenSkips (0 ms)\n\n[  PASSED  ] 0 tests.\n"
         "[  FAILED  ] 1 test, listed below:\n[  FAILED  ] A.FailsThenSkips\n\n 1 FAILED TEST\n",
         Verdict::failed},
        // A program's output that looks like a skip, in a test that passed.
        {"A.PrintsSkipped", "step: Skipped\nnot a reason\n[       OK ] A.PrintsSkipped (0 ms)\n\n[  PASSED  ] 1 test.\n",
         Verdict::passed},
        // Parameterised tests are named without their parameter.
        {"Rows/B.Skips/1  # GetParam() = 1", skippedOutput("Rows/B.Skips/1", "tool A is not installed\n"),
         Verdict::skipped},
        {"Rows/B.Skips/2  # GetParam() = 2", skippedOutput("Rows/B.Skips/2", "tool C is not installed\n"),
         Verdict::skipped},
    };
    EXPECT_EQ(listOf(tests),
              "== release: skipped, and why\n"
              "  A.Skips and 1 more: tool A is not installed\n"
              "  A.SkipsInsideTraces: tool B is not installed\n"
              "  A.SkipsForRows: row one: no X here; row two: no Y here\n"
              "  A.SkipsWithoutAWord: (no message)\n"
              "  Rows/B.Skips/2: tool C is not installed\n");
    // Nothing skipped: nothing printed, not even the heading.
    EXPECT_EQ(listOf({tests[4], tests[5], tests[6]}), "");
}

}  // namespace
