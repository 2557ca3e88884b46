// The handler registry and the hand-off of events and characters from the
// walk to the registered callbacks.
#include "model/oz.h"
#include "storage/error.h"

void ozSetCharHandler(ozParseState* ps, CharHandler h) { ps->handlers.charHandler = h; }
void ozSetSpecialCharHandler(ozParseState* ps, SpecialCharHandler h) { ps->handlers.specialCharHandler = h; }
void ozSetElementHandler(ozParseState* ps, ElementHandler h) { ps->handlers.elementHandler = h; }
void ozSetDocumentHandler(ozParseState* ps, DocumentHandler h) { ps->handlers.documentHandler = h; }
CharHandler ozGetCharHandler(const ozParseState* ps) { return ps->handlers.charHandler; }

int ozOutputTextChar(uint16_t ch, uint8_t chartype, ozParseState* ps, CHP* chp) {
    uint16_t lid = chp->lidDefault;
    if (lid == 0x400) lid = ps->fib.lid;
    const oz::HandlerRegistry& h = ps->handlers;
    if (chp->fSpec) {
        if (h.specialCharHandler) return h.specialCharHandler(ps, ch, chp);
    } else if (h.charHandler) {
        return h.charHandler(ps, ch, chartype, lid);
    }
    ozError(("No CharHandler registered, programmer error\n"));
    return 0;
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
