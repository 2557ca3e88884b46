#include "engine/cli.h"

#include "storage/error.h"

namespace oz {

std::string config = "ozHtml.xml";
std::string charset;
bool charsetGiven = false;

int convertDocument(const RunOptions& opts) {
    (void)opts;
    // The document model is not wired in yet: refuse honestly.
    ozError(("startup error\n"));
    return -1;
}

}  // namespace oz
