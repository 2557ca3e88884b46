// The picture descriptor before an inline picture, in both layouts, and old
// Windows metafiles reduced to the bitmap they carry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/charset_capture.h"
#include "support/scratch.h"
#include "graphics/picf.h"
#include "support/bytes.h"

namespace {

using oztest::Bytes;
using oztest::put16;
using oztest::put32;
using oztest::append;

// The fixed fields of a PICF: 68 bytes for Word 97 (version 7), 58 before.
Bytes picfFields(int version, uint32_t lcb, uint16_t cbHeader, int16_t mm) {
    // Lays the fields out in stream order, little-endian through put16 and put32: 28 bytes up to
    // and including the 14-byte bm block, 8 for the goal sizes, 4 for the scales, 8 for the crops
    // and 2 for the flag and bpp bytes. That is 50 bytes. The four borders then take 16 bytes in
    // version 7 (giving 66, plus cProps, 68) or 8 bytes otherwise (giving 58).
    Bytes b;
    put32(b, lcb);
    put16(b, cbHeader);
    put16(b, static_cast<uint16_t>(mm));
    put16(b, 100);  // xExt
    put16(b, 50);   // yExt
    put16(b, 0);    // hMF
    // The bm bytes run 0xB0, 0xB1 and so on, so the test can check that picf.bm starts at the
    // right offset by its first byte alone.
    for (int i = 0; i < 14; ++i) b.push_back(static_cast<uint8_t>(0xB0 + i));
    put16(b, 1440);  // dxaGoal
    put16(b, 720);   // dyaGoal
    put16(b, 1000);
    put16(b, 1000);
    for (int i = 0; i < 4; ++i) put16(b, 0);
    // From this one byte the test expects brcl 5 and fBitmap 1.
    b.push_back(0x25);  // brcl 5, fBitmap
    b.push_back(24);    // bpp
    for (int i = 0; i < 4; ++i) {
        // Each border is 4 bytes in the version 7 layout and 2 bytes before it; the test reads
        // back a dptLineWidth of 8 and 1 respectively from these values.
        if (version == 7)
            put32(b, 0x00000108);
        else
            put16(b, 0x0009);
    }
    put16(b, 7);  // dxaOrigin
    put16(b, 8);  // dyaOrigin
    // Only the version 7 layout carries cProps; for the older layout the test expects ozGetPICF to
    // leave it at 0.
    if (version == 7) put16(b, 3);  // cProps
    return b;
}

// Takes the characters without the terminating NUL, so text("abc") is three bytes.
Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

TEST(PictureDescriptor, LayoutsAndPictureBytes) {
    struct Case {
        const char* name;
        int version;
        uint16_t cbHeader;
        // Signed and 64-bit so that lcb can be made smaller than cbHeader: for example -69 with a
        // 2-byte picture gives lcb 68 + 2 - 69 = 1.
        int64_t lcbDelta;  // lcb = cbHeader + picture bytes + this
        int16_t mm;
        Bytes between;     // bytes between the fields and the picture
        Bytes picture;
        bool hasPicture;
        Bytes want;
        size_t endsAt;  // cursor position afterwards
    };
    // Padding for the Word 6 case whose cbHeader of 68 exceeds its 58 bytes of fields; the reader
    // must skip these 10 bytes to reach the picture.
    Bytes ten(10, 0xDD);
    // Worked ends: 68 + 5 = 73 twice (the second is 58 fields + 10 skipped + 5); 58 + 3 = 61; 68 +
    // 3 = 71. For cbHeader 60 with 10 bytes and delta -2, lcb is 68, so lcb - cbHeader = 8 bytes
    // are read from offset 68, ending at 76. lcb 1 reads nothing and stops after the 68 field
    // bytes. lcb 1072 is cut at the 72-byte end.
    const Case cases[] = {
        {"Word 97, header 68: nothing skipped", 7, 68, 0, 100, {}, text("hello"), true, text("hello"), 73},
        {"Word 6, header 68: ten bytes skipped", 5, 68, 0, 100, ten, text("hello"), true, text("hello"), 73},
        {"Word 6, header 58", 5, 58, 0, 100, {}, text("abc"), true, text("abc"), 61},
        {"mm 99: the block is a BITMAP, the bytes copied", 7, 68, 0, 99, {}, text("bmp"), true, text("bmp"), 71},
        // The header claims less than the fields: the bytes are counted from
        // cbHeader but taken from where the fields end.
        {"header below the fields", 7, 60, -2, 100, {}, text("12345678xy"), true, text("12345678"), 76},
        {"size below the header: no picture", 7, 68, -69, 100, {}, text("zz"), false, {}, 68},
        {"size past the stream: cut at its end", 7, 68, 1000, 100, {}, text("tail"), true, text("tail"), 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Collects what ozGetPICF reports during this case, keeping each case's diagnostics apart.
        chartest::Capture cap;
        // Summed in 64 bits so the negative delta cannot wrap before the result is narrowed to the
        // 32-bit lcb field.
        int64_t lcb = int64_t{c.cbHeader} + static_cast<int64_t>(c.picture.size()) + c.lcbDelta;
        Bytes b = picfFields(c.version, static_cast<uint32_t>(lcb), c.cbHeader, c.mm);
        append(b, c.between);
        append(b, c.picture);
        oz::ByteCursor cur(b);
        PICF picf;
        // Every case here uses an mm other than 8 and expects 0. The metafile tests below, which
        // use mm 8, expect 1.
        EXPECT_EQ(ozGetPICF(c.version, &picf, cur), 0);
        EXPECT_EQ(picf.lcb, static_cast<uint32_t>(lcb));
        EXPECT_EQ(picf.dxaGoal, 1440);
        EXPECT_EQ(picf.dyaGoal, 720);
        EXPECT_EQ(picf.brcl, 5);
        EXPECT_EQ(picf.fBitmap, 1);
        EXPECT_EQ(picf.bpp, 24);
        // The same border bytes decode differently by layout, so the expected width depends on the
        // version.
        EXPECT_EQ(picf.brcTop.dptLineWidth, c.version == 7 ? 8 : 1);
        EXPECT_EQ(picf.dxaOrigin, 7);
        EXPECT_EQ(picf.dyaOrigin, 8);
        EXPECT_EQ(picf.cProps, c.version == 7 ? 3 : 0);
        EXPECT_EQ(picf.bm[0], 0xB0);
        // ASSERT rather than EXPECT, because dereferencing the optional below would be invalid
        // when it is empty.
        ASSERT_EQ(picf.pictureStream.has_value(), c.hasPicture);
        if (c.hasPicture) {
            EXPECT_EQ(*picf.pictureStream, c.want);
        }
        // The cursor must land just past the bytes taken, or at the stream end when lcb
        // overshoots, so that a caller can read on from there.
        EXPECT_EQ(cur.pos(), c.endsAt);
    }
}

TEST(PictureDescriptor, ReadFromAStreamLeavesItAfterThePicture) {
    // Ten filler bytes before the descriptor, so that the test shows reading starts at the
    // stream's current position and not at zero.
    Bytes b(10, 0x11);
    // lcb 72 with cbHeader 68 claims exactly 4 picture bytes; the trailing "XYZ" must stay unread.
    Bytes p = picfFields(7, 68 + 4, 68, 100);
    append(b, p);
    append(b, text("abcdXYZ"));
    ozStream* s = nullptr;
    oz::streamMemoryCreate(oztest::scratchStorage(), &s, b);
    ozStream_goto(s, 10);
    PICF picf;
    ozGetPICF(7, &picf, s);
    ASSERT_TRUE(picf.pictureStream);
    EXPECT_EQ(*picf.pictureStream, text("abcd"));
    // Start 10 plus lcb 72: the stream is left right after "abcd".
    EXPECT_EQ(ozStream_tell(s), 10u + 72u);
    ozStream_close(s);
}

// ---- Old metafiles ---------------------------------------------------------

Bytes metaHeader(uint16_t version = 0x0300) {
    // An 18-byte metafile header; its first 32 bits put type 1 and a header size of 9 words. The
    // test below expects a version other than the default 0x0300 to be reported as "Old Graphic".
    // mtMaxRecord 0x1234 is looked for in the diagnostics.
    Bytes b;
    put32(b, 0x00090001);
    put16(b, version);
    put32(b, 0);       // mtSize
    put16(b, 0);       // mtNoObjects
    put32(b, 0x1234);  // mtMaxRecord
    put16(b, 0);       // mtNoParameters
    return b;
}

// A record of rdSize words: the size, the function, then filler words.
Bytes record(uint32_t rdSize, uint16_t function, size_t fillerWords) {
    // rdSize counts 16-bit words including the 3 words of size and function. So record(3, f, 0) is
    // 6 bytes and record(5, f, 2) is 10 bytes; the tests rely on that agreement for their offsets.
    Bytes b;
    put32(b, rdSize);
    put16(b, function);
    for (size_t i = 0; i < fillerWords; ++i) put16(b, 0x7777);
    return b;
}

// A DIB with a 40-byte header and `colours` palette entries, then pixels.
Bytes dib(uint16_t bitCount, uint32_t clrUsed, size_t paletteEntries, size_t pixels) {
    // A 40-byte header (size, 2 x 2 pixels, 1 plane, bit count, BI_RGB, image size, 2834 per metre
    // both ways, clrUsed, clrImportant 0). After it come paletteEntries * 4 bytes of 0x44, then
    // `pixels` bytes of 0x99.
    Bytes b;
    put32(b, 40);
    put32(b, 2);  // width
    put32(b, 2);  // height
    put16(b, 1);
    put16(b, bitCount);
    put32(b, 0);  // BI_RGB
    put32(b, static_cast<uint32_t>(pixels));
    put32(b, 2834);
    put32(b, 2834);
    put32(b, clrUsed);
    put32(b, 0);
    b.resize(b.size() + paletteEntries * 4, 0x44);
    b.resize(b.size() + pixels, 0x99);
    return b;
}

// A StretchDIBits (or DIBStretchBlt) record around a DIB.
Bytes dibRecord(uint16_t function, const Bytes& bitmap, uint32_t rop = 0x00CC0020) {
    // Parameters in order: the 32-bit raster operation, a colour-usage word only for 0x0F43, then
    // eight 16-bit coordinates, then the DIB. The DIB therefore starts 4 + 2 + 16 = 22 bytes (or
    // 20 without the usage word) after the record's 6-byte size and function.
    Bytes params;
    put32(params, rop);
    if (function == 0x0F43) put16(params, 0);
    for (uint16_t v : {2, 2, 0, 0, 2, 2, 0, 0}) put16(params, v);
    append(params, bitmap);
    Bytes b;
    // The size in words is the 3 words of size and function plus half the parameter bytes. Every
    // DIB built in these tests has an even length, so the halving loses nothing.
    put32(b, static_cast<uint32_t>(3 + params.size() / 2));
    put16(b, function);
    append(b, params);
    return b;
}

uint32_t le32(const Bytes& b, size_t at) {
    // The top byte is widened to uint32_t first: a byte of 0x80 or more shifted left by 24 as a
    // promoted int would overflow it.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(OldMetafile, BitmapRecordsAndTheirOffsets) {
    struct Case {
        const char* name;
        Bytes metafile;
        uint32_t offset;  // where the DIB starts
    };
    Bytes example = metaHeader();
    // 0x0000 + 0x001E is just 0x001E; a 3-word record with no parameters.
    append(example, record(3, 0x0000 + 0x001E, 0));  // a record without parameters (SaveDC)
    append(example, dibRecord(0x0F43, dib(24, 0, 0, 16)));
    Bytes blt = metaHeader();
    append(blt, record(3, 0x001E, 0));
    append(blt, dibRecord(0x0B41, dib(24, 0, 0, 16)));
    Bytes skip = metaHeader();
    append(skip, record(5, 0x020B, 2));  // SetWindowOrg: stepped over
    append(skip, dibRecord(0x0F43, dib(24, 0, 0, 16)));
    // Offsets: 18 header + 6 record + 6 size and function + 22 parameters = 52. Without the
    // colour-usage word that is 50. With a 10-byte record in front it is 18 + 10 + 28 = 56.
    const Case cases[] = {
        {"3-word record, then StretchDIBits: the design's 52", example, 52},
        {"DIBStretchBlt has no colour-usage word", blt, 50},
        {"a record with parameters is stepped over", skip, 18 + 10 + 28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chartest::Capture cap;
        oz::ByteCursor cur(c.metafile);
        uint32_t n = static_cast<uint32_t>(c.metafile.size());
        // The returned offset and the cursor must agree: the search leaves the cursor at the DIB
        // it reports.
        EXPECT_EQ(ozEatOldGraphicHeader(cur, n), c.offset);
        EXPECT_EQ(cur.pos(), c.offset);
        // A version-0x0300 header and the 0x00CC0020 raster operation must pass without an "Old
        // Graphic" report.
        EXPECT_EQ(cap.err().find("Old Graphic"), std::string::npos);
        // mtMaxRecord 0x1234 is expected among the diagnostics in this printed form.
        EXPECT_NE(cap.err().find("X is 1234\n"), std::string::npos);
    }
}

TEST(OldMetafile, SearchesThatFindNoBitmap) {
    struct Case {
        const char* name;
        Bytes records;
    };
    const Case cases[] = {
        {"rdSize 0", record(0, 0x0F43, 30)},
        {"rdSize 1", record(1, 0x0F43, 30)},
        {"rdSize 2", record(2, 0x0F43, 30)},
        {"records to the end without a bitmap", [] {
             // Two records without a bitmap, then a function-0 record, so the search meets the end
             // record before any DIB.
             Bytes b = record(3, 0x001E, 0);
             append(b, record(4, 0x0103, 1));
             append(b, record(3, 0x0000, 0));
             return b;
         }()},
        {"a record claiming four billion words", record(0xFFFFFFFF, 0x0103, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chartest::Capture cap;
        Bytes mf = metaHeader();
        append(mf, c.records);
        oz::ByteCursor cur(mf);
        uint32_t n = static_cast<uint32_t>(mf.size());
        // The result must reach at least n - 1, meaning the search ran to the end. The sum is
        // widened to 64 bits so that a returned 0xFFFFFFFF plus 1 cannot wrap to 0.
        EXPECT_GE(uint64_t{ozEatOldGraphicHeader(cur, n)} + 1, n);

        // Through the descriptor: an old metafile without picture bytes.
        Bytes b = picfFields(7, static_cast<uint32_t>(68 + mf.size()), 68, 8);
        append(b, mf);
        oz::ByteCursor pc(b);
        PICF picf;
        // On this path the return is 1 even though no bitmap was found, and pictureStream stays
        // empty.
        EXPECT_EQ(ozGetPICF(7, &picf, pc), 1);
        EXPECT_FALSE(picf.pictureStream.has_value());
    }
}

TEST(OldMetafile, UnexpectedHeaderIsReportedAndStillSearched) {
    chartest::Capture cap;
    // Version 0x0100 triggers one report, and the raster operation 0x42 another, yet the DIB is
    // still located at 18 + 28 = 46.
    Bytes mf = metaHeader(0x0100);
    append(mf, dibRecord(0x0F43, dib(24, 0, 0, 16), 0x00000042));
    oz::ByteCursor cur(mf);
    EXPECT_EQ(ozEatOldGraphicHeader(cur, static_cast<uint32_t>(mf.size())), 18u + 28u);
    std::string err = cap.err();
    size_t first = err.find("Old Graphic\n");
    ASSERT_NE(first, std::string::npos);  // the version
    // The second search starts past the first match, so two separate reports are required.
    EXPECT_NE(err.find("Old Graphic\n", first + 1), std::string::npos);  // the raster operation
}

TEST(OldMetafile, BecomesABmpFile) {
    struct Case {
        const char* name;
        Bytes bitmap;
        uint32_t pixelOffset;
    };
    // Pixel offset = 14-byte file header + 40-byte DIB header + 4 bytes per colour. That gives 54
    // with no table; 8 bits with clrUsed 0 gives 256 colours, so 14 + 40 + 1024 = 1078; clrUsed 16
    // gives 14 + 40 + 64 = 118.
    const Case cases[] = {
        {"24 bits, no colour table", dib(24, 0, 0, 16), 54},
        {"8 bits, 256 colours", dib(8, 0, 256, 4), 1078},
        {"8 bits, 16 colours used", dib(8, 16, 16, 4), 14 + 40 + 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chartest::Capture cap;
        Bytes mf = metaHeader();
        append(mf, record(3, 0x001E, 0));
        append(mf, dibRecord(0x0F43, c.bitmap));
        append(mf, record(3, 0x0000, 0));  // the end record
        uint32_t n = static_cast<uint32_t>(mf.size());
        // The Word 6 layout with cbHeader 58 and mm 8, so that the metafile follows directly at
        // offset 58.
        Bytes b = picfFields(5, 58 + n, 58, 8);
        append(b, mf);
        oz::ByteCursor cur(b);
        PICF picf;
        EXPECT_EQ(ozGetPICF(5, &picf, cur), 1);
        ASSERT_TRUE(picf.pictureStream);
        const Bytes& bmp = *picf.pictureStream;
        ASSERT_GE(bmp.size(), 14u);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        // The file size is the 14-byte header plus every metafile byte from the DIB at 52 to the
        // end. For example, a 24-bit DIB of 16 pixel bytes makes a 56-byte DIB, plus the 6-byte
        // end record, so 14 + 62.
        EXPECT_EQ(le32(bmp, 2), 14 + n - 52);
        // The reserved words must be zero.
        EXPECT_EQ(le32(bmp, 6), 0u);
        EXPECT_EQ(le32(bmp, 10), c.pixelOffset);
        // Then the metafile from the bitmap on, end record included.
        EXPECT_EQ(Bytes(bmp.begin() + 14, bmp.end()), Bytes(mf.begin() + 52, mf.end()));
    }
}

}  // namespace
