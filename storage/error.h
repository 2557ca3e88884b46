// Diagnostics: errors with their source unit and line, and warnings with a
// fixed prefix, written to standard error and flushed at once. Trace reports
// stay silent.
#pragma once

#include <cstddef>
#include <string>

// Kept for the callers that start a run with it: reports go to standard
// error from the start, so there is nothing left to set up.
void ozInitError();
// The formatted message, cut at 1023 characters.
std::string ozFmtMsg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ozRealError(const char* unit, int line, const char* msg);
void ozWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ozRealTrace();

// The reporting unit is named like "./fib": the source file's base name
// without directory or extension. The message lives until the report is
// written (the end of the full expression).
#define ozError(args) ozRealError(__FILE__, __LINE__, ozFmtMsg args.c_str())
#define ozTrace(args) ozRealTrace()

namespace oz {
// Turns a __FILE__ path into the unit name that error lines show ("./fib").
const char* unitName(const char* file, char* buf, size_t bufSize);
}  // namespace oz
