/*
 * Converts Word's packed dates and 64-bit file times into usable values. The cursor and stream
 * readers both end in ozCreateDTTM, so the DTTM bit layout is unpacked in one place, and
 * dttmFirstWord and dttmSecondWord pack it back. ozDTTMtoUnix turns a DTTM into ctime-style local
 * calendar text through mktime. The FILETIME readers fill the two 32-bit halves, which are then
 * rebased to Unix seconds or to DOS date and time words.
 */
#include "model/dttm.h"

#include <cstdio>
#include <ctime>

#include "storage/error.h"

// Layout of the first word: bits 0-5 minute, 6-10 hour, 11-15 day. Layout of the second word: bits
// 0-3 month, 4-12 year, 13-15 weekday. For example, a first word of 0x5B1E gives minute 30, hour
// 12 and day 11.
void ozCreateDTTM(DTTM& d, uint16_t first, uint16_t second) {
    d.mint = first & 0x3F;
    d.hr = (first >> 6) & 0x1F;
    d.dom = (first >> 11) & 0x1F;
    d.mon = second & 0x0F;
    d.yr = (second >> 4) & 0x1FF;
    d.wdy = (second >> 13) & 0x07;
}

// This is the inverse of ozCreateDTTM. The bit fields already hold only their widths, so no masks
// are needed, and a first word of 0x5B1E packs back to 0x5B1E.
uint16_t oz::dttmFirstWord(const DTTM& d) { return static_cast<uint16_t>(d.mint | d.hr << 6 | d.dom << 11); }
uint16_t oz::dttmSecondWord(const DTTM& d) { return static_cast<uint16_t>(d.mon | d.yr << 4 | d.wdy << 13); }

void ozInitDTTM(DTTM& d) { d = DTTM{}; }
void ozCopyDTTM(DTTM& dest, const DTTM& src) { dest = src; }

void oz::readDTTMBody(DTTM& d, oz::ByteCursor& cur) {
    uint16_t first = cur.u16();
    uint16_t second = cur.u16();
    ozCreateDTTM(d, first, second);
}

void ozGetDTTMFromBucket(DTTM& d, oz::ByteCursor& cur) { oz::readDTTMBody(d, cur); }

// A null stream yields an all-zero DTTM instead of a failed read.
void ozGetDTTM(DTTM& d, ozStream* s) {
    uint16_t first = s ? read_16ubit(s) : 0;
    uint16_t second = s ? read_16ubit(s) : 0;
    ozCreateDTTM(d, first, second);
}

void ozListDTTM(const DTTM& d) {
    ozError(("min is %d\n", static_cast<int>(d.mint)));
    ozError(("hr is %d\n", static_cast<int>(d.hr)));
    ozError(("dom is %d\n", static_cast<int>(d.dom)));
    ozError(("mon is %d\n", static_cast<int>(d.mon)));
    ozError(("yr is %d\n", static_cast<int>(d.yr)));
    ozError(("wdy is %d\n", static_cast<int>(d.wdy)));
}

// mktime reads only the date and time fields and normalizes them. tm_isdst -1 lets it decide
// daylight saving, and the weekday and yday set here are ignored by it.
std::string ozDTTMtoUnix(const DTTM& d) {
    ozListDTTM(d);
    struct tm t {};
    t.tm_sec = 0;
    t.tm_min = d.mint;
    t.tm_hour = d.hr;
    t.tm_mday = d.dom;
    // DTTM months run from 1 to 12 and struct tm months from 0 to 11, so March (3) becomes 2.
    t.tm_mon = static_cast<int>(d.mon) - 1;
    t.tm_year = d.yr;
    t.tm_wday = d.wdy;
    t.tm_yday = 0;
    t.tm_isdst = -1;
    time_t when = mktime(&t);
    if (when == static_cast<time_t>(-1)) {
        ozWarning("Bad Time!!, not critical error\n");
        return {};
    }
    // ctime's form, written into a string of our own so that every result
    // stays valid, and with English names whatever the locale.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm local {};
    // These are the fields of the normalized time. The range checks keep the weekday and month
    // inside the days and months arrays.
    if (!localtime_r(&when, &local) || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 ||
        local.tm_mon > 11) {
        ozWarning("Bad Time!!, not critical error\n");
        return {};
    }
    char buf[64];
    snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d %d\n", days[local.tm_wday], months[local.tm_mon],
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
    return buf;
}

void ozInitFILETIME(FILETIME& ft) { ft = FILETIME{}; }

void oz::readFILETIMEBody(FILETIME& ft, oz::ByteCursor& cur) {
    ft.dwLowDateTime = cur.u32();
    ft.dwHighDateTime = cur.u32();
}

void ozGetFILETIME(FILETIME& ft, ozStream* s) {
    ft.dwLowDateTime = s ? read_32ubit(s) : 0;
    ft.dwHighDateTime = s ? read_32ubit(s) : 0;
}

// The epoch is rebased in unsigned arithmetic and the result divided by ten million per second.
// Division truncates toward zero, so times before 1970 leave a negative remainder. The adjustment
// moves it into 0..9999999 and lowers the quotient: d = -5 gives q = -1, r = 9999995.
int32_t ozDOSFS_FileTimeToUnixTime(const FILETIME& ft, uint32_t* remainder) {
    constexpr int64_t kEpochDiff = 116444736000000000LL;  // 100-ns intervals from 1601 to 1970
    constexpr int64_t kPerSecond = 10000000LL;
    uint64_t v = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    int64_t d = static_cast<int64_t>(v - static_cast<uint64_t>(kEpochDiff));
    int64_t q = d / kPerSecond;
    int64_t r = d % kPerSecond;
    if (r < 0) {
        r += kPerSecond;
        --q;
    }
    if (remainder) *remainder = static_cast<uint32_t>(r);
    // Only the low 32 bits of the seconds are kept; the unsigned casts make the narrowing well
    // defined.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(q)));
}

int ozFileTimeToDosDateTime(const FILETIME& ft, uint16_t* date, uint16_t* time) {
    time_t t = ozDOSFS_FileTimeToUnixTime(ft, nullptr);
    struct tm local {};
    // If localtime_r fails, both words are built from an all-zero tm.
    if (!localtime_r(&t, &local)) local = tm{};
    // DOS time puts the hour in bits 11-15 (×2048), the minute in bits 5-10 (×32) and half the
    // seconds in bits 0-4. For example, 12:30:44 gives 24576 + 960 + 22 = 25558.
    if (time) *time = static_cast<uint16_t>(local.tm_hour * 2048 + local.tm_min * 32 + local.tm_sec / 2);
    // DOS date counts years from 1980 in bits 9-15, the month 1-12 in bits 5-8 and the day in bits
    // 0-4.
    if (date) *date = static_cast<uint16_t>((local.tm_year - 80) * 512 + (local.tm_mon + 1) * 32 + local.tm_mday);
    return 1;
}
