// Opening a document and walking it with the recording callbacks.
#pragma once

#include <string>

#include "model/oz.h"
#include "storage/ole.h"
#include "support/recorder.h"
#include "support/run.h"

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

}  // namespace oz::test
