// The one table type for a PLCF (n+1 ascending CPs followed by n fixed-size
// records) and the one rule by which every PLCF is read from a table stream.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "storage/bytecursor.h"
#include "storage/error.h"
#include "storage/support.h"

namespace oz {

// A PLCF in memory: record i covers [cps[i], cps[i+1]). A table as read has
// one CP more than records (a table of no records keeps its one CP).
template <class Rec>
struct Plcf {
    std::vector<uint32_t> cps;
    std::vector<Rec> recs;

    static constexpr size_t npos = static_cast<size_t>(-1);

    // The entries whose record and both CPs are there.
    size_t size() const { return std::min(recs.size(), cps.empty() ? size_t(0) : cps.size() - 1); }
    bool empty() const { return size() == 0; }
    void clear() { *this = Plcf{}; }

    // The first entry whose interval holds cp, each stored CP taken through
    // `norm`; npos when none does.
    template <class Norm = std::identity>
    size_t find(uint32_t cp, Norm norm = {}) const {
        size_t n = size();
        if (n == 0) return npos;
        auto holds = [&](size_t i) { return uint32_t(norm(cps[i])) <= cp && cp < uint32_t(norm(cps[i + 1])); };
        // The walk asks at every paragraph and run: search the ascending CPs
        // (the reader ends a table where they go down) and fall back to a
        // scan only when the search does not land in an interval (the CPs
        // as `norm` gives them need not ascend).
        size_t lo = 0, hi = n + 1;  // first index whose CP is above cp, in [lo, hi)
        while (lo < hi) {
            size_t mid = lo + (hi - lo) / 2;
            if (uint32_t(norm(cps[mid])) <= cp)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo >= 1 && lo <= n && holds(lo - 1)) return lo - 1;
        for (size_t i = 0; i < n; ++i)
            if (holds(i)) return i;
        return npos;
    }
};

// Parses a PLCF already in memory. `read(Rec&, ByteCursor&)` gets a cursor over
// exactly one record's bytes. CPs that go down end the table before the first
// descent (with a warning), so lookups over it can rely on ascending CPs.
template <class Rec, class Reader>
void parsePLCF(const std::vector<uint8_t>& bytes, size_t recSize, Plcf<Rec>& table, Reader read, const char* what) {
    table.clear();
    if (bytes.empty()) return;
    if (bytes.size() < 4) {
        ozWarning("%s: table of %zu bytes is too short to hold one position; ignored\n", what, bytes.size());
        return;
    }
    size_t n = (bytes.size() - 4) / (4 + recSize);
    ByteCursor cur(bytes);
    table.cps.resize(n + 1);
    for (auto& cp : table.cps) cp = cur.u32();
    size_t keep = n;
    for (size_t i = 1; i <= n; ++i) {
        if (table.cps[i] < table.cps[i - 1]) {
            ozWarning("%s: positions go down at entry %zu; the table ends there\n", what, i);
            keep = i - 1;
            break;
        }
    }
    size_t recBase = 4 * (n + 1);
    table.recs.resize(keep);
    for (size_t i = 0; i < keep; ++i) {
        ByteCursor rc = cur.window(recBase + i * recSize, recSize);
        read(table.recs[i], rc);
    }
    table.cps.resize(keep + 1);
}

// Reads the PLCF at (fc, lcb) of a stream. A table that does not lie inside
// its stream is an empty table and one warning.
template <class Rec, class Reader>
void readPLCF(ozStream* s, uint32_t fc, uint32_t lcb, size_t recSize, Plcf<Rec>& table, Reader read,
             const char* what) {
    std::vector<uint8_t> bytes;
    table.clear();
    if (lcb == 0) return;
    if (!readTable(s, fc, lcb, bytes, what)) return;
    parsePLCF(bytes, recSize, table, read, what);
}

}  // namespace oz
