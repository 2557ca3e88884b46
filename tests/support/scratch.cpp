#include "support/scratch.h"

namespace oztest {

oz::DocumentStorage& scratchStorage() {
    static oz::DocumentStorage storage;
    return storage;
}

}  // namespace oztest
