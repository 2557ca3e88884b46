#include "model/chp.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "model/bintree.h"
#include "model/fkp.h"
#include "model/sprm.h"
#include "model/stylesheet.h"
#include "storage/bytecursor.h"
#include "storage/error.h"

namespace {

// A character grpprl. Word 97 grpprls and merged style grpprls have two-byte
// codes, Word 6 exceptions one-byte codes mapped to Word 97 codes;
// `operandVersion` selects the operand forms.
void applyCharacterGrpprl(oz::SprmCodeWidth width, int operandVersion, CHP* chp, std::span<const uint8_t> grpprl,
                          const STSH* stsh) {
    oz::forEachSprm(operandVersion, width, grpprl, [&](uint16_t code, oz::ByteCursor& operand) {
        ozApplySprmFromBucket(operandVersion, code, nullptr, chp, nullptr, stsh, operand, nullptr);
    });
}

void putCode(std::vector<uint8_t>& out, uint16_t code) {
    out.push_back(static_cast<uint8_t>(code & 0xFF));
    out.push_back(static_cast<uint8_t>(code >> 8));
}

// One whole sprm of a grpprl: its code and its bytes, code included.
struct SprmSpan {
    uint16_t code = 0;
    std::span<const uint8_t> bytes;
};

// The next whole sprm of a two-byte-code grpprl; false at its end (the
// grpprl iterator's end rule).
bool nextSprm(oz::ByteCursor& cur, std::span<const uint8_t> grpprl, int version, SprmSpan& s) {
    size_t start = cur.pos();
    uint16_t code = 0;
    oz::ByteCursor operand;
    if (!oz::takeSprm(version, oz::SprmCodeWidth::Two, cur, code, operand)) return false;
    s = {code, grpprl.subspan(start, cur.pos() - start)};
    return true;
}

// The whole sprms of a grpprl ordered by code, one per code (the later of
// two with the same code wins).
std::vector<SprmSpan> sprmsInCodeOrder(std::span<const uint8_t> grpprl, int version) {
    std::vector<SprmSpan> list;
    oz::ByteCursor cur(grpprl);
    for (SprmSpan s; nextSprm(cur, grpprl, version, s);) list.push_back(s);
    std::stable_sort(list.begin(), list.end(), [](const SprmSpan& a, const SprmSpan& b) { return a.code < b.code; });
    std::vector<SprmSpan> unique;
    unique.reserve(list.size());
    for (size_t k = 0; k < list.size(); ++k)
        if (k + 1 == list.size() || list[k + 1].code != list[k].code) unique.push_back(list[k]);
    return unique;
}

// Merges the base's sprms, which `nextBase` hands out, with the style's own
// (both in code order): the style's sprm replaces the base's one of the same
// code. False, leaving `merged` incomplete, when the base turns out not to
// be in strict code order. Counts the sprms met in `found`.
template <class NextBase>
bool mergeInCodeOrder(NextBase nextBase, const std::vector<SprmSpan>& own, std::vector<uint8_t>& merged,
                      size_t& found) {
    // Sprms that lie next to each other in their grpprl are copied as one
    // piece: a long base goes across in a few copies, not one per sprm.
    const uint8_t* pending = nullptr;
    size_t pendingSize = 0;
    auto flush = [&]() {
        if (pendingSize) merged.insert(merged.end(), pending, pending + pendingSize);
        pendingSize = 0;
    };
    auto put = [&](const SprmSpan& s) {
        if (pendingSize && pending + pendingSize == s.bytes.data()) {
            pendingSize += s.bytes.size();
            return;
        }
        flush();
        pending = s.bytes.data();
        pendingSize = s.bytes.size();
    };
    found = own.size();
    size_t j = 0;
    long prev = -1;
    for (SprmSpan s; nextBase(s);) {
        if (s.code <= prev) {
            flush();
            return false;
        }
        prev = s.code;
        ++found;
        while (j < own.size() && own[j].code < s.code) put(own[j++]);
        if (j < own.size() && own[j].code == s.code) continue;
        put(s);
    }
    while (j < own.size()) put(own[j++]);
    flush();
    return true;
}

uint16_t codeAt(const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

}  // namespace

void ozInitCHP(CHP* chp) { *chp = CHP{}; }
void ozCopyCHP(CHP* dest, const CHP* src) { *dest = *src; }

void ozInitCHPFromIstd(CHP* chp, uint16_t istd, const STSH* stsh) {
    if (istd == istdNil || !stsh) {
        ozInitCHP(chp);
        return;
    }
    if (istd >= stsh->std.size()) {
        ozError(("ISTD out of bounds, requested %d of %d\n", istd, static_cast<int>(stsh->std.size())));
        ozInitCHP(chp);
        return;
    }
    const STD& s = stsh->std[istd];
    if (s.expanded && s.sgc == sgcPara && s.grupe.chp) {
        ozCopyCHP(chp, s.grupe.chp.get());
    } else if (s.expanded && s.sgc == sgcChp && s.grupe.chpx) {
        ozInitCHP(chp);
        // While the style's own exception is applied, a sprm in it that
        // refers back to "the run's style" (plain text, a toggle against the
        // style) finds the defaults: a style that names itself, or a chain
        // of them, would otherwise expand forever.
        chp->istd = istdNil;
        ozApplyCHPXFromBucket(chp, s.grupe.chpx.get(), stsh);
    } else {
        // Another kind, or a style never expanded: nothing of the previous
        // run may survive.
        ozInitCHP(chp);
    }
}

void ozAddCHPXFromBucket(CHP* chp, std::span<const uint8_t> grpprl, const STSH* stsh) {
    applyCharacterGrpprl(oz::SprmCodeWidth::Two, 7, chp, grpprl, stsh);
}

void ozAddCHPXFromBucket6(CHP* chp, std::span<const uint8_t> grpprl, const STSH* stsh) {
    applyCharacterGrpprl(oz::SprmCodeWidth::One, 5, chp, grpprl, stsh);
}

void ozAddCHPXFromBucket(CHP* chp, const UPXF* upxf, const STSH* stsh) {
    ozAddCHPXFromBucket(chp, std::span<const uint8_t>(upxf->grpprl), stsh);
}

void ozAddCHPXFromBucket6(CHP* chp, const UPXF* upxf, const STSH* stsh) {
    ozAddCHPXFromBucket6(chp, std::span<const uint8_t>(upxf->grpprl), stsh);
}

void ozApplyCHPXFromBucket(CHP* chp, const CHPX* chpx, const STSH* stsh) {
    int version = (stsh && stsh->word6) ? 5 : 7;
    applyCharacterGrpprl(oz::SprmCodeWidth::Two, version, chp, chpx->grpprl, stsh);
    chp->istd = chpx->istd;
}

int oz::assembleCHPFromCHPX(int version, CHP* chp, const CHPX* chpx, const STSH* stsh) {
    uint16_t istd = chp->istd;
    ozInitCHPFromIstd(chp, istd, stsh);
    chp->istd = istd;
    if (!chpx || chpx->grpprl.empty()) return 0;
    if (version == 7)
        ozAddCHPXFromBucket(chp, chpx->grpprl, stsh);
    else
        ozAddCHPXFromBucket6(chp, chpx->grpprl, stsh);
    return 1;
}

int ozAssembleSimpleCHP(int version, CHP* chp, uint32_t fcEnd, const CHPX_FKP* page, const STSH* stsh) {
    const CHPX* chpx = nullptr;
    if (page && page->crun != 0 && !page->grpchpx.empty()) {
        // The paragraph pages' index rule serves character pages too.
        PAPX_FKP view;
        view.crun = page->crun;
        view.rgfc = page->rgfc;
        size_t i = static_cast<size_t>(ozGetIndexFCInFKP_PAPX(&view, fcEnd)) - 1;
        chpx = &page->grpchpx[i < page->grpchpx.size() ? i : 0];
    }
    return oz::assembleCHPFromCHPX(version, chp, chpx, stsh);
}

void ozInitCHPX(CHPX* chpx) {
    chpx->istd = 0;
    chpx->cbGrpprl = 0;
    chpx->grpprl.clear();
}

void ozGetCHPX(int /*version*/, CHPX* chpx, std::span<const uint8_t> page, size_t pos) {
    ozInitCHPX(chpx);
    oz::ByteCursor cur(page);
    cur.seek(pos);
    uint8_t cb = cur.u8();
    auto bytes = cur.take(cb);
    if (bytes.size() < cb)
        ozWarning("character exception of %u bytes runs past its page; %zu bytes kept\n", cb, bytes.size());
    chpx->grpprl.assign(bytes.begin(), bytes.end());
    chpx->cbGrpprl = static_cast<uint32_t>(chpx->grpprl.size());
}

void ozCopyCHPX(CHPX* dest, const CHPX* src) {
    if (dest != src) *dest = *src;
}

void ozReleaseCHPX(CHPX* chpx) {
    chpx->grpprl.clear();
    chpx->grpprl.shrink_to_fit();
    chpx->cbGrpprl = 0;
}

void ozInitCHPXFromIstd(CHPX* chpx, uint16_t istd, const STSH* stsh) {
    ozInitCHPX(chpx);
    if (istd == istdNil || !stsh) return;
    if (istd >= stsh->std.size()) {
        ozError(("ISTD out of bounds, requested %d of %d\n", istd, static_cast<int>(stsh->std.size())));
        return;
    }
    const STD& s = stsh->std[istd];
    if (s.expanded && s.sgc == sgcChp && s.grupe.chpx) ozCopyCHPX(chpx, s.grupe.chpx.get());
}

int ozCompLT(const void* a, const void* b) { return codeAt(a) < codeAt(b); }
int ozCompEQ(const void* a, const void* b) { return codeAt(a) == codeAt(b); }

void ozMergeCHPXFromBucket(CHPX* dest, const UPXF* upxf, int version) {
    // The sprms in code order, one per code; the style's sprm replaces the
    // base's one of the same code, so a style can undo what its base sets.
    // The base's grpprl is the result of its own merge, already in code
    // order, so one pass over it merges the style's few sprms in: a chain of
    // styles costs the sum of its lists, not a rebuilt ordering of its base's
    // whole list at every style.
    const std::vector<SprmSpan> own = sprmsInCodeOrder(upxf->grpprl, version);
    std::vector<uint8_t> merged;
    merged.reserve(dest->grpprl.size() + upxf->grpprl.size());
    size_t found = 0;
    std::span<const uint8_t> baseBytes(dest->grpprl);
    oz::ByteCursor cur(baseBytes);
    auto streamed = [&](SprmSpan& s) { return nextSprm(cur, baseBytes, version, s); };
    if (!mergeInCodeOrder(streamed, own, merged, found)) {
        // A base that did not come from this merge: order it first.
        const std::vector<SprmSpan> base = sprmsInCodeOrder(baseBytes, version);
        size_t k = 0;
        auto listed = [&](SprmSpan& s) { return k < base.size() ? (s = base[k++], true) : false; };
        merged.clear();
        mergeInCodeOrder(listed, own, merged, found);
    }
    if (found == 0) return;
    dest->grpprl = std::move(merged);
    dest->cbGrpprl = static_cast<uint32_t>(dest->grpprl.size());
}

void ozUpdateCHPXBucket(UPXF* upxf) {
    if (upxf->grpprl.empty()) return;
    std::vector<uint8_t> out;
    out.reserve(upxf->grpprl.size() * 2);
    oz::forEachSprm(5, oz::SprmCodeWidth::One, upxf->grpprl, [&](uint16_t code, oz::ByteCursor& operand) {
        putCode(out, code);
        auto bytes = operand.take(operand.remaining());
        out.insert(out.end(), bytes.begin(), bytes.end());
    });
    // Even when nothing whole was left, the one-byte form must not survive:
    // the merge reads two-byte codes.
    upxf->grpprl = std::move(out);
    upxf->cbUPX = static_cast<uint16_t>(std::min<size_t>(upxf->grpprl.size(), 0xFFFF));
}
