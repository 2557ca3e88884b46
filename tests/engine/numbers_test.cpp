// Numbers in the markup read exactly as printf wrote them.
#include "engine/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

std::string printfFixed(double v, int precision) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", precision, v);
    return buf;
}

std::string fixed(double v, int precision) {
    std::string s = "x";  // appended to, never replaced
    oz::appendFixed(s, v, precision);
    return s.substr(1);
}

TEST(Numbers, FixedCasesReadAsPrintfWritesThem) {
    struct Case { const char* name; double value; int precision; const char* want; };
    const Case cases[] = {
        {"zero", 0.0, 2, "0.00"},
        {"negative zero keeps its sign", -0.0, 2, "-0.00"},
        {"negative rounding to zero keeps its sign", -0.001, 2, "-0.00"},
        {"exact half rounds to even, down", 0.125, 2, "0.12"},
        {"exact half rounds to even, up", 0.375, 2, "0.38"},
        {"negative exact half", -2.5, 0, "-2"},
        {"a decimal half below its binary value", 2.675, 2, "2.67"},
        {"a decimal half above its binary value", 1.015, 2, "1.01"},
        {"six digits", 3.14159265, 6, "3.141593"},
        {"largest value", std::numeric_limits<double>::max(), 2, nullptr},
        {"infinity", INFINITY, 2, "inf"},
        {"negative infinity", -INFINITY, 6, "-inf"},
        {"not a number", NAN, 2, "nan"},
        {"negative not a number", -NAN, 2, "-nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string want = printfFixed(c.value, c.precision);
        if (c.want) {
            EXPECT_EQ(want, c.want);  // the table says what printf gives
        }
        EXPECT_EQ(fixed(c.value, c.precision), want);
    }
}

// Every length a template writes: a 16-bit count of twips in millimetres
// ("%.2f" and "%f"), and shares of a width in per cent.
TEST(Numbers, FixedOverEveryTwipsValue) {
    for (int t = -32768; t <= 32767; ++t) {
        double mm = static_cast<double>(static_cast<int16_t>(t)) / 1440.0 * 25.4;
        ASSERT_EQ(fixed(mm, 2), printfFixed(mm, 2)) << t;
        ASSERT_EQ(fixed(std::fabs(mm), 6), printfFixed(std::fabs(mm), 6)) << t;
        double share = t * 100.0 / 7919;
        ASSERT_EQ(fixed(share, 2), printfFixed(share, 2)) << t;
    }
    // Values on and next to the halves of the last digit.
    for (int i = -20000; i <= 20000; ++i) {
        for (double v : {i * 0.005, std::nextafter(i * 0.005, 0.0), std::nextafter(i * 0.005, 1e9), i / 8.0})
            ASSERT_EQ(fixed(v, 2), printfFixed(v, 2)) << v;
    }
}

TEST(Numbers, DecimalCases) {
    struct Case { long long value; const char* want; };
    const Case cases[] = {
        {0, "0"}, {7, "7"}, {-1, "-1"}, {65535, "65535"}, {-32768, "-32768"},
        {4294967295LL, "4294967295"}, {std::numeric_limits<long long>::min(), "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        std::string s = "x";
        oz::appendDecimal(s, c.value);
        EXPECT_EQ(s, std::string("x") + c.want);
    }
}

}  // namespace
