// The table sprms that build a row's TAP: each case applies one sprm through
// the dispatcher to a row set up before and checks the row after and how far
// the grpprl moved. Cell counts and ranges from the document reach 255; a
// row holds 64 cells.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/pap.h"
#include "model/records.h"
#include "model/sprm.h"
#include "sprm_test_support.h"
#include "support/bytes.h"

using namespace sprmtest;

namespace {

using oztest::cat;
using oztest::le16;

// A row of cells with the given boundaries.
std::function<void(Records&)> row(std::vector<int16_t> edges) {
    // The lambda keeps its own copy of the boundaries, so the setup stays valid after row()
    // returns. itcMac is one less than the boundary count: {0, 1000, 2000} is two cells. Only
    // itcMac and rgdxaCenter are written, and every other TAP field keeps its Records default.
    return [edges](Records& r) {
        r.pap.ptap.itcMac = static_cast<int16_t>(edges.size() - 1);
        for (size_t i = 0; i < edges.size(); ++i) r.pap.ptap.rgdxaCenter[i] = edges[i];
    };
}

std::vector<int16_t> edges(const TAP& tap) {
    // Reads back itcMac + 1 boundaries, one more than the cells, so a two-cell row gives three
    // values. This stays inside the array only while itcMac is at most 64, which the capped cases
    // below expect.
    return std::vector<int16_t>(tap.rgdxaCenter.begin(), tap.rgdxaCenter.begin() + tap.itcMac + 1);
}

// A 20-byte cell record: flags, then four borders of which the top one has
// the given kind.
std::vector<uint8_t> tc97(uint16_t flags, uint8_t topKind) {
    // le16 of {flags, 0} gives four bytes, then the top border's four bytes: the second carries
    // the kind and the third the ico, which the checks read back as brcType and ico 6. resize pads
    // the other three borders with zeros.
    std::vector<uint8_t> b = cat({le16({flags, 0}), {1, topKind, 6, 0}});
    b.resize(20, 0);
    return b;
}

// A 10-byte Word 6 cell record: flags, then four BRC10 borders, the top one
// single (dxpLine1Width 1).
std::vector<uint8_t> tc6(uint16_t flags) { return cat({le16({flags, 0x0040, 0, 0, 0})}); }

// ver is the file version handed to applyOne and code is the sprm. setup may be null and then the
// default Records is used. advance is the byte count applyOne must report, and check sees only the
// row's TAP.
struct Case {
    const char* name;
    int ver;
    uint16_t code;
    std::vector<uint8_t> operand;
    std::function<void(Records&)> setup;
    size_t advance;
    std::function<void(const TAP&)> check;
};

void run(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Failures are labelled with the case name, so one table of cases still points at the
        // failing entry.
        SCOPED_TRACE(c.name);
        Reports rep;
        // Each case starts from fresh Records, so nothing one case writes can reach the next.
        Records r;
        if (c.setup) c.setup(r);
        EXPECT_EQ(applyOne(c.ver, c.code, c.operand, r), c.advance);
        c.check(r.pap.ptap);
    }
}

using E = std::vector<int16_t>;

}  // namespace

TEST(TableSprms, RowDefinitions) {
    // sprmTDefTable: cb, itcMac, boundaries, cells; the operand ends cb + 1
    // bytes after its start, and the room left decides the cell form.
    const auto head = cat({{2}, le16({0, 1000, 2000})});
    // head is 7 bytes (the itcMac byte plus three U16 boundaries). cb 48 leaves 48 + 1 - 2 - 7 =
    // 40 bytes, which is two 20-byte cells, and the whole operand is 49 bytes. The expectations
    // map Word 97 flag 0x0020 to fVertMerge and 0x0001 to fFirstMerged.
    const auto def97 = cat({le16({48}), head, tc97(0x0020, 3), tc97(0x0001, 1)});
    // cb 28 leaves 20 bytes after the head, room for two 10-byte cells but not for 20-byte ones.
    // Here Word 6 flag 0x0002 is expected as fMerged and 0x0040 as fVertRestart.
    const auto def6 = cat({le16({28}), head, tc6(0x0002), tc6(0x0040)});
    // cb 20 leaves 12 bytes, too few for two cells of either size, so the 0xFF filler must not
    // reach rgtc.
    const auto defShort = cat({le16({20}), head, std::vector<uint8_t>(12, 0xFF)});
    // Marks a cell before the sprm so the case can show the cells were left alone.
    auto keptCell = [](Records& r) { r.pap.ptap.rgtc[1].fVertRestart = 1; };

    // 200 cells announced with all their bytes: 64 kept, the cell records
    // found after the 201 boundaries.
    std::vector<uint8_t> wide = {200};
    // 201 boundaries at 0, 10, …, 2000, so boundary 64 is 640.
    for (int i = 0; i <= 200; ++i) wide = cat({wide, le16({i * 10})});
    // Only cell 63, the last one a 64-cell row keeps, is flagged; cell 62 unflagged shows the flag
    // did not land one place off.
    for (int i = 0; i < 200; ++i) wide = cat({wide, tc97(i == 63 ? 0x0020 : 0, 0)});
    // The length goes in front last: 1 + 402 + 4000 = 4403 bytes so far, so cb is 4404 and the
    // operand ends 4405 bytes in, which is wide.size() when the case reads it.
    wide = cat({le16({static_cast<int>(wide.size() + 1)}), wide});

    // sprmTDefTable10: Word 6 cells; its U16 is not the operand's length.
    const auto def10 = cat({le16({0}), head, tc6(0x0020), tc6(0)});

    run({
        {"20-byte cells", 7, 0xD608, def97, nullptr, 49,
         [](const TAP& t) {
             EXPECT_EQ(edges(t), (E{0, 1000, 2000}));
             EXPECT_EQ(t.rgtc[0].fVertMerge, 1);
             EXPECT_EQ(t.rgtc[0].brcTop.brcType, 3);
             EXPECT_EQ(t.rgtc[0].brcTop.ico, 6);
             EXPECT_EQ(t.rgtc[1].fFirstMerged, 1);
         }},
        {"10-byte cells", 7, 0xD608, def6, nullptr, 29,
         [](const TAP& t) {
             EXPECT_EQ(edges(t), (E{0, 1000, 2000}));
             EXPECT_EQ(t.rgtc[0].fMerged, 1);
             EXPECT_EQ(t.rgtc[0].brcTop.brcType, 1);
             EXPECT_EQ(t.rgtc[1].fVertRestart, 1);
         }},
        {"no room for cells: cells kept", 7, 0xD608, defShort, keptCell, 21,
         [](const TAP& t) {
             EXPECT_EQ(edges(t), (E{0, 1000, 2000}));
             EXPECT_EQ(t.rgtc[1].fVertRestart, 1);
             EXPECT_EQ(t.rgtc[0].brcTop.brcType, 0);
         }},
        {"itcMac 200", 7, 0xD608, wide, nullptr, wide.size(),
         [](const TAP& t) {
             EXPECT_EQ(t.itcMac, 64);
             EXPECT_EQ(t.rgdxaCenter[64], 640);
             EXPECT_EQ(t.rgtc[63].fVertMerge, 1);
             EXPECT_EQ(t.rgtc[62].fVertMerge, 0);
         }},
        {"Word 6 definition", 5, 0xD606, def10, nullptr, def10.size(),
         [](const TAP& t) {
             EXPECT_EQ(edges(t), (E{0, 1000, 2000}));
             EXPECT_EQ(t.rgtc[0].fVertMerge, 1);
             EXPECT_EQ(t.rgtc[0].brcTop.brcType, 1);
         }},
        // A Word 97 operand of 10 bytes announcing 3 cells: the boundaries
        // that fit are read, the rest and the cells stay as they were.
        {"definition cut short", 7, 0xD606, cat({le16({9}), {3}, le16({0, 500, 900}), {0xAA}}),
         [](Records& r) {
             // Cb 9 makes the operand 10 bytes. After cb and the itcMac byte 7 remain, which holds
             // three whole boundaries and a stray byte. So itcMac becomes 3 while boundary 3 keeps
             // the 777 planted here, and the cells announced after the boundaries are never
             // reached.
             r.pap.ptap.rgdxaCenter[3] = 777;
             r.pap.ptap.rgtc[0].fVertRestart = 1;
         },
         10,
         [](const TAP& t) {
             EXPECT_EQ(edges(t), (E{0, 500, 900, 777}));
             EXPECT_EQ(t.rgtc[0].fVertRestart, 1);
         }},
    });
}

TEST(TableSprms, BoundariesAndCells) {
    auto twoCells = row({0, 1000, 2000});
    auto threeCells = row({0, 1000, 2000, 3000});
    auto marked = [](Records& r) {
        row({0, 1000, 2000})(r);
        r.pap.ptap.rgtc[0].fVertMerge = 1;
        r.pap.ptap.rgtc[1].fVertRestart = 1;
    };
    // Builds a row of the given number of cells with boundaries every 100. It is used to fill a
    // row to, or near, the 64-cell limit.
    auto full = [](int cells) {
        return [cells](Records& r) {
            r.pap.ptap.itcMac = static_cast<int16_t>(cells);
            for (int i = 0; i <= cells; ++i) r.pap.ptap.rgdxaCenter[i] = static_cast<int16_t>(100 * i);
        };
    };
    run({
        {"left edge", 7, 0x9601, le16({500}),
         [](Records& r) {
             // The left edge is set to 500 minus the half gap 100, so the row moves by 400 - 0 and
             // every boundary shifts by the same 400.
             row({0, 1000, 2000})(r);
             r.pap.ptap.dxaGapHalf = 100;
         },
         2, [](const TAP& t) { EXPECT_EQ(edges(t), (E{400, 1400, 2400})); }},
        {"gap", 7, 0x9602, le16({50}),
         [](Records& r) {
             // The gap drops from 100 to 50, so boundary 0 moves right by the difference 50 while
             // dxaGapHalf takes the new value. Later boundaries are not checked here.
             row({0, 1000})(r);
             r.pap.ptap.dxaGapHalf = 100;
         },
         2,
         [](const TAP& t) {
             EXPECT_EQ(t.rgdxaCenter[0], 50);
             EXPECT_EQ(t.dxaGapHalf, 50);
         }},
        {"insert one cell", 7, 0x7621, cat({{1, 1}, le16({500})}), marked, 4,
         [](const TAP& t) {
             EXPECT_EQ(edges(t), (E{0, 1000, 1500, 2500}));
             EXPECT_EQ(t.rgtc[0].fVertMerge, 1);
             EXPECT_EQ(t.rgtc[1].fVertRestart, 0);
             EXPECT_EQ(t.rgtc[2].fVertRestart, 1);
         }},
        {"insert past the row's end", 7, 0x7621, cat({{4, 1}, le16({500})}), twoCells, 4,
         [](const TAP& t) { EXPECT_EQ(edges(t), (E{0, 1000, 2000, 2500, 3000, 3500})); }},
        {"insert beyond 64 cells", 7, 0x7621, cat({{0, 5}, le16({10})}), full(63), 4,
         [](const TAP& t) {
             // With 63 cells only one more fits, so the count 5 is cut to 1: boundary 1 becomes 10
             // and the last old boundary 6300 lands at index 64 as 6310.
             EXPECT_EQ(t.itcMac, 64);
             EXPECT_EQ(t.rgdxaCenter[1], 10);
             EXPECT_EQ(t.rgdxaCenter[64], 6310);
         }},
        {"insert at 200", 7, 0x7621, cat({{200, 1}, le16({10})}), full(2), 4,
         [](const TAP& t) {
             // An insert index past 64 still fills the row to 64 cells at the given width. From
             // the last boundary 200 that is 62 more cells of 10, so 200 + 620.
             EXPECT_EQ(t.itcMac, 64);
             EXPECT_EQ(t.rgdxaCenter[64], 200 + 62 * 10);
         }},
        {"delete one cell", 7, 0x5622, {1, 2}, threeCells, 2,
         [](const TAP& t) { EXPECT_EQ(edges(t), (E{0, 2000, 3000})); }},
        {"delete to 255", 7, 0x5622, {1, 255}, threeCells, 2,
         [](const TAP& t) { EXPECT_EQ(edges(t), (E{0, 3000})); }},
        {"delete a reversed range", 7, 0x5622, {2, 1}, threeCells, 2,
         [](const TAP& t) { EXPECT_EQ(edges(t), (E{0, 1000, 2000, 3000})); }},
        {"widths keep the later cells'", 7, 0x7623, cat({{0, 2}, le16({800})}), threeCells, 4,
         [](const TAP& t) { EXPECT_EQ(edges(t), (E{0, 800, 1600, 2600})); }},
        {"widths of a range 1..255", 7, 0x7623, cat({{1, 255}, le16({300})}), threeCells, 4,
         [](const TAP& t) { EXPECT_EQ(edges(t), (E{0, 1000, 1300, 1600})); }},
        {"widths of a range 60..255", 7, 0x7623, cat({{60, 255}, le16({300})}), threeCells, 4,
         [](const TAP& t) { EXPECT_EQ(edges(t), (E{0, 1000, 2000, 3000})); }},
    });
}

TEST(TableSprms, MergesShadingAndBorders) {
    auto cells = [](int n) {
        return [n](Records& r) {
            r.pap.ptap.itcMac = static_cast<int16_t>(n);
            for (int i = 0; i <= n; ++i) r.pap.ptap.rgdxaCenter[i] = static_cast<int16_t>(100 * i);
        };
    };
    // Cells 0..2 form a merged group and cell 3 is also marked merged, so a split that stops
    // before cell 3 can be told apart.
    auto merged = [](Records& r) {
        r.pap.ptap.itcMac = 4;
        for (int i = 0; i < 3; ++i) {
            r.pap.ptap.rgtc[i].fFirstMerged = i == 0;
            r.pap.ptap.rgtc[i].fMerged = i > 0;
        }
        r.pap.ptap.rgtc[3].fMerged = 1;
    };
    auto shd = [](const TAP& t, int i) { return t.rgshd[i].icoBack; };
    // An SHD with icoBack 6 (red): bits 5-9.
    const auto red = le16({6 << 5});
    run({
        {"merge 0..3", 7, 0x5624, {0, 3}, cells(4), 2,
         [](const TAP& t) {
             EXPECT_EQ(t.rgtc[0].fFirstMerged, 1);
             EXPECT_EQ(t.rgtc[1].fMerged, 1);
             EXPECT_EQ(t.rgtc[2].fMerged, 1);
             EXPECT_EQ(t.rgtc[1].fFirstMerged + t.rgtc[3].fMerged, 0);
         }},
        {"split 0..3", 7, 0x5625, {0, 3}, merged, 2,
         [](const TAP& t) {
             for (int i = 0; i < 3; ++i) EXPECT_EQ(t.rgtc[i].fFirstMerged + t.rgtc[i].fMerged, 0) << i;
             EXPECT_EQ(t.rgtc[3].fMerged, 1);
         }},
        {"odd shading 0..5", 7, 0x7628, cat({{0, 5}, red}), cells(5), 4,
         [&](const TAP& t) {
             for (int i = 0; i < 5; ++i) EXPECT_EQ(shd(t, i), i == 1 || i == 3 ? 6 : 0) << i;
         }},
        {"shading 60..255 cut at the row", 7, 0x7627, cat({{60, 255}, red}), cells(62), 4,
         [&](const TAP& t) {
             EXPECT_EQ(shd(t, 59), 0);
             EXPECT_EQ(shd(t, 60), 6);
             EXPECT_EQ(shd(t, 61), 6);
             EXPECT_EQ(shd(t, 62), 0);
         }},
        {"shading table of 6", 7, 0xD609, cat({{6}, le16({1 << 5, 2 << 5, 3 << 5})}), cells(4), 7,
         [&](const TAP& t) {
             EXPECT_EQ(shd(t, 0), 1);
             EXPECT_EQ(shd(t, 2), 3);
             EXPECT_EQ(shd(t, 3), 0);
         }},
        {"shading table of 255", 7, 0xD609, cat({{255}, std::vector<uint8_t>(255, 0xC0)}), cells(4), 256,
         [&](const TAP& t) { EXPECT_EQ(shd(t, 63), 6); }},
        {"vertical merge value 2", 7, 0xD62B, {2, 1, 2}, cells(3), 3,
         [](const TAP& t) { EXPECT_EQ(t.rgtc[1].fVertMerge + t.rgtc[1].fVertRestart, 0); }},
        {"vertical merge value 3", 7, 0xD62B, {2, 1, 3}, cells(3), 3,
         [](const TAP& t) {
             EXPECT_EQ(t.rgtc[1].fVertMerge, 1);
             EXPECT_EQ(t.rgtc[1].fVertRestart, 1);
         }},
        {"vertical merge value 1", 7, 0xD62B, {2, 0, 1}, cells(3), 3,
         [](const TAP& t) {
             EXPECT_EQ(t.rgtc[0].fVertMerge, 1);
             EXPECT_EQ(t.rgtc[0].fVertRestart, 0);
         }},
        {"vertical merge past the row", 7, 0xD62B, {2, 3, 3}, cells(3), 3,
         [](const TAP& t) { EXPECT_EQ(t.rgtc[3].fVertMerge, 0); }},
        {"vertical alignment", 7, 0xD62C, {3, 1, 255, 6}, cells(3), 4,
         [](const TAP& t) {
             EXPECT_EQ(t.rgtc[0].vertAlign, 0);
             EXPECT_EQ(t.rgtc[2].vertAlign, 2);
             EXPECT_EQ(t.rgtc[3].vertAlign, 0);
         }},
        {"Word 97 table borders", 7, 0xD605,
         cat({{24}, {8, 1, 0, 0}, {8, 3, 0, 0}, {8, 1, 0, 0}, {8, 1, 0, 0}, {8, 1, 0, 0}, {8, 7, 0, 0}}), cells(2),
         25,
         [](const TAP& t) {
             EXPECT_EQ(t.rgbrcTable[1].brcType, 3);
             EXPECT_EQ(t.rgbrcTable[5].brcType, 7);
         }},
        {"Word 6 table borders", 5, 0xD605, le16({0x08, 0x08, 0x08, 0x08, 0x08, 0x10}), cells(2), 12,
         [](const TAP& t) {
             EXPECT_EQ(t.rgbrcTable[0].brcType, 1);
             EXPECT_EQ(t.rgbrcTable[5].brcType, 2);
         }},
        {"Word 97 cell borders", 7, 0xD620, {7, 1, 3, 0x05, 8, 3, 0, 0}, cells(3), 8,
         [](const TAP& t) {
             EXPECT_EQ(t.rgtc[0].brcTop.brcType, 0);
             EXPECT_EQ(t.rgtc[1].brcTop.brcType, 3);
             EXPECT_EQ(t.rgtc[2].brcBottom.brcType, 3);
             EXPECT_EQ(t.rgtc[2].brcLeft.brcType, 0);
         }},
        {"Word 6 old cell borders", 5, 0xD626, cat({{0, 9, 0x02}, le16({0x0040})}), cells(2), 5,
         [](const TAP& t) {
             EXPECT_EQ(t.rgtc[1].brcLeft.brcType, 1);
             EXPECT_EQ(t.rgtc[2].brcLeft.brcType, 0);
         }},
    });
}

// sprmTTextFlow is reported (its meaning beyond the first byte is unknown)
// and still applied to the whole row.
TEST(TableSprms, TextFlowIsReportedAndApplied) {
    Reports rep;
    Records r;
    r.pap.ptap.itcMac = 2;
    // The first byte 0x05 sets both fVertical and fRotateFont in every cell below itcMac. Cell 2
    // is past the row and stays 0.
    EXPECT_EQ(applyOne(7, 0x7629, {0x05, 0, 0, 0}, r), 4u);
    EXPECT_EQ(r.pap.ptap.rgtc[1].fVertical, 1);
    EXPECT_EQ(r.pap.ptap.rgtc[1].fRotateFont, 1);
    EXPECT_EQ(r.pap.ptap.rgtc[2].fVertical, 0);
    EXPECT_EQ(rep.count("huh, show me this document"), 1);
}
