// Drawn-object anchors: where a drawing sits relative to the text.
#pragma once

#include <cstdint>

struct FSPA {
    uint32_t spid = 0;
    int32_t xaLeft = 0, yaTop = 0, xaRight = 0, yaBottom = 0;
    uint16_t flags = 0;
    int32_t cTxbx = 0;
};
struct FDOA {
    int32_t fc = 0;
    uint16_t ctxbx = 0;
};
