/*
 * Marks the parse state's token tree as live or closed, and ignores a null state.
 */
#include "model/tokentree.h"

#include "model/oz.h"

void tokenTreeInit(ozParseState* ps) {
    if (ps) ps->tokenTreeLive = true;
}

void tokenTreeFreeAll(ozParseState* ps) {
    if (ps) ps->tokenTreeLive = false;
}
