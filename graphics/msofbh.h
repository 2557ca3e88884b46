// The 8-byte header that opens every Office drawing record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/bytecursor.h"

struct MSOFBH {
    uint16_t ver : 4 = 0;
    uint16_t inst : 12 = 0;
    uint16_t fbt = 0;  // record type
    uint32_t cbLength = 0;  // bytes of the body after the header
};
constexpr size_t cbMSOFBH = 8;

// Reads the header; returns 8.
size_t ozGetMSOFBH(MSOFBH* header, oz::ByteCursor& cur);
// Steps over the record's body, or what is left of it; returns cbLength.
size_t ozEatmsofbt(const MSOFBH& header, oz::ByteCursor& cur);

namespace oz {
// The body of the record whose header was just read: its declared length,
// cut at the end of the bytes around it. The cursor moves past it.
inline ByteCursor recordBody(const MSOFBH& header, ByteCursor& cur) { return cur.sub(header.cbLength); }
}  // namespace oz
