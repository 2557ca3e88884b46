// Opening a document and walking it with the recording callbacks, and a
// hand-built document set straight on a parse state.
#pragma once

#include <string>

#include "model/oz.h"
#include "storage/ole.h"
#include "support/recorder.h"
#include "support/run.h"
#include "support/word97_doc.h"

namespace oz::test {

struct Walked {
    int verdict = -2;
    std::string events;
    size_t chars = 0;
    FIB fib;
};

// Opens the file, walks it when the verdict allows and releases everything.
inline Walked walkFile(const std::string& path) {
    Walked w;
    auto bytes = oztest::readBytes(path);
    ozParseState ps;
    recorder().install(&ps);
    w.verdict = ozInitParser(&ps, bytes);
    if (w.verdict == 0) ozHtml(&ps);
    w.fib = ps.fib;
    w.events = recorder().events;
    w.chars = recorder().chars.size();
    ozOLEFree(ps.storage);
    return w;
}

// A hand-built Word 97 document in memory streams on its own parse state,
// with the FIB's values set directly (no container, no FIB to read). The
// storage closes the streams; a test may close them first.
struct MemoryDoc {
    ozParseState ps;
    ozStream* main = nullptr;
    ozStream* table = nullptr;

    explicit MemoryDoc(const oztest::Word97Doc& doc) {
        oztest::Word97Doc::Streams s = doc.streams();
        oz::streamMemoryCreate(ps.storage, &main, s.main);
        oz::streamMemoryCreate(ps.storage, &table, s.table);
        ps.mainStream = ps.dataStream = main;
        ps.tableStream = ps.table0Stream = table;
        FIB& f = ps.fib;
        f.wIdent = 0xA5EC;
        f.nFib = 0xC1;
        f.lid = doc.lid;
        f.fcMin = s.textStart;
        f.fcMac = s.textEnd;
        f.ccpText = s.ccpText;
        f.fcClx = s.fcClx;
        f.lcbClx = s.lcbClx;
        f.fcPlcfbtePapx = s.fcPlcfbtePapx;
        f.lcbPlcfbtePapx = s.lcbPlcfbtePapx;
        f.fcPlcfbteChpx = s.fcPlcfbteChpx;
        f.lcbPlcfbteChpx = s.lcbPlcfbteChpx;
    }
    MemoryDoc(const MemoryDoc&) = delete;
    MemoryDoc& operator=(const MemoryDoc&) = delete;
};

}  // namespace oz::test
