// Picture bytes are read from the document's streams a window at a time:
// only the bytes one picture needs, held in memory while it is written.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/support.h"

namespace oz {

// The bytes [offset, offset + length) of the stream, cut at the stream's end
// (nothing when `offset` lies past it). The stream's position is kept.
std::vector<uint8_t> streamWindow(ozStream* s, uint64_t offset, uint64_t length);

}  // namespace oz
