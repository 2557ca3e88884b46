// Bin tables and formatted disk pages (FKPs): which 512-byte page of the
// document stream holds the paragraph or character properties of an FC, and
// the pages themselves.
//
// A page is read once into a record shared between a small cache per kind
// and every caller that asked for it: a caller's page stays valid and
// unchanged for as long as it holds it, whatever the cache reads next. A
// record no caller holds any more is refilled in place when the cache needs
// room, so reading page after page allocates nothing once the cache is warm.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model/chp.h"
#include "model/pap.h"
#include "model/plcf.h"
#include "model/records.h"
#include "storage/bytecursor.h"
#include "storage/support.h"

struct ozParseState;

// Bin table entry: the 22-bit page number and 10 spare bits.
struct BTE {
    uint32_t pn = 0;
    uint32_t unused = 0;
};

namespace oz {
// A bin table: the FC intervals of the text and the page of each.
using BinTable = Plcf<BTE>;
}  // namespace oz

// Paragraph page entry: the run's PAPX offset (in 2-byte words) and its height.
struct BX {
    uint8_t offset = 0;
    PHE phe{};
};

namespace oz {
// One page as read from the stream.
struct FKPPage {
    uint32_t pn = 0;
    uint8_t crun = 0;                // 0 when the page's arrays do not fit
    std::vector<uint32_t> rgfc;      // crun + 1 FCs as stored
    std::vector<BX> rgbx;            // paragraph pages
    std::vector<uint8_t> offsets;    // offset byte of each run (both kinds)
    std::vector<PAPX> grppapx;       // paragraph pages: each run's PAPX (empty for offset 0)
    std::vector<CHPX> grpchpx;       // character pages: each run's CHPX (empty for offset 0)
    std::array<uint8_t, 512> bytes{};
};

// The exception bytes of run i: from the run's offset to the end of the page
// data (the crun byte excluded), so a reader can never leave the page. Empty
// when the run has none (offset 0) or i is not a run of the page.
std::span<const uint8_t> fkpRunBytes(const FKPPage& page, size_t i);
}  // namespace oz

struct PAPX_FKP {
    std::shared_ptr<const oz::FKPPage> page;
    uint8_t crun = 0;
    std::span<const uint32_t> rgfc;  // crun + 1 entries, empty when no page
    std::span<const BX> rgbx;        // crun entries
    std::span<const PAPX> grppapx;   // crun entries
    // PAPX bytes of run i (see fkpRunBytes).
    std::span<const uint8_t> papx(size_t i) const {
        return page ? oz::fkpRunBytes(*page, i) : std::span<const uint8_t>();
    }
};

struct CHPX_FKP {
    std::shared_ptr<const oz::FKPPage> page;
    uint8_t crun = 0;
    std::span<const uint32_t> rgfc;
    std::span<const uint8_t> rgb;    // crun offsets
    std::span<const CHPX> grpchpx;   // crun entries
    std::span<const uint8_t> chpx(size_t i) const {
        return page ? oz::fkpRunBytes(*page, i) : std::span<const uint8_t>();
    }
};

namespace oz {

// One cached page per kind. The cache remembers which stream and version the
// page came from: a page number alone does not say which document it is of.
struct PageCache {
    struct Entry {
        std::shared_ptr<FKPPage> page;  // null: nothing cached
        const ozStream* stream = nullptr;
        int version = 0;
    };
    // The walk's look-ahead and the table stepper go back and forth between
    // a few pages: hold the last four read, the oldest replaced first.
    std::array<Entry, 4> entries;
    size_t next = 0;
};

// A conversion's page caches and the number of pages it has read (which lets
// tests see the cache at work).
struct FKPCaches {
    PageCache papx;
    PageCache chpx;
    size_t pagesRead = 0;
};

}  // namespace oz

void ozInitBTE(BTE* bte);
void ozCopyBTE(BTE* dest, const BTE* src);
namespace oz {
void readBTEBody(BTE& bte, oz::ByteCursor& cur);
void readBTE6Body(BTE& bte, oz::ByteCursor& cur);
}  // namespace oz
void ozGetBTE(BTE* bte, ozStream* s);
// Word 97 (4-byte entries) and Word 6 (2-byte entries) bin tables at (fc, lcb)
// of the table stream; 1 when memory runs out (the table is then empty).
int ozGetBTE_PLCF(oz::BinTable& table, uint32_t fc, uint32_t lcb, ozStream* s);
int ozGetBTE_PLCF6(oz::BinTable& table, uint32_t fc, uint32_t lcb, ozStream* s);
// 0 with the entry whose interval holds fc (the last entry when none does);
// 1 and nothing written for an empty table.
int ozGetBTE_FromFC(BTE* out, uint32_t fc, const oz::BinTable& table);
void ozListBTE_PLCF(const oz::BinTable& table);

void ozGetBX(BX* bx, oz::ByteCursor& cur);
void ozGetBX6(BX* bx, oz::ByteCursor& cur);

void ozInitPAPX_FKP(PAPX_FKP* fkp);
void ozInitCHPX_FKP(CHPX_FKP* fkp);
// Fill the record with page pn of the stream; from the conversion's cache
// when it holds that page of that stream. A page that cannot hold its
// declared runs is taken as empty (crun 0).
void ozGetPAPX_FKP(ozParseState* ps, int version, PAPX_FKP* fkp, uint32_t pn, ozStream* mainStream);
void ozGetCHPX_FKP(ozParseState* ps, int version, CHPX_FKP* fkp, uint32_t pn, ozStream* mainStream);
// Drop the caller's hold on its page (the page itself lives on while the
// cache or another caller holds it).
void ozReleasePAPX_FKP(PAPX_FKP* fkp);
void ozReleaseCHPX_FKP(CHPX_FKP* fkp);
namespace oz {
// Empty both page caches and forget where page searches stopped (the walk
// does this at its start).
void resetFKPCaches(ozParseState* ps);
}  // namespace oz
namespace oz {
// Number of pages the conversion has read from a stream (both kinds).
size_t fkpPagesRead(const ozParseState* ps);
}  // namespace oz

int ozGetIndexFCInFKP_PAPX(const PAPX_FKP* fkp, uint32_t fc);
uint32_t ozSearchNextLargestFCPAPX_FKP(const PAPX_FKP* fkp, uint32_t fc);
uint32_t ozSearchNextLargestFCCHPX_FKP(const CHPX_FKP* fkp, uint32_t fc);
uint32_t ozSearchNextSmallestFCPAPX_FKP(std::span<const uint32_t> rgfc, uint32_t fc);
inline uint32_t ozSearchNextSmallestFCPAPX_FKP(const PAPX_FKP* fkp, uint32_t fc) {
    return ozSearchNextSmallestFCPAPX_FKP(fkp->rgfc, fc);
}
inline uint32_t ozSearchNextSmallestFCPAPX_FKP(const CHPX_FKP* fkp, uint32_t fc) {
    return ozSearchNextSmallestFCPAPX_FKP(fkp->rgfc, fc);
}
