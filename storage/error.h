// Diagnostics: errors with their source unit and line, warnings with a fixed
// prefix, and a trace channel that stays silent. Everything goes to standard
// error once ozInitError has run; before that, reports are dropped.
#pragma once

#include <cstdio>

void ozInitError();
const char* ozFmtMsg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ozRealError(const char* unit, int line, const char* msg);
void ozWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ozRealTrace();
void ozSetErrorStream(FILE* f);
void ozSetWarnStream(FILE* f);
void ozSetTraceStream(FILE* f);

// The reporting unit is named like "./fib": the source file's base name
// without directory or extension.
#define ozError(args) ozRealError(__FILE__, __LINE__, ozFmtMsg args)
#define ozTrace(args) ozRealTrace()

namespace oz {
// Turns a __FILE__ path into the unit name that error lines show ("./fib").
const char* unitName(const char* file, char* buf, size_t bufSize);
}  // namespace oz
