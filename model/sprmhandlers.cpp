// The paragraph, character and section sprms that need more than a store:
// style permutations, tab changes, frames, old numbering, revision marks,
// huge paragraph grpprls, symbols, size and position, the majority rules and
// outline numbering. Each handler reads only its operand's cursor, which the
// dispatcher has cut to the operand's exact length.
#include <algorithm>
#include <array>
#include <vector>

#include "model/chp.h"
#include "model/pap.h"
#include "model/records.h"
#include "model/sep.h"
#include "model/sprm.h"
#include "model/stylesheet.h"
#include "storage/error.h"

namespace {

// The paragraph's tab arrays hold 64 stops. The TabList buffers below hold 255 because a single
// count byte can announce up to 255 positions before anything clamps it.
constexpr int kMaxTabs = 64;

// A fixed-size record is read only when the operand holds all of it.
bool holds(const oz::ByteCursor& op, size_t need, const char* what) {
    // Nothing is read here, so when this returns false the caller leaves its record untouched.
    if (op.remaining() >= need) return true;
    ozWarning("%s: the operand holds %zu bytes, fewer than the %zu of its record; skipped\n", what, op.remaining(),
              need);
    return false;
}

// The permutation shared by the paragraph and character forms: after the
// count byte and two unused bytes, istdFirst, istdLast and (cch - 6) / 2 style
// indexes. Returns the new style index.
uint16_t permute(uint16_t istd, oz::ByteCursor& op) {
    // cch counts every byte after itself, and 6 of those are the two spare bytes plus the two
    // 16-bit bounds. For example, a cch of 10 leaves (10 - 6) / 2 = 2 style indexes.
    int cch = op.u8();
    op.u8();
    op.u8();
    uint16_t first = op.u16();
    uint16_t last = op.u16();
    int n = cch > 6 ? (cch - 6) / 2 : 0;
    // The announced count is cut to the whole 16-bit values actually left in the operand.
    size_t there = op.remaining() / 2;
    if (static_cast<size_t>(n) > there) {
        ozWarning("style permutation: %d styles announced, %zu there\n", n, there);
        n = static_cast<int>(there);
    }
    // A style index is mapped only when it lies strictly above first and no higher than last, and
    // only when its offset falls inside the list. For example, with first 2, last 5 and n 3, an
    // istd of 4 reads the value 2 * (4 - 2) = 4 bytes past the current position.
    if (first < istd && istd <= last && istd - first < n) {
        // The index is read through a separate two-byte cursor at the computed position.
        oz::ByteCursor at = op.window(op.pos() + 2 * static_cast<size_t>(istd - first), 2);
        return at.u16();
    }
    return istd;
}

// Holds n valid stops as parallel position and descriptor arrays. They are sized for the full
// range of a count byte, so no clamp is needed while reading.
struct TabList {
    int n = 0;
    std::array<int16_t, 255> pos{};
    std::array<TBD, 255> tbd{};
};

// Reads up to `declared` S16 values, as many as the operand holds.
int readPositions(oz::ByteCursor& op, int declared, std::array<int16_t, 255>& out) {
    // For example, a declared count of 5 with only 6 bytes left reads 3 positions.
    int n = std::min<int>(declared, static_cast<int>(op.remaining() / 2));
    for (int i = 0; i < n; ++i) out[i] = op.s16();
    return n;
}

// Deletes, then merges the added stops into the paragraph's table; at most
// 64 stops are kept.
void mergeTabs(PAP& pap, const TabList& kept, const TabList& added) {
    // Performs a two-way merge by position. When both lists have the same position, the added stop
    // replaces the kept one and both lists advance. The output is ascending only when both inputs
    // are. For example, kept 100 and 300 merged with added 200 and 300 gives 100, 200, and 300
    // with the added descriptor.
    int i = 0, j = 0, w = 0;
    int lost = 0;
    std::array<int16_t, kMaxTabs> pos{};
    std::array<TBD, kMaxTabs> tbd{};
    while (i < kept.n || j < added.n) {
        int16_t p;
        TBD t;
        if (j >= added.n || (i < kept.n && kept.pos[i] < added.pos[j])) {
            p = kept.pos[i];
            t = kept.tbd[i];
            ++i;
        } else if (i < kept.n && kept.pos[i] == added.pos[j]) {
            p = added.pos[j];
            t = added.tbd[j];
            ++i;
            ++j;
        } else {
            p = added.pos[j];
            t = added.tbd[j];
            ++j;
        }
        if (w < kMaxTabs) {
            pos[w] = p;
            tbd[w] = t;
            ++w;
        } else {
            // Stops past the 64th are still consumed from the lists, so lost counts exactly how
            // many were dropped.
            ++lost;
        }
    }
    if (lost) ozWarning("tab stops: %d beyond the 64 a paragraph holds are dropped\n", lost);
    // Array entries at index w and beyond keep their old contents, and itbdMac alone bounds what
    // later readers see.
    pap.itbdMac = static_cast<int16_t>(w);
    for (int k = 0; k < w; ++k) {
        pap.rgdxaTab[k] = pos[k];
        pap.rgtbd[k] = tbd[k];
    }
}

// The paragraph's current stops, its count clamped to the table's size.
TabList currentTabs(const PAP& pap) {
    TabList cur;
    int n = pap.itbdMac;
    // For example, a stored count of 70 becomes 64, and -3 becomes 0.
    if (n < 0 || n > kMaxTabs) {
        ozWarning("tab stops: a count of %d is outside 0..64\n", n);
        n = std::clamp(n, 0, kMaxTabs);
    }
    cur.n = n;
    for (int k = 0; k < n; ++k) {
        cur.pos[k] = pap.rgdxaTab[k];
        cur.tbd[k] = pap.rgtbd[k];
    }
    return cur;
}

// Reads a count byte, up to that many positions, then descriptors, one for each byte still
// remaining. A position whose descriptor the operand lacks gets a default TBD{}, so no position is
// dropped for want of a descriptor.
void readAdded(oz::ByteCursor& op, TabList& added) {
    int declared = op.u8();
    added.n = readPositions(op, declared, added.pos);
    int tbds = std::min<int>(added.n, static_cast<int>(op.remaining()));
    for (int k = 0; k < added.n; ++k) {
        if (k < tbds) ozGetTBD_internal(added.tbd[k], op);
        else added.tbd[k] = TBD{};
    }
    if (added.n < declared || tbds < added.n) ozWarning("tab stops: the operand ends inside the added stops\n");
}

void unsupported(const char* first) {
    ozError(("%s", first));
    ozError(("ozrune-devel@lists.ozrune.org with this document, as i haven't been able to "));
    ozError(("get any examples of it so as to figure out how to handle it\n"));
}

// Reads a revision mark's flag, author index and date after the count byte.
template <class Rec>
void readPropRMark(Rec& r, oz::ByteCursor& op, const char* what) {
    // The leading count byte is skipped. The 7 bytes then required are the one-byte flag, the
    // two-byte author index, and the four bytes left for the date.
    op.u8();
    if (!holds(op, 7, what)) return;
    r.fPropRMark = op.u8();
    r.ibstPropRMark = static_cast<decltype(r.ibstPropRMark)>(op.u16());
    ozGetDTTMFromBucket(r.dttmPropRMark, op);
}

// Builds a reference CHP from the defaults, with ftc set to 4, and applies the operand's grpprl to
// it. ver 7 selects the newer reader. Each listed property of chp that equals the reference is
// then reset to its value in the style named by chp.istd. The fifty form leaves outline, shadow
// and both language fields alone.
void majority(int ver, CHP& chp, const STSH* stsh, oz::ByteCursor& op, bool fifty) {
    CHP ref;
    ozInitCHP(&ref);
    ref.ftc = 4;
    size_t n = op.u8();
    // take may return fewer bytes than the count byte announced, and the shorter grpprl is applied
    // as it is.
    auto grpprl = op.take(n);
    if (grpprl.size() < n) ozWarning("sprmCMajority: the grpprl is cut to %zu of %zu bytes\n", grpprl.size(), n);
    if (ver == 7)
        ozAddCHPXFromBucket(&ref, grpprl, stsh);
    else
        ozAddCHPXFromBucket6(&ref, grpprl, stsh);
    CHP style;
    ozInitCHPFromIstd(&style, chp.istd, stsh);
#define MAJ(f) \
    if (chp.f == ref.f) chp.f = style.f
    MAJ(fBold);
    MAJ(fItalic);
    MAJ(fStrike);
    MAJ(fSmallCaps);
    MAJ(fCaps);
    MAJ(ftc);
    MAJ(hps);
    MAJ(hpsPos);
    MAJ(kul);
    MAJ(ico);
    MAJ(fVanish);
    MAJ(dxaSpace);
    if (!fifty) {
        MAJ(fOutline);
        MAJ(fShadow);
        MAJ(lidDefault);
        MAJ(lidFE);
    }
#undef MAJ
}

}  // namespace

// ---- Paragraph ------------------------------------------------------------

void ozApplysprmPIstdPermute(PAP* pap, oz::ByteCursor& op) { pap->istd = permute(pap->istd, op); }

void ozApplysprmPIncLvl(PAP* pap, oz::ByteCursor& op) {
    uint8_t v = op.u8();
    // Only styles 1 through 9 shift. v is added as a signed byte to istd and as a raw byte to lvl,
    // and both wrap the same way. For example, istd 3 and lvl 3 with v 0xFF both become 2.
    if (pap->istd >= 1 && pap->istd <= 9) {
        pap->istd = static_cast<uint16_t>(pap->istd + static_cast<int8_t>(v));
        pap->lvl = static_cast<uint8_t>(pap->lvl + v);
    }
}

void ozApplysprmPChgTabsPapx(PAP* pap, oz::ByteCursor& op) {
    // The count goes unused because the cursor is already cut to the operand's exact length.
    op.u8();  // cch
    TabList del;
    int declared = op.u8();
    del.n = readPositions(op, declared, del.pos);
    TabList added;
    readAdded(op, added);
    TabList old = currentTabs(*pap);
    TabList kept;
    // Deletion matches exact positions only, and the surviving stops keep their original order.
    for (int k = 0; k < old.n; ++k) {
        bool gone = false;
        for (int d = 0; d < del.n && !gone; ++d) gone = old.pos[k] == del.pos[d];
        if (!gone) {
            kept.pos[kept.n] = old.pos[k];
            kept.tbd[kept.n] = old.tbd[k];
            ++kept.n;
        }
    }
    mergeTabs(*pap, kept, added);
}

// Deletion positions are followed by one tolerance for each deletion. A stop is removed when it
// lies within a deletion's position plus or minus that tolerance; for example, 720 with tolerance
// 10 removes stops at 710 through 730. A missing tolerance counts as 0.
int ozApplysprmPChgTabs(PAP* pap, oz::ByteCursor& op) {
    int cch = op.u8();
    TabList del;
    std::array<int16_t, 255> close{};
    int declared = op.u8();
    del.n = readPositions(op, declared, del.pos);
    int nclose = readPositions(op, del.n, close);
    TabList added;
    readAdded(op, added);
    // A count byte of 225 is replaced by a length computed from the lists: 4 bytes per announced
    // deletion, 3 per added stop, and 2 for the two count bytes. For example, 2 deletions and 1
    // addition give 13.
    if (cch == 225) cch = 4 * declared + 3 * added.n + 2;
    // With no paragraph, the operand is only measured and its length is returned.
    if (!pap) return cch;
    TabList old = currentTabs(*pap);
    TabList kept;
    for (int k = 0; k < old.n; ++k) {
        bool gone = false;
        for (int d = 0; d < del.n && !gone; ++d) {
            int tol = d < nclose ? close[d] : 0;
            int t = old.pos[k];
            gone = del.pos[d] - tol <= t && t <= del.pos[d] + tol;
        }
        if (!gone) {
            kept.pos[kept.n] = old.pos[k];
            kept.tbd[kept.n] = old.tbd[k];
            ++kept.n;
        }
    }
    mergeTabs(*pap, kept, added);
    return cch;
}

void ozApplysprmPPc(PAP* pap, oz::ByteCursor& op) {
    uint8_t b = op.u8();
    // Bits 4 and 5 hold the vertical value and bits 6 and 7 the horizontal one, and a value of 3
    // leaves the field unchanged. For example, 0x70 keeps pcVert and sets pcHorz to 1.
    uint8_t v = (b >> 4) & 3, h = (b >> 6) & 3;
    if (v != 3) pap->pcVert = v;
    if (h != 3) pap->pcHorz = h;
}

void ozApplysprmPFrameTextFlow(PAP* pap, oz::ByteCursor& op) {
    uint16_t w = op.u16();
    // Only the three low bits of the word are used.
    pap->fVertical = w & 1;
    pap->fBackward = (w >> 1) & 1;
    pap->fRotateFont = (w >> 2) & 1;
}

void ozApplysprmPAnld(int ver, PAP* pap, oz::ByteCursor& op) {
    // The count byte is skipped, and the record, whose size depends on the version, is read only
    // when the operand holds all of it.
    op.u8();
    if (holds(op, oz::anldSize(ver), "sprmPAnld")) ozGetANLD_FromBucket(ver, pap->anld, op);
}

void ozApplysprmPPropRMark(PAP* pap, oz::ByteCursor& op) { readPropRMark(*pap, op, "sprmPPropRMark"); }

void ozApplysprmPNumRM(PAP* pap, oz::ByteCursor& op) {
    op.u8();
    if (holds(op, cbNUMRM, "sprmPNumRM")) ozGetNUMRMFromBucket(pap->numrm, op);
}

void ozApplysprmPHugePapx(PAP* pap, oz::ByteCursor& op, ozStream* data, const STSH* stsh, int depth) {
    uint32_t offset = op.u32();
    // A huge grpprl is applied with depth + 1, so this refusal stops the nesting after one level.
    if (depth > 0) {
        ozWarning("sprmPHugePapx inside a huge paragraph grpprl is not followed\n");
        return;
    }
    if (!data) {
        ozError(("No data stream!!\n"));
        return;
    }
    uint64_t size = oz::streamSize(data);
    // The two-byte length word must lie inside the stream before the seek.
    if (!oz::fits(offset, 2, size) || ozStream_goto(data, offset) != 0) {
        ozError(("Couldn't seek data stream!!\n"));
        return;
    }
    uint16_t len = read_16ubit(data);
    if (len == 0) {
        ozWarning("sprmPHugePapx len is 0, seems unlikely\n");
        return;
    }
    // The read is cut to the bytes after the length word. For example, a length of 100 with 40
    // bytes left reads 40.
    uint64_t avail = size - offset - 2;
    size_t n = static_cast<size_t>(std::min<uint64_t>(len, avail));
    if (n < len) ozWarning("sprmPHugePapx: %u bytes announced, %zu in the data stream\n", len, n);
    std::vector<uint8_t> grpprl(n);
    // A short read shrinks the buffer to the bytes actually read, so no unread bytes are parsed as
    // sprms.
    n = n ? ozStream_read(grpprl.data(), 1, n, data) : 0;
    grpprl.resize(n);
    oz::forEachSprm(7, grpprl, [&](uint16_t code, oz::ByteCursor& operand) {
        // The sprms are parsed as version 7 and get no character or section record, only the
        // paragraph.
        oz::applySprm(7, code, pap, nullptr, nullptr, stsh, operand, data, depth + 1);
    });
}

// ---- Character ------------------------------------------------------------

void ozApplysprmCChs(CHP* chp, oz::ByteCursor& op) {
    // Only the low bit of the first byte is kept, and the 16-bit value after it is skipped.
    chp->fChsDiff = op.u8() & 1;
    op.u16();
}

void ozApplysprmCSymbol(int ver, CHP* chp, oz::ByteCursor& op) {
    // The version 7 operand is a font and a 16-bit character. The older form adds a leading count
    // byte and an 8-bit character placed in the 0xF000 range, so 0x41 becomes 0xF041.
    if (ver == 7) {
        chp->ftcSym = op.s16();
        chp->xchSym = op.u16();
    } else {
        op.u8();
        chp->ftcSym = op.s16();
        chp->xchSym = static_cast<uint16_t>(op.u8() | 0xF000);
    }
    chp->fSpec = 1;
}

void ozApplysprmCIstdPermute(CHP* chp, oz::ByteCursor& op) { chp->istd = permute(chp->istd, op); }

void ozApplysprmCDefault(CHP* chp, oz::ByteCursor& op) {
    // The count byte is skipped, and then the toggles, kul and ico are all cleared.
    op.u8();
    chp->fBold = chp->fItalic = chp->fOutline = chp->fStrike = 0;
    chp->fShadow = chp->fSmallCaps = chp->fCaps = chp->fVanish = 0;
    chp->kul = 0;
    chp->ico = 0;
}

void ozApplysprmCPlain(CHP* chp, const STSH* stsh) {
    // fSpec survives the reset to the style's properties, so a special character stays special.
    uint8_t spec = chp->fSpec;
    ozInitCHPFromIstd(chp, chp->istd, stsh);
    chp->fSpec = spec;
}

void ozApplysprmCSizePos(CHP* chp, oz::ByteCursor& op) {
    uint8_t size = op.u8();
    op.u8();
    uint8_t pos = op.u8();
    // A size of 0 leaves hps alone, and a position byte of 0x80 leaves hpsPos alone.
    if (size) chp->hps = size;
    if (pos != 0x80) chp->hpsPos = pos & 1;
    unsupported("This document has an unsupported sprm (sprmCSizePos), please mail ");
}

void ozApplysprmCHpsInc(CHP*, oz::ByteCursor& op) {
    op.u8();
    unsupported("This document has an unsupported sprm (sprmCHpsInc), please mail");
}

void ozApplysprmCHpsPosAdj(CHP* chp, oz::ByteCursor& op) {
    // The report goes out before the operand byte is read.
    unsupported("This document has an partially unsupported sprm (sprmCHpsPosAdj), please mail ");
    chp->hpsPos = op.u8() & 1;
}

void ozApplysprmCMajority(int ver, CHP* chp, const STSH* stsh, oz::ByteCursor& op) {
    majority(ver, *chp, stsh, op, false);
}

void ozApplysprmCMajority50(int ver, CHP* chp, const STSH* stsh, oz::ByteCursor& op) {
    majority(ver, *chp, stsh, op, true);
}

void ozApplysprmCHpsInc1(CHP* chp, oz::ByteCursor& op) {
    // After the skipped count byte, a signed 16-bit step is added and the sum is clamped to
    // 8..32766. For example, 10 plus -6 gives 8.
    op.u8();
    int v = static_cast<int>(chp->hps) + op.s16();
    chp->hps = static_cast<uint16_t>(std::clamp(v, 8, 32766));
}

void ozApplysprmCPropRMark(CHP* chp, oz::ByteCursor& op) { readPropRMark(*chp, op, "sprmCPropRMark"); }

void ozApplysprmCDispFldRMark(CHP* chp, oz::ByteCursor& op) {
    op.u8();
    // The whole 39-byte record is checked before any field is written, so a short operand changes
    // nothing.
    if (!holds(op, 39, "sprmCDispFldRMark")) return;
    chp->fDispFldRMark = op.u8();
    chp->ibstDispFldRMark = static_cast<int16_t>(op.u16());
    ozGetDTTMFromBucket(chp->dttmDispFldRMark, op);
    for (auto& c : chp->xstDispFldRMark) c = op.u16();
}

// ---- Section --------------------------------------------------------------

void ozApplysprmSOlstAnm(int ver, SEP* sep, oz::ByteCursor& op) {
    uint8_t n = op.u8();
    if (!holds(op, cbOLST, "sprmSOlstAnm")) return;
    ozGetOLSTFromBucket(ver, sep->olstAnm, op);
    // The count byte is compared only after the record is read, and a mismatch is reported while
    // the record is kept.
    if (n != cbOLST) ozError(("OLST len is different from expected\n"));
}

void ozApplysprmSPropRMark(SEP* sep, oz::ByteCursor& op) { readPropRMark(*sep, op, "sprmSPropRMark"); }
