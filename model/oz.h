// The central record of one conversion run and the event interface between
// the document walk and the output engine.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/annotations.h"
#include "model/bounds.h"
#include "model/chp.h"
#include "model/clx.h"
#include "model/dop.h"
#include "model/ffn.h"
#include "model/fib.h"
#include "model/fkp.h"
#include "model/fspa.h"
#include "model/lists.h"
#include "model/pap.h"
#include "model/plcf.h"
#include "model/sep.h"
#include "model/stylesheet.h"
#include "model/sttbf.h"
#include "model/table.h"
#include "storage/cfb.h"
#include "storage/docstorage.h"
#include "storage/support.h"

// Version codes of ozQuerySupported.
enum {
    FORMAT_WORD2 = 1,
    FORMAT_WORD5 = 4,
    FORMAT_WORD6 = 5,
    FORMAT_WORD7 = 6,
    FORMAT_WORD8 = 7,
    FORMAT_ENCRYPTED = 0x8000,
};

// Event tags handed to the element and document callbacks.
enum {
    TagDocBegin = 0,
    TagDocEnd = 1,
    TagSectionBegin = 2,
    TagSectionEnd = 3,
    TagParaBegin = 4,
    TagParaEnd = 5,
    TagCharPropBegin = 6,
    TagCharPropEnd = 7,
    TagCommentBegin = 8,
    TagCommentEnd = 9,
};

struct ozParseState;

using CharHandler = int (*)(ozParseState* ps, uint16_t ch, uint8_t chartype, uint16_t lid);
using SpecialCharHandler = int (*)(ozParseState* ps, uint16_t ch, CHP* chp);
using ElementHandler = int (*)(ozParseState* ps, int tag, void* record, int changed);
using DocumentHandler = int (*)(ozParseState* ps, int tag);

namespace oz {
// The callbacks a conversion hands its events and characters to.
struct HandlerRegistry {
    CharHandler charHandler = nullptr;
    SpecialCharHandler specialCharHandler = nullptr;
    ElementHandler elementHandler = nullptr;
    DocumentHandler documentHandler = nullptr;
};
}  // namespace oz

struct ozParseState {
    // The document's container and every stream made for it; first, so that
    // it goes last.
    oz::DocumentStorage storage;
    void* handlerData = nullptr;
    oz::HandlerRegistry handlers;
    oz::FKPCaches fkpCaches;      // the last pages read of each kind
    oz::PageStepping stepping;    // where the bounds finders' page searches stopped
    ozStream* mainStream = nullptr;
    ozStream* tableStream = nullptr;
    ozStream* dataStream = nullptr;
    ozStream* summaryStream = nullptr;
    FIB fib;
    DOP dop;
    STTBF assocStrings;
    STTBF bookmarkNames;
    std::vector<LFO> lfos;
    std::vector<LFOLVL> lfoLevels;
    std::vector<LVL> lfoLevelLvls;
    uint32_t lfoCount = 0;
    uint32_t lfoLevelCount = 0;
    std::vector<LST> lsts;
    uint16_t lstCount = 0;
    CLX clx;
    FFN_STTBF fonts;
    STSH stsh;
    std::vector<LVL> listLevels;           // 9 per LFO
    std::vector<int32_t> listNumbers;      // 9 per LFO, -1 = not started
    std::vector<uint8_t> listNumberFormats;  // 9 per LFO, 0xFF = unset
    oz::ListIndex listIndex;                     // lookups into lsts and lfos
    ozStream* table0Stream = nullptr;
    ozStream* table1Stream = nullptr;
    uint16_t password[17] = {};
    uint8_t tableAnalysed = 0;
    std::vector<int16_t> cellEdges;
    uint32_t cellEdgeCount = 0;
    std::vector<std::vector<int32_t>> rowSpans;
    uint32_t tableRowCount = 0;
    oz::RowTapMemo rowTapMemo;
    uint8_t cellEnded = 0;
    uint32_t currentCp = 0;
    PAP nextPap;
    oz::Plcf<FSPA> fspas;  // Word 97 shape anchors
    oz::Plcf<FDOA> fdoas;  // Word 6 drawn-object anchors
    int fieldDepth = 0;
    // The code page of the 8-bit character being handed to the character
    // callback; null when the callback decodes by the language id alone.
    const char* textCodePage = nullptr;
    int fieldSeparatorSeen = 0;
    const char* fileName = nullptr;
    const char* outputDir = nullptr;
    // Between tokenTreeInit and tokenTreeFreeAll the configuration
    // vocabulary answers lookups for this conversion.
    bool tokenTreeLive = false;
};

void ozSetCharHandler(ozParseState* ps, CharHandler h);
void ozSetSpecialCharHandler(ozParseState* ps, SpecialCharHandler h);
void ozSetElementHandler(ozParseState* ps, ElementHandler h);
void ozSetDocumentHandler(ozParseState* ps, DocumentHandler h);
namespace oz {
CharHandler getCharHandler(const ozParseState* ps);
}  // namespace oz

int ozOutputTextChar(uint16_t ch, uint8_t chartype, ozParseState* ps, CHP* chp);
namespace oz {
// A character of one of the document's own strings (the title): its 8-bit
// form is in the code page of the Normal style.
int outputStringChar(uint16_t ch, uint8_t chartype, ozParseState* ps);
}  // namespace oz
int ozHandleElement(ozParseState* ps, int tag, void* record, int changed);
int ozHandleDocument(ozParseState* ps, int tag);

// Opening and the walk.
// Opens the document in `bytes`, which the caller keeps alive as long as the
// parse state; `fileName`, when set, names the document in messages.
int ozInitParser(ozParseState* ps, std::span<const uint8_t> bytes);
namespace oz {
// How much of a file is read to judge it before the rest: a compound file's
// header.
inline constexpr size_t kDocumentStartLength = 512;
// What a file must start with for ozInitParser to have a chance: a compound
// file's signature or a plain Word 2 file's wIdent.
bool startsLikeDocument(std::span<const uint8_t> start);
// Why a file of `fileSize` bytes that starts with `start` (its first
// kDocumentStartLength bytes, all of it when shorter) cannot be a document,
// or empty when it may be one: it does not start like one, its compound-file
// header is one that neither compound-file reader opens, or it is a plain
// Word 2 file too short to hold its FIB. `readPiece` is asked at most once,
// for a fixed-size piece of a compound file (its directory's first entry).
std::string refusalFromStart(std::span<const uint8_t> start, uint64_t fileSize, const CfbReadPiece& readPiece);
}  // namespace oz
void ozSetPassword(const char* password, ozParseState* ps);
const char* ozReason(int index);
int ozHtml(ozParseState* ps);
int ozDecodeSimple(ozParseState* ps, int subdocument);
int ozDecodeComplex(ozParseState* ps);
