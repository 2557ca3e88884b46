// A list level made for tests: its start, number format and number text.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/lists.h"

namespace oztest {

// `xst` is the number text as the level stores it, its count first.
inline LVL listLevel(int32_t start, uint8_t nfc, std::vector<uint16_t> xst) {
    LVL l;
    l.lvlf.iStartAt = start;
    l.lvlf.nfc = nfc;
    l.xst = std::move(xst);
    return l;
}

}  // namespace oztest
