/*
 * Builds paragraph properties (PAP) and reads paragraph exceptions (PAPX) from FKP pages. A
 * paragraph is assembled in a fixed order: it starts from a paragraph style's expanded PAP, or
 * from the shared default. The PAPX's sprms (Word 97 or Word 6) are then applied over it.
 * ozAssembleSimplePAP chooses which PAPX of a page to use from an fc. The conform helpers compare
 * or copy only the left and right borders, width and in-table flag.
 */
#include "model/pap.h"

#include "model/fkp.h"
#include "model/sprm.h"
#include "model/stylesheet.h"
#include "storage/bytecursor.h"
#include "storage/error.h"

namespace {
// Built once: the TAP inside makes a fresh PAP costly to construct, and the
// dispatcher starts a scratch PAP for every character and section sprm.
const PAP& defaultPAP() {
    // A function-local static: it is built on the first call and then only copied from, never
    // changed.
    static const PAP d{};
    return d;
}

// A paragraph grpprl of either version (7: Word 97, 5: Word 6).
void applyParagraphGrpprl(int version, PAP* pap, std::span<const uint8_t> grpprl, const STSH* stsh,
                          ozStream* data) {
    oz::forEachSprm(version, grpprl, [&](uint16_t code, oz::ByteCursor& operand) {
        ozApplySprmFromBucket(version, code, pap, nullptr, nullptr, stsh, operand, data);
    });
}
}  // namespace

void ozInitPAP(PAP* pap) { *pap = defaultPAP(); }
void ozCopyPAP(PAP* dest, const PAP* src) { *dest = *src; }

void ozInitPAPFromIstd(PAP* pap, uint16_t istd, const STSH* stsh) {
    // Without a stylesheet, or with istdNil, there is no style to start from, so the paragraph
    // starts from the default.
    if (istd == istdNil || !stsh) {
        ozInitPAP(pap);
        return;
    }
    if (istd >= stsh->std.size()) {
        ozError(("ISTD out of bounds, requested %d of %d\n", istd, static_cast<int>(stsh->std.size())));
        ozInitPAP(pap);
        return;
    }
    // Only an expanded paragraph style holds a full PAP; a character style's
    // first exception is a CHPX, and a style never expanded holds nothing.
    const STD& s = stsh->std[istd];
    if (s.sgc == sgcPara && s.expanded && s.grupe.pap)
        ozCopyPAP(pap, s.grupe.pap.get());
    else
        ozInitPAP(pap);
}

void ozAddPAPXFromBucket(PAP* pap, uint16_t istd, std::span<const uint8_t> grpprl, const STSH* stsh,
                         ozStream* data) {
    pap->istd = istd;
    applyParagraphGrpprl(7, pap, grpprl, stsh, data);
}

void ozAddPAPXFromBucket6(PAP* pap, uint16_t istd, std::span<const uint8_t> grpprl, const STSH* stsh) {
    pap->istd = istd;
    applyParagraphGrpprl(5, pap, grpprl, stsh, nullptr);
}

void ozAddPAPXFromBucket(PAP* pap, const UPXF* upxf, const STSH* stsh, ozStream* data) {
    ozAddPAPXFromBucket(pap, upxf->istd, upxf->grpprl, stsh, data);
}

void ozAddPAPXFromBucket6(PAP* pap, const UPXF* upxf, const STSH* stsh) {
    ozAddPAPXFromBucket6(pap, upxf->istd, upxf->grpprl, stsh);
}

// Returns 1 only when the PAPX carries sprms. Its cb counts the 2-byte istd as well, so a cb of 2
// or less means there are none.
int oz::assemblePAPFromPAPX(int version, PAP* pap, const PAPX* papx, const STSH* stsh, ozStream* data) {
    if (!papx) {
        ozInitPAP(pap);
        return 0;
    }
    ozInitPAPFromIstd(pap, papx->istd, stsh);
    int result = 0;
    if (papx->cb > 2) {
        result = 1;
        if (version == 7)
            ozAddPAPXFromBucket(pap, papx->istd, papx->grpprl, stsh, data);
        else
            ozAddPAPXFromBucket6(pap, papx->istd, papx->grpprl, stsh);
    }
    // Sets the paragraph's istd to the PAPX's, whatever the copied style PAP or the sprms left
    // there.
    pap->istd = papx->istd;
    return result;
}

int ozAssembleSimplePAP(int version, PAP* pap, uint32_t fcEnd, const PAPX_FKP* page, const STSH* stsh,
                        ozStream* data) {
    if (!page || page->crun == 0 || page->grppapx.empty()) {
        ozInitPAP(pap);
        return 0;
    }
    // The finder's index is treated as 1-based. If it returns 0, the subtraction wraps i to
    // SIZE_MAX, which the next line catches and turns into the first PAPX.
    size_t i = static_cast<size_t>(ozGetIndexFCInFKP_PAPX(page, fcEnd)) - 1;
    if (i >= page->grppapx.size()) i = 0;
    int result = oz::assemblePAPFromPAPX(version, pap, &page->grppapx[i], stsh, data);
    // The PHE is copied only when rgbx has an entry at this index, and pap->fTtp decides which
    // form it is copied in.
    if (i < page->rgbx.size()) ozCopyPHE(pap->phe, page->rgbx[i].phe, pap->fTtp ? 1 : 0);
    return result;
}

void ozInitPAPX(PAPX* papx) {
    papx->cb = 0;
    papx->istd = 0;
    papx->grpprl.clear();
}

void ozGetPAPX(int version, PAPX* papx, std::span<const uint8_t> page, size_t pos) {
    ozInitPAPX(papx);
    oz::ByteCursor cur(page);
    cur.seek(pos);
    // The size is given in 16-bit words. In Word 97 a first byte of 0 means the word count is in
    // the next byte. For example, cw 3 gives cb 6: 2 bytes of istd and 4 bytes of grpprl.
    uint16_t cw = cur.u8();
    if (cw == 0 && version == 7) cw = cur.u8();
    papx->cb = static_cast<uint16_t>(2 * cw);
    papx->istd = cur.u16();
    if (papx->cb > 2) {
        auto bytes = cur.take(papx->cb - 2u);
        // When the page ends early, the shorter grpprl is kept, with a warning, rather than
        // refused.
        if (bytes.size() < papx->cb - 2u)
            ozWarning("paragraph exception of %u bytes runs past its page; %zu bytes kept\n", papx->cb - 2u,
                      bytes.size());
        papx->grpprl.assign(bytes.begin(), bytes.end());
    }
}

void ozReleasePAPX(PAPX* papx) { *papx = PAPX{}; }

int isPAPConform(const PAP* a, const PAP* b) {
    if (!a || !b) return 0;
    // Two paragraphs conform when their left and right borders, width and in-table flag all match;
    // a null argument never conforms.
    return ozEqualBRC(a->brcLeft, b->brcLeft) && ozEqualBRC(a->brcRight, b->brcRight) &&
           a->dxaWidth == b->dxaWidth && a->fInTable == b->fInTable;
}

void ozCopyConformPAP(PAP* dest, const PAP* src) {
    // A null source resets the whole destination to the default, not just the four fields.
    if (!src) {
        ozInitPAP(dest);
        return;
    }
    dest->brcLeft = src->brcLeft;
    dest->brcRight = src->brcRight;
    dest->dxaWidth = src->dxaWidth;
    dest->fInTable = src->fInTable;
}
