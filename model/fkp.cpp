/*
 * Turns an FC into the 512-byte formatted disk page that holds its paragraph or character
 * properties, and reads such pages. A bin table (readBinTable, through readPLCF) maps FC intervals
 * to page numbers, and ozGetBTE_FromFC picks the entry for an FC. ozGetPAPX_FKP and ozGetCHPX_FKP
 * then get the page through cachedPage, which hands out a shared record from a four-entry ring per
 * kind and calls readPage only on a miss. The caller's record keeps spans into that page, which
 * stay valid while the record holds the page. The search helpers at the end scan a page's FCs for
 * neighbours of a given FC.
 */
#include "model/fkp.h"

#include <new>

#include "model/bounds.h"
#include "model/oz.h"
#include "model/plcf.h"
#include "storage/error.h"
#include "storage/generic.h"

namespace {

constexpr size_t kPageSize = 512;
// The last byte of a page holds its run count, so the arrays and exceptions may only use bytes 0
// to 510.
constexpr size_t kCrunAt = 511;

enum class Kind { Para, Char };

// Fills `page` with page pn of the stream. A page record refilled in place
// keeps the capacity of its arrays and of its exceptions' grpprls, so that
// reading a page into a record the cache has used before allocates nothing.
void readPage(oz::FKPPage& page, Kind kind, int version, uint32_t pn, ozStream* s) {
    page.pn = pn;
    // Zeroing first means a null stream, a page past the stream's end or a short read leaves
    // zeros, and such a page reads as crun 0 with no runs.
    page.bytes.fill(0);
    uint64_t at = uint64_t(pn) * kPageSize;
    if (s && at < oz::streamSize(s)) {
        ozStream_goto(s, static_cast<uint32_t>(at));
        ozStream_read(page.bytes.data(), 1, kPageSize, s);
    }
    uint8_t crun = page.bytes[kCrunAt];
    // The space check needs 4 bytes per FC (crun + 1 of them) plus one entry per run. For Word 97
    // paragraph pages with 13-byte entries, crun 29 needs 120 + 377 = 497 bytes and fits, but crun
    // 30 needs 514 and is refused. For character pages with 1-byte entries the limit is 101, since
    // 408 + 101 = 509.
    size_t entry = kind == Kind::Char ? 1 : version == FORMAT_WORD8 ? 13 : 7;
    if (4 * (size_t(crun) + 1) + entry * crun > kCrunAt) {
        ozWarning("%s page %u declares %u runs, more than a page can hold; it is taken as empty\n",
                  kind == Kind::Char ? "character" : "paragraph", pn, crun);
        crun = 0;
    }
    page.crun = crun;
    // The cursor is bounded to the 511 data bytes, so the FC and entry reads cannot touch the crun
    // byte.
    oz::ByteCursor cur(page.bytes.data(), kCrunAt);
    page.rgfc.resize(size_t(crun) + 1);
    for (auto& fc : page.rgfc) fc = cur.u32();
    page.offsets.resize(crun);
    page.rgbx.resize(kind == Kind::Para ? crun : 0);
    if (kind == Kind::Para) {
        for (size_t i = 0; i < crun; ++i) {
            if (version == FORMAT_WORD8)
                ozGetBX(&page.rgbx[i], cur);
            else
                ozGetBX6(&page.rgbx[i], cur);
            page.offsets[i] = page.rgbx[i].offset;
        }
    } else {
        for (auto& o : page.offsets) o = cur.u8();
    }
    // Each exception reader gets the page's data bytes only (the crun byte
    // excluded), so an odd offset or length cannot take it off the page.
    std::span<const uint8_t> data(page.bytes.data(), kCrunAt);
    page.grppapx.resize(kind == Kind::Para ? crun : 0);
    page.grpchpx.resize(kind == Kind::Char ? crun : 0);
    for (size_t i = 0; i < crun; ++i) {
        // Offsets are counted in 2-byte words, so an offset of 40 puts the exception at byte 80.
        // An offset of 0 means the run has no exception, and the run then gets a default record.
        size_t pos = 2 * size_t(page.offsets[i]);
        if (kind == Kind::Para) {
            if (pos != 0)
                ozGetPAPX(version, &page.grppapx[i], data, pos);
            else
                ozInitPAPX(&page.grppapx[i]);
        } else {
            if (pos != 0)
                ozGetCHPX(version, &page.grpchpx[i], data, pos);
            else
                ozInitCHPX(&page.grpchpx[i]);
        }
    }
}

std::shared_ptr<const oz::FKPPage> cachedPage(oz::FKPCaches& caches, Kind kind, int version, uint32_t pn,
                                          ozStream* s) {
    oz::PageCache& cache = kind == Kind::Para ? caches.papx : caches.chpx;
    // A hit needs the same page number, stream and version, because the same number in another
    // document or format is another page.
    for (const auto& e : cache.entries)
        if (e.page && e.page->pn == pn && e.stream == s && e.version == version) return e.page;
    // Only misses are counted, so a test can tell cached reads from fresh ones.
    ++caches.pagesRead;
    auto& e = cache.entries[cache.next];
    // Slots are replaced round-robin. After pages 10, 11, 12 and 13 are read, reading page 14
    // reuses the slot that held page 10.
    cache.next = (cache.next + 1) % cache.entries.size();
    // A record nobody else holds is refilled where it is; one a caller
    // still holds stays as it is, and the cache takes a new record.
    if (!e.page || e.page.use_count() > 1) e.page = std::make_shared<oz::FKPPage>();
    readPage(*e.page, kind, version, pn, s);
    e.stream = s;
    e.version = version;
    return e.page;
}

}  // namespace

std::span<const uint8_t> oz::fkpRunBytes(const oz::FKPPage& page, size_t i) {
    // For example, offset 255 gives byte 510 and a 1-byte span. Any offset whose doubled value
    // reaches 511 gives an empty span.
    if (i >= page.offsets.size() || page.offsets[i] == 0) return {};
    size_t at = 2 * size_t(page.offsets[i]);
    if (at >= kCrunAt) return {};
    return std::span<const uint8_t>(page.bytes.data() + at, kCrunAt - at);
}

void ozInitBTE(BTE* bte) { *bte = BTE{}; }
void ozCopyBTE(BTE* dest, const BTE* src) { *dest = *src; }

void oz::readBTEBody(BTE& bte, oz::ByteCursor& cur) {
    uint32_t v = cur.u32();
    // The low 22 bits are the page number and the high 10 bits are spare. A stored value of
    // 0x00C00005 gives pn 5 and unused 3.
    bte.pn = v & 0x3FFFFF;
    bte.unused = v >> 22;
}

void oz::readBTE6Body(BTE& bte, oz::ByteCursor& cur) {
    // A Word 6 entry is only a 2-byte page number, so the record is cleared first and unused stays
    // 0.
    bte = BTE{};
    bte.pn = cur.u16();
}

void ozGetBTE(BTE* bte, ozStream* s) {
    uint8_t b[4];
    ozStream_read(b, 1, 4, s);
    oz::ByteCursor cur(b, 4);
    oz::readBTEBody(*bte, cur);
}

namespace {

// False when the table could not be held in memory (reported, table empty).
template <class Reader>
bool readBinTable(oz::BinTable& table, uint32_t fc, uint32_t lcb, ozStream* s, size_t entrySize, Reader read) {
    try {
        oz::readPLCF(s, fc, lcb, entrySize, table, read, "bin table");
        return true;
    } catch (const std::bad_alloc&) {
        ozError(("NO MEM 1, failed to alloc %u bytes\n", lcb));
        table.clear();
        return false;
    }
}

}  // namespace

int ozGetBTE_PLCF(oz::BinTable& table, uint32_t fc, uint32_t lcb, ozStream* s) {
    return readBinTable(table, fc, lcb, s, 4, oz::readBTEBody) ? 0 : 1;
}

int ozGetBTE_PLCF6(oz::BinTable& table, uint32_t fc, uint32_t lcb, ozStream* s) {
    return readBinTable(table, fc, lcb, s, 2, oz::readBTE6Body) ? 0 : 1;
}

int ozGetBTE_FromFC(BTE* out, uint32_t fc, const oz::BinTable& table) {
    size_t n = table.size();
    if (n == 0) return 1;
    // An FC that no interval holds falls back to the last entry rather than failing. Only an empty
    // table returns 1.
    size_t i = table.find(fc, [](uint32_t stored) { return ozNormFC(stored, nullptr); });
    *out = table.recs[i == oz::BinTable::npos ? n - 1 : i];
    return 0;
}

void ozListBTE_PLCF(const oz::BinTable& table) {
    for (size_t i = 0; i < table.size(); ++i)
        ozError(("range %x %x is pn %d\n", table.cps[i], table.cps[i + 1], table.recs[i].pn));
}

void ozGetBX(BX* bx, oz::ByteCursor& cur) {
    // The offset byte plus the 12-byte PHE body make the 13-byte entry that readPage counts for
    // Word 97 pages. ozGetBX6 below reads 1 + 6 bytes, which makes the 7-byte Word 6 entry.
    bx->offset = cur.u8();
    oz::ByteCursor body = cur.sub(12);
    ozGetPHE(bx->phe, 0, body);
}

void ozGetBX6(BX* bx, oz::ByteCursor& cur) {
    bx->offset = cur.u8();
    oz::ByteCursor body = cur.sub(6);
    ozGetPHE6(bx->phe, body);
}

void ozInitPAPX_FKP(PAPX_FKP* fkp) { *fkp = PAPX_FKP{}; }
void ozInitCHPX_FKP(CHPX_FKP* fkp) { *fkp = CHPX_FKP{}; }

void ozGetPAPX_FKP(ozParseState* ps, int version, PAPX_FKP* fkp, uint32_t pn, ozStream* mainStream) {
    // The record's spans point into the shared page's vectors, and fkp->page keeps that page alive
    // for as long as the record holds it. This holds even after the cache moves on to other pages.
    auto page = cachedPage(ps->fkpCaches, Kind::Para, version, pn, mainStream);
    fkp->page = page;
    fkp->crun = page->crun;
    fkp->rgfc = page->rgfc;
    fkp->rgbx = page->rgbx;
    fkp->grppapx = page->grppapx;
}

void ozGetCHPX_FKP(ozParseState* ps, int version, CHPX_FKP* fkp, uint32_t pn, ozStream* mainStream) {
    auto page = cachedPage(ps->fkpCaches, Kind::Char, version, pn, mainStream);
    fkp->page = page;
    fkp->crun = page->crun;
    fkp->rgfc = page->rgfc;
    fkp->rgb = page->offsets;
    fkp->grpchpx = page->grpchpx;
}

// Resetting the record drops its shared hold. A cache slot whose page nobody else holds can then
// be refilled in place instead of being reallocated.
void ozReleasePAPX_FKP(PAPX_FKP* fkp) { ozInitPAPX_FKP(fkp); }
void ozReleaseCHPX_FKP(CHPX_FKP* fkp) { ozInitCHPX_FKP(fkp); }

void oz::resetFKPCaches(ozParseState* ps) {
    // Only the two caches are cleared. pagesRead keeps counting across resets.
    ps->fkpCaches.papx = oz::PageCache{};
    ps->fkpCaches.chpx = oz::PageCache{};
    oz::resetPageStepping(ps);
}

size_t oz::fkpPagesRead(const ozParseState* ps) { return ps->fkpCaches.pagesRead; }

int ozGetIndexFCInFKP_PAPX(const PAPX_FKP* fkp, uint32_t fc) {
    // The scan starts at index 1, skipping the page's first FC, and returns the first index whose
    // normalised FC equals fc. When no FC matches, it returns 1, the same value as a match at
    // index 1.
    for (size_t i = 1; i < fkp->rgfc.size(); ++i)
        if (ozNormFC(fkp->rgfc[i], nullptr) == fc) return static_cast<int>(i);
    return 1;
}

uint32_t ozSearchNextLargestFCPAPX_FKP(const PAPX_FKP* fkp, uint32_t fc) {
    uint32_t best = 0;
    for (uint32_t stored : fkp->rgfc) {
        uint32_t v = ozNormFC(stored, nullptr);
        // This finds the largest FC below fc, but an exact match anywhere on the page wins and
        // gives fc + 1. With FCs 100, 200, 300, an fc of 250 gives 200 and an fc of 200 gives 201.
        // The result is 0 when every FC is at or above fc.
        if (v < fc && v > best) best = v;
        if (v == fc) best = fc + 1;
    }
    return best;
}

uint32_t ozSearchNextLargestFCCHPX_FKP(const CHPX_FKP* fkp, uint32_t fc) {
    uint32_t best = 0;
    for (uint32_t stored : fkp->rgfc) {
        uint32_t v = ozNormFC(stored, nullptr);
        // This finds the largest FC at or below fc, with equality allowed. With FCs 100, 200, 300,
        // an fc of 200 gives 200 and an fc of 50 gives 0.
        if (v <= fc && v > best) best = v;
    }
    return best;
}

uint32_t ozSearchNextSmallestFCPAPX_FKP(std::span<const uint32_t> rgfc, uint32_t fc) {
    uint32_t best = 0xFFFFFFFFu;
    for (uint32_t stored : rgfc) {
        uint32_t v = ozNormFC(stored, nullptr);
        // This finds the smallest FC strictly above fc, and 0xFFFFFFFF when there is none. With
        // FCs 100, 200, 300, an fc of 250 gives 300 and an fc of 300 gives 0xFFFFFFFF.
        if (v > fc && v < best) best = v;
    }
    return best;
}
