// The handler registry and the hand-off of events and characters from the
// walk to the registered callbacks.
#include "model/codepage.h"
#include "model/oz.h"
#include "storage/error.h"

void ozSetCharHandler(ozParseState* ps, CharHandler h) { ps->handlers.charHandler = h; }
void ozSetSpecialCharHandler(ozParseState* ps, SpecialCharHandler h) { ps->handlers.specialCharHandler = h; }
void ozSetElementHandler(ozParseState* ps, ElementHandler h) { ps->handlers.elementHandler = h; }
void ozSetDocumentHandler(ozParseState* ps, DocumentHandler h) { ps->handlers.documentHandler = h; }
CharHandler oz::getCharHandler(const ozParseState* ps) { return ps->handlers.charHandler; }

namespace {

// Kept out of the way of every character's call.
[[gnu::noinline, gnu::cold]] int noCharHandler() {
    ozError(("No CharHandler registered, programmer error\n"));
    return 0;
}

}  // namespace

int ozOutputTextChar(uint16_t ch, uint8_t chartype, ozParseState* ps, CHP* chp) {
    const oz::HandlerRegistry& h = ps->handlers;
    if (chp->fSpec) {
        if (h.specialCharHandler) return h.specialCharHandler(ps, ch, chp);
    } else if (h.charHandler) {
        ps->textCodePage = chartype ? oz::runCodePage(ps, *chp) : nullptr;
        return h.charHandler(ps, ch, chartype, oz::runLid(ps, *chp));
    }
    return noCharHandler();
}

int oz::outputStringChar(uint16_t ch, uint8_t chartype, ozParseState* ps) {
    CharHandler h = ps->handlers.charHandler;
    if (!h) {
        ozError(("No CharHandler registered, programmer error\n"));
        return 0;
    }
    // Restored afterwards: a string may be written between two characters
    // of the walk's text.
    const char* saved = ps->textCodePage;
    ps->textCodePage = chartype ? oz::stringCodePage(ps) : nullptr;
    int r = h(ps, ch, chartype, oz::stringLid(ps));
    ps->textCodePage = saved;
    return r;
}

int ozHandleElement(ozParseState* ps, int tag, void* record, int changed) {
    if (ps->handlers.elementHandler) return ps->handlers.elementHandler(ps, tag, record, changed);
    ozError(("unimplemented tag %d\n", tag));
    return 0;
}

int ozHandleDocument(ozParseState* ps, int tag) {
    if (ps->handlers.documentHandler) return ps->handlers.documentHandler(ps, tag);
    ozError(("unimplemented tag %d\n", tag));
    return 0;
}
