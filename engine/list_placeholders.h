// What the list placeholders keep between paragraphs besides the list
// position itself (in ExpandStatics): the kind of every open level, the
// entry that is open, and the restarts of running numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace oz {
struct ListMarkup {
    enum Kind : uint8_t { None = 0, Ordered = 1, Unordered = 2 };
    // The kind each open level was opened with (levels 0 to the deepest open one).
    Kind open[9] = {};
    // An entry was begun and not yet ended, and the running number it advances.
    bool entryOpen = false;
    size_t entryIndex = 0;
    // A restart is applied to a running number when the number is next used:
    // it goes back to its level's start when a restart of its level came
    // after it was last used. `clock` counts restarts; `restartedAt` holds
    // the last restart of each level, `usedAt` the last use of each entry of
    // the per-override arrays.
    uint64_t clock = 0;
    uint64_t restartedAt[9] = {};
    std::vector<uint64_t> usedAt;
};
}  // namespace oz
