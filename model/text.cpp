// The handler registry and the hand-off of events and characters from the
// walk to the registered callbacks.
#include "model/oz.h"
#include "storage/error.h"

namespace {

CharHandler charhandler = nullptr;
SpecialCharHandler scharhandler = nullptr;
ElementHandler elehandler = nullptr;
DocumentHandler dochandler = nullptr;

}  // namespace

void ozSetCharHandler(CharHandler h) { charhandler = h; }
void ozSetSpecialCharHandler(SpecialCharHandler h) { scharhandler = h; }
void ozSetElementHandler(ElementHandler h) { elehandler = h; }
void ozSetDocumentHandler(DocumentHandler h) { dochandler = h; }
CharHandler ozGetCharHandler() { return charhandler; }

int ozOutputTextChar(uint16_t ch, uint8_t chartype, ozParseState* ps, CHP* chp) {
    uint16_t lid = chp->lidDefault;
    if (lid == 0x400) lid = ps->fib.lid;
    if (chp->fSpec) {
        if (scharhandler) return scharhandler(ps, ch, chp);
    } else if (charhandler) {
        return charhandler(ps, ch, chartype, lid);
    }
    ozError(("No CharHandler registered, programmer error\n"));
    return 0;
}

int ozHandleElement(ozParseState* ps, int tag, void* record, int changed) {
    if (elehandler) return elehandler(ps, tag, record, changed);
    ozError(("unimplemented tag %d\n", tag));
    return 0;
}

int ozHandleDocument(ozParseState* ps, int tag) {
    if (dochandler) return dochandler(ps, tag);
    ozError(("unimplemented tag %d\n", tag));
    return 0;
}
