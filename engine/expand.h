// Template expansion: a configured slot becomes output text, its literal
// text copied and each placeholder replaced by a value from the current Word
// record, the parse state or another configured slot.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/field.h"
#include "engine/list_placeholders.h"
#include "engine/ozConfig.h"
#include "engine/text.h"
#include "engine/twips.h"
#include "graphics/picturefiles.h"
#include "model/oz.h"

namespace oz {
// The record of the current event. A placeholder reads the kind it needs and
// expands to nothing when `record` holds another kind or none.
using ExpandRecord = std::variant<std::monostate, SEP*, PAP*, CHP*, ATRD*, FSPA*, FDOA*>;
}  // namespace oz

namespace oz {
// State that placeholders keep from one template use to the next (open
// character properties, list nesting, table position). One set per run.
struct ExpandStatics {
    uint8_t bold = 0, italic = 0, strike = 0, outline = 0, smallcaps = 0, caps = 0, vanish = 0, shadow = 0,
            lowercase = 0, emboss = 0, imprint = 0, dstrike = 0, delete_ = 0, added = 0, FldRMark = 0,
            proprmark = 0, fontstr = 0;
    int iss = 0, kul = 0, color = 0, animation = 0;
    int ilfo = 0, ilvl = -1, lastid = 0;
    uint8_t ulist = 0, olist = 0;
    LVL lvl{};
    LFO retlfo{};  // a copy: the resolution may grow the override table
    ListMarkup lists;
    uint8_t table = 0, fintable = 0, lastcell = 0, txt = 0, fttp = 1;
};
}  // namespace oz

struct ExpandData {
    // The parse state's associated strings (the title is string 2),
    // re-pointed at every event. Other parse-state fields are read through
    // `parseState`, which always shows their current values.
    STTBF* assocStrings = nullptr;
    int cellIndex = 0;  // current cell in its row
    int rowIndex = 0;   // current row in its table
    oz::ExpandRecord record;
    std::string charset;  // output character set name; empty until given or guessed
    bool charsetGiven = false;  // the charset was chosen by the user, not guessed
    std::string configName;     // the configuration file's name as given (picks the picture markup)
    oz::Output out;             // where the converted document goes
    oz::Resolution resolution;  // pixels per inch of picture sizes
    // The text built by the expansion in progress. Nested expansions append
    // to it too, so everything leaves in the order it was built.
    std::string output;
    int outputLength = 0;
    const StateData* configuration = nullptr;
    SEP* sectionProps = nullptr;  // SEP of the last section begin
    PAP* nextPap = nullptr;       // PAP of the paragraph after the current one
    PAP lastPap{};                // copy of the PAP of the last ended paragraph
    std::string fileName;         // the document's name as given
    ozParseState* parseState = nullptr;

    oz::ExpandStatics statics;

    // The fields open at the current character.
    oz::FieldInterpreter fields;

    // The pictures of the run: file counter, target directory, drawing data.
    oz::PictureState pictures;

    // The callbacks' own state (one document per run).
    bool started = false;  // the first document event has been seen
    PAP* ppap = nullptr;   // PAP of the last paragraph begin
    // The begin of the last paragraph was left out (a row end or a cell
    // covered by a vertical merge): its runs are left out with it.
    bool paraLeftOut = false;
    // The begin of the current run was left out, so none of its ends is
    // printed either, wherever the run goes on.
    bool runLeftOut = false;
    bool fontMessageGiven = false;  // an unmappable symbol font has been reported

    // Expansion bookkeeping.
    int depth = 0;       // nesting of EXPAND
    int valueDepth = 0;  // > 0 while a slot is expanded for its value
    bool depthWarned = false;
    // The nesting limit was reached: the rest of this template use is
    // dropped, so that templates that expand each other more than once per
    // slot cannot multiply the work.
    bool depthExceeded = false;
};

// The program's version text, as the "version" placeholder gives it.
extern const char oz_version[];

namespace oz {
// The record of `ed` when it is a T, else nullptr.
template <class T>
T* recordAs(const ExpandData* ed) {
    auto* p = std::get_if<T*>(&ed->record);
    return p ? *p : nullptr;
}
}  // namespace oz

void ozInitExpandData(ExpandData* ed);
// Expands `length` bytes of slot text into ed->output (emptied first).
// 0 on success, 1 when the text is not well-formed XML (reported; what came
// before the error stays in the output).
int ozExpand(ExpandData* ed, const char* text, int length);
namespace oz {
// The same for a configured slot, whose parsed form is reused.
int expandSlot(ExpandData* ed, const SlotText& slot);
}  // namespace oz
// Nested expansion of slot k of template t, appended to the output in
// progress. Missing templates and slots append nothing.
void EXPAND(ExpandData* ed, int t, int k);
namespace oz {
// Slot k of template t expanded on its own, for a placeholder that reads it
// as a value (a number); the output in progress is left alone.
std::string expandValue(ExpandData* ed, int t, int k);
// What one placeholder does; `token` is its token number.
using PlaceholderHandler = void (*)(ExpandData* ed, int token);
}  // namespace oz
// The action of one placeholder: its handler, looked up by token number in a
// table made when the program is built. Tokens without one do nothing.
void exstartElement(ExpandData* ed, int token);
namespace oz {
// The list placeholders: true when `token` is one of them.
bool listPlaceholder(ExpandData* ed, int token);
// A table, row or cell begins or ends: the open entry and every open list
// level are closed first, so that list markup never spans table markup. The
// running numbers stay, so a list that goes on in the next cell goes on
// counting.
void closeListsAtTableBoundary(ExpandData* ed);
// Appends a value to the output; a null value appends nothing.
void appendValue(ExpandData* ed, const char* value);
// Appends a number as "%d" writes it.
void appendDecimal(ExpandData* ed, long long value);
// Appends a number as "%.*f" writes it with `precision` digits.
void appendFixed(ExpandData* ed, double value, int precision);
}  // namespace oz
namespace oz {
// Writes the output built so far to the run's output and empties it; a link
// open in the document's text is closed before it.
void flushOutput(ExpandData* ed);
}  // namespace oz
// Writes the document title (string 2 of the table) through the character
// output of ed's parse state, or "Untitled" when the table has none.
void ozPrintTitle(ExpandData* ed, const STTBF* sttbf);
