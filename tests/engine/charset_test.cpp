// 8-bit text through the Windows code pages and Mac Roman, and Unicode into
// the output character sets.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "engine/iconv.h"
#include "engine/text.h"
#include "charset_capture.h"
#include "charset_tables.h"

using chartest::Capture;

namespace {

std::string hex(const std::string& s) {
    std::string out;
    char b[4];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

// Writes each unit through the character output and returns the bytes.
std::string write(std::initializer_list<uint16_t> units, const char* charset) {
    Capture cap;
    for (uint16_t u : units) ozOutputFromUnicode(cap.o, u, charset);
    cap.o.flushChar();
    return cap.out();
}

struct CodePage {
    const char* name;
    uint16_t lid;  // a language written in it; 0: none, the document chooses it
    const uint16_t* expected;
};

const CodePage kCodePages[] = {
    {"CP874", 0x041E, charset_tables::kCP874},   {"CP1250", 0x0405, charset_tables::kCP1250},
    {"CP1251", 0x0419, charset_tables::kCP1251}, {"CP1252", 0x0407, charset_tables::kCP1252},
    {"CP1253", 0x0408, charset_tables::kCP1253}, {"CP1254", 0x041F, charset_tables::kCP1254},
    {"CP1255", 0x040D, charset_tables::kCP1255}, {"CP1256", 0x0401, charset_tables::kCP1256},
    {"CP1257", 0x0425, charset_tables::kCP1257}, {"MACINTOSH", 0, charset_tables::kMacRoman},
};

TEST(CodePages, EveryByteOfEveryCodePageDecodes) {
    Capture cap;  // Word 2/6/95 decoding: by language id, or by the code page the walk names
    for (const auto& cp : kCodePages) {
        SCOPED_TRACE(cp.name);
        if (cp.lid) {
            EXPECT_STREQ(ozLIDToCodePageConverter(cp.lid), cp.name);
        }
        cap.o.codePage = cp.lid ? nullptr : cp.name;
        oz::iconv_t cd = oz::iconv_open("UCS-2", cp.name);
        ASSERT_NE(cd, oz::kNoConverter);
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(b);
            EXPECT_EQ(ozHandleCodePage(cap.o, static_cast<uint16_t>(b), cp.lid), cp.expected[b]);
            // The converter over a buffer gives the same, big-endian.
            uint8_t in = static_cast<uint8_t>(b), out[2] = {0, 0};
            const uint8_t* ip = &in;
            uint8_t* op = out;
            size_t inLeft = 1, outLeft = 2;
            EXPECT_EQ(oz::iconv(cd, &ip, &inLeft, &op, &outLeft), 2u);
            EXPECT_EQ((out[0] << 8) | out[1], cp.expected[b]);
            EXPECT_EQ(inLeft, 0u);
            EXPECT_EQ(outLeft, 0u);
        }
    }
    EXPECT_EQ(cap.err(), "");
}

TEST(CodePages, LanguageIdsChooseTheirCodePage) {
    struct Case {
        uint16_t lid;
        const char* cp;
    };
    const Case cases[] = {
        // Languages whose choice is not the obvious one stay as Word's own
        // converters had them.
        {0x041C, "CP1251"},  // Albanian
        {0x0421, "CP1256"},  // Indonesian
        {0x043E, "CP1251"},  // Malay
        {0x0411, "CP932"},  {0x0804, "CP936"},  {0x0412, "CP949"},  {0x0404, "CP950"},
        {0x0409, "CP1252"}, {0x0400, "CP1252"}, {0x0000, "CP1252"}, {0xFFFF, "CP1252"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lid);
        EXPECT_STREQ(ozLIDToCodePageConverter(c.lid), c.cp);
    }
}

TEST(CodePages, Word97EightBitTextIsCP1252WhateverTheLanguage) {
    Capture cap;
    struct Case {
        int version;
        uint16_t lid;
        uint16_t byte;
        uint16_t want;
    };
    const Case cases[] = {
        {7, 0x0419, 0xE9, 0x00E9},  // Russian-tagged run in a Word 97 file: still é
        {7, 0x0408, 0x80, 0x20AC},
        {7, 0x0411, 0xE9, 0x00E9},  // no East Asian detour either
        {5, 0x0419, 0xE9, 0x0439},  // Word 6: the language's code page
        {6, 0x0408, 0xE1, 0x03B1},
        {1, 0x0405, 0x8A, 0x0160},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        cap.o.textVersion = c.version;
        EXPECT_EQ(ozHandleCodePage(cap.o, c.byte, c.lid), c.want);
    }
}

TEST(CodePages, EastAsianLanguagesKeepAsciiAndReportTheMissingCodePageOnce) {
    Capture cap;
    EXPECT_EQ(ozHandleCodePage(cap.o, 0x41, 0x0412), 0x41);
    EXPECT_EQ(ozHandleCodePage(cap.o, 0xB0, 0x0412), '?');
    EXPECT_EQ(ozHandleCodePage(cap.o, 0x7E, 0x0412), 0x7E);
    EXPECT_EQ(chartest::count(cap.err(), "cannot convert CP949 to unicode"), 1u) << cap.err();
}

TEST(CodePages, EightBitCharactersReachTheOutput) {
    Capture cap;
    ozOutputHtmlChar(cap.o, 0xE9, 1, "utf-8", 0x0407);   // é
    ozOutputHtmlChar(cap.o, 0xE9, 1, "utf-8", 0x0419);   // й
    ozOutputHtmlChar(cap.o, 0x81, 1, "utf-8", 0x0405);   // undefined in CP1250
    ozOutputHtmlChar(cap.o, 0x81, 1, "koi8-r", 0x0405);
    ozOutputHtmlChar(cap.o, 0x0439, 0, "koi8-r", 0x0407);  // 16-bit text skips the code page
    EXPECT_EQ(hex(cap.out()), hex("\xC3\xA9\xD0\xB9\xEF\xBF\xBD?\xCA"));
}

TEST(OutputCharsets, NamesAreMatchedIgnoringCaseAndNothingElse) {
    struct Case {
        const char* to;
        const char* from;
        bool found;
    };
    const Case cases[] = {
        {"utf-8", "UCS-2", true},        {"UTF-8", "ucs-2", true},       {"ISO-8859-15", "UCS-2", true},
        {"KOI8-R", "UCS-2", true},       {"Tis-620", "UCS-2", true},     {"UCS-2", "cp1251", true},
        {"utf", "UCS-2", false},         {"", "UCS-2", false},           {"UTF8", "UCS-2", false},
        {"latin1", "UCS-2", false},      {"iso-8859-1", "UCS-2", false}, {"CP1252", "CP1251", false},
        {"UCS-2", "CP932", false},       {"UCS-2", "CP1258", false},     {"utf-8 ", "UCS-2", false},
        {"UCS-2", "UCS-2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.to) + " <- " + c.from);
        EXPECT_EQ(oz::iconv_open(c.to, c.from) != oz::kNoConverter, c.found);
    }
    EXPECT_EQ(oz::iconv_open(nullptr, "UCS-2"), oz::kNoConverter);
    EXPECT_EQ(oz::iconv_open("UCS-2", nullptr), oz::kNoConverter);
}

TEST(OutputCharsets, CommandLineValidationAcceptsExactlyTheWrittenCharsets) {
    for (const char* ok : {"utf-8", "UTF-8", "iso-8859-15", "koi8-r", "TIS-620"}) EXPECT_TRUE(oz::isKnownOutputCharset(ok)) << ok;
    for (const char* bad : {"UTF8", "latin1", "", "CP1252", "UCS-2", "utf-8x"}) EXPECT_FALSE(oz::isKnownOutputCharset(bad)) << bad;
    EXPECT_FALSE(oz::isKnownOutputCharset(nullptr));
    // The message lists names the check accepts.
    std::string list = oz::knownOutputCharsetsText();
    for (const char* name : oz::kOutputCharsets) EXPECT_NE(list.find(name), std::string::npos) << name;
}

// Every BMP character through an 8-bit charset: the bytes of the set, the
// plain stand-ins KOI8-R keeps for dashes, single quotes and the numero sign,
// and '?' for everything else.
TEST(OutputCharsets, EightBitSetsWriteTheirOwnBytesOrQuestionMark) {
    struct Set {
        const char* name;
        const std::pair<uint16_t, uint8_t>* pairs;
        size_t n;
        std::map<uint16_t, uint8_t> standIns;
    };
    const Set sets[] = {
        {"iso-8859-15", charset_tables::kIso8859_15, std::size(charset_tables::kIso8859_15), {}},
        {"koi8-r", charset_tables::kKoi8R, std::size(charset_tables::kKoi8R),
         {{0x2013, '-'}, {0x2014, '-'}, {0x2018, '`'}, {0x2019, '\''}, {0x2116, 'N'}}},
        {"tis-620", charset_tables::kTis620, std::size(charset_tables::kTis620), {}},
    };
    for (const auto& set : sets) {
        SCOPED_TRACE(set.name);
        std::vector<int> want(0x10000, '?');
        for (size_t i = 0; i < set.n; ++i) want[set.pairs[i].first] = set.pairs[i].second;
        for (const auto& [u, b] : set.standIns) want[u] = b;
        oz::iconv_t cd = oz::iconv_open(set.name, "UCS-2");
        ASSERT_NE(cd, oz::kNoConverter);
        int bad = 0;
        for (uint32_t u = 0; u < 0x10000 && bad < 10; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF) continue;
            uint8_t in[2] = {static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
            uint8_t out[5] = {};
            const uint8_t* ip = in;
            uint8_t* op = out;
            size_t inLeft = 2, outLeft = 5;
            size_t n = oz::iconv(cd, &ip, &inLeft, &op, &outLeft);
            if (n != 1 || out[0] != want[u]) {
                ++bad;
                ADD_FAILURE() << std::hex << "U+" << u << " gave " << n << " bytes, first " << int(out[0]) << ", want " << want[u];
            }
        }
    }
}

TEST(OutputCharsets, CharactersOutsideTheSetAreNeverAnotherCharacter) {
    struct Case {
        uint16_t u;
        const char* charset;
        const char* want;
    };
    const Case cases[] = {
        {0x00BD, "iso-8859-15", "?"},   // ½'s Latin-1 byte is œ in ISO-8859-15
        {0x00A4, "iso-8859-15", "?"},
        {0x0153, "iso-8859-15", "\xBD"},
        {0x00E9, "koi8-r", "?"},        // not in KOI8-R; its own value would be Щ
        {0x201C, "koi8-r", "?"},        // 0xAB/0xBB are box-drawing pieces there
        {0x201D, "koi8-r", "?"},
        {0x2022, "koi8-r", "?"},
        {0x2219, "koi8-r", "\x95"},     // the bullet operator KOI8-R does have
        {0x0410, "koi8-r", "\xE1"},
        {0x4E2D, "tis-620", "?"},       // low 8 bits would be '-'
        {0x00E9, "tis-620", "?"},
        {0x0E01, "tis-620", "\xA1"},
        {0x0E5B, "tis-620", "\xFB"},
        {0x0E3B, "tis-620", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.u);
        EXPECT_EQ(hex(write({c.u}, c.charset)), hex(c.want));
    }
}

TEST(OutputCharsets, Utf8JoinsSurrogatePairsAndReplacesLoneHalves) {
    struct Case {
        const char* name;
        std::initializer_list<uint16_t> units;
        const char* want;
    };
    const Case cases[] = {
        {"ascii", {0x41}, "A"},
        {"two bytes", {0x00E9, 0x07FF}, "\xC3\xA9\xDF\xBF"},
        {"three bytes", {0x20AC, 0xFFFD}, "\xE2\x82\xAC\xEF\xBF\xBD"},
        {"pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"last plane", {0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
        {"lone low", {0xDE00, 0x41}, "\xEF\xBF\xBD" "A"},
        {"high then ascii", {0xD83D, 0x41}, "\xEF\xBF\xBD" "A"},
        {"two highs then low", {0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"high at the end", {0x41, 0xD83D}, "A\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hex(write(c.units, "utf-8")), hex(c.want));
    }
    // A pair in an 8-bit set is one missing character.
    EXPECT_EQ(write({0xD83D, 0xDE00}, "koi8-r"), "?");
}

TEST(OutputCharsets, OpenHalfOfAPairIsClosedBeforeOtherOutput) {
    Capture cap;
    ozOutputFromUnicode(cap.o, 0xD83D, "utf-8");
    cap.o.string("<p>");
    ozOutputFromUnicode(cap.o, 0xDE00, "utf-8");
    EXPECT_EQ(hex(cap.out()), hex("\xEF\xBF\xBD<p>\xEF\xBF\xBD"));
}

TEST(OutputCharsets, ConverterWritesWholeCharactersOnly) {
    oz::iconv_t cd = oz::iconv_open("utf-8", "UCS-2");
    // "A€" and the first half of a pair: room for 3 bytes takes 'A' only,
    // leaving the euro sign (3 bytes) unwritten and unread.
    const uint8_t in[] = {0x00, 0x41, 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00, 0x42};
    const uint8_t* ip = in;
    size_t inLeft = sizeof in;
    uint8_t out[16] = {};
    uint8_t* op = out;
    size_t outLeft = 3;
    EXPECT_EQ(oz::iconv(cd, &ip, &inLeft, &op, &outLeft), 1u);
    EXPECT_EQ(ip - in, 2);
    EXPECT_EQ(outLeft, 2u);
    outLeft = sizeof out - 1;
    // The rest: euro, the pair as one sequence; the odd last byte is left over.
    EXPECT_EQ(oz::iconv(cd, &ip, &inLeft, &op, &outLeft), 7u);
    EXPECT_EQ(inLeft, 1u);
    EXPECT_EQ(hex(std::string(reinterpret_cast<char*>(out), 8)), hex("A\xE2\x82\xAC\xF0\x9F\x98\x80"));
    EXPECT_EQ(oz::iconv(oz::kNoConverter, &ip, &inLeft, &op, &outLeft), 0u);
    EXPECT_EQ(oz::iconv_close(cd), 0);
}

TEST(OutputCharsets, UnknownCharsetWritesQuestionMarksWithOneReport) {
    Capture cap;
    for (uint16_t u : {0x41, 0x42, 0x43}) ozOutputFromUnicode(cap.o, u, "no-such-charset-for-this-test");
    EXPECT_EQ(cap.out(), "???");
    EXPECT_EQ(chartest::count(cap.err(), "cannot convert UCS-2 to no-such-charset-for-this-test"), 1u) << cap.err();
}

}  // namespace

namespace {

// The sink sees the document in whole blocks while it is written, and the
// rest when the output ends.
TEST(OutputBuffer, WholeBlocksThenTheRestAtTheEnd) {
    chartest::MemFile file;
    oz::Output out;
    out.setSink(file.file());
    const std::string piece(1000, 'x');
    const size_t pieces = oz::Output::kBlockSize / piece.size() + 10;
    for (size_t i = 0; i < pieces; ++i) out.bytes(piece.data(), piece.size());
    EXPECT_EQ(file.text().size(), oz::Output::kBlockSize);
    EXPECT_TRUE(out.finish());
    const std::string all = file.text();
    EXPECT_EQ(all.size(), pieces * piece.size());
    EXPECT_EQ(all.find_first_not_of('x'), std::string::npos);
}

// A sink that cannot take the bytes fails the output, whether the failure
// comes with a full block or with the last bytes at the end.
TEST(OutputBuffer, FailedWriteIsReported) {
    for (size_t size : {size_t{10}, oz::Output::kBlockSize * 2 + 1}) {
        SCOPED_TRACE(size);
        FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        oz::Output out;
        out.setSink(full);
        const std::string data(size, 'y');
        out.bytes(data.data(), data.size());
        EXPECT_FALSE(out.finish());
        EXPECT_EQ(out.error(), ENOSPC);
        std::fclose(full);
    }
}

}  // namespace
