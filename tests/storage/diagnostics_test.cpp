// Reports reach standard error in the exact shapes users grep for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "storage/error.h"

namespace {

TEST(Diagnostics, ErrorAndWarningFormats) {
    testing::internal::CaptureStderr();
    ozRealError("model/fib.cpp", 120, "x\n");
    ozWarning("w %d\n", 7);
    // The space before ozWarning comes from the error report, which ends with a space as the next
    // test shows; the path is reduced to ./fib, without directory or extension.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ozError: (./fib:120) x\n ozWarning: w 7\n");
}

TEST(Diagnostics, ErrorMacroNamesThisUnit) {
    testing::internal::CaptureStderr();
    // Taken one line above the macro so it equals the __LINE__ the macro records.
    int line = __LINE__ + 1;
    ozError(("bad %s\n", "thing"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ozError: (./diagnostics_test:" + std::to_string(line) + ") bad thing\n ");
}

TEST(Diagnostics, LongMessagesAreCutAt1023) {
    std::string longText(5000, 'a');
    testing::internal::CaptureStderr();
    ozWarning("%s", longText.c_str());
    // Output is cut to 1023 bytes, with no newline added.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ozWarning: " + std::string(1023, 'a'));
    EXPECT_EQ(ozFmtMsg("%s", longText.c_str()).size(), 1023u);
}

}  // namespace
