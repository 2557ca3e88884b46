// The font table in its Word 97 and Word 6 forms: hand-built tables for the
// record layout and damaged counts, two real documents for the whole path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/ffn.h"
#include "storage/error.h"
#include "storage/ole.h"
#include "support/stderr_capture.h"
#include "support/run.h"
#include "support/bytes.h"

using namespace std::string_literals;

namespace {

using oztest::Bytes;
using oztest::put16;

// A Word 97 font record: 40 fixed bytes, then the name in UTF-16. cbFfnM1 is
// given separately so a test can make it disagree with the name.
Bytes ffn97(const std::u16string& nameWithZeros, uint8_t chs = 0, int cbOverride = -1) {
    // Fields go in the order the reader expects: the size byte, one packed flag byte, a 16-bit
    // weight, chs, ixchSzAlt, ten PANOSE bytes and 24 FONTSIGNATURE bytes, so 1+1+2+1+1+10+24
    // makes the 40 fixed bytes.
    Bytes r;
    r.push_back(0);                 // cbFfnM1, set below
    r.push_back(0x26);              // prq 2, fTrueType 1, ff 2
    put16(r, 400);
    r.push_back(chs);
    r.push_back(0);                 // ixchSzAlt
    for (int i = 0; i < 10; ++i) r.push_back(static_cast<uint8_t>(i + 1));  // PANOSE
    // Bytes 0xA0..0xB7 make every FONTSIGNATURE word distinct: fsUsb[0] is read little-endian from
    // 0xA0..0xA3 as 0xA3A2A1A0, and fsCsb[1] from the last four, 0xB4..0xB7.
    for (int i = 0; i < 24; ++i) r.push_back(static_cast<uint8_t>(0xA0 + i));  // FONTSIGNATURE
    for (char16_t c : nameWithZeros) put16(r, c);
    // cbFfnM1 counts the bytes after itself: for "Arial\0", 40 + 2 * 6 = 52 bytes gives 51; an
    // override lets a test set a size that disagrees with the name.
    r[0] = static_cast<uint8_t>(cbOverride >= 0 ? cbOverride : static_cast<int>(r.size()) - 1);
    return r;
}

// A Word 6 font record: a size byte, five fixed bytes and a single-byte name with its NUL; the
// fixed bytes give weight 400 from 0x90, 0x01 little-endian and ff 1, as the Word 6 test checks.
Bytes ffn6(const std::string& nameWithNul, int cbOverride = -1) {
    Bytes r = {0, 0x12, 0x90, 0x01, 0x00, 0x00};
    r.insert(r.end(), nameWithNul.begin(), nameWithNul.end());
    r[0] = static_cast<uint8_t>(cbOverride >= 0 ? cbOverride : static_cast<int>(r.size()) - 1);
    return r;
}

// A Word 97 table: the word 0xFFFF, the declared font count, a zero word, then the records back to
// back with no padding; declared is written as given so a test can make it disagree with the
// records.
Bytes table97(uint16_t declared, const std::vector<Bytes>& records) {
    Bytes t;
    put16(t, 0xFFFF);
    put16(t, declared);
    put16(t, 0);
    for (const auto& r : records) t.insert(t.end(), r.begin(), r.end());
    return t;
}

// A Word 6 table has no count: its first two bytes, little-endian, hold the whole table's length
// including themselves, filled in after the records unless sizeOverride replaces it.
Bytes table6(const std::vector<Bytes>& records, int sizeOverride = -1) {
    Bytes t = {0, 0};
    for (const auto& r : records) t.insert(t.end(), r.begin(), r.end());
    uint16_t size = static_cast<uint16_t>(sizeOverride >= 0 ? sizeOverride : static_cast<int>(t.size()));
    t[0] = static_cast<uint8_t>(size);
    t[1] = static_cast<uint8_t>(size >> 8);
    return t;
}

// Turns a font index into its name through the C-style accessor; the tests expect an empty string
// for indexes outside the table.
std::string name(const FFN_STTBF& t, int i) { return ozGetFontnameFromCode(&t, i); }

// Reports made while the object lives.
using Reports = oztest::StderrCapture;

TEST(FontTable97, ReadsEveryFieldAndName) {
    // The second record carries an alternate name after its first terminator, and character set 2.
    Bytes bytes = table97(2, {ffn97(u"Times New Roman\0"s, 0), ffn97(u"OpenSymbol\0Arial Unicode MS\0"s, 2)});
    oz::ByteCursor c(bytes);
    FFN_STTBF t;
    oz::readFfnSttbf(t, c);
    ASSERT_EQ(t.cData, 2);
    ASSERT_EQ(t.ffns.size(), 2u);
    const FFN& f = t.ffns[1];
    EXPECT_EQ(f.prq, 2);
    EXPECT_EQ(f.fTrueType, 1);
    EXPECT_EQ(f.ff, 2);
    EXPECT_EQ(f.wWeight, 400);
    EXPECT_EQ(f.chs, 2);
    // PANOSE bytes run 1..10, so its first and last fields read 1 and 10.
    EXPECT_EQ(f.panose.bFamilyType, 1);
    EXPECT_EQ(f.panose.bXHeight, 10);
    EXPECT_EQ(f.fs.fsUsb[0], 0xA3A2A1A0u);
    EXPECT_EQ(f.fs.fsCsb[1], 0xB7B6B5B4u);
    EXPECT_EQ(name(t, 0), "Times New Roman");
    EXPECT_EQ(name(t, 1), "OpenSymbol");  // the name, without its alternate
    // An index equal to the count and a negative one both find no font.
    EXPECT_EQ(name(t, 2), "");
    EXPECT_EQ(name(t, -1), "");
}

// Each record is found at the previous one's start + cbFfnM1 + 1, whatever
// its name took: a name longer than the record keeps, a record too short for
// any name, and a record with bytes after its name.
TEST(FontTable97, OddRecordsDoNotShiftTheNextOne) {
    // 81 UTF-16 units make 162 name bytes and a record of 202, cbFfnM1 201: still within a byte,
    // but longer than a record keeps.
    std::u16string longName(80, u'x');
    longName.push_back(0);
    Bytes padded = ffn97(u"Pad\0"s);
    // Four filler bytes follow the name; the size byte is then rewritten to cover them, so the
    // reader must skip them to reach the next record.
    padded.insert(padded.end(), {0xEE, 0xEE, 0xEE, 0xEE});
    padded[0] = static_cast<uint8_t>(padded.size() - 1);
    Bytes tiny = {5, 0, 0, 0, 0, 0};  // cbFfnM1 5: no room for a name
    Bytes bytes = table97(5, {ffn97(longName), ffn97(u"Arial\0"s), tiny, padded, ffn97(u"Symbol\0"s)});
    oz::ByteCursor c(bytes);
    FFN_STTBF t;
    oz::readFfnSttbf(t, c);
    ASSERT_EQ(t.cData, 5);
    EXPECT_EQ(name(t, 0), std::string(kFfnNameUnits, 'x'));  // cut to what a record keeps, terminated
    EXPECT_EQ(t.ffns[0].xszFfn[kFfnNameUnits], 0);
    EXPECT_EQ(name(t, 1), "Arial");
    EXPECT_EQ(name(t, 2), "");
    EXPECT_EQ(name(t, 3), "Pad");
    EXPECT_EQ(name(t, 4), "Symbol");
    EXPECT_TRUE(oz::fontNameStartsWith(t, 4, "Symbol"));
}

TEST(FontTable97, DeclaredCountIsBoundedByTheBytes) {
    Reports reports;
    // Only two records follow a count of 40000: the count must shrink to what the bytes hold, with
    // one report saying so.
    Bytes bytes = table97(40000, {ffn97(u"Arial\0"s), ffn97(u"Symbol\0"s)});
    oz::ByteCursor c(bytes);
    FFN_STTBF t;
    oz::readFfnSttbf(t, c);
    EXPECT_EQ(t.cData, 2);
    EXPECT_EQ(name(t, 1), "Symbol");
    EXPECT_NE(reports.text().find("font table holds 2 of its 40000 fonts"), std::string::npos) << reports.text();

    // A last record cut short keeps what is there.
    Bytes cut = table97(1, {ffn97(u"Wingdings\0"s)});
    // Ten bytes are five UTF-16 units, so "Wingdings\0" loses "ings\0" and the name read is its
    // first five letters.
    cut.resize(cut.size() - 10);
    oz::ByteCursor c2(cut);
    // The same table object is read again: the two earlier fonts must give way to the one now
    // read.
    oz::readFfnSttbf(t, c2);
    EXPECT_EQ(t.cData, 1);
    EXPECT_EQ(name(t, 0), "Wingd");
}

TEST(FontTable6, ReadsRecordsUntilTheTableLengthIsUsed) {
    std::vector<Bytes> records;
    // Twelve ordinary records "Font0".."Font11", then one too short for a name and one with a name
    // longer than a record keeps, fourteen in all.
    for (int i = 0; i < 12; ++i) records.push_back(ffn6("Font" + std::to_string(i) + '\0'));
    records.push_back({3, 0x12, 0x90, 0x01});  // cbFfnM1 below the fixed part: no name
    records.push_back(ffn6(std::string(70, 'y') + '\0'));
    // The table length is computed from the records, so reading ends exactly after the last one.
    Bytes bytes = table6(records);
    oz::ByteCursor c(bytes);
    FFN_STTBF t;
    oz::readFfnSttbf6(t, c);
    ASSERT_EQ(t.cData, 14);
    EXPECT_EQ(name(t, 0), "Font0");
    EXPECT_EQ(name(t, 11), "Font11");
    EXPECT_EQ(name(t, 12), "");
    EXPECT_EQ(name(t, 13), std::string(kFfnNameUnits, 'y'));
    EXPECT_EQ(t.ffns[11].wWeight, 400);
    EXPECT_EQ(t.ffns[11].ff, 1);
}

TEST(FontTable6, SizeWordThatDisagreesIsReportedAndTheLengthRules) {
    Reports reports;
    // The size word claims 6 bytes, far fewer than the two records take; both records are still
    // read from the bytes handed in, and the disagreement is reported.
    Bytes bytes = table6({ffn6("Arial\0"s), ffn6("Symbol\0"s)}, 6);
    oz::ByteCursor c(bytes);
    FFN_STTBF t;
    oz::readFfnSttbf6(t, c);
    EXPECT_EQ(t.cData, 2);
    EXPECT_EQ(name(t, 1), "Symbol");
    EXPECT_EQ(reports.text().find("FFN STTBF lens differ") != std::string::npos, true) << reports.text();
}

TEST(FontTable, TableOutsideTheStreamOrEmptyGivesNoFonts) {
    Reports reports;
    // One Word 97 table is the whole stream; each case places a window over it.
    Bytes bytes = table97(1, {ffn97(u"Arial\0"s)});
    oz::DocumentStorage storage;
    ozStream* s = nullptr;
    ASSERT_EQ(oz::streamMemoryCreate(storage, &s, bytes), 0);
    struct Case {
        uint32_t fc, lcb;
        uint16_t fonts;
    };
    // The whole stream gives its one font; a length of zero, one byte past the end, or an offset
    // whose sum with the length wraps 32 bits each give none.
    const Case cases[] = {
        {0, static_cast<uint32_t>(bytes.size()), 1},
        {0, 0, 0},
        {0, static_cast<uint32_t>(bytes.size()) + 1, 0},
        {0xFFFFFFF0u, 0x20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lcb);
        FFN_STTBF t;
        // A stale count must be reset, not kept, when nothing is read.
        t.cData = 7;
        ozGetFFN_STTBF(&t, c.fc, c.lcb, s);
        EXPECT_EQ(t.cData, c.fonts);
        EXPECT_EQ(t.ffns.size(), c.fonts);
        FFN_STTBF t6;
        ozGetFFN_STTBF6(&t6, c.fc, c.lcb, s);
        // The bytes are in Word 97 form, so the Word 6 reader is held only to the cases that give
        // no fonts.
        if (c.fonts == 0) {
            EXPECT_EQ(t6.cData, 0);
        }
    }
    ozStream_close(s);
}

TEST(FontTable, NamesAreComparedWithinTheTableAndTheName) {
    // A name shorter than the prefix ("Sym"), a longer one that begins with it ("Symbolic Pro"),
    // and one that differs.
    Bytes bytes = table97(4, {ffn97(u"Symbol\0"s), ffn97(u"Sym\0"s), ffn97(u"Symbolic Pro\0"s), ffn97(u"Wingdings 2\0"s)});
    oz::ByteCursor c(bytes);
    FFN_STTBF t;
    oz::readFfnSttbf(t, c);
    struct Case {
        int ftc;
        const char* prefix;
        bool want;
    };
    // Index 4 equals the count, so it names no font, like -1 and 40000.
    const Case cases[] = {
        {0, "Symbol", true},  {1, "Symbol", false}, {2, "Symbol", true}, {3, "Wingdings", true},
        {3, "Symbol", false}, {4, "Symbol", false}, {-1, "Symbol", false}, {40000, "Symbol", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.ftc);
        EXPECT_EQ(oz::fontNameStartsWith(t, k.ftc, k.prefix), k.want);
    }
    EXPECT_EQ(oz::fontAt(t, 4), nullptr);
    // After release the table holds no fonts, so even index 0 gives null and an empty name.
    ozReleaseFFN_STTBF(&t);
    EXPECT_EQ(oz::fontAt(t, 0), nullptr);
    EXPECT_EQ(name(t, 0), "");
}

// Little-endian 32-bit read; the top byte is widened to uint32_t before the shift by 24, which on
// an int could run into its sign bit.
uint32_t le32(const Bytes& b, size_t p) { return b[p] | b[p + 1] << 8 | b[p + 2] << 16 | uint32_t(b[p + 3]) << 24; }

std::vector<std::string> names(const FFN_STTBF& t) {
    std::vector<std::string> out;
    // Names in index order up to the count, so a test compares the whole table at once.
    for (int i = 0; i < t.cData; ++i) out.push_back(name(t, i));
    return out;
}

// A document's font table, located through its FIB: Word 97 keeps it at
// 0x112 in the table stream that flag 0x200 names, Word 6/95 at 0xD0 in the
// document stream.
FFN_STTBF fontsOf(const std::string& file, bool word6) {
    std::string path = std::string(OZ_FIXTURES_DIR) + "/" + file;
    auto bytes = oztest::readBytes(path);
    oz::DocumentStorage storage;
    ozStream *main = nullptr, *t0 = nullptr, *t1 = nullptr, *data = nullptr, *summary = nullptr;
    FFN_STTBF t;
    // Splits the compound file into its streams; a stream the file lacks stays null.
    EXPECT_EQ(ozOLEDecode(storage, bytes, &main, &t0, &t1, &data, &summary), 0);
    // Without a document stream there is no FIB, and an empty table is returned.
    if (!main) return t;
    // The first 0x200 bytes cover every FIB offset read here: 0x0A..0x0D, 0xD0..0xD7 and
    // 0x112..0x119.
    Bytes fib(0x200);
    ozStream_goto(main, 0);
    ozStream_read(fib.data(), 1, fib.size(), main);
    size_t at = word6 ? 0xD0 : 0x112;
    // le32 at 0x0A takes the flag word together with the word after it; only bit 0x200 is tested.
    ozStream* table = word6 ? main : ((le32(fib, 0x0A) & 0x200) ? t1 : t0);
    EXPECT_NE(table, nullptr);
    // Each location is a pair: the offset at at and the length four bytes later.
    if (word6)
        ozGetFFN_STTBF6(&t, le32(fib, at), le32(fib, at + 4), table);
    else
        ozGetFFN_STTBF(&t, le32(fib, at), le32(fib, at + 4), table);
    // The storage is freed before t is returned, so the tests below rely on the font table read
    // outliving its streams.
    ozOLEFree(storage);
    return t;
}

TEST(FontTableDocuments, Word97AndWord6Documents) {
    Reports reports;
    FFN_STTBF t97 = fontsOf("sample.doc", false);
    // Symbol appears twice, at indexes 1 and 8; the prefix check on 8 covers the second.
    const std::vector<std::string> want97 = {"Times New Roman", "Symbol", "Arial", "DejaVu Serif", "DejaVu Sans",
                                             "Liberation Sans Unicode MS", "OpenSymbol", "Liberation Sans", "Symbol"};
    EXPECT_EQ(names(t97), want97);
    EXPECT_TRUE(oz::fontNameStartsWith(t97, 8, "Symbol"));
    ASSERT_EQ(t97.ffns.size(), want97.size());
    EXPECT_EQ(t97.ffns[1].chs, 2);  // Symbol's own character set

    FFN_STTBF t6 = fontsOf("Word6.doc", true);
    const std::vector<std::string> want6 = {"Times New Roman", "Symbol", "Arial", "Times New Roman", "Arial"};
    EXPECT_EQ(names(t6), want6);
    // Reading both real documents must leave no report at all.
    EXPECT_EQ(reports.text(), "");
}

}  // namespace
