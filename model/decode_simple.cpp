// The walk over a document that was not fast-saved: read the tables once,
// then visit every character of the piece table in CP order and raise the
// structure events around it.
#include <algorithm>
#include <vector>

#include "engine/ozConfig.h"
#include "model/annotations.h"
#include "model/bounds.h"
#include "model/decode.h"
#include "model/oz.h"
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
        ozGetFTXBXS_PLCF(t.txbxs, t.txbxCps, &t.txbxCount, f.fcPlcftxbxTxt, f.lcbPlcftxbxTxt, ts);
        ozGetBKD_PLCF(t.bkds, t.bkdCps, &t.bkdCount, f.fcPlcftxbxBkd, f.lcbPlcftxbxBkd, ts);
    }
    ozGetATRD_PLCF(t.atrds, t.atrdCps, &t.atrdCount, f.fcPlcfandRef, f.lcbPlcfandRef, ts);
    ozGetGrpXst(&t.atnOwners, f.fcGrpXstAtnOwners, f.lcbGrpXstAtnOwners, ts);
    ozGetSTTBF(&t.atnBookmarks, f.fcSttbfAtnbkmk, f.lcbSttbfAtnbkmk, ts);
    ozGetBKF_PLCF(t.bkfs, t.bkfCps, &t.bkfCount, f.fcPlcfAtnbkf, f.lcbPlcfAtnbkf, ts);
    ozGetBKL_PLCF(t.bkls, t.bklCps, &t.bklCount, f.fcPlcfAtnbkl, f.lcbPlcfAtnbkl, ts);
    ozGetFSPA_PLCF(ps->fspas, ps->fspaCps, &ps->nooffspa, f.fcPlcspaMom, f.lcbPlcspaMom, ts);
    ozGetFDOA_PLCF(ps->fdoas, ps->fdoaCps, &ps->nooffdoa, f.fcPlcdoaMom, f.lcbPlcdoaMom, ts);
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
    // No list tables yet: no list working arrays.
    ps->lfoCount = 0;
    ps->listLevels.clear();
    ps->listNumbers.clear();
    ps->listNumberFormats.clear();
    if (word6) {
        ozGetBTE_PLCF6(t.papBtes, t.papFcs, &t.papCount, f.fcPlcfbtePapx, f.lcbPlcfbtePapx, ts);
        ozGetBTE_PLCF6(t.chpBtes, t.chpFcs, &t.chpCount, f.fcPlcfbteChpx, f.lcbPlcfbteChpx, ts);
    } else {
        ozGetBTE_PLCF(t.papBtes, t.papFcs, &t.papCount, f.fcPlcfbtePapx, f.lcbPlcfbtePapx, ts);
        ozGetBTE_PLCF(t.chpBtes, t.chpFcs, &t.chpCount, f.fcPlcfbteChpx, f.lcbPlcfbteChpx, ts);
    }
    ozGetSED_PLCF(t.seds, t.sedCps, &t.sedCount, f.fcPlcfsed, f.lcbPlcfsed, ts);
}

void releaseAfterDocEnd(ozParseState* ps, WalkTables& t) {
    ps->listNumbers.clear();
    ps->listNumberFormats.clear();
    for (auto& lvl : ps->listLevels) ozReleaseLVL(&lvl);
    ps->listLevels.clear();
    ozReleaseSTTBF(&ps->assocStrings);
    ozReleaseCLX(&ps->clx);
    ozReleaseFFN_STTBF(&ps->fonts);
    ozReleaseSTSH(&ps->stsh);
    ps->rowSpans.clear();
    ps->tableRowCount = 0;
    ps->cellEdges.clear();
    ps->cellEdgeCount = 0;
    t.release();
    tokenTreeFreeAll();
}

}  // namespace oz

namespace {

// Word 2 files are walked as plain text: every byte of the text range goes
// straight to the character callback.
void walkWord2(ozParseState* ps) {
    ozHandleDocument(ps, TagDocBegin);
    CharHandler ch = ozGetCharHandler();
    uint64_t size = ozStream_size(ps->mainStream);
    uint64_t end = std::min<uint64_t>(ps->fib.fcMac, size);
    oz::TextBlockReader text;
    text.start(ps->mainStream, ps->fib.fcMin, end);
    for (uint64_t fc = ps->fib.fcMin; fc < end; ++fc) {
        uint16_t b = text.next(1);
        if (ch) ch(ps, b, 1, ps->fib.lid);
    }
    ozHandleDocument(ps, TagDocEnd);
}

}  // namespace

int ozDecodeSimple(ozParseState* ps, int subdocument) {
    int version = ozQuerySupported(&ps->fib, nullptr) & ~FORMAT_ENCRYPTED;
    ozStream* main = ps->mainStream;
    oz::WalkTables t;

    ozResetFKPCaches();
    ozGetCLX(version, &ps->clx, ps->fib.fcClx, ps->fib.lcbClx, ps->fib.fExtChar, ps->tableStream);
    if (ps->clx.pieceCount == 0) ozBuildCLXForSimple6(&ps->clx, &ps->fib);
    ozClipCLX(&ps->clx, main ? ozStream_size(main) : 0);
    ozGetBeginFC(ps, subdocument);
    oz::readWalkTables(ps, version, t, false);

    if (version == FORMAT_WORD2 && !ps->fib.fComplex) {
        walkWord2(ps);
        return 0;
    }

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
        // The piece as far as the document stream holds it.
        uint64_t chars = std::min<uint64_t>(uint64_t(cpLim) - cp, (uint64_t(pieceLim) - pieceFirst) / width);
        text.start(main, pieceFirst, pieceLim);
        runLim = pieceFirst;
        uint32_t fc = pieceFirst;
        // Bounds that could not be found are not asked for again in this
        // piece: no page will have appeared since.
        bool paraLost = false, runLost = false;
        for (uint64_t k = 0; k < chars; ++k, ++cp, fc += width) {
            if (fc == runLim && runOpen) {
                ozHandleElement(ps, TagCharPropEnd, &chp, chpChanged);
                runOpen = false;
            }
            if (cp == cmtLim && cmtOpen) {
                ozHandleElement(ps, TagCommentEnd, atrd, 0);
                cmtOpen = false;
            }
            if (fc == paraLim && paraOpen) {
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
            if (fc == secLim && secOpen) {
                ozHandleElement(ps, TagSectionEnd, &sep, sepChanged);
                secOpen = false;
            }
            if (secLim == kNoFC || fc == secLim) {
                sepChanged = ozGetSimpleSectionBounds(version, ps, &sep, &secFirst, &secLim, cp, &ps->clx, t.seds,
                                                      &sectionPiece, t.sedCps, t.sedCount, &ps->stsh, main);
            }
            if (fc == secFirst && !secOpen) {
                ozHandleElement(ps, TagSectionBegin, &sep, sepChanged);
                secOpen = true;
            }
            if (!paraLost && (paraLim == kNoFC || fc == paraLim)) {
                if (ozGetSimpleParaBounds(version, &papPage, &paraFirst, &paraLim, ozConvertCPToFC(cp, &ps->clx),
                                          t.papBtes, t.papFcs, t.papCount, main) != 0) {
                    paraLost = true;
                } else if (!paraOpen && paraFirst != fc) {
                    ozWarning("There is no paragraph due to open but one should be, plugging the gap.\n");
                    paraFirst = fc;
                }
            }
            if (fc == paraFirst && !paraOpen) {
                papChanged = ozAssembleSimplePAP(version, &pap, paraLim, &papPage, &ps->stsh, ps->dataStream);
                uint32_t nextFirst = kNoFC, nextLim = kNoFC;
                if (ozGetSimpleParaBounds(version, &nextPage, &nextFirst, &nextLim, paraLim, t.papBtes, t.papFcs,
                                          t.papCount, main) == 0)
                    ozAssembleSimplePAP(version, &ps->nextPap, nextLim, &nextPage, &ps->stsh, ps->dataStream);
                else
                    ozInitPAP(&ps->nextPap);
                if (!pap.fInTable) ps->tableAnalysed = 0;
                ozHandleElement(ps, TagParaBegin, &pap, papChanged);
                runLim = fc;
                paraOpen = true;
            }
            if (cmtLim == kNoFC || (cp == cmtLim && !cmtOpen)) {
                atrd = ozGetCommentBounds(&cmtFirst, &cmtLim, cp, &nextComment, t.atrds, t.atrdCps, t.atrdCount,
                                          &t.atnBookmarks, t.bkfs, t.bkfCps, t.bkfCount, t.bkls, t.bklCps,
                                          t.bklCount);
            }
            if (cp == cmtFirst && !cmtOpen && atrd) {
                ozHandleElement(ps, TagCommentBegin, atrd, 0);
                cmtOpen = true;
            }
            if (!runLost && (runLim == kNoFC || fc == runLim)) {
                if (ozGetSimpleCharBounds(version, &chpPage, &runFirst, &runLim, cp, &ps->clx, t.chpBtes, t.chpFcs,
                                          t.chpCount, main) != 0) {
                    runLost = true;
                    if (runLim == fc) runLim = kNoFC;
                } else if (!runOpen && runFirst != fc) {
                    if (!runResumes)
                        ozWarning("There is no character run due to open but one should be, plugging the gap.\n");
                    runFirst = fc;
                }
                runResumes = false;
            }
            if (fc == runFirst && !runOpen) {
                chp.istd = pap.istd;
                chpChanged = ozAssembleSimpleCHP(version, &chp, runLim, &chpPage, &ps->stsh);
                ozHandleElement(ps, TagCharPropBegin, &chp, chpChanged);
                runOpen = true;
            }
            uint16_t ch = text.next(chartype);
            if (ch == 7 && !chp.fSpec) ps->cellEnded = 1;
            ps->currentCp = cp;
            ozOutputTextChar(ch, static_cast<uint8_t>(chartype), ps, &chp);
        }
        if (fc == paraLim && paraOpen) {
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
    t.atrds.clear();
    t.atrdCps.clear();
    t.bkfs.clear();
    t.bkfCps.clear();
    t.bkls.clear();
    t.bklCps.clear();
    ps->fspas.clear();
    ps->fspaCps.clear();
    ps->nooffspa = 0;
    ps->fdoas.clear();
    ps->fdoaCps.clear();
    ps->nooffdoa = 0;
    ozReleasePAPX_FKP(&papPage);
    ozReleasePAPX_FKP(&nextPage);
    ozReleaseCHPX_FKP(&chpPage);
    ozHandleDocument(ps, TagDocEnd);
    oz::releaseAfterDocEnd(ps, t);
    return 0;
}
