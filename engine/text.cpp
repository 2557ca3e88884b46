#include "engine/text.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/entities.h"
#include "engine/iconv.h"
#include "storage/error.h"
#include "storage/generic.h"

namespace {

FILE* g_sink = nullptr;
int g_textVersion = 0;
// A high surrogate waiting for its low half, and the charset it was meant for.
uint16_t g_pendingHigh = 0;
std::string g_pendingCharset;
// Code pages and output charsets already reported as missing: one report each.
std::vector<std::string> g_reported;

FILE* sink() { return g_sink ? g_sink : stdout; }

void rawWrite(const void* data, size_t n) {
    if (n) std::fwrite(data, 1, n, sink());
}

bool firstReport(const char* name) {
    std::string key = name ? name : "";
    for (const auto& r : g_reported)
        if (r == key) return false;
    g_reported.push_back(key);
    return true;
}

// One Unicode code point: the entity converter first, then the charset.
void writeCodePoint(uint32_t cp, const char* charset) {
    if (ozConvertUnicodeToEntity && ozConvertUnicodeToEntity(cp)) return;

    oz::iconv_t cd = oz::iconv_open(charset, "UCS-2");
    if (cd == oz::kNoConverter) {
        // The command line refuses unknown charsets, so this is a name that
        // came from elsewhere; say so once rather than per character.
        if (firstReport(charset)) ozError(("iconv_open fail: %d, cannot convert %s to %s\n", errno, "UCS-2", charset ? charset : ""));
        rawWrite("?", 1);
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
    uint8_t out[8];
    const uint8_t* ip = in;
    uint8_t* op = out;
    size_t outLeft = sizeof out;
    oz::iconv(cd, &ip, &inLen, &op, &outLeft);
    rawWrite(out, sizeof out - outLeft);
    oz::iconv_close(cd);
}

struct LidCodePage {
    uint16_t lid;
    const char* codePage;
};

// Languages whose text is not in CP1252.
constexpr LidCodePage kLidCodePages[] = {
    {0x0401, "CP1256"}, {0x0402, "CP1251"}, {0x0404, "CP950"},  {0x0405, "CP1250"}, {0x0408, "CP1253"},
    {0x040D, "CP1255"}, {0x040E, "CP1250"}, {0x0411, "CP932"},  {0x0412, "CP949"},  {0x0415, "CP1250"},
    {0x0418, "CP1250"}, {0x0419, "CP1251"}, {0x041A, "CP1250"}, {0x041B, "CP1250"}, {0x041C, "CP1251"},
    {0x041E, "CP874"},  {0x041F, "CP1254"}, {0x0420, "CP1256"}, {0x0421, "CP1256"}, {0x0422, "CP1251"},
    {0x0423, "CP1251"}, {0x0424, "CP1250"}, {0x0425, "CP1257"}, {0x0426, "CP1257"}, {0x0427, "CP1257"},
    {0x0429, "CP1256"}, {0x042F, "CP1251"}, {0x043E, "CP1251"}, {0x0804, "CP936"},
};

}  // namespace

const char* ozLIDToCodePageConverter(uint16_t lid) {
    for (const auto& e : kLidCodePages)
        if (e.lid == lid) return e.codePage;
    return "CP1252";
}

uint16_t ozHandleCodePage(uint16_t ch, uint16_t lid) {
    uint8_t b = static_cast<uint8_t>(ch & 0xFF);
    const char* cp = g_textVersion == 7 ? "CP1252" : ozLIDToCodePageConverter(lid);
    oz::iconv_t cd = oz::iconv_open("UCS-2", cp);
    if (cd == oz::kNoConverter) {
        // The multi-byte East Asian code pages: ASCII is still ASCII there.
        if (firstReport(cp)) ozError(("iconv_open fail: %d, cannot convert %s to unicode\n", errno, cp));
        return b < 0x80 ? b : '?';
    }
    const uint8_t* ip = &b;
    size_t inLeft = 1;
    uint8_t out[2] = {0, 0};
    uint8_t* op = out;
    size_t outLeft = sizeof out;
    oz::iconv(cd, &ip, &inLeft, &op, &outLeft);
    oz::iconv_close(cd);
    return static_cast<uint16_t>((out[0] << 8) | out[1]);
}

void ozOutputHtmlChar(uint16_t ch, uint8_t chartype, const char* charset, uint16_t lid) {
    if (chartype) ch = ozHandleCodePage(ch, lid);
    ozOutputFromUnicode(ch, charset);
}

void ozOutputFromUnicode(uint16_t ch, const char* charset) {
    if (ch >= 0xD800 && ch <= 0xDBFF) {
        oz::flushCharOutput();
        g_pendingHigh = ch;
        g_pendingCharset = charset ? charset : "";
        return;
    }
    if (ch >= 0xDC00 && ch <= 0xDFFF) {
        if (g_pendingHigh) {
            uint32_t cp = 0x10000 + ((static_cast<uint32_t>(g_pendingHigh) - 0xD800) << 10) + (ch - 0xDC00u);
            g_pendingHigh = 0;
            writeCodePoint(cp, charset);
        } else {
            writeCodePoint(0xFFFD, charset);
        }
        return;
    }
    oz::flushCharOutput();
    writeCodePoint(ch, charset);
}

namespace oz {

void setOutputSink(FILE* f) { g_sink = f; }
FILE* outputSink() { return sink(); }

void flushCharOutput() {
    if (!g_pendingHigh) return;
    g_pendingHigh = 0;
    std::string cs;
    cs.swap(g_pendingCharset);
    writeCodePoint(0xFFFD, cs.c_str());
}

void outputBytes(const void* data, size_t n) {
    flushCharOutput();
    rawWrite(data, n);
}

void outputString(const char* s) {
    if (s) outputBytes(s, std::strlen(s));
}

void setTextVersion(int version) { g_textVersion = version; }

bool isKnownOutputCharset(const char* name) { return oz::iconv_open(name, "UCS-2") != kNoConverter; }

const char* knownOutputCharsetsText() { return "utf-8, iso-8859-15, koi8-r, tis-620"; }

}  // namespace oz
