// Annotation, bookmark, section and text-box tables, and the comment ranges
// the walk raises from them.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "model/annotations.h"
#include "model/sttbf.h"
#include "model/annotations_doc.h"
#include "storage/error.h"
#include "support/stderr_capture.h"
#include "support/scratch.h"
#include "support/bytes.h"

namespace {

using oztest::put16;
using oztest::put32;

// Everything the comment lookup consults, built by hand.
struct Tables : oz::CommentTables {
    // Record i of atrds is paired with CP i, its reference character. A tag of -1 (the default)
    // names no bookmark, and as the cases show, such an annotation covers only the character at
    // its reference CP.
    void annotation(uint32_t ref, int32_t tag = -1) {
        ATRD a;
        a.lTagBkmk = tag;
        atrds.recs.push_back(a);
        atrds.cps.push_back(ref);
    }
    // A bookmark name whose extra data carries `tag` (10 bytes, as Word writes).
    void name(uint32_t tag) {
        std::vector<uint8_t> extra;
        // The extra data is a 16-bit word, the 32-bit tag at offset 2, and a 32-bit 0xFFFFFFFF.
        // That makes 10 bytes, so a tag needs the first 6 of them.
        put16(extra, 0x100);
        put32(extra, tag);
        put32(extra, 0xFFFFFFFF);
        bookmarkNames.extraData.push_back(extra);
        // The name itself stays empty because the lookup only reads the tag. cData has to grow
        // with extraData so the count matches the entries.
        bookmarkNames.strings16.emplace_back();
        bookmarkNames.cData++;
    }
    void start(uint32_t cp, int16_t ibkl) {
        // The n-th start belongs to the n-th bookmark name. ibkl picks the entry in ends that
        // closes the range, so a start at CP 2 with ibkl 0 and a first end at 5 give [2, 5).
        BKF b;
        b.ibkl = ibkl;
        starts.recs.push_back(b);
        starts.cps.push_back(cp);
    }
    void end(uint32_t cp) {
        // The lookup uses only the CP of an end; the BKL record is left at its defaults.
        ends.recs.push_back(BKL{});
        ends.cps.push_back(cp);
    }
    // The closing CP each PLCF carries after its last record.
    void close() {
        // 1000 lies past every textLen used here (at most 12), so no closing CP can land inside a
        // walk.
        atrds.cps.push_back(1000);
        starts.cps.push_back(1000);
        ends.cps.push_back(1000);
    }
};

// The comment part of the document walk over `textLen` positions: a comment
// end where the open comment ends, a lookup whenever the end is not known or
// reached, a begin at the looked-up start. Returns "B<i>@<cp>" and
// "E<i>@<cp>" events, i being the annotation's index.
std::string walkComments(Tables& t, uint32_t textLen) {
    std::string out;
    // first and lim start at 0xFFFFFFFF, so a lookup happens at CP 0. next is the lookup's place
    // among the annotations and is passed by pointer, so each call goes on from where the last one
    // stopped.
    uint32_t first = 0xFFFFFFFF, lim = 0xFFFFFFFF, next = 0;
    ATRD* cur = nullptr;
    bool open = false;
    auto event = [&](char k, uint32_t cp) {
        if (!out.empty()) out += ' ';
        // The index is found by subtracting the start of atrds.recs from cur, which only gives an
        // index if the lookup returns a pointer into that vector.
        out += k + std::to_string(cur - t.atrds.recs.data()) + "@" + std::to_string(cp);
    };
    for (uint32_t cp = 0; cp < textLen; ++cp) {
        // A comment is ended before the next lookup, so where one comment ends and the next begins
        // at the same CP the events read "E0@4 B1@4".
        if (cp == lim && open) {
            event('E', cp);
            open = false;
        }
        // Between lookups cur and first keep the last result. A new lookup happens only when the
        // end is unknown or reached, so for annotations at 3 and 4 the walk looks up at CPs 0, 4
        // and 5.
        if (lim == 0xFFFFFFFF || cp == lim)
            cur = ozGetCommentBounds(&first, &lim, cp, &next, t);
        // The !open test stops a second begin while a comment is still open. A begin is raised
        // only when the walk lands exactly on first.
        if (cur && cp == first && !open) {
            event('B', cp);
            open = true;
        }
    }
    // A comment still open when the text runs out is ended at textLen, so a range [6, 20) in 10
    // characters gives "B0@6 E0@10".
    if (open) event('E', textLen);
    return out;
}

TEST(CommentBounds, WalkRaisesEveryCommentInOrder) {
    struct Case {
        const char* name;
        void (*build)(Tables&);
        uint32_t textLen;
        const char* events;
    };
    // Each case lists its expected events. Two annotations on one CP give [2, 3) and then [3, 4).
    // A nested pair comes out as the inner range followed by the rest of the outer one, so the
    // walk never has two comments open at once.
    const Case cases[] = {
        {"one-character comments side by side",
         [](Tables& t) {
             t.annotation(3);
             t.annotation(4);
         },
         8, "B0@3 E0@4 B1@4 E1@5"},
        {"comment at CP 0",
         [](Tables& t) {
             t.annotation(0);
             t.annotation(5);
         },
         8, "B0@0 E0@1 B1@5 E1@6"},
        {"two comments on one reference CP",
         [](Tables& t) {
             t.annotation(2);
             t.annotation(2);
         },
         8, "B0@2 E0@3 B1@3 E1@4"},
        {"bookmark ranges that touch",
         [](Tables& t) {
             // Tags 10 and 20 belong to names 0 and 1. Start 0 (CP 2, ibkl 0) ends at 5 and start
             // 1 (CP 5, ibkl 1) ends at 8, giving [2, 5) and [5, 8).
             t.annotation(5, 10);
             t.annotation(8, 20);
             t.name(10);
             t.name(20);
             t.start(2, 0);
             t.start(5, 1);
             t.end(5);
             t.end(8);
         },
         10, "B0@2 E0@5 B1@5 E1@8"},
        {"a comment inside another: the outer one goes on after the inner",
         [](Tables& t) {
             // The inner annotation's tag 20 is name 1, so start 1 at CP 4 with ibkl 0 ends at 6.
             // The outer tag 10 is name 0, so start 0 at CP 2 with ibkl 1 ends at 10.
             t.annotation(6, 20);  // inner [4, 6)
             t.annotation(10, 10);  // outer [2, 10)
             t.name(10);
             t.name(20);
             t.start(2, 1);
             t.start(4, 0);
             t.end(6);
             t.end(10);
         },
         12, "B0@4 E0@6 B1@6 E1@10"},
        {"the bookmark is found by its tag, not by the annotation's index",
         [](Tables& t) {
             // Tag 30 matches the third name, so the third start (CP 3, ibkl 2, end at 7) is used
             // even though this annotation is number 0.
             t.annotation(7, 30);
             t.name(10);
             t.name(20);
             t.name(30);
             t.start(0, 0);
             t.start(1, 1);
             t.start(3, 2);
             t.end(1);
             t.end(2);
             t.end(7);
         },
         10, "B0@3 E0@7"},
        {"a range past the text is closed at its end",
         [](Tables& t) {
             t.annotation(6, 10);
             t.name(10);
             t.start(6, 0);
             // The end at CP 20 lies past the ten-character text, so the walk itself closes the
             // range at 10.
             t.end(20);
         },
         10, "B0@6 E0@10"},
        {"a comment after the text never begins and never ends",
         [](Tables& t) { t.annotation(15); }, 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tables t;
        c.build(t);
        // close() runs after build so the closing CPs come after every record the case added.
        t.close();
        EXPECT_EQ(walkComments(t, c.textLen), c.events);
    }
}

// Each unusable bookmark makes the lookup fall back to the reference character alone, [4, 5).
TEST(CommentBounds, UnusableBookmarkGivesTheReferenceCharacter) {
    struct Case {
        const char* name;
        void (*build)(Tables&);
    };
    // Each annotation has its reference at CP 4 and a tag that points at a
    // bookmark the lookup cannot use.
    const Case cases[] = {
        {"string index past the BKF table",
         [](Tables& t) {
             // Tag 20 is name 1, but there is only one BKF, so no start exists for that name.
             t.annotation(4, 20);
             t.name(10);
             t.name(20);
             t.start(1, 0);
             t.end(6);
         }},
        {"ibkl past the BKL table",
         [](Tables& t) {
             // ibkl 5 points past the single BKL entry.
             t.annotation(4, 10);
             t.name(10);
             t.start(1, 5);
             t.end(6);
         }},
        {"negative ibkl",
         [](Tables& t) {
             t.annotation(4, 10);
             t.name(10);
             t.start(1, -1);
             t.end(6);
         }},
        {"extra data too short to hold a tag",
         [](Tables& t) {
             t.annotation(4, 10);
             t.name(10);
             // Five bytes cannot hold a 32-bit tag that begins at offset 2.
             t.bookmarkNames.extraData[0].resize(5);
             t.start(1, 0);
             t.end(6);
         }},
        {"no tag, though a name carries 0xFFFFFFFF",
         [](Tables& t) {
             // -1 and 0xFFFFFFFF have the same bits, so the lookup must read lTagBkmk -1 as "no
             // tag" and not as a match for the name's tag.
             t.annotation(4, -1);
             t.name(0xFFFFFFFF);
             t.start(1, 0);
             t.end(6);
         }},
        {"bookmark end before its start",
         [](Tables& t) {
             // An end at 2 before a start at 3 would make an empty or backwards range.
             t.annotation(4, 10);
             t.name(10);
             t.start(3, 0);
             t.end(2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tables t;
        c.build(t);
        t.close();
        EXPECT_EQ(walkComments(t, 10), "B0@4 E0@5");
    }
}

TEST(CommentBounds, NoFurtherAnnotation) {
    Tables t;
    t.annotation(2);
    t.close();
    // next is already 1, past the only annotation. The call returns null, sets lim to
    // cpNoMoreComments and leaves first as it was, 77.
    uint32_t first = 77, lim = 0, next = 1;
    EXPECT_EQ(ozGetCommentBounds(&first, &lim, 3, &next, t), nullptr);
    EXPECT_EQ(lim, cpNoMoreComments);
    EXPECT_EQ(first, 77u);

    // Empty tables, as a reader leaves them for a damaged document.
    Tables none;
    // With empty tables, cps has no closing CP either, and the lookup must still report that there
    // are no comments.
    next = 0;
    EXPECT_EQ(ozGetCommentBounds(&first, &lim, 0, &next, none), nullptr);
    EXPECT_EQ(lim, cpNoMoreComments);
}

TEST(Annotations, InitialsStayInsideTheirField) {
    ATRD a;
    const char16_t* text = u"ABCDEFGHI";
    // xstUsrInitl[0] holds a character count, and the characters follow from index 1.
    for (int k = 0; k < 9; ++k) a.xstUsrInitl[1 + k] = text[k];
    a.xstUsrInitl[0] = 2;
    EXPECT_EQ(oz::atrdInitials(a), u"AB");
    // A count of 0xFFFF is cut down to what the field holds: all nine letters written here come
    // back.
    a.xstUsrInitl[0] = 0xFFFF;
    EXPECT_EQ(oz::atrdInitials(a), u"ABCDEFGHI");
    a.xstUsrInitl[0] = 0;
    EXPECT_EQ(oz::atrdInitials(a), u"");
}

// A table stream holding one PLCF at offset 3 (so that fc matters).
ozStream* tableWith(const std::vector<uint32_t>& cps, const std::vector<uint8_t>& recs, uint32_t* lcb) {
    // Three filler bytes put the PLCF at offset 3, so a reader that ignored fc would read 0xEE
    // bytes as CPs.
    std::vector<uint8_t> b = {0xEE, 0xEE, 0xEE};
    for (uint32_t cp : cps) put32(b, cp);
    b.insert(b.end(), recs.begin(), recs.end());
    *lcb = static_cast<uint32_t>(b.size() - 3);
    ozStream* s = nullptr;
    oz::streamMemoryCreate(oztest::scratchStorage(), &s, b);
    return s;
}

TEST(AnnotationTables, RecordsSplitTheirBitFields) {
    uint32_t lcb = 0;
    {
        // ibkl 3; itcFirst 5, fPub 1, itcLim 9, fCol 1.
        std::vector<uint8_t> r;
        put16(r, 3);
        // itcFirst fills bits 0 to 6, fPub is bit 7, itcLim fills bits 8 to 14 and fCol is bit 15.
        put16(r, 5 | 1 << 7 | 9 << 8 | 1 << 15);
        // Two 4-byte CPs and one 4-byte BKF make 12 bytes, which is one record.
        ozStream* s = tableWith({0, 4}, r, &lcb);
        oz::Plcf<BKF> t;
        ozGetBKF_PLCF(t, 3, lcb, s);
        ASSERT_EQ(t.size(), 1u);
        const auto& recs = t.recs;
        EXPECT_EQ(recs[0].ibkl, 3);
        EXPECT_EQ(recs[0].itcFirst, 5);
        EXPECT_EQ(recs[0].fPub, 1);
        EXPECT_EQ(recs[0].itcLim, 9);
        EXPECT_EQ(recs[0].fCol, 1);
        ozStream_close(s);
    }
    {
        // icol 0x21, fColumnBreak, fTextOverflow and spare bits 0b101.
        std::vector<uint8_t> r;
        // 0xFFFE read as a signed 16-bit value is -2.
        put16(r, 0xFFFE);
        put16(r, 7);
        // icol fills the low byte. Bits 9 and 12 are set, bits 8, 10 and 11 are clear, and bits 13
        // to 15 hold 5. That is why the other three flags are expected to be 0.
        put16(r, 0x21 | 1 << 9 | 1 << 12 | 5 << 13);
        ozStream* s = tableWith({0, 4}, r, &lcb);
        oz::Plcf<BKD> t;
        ozGetBKD_PLCF(t, 3, lcb, s);
        ASSERT_EQ(t.size(), 1u);
        const auto& recs = t.recs;
        EXPECT_EQ(recs[0].ipgd, -2);
        EXPECT_EQ(recs[0].dcpDepend, 7);
        EXPECT_EQ(recs[0].icol, 0x21);
        EXPECT_EQ(recs[0].fTableBreak, 0);
        EXPECT_EQ(recs[0].fColumnBreak, 1);
        EXPECT_EQ(recs[0].fMarked, 0);
        EXPECT_EQ(recs[0].fUnk, 0);
        EXPECT_EQ(recs[0].fTextOverflow, 1);
        EXPECT_EQ(recs[0].fSpare, 5);
        ozStream_close(s);
    }
    {
        // Each SED is 12 bytes: a 16-bit word, the 32-bit fcSepx, a 16-bit word and a 32-bit word.
        // The 12 bytes of CPs plus two records make 36 bytes, which is two records.
        std::vector<uint8_t> r;
        put16(r, 0);
        put32(r, 0x1234);
        put16(r, 0);
        put32(r, 0);
        put16(r, 0);
        // This record's fcSepx of 0xFFFFFFFF is expected to equal fcSepxNone.
        put32(r, 0xFFFFFFFF);
        put16(r, 0);
        put32(r, 0);
        ozStream* s = tableWith({0, 10, 19}, r, &lcb);
        oz::Plcf<SED> t;
        ozGetSED_PLCF(t, 3, lcb, s);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t.cps, (std::vector<uint32_t>{0, 10, 19}));
        const auto& recs = t.recs;
        EXPECT_EQ(recs[0].fcSepx, 0x1234u);
        EXPECT_EQ(recs[1].fcSepx, fcSepxNone);
        ozStream_close(s);
    }
}

TEST(AnnotationTables, BookmarkEndsArePositionsOnly) {
    // Three bookmark ends as Word writes them: four positions, no records.
    uint32_t lcb = 0;
    // BKL records take no bytes, so 16 bytes hold four CPs and therefore three entries.
    ozStream* s = tableWith({5, 9, 14, 40}, {}, &lcb);
    oz::Plcf<BKL> t;
    ozGetBKL_PLCF(t, 3, lcb, s);
    EXPECT_EQ(t.size(), 3u);
    EXPECT_EQ(t.cps, (std::vector<uint32_t>{5, 9, 14, 40}));
    ozStream_close(s);
}

TEST(AnnotationTables, TableOutsideItsStreamIsEmpty) {
    uint32_t lcb = 0;
    std::vector<uint8_t> r(cbATRD, 0);
    ozStream* s = tableWith({0, 4}, r, &lcb);
    oz::Plcf<ATRD> t;
    // The table is filled beforehand so the test can show that the reader clears it instead of
    // keeping old contents.
    t.recs.resize(3);
    t.cps.resize(4);
    // lcb + 1 claims one byte past the end of the stream.
    ozGetATRD_PLCF(t, 3, lcb + 1, s);
    EXPECT_EQ(t.size(), 0u);
    EXPECT_TRUE(t.recs.empty());
    EXPECT_TRUE(t.cps.empty());
    ozStream_close(s);
}

TEST(AnnotationTables, TextBoxTablesListThemselvesOnTheErrorChannel) {
    uint32_t lcbBkd = 0, lcbTxbx = 0;
    std::vector<uint8_t> bkd;
    // Each BKD is 6 bytes: a 16-bit id followed by two zero words. An id of -1 is printed as
    // ffffffff, so it is sign-extended to 32 bits before it is printed in hex.
    for (int16_t id : {int16_t(-1), int16_t(0x12)}) {
        put16(bkd, static_cast<uint16_t>(id));
        put16(bkd, 0);
        put16(bkd, 0);
    }
    ozStream* sb = tableWith({0, 5, 9}, bkd, &lcbBkd);
    std::vector<uint8_t> txbx;
    // The 22-byte FTXBXS record has its fields printed in signed decimal, so 0xFFFFFFFF shows as
    // -1 and 0x409 as 1033. With two CPs the total is 30 bytes, which is one record.
    put32(txbx, 0xFFFFFFFF);  // cTxbx -1
    put32(txbx, 2);
    put16(txbx, 0xFFFF);  // fReusable -1
    put32(txbx, 0);
    put32(txbx, 0x409);
    put32(txbx, 7);
    ozStream* st = tableWith({0, 30}, txbx, &lcbTxbx);

    // The capture covers both reads. The BKD reader prints all of its CPs before its ids, and then
    // the text-box fields follow.
    oztest::StderrCapture capture;
    oz::Plcf<BKD> bkds;
    oz::Plcf<FTXBXS> stories;
    ozGetBKD_PLCF(bkds, 3, lcbBkd, sb);
    ozGetFTXBXS_PLCF(stories, 3, lcbTxbx, st);
    std::string text;
    std::istringstream lines(capture.text());
    for (std::string line; std::getline(lines, line);) {
        // Drop the unit prefix every error line carries.
        size_t at = line.find(") ");
        if (at != std::string::npos) text += line.substr(at + 2) + "\n";
    }
    EXPECT_EQ(text,
              "bkd cp is 0\nbkd cp is 5\nbkd cp is 9\nbkd id is ffffffff\nbkd id is 12\n"
              "-1\n2\n-1\n0\n1033\n7\n");
    ozStream_close(sb);
    ozStream_close(st);
}

// The comment tables of a real document, read as the walk reads them.
struct DocComments {
    Tables t;
    explicit DocComments(const oztest::TestDoc& doc) {
        const FIB& fib = doc.fib();
        // All four tables are read from the table stream at the offsets and lengths the FIB gives.
        // For Word 6/95 documents that stream is the main stream.
        ozGetATRD_PLCF(t.atrds, fib.fcPlcfandRef, fib.lcbPlcfandRef, doc.table());
        ozGetSTTBF(&t.bookmarkNames, fib.fcSttbfAtnbkmk, fib.lcbSttbfAtnbkmk, doc.table());
        ozGetBKF_PLCF(t.starts, fib.fcPlcfAtnbkf, fib.lcbPlcfAtnbkf, doc.table());
        ozGetBKL_PLCF(t.ends, fib.fcPlcfAtnbkl, fib.lcbPlcfAtnbkl, doc.table());
    }
};

TEST(AnnotationDocuments, CommentAtTheStartOfTheText) {
    oztest::TestDoc doc("footnote.doc");
    ASSERT_TRUE(doc.ok());
    DocComments c(doc);
    ASSERT_EQ(c.t.atrds.size(), 1u);
    // One annotation at CP 0 followed by its closing CP 45. With no tag, it covers [0, 1).
    EXPECT_EQ(c.t.atrds.cps, (std::vector<uint32_t>{0, 45}));
    EXPECT_EQ(oz::atrdInitials(c.t.atrds.recs[0]), u"Maxim Val");
    EXPECT_EQ(c.t.atrds.recs[0].ibst, 0);
    EXPECT_EQ(c.t.atrds.recs[0].lTagBkmk, -1);
    EXPECT_EQ(walkComments(c.t, doc.fib().ccpText), "B0@0 E0@1");
}

TEST(AnnotationDocuments, CommentOverItsBookmarkRange) {
    oztest::TestDoc doc("test-fields.doc");
    ASSERT_TRUE(doc.ok());
    DocComments c(doc);
    ASSERT_EQ(c.t.atrds.size(), 1u);
    // The bookmark range ends at the reference CP 142, so the comment covers [138, 142).
    EXPECT_EQ(c.t.atrds.cps[0], 142u);
    EXPECT_EQ(oz::atrdInitials(c.t.atrds.recs[0]), u"FS");
    EXPECT_EQ(c.t.atrds.recs[0].lTagBkmk, 277941885);
    ASSERT_EQ(c.t.starts.size(), 1u);
    EXPECT_EQ(walkComments(c.t, doc.fib().ccpText), "B0@138 E0@142");
}

}  // namespace
