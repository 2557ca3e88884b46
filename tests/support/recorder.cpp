/*
 * Walk callbacks that append each event to the single Recorder returned by recorder(). install()
 * clears that Recorder and registers the callbacks with a parse state. Characters are also kept in
 * chars with their type and lid. Element events add their changed flag and count to elementEvents.
 * The callbacks ignore the parse state they are given, so every conversion they are installed on
 * writes into the same record.
 */
#include "support/recorder.h"

#include <cstdio>

#include "model/oz.h"
#include "storage/generic.h"

namespace oz::test {

namespace {

void appendChar(std::string& out, uint16_t ch) {
    char buf[8];
    if (ch == 13) {
        out += "\\r";
    } else if (ch == 7) {
        out += "\\a";
    } else if (ch < 0x20) {
        std::snprintf(buf, sizeof buf, "\\x%02x", ch);
        out += buf;
    } else {
        // Printable characters go through our_wctomb, and the n bytes it wrote into buf are
        // appended.
        int n = our_wctomb(buf, ch);
        out.append(buf, static_cast<size_t>(n));
    }
}

int onChar(ozParseState*, uint16_t ch, uint8_t chartype, uint16_t lid) {
    recorder().chars.push_back({ch, chartype, lid});
    appendChar(recorder().events, ch);
    return 0;
}

int onSpecial(ozParseState*, uint16_t ch, CHP*) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "{s%02x}", ch);
    recorder().events += buf;
    return 0;
}

int onElement(ozParseState*, int tag, void*, int changed) {
    static const char* const names[] = {"", "", "<sec>", "</sec>", "<p>", "</p>", "<r>", "</r>", "<c>", "</c>"};
    Recorder& r = recorder();
    // Tags 2 to 9 index names as begin/end pairs, so 4 gives "<p>" and 5 gives "</p>"; any other
    // tag, including 0 and 1, prints "<?>".
    r.events += tag >= 2 && tag <= 9 ? names[tag] : "<?>";
    r.changed.push_back(changed);
    ++r.elementEvents;
    return 0;
}

int onDocument(ozParseState*, int tag) {
    recorder().events += tag == TagDocBegin ? "<doc>" : tag == TagDocEnd ? "</doc>" : "<?doc>";
    return 0;
}

}  // namespace

Recorder& recorder() {
    static Recorder r;
    return r;
}

void Recorder::install(ozParseState* ps) {
    *this = Recorder{};
    ozSetCharHandler(ps, onChar);
    ozSetSpecialCharHandler(ps, onSpecial);
    ozSetElementHandler(ps, onElement);
    ozSetDocumentHandler(ps, onDocument);
}

}  // namespace oz::test
