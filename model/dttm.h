// Dates as Word stores them: the packed DTTM of revision marks and document
// properties, and the 64-bit FILETIME of the file information block.
#pragma once

#include <cstdint>
#include <string>

#include "storage/bytecursor.h"
#include "storage/support.h"

// Two little-endian words in the file (first word low); packed the same way
// in memory. A DTTM of all zeros is what Word writes for "no date".
struct DTTM {
    uint32_t mint : 6 = 0;  // minutes 0-59
    uint32_t hr : 5 = 0;    // hours 0-23
    uint32_t dom : 5 = 0;   // day of month 1-31
    uint32_t mon : 4 = 0;   // month 1-12
    uint32_t yr : 9 = 0;    // years since 1900
    uint32_t wdy : 3 = 0;   // weekday, 0 = Sunday
};

// 100-nanosecond intervals since 1 January 1601 (UTC), low word first.
struct FILETIME {
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;
};

void ozCreateDTTM(DTTM& d, uint16_t first, uint16_t second);
void ozInitDTTM(DTTM& d);
void ozCopyDTTM(DTTM& dest, const DTTM& src);
namespace oz {
// The two words of the file form, for records that write a DTTM back into an image.
uint16_t dttmFirstWord(const DTTM& d);
uint16_t dttmSecondWord(const DTTM& d);
void readDTTMBody(DTTM& d, oz::ByteCursor& cur);
}  // namespace oz
// Reads 4 bytes at the cursor and moves it past them.
void ozGetDTTMFromBucket(DTTM& d, oz::ByteCursor& cur);
void ozGetDTTM(DTTM& d, ozStream* s);
// Prints the six fields as diagnostic lines.
void ozListDTTM(const DTTM& d);
// Calendar text of the date in local time (ctime form, ending in a newline),
// or an empty string when the platform cannot represent it. Each call returns
// its own string.
std::string ozDTTMtoUnix(const DTTM& d);

void ozInitFILETIME(FILETIME& ft);
void ozGetFILETIME(FILETIME& ft, ozStream* s);
namespace oz {
void readFILETIMEBody(FILETIME& ft, oz::ByteCursor& cur);
}  // namespace oz
// Seconds since 1970 (UTC), truncated to 32 bits; the remainder in 100-ns units (0..9999999).
int32_t ozDOSFS_FileTimeToUnixTime(const FILETIME& ft, uint32_t* remainder);
// DOS date and time words of the local time; returns 1.
int ozFileTimeToDosDateTime(const FILETIME& ft, uint16_t* date, uint16_t* time);
