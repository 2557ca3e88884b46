/*
 * Carries each document character to the output. A byte of 8-bit text is decoded through a code
 * page; a UTF-16 unit goes through surrogate pairing, the entity converter and then the charset
 * encoder. Every byte lands in one lazily allocated block that reaches the sink in full blocks;
 * finish() writes the rest. Output keeps state between calls: a pending high surrogate, the last
 * charset and code page with their converters, the first write error, and the dropped-control
 * count.
 */
#include "engine/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/codepages.h"
#include "engine/entities.h"
#include "engine/iconv.h"
#include "model/codepage.h"
#include "storage/error.h"
#include "storage/generic.h"

namespace {

// One Unicode code point: the entity converter first, then the charset.
void writeCodePoint(oz::Output& out, uint32_t cp, const char* charset) {
    // A nonzero return means the converter wrote the character's markup; with no converter
    // installed, the charset writes every character.
    if (out.entity && out.entity(out, cp)) return;
    out.encode(cp, charset);
}

}  // namespace

const char* ozLIDToCodePageConverter(uint16_t lid) { return oz::lidCodePage(lid); }

uint16_t ozHandleCodePage(oz::Output& out, uint16_t ch, uint16_t lid) {
    uint8_t b = static_cast<uint8_t>(ch & 0xFF);
    // The order is the model's explicit code page, then CP1252 for version 7, then the language
    // id.
    const char* cp = out.codePage ? out.codePage : out.textVersion == 7 ? "CP1252" : ozLIDToCodePageConverter(lid);
    return out.decode(b, cp);
}

void ozOutputHtmlChar(oz::Output& out, uint16_t ch, uint8_t chartype, const char* charset, uint16_t lid) {
    if (chartype) ch = ozHandleCodePage(out, ch, lid);
    if (oz::writeQuickChar(out, ch, charset)) return;
    ozOutputFromUnicode(out, ch, charset);
}

void ozOutputFromUnicode(oz::Output& out, uint16_t ch, const char* charset) {
    if (oz::writeQuickChar(out, ch, charset)) return;
    // An earlier unpaired high half is closed as U+FFFD first; the new one waits with its own copy
    // of the charset name.
    if (ch >= 0xD800 && ch <= 0xDBFF) {
        out.flushChar();
        out.pendingHigh = ch;
        out.pendingCharset = charset ? charset : "";
        return;
    }
    if (ch >= 0xDC00 && ch <= 0xDFFF) {
        if (out.pendingHigh) {
            // For example, 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            uint32_t cp = 0x10000 + ((static_cast<uint32_t>(out.pendingHigh) - 0xD800) << 10) + (ch - 0xDC00u);
            out.pendingHigh = 0;
            writeCodePoint(out, cp, charset);
        } else {
            writeCodePoint(out, 0xFFFD, charset);
        }
        return;
    }
    // Any non-surrogate also ends a waiting high half as U+FFFD before it is written.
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

Output::~Output() {
    // Only standard output is flushed here; a caller's sink may already be closed.
    if (!sink_) flush();
}

void Output::closePendingChar() {
    pendingHigh = 0;
    std::string cs;
    // encodeSlow may cache cs.c_str() as charsetPtr_, so that pointer has to be cleared before cs
    // goes.
    cs.swap(pendingCharset);
    writeCodePoint(*this, 0xFFFD, cs.c_str());
    charsetPtr_ = nullptr;  // cs dies here
}

void Output::learnEntity() {
    leavesFor_ = entity;
    leavesKnown_ = true;
    // 256 bits in four words: ch >> 6 picks the word and ch & 63 the bit, so 0x41 is bit 1 of word
    // 1.
    for (uint32_t ch = 0; ch < 0x100; ++ch) {
        uint64_t bit = uint64_t(1) << (ch & 63);
        if (entityLeavesToCharset(entity, ch))
            leaves_[ch >> 6] |= bit;
        else
            leaves_[ch >> 6] &= ~bit;
    }
}

void Output::noteError() {
    // Only the first failure is kept; an errno of 0 is recorded as EIO, so error() is nonzero
    // after any failure.
    if (!error_) error_ = errno ? errno : EIO;
}

void Output::writeBlock(const uint8_t* data, size_t n) {
    if (n && !error_ && std::fwrite(data, 1, n, sink()) != n) noteError();
}

void Output::rawSlow(const void* data, size_t n) {
    // The fast paths require block_.data, so the first write always comes here.
    if (!block_.data) block_.data = std::make_unique_for_overwrite<uint8_t[]>(kBlockSize);
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        // A full block is written before more is copied; 100000 bytes into an empty buffer write
        // 65536 bytes and keep 34464.
        if (block_.used == kBlockSize) flush();
        size_t take = std::min(n, kBlockSize - block_.used);
        std::memcpy(block_.data.get() + block_.used, p, take);
        block_.used += take;
        p += take;
        n -= take;
    }
}

void Output::flush() {
    writeBlock(block_.data.get(), block_.used);
    block_.used = 0;
}

bool Output::finish() {
    flushChar();
    reportDropped();
    flush();
    // Cleared so that noteError records fflush's errno or falls back to EIO.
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

void Output::selectCharset(const char* charset) {
    OutputEncoding enc = outputEncoding(charset);
    charsetChosen_ = true;
    charsetName_ = charset;
    utf8_ = enc.utf8;
    encoder_ = enc.table;
}

void Output::encodeSlow(uint32_t cp, const char* charset) {
    const char* name = charset ? charset : "";
    // Pointer equality skips strcmp; the converter is looked up only when the name really changes.
    if (!charsetChosen_ || (charset != charsetPtr_ && std::strcmp(name, charsetName_.c_str()) != 0))
        selectCharset(name);
    // An empty name may be a string still to be filled in: not remembered.
    charsetPtr_ = *name ? charset : nullptr;
    // A control character that nothing turned into text or markup has no
    // place in a document: it is counted and left out.
    if (cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D) {
        // Only tab, line feed and carriage return survive below 0x20.
        ++droppedControls_;
        return;
    }
    if (utf8_) {
        if (cp < 0x80) {
            rawByte(static_cast<uint8_t>(cp));
            return;
        }
        // A surrogate has no UTF-8 form of its own.
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
        uint8_t b[4];
        size_t n;
        // For example, U+00E9 becomes 0xC3 0xA9.
        if (cp < 0x800) {
            b[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
            b[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            n = 2;
        } else if (cp < 0x10000) {
            b[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
            b[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            b[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            n = 3;
        } else {
            b[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
            b[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
            b[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            b[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            n = 4;
        }
        raw(b, n);
        return;
    }
    if (encoder_) {
        uint16_t v = encoder_(cp);
        if (v != kNoByte)
            rawByte(static_cast<uint8_t>(v));
        else
            missingChar(cp);
        return;
    }
    // The command line refuses unknown charsets, so this is a name that
    // came from elsewhere; say so once rather than per character.
    if (firstReport(name)) ozError(("iconv_open fail: %d, cannot convert %s to %s\n", errno, "UCS-2", name));
    missingChar(cp);
}

void Output::missingChar(uint32_t cp) {
    // HTML can name any character by its number, whatever the charset.
    if (entity != ozConvertUnicodeToHtml) {
        rawByte('?');
        return;
    }
    char buf[16];
    size_t n = 0;
    buf[n++] = '&';
    buf[n++] = '#';
    buf[n++] = 'x';
    int shift = 28;
    while (shift > 0 && ((cp >> shift) & 0xF) == 0) shift -= 4;
    for (; shift >= 0; shift -= 4) buf[n++] = "0123456789abcdef"[(cp >> shift) & 0xF];
    buf[n++] = ';';
    raw(buf, n);
}

void Output::reportDropped() {
    if (droppedControls_ == 0) return;
    ozWarning("%zu control character%s left out of the output\n", droppedControls_, droppedControls_ == 1 ? "" : "s");
    // Reset so that a later finish() does not repeat the warning.
    droppedControls_ = 0;
}

uint16_t Output::decodeSlow(uint8_t b, const char* codePage) {
    const char* name = codePage ? codePage : "";
    // The caching follows encodeSlow: the pointer is compared first, then the name.
    if (!codePageChosen_ || (codePage != codePagePtr_ && std::strcmp(name, codePageName_.c_str()) != 0)) {
        codePageChosen_ = true;
        codePageName_ = name;
        decoder_ = codePageDecoder(name);
    }
    codePagePtr_ = *name ? codePage : nullptr;
    if (decoder_) return decoder_(b);
    // The multi-byte East Asian code pages: ASCII is still ASCII there.
    if (firstReport(name)) ozError(("iconv_open fail: %d, cannot convert %s to unicode\n", errno, name));
    return b < 0x80 ? b : '?';
}

bool isKnownOutputCharset(const char* name) { return oz::iconv_open(name, "UCS-2") != kNoConverter; }

const char* knownOutputCharsetsText() { return "utf-8, iso-8859-15, koi8-r, tis-620"; }

}  // namespace oz
