#include "engine/chars.h"

#include <vector>

#include "engine/cli.h"
#include "engine/pictures.h"
#include "engine/symbol.h"
#include "engine/text.h"
#include "graphics/picture.h"
#include "model/ffn.h"
#include "model/fib.h"
#include "storage/error.h"
#include "storage/generic.h"

namespace {

// Whether each open field has reached its separator. Until it has, the
// characters are the field's command, which is not document text; after it
// they are the field's result, which is.
std::vector<bool> openFields;
int message = 0;

const char* outputCharset() { return oz::charset.c_str(); }

// Field marks: never output. Returns true when the character was a mark or
// belongs to a field command, i.e. when nothing more is to be done with it.
bool handleField(ozParseState* ps, uint16_t ch) {
    switch (ch) {
        case 0x13:
            openFields.push_back(false);
            ps->fieldDepth = static_cast<int>(openFields.size());
            return true;
        case 0x14:
            if (!openFields.empty()) openFields.back() = true;
            ps->fieldSeparatorSeen = openFields.empty() ? 0 : 1;
            return true;
        case 0x15:
            // A stray end (no field open) is ignored: the depth never goes below 0.
            if (!openFields.empty()) openFields.pop_back();
            ps->fieldDepth = static_cast<int>(openFields.size());
            return true;
        default:
            break;
    }
    for (bool separated : openFields)
        if (!separated) return true;  // inside some field's command
    return false;
}

void symbolChar(ozParseState* ps, CHP* chp) {
    const FFN* font = oz::fontAt(ps->fonts, chp->ftcSym);
    if (oz::fontNameStartsWith(ps->fonts, chp->ftcSym, "Symbol")) {
        if (!message && oz::strcasecmp("UTF-8", outputCharset()) != 0) {
            ozWarning(
                "Symbol font detected (too late sorry!), rerun ozHtml with option --charset utf-8\noption to support "
                "correct symbol font conversion to a viewable format.\n");
            message = 1;
        }
        uint16_t c = static_cast<uint16_t>(chp->xchSym + 0x1000);
        ozOutputFromUnicode(ozConvertSymbolToUnicode(c), outputCharset());
    } else if (oz::fontNameStartsWith(ps->fonts, chp->ftcSym, "Wingdings")) {
        if (!message) {
            ozError(("I have yet to do a wingdings to unicode mapping table, if you know of one tell me\n"));
            message = 1;
        }
    } else if (!message) {
        // Reported and marked once: a font we cannot map would otherwise
        // flood the log and the output alike.
        std::string name = font ? ozWideStrToMB(font->xszFfn.data(), font->xszFfn.size()) : std::string("(none)");
        ozError(("Special font %s, i need a mapping table to unicode for this\n", name.c_str()));
        oz::outputString("*");
        message = 1;
    }
}

}  // namespace

namespace oz {
void resetCharCallbacks() {
    openFields.clear();
    message = 0;
}
}  // namespace oz

int myCharProc(ozParseState* ps, uint16_t ch, uint8_t chartype, uint16_t lid) {
    if (ch == 0x08) ozError(("hmm did we loose the fSpec flag ?, this is possibly a bug\n"));
    if (handleField(ps, ch)) return 0;
    ozOutputHtmlChar(ch, chartype, outputCharset(), lid);
    return 0;
}

int mySpecCharProc(ozParseState* ps, uint16_t ch, CHP* chp) {
    if (ch == 0x13) ozError(("field began\n"));
    if (ch == 0x14 && chp->fOle2)
        ozError(("this field has an associated embedded object of id %x\n",
                 static_cast<unsigned>(chp->fcPic_fcObj_lTagObj)));
    if (handleField(ps, ch)) return 0;
    int version = ozQuerySupported(&ps->fib, nullptr) & 0x7FFF;
    switch (ch) {
        case 0x01:
            ozError(("picture 0x01 here, at offset %x in Data Stream, obj is %d, ole is %d\n",
                     static_cast<unsigned>(chp->fcPic_fcObj_lTagObj), chp->fObj ? 1 : 0, chp->fOle2 ? 1 : 0));
            if (chp->fOle2) {
                ozError(("embedded OLE object: writing its placeholder and going on\n"));
                std::string markup = ozStrangeNoGraphicData(oz::config.c_str(), 1);
                oz::outputBytes(markup.data(), markup.size());
            } else {
                oz::outputInlinePicture(ps, chp, version);
            }
            break;
        case 0x08:
            oz::outputDrawnObject(ps, version);
            break;
        case 0x28:
            symbolChar(ps, chp);
            break;
        default:
            break;
    }
    return 0;
}
