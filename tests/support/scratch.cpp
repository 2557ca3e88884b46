/*
 * A function-static storage that owns every memory stream tests make outside a document.
 */
#include "support/scratch.h"

namespace oztest {

oz::DocumentStorage& scratchStorage() {
    static oz::DocumentStorage storage;
    return storage;
}

ozStream* memStream(std::vector<uint8_t> bytes) {
    ozStream* s = nullptr;
    oz::streamMemoryCreate(scratchStorage(), &s, std::move(bytes));
    return s;
}

}  // namespace oztest
