// Character output: every character of the document's text reaches the
// output here, one at a time. 8-bit text is first decoded through a Windows
// code page; the Unicode character is then offered to the markup entity
// converter and, when that leaves it, written in the output character set.
//
// Everything the converted document consists of (templates, markup and
// characters) is written through the run's oz::Output so that it lands in
// order in one sink, standard output unless a caller redirects it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/iconv.h"

namespace oz {
class Output;
}

// Takes one Unicode code point: nonzero when it wrote the character's markup
// (or deliberately nothing), 0 when the charset should write it.
using EntityConverter = int (*)(oz::Output& out, uint32_t ch);

// Writes one character; chartype nonzero = a byte of 8-bit text in the code
// page of lid.
void ozOutputHtmlChar(oz::Output& out, uint16_t ch, uint8_t chartype, const char* charset, uint16_t lid);
// The Unicode value of the byte ch (its low 8 bits) of 8-bit text in language
// lid. Word 97 and later store such text as CP1252 whatever the language
// (see Output::textVersion). Without a converter for the code page, ASCII
// bytes pass unchanged and other bytes give '?'.
uint16_t ozHandleCodePage(oz::Output& out, uint16_t ch, uint16_t lid);
// The Windows code page of a language id ("CP1252" for unlisted ids).
const char* ozLIDToCodePageConverter(uint16_t lid);
// Writes one UTF-16 unit in the charset; a surrogate pair given as two calls
// is written as one character.
void ozOutputFromUnicode(oz::Output& out, uint16_t ch, const char* charset);

namespace oz {

// The one writer of a converted document, and the state its character
// output keeps from one character to the next. Every byte goes through one
// buffer that reaches the sink in whole blocks; finish() writes the rest.
class Output {
public:
    // The buffer's size: the sink sees writes of exactly this many bytes
    // until the last one.
    static constexpr size_t kBlockSize = 64 * 1024;

    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    // Moving takes the buffered bytes along; an output assigned to drops
    // what it had not written yet.
    Output(Output&&) = default;
    Output& operator=(Output&&) = default;
    // Standard output still gets what is buffered when a run ends without
    // finish() (a failure path); a caller's sink may be closed by now, so
    // its owner calls flush() or finish() itself.
    ~Output();

    // Where the converted document goes; nullptr means standard output.
    // What is buffered for the old sink goes there first.
    void setSink(FILE* f) {
        flush();
        sink_ = f;
    }
    FILE* sink() const { return sink_ ? sink_ : stdout; }
    void bytes(const void* data, size_t n);
    void string(const char* s);
    // Ends a character that is still open (a high surrogate waiting for its
    // low half), writing U+FFFD for it. bytes() does this itself; call it at
    // the document end.
    void flushChar() {
        if (pendingHigh) closePendingChar();
    }
    // Raw write, bypassing the pending-character rule. After a failed write
    // nothing more is written: the output is lost already.
    void raw(const void* data, size_t n) {
        if (n <= kBlockSize - block_.used && block_.data) {
            if (n) std::memcpy(block_.data.get() + block_.used, data, n);
            block_.used += n;
        } else {
            rawSlow(data, n);
        }
    }
    void rawByte(uint8_t b) {
        if (block_.used < kBlockSize && block_.data)
            block_.data[block_.used++] = b;
        else
            rawSlow(&b, 1);
    }
    // Hands the buffered bytes to the sink (its own buffer still holds them
    // until finish()).
    void flush();
    // Ends the output: the open character, the buffer, then the sink's
    // buffer. False when any write or the flush failed; error() then tells why.
    bool finish();
    // The errno of the first failed write, 0 when none failed.
    int error() const { return error_; }
    // True the first time a name is met: a missing converter is reported once.
    bool firstReport(const char* name);
    // Control characters left out so far; finish() reports them in one
    // warning (reportDropped() does it earlier).
    size_t droppedControls() const { return droppedControls_; }
    void reportDropped();

    // Writes one code point in the output charset, a character the charset
    // lacks as '?'. The charset's converter is looked up when its name
    // differs from the last one's, not per character.
    void encode(uint32_t cp, const char* charset) {
        // The common character: printable ASCII or a two-byte character in
        // UTF-8, the charset given by the same name as the last one.
        if (utf8_ && charset == charsetPtr_ && cp >= 0x20 && cp < 0x800) {
            if (cp < 0x80) {
                rawByte(static_cast<uint8_t>(cp));
                return;
            }
            if (block_.data && kBlockSize - block_.used >= 2) {
                block_.data[block_.used++] = static_cast<uint8_t>(0xC0 | (cp >> 6));
                block_.data[block_.used++] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                return;
            }
        }
        encodeSlow(cp, charset);
    }
    // One byte of 8-bit text in a Windows code page as Unicode; without a
    // converter for the code page, ASCII bytes pass unchanged and others
    // give '?'.
    uint16_t decode(uint8_t b, const char* codePage) {
        if (codePage == codePagePtr_ && decoder_) return decoder_(b);
        return decodeSlow(b, codePage);
    }

    // The version code of the document being converted (7 = Word 97 and
    // later, whose 8-bit text is CP1252). Any other value, and 0 before it is
    // set, decodes 8-bit text by its language id as Word 2, 6 and 95 store it.
    int textVersion = 0;
    // The code page of the 8-bit character at hand, as the document model
    // decided it (the font's character set or the language); null decodes by
    // textVersion and the language id.
    const char* codePage = nullptr;
    // The run's entity converter; none until the first document event
    // installs one.
    EntityConverter entity = nullptr;
    // True when the run's entity converter leaves ch (below U+0100) to the
    // charset: such a character needs no call to it.
    bool entityLeaves(uint32_t ch) {
        if (entity != leavesFor_ || !leavesKnown_) learnEntity();
        return (leaves_[ch >> 6] >> (ch & 63)) & 1;
    }
    // Writes ch when it is printable ASCII that the converter leaves to a
    // UTF-8 charset, everything it needs known already and room in the
    // buffer: one byte, no call. False: nothing written, take the full way.
    bool tryPlainByte(uint16_t ch, const char* charset) {
        if (ch < 0x20 || ch >= 0x80 || pendingHigh || !utf8_ || charset != charsetPtr_ || entity != leavesFor_ ||
            !leavesKnown_ || !((leaves_[ch >> 6] >> (ch & 63)) & 1) || block_.used >= kBlockSize || !block_.data)
            return false;
        block_.data[block_.used++] = static_cast<uint8_t>(ch);
        return true;
    }
    // A high surrogate waiting for its low half, and the charset it was meant for.
    uint16_t pendingHigh = 0;
    std::string pendingCharset;

private:
    void noteError();
    void closePendingChar();
    void rawSlow(const void* data, size_t n);
    void writeBlock(const uint8_t* data, size_t n);
    void selectCharset(const char* charset);
    void encodeSlow(uint32_t cp, const char* charset);
    void learnEntity();
    uint16_t decodeSlow(uint8_t b, const char* codePage);
    // A character the output charset lacks.
    void missingChar(uint32_t cp);

    FILE* sink_ = nullptr;
    int error_ = 0;
    std::vector<std::string> reported_;
    // The bytes not yet written; a moved-from block is empty.
    struct Block {
        std::unique_ptr<uint8_t[]> data;
        size_t used = 0;
        Block() = default;
        Block(Block&& o) noexcept : data(std::move(o.data)), used(std::exchange(o.used, 0)) {}
        Block& operator=(Block&& o) noexcept {
            data = std::move(o.data);
            used = std::exchange(o.used, 0);
            return *this;
        }
    };
    Block block_;

    // The output charset last used and its converter. The names come from
    // strings the run holds unchanged (the charset option, the code page
    // names of the document model): a name given by the same pointer as the
    // last one needs no comparison. Null: compare the next name.
    bool charsetChosen_ = false;
    std::string charsetName_;
    const char* charsetPtr_ = nullptr;
    const char* codePagePtr_ = nullptr;
    bool utf8_ = false;
    CodePointEncoder encoder_ = nullptr;
    // The code page last decoded and its converter.
    std::string codePageName_;
    ByteDecoder decoder_ = nullptr;
    bool codePageChosen_ = false;
    size_t droppedControls_ = 0;
    // The characters below U+0100 that the converter leavesFor_ leaves to
    // the charset, one bit each.
    EntityConverter leavesFor_ = nullptr;
    bool leavesKnown_ = false;
    uint64_t leaves_[4] = {};
};

// The common character, below U+0100 with no markup of its own and no half
// character open, goes straight to the charset (what ozOutputFromUnicode
// would do with it). False: not such a character, nothing written.
inline bool writeQuickChar(Output& out, uint16_t ch, const char* charset) {
    if (ch >= 0x100 || out.pendingHigh || !out.entityLeaves(ch)) return false;
    out.encode(ch, charset);
    return true;
}

// True when the name (ignoring case) is an output charset the program writes.
bool isKnownOutputCharset(const char* name);
// The accepted output charset names, for a message: "utf-8, iso-8859-15, koi8-r, tis-620".
const char* knownOutputCharsetsText();

}  // namespace oz
