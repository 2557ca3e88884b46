/*
 * Reads the piece table (CLX) from the table stream or from bytes already in memory, and maps
 * character positions to their place in the document stream. Piece descriptors and property groups
 * are parsed into a CLX. For older formats without extended characters, every piece's fc is
 * rewritten so that it reads as 8-bit text. Until clipCLX sets streamLimit, it stays UINT64_MAX
 * and pieceEnd cuts nothing. The lookups map CPs to FCs, find pieces and their bounds, and guess
 * the charset or whether the text is 16-bit.
 */
#include "model/clx.h"

#include <algorithm>
#include <new>

#include "model/codepage.h"
#include "model/fib.h"
#include "model/oz.h"
#include "model/plcf.h"
#include "storage/error.h"
#include "storage/generic.h"

namespace {

// Returned where there is no file position; clamp32 keeps every real position below it, so the two
// never collide.
constexpr uint32_t kNoFC = 0xFFFFFFFFu;

// Width in bytes of one character of a piece, and its file position.
uint32_t piecePos(const PCD& pcd, int* chartype) {
    int eightBit = 0;
    // ozNormFC gives the byte position and reports in eightBit whether the piece is 8-bit.
    // chartype is 1 for 8-bit text (one byte per character) and 0 for 16-bit (two bytes).
    uint32_t pos = ozNormFC(pcd.fc, &eightBit);
    if (chartype) *chartype = eightBit ? 1 : 0;
    return pos;
}

// End of the piece's bytes, cut at the end of the document stream; never
// before the piece's start.
uint64_t pieceEnd(const CLX* clx, uint32_t piece, uint64_t start, uint64_t width) {
    uint64_t len = uint64_t(clx->cps[piece + 1]) - clx->cps[piece];
    uint64_t end = start + len * width;
    if (end > clx->streamLimit) {
        // A piece that starts at or past the limit comes back empty, never with a negative length.
        if (start >= clx->streamLimit) return start;
        // The cut keeps whole characters only: start 100, width 2 and limit 105 give (105-100)/2*2
        // = 4, so end is 104.
        end = start + (clx->streamLimit - start) / width * width;
    }
    return end;
}

// Any value at or above kNoFC becomes kNoFC - 1, so a real position is never mistaken for "none".
uint32_t clamp32(uint64_t v) { return v >= kNoFC ? kNoFC - 1 : static_cast<uint32_t>(v); }

}  // namespace

void ozInitPRM(PRM* prm) { *prm = PRM{}; }

void oz::readPRMBody(PRM& prm, oz::ByteCursor& cur) {
    uint16_t v = cur.u16();
    // Reset first, so the fields of the form not in use stay zero.
    prm = PRM{};
    // Bit 0 selects the form. In the complex form, the other 15 bits are igrpprl. In the simple
    // form, bits 1-7 give isprm and the high byte gives val: 0x3404 gives isprm 2 and val 0x34.
    prm.fComplex = v & 1;
    if (prm.fComplex) {
        prm.igrpprl = static_cast<uint16_t>(v >> 1);
    } else {
        prm.isprm = static_cast<uint8_t>((v >> 1) & 0x7F);
        prm.val = static_cast<uint8_t>(v >> 8);
    }
}

void ozGetPRM(PRM* prm, ozStream* s) {
    uint8_t b[2];
    ozStream_read(b, 1, 2, s);
    oz::ByteCursor cur(b, 2);
    oz::readPRMBody(*prm, cur);
}

void ozInitPCD(PCD* pcd) { *pcd = PCD{}; }

void oz::readPCDBody(PCD& pcd, oz::ByteCursor& cur) {
    // Eight bytes in all (flag byte, fn, four-byte fc, two-byte PRM), which is the record size
    // passed to readPLCF and parsePLCF.
    uint8_t f = cur.u8();
    pcd.fNoParaLast = f & 1;
    pcd.fPaphNil = (f >> 1) & 1;
    pcd.fCopied = (f >> 2) & 1;
    pcd.reserved = (f >> 3) & 0x1F;
    pcd.fn = cur.u8();
    pcd.fc = cur.u32();
    oz::readPRMBody(pcd.prm, cur);
}

void ozGetPCD(PCD* pcd, ozStream* s) {
    uint8_t b[8];
    ozStream_read(b, 1, 8, s);
    oz::ByteCursor cur(b, 8);
    oz::readPCDBody(*pcd, cur);
}

int ozGetPCD_PLCF(std::vector<PCD>& pcds, std::vector<uint32_t>& cps, uint32_t* count, uint32_t fc, uint32_t lcb,
                  ozStream* s) {
    try {
        oz::Plcf<PCD> table;
        oz::readPLCF(s, fc, lcb, 8, table, oz::readPCDBody, "piece table");
        pcds = std::move(table.recs);
        cps = std::move(table.cps);
        *count = static_cast<uint32_t>(pcds.size());
        return 0;
    } catch (const std::bad_alloc&) {
        ozError(("NO MEM 1, failed to alloc %u bytes\n", lcb));
        pcds.clear();
        cps.clear();
        *count = 0;
        return 1;
    }
}

int ozReleasePCD_PLCF(std::vector<PCD>& pcds, std::vector<uint32_t>& cps) {
    pcds = {};
    cps = {};
    return 0;
}

void ozInitCLX(CLX* clx) { *clx = CLX{}; }

void oz::getCLXFromBucket(int version, CLX* clx, oz::ByteCursor& cur, uint8_t fExtChar) {
    // Earlier contents are dropped; on a cut or bad record, what was read before it stays.
    ozInitCLX(clx);
    try {
        while (cur.remaining() > 0) {
            uint8_t clxt = cur.u8();
            // Type 1 is a property group with a two-byte length; a short one is kept at the bytes
            // left, and its recorded size matches what was kept.
            if (clxt == 1) {
                uint16_t cb = cur.u16();
                auto bytes = cur.take(cb);
                if (bytes.size() < cb)
                    ozWarning("piece table: a property group of %u bytes is cut to the %zu bytes left\n", cb,
                              bytes.size());
                clx->grpprls.emplace_back(bytes.begin(), bytes.end());
                clx->grpprlSizes.push_back(static_cast<uint16_t>(bytes.size()));
                ++clx->grpprlCount;
            } else if (clxt == 2) {
                uint32_t lcb = cur.u32();
                auto bytes = cur.take(lcb);
                if (bytes.size() < lcb)
                    ozWarning("piece table: pieces of %u bytes are cut to the %zu bytes left\n", lcb, bytes.size());
                std::vector<uint8_t> plcf(bytes.begin(), bytes.end());
                oz::Plcf<PCD> table;
                oz::parsePLCF(plcf, 8, table, oz::readPCDBody, "piece table");
                clx->pcds = std::move(table.recs);
                clx->cps = std::move(table.cps);
                clx->pieceCount = static_cast<uint32_t>(clx->pcds.size());
                // Example: fc 0x200 becomes 0x40000400, which by the bit-30 rule reads as 8-bit
                // text at 0x400/2 = 0x200.
                if (version <= FORMAT_WORD7 && !fExtChar) {
                    // These versions store 8-bit text at the position given:
                    // mark every piece so that it reads that way.
                    for (auto& pcd : clx->pcds) pcd.fc = (pcd.fc << 1) | 0x40000000u;
                }
            } else {
                // Any other type ends the parse; the pieces and groups already read are kept.
                ozError(("clxt is not 1 or 2, it is %d\n", clxt));
                return;
            }
        }
    } catch (const std::bad_alloc&) {
        ozError(("NO MEM 1, failed to alloc memory for the piece table; it ends here\n"));
    }
}

void ozGetCLX(int version, CLX* clx, uint32_t fc, uint32_t lcb, uint8_t fExtChar, ozStream* s) {
    ozInitCLX(clx);
    std::vector<uint8_t> bytes;
    // When the table can't be read, the CLX stays empty.
    if (!oz::readTable(s, fc, lcb, bytes, "piece table")) return;
    oz::ByteCursor cur(bytes);
    oz::getCLXFromBucket(version, clx, cur, fExtChar);
}

void ozReleaseCLX(CLX* clx) {
    clx->grpprls = {};
    clx->grpprlSizes = {};
    clx->grpprlCount = 0;
    ozReleasePCD_PLCF(clx->pcds, clx->cps);
    clx->pieceCount = 0;
}

void ozBuildCLXForSimple6(CLX* clx, const FIB* fib) {
    // One piece covers the whole main text, CPs 0 to ccpText, starting at fcMin; without extended
    // characters it gets the same 8-bit marking as the older formats in getCLXFromBucket.
    clx->pcds.assign(1, PCD{});
    clx->cps = {0, fib->ccpText};
    clx->pieceCount = 1;
    uint32_t fc = fib->fcMin;
    if (!fib->fExtChar) fc = (fc << 1) | 0x40000000u;
    clx->pcds[0].fc = fc;
}

void oz::clipCLX(CLX* clx, uint64_t mainStreamSize) {
    // Set first: pieceEnd reads it below, and every later FC bound is cut by it.
    clx->streamLimit = mainStreamSize;
    // Pieces hold distinct bytes of the document stream, so together they
    // cannot hold more text than the stream has bytes. Pieces that overlap
    // would have the walk read the same bytes again and again (a few
    // thousand pieces over one large stretch make billions of characters):
    // the table ends at the first piece past what the stream can hold.
    uint64_t taken = 0;
    for (uint32_t i = 0; i < clx->pieceCount; ++i) {
        int chartype = 1;
        uint64_t start = piecePos(clx->pcds[i], &chartype);
        uint64_t width = chartype == 1 ? 1 : 2;
        // full is the uncut end, used only for the warning; the running total uses the cut end.
        uint64_t full = start + (uint64_t(clx->cps[i + 1]) - clx->cps[i]) * width;
        if (full > mainStreamSize) {
            ozWarning("piece %u (characters %u to %u) runs past the end of the document stream; it is cut there\n",
                      i, clx->cps[i], clx->cps[i + 1]);
        }
        taken += pieceEnd(clx, i, start, width) - start;
        // Example: a 1000-byte stream with pieces of 600 and 500 bytes gives taken = 1100 after
        // the second piece, so the table keeps piece 0 only.
        if (taken > mainStreamSize) {
            ozWarning("the pieces from piece %u on claim more text than the document stream holds (%llu bytes); "
                      "the piece table ends before it\n",
                      i, static_cast<unsigned long long>(mainStreamSize));
            clx->pieceCount = i;
            clx->pcds.resize(i);
            clx->cps.resize(size_t(i) + 1);
            break;
        }
    }
}

uint32_t ozConvertCPToFC(uint32_t cp, const CLX* clx) {
    if (clx->pieceCount == 0) return kNoFC;
    // CPs ascend (the PLCF reader ends the table where they go down), so the
    // piece is the last one that starts at or before cp.
    auto it = std::upper_bound(clx->cps.begin(), clx->cps.begin() + clx->pieceCount, cp);
    // upper_bound finds the first start past cp, and the piece before it is the candidate; when cp
    // lies before every start, piece 0 is the candidate.
    uint32_t i = it == clx->cps.begin() ? 0 : static_cast<uint32_t>(it - clx->cps.begin()) - 1;
    // A cp outside every piece is mapped through the last piece: with cps {0,10,30}, cp 40 in a
    // 16-bit last piece gives pos + (40-10)*2 = pos + 60.
    if (!(clx->cps[i] <= cp && cp < clx->cps[i + 1])) i = clx->pieceCount - 1;
    int chartype = 1;
    uint64_t pos = piecePos(clx->pcds[i], &chartype);
    // A CP before the piece's start (only the last piece, extrapolated) maps below it.
    int64_t delta = int64_t(cp) - int64_t(clx->cps[i]);
    int64_t fc = int64_t(pos) + delta * (chartype == 1 ? 1 : 2);
    // A result below zero is held at 0, and one past 32 bits at kNoFC - 1.
    if (fc < 0) fc = 0;
    return clamp32(static_cast<uint64_t>(fc));
}

int ozGetPieceBoundsFC(uint32_t* fcFirst, uint32_t* fcLim, const CLX* clx, uint32_t piece) {
    // Returns -1 for a piece past the table, leaving fcFirst and fcLim untouched.
    if (piece >= clx->pieceCount) return -1;
    int chartype = 1;
    uint64_t start = piecePos(clx->pcds[piece], &chartype);
    *fcFirst = static_cast<uint32_t>(start);
    *fcLim = clamp32(pieceEnd(clx, piece, start, chartype == 1 ? 1 : 2));
    return chartype;
}

int ozGetPieceBoundsCP(uint32_t* cpFirst, uint32_t* cpLim, const CLX* clx, uint32_t piece) {
    if (piece >= clx->pieceCount) return -1;
    *cpFirst = clx->cps[piece];
    *cpLim = clx->cps[piece + 1];
    return 0;
}

int ozGetPieceFromCP(uint32_t cp, const CLX* clx) {
    // A linear scan over half-open ranges; unlike ozConvertCPToFC, a cp outside every piece gives
    // -1.
    for (uint32_t i = 0; i < clx->pieceCount; ++i)
        if (clx->cps[i] <= cp && cp < clx->cps[i + 1]) return static_cast<int>(i);
    return -1;
}

uint32_t ozGetEndFCPiece(uint32_t piece, const CLX* clx) {
    uint32_t first = 0, lim = 0;
    // kNoFC when the piece does not exist.
    if (ozGetPieceBoundsFC(&first, &lim, clx, piece) < 0) return kNoFC;
    return lim;
}

int ozQuerySamePiece(uint32_t fc, const CLX* clx, uint32_t piece) {
    uint32_t first = 0, lim = 0;
    if (ozGetPieceBoundsFC(&first, &lim, clx, piece) < 0) return 0;
    // fcLim is exclusive, so an fc equal to the piece's cut end gives 0, as does a piece that does
    // not exist.
    return first <= fc && fc < lim ? 1 : 0;
}

const char* ozAutoCharset(ozParseState* ps) {
    for (uint32_t i = 0; i < ps->clx.pieceCount; ++i) {
        int chartype = 1;
        piecePos(ps->clx.pcds[i], &chartype);
        // Any 16-bit piece makes the answer UTF-8.
        if (chartype == 0) return "UTF-8";
    }
    // A document whose styles or fonts are in another script than Western
    // European gets the charset that holds every script.
    if (oz::namesOtherCodePage(ps)) return "UTF-8";
    // Otherwise only the four listed language ids get iso-8859-15, and every other id gets UTF-8.
    switch (ps->fib.lid) {
        case 0x407:
        case 0x807:
        case 0x409:
        case 0xC09:
            return "iso-8859-15";
        default:
            return "UTF-8";
    }
}

int ozGuess16bit(const std::vector<PCD>& pcds, const std::vector<uint32_t>& cps, uint32_t count) {
    struct Span {
        uint32_t fc;
        uint64_t len;
    };
    // n is the smallest of count, the descriptors and the pieces that cps bounds, so no index runs
    // past either vector.
    size_t n = std::min<size_t>({count, pcds.size(), cps.empty() ? 0 : cps.size() - 1});
    std::vector<Span> spans(n);
    // Each piece is sized as if 16-bit, at two bytes per character, from its fc as stored.
    for (size_t i = 0; i < n; ++i) spans[i] = {pcds[i].fc, 2 * (uint64_t(cps[i + 1]) - cps[i])};
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.fc < b.fc; });
    // Sorted by start, any overlap means the pieces can't all be 16-bit. For example, fc 0 with 10
    // characters spans 20 bytes, so a next piece at 16 overlaps and gives 0. No pieces, or no
    // overlap, gives 1.
    for (size_t i = 0; i + 1 < n; ++i)
        if (spans[i].fc + spans[i].len > spans[i + 1].fc) return 0;
    return 1;
}
