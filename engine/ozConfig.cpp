// Tag lookup and the configuration loader.
#include "engine/ozConfig.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "storage/error.h"

#ifndef OZ_CONFIG_DIR
#define OZ_CONFIG_DIR "/usr/local/lib/oz"
#endif


// ---------------------------------------------------------------------------
// Reports.

void oz::reportConfigError(const char* message, long line) {
    ozError(("%s at line %d\n", message ? message : "", static_cast<int>(line)));
}

namespace {

// A loading failure, named by the configuration's file when it has one.
void reportLoadError(const StateData* sd, const char* message, long line) {
    if (sd->fileName.empty())
        oz::reportConfigError(message, line);
    else
        ozError(("%s: %s at line %d\n", sd->fileName.c_str(), message ? message : "", static_cast<int>(line)));
}

}  // namespace

// ---------------------------------------------------------------------------
// The loaded configuration.

const oz::SlotText* StateData::slot(int token, int k) const {
    if (token < 0 || token >= kTokenCount) return nullptr;
    const ElementTemplates& t = templates[token];
    if (k < 0 || k >= t.slotCount || static_cast<size_t>(k) >= t.slots.size()) return nullptr;
    const oz::SlotText& s = t.slots[k];
    return s.present ? &s : nullptr;
}

void ozInitStateData(StateData* sd) {
    for (auto& t : sd->templates) t = ElementTemplates{};
    sd->openElement = -1;
    sd->openSlotElement = -1;
    sd->openSlot = -1;
    sd->openSlotLength = 0;
    sd->configFile.reset();
    sd->fileName.clear();
    sd->parser = nullptr;
    sd->ignored.clear();
}

void ozReleaseStateData(StateData* sd) {
    sd->configFile.reset();
    for (auto& t : sd->templates) t = ElementTemplates{};
}

void ozListStateData(const StateData* sd) {
    for (int t = 0; t < kTokenCount; ++t)
        for (const oz::SlotText& s : sd->templates[t].slots)
            if (s.present) ozError(("listing->element %s\n", s.text.c_str()));
}

namespace {

oz::SlotText* openSlotText(StateData* sd) {
    if (sd->openSlotElement < 0 || sd->openSlot < 0) return nullptr;
    auto& t = sd->templates[sd->openSlotElement];
    if (static_cast<size_t>(sd->openSlot) >= t.slots.size()) return nullptr;
    return &t.slots[sd->openSlot];
}

void closeSlot(StateData* sd) {
    sd->openSlotElement = -1;
    sd->openSlot = -1;
    sd->openSlotLength = 0;
}

void appendToSlot(StateData* sd, oz::SlotText& s, const char* text, size_t n) {
    s.text.append(text, n);
    s.parsed.reset();
    sd->openSlotLength = static_cast<int>(s.text.size());
}

// ---- Compiling a slot as the loader fills it ----
//
// The slot's text is "<begin>", text and placeholders, "</begin>", unless the
// configuration nests or repeats slot tags. Each piece the loader appends to
// the text is compiled at once, with the outcome a parse of the whole text
// would have: carriage returns read as line ends, the same errors at the same
// lines. Only characters after the outermost "begin" has ended, an error an
// XML parser names by their kind, are left to a parse of the text.

bool compiling(const oz::SlotBuilder& b) { return b.slot && !b.slot->failed && !b.reparse; }

void failSlot(oz::SlotBuilder& b, XML_Error code) {
    b.slot->failed = true;
    b.slot->error = XML_ErrorString(code);
    b.slot->errorLine = b.lineEnds + 1;
}

// Counts a line end as an XML parser does: CR LF, CR and LF each end a line.
// True when `c` is one.
bool lineEnd(oz::SlotBuilder& b, char c) {
    bool crlf = c == '\n' && b.lastCR;
    b.lastCR = c == '\r';
    if (c != '\r' && c != '\n') return false;
    if (!crlf) ++b.lineEnds;
    return !crlf;
}

void compileOpen(oz::SlotBuilder& b) {
    if (!b.slot) b.slot = std::make_shared<oz::CompiledSlot>();
    if (!compiling(b)) return;
    b.lastCR = false;
    if (b.closed) return failSlot(b, XML_ERROR_JUNK_AFTER_DOC_ELEMENT);
    ++b.depth;
}

void compileClose(oz::SlotBuilder& b) {
    if (!compiling(b)) return;
    b.lastCR = false;
    if (b.closed || b.depth == 0) {
        b.reparse = true;
        return;
    }
    if (--b.depth == 0) b.closed = true;
}

void compilePlaceholder(oz::SlotBuilder& b, int token) {
    if (!compiling(b)) return;
    b.lastCR = false;
    if (b.closed) return failSlot(b, XML_ERROR_JUNK_AFTER_DOC_ELEMENT);
    b.slot->ops.push_back({token, {}});
}

void compileText(oz::SlotBuilder& b, const char* text, int len) {
    if (!compiling(b)) return;
    if (b.closed) {
        // White space may follow the element; anything else is an error.
        for (int i = 0; i < len; ++i) {
            char c = text[i];
            if (!lineEnd(b, c) && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                b.reparse = true;
                return;
            }
        }
        return;
    }
    auto& ops = b.slot->ops;
    if (ops.empty() || ops.back().token != 0) ops.push_back({0, {}});
    std::string& out = ops.back().text;
    for (int i = 0; i < len; ++i) {
        char c = text[i];
        bool newline = lineEnd(b, c);
        if (c == '\n' && !newline) continue;  // the LF of a CR LF
        out += newline ? '\n' : c;
    }
}

// Names are looked up only while the conversion's vocabulary is live; a
// configuration loaded on its own (no conversion) always sees it.
bool vocabularyLive(const StateData* sd) { return !sd->tokenTreeLive || *sd->tokenTreeLive; }

long currentLine(const StateData* sd) {
    return sd->parser ? static_cast<long>(XML_GetCurrentLineNumber(sd->parser)) : 0;
}

}  // namespace

namespace oz::config {

void startElement(void* userData, const char* name, const char** /*atts*/) {
    auto* sd = static_cast<StateData*>(userData);
    int token = tokenOfName(name, vocabularyLive(sd));
    const TokenInfo& info = tokenInfo(token);
    sd->ignored.push_back(token);
    switch (info.role) {
        case TokenRole::Container: {
            ElementTemplates& t = sd->templates[token];
            // A later definition wins. A slot of the replaced definition that
            // is still open loses its text, as the old slots are gone.
            if (sd->openSlotElement == token) closeSlot(sd);
            t.slotCount = info.count;
            t.slots.assign(static_cast<size_t>(info.count), SlotText{});
            sd->openElement = token;
            break;
        }
        case TokenRole::Slot: {
            int k = info.count;
            if (sd->openElement < 0) {
                ozWarning("configuration: <%s> at line %ld is outside any container, ignored\n", name,
                          currentLine(sd));
                sd->ignored.back() = StateData::kIgnoredElement;
                break;
            }
            ElementTemplates& t = sd->templates[sd->openElement];
            if (k >= t.slotCount) {
                ozWarning("configuration: <%s> at line %ld names slot %d, but <%s> has %d, ignored\n", name,
                          currentLine(sd), k, s_Tokens[sd->openElement].name, t.slotCount);
                sd->ignored.back() = StateData::kIgnoredElement;
                break;
            }
            sd->openSlotElement = sd->openElement;
            sd->openSlot = k;
            SlotText& s = t.slots[k];
            if (!s.present) s.line = currentLine(sd);
            s.present = true;
            appendToSlot(sd, s, "<begin>", 7);
            compileOpen(s.build);
            break;
        }
        case TokenRole::Placeholder:
            if (SlotText* s = openSlotText(sd)) {
                appendToSlot(sd, *s, info.stored, std::strlen(info.stored));
                compilePlaceholder(s->build, token);
            }
            break;
        case TokenRole::None:
            break;
    }
}

void endElement(void* userData, const char* name) {
    auto* sd = static_cast<StateData*>(userData);
    // The token met at the start tag; an end tag without one (the parser
    // gives none) is looked up again.
    int token = sd->ignored.empty() ? tokenOfName(name, vocabularyLive(sd)) : sd->ignored.back();
    if (!sd->ignored.empty()) sd->ignored.pop_back();
    if (token == StateData::kIgnoredElement) return;
    switch (tokenInfo(token).role) {
        case TokenRole::Slot:
            if (SlotText* s = openSlotText(sd)) {
                appendToSlot(sd, *s, "</begin>", 8);
                compileClose(s->build);
            }
            closeSlot(sd);
            break;
        case TokenRole::Container:
            closeSlot(sd);
            break;
        case TokenRole::None:
            if (token == TT_UNKNOWN || token == TT_HTMLGRAPHIC) closeSlot(sd);
            break;
        case TokenRole::Placeholder:
            break;
    }
}

void charData(void* userData, const char* text, int len) {
    auto* sd = static_cast<StateData*>(userData);
    if (len <= 0) return;
    SlotText* s = openSlotText(sd);
    if (!s) return;
    // The slot is XML again: the four markup characters go back to their
    // references so that the expansion's parser returns them as text.
    std::string& out = s->text;
    out.reserve(out.size() + static_cast<size_t>(len));
    int from = 0;  // the start of the characters not yet copied
    for (int i = 0; i < len; ++i) {
        const char* ref = nullptr;
        switch (text[i]) {
            case '&': ref = "&amp;"; break;
            case '<': ref = "&lt;"; break;
            case '>': ref = "&gt;"; break;
            case '"': ref = "&quot;"; break;
            default: continue;
        }
        out.append(text + from, static_cast<size_t>(i - from));
        out += ref;
        from = i + 1;
    }
    out.append(text + from, static_cast<size_t>(len - from));
    s->parsed.reset();
    sd->openSlotLength = static_cast<int>(out.size());
    compileText(s->build, text, len);
}

}  // namespace oz::config

namespace {

struct Compiler {
    oz::CompiledSlot* out;
    bool live;
};

void compileStart(void* userData, const char* name, const char** /*atts*/) {
    auto* c = static_cast<Compiler*>(userData);
    int token = oz::tokenOfName(name, c->live);
    // Only placeholders act; the wrapping "begin", containers, slot tags and
    // unknown names do nothing when a slot is used.
    if (oz::tokenInfo(token).role == oz::TokenRole::Placeholder) c->out->ops.push_back({token, {}});
}

void compileEnd(void*, const char*) {}

void compileText(void* userData, const char* s, int len) {
    auto* c = static_cast<Compiler*>(userData);
    if (len <= 0) return;
    auto& ops = c->out->ops;
    if (ops.empty() || ops.back().token != 0) ops.push_back({0, {}});
    ops.back().text.append(s, static_cast<size_t>(len));
}

}  // namespace

std::shared_ptr<const oz::CompiledSlot> oz::compileSlot(const char* text, size_t length, bool live) {
    auto cs = std::make_shared<oz::CompiledSlot>();
    Compiler c{cs.get(), live};
    oz::XmlParser parser;
    XML_SetUserData(parser.get(), &c);
    XML_SetElementHandler(parser.get(), compileStart, compileEnd);
    XML_SetCharacterDataHandler(parser.get(), compileText);
    if (XML_Parse(parser.get(), text, static_cast<int>(length), 1) == XML_STATUS_ERROR) {
        cs->failed = true;
        cs->error = XML_ErrorString(XML_GetErrorCode(parser.get()));
        cs->errorLine = static_cast<long>(XML_GetCurrentLineNumber(parser.get()));
    }
    return cs;
}

namespace {

constexpr size_t kConfigBlock = 5120;

// Feeds the blocks that `next` gives (fewer than a whole block ends the
// input; a negative count is a read error, errno set) through one parser.
template <class Next>
int parseBlocks(StateData* sd, Next next) {
    oz::XmlParser parser;
    XML_SetUserData(parser.get(), sd);
    XML_SetElementHandler(parser.get(), oz::config::startElement, oz::config::endElement);
    XML_SetCharacterDataHandler(parser.get(), oz::config::charData);
    sd->parser = parser.get();
    sd->ignored.clear();
    char buf[kConfigBlock];
    int result = 0;
    for (;;) {
        long n = next(buf, kConfigBlock);
        if (n < 0) {
            int err = errno;
            ozError(("cannot read the configuration %s: %s\n", sd->fileName.c_str(), strerror(err)));
            result = 1;
            break;
        }
        bool final = static_cast<size_t>(n) < kConfigBlock;
        if (XML_Parse(parser.get(), buf, static_cast<int>(n), final) == XML_STATUS_ERROR) {
            reportLoadError(sd, XML_ErrorString(XML_GetErrorCode(parser.get())),
                            static_cast<long>(XML_GetCurrentLineNumber(parser.get())));
            result = 1;
            break;
        }
        if (final) break;
    }
    sd->parser = nullptr;
    sd->ignored.clear();
    closeSlot(sd);
    // Every slot is compiled now; expansions replay the compiled form. A
    // slot that is not well-formed is an error of the configuration, refused
    // now rather than at every use.
    if (result != 0) return result;
    const oz::SlotText* first = nullptr;  // the failing slot met first in the file
    for (auto& t : sd->templates)
        for (oz::SlotText& s : t.slots) {
            if (!s.present) continue;
            oz::SlotBuilder& b = s.build;
            if (s.parsed) {
                // compiled by an earlier load, unchanged since
            } else if (b.slot && !b.reparse) {
                if (!b.slot->failed && b.depth > 0) failSlot(b, XML_ERROR_NO_ELEMENTS);
                s.parsed = b.slot;
            } else {
                s.parsed = oz::compileSlot(s.text.data(), s.text.size(), vocabularyLive(sd));
            }
            if (s.parsed->failed && (!first || s.line < first->line)) first = &s;
        }
    if (!first) return 0;
    reportLoadError(sd, first->parsed->error.c_str(), first->line + first->parsed->errorLine - 1);
    return 1;
}

}  // namespace

int ozParseConfig(StateData* sd) {
    if (!sd->configFile) {
        ozError(("no configuration file open\n"));
        exit(-1);
    }
    FILE* f = sd->configFile.get();
    return parseBlocks(sd, [f](char* buf, size_t cap) -> long {
        errno = 0;
        size_t n = fread(buf, 1, cap, f);
        if (n < cap && ferror(f)) return -1;
        return static_cast<long>(n);
    });
}

int oz::parseConfigText(StateData* sd, const char* text, size_t length) {
    size_t pos = 0;
    return parseBlocks(sd, [&](char* buf, size_t cap) -> long {
        size_t n = std::min(cap, length - pos);
        if (n) std::memcpy(buf, text + pos, n);
        pos += n;
        return static_cast<long>(n);
    });
}

oz::FilePtr ozOpenConfig(const char* name, std::string* openedName) {
    static const char kInstalled[] = OZ_CONFIG_DIR "/ozHtml.xml";
    bool named = name != nullptr;
    if (!name) name = "ozHtml.xml";
    if (openedName) *openedName = name;
    if (FILE* f = fopen(name, "rb")) return oz::FilePtr(f);
    if (named) ozError(("Attempt to open %s failed, using %s\n", name, kInstalled));
    if (openedName) *openedName = kInstalled;
    return oz::FilePtr(fopen(kInstalled, "rb"));
}
