// Dates: the packed DTTM, its calendar text in local time, and FILETIME.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "model/dttm.h"
#include "storage/error.h"
#include "support/stderr_capture.h"
#include "support/time_zone.h"

namespace {

using FixedZone = oztest::ZoneGuard;

// Packs the fields as the test expects: the first word holds the minute in bits 0-5, the hour from
// bit 6 and the day from bit 11; the second holds the month in its low four bits, the years since
// 1900 from bit 4 and the weekday from bit 13. For example, make(1999, 3, 14, 10, 30) gives 30 |
// 640 | 28672 = 29342 and 3 | 1584 = 1587.
DTTM make(int yr, int mon, int dom, int hr, int mint, int wdy = 0) {
    DTTM d;
    ozCreateDTTM(d, static_cast<uint16_t>(mint | hr << 6 | dom << 11), static_cast<uint16_t>(mon | (yr - 1900) << 4 | wdy << 13));
    return d;
}

// Returns whatever f writes to stderr while the capture is alive.
std::string captureErrors(const std::function<void()>& f) {
    oztest::StderrCapture capture;
    f();
    return capture.text();
}

}  // namespace

TEST(Dates, UnpackBothWords) {
    DTTM d;
    // 10767 and 3190 split back into minute 15, hour 8, day 5, month 6 and year offset 199.
    ozCreateDTTM(d, 15 + 8 * 64 + 5 * 2048, 6 + 199 * 16);
    EXPECT_EQ(d.mint, 15);
    EXPECT_EQ(d.hr, 8);
    EXPECT_EQ(d.dom, 5);
    EXPECT_EQ(d.mon, 6);
    EXPECT_EQ(d.yr, 199);
    EXPECT_EQ(d.wdy, 0);
    // All-ones words give every field its maximum, such as a 6-bit minute of 63 and a 3-bit
    // weekday of 7. The fifth byte is never read, so the cursor stops at 4, and packing the fields
    // again gives back 0xFFFF twice.
    std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0x11};
    oz::ByteCursor cur(bytes);
    ozGetDTTMFromBucket(d, cur);
    EXPECT_EQ(cur.pos(), 4u);
    EXPECT_EQ(d.mint, 63);
    EXPECT_EQ(d.wdy, 7);
    EXPECT_EQ(oz::dttmFirstWord(d), 0xFFFF);
    EXPECT_EQ(oz::dttmSecondWord(d), 0xFFFF);
}

TEST(Dates, CalendarTextInLocalTime) {
    // Fixing the zone at UTC makes the expected local-time strings independent of the machine
    // running the test.
    FixedZone zone("UTC0");
    struct Case { const char* name; DTTM d; const char* want; };
    const Case cases[] = {
        {"a minute", make(1999, 3, 14, 10, 30), "Sun Mar 14 10:30:00 1999\n"},
        {"day 31 of April", make(2001, 4, 31, 0, 0), "Tue May  1 00:00:00 2001\n"},
        {"late year", make(2099, 6, 5, 8, 15), "Fri Jun  5 08:15:00 2099\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string got;
        std::string errs = captureErrors([&] { got = ozDTTMtoUnix(c.d); });
        EXPECT_EQ(got, c.want);
        // The six fields are listed with every conversion.
        EXPECT_NE(errs.find("min is "), std::string::npos);
        EXPECT_NE(errs.find("wdy is "), std::string::npos);
        size_t lines = 0;
        for (char ch : errs) lines += ch == '\n';
        // Each conversion writes exactly six lines, one per field.
        EXPECT_EQ(lines, 6u);
    }
    // Each result is its own string: a second conversion leaves the first intact.
    std::string first, second;
    captureErrors([&] {
        first = ozDTTMtoUnix(make(1999, 3, 14, 10, 30));
        second = ozDTTMtoUnix(make(2001, 4, 31, 0, 0));
    });
    EXPECT_EQ(first, "Sun Mar 14 10:30:00 1999\n");
    EXPECT_NE(first, second);
}

TEST(Dates, FollowTheZone) {
    FixedZone zone("EST5EDT,M3.2.0,M11.1.0");
    std::string got;
    captureErrors([&] { got = ozDTTMtoUnix(make(1999, 3, 14, 10, 30)); });
    EXPECT_EQ(got, "Sun Mar 14 10:30:00 1999\n");  // local fields in, the same local fields out
    uint16_t date = 0, time = 0;
    // 2001-08-17 17:45:31 UTC is 13:45:31 daylight time in New York.
    FILETIME ft;
    // 116444736000000000 is the number of 100 ns FILETIME ticks from 1601 to 1970, so adding
    // seconds × 10^7 gives a Unix time.
    uint64_t v = 116444736000000000ULL + 998070331ULL * 10000000ULL;
    ft.dwLowDateTime = static_cast<uint32_t>(v);
    ft.dwHighDateTime = static_cast<uint32_t>(v >> 32);
    EXPECT_EQ(ozFileTimeToDosDateTime(ft, &date, &time), 1);
    // The DOS date is (year − 1980) << 9 | month << 5 | day, and the time keeps seconds halved, so
    // 31 s is stored as 15.
    EXPECT_EQ(date, 21 * 512 + 8 * 32 + 17);
    EXPECT_EQ(time, 13 * 2048 + 45 * 32 + 15);
}

TEST(Dates, FileTimeToUnixTime) {
    struct Case { uint64_t ft; int32_t secs; uint32_t rem; };
    // 25000001 ticks is 2 s with 5000001 ticks left over. One tick before 1970 floors to −1 with
    // 9999999 left, and tick 0 wraps −11644473600 into 32 bits.
    const Case cases[] = {
        {116444736000000000ULL, 0, 0},
        {116444736000000000ULL + 25000001ULL, 2, 5000001},
        {116444736000000000ULL - 1, -1, 9999999},
        {0, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(-11644473600LL))), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ft);
        FILETIME ft;
        ft.dwLowDateTime = static_cast<uint32_t>(c.ft);
        ft.dwHighDateTime = static_cast<uint32_t>(c.ft >> 32);
        // The seed of 123 shows that the remainder is always overwritten, even when it is zero.
        uint32_t rem = 123;
        EXPECT_EQ(ozDOSFS_FileTimeToUnixTime(ft, &rem), c.secs);
        EXPECT_EQ(rem, c.rem);
    }
    // Little-endian: the low dword comes first, then the high one.
    std::vector<uint8_t> bytes = {1, 0, 0, 0, 2, 0, 0, 0};
    oz::ByteCursor cur(bytes);
    FILETIME ft;
    oz::readFILETIMEBody(ft, cur);
    EXPECT_EQ(ft.dwLowDateTime, 1u);
    EXPECT_EQ(ft.dwHighDateTime, 2u);
}
