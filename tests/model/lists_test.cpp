// List tables (list definitions and overrides, as the file stores them, whole
// and damaged) and the resolution of a list paragraph into one level: Word 97
// paragraphs through their override, Word 6 numbering through synthetic lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "model/lists.h"
#include "model/oz.h"
#include "model/pap.h"
#include "storage/error.h"
#include "storage/support.h"
#include "support/scratch.h"
#include "support/stderr_capture.h"
#include "support/bytes.h"
#include "support/count.h"
#include "support/list_level.h"

namespace {

using Bytes = oztest::ByteBuilder;

// Collects what is reported while it lives.
using CaptureReports = oztest::StderrCapture;

using oztest::count;

// ---- File forms ------------------------------------------------------------

Bytes lstf(uint32_t lsid, bool simple) {
    // Writes a 28-byte list header: lsid, a zero word, nine 16-bit 0x0FFF words, then the simple
    // flag and a zero byte. Two headers behind the 16-bit list count give the lcb of 2 + 2 * 28
    // used below, and one header gives 30.
    Bytes b;
    b.u32(lsid).u32(0);
    for (int i = 0; i < 9; ++i) b.u16(0x0FFF);
    return b.u8(simple ? 1 : 0).u8(0);
}

// Builder for one list level; the setters return *this so a level can be written in one chained
// expression. Defaults are start 1 and format 0.
struct Level {
    int32_t start_ = 1;
    uint8_t nfc_ = 0;
    uint8_t flags_ = 0;  // jc, fLegal, fNoRestart, ...
    std::vector<uint16_t> text_;
    std::vector<uint8_t> papx_, chpx_;
    Level& start(int32_t v) { start_ = v; return *this; }
    Level& nfc(uint8_t v) { nfc_ = v; return *this; }
    Level& flags(uint8_t v) { flags_ = v; return *this; }
    Level& text(std::vector<uint16_t> v) { text_ = std::move(v); return *this; }
    Level& papx(std::vector<uint8_t> v) { papx_ = std::move(v); return *this; }
    Level& chpx(std::vector<uint8_t> v) { chpx_ = std::move(v); return *this; }
};

// Writes a level as a 28-byte fixed part: start, format, flags, nine bytes 0..8, a zero byte, a
// zero word, the indent 360, the chpx length, the papx length and a zero word. The papx bytes then
// come before the chpx bytes even though the chpx length is written first. Last come a 16-bit
// count of number-text units and the units.
Bytes lvl(const Level& l) {
    Bytes b;
    b.u32(static_cast<uint32_t>(l.start_)).u8(l.nfc_).u8(l.flags_);
    for (int i = 0; i < 9; ++i) b.u8(i);
    b.u8(0).u32(0).u32(360).u8(l.chpx_.size()).u8(l.papx_.size()).u16(0);
    b.add(l.papx_).add(l.chpx_);
    b.u16(l.text_.size());
    for (uint16_t c : l.text_) b.u16(c);
    return b;
}

// A 16-byte override header: lsid, two zero words, the count of level overrides that follow, three
// zero bytes.
Bytes lfo(uint32_t lsid, uint8_t clfolvl) { return Bytes().u32(lsid).u32(0).u32(0).u8(clfolvl).u8(0).u8(0).u8(0); }

// An 8-byte level override: start, then one byte holding ilvl in its low bits with 0x10 for a
// start override and 0x20 for a formatting override, then three zero bytes.
Bytes lfolvl(int32_t start, unsigned ilvl, bool fStartAt, bool fFormatting) {
    return Bytes().u32(static_cast<uint32_t>(start)).u8(ilvl | (fStartAt ? 0x10 : 0) | (fFormatting ? 0x20 : 0))
        .u8(0).u8(0).u8(0);
}

// A stream holding `table` at offset 5, with other bytes before and after
// it that the readers must not take as theirs (unless a table says so).
ozStream* streamWith(const Bytes& table, const Bytes& after = {}) {
    std::vector<uint8_t> all = {9, 9, 9, 9, 9};
    all.insert(all.end(), table.b.begin(), table.b.end());
    all.insert(all.end(), after.b.begin(), after.b.end());
    ozStream* s = nullptr;
    EXPECT_EQ(oz::streamMemoryCreate(oztest::scratchStorage(), &s, all), 0);
    // Five filler bytes put the table at offset 5, the fc every reader call below passes, so a
    // reader that ignores fc would read the 9s.
    return s;
}

// Turns a braced list into a vector<uint16_t>, so that expected xst values compare with EXPECT_EQ.
std::vector<uint16_t> units(std::initializer_list<uint16_t> u) { return u; }

// A list table of two lists, the first simple: both headers, then 1 level,
// then 9 levels. The levels lie beyond lcb, which covers the headers only.
Bytes twoLists() {
    // The flags 0x08 written into every level of the second list are read back as fNoRestart 1.
    // The number text {0, '.'} comes back as xst {2, 0, '.', 0}: the unit count, the units and a
    // trailing 0.
    Bytes t;
    t.u16(2).add(lstf(0x11, true)).add(lstf(0x22, false));
    t.add(lvl(Level().start(3).nfc(4).text({0, '.'}).papx({1, 2, 3}).chpx({7})));
    for (int k = 0; k < 9; ++k)
        t.add(lvl(Level().start(k).nfc(static_cast<uint8_t>(k)).flags(0x08).text({static_cast<uint16_t>(k)})));
    return t;
}

// One simple list whose level claims a number text of 100 characters and has 2.
Bytes longText() {
    Bytes level = lvl(Level().text({'a', 'b'}));
    // With empty papx and chpx, byte 28 is the low byte of the number-text count, so the level
    // claims 100 units while only 'a' and 'b' follow.
    level.b[28] = 100;
    return Bytes().u16(1).add(lstf(1, true)).add(level);
}

// Each case reads its table from offset 5 with its own lcb. Several cases use lcb 30, which is the
// 2-byte count plus one 28-byte header. Levels are read beyond lcb, but lists are never read
// beyond it: 7 announced lists within lcb 58 give 2, and lcb 20 holds no header at all.
TEST(ListTable, ReadsHeadersThenLevels) {
    struct Case {
        const char* name;
        Bytes table;
        uint32_t lcb;
        uint16_t lists;
        std::function<void(const std::vector<LST>&)> check;
        const char* warning;  // must appear among the reports, or "" for none at all
    };
    const Case cases[] = {
        {"two lists, the first simple", twoLists(), 2 + 2 * 28, 2,
         [](const std::vector<LST>& l) {
             ASSERT_EQ(l[0].levels.size(), 1u);
             ASSERT_EQ(l[1].levels.size(), 9u);
             EXPECT_EQ(l[0].lstf.lsid, 0x11);
             EXPECT_EQ(l[0].lstf.fSimpleList, 1);
             EXPECT_EQ(l[1].lstf.lsid, 0x22);
             const LVL& first = l[0].levels[0];
             EXPECT_EQ(first.lvlf.iStartAt, 3);
             EXPECT_EQ(first.lvlf.nfc, 4);
             EXPECT_EQ(first.lvlf.dxaIndent, 360);
             EXPECT_EQ(first.grpprlPapx, std::vector<uint8_t>({1, 2, 3}));  // the paragraph grpprl comes first
             EXPECT_EQ(first.grpprlChpx, std::vector<uint8_t>({7}));
             EXPECT_EQ(first.xst, units({2, 0, '.', 0}));
             EXPECT_EQ(l[0].startNumbers, std::vector<uint32_t>({3}));
             for (uint32_t k = 0; k < 9; ++k) {
                 EXPECT_EQ(l[1].levels[k].lvlf.nfc, k);
                 EXPECT_EQ(l[1].levels[k].lvlf.fNoRestart, 1);
                 EXPECT_EQ(l[1].startNumbers[k], k);
                 EXPECT_TRUE(l[1].levels[k].grpprlPapx.empty());
             }
             EXPECT_EQ(l[1].levels[8].xst, units({1, 8, 0}));
         },
         ""},
        {"a level without number text", Bytes().u16(1).add(lstf(5, true)).add(lvl(Level())), 30, 1,
         [](const std::vector<LST>& l) { EXPECT_TRUE(l[0].levels[0].xst.empty()); }, ""},
        {"more lists announced than lcb holds", Bytes().u16(7).add(lstf(1, true)).add(lstf(2, true)).add(lvl(Level()))
                                                    .add(lvl(Level())),
         2 + 2 * 28, 2, [](const std::vector<LST>& l) { EXPECT_EQ(l[1].lstf.lsid, 2); },
         "list table: 7 lists announced, room for 2\n"},
        {"levels cut short by the stream's end", Bytes().u16(1).add(lstf(1, false)).add(lvl(Level().start(4))), 30, 1,
         [](const std::vector<LST>& l) {
             // Only one level of a nine-level list is in the stream, so levels 1 to 8 are default
             // levels and their start numbers are 1.
             EXPECT_EQ(l[0].levels[0].lvlf.iStartAt, 4);
             EXPECT_EQ(l[0].levels[1].lvlf.iStartAt, 1);  // a default level
             EXPECT_EQ(l[0].startNumbers[1], 1u);
         },
         "the list levels run past the end of the table stream"},
        {"a number text longer than the stream", longText(), 30, 1,
         [](const std::vector<LST>& l) { EXPECT_EQ(l[0].levels[0].xst, units({2, 'a', 'b', 0})); },
         "list level: a number text of 100 characters runs past its table, cut\n"},
        {"lcb too small for one header", Bytes().u16(1).add(lstf(1, true)), 20, 0, nullptr,
         "list table: 1 lists announced, room for 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureReports reports;
        ozStream* s = streamWith(c.table);
        // lsts starts with three elements and n with 99, so each case shows that the reader
        // replaces both rather than appending.
        std::vector<LST> lsts(3);
        uint16_t n = 99;
        EXPECT_EQ(ozGetLST(lsts, &n, 5, c.lcb, s), 0);
        ozStream_close(s);
        EXPECT_EQ(n, c.lists);
        ASSERT_EQ(lsts.size(), c.lists);
        if (c.check) c.check(lsts);
        // A non-empty warning only has to appear somewhere in the reports; an empty one demands no
        // output at all.
        if (*c.warning) {
            EXPECT_NE(reports.text().find(c.warning), std::string::npos) << reports.text();
        } else {
            EXPECT_EQ(reports.text(), "");
        }
    }
}

TEST(ListTable, TablesOutsideTheirStreamAreEmpty) {
    CaptureReports reports;
    ozStream* s = streamWith(twoLists());
    std::vector<LST> lsts;
    uint16_t n = 0;
    // An lcb that runs past the stream and an fc beyond it both give an empty list table. The
    // override reader does the same, so three reports of the stream overrun are expected.
    EXPECT_EQ(ozGetLST(lsts, &n, 5, 0xFFFFFFF0u, s), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(ozGetLST(lsts, &n, 0xFFFFFFF0u, 58, s), 0);
    EXPECT_EQ(n, 0);
    std::vector<LFO> lfos;
    std::vector<LFOLVL> levels;
    std::vector<LVL> lvls;
    uint32_t lfoCount = 7, levelCount = 7;
    EXPECT_EQ(ozGetLFO_records(lfos, levels, lvls, &lfoCount, &levelCount, 0xFFFFFFF0u, 20, s), 0);
    EXPECT_EQ(lfoCount, 0u);
    EXPECT_EQ(levelCount, 0u);
    ozStream_close(s);
    EXPECT_EQ(count(reports.text(), "lies outside its stream"), 3u) << reports.text();
}

// The override table is a 32-bit count, the LFOs, and then for each LFO in order its clfolvl level
// overrides. A level (LVL) follows an override only when its formatting flag is set. The lvls
// array stays parallel to the overrides, holding a default level where none was stored.
TEST(ListOverrides, ReadsOverridesAfterTheirLFOs) {
    struct Case {
        const char* name;
        Bytes table;
        uint32_t lfos, levels;
        std::function<void(const std::vector<LFO>&, const std::vector<LFOLVL>&, const std::vector<LVL>&)> check;
        std::vector<std::pair<const char*, size_t>> reports;  // report text, times
    };
    // Here LFO 0x11 takes override 0 (start only, no level), LFO 0x22 takes none, and LFO 0x33
    // takes overrides 1 and 2, each followed by a level.
    const Case cases[] = {
        {"three LFOs with 1, 0 and 2 overrides: start, formatting, both",
         Bytes().u32(3).add(lfo(0x11, 1)).add(lfo(0x22, 0)).add(lfo(0x33, 2))
             .add(lfolvl(5, 1, true, false))
             .add(lfolvl(9, 0, false, true)).add(lvl(Level().start(7).nfc(3).text({0, ')'})))
             .add(lfolvl(2, 4, true, true)).add(lvl(Level().start(2).nfc(1))),
         3, 3,
         [](const std::vector<LFO>& f, const std::vector<LFOLVL>& o, const std::vector<LVL>& l) {
             EXPECT_EQ(f[2].lsid, 0x33);
             EXPECT_EQ(f[2].clfolvl, 2);
             EXPECT_EQ(o[0].iStartAt, 5);
             EXPECT_EQ(o[0].ilvl, 1);
             EXPECT_EQ(o[0].fStartAt, 1);
             EXPECT_EQ(o[0].fFormatting, 0);
             // A start-only override has no level in the file, so its slot holds a default level.
             EXPECT_EQ(l[0].lvlf.iStartAt, 1);  // a default level
             EXPECT_EQ(o[1].fFormatting, 1);
             EXPECT_EQ(l[1].lvlf.nfc, 3);
             EXPECT_EQ(l[1].xst, units({2, 0, ')', 0}));
             EXPECT_EQ(o[2].ilvl, 4);
             EXPECT_EQ(l[2].lvlf.nfc, 1);
         },
         {}},
        {"0xFFFFFFFF words before an override are skipped",
         Bytes().u32(1).add(lfo(1, 1)).u32(0xFFFFFFFF).u32(0xFFFFFFFF).add(lfolvl(3, 2, true, false)), 1, 1,
         [](const std::vector<LFO>&, const std::vector<LFOLVL>& o, const std::vector<LVL>&) {
             EXPECT_EQ(o[0].iStartAt, 3);
             EXPECT_EQ(o[0].ilvl, 2);
         },
         {{"invalid list entry, trucking along happily anyway\n", 2}}},
        {"cut short after the first override",
         Bytes().u32(2).add(lfo(1, 2)).add(lfo(2, 1)).add(lfolvl(3, 0, true, false)), 2, 1, nullptr,
         {{"LFOLVL off the end of the file, continuing anyway (2 of 3 level overrides missing)", 1}}},
        {"an override's level cut short by lcb",
         Bytes().u32(1).add(lfo(1, 1)).add(lfolvl(3, 0, false, true)).u32(0).u16(0), 1, 1,
         [](const std::vector<LFO>&, const std::vector<LFOLVL>&, const std::vector<LVL>& l) {
             EXPECT_EQ(l[0].lvlf.iStartAt, 0);
             EXPECT_TRUE(l[0].xst.empty());
         },
         {}},
        // Fuzzed.doc: 1,694,524,160 overrides claimed in 84 bytes.
        {"more LFOs announced than lcb holds",
         Bytes().u32(1694524160u).add(lfo(1, 0)).add(lfo(2, 0)).add(lfo(3, 0)).add(lfo(4, 0)).add(lfo(5, 255)),
         5, 0, nullptr,
         {{"list override table: 1694524160 overrides announced, 5 kept\n", 1},
          {"(255 of 255 level overrides missing)", 1}}},
        {"no overrides at all", Bytes().u32(2).add(lfo(1, 0)).add(lfo(2, 0)), 2, 0, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureReports reports;
        // Bytes after the table that an override would take if lcb did not stop it.
        ozStream* s = streamWith(c.table, Bytes().add(lfolvl(1, 1, true, true)).add(lvl(Level())));
        std::vector<LFO> lfos;
        // levels and lvls start with four elements and levelCount with 99, so a reader that kept
        // old entries would fail the size checks.
        std::vector<LFOLVL> levels(4);
        std::vector<LVL> lvls(4);
        uint32_t lfoCount = 0, levelCount = 99;
        EXPECT_EQ(ozGetLFO_records(lfos, levels, lvls, &lfoCount, &levelCount, 5,
                                   static_cast<uint32_t>(c.table.b.size()), s),
                  0);
        ozStream_close(s);
        EXPECT_EQ(lfoCount, c.lfos);
        EXPECT_EQ(lfos.size(), c.lfos);
        EXPECT_EQ(levelCount, c.levels);
        ASSERT_EQ(levels.size(), c.levels);
        ASSERT_EQ(lvls.size(), c.levels);
        if (c.check) c.check(lfos, levels, lvls);
        std::string text = reports.text();
        size_t expected = 0;
        for (const auto& [what, times] : c.reports) {
            EXPECT_EQ(count(text, what), times) << text;
            expected += times;
        }
        // The total number of report lines must equal the sum of the expected counts, so no other
        // report may appear.
        EXPECT_EQ(count(text, "\n"), expected) << text;
    }
}

// ozCopyLVL gives copy its own data: copy's earlier xst is replaced, and releasing src afterwards
// leaves copy intact.
TEST(ListLevels, CopiesAreIndependentAndSearchesReport) {
    LVL src;
    src.lvlf.nfc = 2;
    src.xst = {3, 0, '.', 1, 0};
    src.grpprlPapx = {1, 2};
    LVL copy;
    copy.xst = {1, 'x', 0};
    ozCopyLVL(&copy, &src);
    ozReleaseLVL(&src);
    EXPECT_EQ(copy.xst, units({3, 0, '.', 1, 0}));
    EXPECT_EQ(copy.grpprlPapx, std::vector<uint8_t>({1, 2}));
    EXPECT_EQ(copy.lvlf.nfc, 2);

    std::vector<LST> lsts(2);
    ozInitLST(&lsts[0]);
    ozInitLST(&lsts[1]);
    lsts[0].lstf.lsid = 7;
    lsts[1].lstf.lsid = 0x1234abcd;
    CaptureReports reports;
    // ozSearchLST looks only at the first n lists. On a miss it returns null and reports the id in
    // hex.
    EXPECT_EQ(ozSearchLST(0x1234abcd, lsts, 2), &lsts[1]);
    EXPECT_EQ(ozSearchLST(0x1234abcd, lsts, 1), nullptr);  // only the counted lists
    EXPECT_EQ(reports.text(), "ozWarning: Couldn't find list id 1234abcd\n");
}

// ---- Resolution --------------------------------------------------------------

using oztest::listLevel;

// A Word 97 document's tables: list 0x100 of nine levels (level k starts at
// k + 1, format k), list 0x200 simple (starts at 40); LFO 1 and 2 name them
// plainly, LFO 3 names 0x100 with overrides for level 1 (start 50), level 2
// (format only: format 3, start 60 of its own), level 3 (both: format 4,
// start 70); LFO 4 names a list the document lacks, LFO 5 names 0x200 with a
// start override for level 1.
void word97Tables(ozParseState& ps) {
    ps.fib.nFib = 193;
    // The xst values given to listLevel here are already in stored form, with the unit count
    // first.
    ps.lsts.resize(2);
    ozInitLST(&ps.lsts[0]);
    ps.lsts[0].lstf.lsid = 0x100;
    for (int k = 0; k < 9; ++k)
        ps.lsts[0].levels[k] = listLevel(k + 1, static_cast<uint8_t>(k), {2, static_cast<uint16_t>(k), '.', 0});
    ps.lsts[1].lstf.lsid = 0x200;
    ps.lsts[1].lstf.fSimpleList = 1;
    ps.lsts[1].levels = {listLevel(40, 23, {1, 0xF0B7, 0})};
    ps.lstCount = 2;
    auto mk = [](int32_t lsid, uint8_t n) { LFO f; f.lsid = lsid; f.clfolvl = n; return f; };
    // An ilfo is a 1-based index into this array, so ilfo 4 is the LFO naming 0x999.
    ps.lfos = {mk(0x100, 0), mk(0x200, 0), mk(0x100, 3), mk(0x999, 0), mk(0x200, 1)};
    ps.lfoCount = 5;
    auto ovr = [](int32_t start, uint8_t ilvl, bool s, bool f) {
        LFOLVL o;
        o.iStartAt = start;
        o.ilvl = ilvl;
        o.fStartAt = s;
        o.fFormatting = f;
        return o;
    };
    // The overrides are stored in LFO order: entries 0 to 2 belong to LFO 3 and entry 3 to LFO 5.
    // lfoLevelLvls is parallel, with empty levels where no formatting was given.
    ps.lfoLevels = {ovr(50, 1, true, false), ovr(0, 2, false, true), ovr(0, 3, true, true), ovr(8, 1, true, false)};
    ps.lfoLevelLvls = {LVL{}, listLevel(60, 3, {2, 2, ')', 0}), listLevel(70, 4, {2, 3, ']', 0}), LVL{}};
    ps.lfoLevelCount = 4;
    // The per-LFO arrays hold nine slots for each of the 5 LFOs (45 entries). Every number starts
    // at -1 and every format at 0xFF.
    ps.listNumbers.assign(5 * 9, -1);
    ps.listNumberFormats.assign(5 * 9, 0xFF);
    ps.listLevels.assign(5 * 9, LVL{});
}

// The output level is preset to start -99, so cases with that start check that resolution left it
// untouched.
TEST(ListEntries, Word97ParagraphsThroughTheirOverride) {
    struct Case {
        const char* name;
        int16_t ilfo;
        uint8_t ilvl;
        int result;
        int32_t start;  // of the level resolved (-99: the level is left as it was)
        uint8_t nfc;
        int32_t lsid;
        std::vector<uint16_t> xst;
        int16_t ilfoAfter;
        const char* reports;
    };
    const Case cases[] = {
        {"a plain list, level 4", 1, 4, 0, 5, 4, 0x100, {2, 4, '.', 0}, 1, ""},
        {"ilfo 0: nothing is set", 0, 0, 0, -99, 0, 0, {}, 0, ""},
        {"a start override at its level", 3, 1, 0, 50, 1, 0x100, {2, 1, '.', 0}, 3, ""},
        {"a start override at another level", 3, 0, 0, 1, 0, 0x100, {2, 0, '.', 0}, 3, ""},
        {"a formatting override keeps the list's start", 3, 2, 0, 3, 3, 0x100, {2, 2, ')', 0}, 3, ""},
        {"both: the override's whole level", 3, 3, 0, 70, 4, 0x100, {2, 3, ']', 0}, 3, ""},
        {"negative ilfo", -3, 1, 0, 50, 1, 0x100, {2, 1, '.', 0}, 3,
         "ozWarning: Insane negative ilfo value, normalizing to 3 and hoping for the best\n"},
        {"ilfo -32768 is refused", -32768, 0, 1, -99, 0, 0, {}, -32768,
         "ozWarning: ilfo -32768 cannot be normalized, list entry refused\n"},
        {"ilfo past the overrides", 6, 0, 1, -99, 0, 0, {}, 6,
         "ozWarning: ilfo no 6, is greater than the number of existing lfo's (5)\n"},
        {"level 9 is refused", 1, 9, 1, -99, 0, 0, {}, 1,
         "ozWarning: list level 9 of ilfo 1 does not exist, list entry refused\n"},
        {"a level far beyond", 1, 200, 1, -99, 0, 0, {}, 1,
         "ozWarning: list level 200 of ilfo 1 does not exist, list entry refused\n"},
        {"a simple list asked for level 2", 2, 2, 0, 40, 23, 0x200, {1, 0xF0B7, 0}, 2,
         "ozWarning: Level 3 requested from list with 1 level\n"},
        {"a start override on a simple list takes its one level", 5, 1, 0, 8, 23, 0x200, {1, 0xF0B7, 0}, 5,
         ""},
        {"a list the document lacks", 4, 0, 1, -99, 0, 0x999, {}, 4,
         "ozWarning: Couldn't find list id 999\nozError: (./lists:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ozParseState ps;
        word97Tables(ps);
        PAP pap;
        pap.ilfo = c.ilfo;
        pap.ilvl = c.ilvl;
        LVL out = listLevel(-99, 0, {});
        LFO lfo;
        CaptureReports reports;
        // For version 7, a paragraph is a list entry exactly when its ilfo is non-zero, including
        // the refused ones.
        EXPECT_EQ(ozIsListEntry(&pap, 7), c.ilfo != 0);
        EXPECT_EQ(ozGetListEntryInfo(7, &ps, &out, &lfo, &pap), c.result);
        EXPECT_EQ(out.lvlf.iStartAt, c.start);
        if (c.start != -99) {
            EXPECT_EQ(out.lvlf.nfc, c.nfc);
            EXPECT_EQ(out.xst, c.xst);
        }
        if (c.result == 0 && c.ilfo != 0) {
            EXPECT_EQ(lfo.lsid, c.lsid);
        }
        EXPECT_EQ(pap.ilfo, c.ilfoAfter);
        // rfind from position 0 checks that the reports begin with the expected text, which lets
        // the last case match only the start of its error line.
        EXPECT_EQ(reports.text().rfind(c.reports, 0), 0u) << reports.text();
        if (!*c.reports) {
            EXPECT_EQ(reports.text(), "");
        }
        EXPECT_EQ(ps.lfoCount, 5u);  // Word 97 lists add nothing
    }
}

// Every ANLD made here starts at 3 with indent -360 stored as uint16. The resolved level reads it
// back as -360, which the Word 6 test checks. The text is copied up to the size of rgxch.
ANLD anld(uint8_t nfc, uint8_t before, uint8_t after, std::u16string text, uint8_t number1 = 0) {
    ANLD a;
    a.nfc = nfc;
    a.cxchTextBefore = before;
    a.cxchTextAfter = after;
    a.iStartAt = 3;
    a.dxaIndent = static_cast<uint16_t>(-360);
    a.fNumber1 = number1;
    for (size_t i = 0; i < text.size() && i < a.rgxch.size(); ++i) a.rgxch[i] = text[i];
    return a;
}

struct Para {
    ANLD anld;
    uint8_t nLvlAnm;
    int16_t ilfo = 0;  // as the file gives it
};

// Expected state after one paragraph: result, the rewritten ilfo, ilvl and nLvlAnm, and for
// results of 0 the level's format and text.
struct Want {
    int result;
    int16_t ilfo;
    uint8_t ilvl, nLvlAnm;
    uint8_t nfc;
    std::vector<uint16_t> xst;
};

// Each case resolves its paragraphs in order against one parse state, so a later paragraph with an
// equal ANLD reuses the list the earlier one made. The ilfo is rewritten to the synthetic LFO's
// 1-based index. nLvlAnm values of 10 and 11 come back as 0 and 1 with ilvl 0, and 12 gives ilvl
// 1.
TEST(ListEntries, Word6NumberingUnderSyntheticLists) {
    const ANLD numbered = anld(0, 0, 1, u".", '.');
    const ANLD bullet = anld(23, 0, 1, u"\x00b7");
    struct Case {
        const char* name;
        int version;
        std::vector<Para> paras;
        std::vector<Want> want;
        uint32_t lfos;  // after the last paragraph
        const char* reports;
    };
    const Case cases[] = {
        {"equal ANLDs share one list; a second level of a dotted outline goes on in letters", 5,
         {{numbered, 1}, {numbered, 2}, {numbered, 1}},
         {{0, 1, 0, 1, 0, {2, '.', 0}}, {0, 1, 1, 2, 4, {2, '.', 0}}, {0, 1, 0, 1, 0, {2, '.', 0}}}, 1, ""},
        {"the paragraph that makes the list keeps its format", 6, {{numbered, 2}, {numbered, 2}},
         {{0, 1, 1, 2, 0, {2, '.', 0}}, {0, 1, 1, 2, 4, {2, '.', 0}}}, 1, ""},
        {"another ANLD, another list", 5, {{numbered, 10}, {bullet, 11}},
         {{0, 1, 0, 0, 0, {2, '.', 0}}, {0, 2, 0, 1, 23, {0, 0xB7, 0}}}, 2, ""},
        {"nLvlAnm 12 is level 1 of a numbered list", 5, {{numbered, 12}}, {{0, 1, 1, 2, 0, {2, '.', 0}}}, 1, ""},
        {"text around the number", 5, {{anld(1, 1, 2, u"()"), 1}}, {{0, 1, 0, 1, 1, {'(', 2, ')', 0}}}, 1, ""},
        {"a bullet format empties the first element", 5, {{anld(23, 1, 2, u"()"), 1}},
         {{0, 1, 0, 1, 23, {0, 2, ')', 0}}}, 1, ""},
        {"text counts beyond the 32 characters", 5, {{anld(0, 40, 10, u"abc"), 1}}, {{0, 1, 0, 1, 0, {}}}, 1, ""},
        {"a level beyond nine makes no list", 5, {{numbered, 20}}, {{1, 0, 0, 20, 0, {}}}, 0,
         "ozWarning: auto-numbering level 9 does not exist, list entry refused\n"},
        {"Word 97 with ilfo 2047 takes this path", 7, {{numbered, 1, 2047}, {numbered, 2, 2047}},
         {{0, 1, 0, 1, 0, {2, '.', 0}}, {0, 1, 1, 2, 4, {2, '.', 0}}}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ozParseState ps;
        CaptureReports reports;
        for (size_t i = 0; i < c.paras.size(); ++i) {
            SCOPED_TRACE(i);
            PAP pap;
            pap.anld = c.paras[i].anld;
            pap.nLvlAnm = c.paras[i].nLvlAnm;
            pap.ilfo = c.paras[i].ilfo;
            EXPECT_EQ(ozIsListEntry(&pap, c.version), 1);
            LVL out;
            LFO lfo;
            const Want& w = c.want[i];
            EXPECT_EQ(ozGetListEntryInfo(c.version, &ps, &out, &lfo, &pap), w.result);
            EXPECT_EQ(pap.ilfo, w.ilfo);
            EXPECT_EQ(pap.ilvl, w.ilvl);
            EXPECT_EQ(pap.nLvlAnm, w.nLvlAnm);
            // A refused paragraph makes no list, so only its rewritten PAP fields are checked.
            if (w.result != 0) continue;
            EXPECT_EQ(out.lvlf.nfc, w.nfc);
            EXPECT_EQ(out.lvlf.iStartAt, 3);
            EXPECT_EQ(out.lvlf.dxaIndent, -360);
            EXPECT_EQ(out.lvlf.fWord6, 1);
            EXPECT_EQ(out.lvlf.ixchFollow, 2);
            if (!w.xst.empty()) {
                EXPECT_EQ(out.xst, w.xst);
            } else {
                // 32 characters before, the number, none after, the 0.
                ASSERT_EQ(out.xst.size(), 34u);
                EXPECT_EQ(out.xst[32], 2);
            }
            // The synthetic list's id is the ANLD's checksum. The LFO returned, the LFO at
            // pap.ilfo - 1 and a list found by that id must all carry it, and the list always has
            // nine levels.
            const auto key = static_cast<int32_t>(ozCheckSumANLD(pap.anld));
            EXPECT_EQ(lfo.lsid, key);
            ASSERT_GE(ps.lfos.size(), static_cast<size_t>(pap.ilfo));
            EXPECT_EQ(ps.lfos[pap.ilfo - 1].lsid, key);
            const LST* lst = ozSearchLST(key, ps.lsts, ps.lstCount);
            ASSERT_NE(lst, nullptr);
            EXPECT_EQ(lst->levels.size(), 9u);
        }
        // Each new ANLD adds one LFO and one list together, plus nine per-override slots. Every
        // slot is unnumbered (-1, 0xFF) and holds the level of the paragraph that made the list,
        // whose start is 3.
        EXPECT_EQ(ps.lfoCount, c.lfos);
        EXPECT_EQ(ps.lfos.size(), c.lfos);
        EXPECT_EQ(ps.lstCount, c.lfos);
        EXPECT_EQ(ps.listNumbers.size(), 9 * c.lfos);
        EXPECT_EQ(ps.listNumberFormats.size(), 9 * c.lfos);
        EXPECT_EQ(ps.listLevels.size(), 9 * c.lfos);
        for (size_t e = 0; e < ps.listNumbers.size(); ++e) {
            EXPECT_EQ(ps.listNumbers[e], -1);
            EXPECT_EQ(ps.listNumberFormats[e], 0xFF);
            EXPECT_EQ(ps.listLevels[e].lvlf.iStartAt, 3);  // the level that made the list
        }
        EXPECT_EQ(reports.text(), c.reports);
    }
}

TEST(ListEntries, Word6ListsJoinADocumentsOwn) {
    ozParseState ps;
    word97Tables(ps);
    PAP pap;
    pap.ilfo = kWord6Ilfo;
    pap.nLvlAnm = 1;
    pap.anld = anld(2, 0, 1, u".");
    LVL out;
    LFO lfo;
    // The document already has 5 LFOs and 2 lists, so the synthetic ones become ilfo 6 and list 3,
    // and the per-override arrays grow to 6 * 9 = 54.
    ASSERT_EQ(ozGetListEntryInfo(7, &ps, &out, &lfo, &pap), 0);
    EXPECT_EQ(pap.ilfo, 6);
    EXPECT_EQ(ps.lfoCount, 6u);
    EXPECT_EQ(ps.lstCount, 3);
    EXPECT_EQ(ps.listNumbers.size(), 54u);
    // The paragraph now names the synthetic list: a later resolution of it
    // goes the Word 97 way and finds the same level.
    LVL again;
    ASSERT_EQ(ozGetListEntryInfo(7, &ps, &again, &lfo, &pap), 0);
    EXPECT_EQ(again.lvlf.nfc, 2);
    EXPECT_EQ(again.xst, out.xst);
    EXPECT_EQ(lfo.lsid, static_cast<int32_t>(ozCheckSumANLD(pap.anld)));
    EXPECT_EQ(ps.lfoCount, 6u);
}

// A Word 97 document's set-up reads both tables and makes the per-override
// arrays; a document without overrides has none.
TEST(ListSetUp, WalkTablesAndTheirRelease) {
    // The list table's lcb covers only the two headers, with the levels read past it, and the
    // overrides start right after the lists' bytes at fcPlfLfo. Two LFOs give 2 * 9 = 18
    // per-override slots. The last slot is a default level (start 1, no text).
    Bytes lists = twoLists();
    Bytes overrides = Bytes().u32(2).add(lfo(0x11, 0)).add(lfo(0x22, 1)).add(lfolvl(5, 1, true, false));
    Bytes table = Bytes().add(lists).add(overrides);
    ozStream* s = streamWith(table);
    ozParseState ps;
    ps.tableStream = s;
    ps.fib.nFib = 193;
    ps.fib.fcPlcfLst = 5;
    ps.fib.lcbPlcfLst = 2 + 2 * 28;
    ps.fib.fcPlfLfo = static_cast<uint32_t>(5 + lists.b.size());
    ps.fib.lcbPlfLfo = static_cast<uint32_t>(overrides.b.size());
    oz::readListTables(&ps, 7);
    EXPECT_EQ(ps.lstCount, 2);
    EXPECT_EQ(ps.lfoCount, 2u);
    EXPECT_EQ(ps.lfoLevelCount, 1u);
    EXPECT_EQ(ps.listNumbers, std::vector<int32_t>(18, -1));
    EXPECT_EQ(ps.listNumberFormats, std::vector<uint8_t>(18, 0xFF));
    ASSERT_EQ(ps.listLevels.size(), 18u);
    EXPECT_EQ(ps.listLevels[17].lvlf.iStartAt, 1);
    EXPECT_TRUE(ps.listLevels[17].xst.empty());
    oz::releaseListTables(&ps);
    EXPECT_TRUE(ps.lsts.empty() && ps.lfos.empty() && ps.lfoLevels.empty() && ps.listNumbers.empty() &&
                ps.listLevels.empty() && ps.listNumberFormats.empty());
    EXPECT_EQ(ps.lfoCount, 0u);

    // With no override bytes, the lists are still read but no per-override arrays are made. The
    // same state is reused after release, which shows that release leaves it fit for another read.
    ps.fib.lcbPlfLfo = 0;
    oz::readListTables(&ps, 7);
    EXPECT_EQ(ps.lstCount, 2);
    EXPECT_TRUE(ps.listNumbers.empty() && ps.listLevels.empty() && ps.listNumberFormats.empty());
    oz::releaseListTables(&ps);
    ozStream_close(s);
}

}  // namespace
