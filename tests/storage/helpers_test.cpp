// Text, path and checksum helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/generic.h"

namespace {

TEST(Utf8, EncodeBoundaries) {
    struct Case { uint16_t unit; std::string bytes; };
    const Case cases[] = {
        {0x7F, "\x7F"}, {0x80, "\xC2\x80"}, {0x7FF, "\xDF\xBF"}, {0x800, "\xE0\xA0\x80"}, {0xFFFF, "\xEF\xBF\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        // Three bytes suffice, since a 16-bit unit needs at most three in UTF-8; the cases sit
        // where the length changes, 0x7F/0x80 and 0x7FF/0x800.
        char buf[3];
        int n = our_wctomb(buf, c.unit);
        EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), c.bytes);
    }
    // With no buffer it returns 0 and writes nothing.
    EXPECT_EQ(our_wctomb(nullptr, 0x41), 0);
}

TEST(Utf8, DecodeResults) {
    struct Case { const char* name; std::string bytes; size_t count; int want; uint16_t unit; };
    const Case cases[] = {
        {"ascii", "A", 1, 1, 'A'},
        {"two bytes", "\xC3\xA9", 2, 2, 0xE9},
        {"three bytes", "\xE2\x82\xAC", 3, 3, 0x20AC},
        {"overlong NUL", std::string("\xC0\x80", 2), 2, -1, 0},
        {"short three-byte form", "\xE2\x82", 2, -2, 0},
        {"four-byte form", "\xF0\x9F\x98\x80", 4, -1, 0},
        {"four-byte form cut", "\xF0\x9F", 2, -2, 0},
        {"continuation first", "\x80", 1, -1, 0},
        {"bad continuation", "\xC3\x41", 2, -1, 0},
        {"nothing available", "A", 0, -2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint16_t unit = 0;
        // A positive result is the number of bytes consumed; -1 marks an invalid sequence,
        // including overlong forms and four-byte forms that cannot fit a 16-bit unit, and -2 a
        // sequence cut short by count.
        EXPECT_EQ(our_mbtowc(&unit, c.bytes.data(), c.count), c.want);
        if (c.want > 0) {
            EXPECT_EQ(unit, c.unit);
        }
    }
}

TEST(Utf8, WideStringsStopAtTheirBound) {
    const uint16_t units[] = {'a', 0xE9, 'b'};  // no terminator
    EXPECT_EQ(ozWideStrToMB(units, 3), "a\xC3\xA9" "b");
    EXPECT_EQ(ozWideStrToMB(units, 1), "a");
    const uint16_t empty[] = {0};
    // Conversion stops at a zero unit even when the bound is larger.
    EXPECT_EQ(ozWideStrToMB(empty, 5), "");
    EXPECT_EQ(ozWideCharToMB(0x20AC), "\xE2\x82\xAC");
}

TEST(StrCaseCmp, FoldsAsciiOnly) {
    struct Case { const char* a; const char* b; int want; };
    const Case cases[] = {
        {"UTF-8", "utf-8", 0}, {"UTF-8", "utf-8x", 1}, {"", "HTML", 1}, {"", "", 0},
        {"\xC9", "\xE9", 1}, {"koi8-R", "KOI8-r", 0},
    };
    // These cases give exactly 0 or 1, and bytes above 0x7F are not folded, so 0xC9 and 0xE9
    // differ.
    for (const auto& c : cases) EXPECT_EQ(oz::strcasecmp(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

TEST(Paths, BaseNameAndSuffix) {
    struct Case { const char* path; const char* base; };
    const Case cases[] = {
        {"a/b/file.doc", "file.doc"}, {"file.doc", "file.doc"}, {"dir/", ""}, {"///", "/"}, {"/x", "x"},
    };
    // A trailing slash gives an empty base, while a path of only slashes gives "/".
    for (const auto& c : cases) EXPECT_STREQ(base_name(c.path), c.base) << c.path;

    struct SufCase { const char* name; const char* want; };
    const SufCase sufs[] = {{"report.doc", "report"}, {".doc", ".doc"}, {"report.docx", "report.docx"}, {"", ""}};
    for (const auto& c : sufs) {
        char buf[32];
        std::strcpy(buf, c.name);
        // Both overloads strip .doc only when something precedes it: .doc alone and report.docx
        // are left unchanged.
        remove_suffix(buf, ".doc");
        EXPECT_STREQ(buf, c.want) << c.name;
        std::string s = c.name;
        remove_suffix(s, ".doc");
        EXPECT_EQ(s, c.want);
    }
}

TEST(TextWalk, NormFcMarksCompressedText) {
    int flag = -1;
    // Bit 30 marks compressed text: it is cleared and the rest halved, 0x400 / 2 = 0x200, with
    // flag set to 1; a null flag pointer is accepted.
    EXPECT_EQ(ozNormFC(0x40000400u, &flag), 0x200u);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(ozNormFC(0x400u, &flag), 0x400u);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(ozNormFC(0x400u, nullptr), 0x400u);
    EXPECT_EQ(ozIncFC(1), 1);
    // The step is one byte for flag 1 and two for flag 0.
    EXPECT_EQ(ozIncFC(0), 2);
}

TEST(Crc32, KnownValuesAndFields) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    // 0x352441C2 is the standard CRC-32 of "abc"; the last two arguments are a 1-based start and a
    // width of a field to skip, so "aXXbc" with the field at 2, width 2 gives the same value.
    EXPECT_EQ(CalcCRC32(abc, 3, 0, 0), 0x352441C2u);
    const uint8_t withField[] = {'a', 'X', 'X', 'b', 'c'};
    EXPECT_EQ(CalcCRC32(withField, 5, 2, 2), 0x352441C2u);

    std::vector<uint8_t> buf = {'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Writes the CRC as zero-padded uppercase hex into the field at position 4, width 10, that is
    // bytes 3 to 12, computing it with the field skipped.
    ASSERT_EQ(AssignCRC32(buf.data(), buf.size(), 4, 10), 0);
    EXPECT_EQ(std::string(buf.begin() + 3, buf.end()), "00352441C2");
    // Compare recomputes the value and matches it against the field; changing a byte outside the
    // field makes it return -1.
    EXPECT_EQ(CompareCRC32(buf.data(), buf.size(), 4, 10), 0);
    buf[0] = 'z';
    EXPECT_EQ(CompareCRC32(buf.data(), buf.size(), 4, 10), -1);
}

TEST(Crc32, FieldsThatDoNotFitAreRefused) {
    std::vector<uint8_t> buf(12, '0');
    // Fields narrower than the 8 hex digits, wider than the buffer, or starting or ending past it
    // are refused with the codes shown; start 8 with width 8 covers bytes 7 to 14 of a 12-byte
    // buffer.
    EXPECT_EQ(AssignCRC32(buf.data(), buf.size(), 1, 7), -1);
    EXPECT_EQ(AssignCRC32(buf.data(), buf.size(), 1, 100), -2);
    EXPECT_EQ(AssignCRC32(buf.data(), buf.size(), 13, 8), -3);
    EXPECT_EQ(AssignCRC32(buf.data(), buf.size(), 8, 8), -3);  // would run 3 bytes past the end
    EXPECT_EQ(CompareCRC32(buf.data(), buf.size(), 8, 8), -1);
}

}  // namespace
