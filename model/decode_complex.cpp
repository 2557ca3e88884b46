// The walk over a fast-saved document.
#include "model/oz.h"
#include "storage/error.h"

int ozDecodeComplex(ozParseState* ps) {
    (void)ps;
    // Fast-saved documents keep their text out of order with property
    // modifiers per piece; walking them as simple documents would mangle
    // them silently, so they are refused until that walk exists.
    ozError(("This document was fast-saved; fast-saved documents are not supported yet\n"));
    return -1;
}
