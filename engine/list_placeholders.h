// What the list placeholders keep between paragraphs besides the list
// position itself (in ExpandStatics): the kind of every open level, the
// entry that is open, and which running numbers have started.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ListMarkup {
    enum Kind : uint8_t { None = 0, Ordered = 1, Unordered = 2 };
    // The kind each open level was opened with (levels 0 to the deepest open one).
    Kind open[9] = {};
    // An entry was begun and not yet ended, and the running number it advances.
    bool entryOpen = false;
    size_t entryIndex = 0;
    // The running numbers (entries of the per-override arrays) that have
    // started: the only ones a restart may reset.
    std::vector<uint32_t> started;
};
