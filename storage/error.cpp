/*
 * Formats messages into a 1024-byte buffer and writes error and warning lines to standard error,
 * flushing each one; setup and trace reports do nothing.
 */
#include "storage/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Messages are cut here, as they always were.
constexpr size_t kMessageMax = 1024;

}  // namespace

void ozInitError() {}

std::string ozFmtMsg(const char* fmt, ...) {
    char buf[kMessageMax];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

const char* oz::unitName(const char* file, char* buf, size_t bufSize) {
    const char* base = file ? std::strrchr(file, '/') : nullptr;
    // Takes the text after the last '/', then cuts it at the last '.': "src/fib.cpp" becomes
    // "fib", shown as "./fib", and a null file gives "./".
    base = base ? base + 1 : (file ? file : "");
    size_t len = std::strlen(base);
    if (const char* dot = std::strrchr(base, '.')) len = static_cast<size_t>(dot - base);
    snprintf(buf, bufSize, "./%.*s", static_cast<int>(len), base);
    return buf;
}

void ozRealError(const char* unit, int line, const char* msg) {
    char name[256];
    // A null message prints as empty.
    fprintf(stderr, "ozError: (%s:%d) %s ", oz::unitName(unit, name, sizeof name), line, msg ? msg : "");
    fflush(stderr);
}

void ozWarning(const char* fmt, ...) {
    char msg[kMessageMax];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    fputs("ozWarning: ", stderr);
    fputs(msg, stderr);
    fflush(stderr);
}

void ozRealTrace() {}
