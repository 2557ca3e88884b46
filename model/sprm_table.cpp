/*
 * Applies table-row sprms to a TAP, the row record whose boundaries rgdxaCenter[0..itcMac] edge
 * the cells rgtc[0..itcMac-1], so that cell i lies between boundaries i and i+1. applyTableRowSprm
 * routes each table code to one handler, and every handler reads only from a cursor over that
 * sprm's operand. Cell ranges from the operand pass through readRange, and cell counts through
 * rowCells, so an index never goes past the row's cells or past itcMax. Handlers that add, remove
 * or resize cells keep boundaries and cells in step and write the new count back to itcMac.
 */
#include "model/sprm_table.h"

#include <algorithm>

#include "model/sprm.h"
#include "storage/error.h"

namespace {

// A cell range of the operand, cut at the row: [first, lim) with
// 0 <= first <= lim <= the row's cells.
struct Range {
    int first = 0;
    int lim = 0;
};

// Reads the first and lim bytes, then cuts lim to the row and first to lim, so an out-of-row range
// comes out empty. For example, with 4 cells, bytes 2 and 9 give {2, 4}, and bytes 6 and 9 give
// {4, 4}.
Range readRange(const TAP& tap, oz::ByteCursor& op) {
    int first = op.u8();
    int lim = op.u8();
    int cells = oz::rowCells(tap);
    lim = std::min(lim, cells);
    first = std::min(first, lim);
    return {first, lim};
}

// The cell count byte of sprmTDefTable and sprmTDefTable10, clamped to the row.
int readCellCount(TAP& tap, oz::ByteCursor& op, const char* what) {
    // The declared count is returned unclamped so that callers step over every boundary the
    // operand holds and size the cell records by it. Only the stored itcMac is cut to itcMax.
    int declared = op.u8();
    if (declared > itcMax)
        ozWarning("%s: %d cells announced, a row holds %d; the first %d are kept\n", what, declared, itcMax, itcMax);
    tap.itcMac = static_cast<int16_t>(std::min(declared, itcMax));
    return declared;
}

// The declared boundaries, as far as the operand holds them; those beyond the
// row's 65 are passed over, so that the cell records after them are found.
void readBoundaries(TAP& tap, oz::ByteCursor& op, int declared) {
    // A row of n cells has n + 1 boundaries. When fewer than two bytes are left, the rest of the
    // operand is consumed, so the callers find no room for cell records and leave the cells as
    // they were.
    for (int i = 0; i <= declared; ++i) {
        if (op.remaining() < 2) {
            op.skip(op.remaining());
            return;
        }
        int16_t v = op.s16();
        if (i <= itcMax) tap.rgdxaCenter[i] = v;
    }
}

// ver is passed through so the border is read in that version's form.
void readBorder(int ver, BRC& b, oz::ByteCursor& op) { ozGetBRCFromBucket(ver, b, op); }

// Flag bits 0 to 3 pick top, left, bottom and right. Flags 5, for example, set the top and bottom
// of every cell in the range.
void setBorders(TAP& tap, Range r, uint8_t flags, const BRC& b) {
    for (int i = r.first; i < r.lim; ++i) {
        TC& tc = tap.rgtc[i];
        if (flags & 1) tc.brcTop = b;
        if (flags & 2) tc.brcLeft = b;
        if (flags & 4) tc.brcBottom = b;
        if (flags & 8) tc.brcRight = b;
    }
}

}  // namespace

// Clamping means a negative or oversized itcMac never indexes past the arrays.
int oz::rowCells(const TAP& tap) { return std::clamp<int>(tap.itcMac, 0, itcMax); }

// The text's left edge is rgdxaCenter[0] + dxaGapHalf, and every boundary shifts by its distance
// to the operand. With a boundary of -108, a gap of 108 and an operand of 500, all boundaries move
// by 500. The sums wrap in 16 bits.
void ozApplysprmTDxaLeft(TAP* tap, oz::ByteCursor& op) {
    int16_t left = op.s16();
    auto delta = static_cast<int16_t>(left - static_cast<int16_t>(tap->rgdxaCenter[0] + tap->dxaGapHalf));
    int cells = oz::rowCells(*tap);
    for (int i = 0; i <= cells; ++i) tap->rgdxaCenter[i] = static_cast<int16_t>(tap->rgdxaCenter[i] + delta);
}

// Only boundary 0 moves, by the old gap minus the new, so the text's left edge stays put. With a
// boundary of -108, an old gap of 108 and a new gap of 200, boundary 0 becomes -200, and -200 +
// 200 equals -108 + 108.
void ozApplysprmTDxaGapHalf(TAP* tap, oz::ByteCursor& op) {
    int16_t gap = op.s16();
    auto change = static_cast<int16_t>(static_cast<int16_t>(tap->dxaGapHalf) - gap);
    tap->rgdxaCenter[0] = static_cast<int16_t>(tap->rgdxaCenter[0] + change);
    tap->dxaGapHalf = gap;
}

// The operand fills every entry of rgbrcTable in order; Word 97 operands start with a count byte.
void ozApplysprmTTableBorders(int ver, TAP* tap, oz::ByteCursor& op) {
    if (ver == 7) op.u8();  // count byte
    for (BRC& b : tap->rgbrcTable) readBorder(ver, b, op);
}

void ozApplysprmTDefTable(TAP* tap, oz::ByteCursor& op) {
    op.u16();  // cb: the dispatcher has already cut the operand at its end
    int declared = readCellCount(*tap, op, "sprmTDefTable");
    readBoundaries(*tap, op, declared);
    if (declared == 0) return;
    // The cell records take what is left: the Word 97 form when there is
    // room for it, else the Word 6 form; too little room for either leaves
    // the cells as they were.
    size_t rest = op.remaining();
    // The Word 97 cell form needs 20 bytes per declared cell and the Word 6 form 10. With 3 cells,
    // 60 bytes give form 7, 45 bytes give form 5, and 25 bytes leave the cells unchanged.
    if (rest < 10u * static_cast<size_t>(declared)) return;
    int form = rest >= 20u * static_cast<size_t>(declared) ? 7 : 5;
    int cells = oz::rowCells(*tap);
    // Only the row's cells are read, so records for any cells past itcMax stay unread.
    for (int i = 0; i < cells; ++i) ozGetTCFromBucket(form, tap->rgtc[i], op);
}

void ozApplysprmTDefTable10(TAP* tap, oz::ByteCursor& op) {
    op.u16();  // not the operand's length
    int declared = readCellCount(*tap, op, "sprmTDefTable10");
    readBoundaries(*tap, op, declared);
    int cells = oz::rowCells(*tap);
    // The cells always use the Word 6 form, and reading stops before a record that does not fit
    // whole, leaving the later cells as they were.
    for (int i = 0; i < cells && op.remaining() >= oz::tcSize(5); ++i) ozGetTCFromBucket(5, tap->rgtc[i], op);
}

void oz2ApplysprmTDefTableShd(TAP* tap, oz::ByteCursor& op) {
    // The count byte holds a byte length at two bytes per shading, so 10 gives 5 shadings.
    int count = op.u8() / 2;
    if (count > itcMax)
        ozWarning("sprmTDefTableShd: %d shadings announced, a row holds %d; the first %d are kept\n", count, itcMax,
                  itcMax);
    for (int i = 0; i < std::min(count, itcMax) && op.remaining() >= 2; ++i) ozGetSHDFromBucket(tap->rgshd[i], op);
}

// The operand is an optional count byte, then first, lim, a flags byte and the border.
void ozApplysprmTSetBrc(int ver, TAP* tap, oz::ByteCursor& op) {
    if (ver == 7) op.u8();  // count byte
    Range r = readRange(*tap, op);
    uint8_t flags = op.u8();
    BRC b;
    readBorder(ver, b, op);
    setBorders(*tap, r, flags, b);
}

// The same layout as sprmTSetBrc, but the border comes in the BRC10 form and is converted before
// it is set.
void ozApplysprmTSetBrc10(int ver, TAP* tap, oz::ByteCursor& op) {
    if (ver == 7) op.u8();  // count byte
    Range r = readRange(*tap, op);
    uint8_t flags = op.u8();
    BRC10 old;
    ozGetBRC10FromBucket(old, op);
    BRC b;
    ozConvertBRC10ToBRC(b, old);
    setBorders(*tap, r, flags, b);
}

// The operand is at, count and width. For example, boundaries [0, 100, 200] with at 1, count 1 and
// width 50 shift to [0, 100, 150, 250], with a default cell 1 and the old cell 1 moved to index 2.
void ozApplysprmTInsert(TAP* tap, oz::ByteCursor& op) {
    int at = op.u8();
    int count = op.u8();
    int16_t width = op.s16();
    int cells = oz::rowCells(*tap);
    // Inserting past the row's end: default cells of the new width fill the
    // gap first, so every cell up to the insertion point has its boundaries.
    for (; cells < std::min(at, itcMax); ++cells) {
        tap->rgtc[cells] = TC{};
        tap->rgdxaCenter[cells + 1] = static_cast<int16_t>(tap->rgdxaCenter[cells] + width);
    }
    // at can still exceed cells only when the gap fill stopped at itcMax, and then nothing is
    // inserted. Otherwise count is cut to the room left.
    if (at > cells || cells + count > itcMax) {
        int room = at > cells ? 0 : itcMax - cells;
        ozWarning("sprmTInsert: %d cells at %d do not fit in a row of %d cells; %d inserted\n", count, at, itcMax,
                  room);
        count = std::min(count, room);
    }
    if (at <= cells && count > 0) {
        auto grow = static_cast<int16_t>(count * width);
        for (int i = cells; i >= at; --i)
            tap->rgdxaCenter[i + count] = static_cast<int16_t>(tap->rgdxaCenter[i] + grow);
        for (int i = cells - 1; i >= at; --i) tap->rgtc[i + count] = tap->rgtc[i];
        for (int i = at; i < at + count; ++i) {
            tap->rgtc[i] = TC{};
            tap->rgdxaCenter[i + 1] = static_cast<int16_t>(tap->rgdxaCenter[i] + width);
        }
        cells += count;
    }
    // The count is written back even when nothing was inserted, because gap-fill cells still
    // count.
    tap->itcMac = static_cast<int16_t>(cells);
}

void ozApplysprmTDelete(TAP* tap, oz::ByteCursor& op) {
    // This operand has no count byte. Deleting {1, 2} from [0, 100, 200, 300] leaves [0, 200, 300]
    // and 2 cells.
    Range r = readRange(*tap, op);
    int cells = oz::rowCells(*tap);
    int shift = r.lim - r.first;
    if (shift == 0) return;
    // The boundaries that stay keep their places: the cell before the
    // deleted ones widens over them.
    for (int i = r.lim; i <= cells; ++i) tap->rgdxaCenter[i - shift] = tap->rgdxaCenter[i];
    for (int i = r.lim; i < cells; ++i) tap->rgtc[i - shift] = tap->rgtc[i];
    tap->itcMac = static_cast<int16_t>(cells - shift);
}

// Each cell in the range gets the given width. Range {0, 2} with width 150 turns [0, 100, 200,
// 300] into [0, 150, 300, 400].
void ozApplysprmTDxaCol(TAP* tap, oz::ByteCursor& op) {
    Range r = readRange(*tap, op);
    int16_t width = op.s16();
    if (r.first == r.lim) return;
    int16_t oldEnd = tap->rgdxaCenter[r.lim];
    for (int i = r.first; i < r.lim; ++i)
        tap->rgdxaCenter[i + 1] = static_cast<int16_t>(tap->rgdxaCenter[i] + width);
    // The cells after the range keep their widths: their boundaries move by
    // the range's total change.
    auto moved = static_cast<int16_t>(tap->rgdxaCenter[r.lim] - oldEnd);
    int cells = oz::rowCells(*tap);
    for (int i = r.lim + 1; i <= cells; ++i) tap->rgdxaCenter[i] = static_cast<int16_t>(tap->rgdxaCenter[i] + moved);
}

// The first cell of the range is marked fFirstMerged and the cells after it fMerged; an empty
// range changes nothing.
void ozApplysprmTMerge(TAP* tap, oz::ByteCursor& op) {
    Range r = readRange(*tap, op);
    if (r.first == r.lim) return;
    tap->rgtc[r.first].fFirstMerged = 1;
    for (int i = r.first + 1; i < r.lim; ++i) tap->rgtc[i].fMerged = 1;
}

void ozApplysprmTSplit(TAP* tap, oz::ByteCursor& op) {
    Range r = readRange(*tap, op);
    for (int i = r.first; i < r.lim; ++i) {
        tap->rgtc[i].fFirstMerged = 0;
        tap->rgtc[i].fMerged = 0;
    }
}

namespace {
// oddOnly tests the cell's index in the row, not its place in the range, so range {0, 4} shades
// cells 1 and 3.
void setShading(TAP* tap, oz::ByteCursor& op, bool oddOnly) {
    Range r = readRange(*tap, op);
    SHD shd;
    ozGetSHDFromBucket(shd, op);
    for (int i = r.first; i < r.lim; ++i)
        if (!oddOnly || i % 2 == 1) tap->rgshd[i] = shd;
}
}  // namespace

void ozApplysprmTSetShd(TAP* tap, oz::ByteCursor& op) { setShading(tap, op, false); }
void ozApplysprmTSetShdOdd(TAP* tap, oz::ByteCursor& op) { setShading(tap, op, true); }

// Bits 0, 1 and 2 set fVertical, fBackward and fRotateFont on every cell of the row, since this
// operand carries no range.
void ozApplysprmTTextFlow(TAP* tap, oz::ByteCursor& op) {
    uint8_t flags = op.u8();
    int cells = oz::rowCells(*tap);
    for (int i = 0; i < cells; ++i) {
        tap->rgtc[i].fVertical = flags & 1;
        tap->rgtc[i].fBackward = (flags >> 1) & 1;
        tap->rgtc[i].fRotateFont = (flags >> 2) & 1;
    }
}

// An index beyond the row is ignored. Value 1 sets fVertMerge alone and 3 sets both flags, while 2
// and any other value leave the cell as it was.
void ozApplysprmTVertMerge(TAP* tap, oz::ByteCursor& op) {
    op.u8();  // count byte
    int itc = op.u8();
    uint8_t value = op.u8();
    if (itc >= oz::rowCells(*tap)) return;
    TC& tc = tap->rgtc[itc];
    switch (value) {
        case 0: tc.fVertMerge = 0; tc.fVertRestart = 0; break;
        case 1: tc.fVertMerge = 1; tc.fVertRestart = 0; break;
        case 3: tc.fVertMerge = 1; tc.fVertRestart = 1; break;
        default: break;
    }
}

void ozApplysprmTVertAlign(TAP* tap, oz::ByteCursor& op) {
    op.u8();  // count byte
    Range r = readRange(*tap, op);
    // Only the low two bits are kept, so 0x06 stores 2.
    uint8_t value = op.u8() & 3;
    for (int i = r.first; i < r.lim; ++i) tap->rgtc[i].vertAlign = value;
}

// Returns false, with the cursor untouched, for any code that is not handled here.
bool oz::applyTableRowSprm(int ver, uint16_t code, TAP& tap, ByteCursor& op) {
    switch (code) {
        case sprmTDxaLeft: ozApplysprmTDxaLeft(&tap, op); return true;
        case sprmTDxaGapHalf: ozApplysprmTDxaGapHalf(&tap, op); return true;
        case sprmTTableBorders: ozApplysprmTTableBorders(ver, &tap, op); return true;
        case sprmTDefTable10: ozApplysprmTDefTable10(&tap, op); return true;
        case sprmTDefTable: ozApplysprmTDefTable(&tap, op); return true;
        case sprmTDefTableShd: oz2ApplysprmTDefTableShd(&tap, op); return true;
        case sprmTSetBrc: ozApplysprmTSetBrc(ver, &tap, op); return true;
        case sprmTInsert: ozApplysprmTInsert(&tap, op); return true;
        case sprmTDelete: ozApplysprmTDelete(&tap, op); return true;
        case sprmTDxaCol: ozApplysprmTDxaCol(&tap, op); return true;
        case sprmTMerge: ozApplysprmTMerge(&tap, op); return true;
        case sprmTSplit: ozApplysprmTSplit(&tap, op); return true;
        case sprmTSetBrc10: ozApplysprmTSetBrc10(ver, &tap, op); return true;
        case sprmTSetShd: ozApplysprmTSetShd(&tap, op); return true;
        case sprmTSetShdOdd: ozApplysprmTSetShdOdd(&tap, op); return true;
        case sprmTTextFlow: ozApplysprmTTextFlow(&tap, op); return true;
        case sprmTVertMerge: ozApplysprmTVertMerge(&tap, op); return true;
        case sprmTVertAlign: ozApplysprmTVertAlign(&tap, op); return true;
        default: return false;
    }
}
