#include "storage/error.h"

#include <cstdarg>
#include <cstring>

namespace {
FILE* ozerror = nullptr;
FILE* ozwarn = nullptr;
FILE* oztrace = nullptr;
char mybuf[1024];
}  // namespace

void ozInitError() {
    ozerror = stderr;
    ozwarn = stderr;
    oztrace = stderr;
}

const char* ozFmtMsg(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(mybuf, sizeof mybuf, fmt, ap);
    va_end(ap);
    return mybuf;
}

const char* oz::unitName(const char* file, char* buf, size_t bufSize) {
    const char* base = file ? std::strrchr(file, '/') : nullptr;
    base = base ? base + 1 : (file ? file : "");
    size_t len = std::strlen(base);
    if (const char* dot = std::strrchr(base, '.')) len = static_cast<size_t>(dot - base);
    snprintf(buf, bufSize, "./%.*s", static_cast<int>(len), base);
    return buf;
}

void ozRealError(const char* unit, int line, const char* msg) {
    if (!ozerror) return;
    char name[256];
    fprintf(ozerror, "ozError: (%s:%d) %s ", oz::unitName(unit, name, sizeof name), line, msg ? msg : "");
    fflush(ozerror);
}

void ozWarning(const char* fmt, ...) {
    if (!ozwarn) return;
    char msg[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    fputs("ozWarning: ", ozwarn);
    fputs(msg, ozwarn);
    fflush(ozwarn);
}

void ozRealTrace() {}

void ozSetErrorStream(FILE* f) { ozerror = f; }
void ozSetWarnStream(FILE* f) { ozwarn = f; }
void ozSetTraceStream(FILE* f) { oztrace = f; }
