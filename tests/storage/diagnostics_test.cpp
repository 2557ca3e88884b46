// Reports reach standard error in the exact shapes users grep for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "storage/error.h"

namespace {

std::string captured(FILE* f) {
    fflush(f);
    rewind(f);
    std::string s;
    int c;
    while ((c = fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
    return s;
}

TEST(Diagnostics, ErrorAndWarningFormats) {
    FILE* f = tmpfile();
    ozSetErrorStream(f);
    ozSetWarnStream(f);
    ozRealError("model/fib.cpp", 120, "x\n");
    ozWarning("w %d\n", 7);
    EXPECT_EQ(captured(f), "ozError: (./fib:120) x\n ozWarning: w 7\n");
    fclose(f);
    ozSetErrorStream(nullptr);
    ozSetWarnStream(nullptr);
}

TEST(Diagnostics, ErrorMacroNamesThisUnit) {
    FILE* f = tmpfile();
    ozSetErrorStream(f);
    int line = __LINE__ + 1;
    ozError(("bad %s\n", "thing"));
    EXPECT_EQ(captured(f), "ozError: (./diagnostics_test:" + std::to_string(line) + ") bad thing\n ");
    fclose(f);
    ozSetErrorStream(nullptr);
}

TEST(Diagnostics, LongMessagesAreCutAt1023) {
    FILE* f = tmpfile();
    ozSetWarnStream(f);
    ozSetErrorStream(f);
    std::string longText(5000, 'a');
    ozWarning("%s", longText.c_str());
    EXPECT_EQ(captured(f), "ozWarning: " + std::string(1023, 'a'));
    EXPECT_EQ(std::string(ozFmtMsg("%s", longText.c_str())).size(), 1023u);
    fclose(f);
    ozSetErrorStream(nullptr);
    ozSetWarnStream(nullptr);
}

TEST(Diagnostics, SilencedChannelDropsOnlyItself) {
    FILE* f = tmpfile();
    ozSetErrorStream(nullptr);
    ozSetWarnStream(f);
    ozError(("dropped\n"));
    ozWarning("kept\n");
    EXPECT_EQ(captured(f), "ozWarning: kept\n");
    fclose(f);
    ozSetWarnStream(nullptr);
}

}  // namespace
