// Numbers written into the markup: decimal integers and fixed-point values
// with the text printf's "%d" and "%.Nf" give, without going through printf
// (the templates write several per paragraph).
#pragma once

#include <string>

namespace oz {

// Appends `value` in decimal, as "%lld" writes it.
void appendDecimal(std::string& out, long long value);

// Appends `value` with `precision` digits after the point (0 to 17), as
// "%.*f" writes it: correctly rounded, halves to even on the exact binary
// value, "-" kept on negative values that round to zero, "inf" and "nan".
void appendFixed(std::string& out, double value, int precision);

}  // namespace oz
