#include "engine/chars.h"

#include "engine/expand.h"
#include "engine/field.h"
#include "engine/pictures.h"
#include "engine/symbol.h"
#include "engine/text.h"
#include "graphics/picture.h"
#include "model/ffn.h"
#include "model/fib.h"
#include "storage/error.h"
#include "storage/generic.h"

namespace {


ExpandData* expandDataOf(ozParseState* ps) { return static_cast<ExpandData*>(ps->handlerData); }

// Field marks are never output; inside a field the interpreter decides.
// Returns true when nothing more is to be done with the character.
bool handleField(ozParseState* ps, uint16_t ch, uint8_t chartype, uint16_t lid) {
    const bool mark = ch == 0x13 || ch == 0x14 || ch == 0x15;
    if (!mark && ps->fieldDepth <= 0) return false;
    return fieldCharProc(ps, ch, chartype, lid) != 0 || mark;
}

void symbolChar(ozParseState* ps, ExpandData* ed, CHP* chp) {
    bool& message = ed->fontMessageGiven;
    const char* charset = ed->charset.c_str();
    const FFN* font = oz::fontAt(ps->fonts, chp->ftcSym);
    if (oz::fontNameStartsWith(ps->fonts, chp->ftcSym, "Symbol")) {
        if (!message && oz::strcasecmp("UTF-8", charset) != 0) {
            ozWarning(
                "Symbol font detected (too late sorry!), rerun ozHtml with option --charset utf-8\noption to support "
                "correct symbol font conversion to a viewable format.\n");
            message = true;
        }
        uint16_t c = static_cast<uint16_t>(chp->xchSym + 0x1000);
        ozOutputFromUnicode(ed->out, ozConvertSymbolToUnicode(c), charset);
    } else if (oz::fontNameStartsWith(ps->fonts, chp->ftcSym, "Wingdings")) {
        if (!message) {
            ozError(("I have yet to do a wingdings to unicode mapping table, if you know of one tell me\n"));
            message = true;
        }
    } else if (!message) {
        // Reported and marked once: a font we cannot map would otherwise
        // flood the log and the output alike.
        std::string name = font ? ozWideStrToMB(font->xszFfn.data(), font->xszFfn.size()) : std::string("(none)");
        ozError(("Special font %s, i need a mapping table to unicode for this\n", name.c_str()));
        ed->out.string("*");
        message = true;
    }
}

// A character of the text by every rule: what myCharProc does when its
// short way does not apply.
[[gnu::noinline]] int charInFull(ozParseState* ps, uint16_t ch, uint8_t chartype, uint16_t lid) {
    if (ch == 0x08) ozError(("hmm did we loose the fSpec flag ?, this is possibly a bug\n"));
    ExpandData* ed = expandDataOf(ps);
    if (!ed) return 0;
    ed->out.codePage = ps->textCodePage;
    if (handleField(ps, ch, chartype, lid)) return 0;
    ozOutputHtmlChar(ed->out, ch, chartype, ed->charset.c_str(), lid);
    return 0;
}

}  // namespace

int myCharProc(ozParseState* ps, uint16_t ch, uint8_t chartype, uint16_t lid) {
    // The common character first: Unicode text (no code page to decode)
    // outside any field, plain ASCII with no markup of its own.
    ExpandData* ed = expandDataOf(ps);
    if (ed && !chartype && ch >= 0x20 && ps->fieldDepth <= 0) {
        ed->out.codePage = ps->textCodePage;
        if (ed->out.tryPlainByte(ch, ed->charset.c_str())) return 0;
    }
    return charInFull(ps, ch, chartype, lid);
}

int mySpecCharProc(ozParseState* ps, uint16_t ch, CHP* chp) {
    if (ch == 0x13) ozError(("field began\n"));
    if (ch == 0x14 && chp->fOle2)
        ozError(("this field has an associated embedded object of id %x\n",
                 static_cast<unsigned>(chp->fcPic_fcObj_lTagObj)));
    ExpandData* ed = expandDataOf(ps);
    if (!ed) return 0;
    if (handleField(ps, ch, 0, 0x400)) return 0;
    int version = ozQuerySupported(&ps->fib, nullptr) & 0x7FFF;
    switch (ch) {
        case 0x01:
            ozError(("picture 0x01 here, at offset %x in Data Stream, obj is %d, ole is %d\n",
                     static_cast<unsigned>(chp->fcPic_fcObj_lTagObj), chp->fObj ? 1 : 0, chp->fOle2 ? 1 : 0));
            if (chp->fOle2) {
                ozError(("embedded OLE object: writing its placeholder and going on\n"));
                ed->out.string(ozStrangeNoGraphicData(ed->configName.c_str(), 1).c_str());
            } else {
                oz::outputInlinePicture(ps, ed, chp, version);
            }
            break;
        case 0x08:
            oz::outputDrawnObject(ps, ed, version);
            break;
        case 0x28:
            symbolChar(ps, ed, chp);
            break;
        default:
            break;
    }
    return 0;
}
