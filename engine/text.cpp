#include "engine/text.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/entities.h"
#include "engine/iconv.h"
#include "model/codepage.h"
#include "storage/error.h"
#include "storage/generic.h"

namespace {

// One Unicode code point: the entity converter first, then the charset.
void writeCodePoint(oz::Output& out, uint32_t cp, const char* charset) {
    if (out.entity && out.entity(out, cp)) return;

    oz::iconv_t cd = oz::iconv_open(charset, "UCS-2");
    if (cd == oz::kNoConverter) {
        // The command line refuses unknown charsets, so this is a name that
        // came from elsewhere; say so once rather than per character.
        if (out.firstReport(charset)) ozError(("iconv_open fail: %d, cannot convert %s to %s\n", errno, "UCS-2", charset ? charset : ""));
        out.raw("?", 1);
        return;
    }
    uint8_t in[4];
    size_t inLen = 2;
    if (cp > 0xFFFF) {
        uint32_t v = cp - 0x10000;
        uint16_t hi = static_cast<uint16_t>(0xD800 + (v >> 10));
        uint16_t lo = static_cast<uint16_t>(0xDC00 + (v & 0x3FF));
        in[0] = static_cast<uint8_t>(hi >> 8);
        in[1] = static_cast<uint8_t>(hi & 0xFF);
        in[2] = static_cast<uint8_t>(lo >> 8);
        in[3] = static_cast<uint8_t>(lo & 0xFF);
        inLen = 4;
    } else {
        in[0] = static_cast<uint8_t>(cp >> 8);
        in[1] = static_cast<uint8_t>(cp & 0xFF);
    }
    uint8_t buf[8];
    const uint8_t* ip = in;
    uint8_t* op = buf;
    size_t outLeft = sizeof buf;
    oz::iconv(cd, &ip, &inLen, &op, &outLeft);
    out.raw(buf, sizeof buf - outLeft);
    oz::iconv_close(cd);
}

}  // namespace

const char* ozLIDToCodePageConverter(uint16_t lid) { return oz::lidCodePage(lid); }

uint16_t ozHandleCodePage(oz::Output& out, uint16_t ch, uint16_t lid) {
    uint8_t b = static_cast<uint8_t>(ch & 0xFF);
    const char* cp = out.codePage ? out.codePage : out.textVersion == 7 ? "CP1252" : ozLIDToCodePageConverter(lid);
    oz::iconv_t cd = oz::iconv_open("UCS-2", cp);
    if (cd == oz::kNoConverter) {
        // The multi-byte East Asian code pages: ASCII is still ASCII there.
        if (out.firstReport(cp)) ozError(("iconv_open fail: %d, cannot convert %s to unicode\n", errno, cp));
        return b < 0x80 ? b : '?';
    }
    const uint8_t* ip = &b;
    size_t inLeft = 1;
    uint8_t unit[2] = {0, 0};
    uint8_t* op = unit;
    size_t outLeft = sizeof unit;
    oz::iconv(cd, &ip, &inLeft, &op, &outLeft);
    oz::iconv_close(cd);
    return static_cast<uint16_t>((unit[0] << 8) | unit[1]);
}

void ozOutputHtmlChar(oz::Output& out, uint16_t ch, uint8_t chartype, const char* charset, uint16_t lid) {
    if (chartype) ch = ozHandleCodePage(out, ch, lid);
    ozOutputFromUnicode(out, ch, charset);
}

void ozOutputFromUnicode(oz::Output& out, uint16_t ch, const char* charset) {
    if (ch >= 0xD800 && ch <= 0xDBFF) {
        out.flushChar();
        out.pendingHigh = ch;
        out.pendingCharset = charset ? charset : "";
        return;
    }
    if (ch >= 0xDC00 && ch <= 0xDFFF) {
        if (out.pendingHigh) {
            uint32_t cp = 0x10000 + ((static_cast<uint32_t>(out.pendingHigh) - 0xD800) << 10) + (ch - 0xDC00u);
            out.pendingHigh = 0;
            writeCodePoint(out, cp, charset);
        } else {
            writeCodePoint(out, 0xFFFD, charset);
        }
        return;
    }
    out.flushChar();
    writeCodePoint(out, ch, charset);
}

namespace oz {

bool Output::firstReport(const char* name) {
    std::string key = name ? name : "";
    for (const auto& r : reported_)
        if (r == key) return false;
    reported_.push_back(key);
    return true;
}

void Output::flushChar() {
    if (!pendingHigh) return;
    pendingHigh = 0;
    std::string cs;
    cs.swap(pendingCharset);
    writeCodePoint(*this, 0xFFFD, cs.c_str());
}

void Output::noteError() {
    if (!error_) error_ = errno ? errno : EIO;
}

bool Output::finish() {
    flushChar();
    errno = 0;
    if (std::fflush(sink()) != 0 || std::ferror(sink())) noteError();
    return error_ == 0;
}

void Output::bytes(const void* data, size_t n) {
    flushChar();
    raw(data, n);
}

void Output::string(const char* s) {
    if (s) bytes(s, std::strlen(s));
}

bool isKnownOutputCharset(const char* name) { return oz::iconv_open(name, "UCS-2") != kNoConverter; }

const char* knownOutputCharsetsText() { return "utf-8, iso-8859-15, koi8-r, tis-620"; }

}  // namespace oz
