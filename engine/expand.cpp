#include "engine/expand.h"

#include "engine/numbers.h"
#include "engine/text.h"
#include "storage/error.h"

const char oz_version[] = "oz ver 0.6.0";

namespace {

// Templates that expand each other ("just" inside a justification slot)
// would otherwise recurse without end.
constexpr int kMaxExpandDepth = 32;

int replay(ExpandData* ed, const oz::CompiledSlot& cs) {
    for (const auto& op : cs.ops) {
        if (op.token == 0) {
            ed->output += op.text;
            ed->outputLength = static_cast<int>(ed->output.size());
        } else {
            exstartElement(ed, op.token);
        }
    }
    if (cs.failed) {
        oz::reportConfigError(cs.error.c_str(), cs.errorLine);
        return 1;
    }
    return 0;
}

const oz::SlotText* configuredSlot(const ExpandData* ed, int t, int k) {
    return ed->configuration ? ed->configuration->slot(t, k) : nullptr;
}

}  // namespace

void ozInitExpandData(ExpandData* ed) {
    ed->output.clear();
    ed->outputLength = 0;
}

int ozExpand(ExpandData* ed, const char* text, int length) {
    ozInitExpandData(ed);
    if (!text || length <= 0) length = 0;
    auto cs = oz::compileSlot(text ? text : "", static_cast<size_t>(length));
    return replay(ed, *cs);
}

int oz::expandSlot(ExpandData* ed, const oz::SlotText& slot) {
    ozInitExpandData(ed);
    return replay(ed, slot.compiled());
}

void EXPAND(ExpandData* ed, int t, int k) {
    const oz::SlotText* slot = configuredSlot(ed, t, k);
    if (!slot || ed->depthExceeded) return;
    if (ed->depth >= kMaxExpandDepth) {
        if (!ed->depthWarned)
            ozWarning("configuration: templates expand each other more than %d deep, the rest dropped\n",
                      kMaxExpandDepth);
        ed->depthWarned = true;
        ed->depthExceeded = true;
        return;
    }
    ++ed->depth;
    replay(ed, slot->compiled());  // after an error, the part before it stays
    --ed->depth;
    if (ed->depth == 0) ed->depthExceeded = false;
    ed->outputLength = static_cast<int>(ed->output.size());
}

std::string oz::expandValue(ExpandData* ed, int t, int k) {
    std::string saved = std::move(ed->output);
    ed->output.clear();
    ++ed->valueDepth;
    EXPAND(ed, t, k);
    --ed->valueDepth;
    std::string value = std::move(ed->output);
    ed->output = std::move(saved);
    ed->outputLength = static_cast<int>(ed->output.size());
    return value;
}

void oz::appendValue(ExpandData* ed, const char* value) {
    if (!value) return;
    ed->output += value;
    ed->outputLength = static_cast<int>(ed->output.size());
}

void oz::appendDecimal(ExpandData* ed, long long value) {
    oz::appendDecimal(ed->output, value);
    ed->outputLength = static_cast<int>(ed->output.size());
}

void oz::appendFixed(ExpandData* ed, double value, int precision) {
    oz::appendFixed(ed->output, value, precision);
    ed->outputLength = static_cast<int>(ed->output.size());
}

void oz::flushOutput(ExpandData* ed) {
    if (!ed->output.empty()) {
        // A template's markup never lands inside a link's: the link closes
        // first and opens again before its next text.
        ed->fields.endStretch(ed->out);
        ed->out.bytes(ed->output.data(), ed->output.size());
    }
    ed->output.clear();
    ed->outputLength = 0;
}

void ozPrintTitle(ExpandData* ed, const STTBF* t) {
    ozParseState* ps = ed->parseState;
    // Without a parse state there is no character path to send a title to.
    auto title = ps ? oz::documentTitle(t) : std::nullopt;
    if (!title) {
        ed->out.string("Untitled");
        return;
    }
    // The title goes through the ordinary character path, so that it gets
    // the same entities and output character set as the document's text.
    for (char16_t u : title->units) oz::outputStringChar(static_cast<uint16_t>(u), title->chartype, ps);
}
