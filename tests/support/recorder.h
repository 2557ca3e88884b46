// A set of walk callbacks that write what they see into one string, so a
// test can compare a whole walk with the markup it expects.
//
// Events: "<doc>" "</doc>" "<sec>" "</sec>" "<p>" "</p>" "<r>" "</r>" "<c>" "</c>";
// characters as UTF-8, with 13 as "\r", 7 as "\a" and other control
// characters as "\xNN"; special characters as "{sNN}".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ozParseState;

namespace oz::test {

struct RecordedChar {
    uint16_t ch;
    uint8_t chartype;
    uint16_t lid;
};

struct Recorder {
    std::string events;
    std::vector<RecordedChar> chars;
    std::vector<int> changed;  // changed flag of each element event, in order
    size_t elementEvents = 0;
    // Registers the recorder's callbacks with a conversion and clears what it holds.
    void install(ozParseState* ps);
};

// The recorder the registered callbacks write into.
Recorder& recorder();

}  // namespace oz::test
