#include "engine/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace oz {

void appendDecimal(std::string& out, long long value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void appendFixed(std::string& out, double value, int precision) {
    precision = std::clamp(precision, 0, 17);
    if (std::isnan(value)) {
        // printf writes the sign bit of a NaN and nothing of its payload.
        out += std::signbit(value) ? "-nan" : "nan";
        return;
    }
    // The largest double has 309 digits before the point.
    char buf[336];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    out.append(buf, r.ptr);
}

}  // namespace oz
