// Streams that tests build outside any document belong to one storage that
// lasts as long as the test program.
#pragma once

#include "storage/docstorage.h"

namespace oztest {

oz::DocumentStorage& scratchStorage();

}  // namespace oztest
