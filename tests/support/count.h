// How often a text stands in another (overlapping places count), for tests
// that count what was reported or written.
#pragma once

#include <cstddef>
#include <string>

namespace oztest {

inline size_t count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
}

}  // namespace oztest
