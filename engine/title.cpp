#include "engine/title.h"

#include "engine/text.h"
#include "model/oz.h"

void ozPrintTitle(ozParseState* ps, const STTBF* sttbf) {
    // Without a parse state there is no character path to send a title to.
    auto title = ps ? oz::documentTitle(sttbf) : std::nullopt;
    if (!title) {
        oz::outputString("Untitled");
        return;
    }
    // The title goes through the ordinary character path, so that it gets
    // the same entities and output character set as the document's text.
    CHP chp;
    ozInitCHP(&chp);
    for (char16_t u : title->units) ozOutputTextChar(static_cast<uint16_t>(u), title->chartype, ps, &chp);
}
