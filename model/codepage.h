// Which code page the document's 8-bit text and strings are in. Word 97 and
// later store 8-bit text as CP1252. Word 6 and 95 store it in the code page
// of the font it is set in, when the font's character set names one, and
// otherwise in Mac Roman when the document was saved on a Macintosh, else in
// the code page of its language.
#pragma once

#include <cstdint>

#include "model/oz.h"

struct CHP;
struct FFN_STTBF;
struct ozParseState;

namespace oz {

// The Windows code page of a language id; "CP1252" for every id not listed.
const char* lidCodePage(uint16_t lid);
// The code page a font character set (FFN chs) names; null for ANSI (0),
// default (1), Symbol (2) and every set without an 8-bit code page here.
const char* charsetCodePage(uint8_t chs);
// The FIB's envr of a document saved by Word for the Macintosh.
constexpr uint8_t kEnvrMacintosh = 1;
// The code page of 8-bit text of document version `version` (a version code
// without the encryption bit) saved in environment envr (the FIB's), in
// language lid (0x400 already replaced by the document's language), set in
// font ftc of the font table.
const char* textCodePage(int version, uint8_t envr, uint16_t lid, const FFN_STTBF& fonts, int ftc);
// The language a run's 8-bit text is decoded by: its own, or the document's
// when the run says 0x400.
inline uint16_t runLid(const ozParseState* ps, const CHP& chp) {
    return chp.lidDefault == 0x400 ? ps->fib.lid : chp.lidDefault;
}
// The code page of one 8-bit character of a run.
const char* runCodePage(const ozParseState* ps, const CHP& chp);
// The code page and language of the document's own 8-bit strings (the title):
// those of the Normal style (its font first, as for text), else the FIB's
// language.
const char* stringCodePage(const ozParseState* ps);
uint16_t stringLid(const ozParseState* ps);
// True when a language of the style sheet or a character set of the font
// table names a code page of another script than Western European (CP1252
// and Mac Roman). Both tables must have been read.
bool namesOtherCodePage(const ozParseState* ps);

}  // namespace oz
