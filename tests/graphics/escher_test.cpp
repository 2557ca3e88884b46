// Office drawing records: property tables, picture-store entries and their
// pictures, the drawing-group data of a document and the records around an
// inline picture. Damaged lengths are part of every table: these run under
// the sanitizers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/charset_capture.h"
#include "support/scratch.h"
#include "graphics/escher.h"
#include "support/bytes.h"

namespace {

using oztest::Bytes;
using oztest::put16;
using oztest::put32;
using oztest::append;
using oztest::cat;

// A record: header (instance, type, length) and body. `claimed` overrides
// the length the header states.
Bytes rec(uint16_t fbt, uint16_t inst, const Bytes& body, int64_t claimed = -1) {
    // The header is 8 bytes: a 16-bit word with the instance in its top 12 bits and the version in
    // its low 4, then the 16-bit type, then a 32-bit length.
    Bytes b;
    // Version 0xF marks the container types F000 to F004; every other record gets version 0.
    put16(b, static_cast<uint16_t>(inst << 4 | (fbt == 0xF004 || fbt == 0xF003 || fbt == 0xF002 || fbt == 0xF000 ||
                                                         fbt == 0xF001
                                                     ? 0xF
                                                     : 0)));
    put16(b, fbt);
    // `claimed` lets a case state a length that disagrees with the body actually appended.
    put32(b, claimed >= 0 ? static_cast<uint32_t>(claimed) : static_cast<uint32_t>(body.size()));
    append(b, body);
    return b;
}

// A 6-byte property entry: the id with 0x4000 for bid and 0x8000 for complex, then a 32-bit value.
// For a complex entry, that value is the length of its data, stored after all entries.
Bytes fopte(uint16_t pid, bool bid, bool complex, uint32_t op) {
    Bytes b;
    put16(b, static_cast<uint16_t>(pid | (bid ? 0x4000 : 0) | (complex ? 0x8000 : 0)));
    put32(b, op);
    return b;
}

// ---- Property tables -------------------------------------------------------

TEST(PropertyTable, EntriesAndComplexData) {
    struct Case {
        const char* name;
        Bytes body;
        int64_t claimed;
        size_t entries;
        std::vector<size_t> complexSizes;  // per entry
    };
    // Complex data follows all the entries, in entry order, so in the third case the 4 trailing
    // bytes belong to the first entry. A complex length past the body yields only the 7 bytes
    // present, and a body shorter than one 6-byte entry yields no entry.
    const Case cases[] = {
        {"12 bytes, two simple entries", cat({fopte(0x104, true, false, 1), fopte(0x7F, false, false, 0)}), -1, 2,
         {0, 0}},
        {"16 bytes, one complex entry of 10", cat({fopte(0x145, false, true, 10), Bytes(10, 0xC1)}), -1, 1, {10}},
        {"a simple and a complex entry, data last",
         cat({fopte(0x145, false, true, 4), fopte(0x104, true, false, 2), Bytes(4, 0xC2)}), -1, 2, {4, 0}},
        // The header claims 600 bytes, the parent holds 12: two entries only.
        {"entries claiming more than the body", cat({fopte(1, false, false, 0), fopte(2, false, false, 0)}), 600, 2,
         {0, 0}},
        {"complex data longer than the body", cat({fopte(0x145, false, true, 1000), Bytes(7, 0xC3)}), -1, 1, {7}},
        {"two bytes: no entry", Bytes{0x04, 0x01}, -1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses instance 3, yet the cases get two, one or no entries. So the entry count
        // follows the body's bytes, not the instance.
        Bytes r = rec(0xF00B, 3, c.body, c.claimed);
        oz::ByteCursor cur(r);
        MSOFBH h;
        ozGetMSOFBH(&h, cur);
        // The body cursor stops at the bytes present, so the case whose header claims 600 still
        // yields only its two entries.
        oz::ByteCursor body = oz::recordBody(h, cur);
        std::vector<FOPTE> entries;
        ozGetFOPTEArray(entries, h, body);
        ASSERT_EQ(entries.size(), c.entries);
        for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].complexData.size(), c.complexSizes[i]);
    }
}

// ---- Store entries and their pictures --------------------------------------

Bytes fbse(uint8_t kind, uint32_t foDelay, uint8_t cbName) {
    // A 36-byte store entry: two kind bytes, 16 identifier bytes, a 16-bit tag, then size,
    // reference count and delay offset at 32 bits each, then four bytes, the second of which is
    // the name length in bytes.
    Bytes b;
    b.push_back(kind);
    b.push_back(kind);
    for (int i = 0; i < 16; ++i) b.push_back(static_cast<uint8_t>(0xA0 + i));
    put16(b, 0xFF);
    put32(b, 0);  // size
    put32(b, 1);  // cRef
    put32(b, foDelay);
    b.push_back(0);
    b.push_back(cbName);
    b.push_back(0);
    b.push_back(0);
    return b;
}

// UTF-16 code units without a terminator, so u"scan1" gives the 10 bytes that cbName states.
Bytes name(const char16_t* s) {
    Bytes b;
    for (; *s; ++s) put16(b, *s);
    return b;
}

// A bitmap BLIP: identifiers, tag, image bytes.
Bytes bitmapBlip(uint16_t fbt, uint16_t inst, const Bytes& image, int ids = 1) {
    Bytes body(16 * ids, 0x51);
    body.push_back(0xFF);
    append(body, image);
    return rec(fbt, inst, body);
}

// compressBound gives room for the worst case, and the buffer is then cut to the size compress2
// reports.
Bytes deflate(const Bytes& in) {
    uLongf n = compressBound(in.size());
    Bytes out(n);
    EXPECT_EQ(compress2(out.data(), &n, in.data(), in.size(), 9), Z_OK);
    out.resize(n);
    return out;
}

// A metafile BLIP; `stored` is what follows the 34-byte header.
Bytes metafileBlip(uint16_t fbt, uint16_t inst, uint32_t cb, const Bytes& stored, uint8_t compression) {
    Bytes body(16, 0x52);
    put32(body, cb);
    for (int i = 0; i < 6; ++i) put32(body, 0);
    put32(body, static_cast<uint32_t>(stored.size()));
    body.push_back(compression);
    body.push_back(0xFE);
    append(body, stored);
    return rec(fbt, inst, body);
}

Bytes pattern(size_t n) {
    Bytes b(n);
    // Neighbouring bytes always differ, so a shifted or shortened copy fails the comparison.
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return b;
}

struct MemStream {
    ozStream* s = nullptr;
    // Wraps the bytes in an in-memory stream that the delayed-picture code can seek in; the
    // destructor closes it.
    explicit MemStream(Bytes b) { oz::streamMemoryCreate(oztest::scratchStorage(), &s, std::move(b)); }
    ~MemStream() { ozStream_close(s); }
};

TEST(StoreEntry, EntriesWithTheirPictures) {
    Bytes wmf = pattern(3000);
    Bytes damaged = deflate(wmf);
    // One byte is flipped halfway through and the last 40 bytes are removed, so inflating must
    // fail with a report.
    damaged[damaged.size() / 2] ^= 0xFF;
    damaged.resize(damaged.size() - 40);
    struct Case {
        const char* name;
        Bytes entry;         // store entry, then the BLIP record
        size_t consumed;     // what ozGetBlip reports
        uint16_t type;
        Bytes data;          // the picture's bytes
        bool hasData;
        size_t nameUnits;
        const char* report;  // a warning the case must give, or ""
    };
    Bytes jpeg = pattern(983);
    // consumed counts the 36-byte entry, the name, the 8-byte BLIP header and the BLIP body. For
    // the JPEG that is 46 + 8 + 1000, with a body of 16 + 1 + 983. A compressed metafile counts
    // its stored bytes, not cb, and the unknown kind adds no body.
    const Case cases[] = {
        {"no name, PNG with one identifier", cat({fbse(6, 0, 0), bitmapBlip(0xF01E, 0x6E0, pattern(40))}),
         36 + 8 + 57, msoblipPNG, pattern(40), true, 0, ""},
        {"PNG with two identifiers", cat({fbse(6, 0, 0), bitmapBlip(0xF01E, 0x6E1, pattern(40), 2)}), 36 + 8 + 73,
         msoblipPNG, pattern(40), true, 0, ""},
        {"name of 10 bytes", cat({fbse(5, 0, 10), name(u"scan1"), bitmapBlip(0xF01D, 0x46A, jpeg)}),
         46 + 8 + 1000, msoblipJPEG, jpeg, true, 5, ""},
        {"DIB as stored, no file header", cat({fbse(7, 0, 0), bitmapBlip(0xF01F, 0x7A8, pattern(64))}),
         36 + 8 + 81, msoblipDIB, pattern(64), true, 0, ""},
        {"uncompressed EMF", cat({fbse(2, 0, 0), metafileBlip(0xF01A, 0x3D4, 500, pattern(500), 0xFE)}),
         36 + 8 + 50 + 500, msoblipEMF, pattern(500), true, 0, ""},
        {"compressed WMF: inflated to cb bytes",
         cat({fbse(3, 0, 0), metafileBlip(0xF01B, 0x216, 3000, deflate(wmf), 0)}),
         36 + 8 + 50 + deflate(wmf).size(), msoblipWMF, wmf, true, 0, ""},
        {"compressed WMF longer than cb: cut at cb",
         cat({fbse(3, 0, 0), metafileBlip(0xF01B, 0x216, 1000, deflate(wmf), 0)}),
         36 + 8 + 50 + deflate(wmf).size(), msoblipWMF, Bytes(wmf.begin(), wmf.begin() + 1000), true, 0, ""},
        {"damaged deflate: no picture", cat({fbse(3, 0, 0), metafileBlip(0xF01B, 0x216, 3000, damaged, 0)}),
         36 + 8 + 50 + damaged.size(), msoblipWMF, {}, false, 0, "compressed metafile: damaged data"},
        {"cb past the ceiling: no picture",
         cat({fbse(3, 0, 0), metafileBlip(0xF01B, 0x216, kMaxMetafileBytes + 1, deflate(wmf), 0)}),
         36 + 8 + 50 + deflate(wmf).size(), msoblipWMF, {}, false, 0, "past the ceiling"},
        {"unknown kind (CMYK JPEG)", cat({fbse(18, 0, 0), bitmapBlip(0xF02A, 0x6E2, pattern(30))}), 36 + 8 + 0,
         0x12, {}, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chartest::Capture cap;
        oz::ByteCursor cur(c.entry);
        Blip blip;
        EXPECT_EQ(ozGetBlip(&blip, cur, nullptr), c.consumed);
        EXPECT_EQ(blip.type, c.type);
        EXPECT_EQ(blip.name.size(), c.nameUnits);
        EXPECT_EQ(oz::blipHasData(blip), c.hasData);
        // Kinds from JPEG up keep their bytes in `bitmap`, and the others keep them in `metafile`.
        const Bytes& got = c.type >= msoblipJPEG ? blip.bitmap.data : blip.metafile.data;
        if (c.hasData) {
            EXPECT_EQ(got, c.data);
        }
        std::string err = cap.err();
        // The expected report must appear, and no further ozWarning may follow it.
        if (*c.report) {
            size_t at = err.find(c.report);
            EXPECT_NE(at, std::string::npos) << err;
            EXPECT_EQ(err.find("ozWarning", at), std::string::npos) << "one warning only: " << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

TEST(StoreEntry, DelayedPicturesAreReadWhenAsked) {
    chartest::Capture cap;
    Bytes png = bitmapBlip(0xF01E, 0x6E0, pattern(90));
    // The picture record starts at offset 100. `cut` loses the last 5 bytes, so that record runs
    // past the stream's end.
    Bytes main(100, 0);
    append(main, png);  // at 100
    Bytes cut = main;
    cut.resize(main.size() - 5);
    MemStream delay(main), shortDelay(cut);
    // An arbitrary position that every read below must leave unchanged.
    ozStream_goto(delay.s, 7);

    Bytes entry = cat({fbse(6, 100, 10), name(u"12345")});
    oz::ByteCursor cur(entry);
    Blip blip;
    // Only the entry and its 10-byte name are consumed, 36 + 10. The picture stays in the stream
    // until loaded.
    EXPECT_EQ(ozGetBlip(&blip, cur, delay.s), 46u);
    EXPECT_TRUE(blip.delayed);
    EXPECT_FALSE(oz::blipHasData(blip));
    EXPECT_EQ(ozStream_tell(delay.s), 7u);

    Blip copy;
    // Only the copy is loaded. `blip` stays delayed and without data, and the failing cases below
    // start from it.
    ozCopyBlip(&copy, blip);
    ASSERT_TRUE(oz::loadDelayedBlip(&copy, delay.s));
    EXPECT_EQ(copy.type, msoblipPNG);
    EXPECT_EQ(copy.bitmap.data, pattern(90));
    EXPECT_EQ(copy.name.size(), 5u);
    EXPECT_EQ(ozStream_tell(delay.s), 7u);

    struct Case {
        const char* name;
        uint32_t foDelay;
        ozStream* stream;
    };
    // Each bad offset must leave the blip without data, and together they must give a no picture
    // report.
    const Case bad[] = {
        {"record past the stream's end", 100, shortDelay.s},
        {"offset past the stream", 5000, delay.s},
        {"offset near 4 GB", 0xFFFFFFF0u, delay.s},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        Blip b = blip;
        b.fbse.foDelay = c.foDelay;
        EXPECT_FALSE(oz::loadDelayedBlip(&b, c.stream));
        EXPECT_FALSE(oz::blipHasData(b));
    }
    EXPECT_NE(cap.err().find("no picture"), std::string::npos);
}

// ---- Inline picture bytes ----------------------------------------------------

Bytes shape(uint32_t spid, std::initializer_list<Bytes> props) {
    // The shape record's data: the shape id, then flags 0xA00.
    Bytes sp;
    put32(sp, spid);
    put32(sp, 0xA00);
    Bytes opt;
    for (const auto& p : props) append(opt, p);
    Bytes anchor(16, 0);
    // A shape container holding its shape record (instance 75), a property table and a 16-byte
    // anchor.
    return rec(0xF004, 0, cat({rec(0xF00A, 75, sp), rec(0xF00B, 1, opt), rec(0xF010, 0, anchor)}));
}

TEST(InlinePicture, RecordsAfterTheDescriptor) {
    Bytes png = pattern(25);
    // A store-entry record wrapping the 36-byte entry and its PNG BLIP, placed after the shape
    // container.
    Bytes bse = rec(0xF007, 6, cat({fbse(6, 0, 0), bitmapBlip(0xF01E, 0x6E0, png)}));
    Bytes good = cat({shape(1025, {fopte(0x104, true, false, 1)}), bse});
    struct Case {
        const char* name;
        Bytes bytes;
        int found;
        bool reported;  // "Not a shape container"
    };
    Bytes bmp = {'B', 'M', 1, 2, 3};
    // found is 1 for a container followed by a store entry, for bytes starting with BM (taken as a
    // DIB), and for a store entry whose stated length is too long. A drawing record after the
    // entry gives 0 and the container report.
    const Case cases[] = {
        {"shape container and store entry", good, 1, false},
        {"then a drawing record", cat({good, rec(0xF008, 0, Bytes(8, 0))}), 0, true},
        {"a shape container alone", shape(1025, {}), 0, false},
        {"a BMP file", bmp, 1, false},
        {"a store entry whose length runs past the bytes", rec(0xF007, 6, Bytes(20, 0), 5000), 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chartest::Capture cap;
        Blip blip;
        EXPECT_EQ(oz0x01(&blip, &c.bytes, static_cast<uint32_t>(c.bytes.size())), c.found);
        EXPECT_EQ(cap.err().find("Not a shape container") != std::string::npos, c.reported);
    }
    Blip blip;
    oz0x01(&blip, &good, static_cast<uint32_t>(good.size()));
    EXPECT_EQ(blip.type, msoblipPNG);
    EXPECT_EQ(blip.bitmap.data, png);
    // The same blip is reused; this call replaces the PNG with the file's 5 bytes as a DIB.
    oz0x01(&blip, &bmp, 5);
    EXPECT_EQ(blip.type, msoblipDIB);
    EXPECT_EQ(blip.bitmap.data, bmp);
    // A null buffer finds nothing.
    EXPECT_EQ(oz0x01(&blip, nullptr, 10), 0);
}

// ---- Drawing-group data ----------------------------------------------------

// The store's pictures lie in the "main stream" at 0 (blip 1) and 200 (blip 2).
struct Drawing {
    // `data` holds the drawing-group bytes, and `main` is the stream that the store's delay
    // offsets point into.
    Bytes data;
    Bytes main;
    Drawing(const Bytes& mainGroup, const Bytes& headerGroup) {
        main = bitmapBlip(0xF01E, 0x6E0, pattern(11));
        // The padding puts the second picture at 200, the delay offset of the second store entry.
        main.resize(200, 0);
        append(main, bitmapBlip(0xF01D, 0x46A, pattern(22)));
        Bytes fdgg;
        // Four 32-bit header values, then two pairs.
        put32(fdgg, 3000);
        put32(fdgg, 3);  // cidcl: one more than the record holds
        put32(fdgg, 10);
        put32(fdgg, 2);
        put32(fdgg, 1);
        put32(fdgg, 5);
        put32(fdgg, 2);
        put32(fdgg, 3);
        // Two store entries with no BLIP records: a PNG at delay 0 and a JPEG at delay 200. Every
        // picture is therefore read from `main`.
        Bytes store = rec(0xF001, 2, cat({rec(0xF007, 6, fbse(6, 0, 0)), rec(0xF007, 5, fbse(5, 200, 0))}));
        // F122 is a record type that the reader skips with an Eating report.
        Bytes dgg = rec(0xF000, 0, cat({rec(0xF006, 0, fdgg), store, rec(0xF122, 0, Bytes(6, 0))}));
        Bytes fdg(8, 0);
        append(data, dgg);
        data.push_back(0);  // the main document's drawing label
        // Each drawing is an F002 container holding its drawing record and its top group. The
        // label byte 1 precedes the header drawing.
        append(data, rec(0xF002, 1, cat({rec(0xF008, 1, fdg), mainGroup})));
        data.push_back(1);  // a header drawing
        append(data, rec(0xF002, 2, cat({rec(0xF008, 2, fdg), headerGroup})));
    }
};

Bytes group(std::initializer_list<Bytes> members) {
    Bytes b;
    for (const auto& m : members) append(b, m);
    return rec(0xF003, 0, b);
}

// Property 0x104 with bid set. Its value is the 1-based store index, so pib(1) names the PNG at 0
// and pib(2) the JPEG at 200.
Bytes pib(uint32_t index) { return fopte(0x104, true, false, index); }

TEST(DrawingData, ShapesFindTheirPictures) {
    chartest::Capture cap;
    // spid 5 lies in a sub-group and directly in the group: the direct one
    // (picture 2) is found. 6 names no picture, 8 a picture past the store.
    Bytes mainGroup = group({group({shape(5, {pib(1)})}), shape(5, {pib(0), pib(2)}), shape(6, {}),
                             shape(8, {pib(3), fopte(0x7F, false, false, 1)})});
    Bytes headerGroup = group({shape(1024, {}), shape(7, {pib(1)})});
    Drawing d(mainGroup, headerGroup);
    MemStream main(d.main);
    oz::ByteCursor cur(d.data);
    Escher escher;
    ozGetEscher(&escher, cur, main.s);
    // cidcl 3 with only two pairs present gives this report. fidcls below holds just the two
    // pairs.
    EXPECT_NE(cap.err().find("Must be 2, not 3 as specs"), std::string::npos) << cap.err();
    EXPECT_NE(cap.err().find("Eating type 0xf122\n"), std::string::npos);
    EXPECT_EQ(escher.dggContainer.dgg.fidcls.size(), 2u);
    EXPECT_EQ(escher.dggContainer.bstoreContainer.blips.size(), 2u);
    // The groups of both the main and the header drawing are kept together, which is how spid 7 is
    // found.
    EXPECT_EQ(escher.dgContainer.groups.size(), 2u);  // both drawings' groups
    EXPECT_EQ(escher.dgContainer.fdg.csp, 0u);

    struct Case {
        const char* name;
        uint32_t spid;
        int found;
        uint16_t type;
        Bytes data;
    };
    const Case cases[] = {
        {"the group's own shape before its sub-group's", 5, 1, msoblipJPEG, pattern(22)},
        {"a shape of the header drawing", 7, 1, msoblipPNG, pattern(11)},
        {"a shape without a picture", 6, 0, 0, {}},
        {"a picture index past the store", 8, 0, 0, {}},
        {"no such shape", 99, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Blip blip;
        // A lookup loads the named picture from `main` into the blip passed in.
        EXPECT_EQ(oz0x08(&blip, c.spid, escher, main.s), c.found);
        if (c.found) {
            EXPECT_EQ(blip.type, c.type);
            EXPECT_EQ(blip.bitmap.data, c.data);
        }
    }
    // At least one failed lookup must give this report.
    EXPECT_NE(cap.err().find("Damn found nothing\n"), std::string::npos);
    // The store keeps places, not pictures.
    EXPECT_TRUE(escher.dggContainer.bstoreContainer.blips[0].delayed);
    EXPECT_TRUE(escher.dggContainer.bstoreContainer.blips[0].bitmap.data.empty());
}

TEST(DrawingData, DamagedData) {
    chartest::Capture cap;
    // Nested deeper than the limit, with a shape at the bottom.
    Bytes deep = shape(42, {pib(1)});
    // The shape is wrapped in kMaxShapeGroupDepth + 8 groups, which puts it beyond the depth the
    // reader walks, so it cannot be found.
    for (int i = 0; i < kMaxShapeGroupDepth + 8; ++i) deep = group({deep});
    Drawing d(deep, group({}));
    MemStream main(d.main);
    oz::ByteCursor cur(d.data);
    Escher escher;
    ozGetEscher(&escher, cur, main.s);
    EXPECT_NE(cap.err().find("nested more than"), std::string::npos);
    Blip blip;
    EXPECT_EQ(oz0x08(&blip, 42, escher, main.s), 0);

    // A store entry whose record claims far more than its container holds,
    // then a top-level record that is no container: the walk ends there and
    // keeps what came before.
    Bytes bad = rec(0xF000, 0, rec(0xF001, 1, rec(0xF007, 6, fbse(6, 0, 0), 0x7FFFFFFF)));
    bad.push_back(0);  // a drawing label
    // A property table at top level, after the label, ends the walk with the container report.
    append(bad, rec(0xF00B, 0, Bytes(12, 0)));
    oz::ByteCursor c3(bad);
    Escher e3;
    ozGetEscher(&e3, c3, main.s);
    EXPECT_EQ(e3.dggContainer.bstoreContainer.blips.size(), 1u);
    EXPECT_NE(cap.err().find("Not a container, panic (f00b)\n"), std::string::npos);

    // No drawing data at all.
    Escher empty;
    // This overload, given two zero values and two streams, reads no drawing bytes; lookups on the
    // empty result find nothing.
    ozGetEscher(&empty, 0, 0, main.s, main.s);
    EXPECT_EQ(oz0x08(&blip, 1, empty, main.s), 0);
}

}  // namespace
