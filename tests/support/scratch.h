// Streams that tests build outside any document belong to one storage that
// lasts as long as the test program.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/docstorage.h"
#include "storage/support.h"

namespace oztest {

oz::DocumentStorage& scratchStorage();

// A memory stream over `bytes` in the scratch storage; the caller closes it.
ozStream* memStream(std::vector<uint8_t> bytes);

}  // namespace oztest
