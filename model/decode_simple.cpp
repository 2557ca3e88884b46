// The walk over a document that was not fast-saved: read the tables once,
// then visit every character of the piece table in CP order and raise the
// structure events around it.
#include <algorithm>
#include <utility>
#include <vector>

#include "model/annotations.h"
#include "model/bounds.h"
#include "model/decode.h"
#include "model/oz.h"
#include "model/table.h"
#include "model/tokentree.h"
#include "storage/error.h"
#include "storage/generic.h"

namespace {

constexpr uint32_t kNoFC = 0xFFFFFFFFu;
constexpr size_t kBlock = 64 * 1024;

}  // namespace

namespace oz {

void TextBlockReader::start(ozStream* s, uint64_t from, uint64_t to) {
    s_ = s;
    next_ = from;
    end_ = to;
    at_ = len_ = 0;
}

bool TextBlockReader::refill(size_t need) {
    // Whatever moved the stream since the last block (bounds finders,
    // picture readers), the next block is read from where the text goes on.
    size_t keep = len_ - at_;
    if (keep) std::memmove(buf_.data(), buf_.data() + at_, keep);
    at_ = 0;
    len_ = keep;
    if (buf_.size() < kBlock) buf_.resize(kBlock);
    uint64_t want = std::min<uint64_t>(kBlock - keep, end_ > next_ ? end_ - next_ : 0);
    if (want && s_) {
        ozStream_goto(s_, static_cast<uint32_t>(next_));
        ozStream_read(buf_.data() + keep, 1, static_cast<size_t>(want), s_);
        next_ += want;
        len_ += static_cast<size_t>(want);
    }
    return len_ >= need;
}

uint16_t TextBlockReader::next(int chartype) {
    size_t w = chartype == 1 ? 1 : 2;
    if (len_ - at_ < w && !refill(w)) {
        at_ = len_;
        return 0;
    }
    uint16_t ch = buf_[at_];
    if (w == 2) ch = static_cast<uint16_t>(ch | (buf_[at_ + 1] << 8));
    at_ += w;
    return ch;
}

void WalkTables::release() { *this = WalkTables{}; }

void readWalkTables(ozParseState* ps, int version, WalkTables& t, bool complexWalk) {
    const FIB& f = ps->fib;
    ozStream* ts = ps->tableStream;
    ozInitDOP(&ps->dop);
    ozGetDOP(version, &ps->dop, f.fcDop, f.lcbDop, ts);
    if (!complexWalk) {
        ozGetFTXBXS_PLCF(t.txbxs, f.fcPlcftxbxTxt, f.lcbPlcftxbxTxt, ts);
        ozGetBKD_PLCF(t.bkds, f.fcPlcftxbxBkd, f.lcbPlcftxbxBkd, ts);
    }
    ozGetATRD_PLCF(t.comments.atrds, f.fcPlcfandRef, f.lcbPlcfandRef, ts);
    ozGetGrpXst(&t.atnOwners, f.fcGrpXstAtnOwners, f.lcbGrpXstAtnOwners, ts);
    ozGetSTTBF(&t.comments.bookmarkNames, f.fcSttbfAtnbkmk, f.lcbSttbfAtnbkmk, ts);
    ozGetBKF_PLCF(t.comments.starts, f.fcPlcfAtnbkf, f.lcbPlcfAtnbkf, ts);
    ozGetBKL_PLCF(t.comments.ends, f.fcPlcfAtnbkl, f.lcbPlcfAtnbkl, ts);
    ozGetFSPA_PLCF(ps->fspas, f.fcPlcspaMom, f.lcbPlcspaMom, ts);
    ozGetFDOA_PLCF(ps->fdoas, f.fcPlcdoaMom, f.lcbPlcdoaMom, ts);
    ozGetSTSH(&ps->stsh, f.fcStshf, f.lcbStshf, ts);
    bool word6 = version == FORMAT_WORD6 || version == FORMAT_WORD7;
    if (word6)
        ozGetFFN_STTBF6(&ps->fonts, f.fcSttbfffn, f.lcbSttbfffn, ts);
    else
        ozGetFFN_STTBF(&ps->fonts, f.fcSttbfffn, f.lcbSttbfffn, ts);
    if (word6) {
        ozGetSTTBF6(&ps->assocStrings, f.fcSttbfAssoc, f.lcbSttbfAssoc, ts);
        ozGetSTTBF6(&ps->bookmarkNames, f.fcSttbfbkmk, f.lcbSttbfbkmk, ts);
    } else {
        ozGetSTTBF(&ps->assocStrings, f.fcSttbfAssoc, f.lcbSttbfAssoc, ts);
        ozGetSTTBF(&ps->bookmarkNames, f.fcSttbfbkmk, f.lcbSttbfbkmk, ts);
    }
    oz::readListTables(ps, version);
    if (complexWalk) {
        // Fast-saved: no one-piece table stands in for a missing one.
        ozGetCLX(version, &ps->clx, f.fcClx, f.lcbClx, f.fExtChar, ts);
        clipCLX(&ps->clx, ps->mainStream ? streamSize(ps->mainStream) : 0);
    }
    if (word6) {
        ozGetBTE_PLCF6(t.papBins, f.fcPlcfbtePapx, f.lcbPlcfbtePapx, ts);
        ozGetBTE_PLCF6(t.chpBins, f.fcPlcfbteChpx, f.lcbPlcfbteChpx, ts);
    } else {
        ozGetBTE_PLCF(t.papBins, f.fcPlcfbtePapx, f.lcbPlcfbtePapx, ts);
        ozGetBTE_PLCF(t.chpBins, f.fcPlcfbteChpx, f.lcbPlcfbteChpx, ts);
    }
    ozGetSED_PLCF(t.seds, f.fcPlcfsed, f.lcbPlcfsed, ts);
}

void releaseAfterDocEnd(ozParseState* ps, WalkTables& t) {
    oz::releaseListTables(ps);
    ozReleaseSTTBF(&ps->assocStrings);
    ozReleaseCLX(&ps->clx);
    ozReleaseFFN_STTBF(&ps->fonts);
    ozReleaseSTSH(&ps->stsh);
    ps->rowSpans.clear();
    ps->tableRowCount = 0;
    ps->cellEdges.clear();
    ps->cellEdgeCount = 0;
    t.release();
    tokenTreeFreeAll(ps);
}

}  // namespace oz

namespace {

// Word 2 files are walked as plain text: every byte of the text range goes
// straight to the character callback.
void walkWord2(ozParseState* ps) {
    ozHandleDocument(ps, TagDocBegin);
    CharHandler ch = oz::getCharHandler(ps);
    uint64_t size = oz::streamSize(ps->mainStream);
    uint64_t end = std::min<uint64_t>(ps->fib.fcMac, size);
    oz::TextBlockReader text;
    text.start(ps->mainStream, ps->fib.fcMin, end);
    for (uint64_t fc = ps->fib.fcMin; fc < end; ++fc) {
        uint16_t b = text.next(1);
        if (ch) ch(ps, b, 1, ps->fib.lid);
    }
    ozHandleDocument(ps, TagDocEnd);
}

// The simple walk's own steps: paragraphs and runs never span pieces, and
// pieces carry no property modifiers.
class SimpleSteps : public oz::WalkSteps {
public:
    SimpleSteps(ozParseState* ps, int version, const oz::WalkTables& t) : ps_(ps), version_(version), t_(t) {}

    bool paragraphBounds(PAPX_FKP& page, uint32_t& first, uint32_t& lim, uint32_t fc, uint32_t) override {
        asked_ = fc;
        return ozGetSimpleParaBounds(ps_, version_, &page, &first, &lim, fc, t_.papBins, ps_->mainStream) == 0;
    }
    void lookAhead(PAP& next, uint32_t paraLim, PAPX_FKP& page) override {
        uint32_t nextFirst = kNoFC, nextLim = kNoFC;
        ahead_ = false;
        if (ozGetSimpleParaBounds(ps_, version_, &page, &nextFirst, &nextLim, paraLim, t_.papBins, ps_->mainStream) ==
            0) {
            aheadResult_ = ozAssembleSimplePAP(version_, &next, nextLim, &page, &ps_->stsh, ps_->dataStream);
            // The walk asks for the next paragraph at the same FC and gets
            // the same bounds from the same page: the same PAP.
            ahead_ = true;
            aheadAsked_ = paraLim;
            aheadLim_ = nextLim;
        } else {
            ozInitPAP(&next);
        }
    }
    bool takeLookAhead(PAP& pap, PAP& next, uint32_t paraLim, int* result) override {
        if (!ahead_ || asked_ != aheadAsked_ || paraLim != aheadLim_) return false;
        ahead_ = false;
        // `next` is refilled by the next lookAhead: moved, not swapped.
        pap = std::move(next);
        *result = aheadResult_;
        return true;
    }
    void tableLookAhead(PAP& pap, uint32_t cp, uint32_t) override {
        ozGetFullTableInit(ps_, version_, cp, t_.papBins);
        ozGetRowTap(ps_, &pap, version_, cp, t_.papBins);
    }
    bool runBounds(CHPX_FKP& page, uint32_t& first, uint32_t& lim, uint32_t cp, uint32_t, uint32_t,
                   bool& warnGap) override {
        warnGap = true;
        return ozGetSimpleCharBounds(ps_, version_, &page, &first, &lim, cp, &ps_->clx, t_.chpBins,
                                     ps_->mainStream) == 0;
    }

private:
    ozParseState* ps_;
    int version_;
    const oz::WalkTables& t_;
    // The last paragraph assembled ahead: the FC it was asked for, its end
    // and the assembly's result; and the FC of the last bounds asked for.
    bool ahead_ = false;
    uint32_t aheadAsked_ = kNoFC, aheadLim_ = kNoFC, asked_ = kNoFC;
    int aheadResult_ = 0;
};

}  // namespace

int ozDecodeSimple(ozParseState* ps, int subdocument) {
    int version = ozQuerySupported(&ps->fib, nullptr) & ~FORMAT_ENCRYPTED;
    ozStream* main = ps->mainStream;
    oz::WalkTables t;

    oz::resetFKPCaches(ps);
    ozGetCLX(version, &ps->clx, ps->fib.fcClx, ps->fib.lcbClx, ps->fib.fExtChar, ps->tableStream);
    if (ps->clx.pieceCount == 0) ozBuildCLXForSimple6(&ps->clx, &ps->fib);
    oz::clipCLX(&ps->clx, main ? oz::streamSize(main) : 0);
    ozGetBeginFC(ps, subdocument);
    oz::readWalkTables(ps, version, t, false);

    if (version == FORMAT_WORD2 && !ps->fib.fComplex) {
        walkWord2(ps);
        return 0;
    }

    SimpleSteps steps(ps, version, t);
    oz::walkPieces(ps, version, t, steps);
    return 0;
}

void oz::walkPieces(ozParseState* ps, int version, WalkTables& t, WalkSteps& steps) {
    ozStream* main = ps->mainStream;
    SEP sep;
    PAP pap;
    CHP chp;
    ozInitSEP(&sep);
    ozInitPAP(&pap);
    ozInitCHP(&chp);
    PAPX_FKP papPage, nextPage;
    CHPX_FKP chpPage;
    ozInitPAPX_FKP(&papPage);
    ozInitPAPX_FKP(&nextPage);
    ozInitCHPX_FKP(&chpPage);

    uint32_t secFirst = kNoFC, secLim = kNoFC, paraFirst = kNoFC, paraLim = kNoFC, runFirst = kNoFC,
             runLim = kNoFC, cmtFirst = kNoFC, cmtLim = kNoFC;
    bool secOpen = false, paraOpen = false, runOpen = false, cmtOpen = false;
    bool runResumes = false;  // a run was ended at a paragraph end and goes on in the next one
    int sepChanged = 0, papChanged = 0, chpChanged = 0;
    ATRD* atrd = nullptr;
    uint32_t nextComment = 0;
    int sectionPiece = 0;
    oz::TextBlockReader text;

    ozHandleDocument(ps, TagDocBegin);
    for (uint32_t piece = 0; piece < ps->clx.pieceCount; ++piece) {
        uint32_t pieceFirst = 0, pieceLim = 0, cp = 0, cpLim = 0;
        int chartype = ozGetPieceBoundsFC(&pieceFirst, &pieceLim, &ps->clx, piece);
        ozGetPieceBoundsCP(&cp, &cpLim, &ps->clx, piece);
        uint32_t width = chartype == 1 ? 1 : 2;
        // Word 6 and 95 have no Unicode: a document of theirs that stores
        // its text in 16-bit units (fExtChar) keeps one 8-bit character, in
        // the document's code page, in the low byte of each unit. The high
        // byte is not text: a unit where the disk pages end a paragraph may
        // hold a stray byte there beside its 13, a quote mark 0x92 a 0x10.
        const bool unitsOfBytes = chartype == 0 && version < FORMAT_WORD8;
        const auto textType = static_cast<uint8_t>(unitsOfBytes ? 1 : chartype);
        auto output = [&](uint16_t ch) {
            if (unitsOfBytes) ch &= 0xFF;
            if (ch == 7 && !chp.fSpec) ps->cellEnded = 1;
            ps->currentCp = cp;
            ozOutputTextChar(ch, textType, ps, &chp);
        };
        // The piece as far as the document stream holds it.
        uint64_t chars = std::min<uint64_t>(uint64_t(cpLim) - cp, (uint64_t(pieceLim) - pieceFirst) / width);
        text.start(main, pieceFirst, pieceLim);
        runLim = pieceFirst;
        uint32_t fc = pieceFirst;
        // Bounds that could not be found are not asked for again in this
        // piece: no page will have appeared since.
        bool paraLost = false, runLost = false;
        // Positions before quietFc and quietCp can raise no event: every
        // event waits for the FC or CP of some bound, so between bounds only
        // the characters go out. Zero: check the next position in full.
        uint32_t quietFc = 0, quietCp = 0;
        for (uint64_t k = 0; k < chars; ++k, ++cp, fc += width) {
            steps.positionStart(cp);
            if (fc < quietFc && cp < quietCp) {
                output(text.next(chartype));
                continue;
            }
            if (fc == runLim && runOpen) {
                ozHandleElement(ps, TagCharPropEnd, &chp, chpChanged);
                runOpen = false;
            }
            if (cp == cmtLim && cmtOpen) {
                ozHandleElement(ps, TagCommentEnd, atrd, 0);
                cmtOpen = false;
            }
            if (paraOpen && steps.paragraphEndsAt(fc, paraLim, piece)) {
                // A run never goes on into the next paragraph: its
                // properties start from the paragraph's style, so the next
                // paragraph gets a run of its own.
                if (runOpen) {
                    ozHandleElement(ps, TagCharPropEnd, &chp, chpChanged);
                    runOpen = false;
                    runResumes = true;
                }
                ozHandleElement(ps, TagParaEnd, &pap, papChanged);
                paraOpen = false;
            }
            if (secOpen && steps.sectionEndsAt(fc, cp, secLim)) {
                ozHandleElement(ps, TagSectionEnd, &sep, sepChanged);
                secOpen = false;
            }
            if (secLim == kNoFC || steps.sectionEndsAt(fc, cp, secLim)) {
                sepChanged = ozGetSimpleSectionBounds(version, ps, &sep, &secFirst, &secLim, cp, t.seds, &sectionPiece);
                if (steps.sectionModifier(sep, sectionPiece)) sepChanged = 1;
            }
            if (fc == secFirst && !secOpen) {
                ozHandleElement(ps, TagSectionBegin, &sep, sepChanged);
                secOpen = true;
            }
            if (!paraLost && (paraLim == kNoFC || steps.paragraphEndsAt(fc, paraLim, piece))) {
                if (!steps.paragraphBounds(papPage, paraFirst, paraLim, ozConvertCPToFC(cp, &ps->clx), piece)) {
                    paraLost = true;
                } else if (!paraOpen && paraFirst != fc) {
                    ozWarning("There is no paragraph due to open but one should be, plugging the gap.\n");
                    paraFirst = fc;
                }
            }
            if (fc == paraFirst && !paraOpen) {
                if (!steps.takeLookAhead(pap, ps->nextPap, paraLim, &papChanged))
                    papChanged = ozAssembleSimplePAP(version, &pap, paraLim, &papPage, &ps->stsh, ps->dataStream);
                if (steps.paragraphModifier(pap)) papChanged = 1;
                steps.lookAhead(ps->nextPap, paraLim, nextPage);
                if (!pap.fInTable) {
                    ps->tableAnalysed = 0;
                } else if (!pap.fTtp) {
                    steps.tableLookAhead(pap, cp, piece);
                }
                ozHandleElement(ps, TagParaBegin, &pap, papChanged);
                runLim = fc;
                paraOpen = true;
            }
            if (cmtLim == kNoFC || (cp == cmtLim && !cmtOpen)) {
                atrd = ozGetCommentBounds(&cmtFirst, &cmtLim, cp, &nextComment, t.comments);
            }
            if (cp == cmtFirst && !cmtOpen && atrd) {
                ozHandleElement(ps, TagCommentBegin, atrd, 0);
                cmtOpen = true;
            }
            if (!runLost && (runLim == kNoFC || fc == runLim)) {
                bool warnGap = true;
                if (!steps.runBounds(chpPage, runFirst, runLim, cp, fc, piece, warnGap)) {
                    runLost = true;
                    if (runLim == fc) runLim = kNoFC;
                } else if (!runOpen && runFirst != fc) {
                    if (warnGap && !runResumes)
                        ozWarning("There is no character run due to open but one should be, plugging the gap.\n");
                    runFirst = fc;
                }
                runResumes = false;
            }
            if (fc == runFirst && !runOpen) {
                chp.istd = pap.istd;
                chpChanged = ozAssembleSimpleCHP(version, &chp, runLim, &chpPage, &ps->stsh);
                if (steps.runModifier(chp)) chpChanged = 1;
                ozHandleElement(ps, TagCharPropBegin, &chp, chpChanged);
                runOpen = true;
            }
            quietFc = quietCp = 0;
            // A bound still unknown is asked for at every position.
            if (secLim != kNoFC && (paraLost || paraLim != kNoFC) && cmtLim != kNoFC &&
                (runLost || runLim != kNoFC)) {
                quietFc = kNoFC;
                for (uint32_t bound : {runLim, paraLim, secLim, secFirst, paraFirst, runFirst})
                    if (bound > fc) quietFc = std::min(quietFc, bound);
                quietCp = kNoFC;
                for (uint32_t bound : {cmtLim, cmtFirst})
                    if (bound > cp) quietCp = std::min(quietCp, bound);
            }
            output(text.next(chartype));
        }
        if (paraOpen && steps.paragraphEndsAt(fc, paraLim, piece)) {
            if (runOpen) {
                ozHandleElement(ps, TagCharPropEnd, &chp, chpChanged);
                runOpen = false;
                runLim = kNoFC;
            }
            ozHandleElement(ps, TagParaEnd, &pap, papChanged);
            paraOpen = false;
            paraLim = kNoFC;
        }
        if (cp == cmtLim && cmtOpen) {
            ozHandleElement(ps, TagCommentEnd, atrd, 0);
            cmtOpen = false;
            cmtLim = kNoFC;
        }
        if (fc == runLim && runOpen) {
            ozHandleElement(ps, TagCharPropEnd, &chp, chpChanged);
            runOpen = false;
            runLim = kNoFC;
        }
    }
    if (runOpen) {
        ozInitCHP(&chp);
        ozHandleElement(ps, TagCharPropEnd, &chp, chpChanged);
    }
    if (cmtOpen) ozHandleElement(ps, TagCommentEnd, atrd, 0);
    if (paraOpen) {
        ozInitPAP(&pap);
        ozHandleElement(ps, TagParaEnd, &pap, papChanged);
    }
    if (secOpen) ozHandleElement(ps, TagSectionEnd, &sep, sepChanged);

    // Drawn-object anchors and annotation tables go before the document end;
    // fonts, styles, strings, the DOP and the piece table stay for it.
    t.comments.atrds.clear();
    t.comments.starts.clear();
    t.comments.ends.clear();
    ps->fspas.clear();
    ps->fdoas.clear();
    ozReleasePAPX_FKP(&papPage);
    ozReleasePAPX_FKP(&nextPage);
    ozReleaseCHPX_FKP(&chpPage);
    ozHandleDocument(ps, TagDocEnd);
    oz::releaseAfterDocEnd(ps, t);
}
