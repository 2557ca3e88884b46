// ozwalk: prints what the document walk raises for one Word document, as a
// line of events, for looking at how a document is read without any
// configuration or output markup in the way.
//
//   ozwalk [--summary] file.doc
//
// Events: "<doc>" "</doc>" "<sec>" "</sec>" "<p>" "</p>" "<r>" "</r>" "<c>"
// "</c>"; characters as UTF-8, with 13 as "\r", 7 as "\a" and other control
// characters as "\xNN"; special characters as "{sNN}". With --summary only
// the closing count is printed. The count (verdict, characters, element
// events) goes to standard error.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/oz.h"
#include "storage/error.h"
#include "storage/file.h"
#include "storage/generic.h"
#include "storage/ole.h"

namespace {

struct Dump {
    bool events = true;
    size_t chars = 0;
    size_t elements = 0;
};

Dump& dumpOf(ozParseState* ps) { return *static_cast<Dump*>(ps->handlerData); }

void put(const Dump& d, const char* s) {
    if (d.events) fputs(s, stdout);
}

int onChar(ozParseState* ps, uint16_t ch, uint8_t, uint16_t) {
    Dump& d = dumpOf(ps);
    ++d.chars;
    char buf[8];
    if (ch == 13) {
        put(d, "\\r");
    } else if (ch == 7) {
        put(d, "\\a");
    } else if (ch < 0x20) {
        std::snprintf(buf, sizeof buf, "\\x%02x", ch);
        put(d, buf);
    } else {
        int n = our_wctomb(buf, ch);
        buf[n > 0 ? n : 0] = '\0';
        put(d, buf);
    }
    return 0;
}

int onSpecial(ozParseState* ps, uint16_t ch, CHP*) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "{s%02x}", ch);
    put(dumpOf(ps), buf);
    return 0;
}

int onElement(ozParseState* ps, int tag, void*, int) {
    static constexpr const char* kNames[] = {"", "", "<sec>", "</sec>", "<p>", "</p>", "<r>", "</r>", "<c>", "</c>"};
    Dump& d = dumpOf(ps);
    ++d.elements;
    put(d, tag >= 2 && tag <= 9 ? kNames[tag] : "<?>");
    return 0;
}

int onDocument(ozParseState* ps, int tag) {
    put(dumpOf(ps), tag == TagDocBegin ? "<doc>" : tag == TagDocEnd ? "</doc>" : "<?doc>");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ozInitError();
    Dump dump;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--summary") == 0)
            dump.events = false;
        else if (!file)
            file = argv[i];
    }
    if (!file) {
        fprintf(stderr, "Usage: ozwalk [--summary] file.doc\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!oz::readFile(file, bytes, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }

    ozParseState ps;
    ozSetCharHandler(&ps, onChar);
    ozSetSpecialCharHandler(&ps, onSpecial);
    ozSetElementHandler(&ps, onElement);
    ozSetDocumentHandler(&ps, onDocument);
    int verdict = ozInitParser(&ps, bytes);
    ps.fileName = file;
    ps.handlerData = &dump;
    int walked = verdict == 0 ? ozHtml(&ps) : -1;
    ozOLEFree(ps.storage);
    if (dump.events) putchar('\n');
    fprintf(stderr, "verdict %d, %zu characters, %zu element events\n", verdict, dump.chars, dump.elements);
    if (fflush(stdout) != 0) return 1;
    return walked == 0 ? 0 : 1;
}
