// The one rule by which every PLCF (n+1 ascending CPs followed by n
// fixed-size records) is read from a table stream.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/bytecursor.h"
#include "storage/error.h"
#include "storage/support.h"

namespace oz {

// Parses a PLCF already in memory. `read(Rec&, ByteCursor&)` gets a cursor over
// exactly one record's bytes. CPs that go down end the table before the first
// descent (with a warning), so lookups over it can rely on ascending CPs.
template <class Rec, class Reader>
int parsePLCF(const std::vector<uint8_t>& bytes, size_t recSize, std::vector<Rec>& recs,
              std::vector<uint32_t>& cps, uint32_t& count, Reader read, const char* what) {
    recs.clear();
    cps.clear();
    count = 0;
    if (bytes.empty()) return 0;
    if (bytes.size() < 4) {
        ozWarning("%s: table of %zu bytes is too short to hold one position; ignored\n", what, bytes.size());
        return 0;
    }
    size_t n = (bytes.size() - 4) / (4 + recSize);
    ByteCursor cur(bytes);
    cps.resize(n + 1);
    for (auto& cp : cps) cp = cur.u32();
    size_t keep = n;
    for (size_t i = 1; i <= n; ++i) {
        if (cps[i] < cps[i - 1]) {
            ozWarning("%s: positions go down at entry %zu; the table ends there\n", what, i);
            keep = i - 1;
            break;
        }
    }
    size_t recBase = 4 * (n + 1);
    recs.resize(keep);
    for (size_t i = 0; i < keep; ++i) {
        ByteCursor rc = cur.window(recBase + i * recSize, recSize);
        read(recs[i], rc);
    }
    cps.resize(keep + 1);
    count = static_cast<uint32_t>(keep);
    return 0;
}

// Reads the PLCF at (fc, lcb) of a stream. A table that does not lie inside
// its stream is an empty table and one warning.
template <class Rec, class Reader>
int readPLCF(ozStream* s, uint32_t fc, uint32_t lcb, size_t recSize, std::vector<Rec>& recs,
             std::vector<uint32_t>& cps, uint32_t& count, Reader read, const char* what) {
    std::vector<uint8_t> bytes;
    recs.clear();
    cps.clear();
    count = 0;
    if (lcb == 0) return 0;
    if (!readTable(s, fc, lcb, bytes, what)) return 0;
    return parsePLCF(bytes, recSize, recs, cps, count, read, what);
}

}  // namespace oz
