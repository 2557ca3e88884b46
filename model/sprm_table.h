// The table sprms that build a row's TAP: cell boundaries, cell records,
// borders, shading, merges. Each handler gets a cursor over exactly its
// operand (the dispatcher has cut it and moved the grpprl past it), reads
// nothing beyond it and writes nothing outside the TAP's arrays.
//
// Cell counts and cell indexes come from the document as bytes (up to 255)
// while a row holds at most 64 cells: counts are clamped to 0..64 when read
// and when used, and every cell range is cut at the row's cell count.
#pragma once

#include <cstdint>

#include "model/records.h"
#include "storage/bytecursor.h"

namespace oz {
// The row's cell count as the arrays allow it: itcMac clamped to 0..64.
int rowCells(const TAP& tap);
}  // namespace oz

void ozApplysprmTDxaLeft(TAP* tap, oz::ByteCursor& op);
void ozApplysprmTDxaGapHalf(TAP* tap, oz::ByteCursor& op);
void ozApplysprmTTableBorders(int ver, TAP* tap, oz::ByteCursor& op);
void ozApplysprmTDefTable(TAP* tap, oz::ByteCursor& op);
void ozApplysprmTDefTable10(TAP* tap, oz::ByteCursor& op);
void oz2ApplysprmTDefTableShd(TAP* tap, oz::ByteCursor& op);
void ozApplysprmTSetBrc(int ver, TAP* tap, oz::ByteCursor& op);
void ozApplysprmTSetBrc10(int ver, TAP* tap, oz::ByteCursor& op);
void ozApplysprmTInsert(TAP* tap, oz::ByteCursor& op);
void ozApplysprmTDelete(TAP* tap, oz::ByteCursor& op);
void ozApplysprmTDxaCol(TAP* tap, oz::ByteCursor& op);
void ozApplysprmTMerge(TAP* tap, oz::ByteCursor& op);
void ozApplysprmTSplit(TAP* tap, oz::ByteCursor& op);
void ozApplysprmTSetShd(TAP* tap, oz::ByteCursor& op);
void ozApplysprmTSetShdOdd(TAP* tap, oz::ByteCursor& op);
void ozApplysprmTTextFlow(TAP* tap, oz::ByteCursor& op);
void ozApplysprmTVertMerge(TAP* tap, oz::ByteCursor& op);
void ozApplysprmTVertAlign(TAP* tap, oz::ByteCursor& op);

namespace oz {
// Applies the table sprm `code` that has a handler of its own; false when
// `code` is not one of them.
bool applyTableRowSprm(int ver, uint16_t code, TAP& tap, ByteCursor& op);
}  // namespace oz
