// The walk over a fast-saved document: the simple walk's loop, with bounds
// that look across pieces and each piece's property modifier applied on top
// of the properties its pages give.
#include <algorithm>
#include <span>

#include "model/complex.h"
#include "model/decode.h"
#include "model/oz.h"
#include "model/sprm.h"
#include "model/table.h"
#include "storage/error.h"
#include "storage/generic.h"

namespace {

constexpr unsigned kClassPara = 1, kClassChar = 2, kClassSection = 4;

// Applies the PRM of a piece to the one record given (the others stay null,
// so sprms of their classes change nothing). True when a sprm of class
// `ownClass` was applied.
bool applyPieceModifier(int version, int piece, const CLX* clx, PAP* pap, CHP* chp, SEP* sep, const STSH* stsh,
                        ozStream* data, unsigned ownClass) {
    if (piece < 0 || !clx || static_cast<size_t>(piece) >= clx->pcds.size()) return false;
    const PRM& prm = clx->pcds[static_cast<size_t>(piece)].prm;
    bool changed = false;
    auto apply = [&](uint16_t code, oz::ByteCursor& operand) {
        Sprm s = ozApplySprmFromBucket(version, code, pap, chp, sep, stsh, operand, data);
        if (code != 0 && s.sgc == ownClass) changed = true;
    };
    if (!prm.fComplex) {
        // One sprm with a one-byte operand, by its number in the PRM table.
        uint16_t code = ozGetrgsprmPrm(prm.isprm);
        if (code == 0) return false;
        const uint8_t operand = prm.val;
        oz::ByteCursor cur(&operand, 1);
        apply(code, cur);
        return changed;
    }
    if (prm.igrpprl >= clx->grpprls.size()) return false;
    const std::vector<uint8_t>& bytes = clx->grpprls[prm.igrpprl];
    size_t size = prm.igrpprl < clx->grpprlSizes.size() ? clx->grpprlSizes[prm.igrpprl] : 0;
    // The one grpprl step, with a warning of its own for a code cut short:
    // a piece's grpprl has no padding, so a lone last byte is damage.
    auto width = version == FORMAT_WORD8 ? oz::SprmCodeWidth::Two : oz::SprmCodeWidth::One;
    oz::ByteCursor cur(std::span<const uint8_t>(bytes.data(), std::min(size, bytes.size())));
    uint16_t code = 0;
    oz::ByteCursor operand;
    for (;;) {
        if (width == oz::SprmCodeWidth::Two && cur.remaining() == 1) {
            ozWarning("the property group of piece %d ends in half a sprm code; the last byte is ignored\n", piece);
            break;
        }
        if (!oz::takeSprm(version, width, cur, code, operand)) break;
        apply(code, operand);
    }
    return changed;
}

// The fast-saved walk's own steps. Their state lasts one walk: what the
// searches across pieces have learnt, and the pieces whose modifiers the
// current paragraph and run take.
class ComplexSteps : public oz::WalkSteps {
public:
    ComplexSteps(ozParseState* ps, int version, const oz::WalkTables& t) : ps_(ps), version_(version), t_(t) {}

    void positionStart(uint32_t cp) override { ps_->currentCp = cp; }

    // FCs are not enough to place an end here: the end of the text (past
    // the last piece) or of a paragraph whose mark ends its piece may be the
    // FC where another piece's text starts. A section ends where the next
    // one starts (a descriptor's CP); a paragraph in the piece of its mark.
    bool sectionEndsAt(uint32_t fc, uint32_t cp, uint32_t secLim) const override {
        if (fc != secLim) return false;
        const std::vector<uint32_t>& cps = t_.seds.cps;
        return std::binary_search(cps.begin(), cps.end(), cp);
    }
    bool paragraphEndsAt(uint32_t fc, uint32_t paraLim, uint32_t piece) const override {
        return fc == paraLim && paraPiece_ >= 0 && piece == static_cast<uint32_t>(paraPiece_);
    }

    int sectionModifier(SEP& sep, int sectionPiece) override {
        return ozGetComplexSEP(version_, &sep, sectionPiece, &ps_->stsh, &ps_->clx);
    }

    bool paragraphBounds(PAPX_FKP& page, uint32_t& first, uint32_t& lim, uint32_t fc, uint32_t piece) override {
        int p = ozGetComplexParaBounds(ps_, version_, &page, &first, &lim, fc, &ps_->clx, t_.papBins, piece,
                                       ps_->mainStream, &memo_);
        if (p < 0) return false;
        paraPiece_ = p;
        return true;
    }

    int paragraphModifier(PAP& pap) override {
        return ozAssembleComplexPAP(version_, &pap, paraPiece_, &ps_->stsh, &ps_->clx, ps_->dataStream);
    }

    void lookAhead(PAP& next, uint32_t paraLim, PAPX_FKP& page) override {
        // The next paragraph starts after this one's mark, so the search
        // starts from the piece that holds the mark, not from the piece the
        // walk is in.
        uint32_t nextFirst = 0, nextLim = 0;
        uint32_t from = paraPiece_ >= 0 ? static_cast<uint32_t>(paraPiece_) : 0;
        int p = ozGetComplexParaBounds(ps_, version_, &page, &nextFirst, &nextLim, paraLim, &ps_->clx, t_.papBins,
                                       from, ps_->mainStream, &memo_);
        if (p < 0) {
            ozInitPAP(&next);
            return;
        }
        ozAssembleSimplePAP(version_, &next, nextLim, &page, &ps_->stsh, ps_->dataStream);
        ozAssembleComplexPAP(version_, &next, p, &ps_->stsh, &ps_->clx, ps_->dataStream);
    }

    void tableLookAhead(PAP& pap, uint32_t cp, uint32_t piece) override {
        ozGetComplexFullTableInit(ps_, version_, cp, t_.papBins, piece, &memo_);
        ozGetComplexRowTap(ps_, &pap, version_, cp, t_.papBins, piece, &memo_);
    }

    bool runBounds(CHPX_FKP& page, uint32_t& first, uint32_t& lim, uint32_t cp, uint32_t, uint32_t piece,
                   bool& warnGap) override {
        // Runs often start before the piece does (the piece took the tail
        // of a run on its page): not worth a warning here.
        warnGap = false;
        uint32_t f = first, l = lim;
        int p = ozGetComplexCharBounds(ps_, version_, &page, &f, &l, ozConvertCPToFC(cp, &ps_->clx), &ps_->clx,
                                       t_.chpBins, piece, ps_->mainStream);
        if (p < 0) return false;
        if (f == l) ozError(("I believe that this is an error, and you might see incorrect character properties\n"));
        first = f;
        lim = l;
        runPiece_ = p;
        return true;
    }

    int runModifier(CHP& chp) override {
        return ozAssembleComplexCHP(version_, &chp, runPiece_, &ps_->stsh, &ps_->clx);
    }

private:
    ozParseState* ps_;
    int version_;
    const oz::WalkTables& t_;
    oz::ComplexBoundsMemo memo_;
    int paraPiece_ = -1;
    int runPiece_ = -1;
};

}  // namespace

int ozGetComplexSEP(int version, SEP* sep, int piece, const STSH* stsh, const CLX* clx) {
    return applyPieceModifier(version, piece, clx, nullptr, nullptr, sep, stsh, nullptr, kClassSection) ? 1 : 0;
}

int ozAssembleComplexPAP(int version, PAP* pap, int piece, const STSH* stsh, const CLX* clx, ozStream* data) {
    return applyPieceModifier(version, piece, clx, pap, nullptr, nullptr, stsh, data, kClassPara) ? 1 : 0;
}

int ozAssembleComplexCHP(int version, CHP* chp, int piece, const STSH* stsh, const CLX* clx) {
    return applyPieceModifier(version, piece, clx, nullptr, chp, nullptr, stsh, nullptr, kClassChar) ? 1 : 0;
}

int ozDecodeComplex(ozParseState* ps) {
    int version = ozQuerySupported(&ps->fib, nullptr) & ~FORMAT_ENCRYPTED;
    oz::WalkTables t;
    oz::resetFKPCaches(ps);
    oz::readWalkTables(ps, version, t, true);
    if (ps->clx.pieceCount == 0) {
        // Without pieces there is no text to walk; the output is the
        // document's frame alone, and this says why.
        if (ps->fib.lcbClx == 0)
            ozWarning("This fast-saved document has an empty piece table: it holds no text to convert\n");
        else
            ozWarning("The piece table of this fast-saved document holds no piece that can be read: no text to "
                      "convert\n");
    }
    ComplexSteps steps(ps, version, t);
    oz::walkPieces(ps, version, t, steps);
    return 0;
}
