/*
 * Parses a style sheet: a header, then cstd styles, each preceded by its byte length and read
 * through its own bounded cursor so that every style starts at its declared offset. Every style is
 * then expanded into full properties along its based-on chain. ozGenerateStyle builds a style from
 * its base's properties plus its own exceptions, so a base must be expanded before the styles on
 * it. Styles with no base come first, with istdNormalChar ahead of the rest when there are more
 * than 10 styles, and each following pass expands the styles whose base the pass before finished.
 * The base length chooses the Word 6 layout, which decides both the name width and the grpprl
 * readers.
 */
#include "model/stylesheet.h"

#include <algorithm>

#include "storage/error.h"

namespace {

// Pads to an even offset from the STD's start.
void padEven(oz::ByteCursor& cur) {
    if (cur.pos() & 1) cur.skip(1);
}

// A paragraph style keeps a paragraph and a character exception and a character style keeps one;
// any other kind keeps none, so its exceptions are read past and dropped.
int exceptionSlots(unsigned sgc) {
    if (sgc == sgcPara) return 2;
    if (sgc == sgcChp) return 1;
    return 0;
}

uint16_t baseOf(const STSH* stsh, uint16_t istd) {
    uint16_t base = stsh->std[istd].istdBase;
    // A base outside the sheet is treated as istdNil.
    return base < stsh->std.size() ? base : istdNil;
}

}  // namespace

void ozInitSTSHI(STSHI* stshi) { *stshi = STSHI{}; }

void ozGetSTSHI(STSHI* stshi, uint16_t cbStshi, oz::ByteCursor& cur) {
    ozInitSTSHI(stshi);
    // The header is read through a cursor of its declared size, so cur ends past the declared
    // header whatever fields this code knows.
    oz::ByteCursor hdr = cur.sub(cbStshi);
    stshi->cstd = hdr.u16();
    stshi->cbSTDBaseInFile = hdr.u16();
    uint16_t flags = hdr.u16();
    stshi->fStdStylenamesWritten = flags & 1;
    stshi->fSpare = flags >> 1;
    stshi->stiMaxWhenSaved = hdr.u16();
    stshi->istdMaxFixedWhenSaved = hdr.u16();
    stshi->nVerBuiltInNamesWhenSaved = hdr.u16();
    // The font list fills only as far as the declared header holds whole words.
    for (auto& ftc : stshi->rgftcStandardChpStsh) {
        if (hdr.remaining() < 2) break;
        ftc = hdr.u16();
    }
}

void ozInitSTD(STD* std) { *std = STD{}; }

int ozGetSTD(STD* std, uint16_t cbSTDBaseInFile, oz::ByteCursor& cur) {
    ozInitSTD(std);
    uint16_t w = cur.u16();
    // The low 12 bits hold sti and the top four bits hold flags. The next two words split the same
    // way, with 4 low bits and a 12-bit index.
    std->sti = w & 0x0FFF;
    std->fScratch = (w >> 12) & 1;
    std->fInvalHeight = (w >> 13) & 1;
    std->fHasUpe = (w >> 14) & 1;
    std->fMassCopy = (w >> 15) & 1;
    w = cur.u16();
    std->sgc = w & 0x000F;
    std->istdBase = w >> 4;
    w = cur.u16();
    std->cupx = w & 0x000F;
    std->istdNext = w >> 4;
    std->bchUpe = cur.u16();
    int word6 = 1;
    // A base of 8 bytes or fewer is the Word 6 layout. Bytes beyond 10 are skipped, so a base of
    // 18 skips 8.
    if (cbSTDBaseInFile > 8) {
        word6 = 0;
        w = cur.u16();
        std->fAutoRedef = w & 1;
        std->fHidden = (w >> 1) & 1;
        if (cbSTDBaseInFile > 10) cur.skip(cbSTDBaseInFile - 10u);
    }

    // Name: UTF-16 behind a Word 97 base, bytes behind a Word 6 one. Some
    // writers put 8-bit names behind a 10-byte base; the count then does not
    // fit the STD.
    bool wide = !word6;
    size_t count;
    if (wide) {
        size_t at = cur.pos();
        count = cur.u16();
        // When a 16-bit count cannot fit in the remaining bytes, the cursor rewinds and the name
        // is read with a byte count instead.
        if (count > cur.remaining()) {
            ozWarning("The names of the styles are not stored in unicode as is usual for this version, going to 8 bit\n");
            cur.seek(at);
            count = cur.u8();
            wide = false;
        }
    } else {
        count = cur.u8();
    }
    // count + 1 includes the terminator. For example, 20 wide characters announced with 30 bytes
    // left keeps 15 units.
    size_t chars = std::min(count + 1, cur.remaining() / (wide ? 2 : 1));
    if (chars < count + 1) ozWarning("style name of %zu characters runs past its style; cut\n", count);
    std->name.resize(chars);
    for (auto& c : std->name) c = wide ? cur.u16() : cur.u8();

    int slots = exceptionSlots(std->sgc);
    std->grupxf.resize(slots);
    for (unsigned k = 0; k < std->cupx; ++k) {
        padEven(cur);
        if (cur.remaining() < 2) {
            ozWarning("style exception %u of %u runs past its style\n", k, static_cast<unsigned>(std->cupx));
            break;
        }
        uint16_t cbUPX = cur.u16();
        auto bytes = cur.take(cbUPX);
        if (bytes.size() < cbUPX)
            ozWarning("style exception of %u bytes runs past its style; %zu bytes kept\n", cbUPX, bytes.size());
        // Extra exceptions are still read past, so the cursor stays aligned for what follows.
        if (k >= static_cast<unsigned>(slots)) continue;  // an exception this kind does not have
        UPXF& u = std->grupxf[k];
        if (cbUPX < 2) continue;  // holds nothing whole
        u.cbUPX = cbUPX;
        // Only a paragraph style's first exception begins with its own style index, and the rest
        // of it is the grpprl.
        bool paragraphForm = std->sgc == sgcPara && k == 0;
        if (paragraphForm) {
            oz::ByteCursor ex(bytes);
            u.istd = ex.u16();
            auto rest = ex.take(ex.remaining());
            u.grpprl.assign(rest.begin(), rest.end());
        } else {
            u.grpprl.assign(bytes.begin(), bytes.end());
        }
    }
    // The cursor ends on an even offset, and the return value is 1 for the Word 6 base layout.
    padEven(cur);
    return word6;
}

void ozReleaseSTD(STD* std) {
    if (std) ozInitSTD(std);
}

void ozReleaseSTSH(STSH* stsh) { *stsh = STSH{}; }

void ozGetSTSH(STSH* stsh, uint32_t fcStshf, uint32_t lcbStshf, ozStream* table) {
    ozReleaseSTSH(stsh);
    if (lcbStshf == 0) return;
    std::vector<uint8_t> bytes;
    if (!oz::readTable(table, fcStshf, lcbStshf, bytes, "style sheet")) return;
    oz::getSTSHFromBucket(stsh, bytes);
}

void oz::getSTSHFromBucket(STSH* stsh, std::span<const uint8_t> bytes) {
    ozReleaseSTSH(stsh);
    oz::ByteCursor cur(bytes);
    if (cur.remaining() < 2) return;
    uint16_t cbStshi = cur.u16();
    ozGetSTSHI(&stsh->Stshi, cbStshi, cur);
    size_t cstd = stsh->Stshi.cstd;
    if (cstd == 0) return;
    // Every slot takes at least its two-byte length.
    size_t room = cur.remaining() / 2;
    if (cstd > room) {
        ozWarning("style sheet declares %zu styles but has room for %zu; only those are kept\n", cstd, room);
        cstd = room;
        stsh->Stshi.cstd = static_cast<uint16_t>(cstd);
    }
    stsh->std.resize(cstd);
    stsh->word6 = stsh->Stshi.cbSTDBaseInFile <= 8 ? 1 : 0;

    for (size_t i = 0; i < cstd; ++i) {
        if (cur.remaining() < 2) break;
        uint16_t cbStd = cur.u16();
        // A zero-length slot is skipped, so it stays a default style with cupx 0, which
        // ozGenerateStyle leaves alone.
        if (cbStd == 0) continue;
        if (cbStd > cur.remaining())
            ozWarning("style %zu of %u bytes runs past the style sheet\n", i, static_cast<unsigned>(cbStd));
        // The STD's own bytes: the next style starts at its declared end
        // whatever this one held.
        oz::ByteCursor one = cur.sub(cbStd);
        ozGetSTD(&stsh->std[i], stsh->Stshi.cbSTDBaseInFile, one);
    }

    // Expand base first. A base at or beyond cstd counts as no base.
    std::vector<uint16_t> bases(cstd), next(cstd);
    for (size_t i = 0; i < cstd; ++i) {
        uint16_t b = stsh->std[i].istdBase;
        if (b != istdNil && b >= cstd) {
            ozWarning("style %zu is based on style %u of %zu; taken as based on none\n", i, b, cstd);
            b = istdNil;
        }
        bases[i] = b;
    }
    const uint16_t word6 = stsh->word6;
    // Expanding istdNormalChar first means it is ready before other styles read from it during
    // their own expansion.
    if (cstd > 10 && bases[istdNormalChar] == istdNil) ozGenerateStyle(stsh, istdNormalChar, word6);
    for (size_t i = 0; i < cstd; ++i)
        if (bases[i] == istdNil) ozGenerateStyle(stsh, static_cast<uint16_t>(i), word6);
    // One level of the based-on chains per pass; a pass that expands nothing
    // ends it, so base cycles (never ready) cannot keep it going.
    for (;;) {
        bool any = false;
        for (size_t i = 0; i < cstd; ++i) {
            if (bases[i] != istdNil && bases[bases[i]] == istdNil) {
                next[i] = istdNil;
                ozGenerateStyle(stsh, static_cast<uint16_t>(i), word6);
                any = true;
            } else {
                next[i] = bases[i];
            }
        }
        bases.swap(next);
        if (!any) break;
    }
    // Any style still holding a base belongs to a cycle, or hangs off one, and was never expanded.
    size_t stuck = std::count_if(bases.begin(), bases.end(), [](uint16_t b) { return b != istdNil; });
    if (stuck)
        ozWarning("%zu styles are based on a cycle of styles; they start from the defaults\n", stuck);
}

void ozGenerateStyle(STSH* stsh, uint16_t istd, uint16_t word6) {
    if (istd >= stsh->std.size()) return;
    STD& s = stsh->std[istd];
    // A style with no exceptions, or one already expanded, is skipped, so repeated calls change
    // nothing.
    if (s.cupx == 0 || s.expanded) return;
    uint16_t base = baseOf(stsh, istd);
    // A paragraph style builds a PAP from its base plus its paragraph grpprl, and a CHP from its
    // base plus its character exception. A character style builds a CHPX from its base merged with
    // its own exception, using grpprl version 5 or 7.
    if (s.sgc == sgcPara) {
        if (s.cupx < 2) {
            ozWarning("paragraph style %u has %u exception; it starts from the defaults\n", istd,
                      static_cast<unsigned>(s.cupx));
            return;
        }
        auto pap = std::make_unique<PAP>();
        const UPXF& pu = s.grupxf[0];
        ozInitPAPFromIstd(pap.get(), base, stsh);
        // An empty exception carries no style index: the style is its own.
        uint16_t ownIstd = pu.cbUPX >= 2 ? pu.istd : istd;
        if (word6)
            ozAddPAPXFromBucket6(pap.get(), ownIstd, pu.grpprl, stsh);
        else
            ozAddPAPXFromBucket(pap.get(), ownIstd, pu.grpprl, stsh, nullptr);
        auto chp = std::make_unique<CHP>();
        ozInitCHPFromIstd(chp.get(), base, stsh);
        if (word6)
            ozAddCHPXFromBucket6(chp.get(), &s.grupxf[1], stsh);
        else
            ozAddCHPXFromBucket(chp.get(), &s.grupxf[1], stsh);
        if (chp->istd != istdNormalChar) {
            ozWarning("chp should have had istd set to istdNormalChar, doing it manually\n");
            chp->istd = istdNormalChar;
        }
        s.grupe.pap = std::move(pap);
        s.grupe.chp = std::move(chp);
        s.expanded = true;
    } else if (s.sgc == sgcChp) {
        auto chpx = std::make_unique<CHPX>();
        ozInitCHPXFromIstd(chpx.get(), base, stsh);
        // Word 6 exceptions are converted in place before they are merged.
        if (word6) ozUpdateCHPXBucket(&s.grupxf[0]);
        ozMergeCHPXFromBucket(chpx.get(), &s.grupxf[0], word6 ? 5 : 7);
        // The expanded CHPX carries the style's own index rather than its base's.
        chpx->istd = istd;
        s.grupe.chpx = std::move(chpx);
        s.expanded = true;
    } else {
        ozWarning("New document type\n");
    }
}
