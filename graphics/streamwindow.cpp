/*
 * Copies a span of a stream into memory, clipped to the stream's size, and puts the stream back
 * where it stood.
 */
#include "graphics/streamwindow.h"

#include <algorithm>

namespace oz {

std::vector<uint8_t> streamWindow(ozStream* s, uint64_t offset, uint64_t length) {
    std::vector<uint8_t> out;
    if (!s) return out;
    uint64_t size = streamSize(s);
    // Offsets past 32 bits give nothing, since ozStream_goto takes a uint32_t.
    if (offset >= size || offset > UINT32_MAX) return out;
    uint64_t n = std::min(length, size - offset);
    if (n == 0) return out;
    uint32_t keep = ozStream_tell(s);
    if (ozStream_goto(s, static_cast<uint32_t>(offset)) == 0) {
        out.resize(static_cast<size_t>(n));
        size_t got = ozStream_read(out.data(), 1, out.size(), s);
        out.resize(got);
    }
    ozStream_goto(s, keep);
    return out;
}

}  // namespace oz
