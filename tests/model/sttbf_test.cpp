// String tables (Word 97, Word 6 and counted-string forms) and the document
// title they carry.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/sttbf.h"
#include "storage/error.h"
#include "storage/ole.h"
#include "storage/bytecursor.h"
#include "storage/support.h"
#include "support/stderr_capture.h"
#include "support/run.h"
#include "support/scratch.h"
#include "support/bytes.h"

namespace {

using Bytes = oztest::ByteBuilder;

// Collects what is reported while it lives.
using CaptureReports = oztest::StderrCapture;

// The table at offset 5 of a stream, with other bytes before and after it
// that the readers must not take.
using Reader = void (*)(STTBF*, uint32_t, uint32_t, ozStream*);
// Five filler bytes put the table at offset 5 and `after` follows it, so a reader that ignores the
// offset or runs past lcb picks up bytes that are not the table's. The result starts with a stale
// 8-bit string, so each later check that strings8 is empty also shows that the reader replaced
// what the STTBF held before.
STTBF readAt(Reader read, const std::vector<uint8_t>& table, uint32_t lcb, std::vector<uint8_t> after = {}) {
    std::vector<uint8_t> all = {9, 9, 9, 9, 9};
    all.insert(all.end(), table.begin(), table.end());
    all.insert(all.end(), after.begin(), after.end());
    ozStream* s = nullptr;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return from the enclosing
    // function and so only work in functions returning void.
    EXPECT_EQ(oz::streamMemoryCreate(oztest::scratchStorage(), &s, all), 0);
    STTBF t;
    t.strings8 = {std::string("stale")};
    read(&t, 5, lcb, s);
    ozStream_close(s);
    return t;
}

TEST(Sttbf, Word97Tables) {
    // Word 97 form: 0xFFFF, then the count 3 and 2 extra bytes per entry, each entry being a
    // counted 16-bit string and its extra word. The first string has length 0 and is read as
    // absent, and the extra word 0xAABB comes back in file order as BB AA.
    auto s16 = Bytes().u16(0xFFFF).u16(3).u16(2).str16(u"").u16(0xAABB).str16(u"ab").u16(0x0102).str16(u"T\u00e9").u16(0x0304);
    STTBF t = readAt(ozGetSTTBF, s16.b, static_cast<uint32_t>(s16.b.size()));
    EXPECT_EQ(t.fExtend, 0xFFFF);
    EXPECT_EQ(t.cData, 3);
    EXPECT_EQ(t.cbExtra, 2);
    EXPECT_TRUE(t.strings8.empty());
    ASSERT_EQ(t.strings16.size(), 3u);
    EXPECT_FALSE(t.strings16[0]);
    EXPECT_EQ(*t.strings16[1], u"ab");
    EXPECT_EQ(*t.strings16[2], u"T\u00e9");
    ASSERT_EQ(t.extraData.size(), 3u);
    EXPECT_EQ(t.extraData[0], (std::vector<uint8_t>{0xBB, 0xAA}));
    EXPECT_EQ(t.extraData[2], (std::vector<uint8_t>{0x04, 0x03}));

    // A first word that is not 0xFFFF counts 8-bit strings.
    auto s8 = Bytes().u16(3).u16(0).str8("x").str8("").str8("yz");
    // Here the first word 3 is the count itself, kept in fExtend too, and cbExtra is 0 so no extra
    // data is kept; the empty middle string is again absent rather than empty.
    t = readAt(ozGetSTTBF, s8.b, static_cast<uint32_t>(s8.b.size()));
    EXPECT_EQ(t.fExtend, 3);
    EXPECT_EQ(t.cData, 3);
    EXPECT_TRUE(t.strings16.empty());
    EXPECT_TRUE(t.extraData.empty());
    ASSERT_EQ(t.strings8.size(), 3u);
    EXPECT_EQ(*t.strings8[0], "x");
    EXPECT_FALSE(t.strings8[1]);
    EXPECT_EQ(*t.strings8[2], "yz");

    ozReleaseSTTBF(&t);
    EXPECT_EQ(t.cData, 0);
    EXPECT_TRUE(t.strings8.empty());
}

TEST(Sttbf, DamagedTablesAreBoundedByTheirLength) {
    struct Case {
        const char* name;
        Reader read;
        std::vector<uint8_t> table;
        uint32_t lcb;
        uint16_t cData;
        std::vector<std::u16string> want16;  // the strings, "-" for none
        std::vector<std::string> want8;
        const char* report;
    };
    // The expected counts follow from the bytes left after the header divided by the smallest
    // entry (length field plus cbExtra). In "count beyond the table", 10 − 6 = 4 bytes give 4 / 2
    // = 2 entries, the second with nothing left to read. In "extra bytes count toward each entry",
    // (11 − 4) / (1 + 4) = 1. The counted strings of ozGetGrpXst instead run until lcb is used up,
    // a length of 0 giving an empty string and a lone leftover byte being reported.
    const Case cases[] = {
        {"lcb 0 reads nothing", ozGetSTTBF, Bytes().u16(3).u16(0).str8("a").b, 0, 0, {}, {}, ""},
        {"count beyond the table", ozGetSTTBF, Bytes().u16(0xFFFF).u16(40000).u16(0).str16(u"a").b, 10, 2,
         {u"a", u"-"}, {}, "40000 strings announced"},
        {"string beyond the table", ozGetSTTBF, Bytes().u16(0xFFFF).u16(1).u16(0).u16(50).u16('q').b, 10, 1,
         {u"q"}, {}, "runs past the end"},
        {"extra bytes count toward each entry", ozGetSTTBF, Bytes().u16(5).u16(4).str8("a").u16(0).u16(0).b, 11, 1,
         {}, {"a"}, "5 strings announced"},
        {"table outside the stream", ozGetSTTBF, Bytes().u16(1).u16(0).str8("a").b, 4000, 0, {}, {}, "string table"},
        {"counted strings fill lcb", ozGetGrpXst, Bytes().u16(1).u16('a').u16(2).u16('b').u16('c').b, 10, 2,
         {u"a", u"bc"}, {}, ""},
        {"counted string of length 0 is empty, not missing", ozGetGrpXst, Bytes().u16(0).u16(1).u16('z').b, 6, 2,
         {u"", u"z"}, {}, ""},
        {"counted string cut at lcb", ozGetGrpXst, Bytes().u16(1).u16('a').u16(3).u16('b').u16('c').u16('d').b, 8, 2,
         {u"a", u"b"}, {}, "runs past the end"},
        {"odd byte after the counted strings", ozGetGrpXst, Bytes().u16(1).u16('a').u8(7).b, 5, 1, {u"a"}, {},
         "stray byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureReports reports;
        // The bytes after each table form a valid 8-bit string of length 5, so a reader that went
        // beyond lcb would show an extra string or a changed count.
        STTBF t = readAt(c.read, c.table, c.lcb, {0x05, 'x', 'y', 'z', 'w', 'v'});
        EXPECT_EQ(t.cData, c.cData);
        ASSERT_EQ(t.strings16.size(), c.want16.size());
        for (size_t i = 0; i < c.want16.size(); ++i) {
            if (c.want16[i] == u"-")
                EXPECT_FALSE(t.strings16[i]) << i;
            else
                EXPECT_EQ(t.strings16[i].value_or(u"?"), c.want16[i]) << i;
        }
        ASSERT_EQ(t.strings8.size(), c.want8.size());
        for (size_t i = 0; i < c.want8.size(); ++i) EXPECT_EQ(t.strings8[i].value_or("?"), c.want8[i]);
        std::string text = reports.text();
        // An empty expected report means nothing at all may be reported for that case.
        if (*c.report)
            EXPECT_NE(text.find(c.report), std::string::npos) << text;
        else
            EXPECT_EQ(text, "");
    }
}

TEST(Sttbf, Word6Tables) {
    // Seventeen strings at most; a longer table stops there.
    Bytes full;
    // Eighteen strings: "Title" at index 2, "s" at each other index divisible by 3, and empty
    // strings elsewhere; only the first 17 are kept.
    for (int i = 0; i < 18; ++i) full.str8(i == 2 ? "Title" : (i % 3 ? "" : "s"));
    STTBF t = readAt(ozGetSTTBF6, full.b, static_cast<uint32_t>(full.b.size()));
    // This table starts straight with a string, so fExtend and cData both hold the number of
    // strings read and cbExtra stays 0.
    EXPECT_EQ(t.fExtend, 17);
    EXPECT_EQ(t.cData, 17);
    EXPECT_EQ(t.cbExtra, 0);
    ASSERT_EQ(t.strings8.size(), 17u);
    EXPECT_EQ(*t.strings8[0], "s");
    EXPECT_FALSE(t.strings8[1]);
    EXPECT_EQ(*t.strings8[2], "Title");

    // A short table holds only the strings that begin inside it: the bytes
    // after it in the stream are not strings of this table.
    auto shortTable = Bytes().str8("").str8("").str8("Hi");
    // lcb 5 covers exactly the lengths 0, 0 and 2 plus "Hi"; the following 0x03 "abc" would be a
    // fourth string if the reader went on.
    t = readAt(ozGetSTTBF6, shortTable.b, 5, {0x03, 'a', 'b', 'c'});
    EXPECT_EQ(t.cData, 3);
    ASSERT_EQ(t.strings8.size(), 3u);
    EXPECT_EQ(*t.strings8[2], "Hi");

    // Files written by Word 6 and 95 begin the table with its byte length.
    auto counted = Bytes().u16(10).str8("").str8("").str8("Doc").u8(0).u8(0);
    // Of the 10 bytes, the leading word is not taken as strings, and the remaining eight give five
    // strings: two empty, "Doc", and two more empty ones.
    t = readAt(ozGetSTTBF6, counted.b, 10);
    EXPECT_EQ(t.cData, 5);
    ASSERT_GE(t.strings8.size(), 3u);
    EXPECT_EQ(t.strings8[2].value_or("?"), "Doc");

    t = readAt(ozGetSTTBF6, counted.b, 0);
    EXPECT_EQ(t.cData, 0);
    EXPECT_TRUE(t.strings8.empty());
}

// ---------------------------------------------------------------------------

struct CorpusTitle {
    const char* file;
    bool word6;
    const char* title;  // UTF-8 of the characters handed out
};

// Encodes the string at index 2 to UTF-8 as one to three bytes per unit. A 16-bit string is taken
// unit by unit, and an 8-bit string byte by byte, each byte as a code point below 256, so 0xE9
// becomes C3 A9.
std::string utf8(const STTBF& t) {
    std::string out;
    auto put = [&](uint32_t c) {
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) { out += static_cast<char>(0xC0 | (c >> 6)); out += static_cast<char>(0x80 | (c & 0x3F)); }
        else { out += static_cast<char>(0xE0 | (c >> 12)); out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); out += static_cast<char>(0x80 | (c & 0x3F)); }
    };
    if (t.strings16.size() > 2 && t.strings16[2])
        for (char16_t u : *t.strings16[2]) put(u);
    if (t.strings8.size() > 2 && t.strings8[2])
        for (char c : *t.strings8[2]) put(static_cast<uint8_t>(c));
    return out;
}

TEST(Sttbf, AssociatedStringsOfCorpusDocuments) {
    const CorpusTitle cases[] = {
        {"SampleDoc.doc", false, "Test Document"},
        {"Bug34898.doc", false, "\xE3\x83\x87\xE3\x82\xA3\xE3\x83\xAC\xE3\x82\xAF\xE3\x83\x88\xE3\x83\xAA"},
        {"Bug51944.doc", true, "FACSIMILE TRANSMISSION"},
        {"Bug60942.doc", true, "KATALYSE"},
    };
    for (const CorpusTitle& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = std::string(OZ_FIXTURES_DIR) + "/" + c.file;
        auto bytes = oztest::readBytes(path);
        oz::DocumentStorage storage;
        ozStream *main = nullptr, *t0 = nullptr, *t1 = nullptr, *data = nullptr, *summary = nullptr;
        ASSERT_EQ(ozOLEDecode(storage, bytes, &main, &t0, &t1, &data, &summary), 0);
        ASSERT_NE(main, nullptr);
        // The table's place, read straight from the FIB: Word 6/95 keep it
        // at 0x158 in the document stream, Word 97 at 0x19A in the table
        // stream that flag 0x200 names.
        std::vector<uint8_t> fib(0x200);
        // The FIB is read from the start of the document stream; 0x200 bytes cover the flags word
        // at 0x0A and both table locations.
        ozStream_goto(main, 0);
        ozStream_read(fib.data(), 1, fib.size(), main);
        oz::ByteCursor cur(fib);
        cur.seek(0x0A);
        uint16_t flags = cur.u16();
        cur.seek(c.word6 ? 0x158 : 0x19A);
        uint32_t fc = cur.u32();
        uint32_t lcb = cur.u32();
        ozStream* table = c.word6 ? main : ((flags & 0x200) ? t1 : t0);
        ASSERT_NE(table, nullptr);
        STTBF t;
        if (c.word6)
            ozGetSTTBF6(&t, fc, lcb, table);
        else
            ozGetSTTBF(&t, fc, lcb, table);
        // A Word 6 table reports its 17 strings in fExtend as well, and a Word 97 one reports the
        // 0xFFFF marker and 18 strings.
        EXPECT_EQ(t.fExtend, c.word6 ? 17 : 0xFFFF);
        EXPECT_EQ(t.cData, c.word6 ? 17 : 18);
        EXPECT_EQ(utf8(t), c.title);
        ozOLEFree(storage);
    }
}

}  // namespace
