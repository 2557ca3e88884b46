// The program's own character-set converters, shaped like iconv: a converter
// is looked up by its two charset names, run over buffers and closed. Unicode
// travels as UCS-2 in big-endian byte order. Nine Windows code pages and Mac
// Roman ("MACINTOSH") convert into UCS-2, and UCS-2 converts into four output character sets; nothing
// converts between two 8-bit sets. This never touches the C library's iconv.
#pragma once

#include <cstddef>
#include <cstdint>

namespace oz {

// Converts while input and output room remain, moving both positions and
// lowering both counts by what it read and wrote; returns the bytes written.
// Keeps no state between calls.
using CharsetConverter = size_t (*)(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);

// A handle is the converter itself; kNoConverter when the names match none.
using iconv_t = CharsetConverter;
constexpr iconv_t kNoConverter = nullptr;

// Names are compared ignoring ASCII case; the first match in table order wins.
iconv_t iconv_open(const char* tocode, const char* fromcode);
// Runs the handle's converter; 0 for kNoConverter.
size_t iconv(iconv_t cd, const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
int iconv_close(iconv_t cd);

// The output character sets (to-side names for UCS-2 input), in lookup order.
extern const char* const kOutputCharsets[4];

// One byte of a code page as Unicode (only the low 8 bits are read).
using ByteDecoder = uint16_t (*)(uint16_t);
// One code point as the byte of an 8-bit output set, kNoByte when it lacks it.
using CodePointEncoder = uint16_t (*)(uint32_t);

// The per-character forms of the same converters, for a writer that settles
// its converter once and then converts one character at a time. Names are
// matched as iconv_open matches them.
ByteDecoder codePageDecoder(const char* codePage);
struct OutputEncoding {
    bool known = false;                // the name is an output charset
    bool utf8 = false;                 // UTF-8, encoded by the writer itself
    CodePointEncoder table = nullptr;  // else the 8-bit set's table
};
OutputEncoding outputEncoding(const char* charset);

}  // namespace oz

// The converters behind the names.
size_t ozConvert874ToUnicode(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
size_t ozConvert1250ToUnicode(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
size_t ozConvert1251ToUnicode(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
size_t ozConvert1252ToUnicode(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
size_t ozConvert1253ToUnicode(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
size_t ozConvert1254ToUnicode(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
size_t ozConvert1255ToUnicode(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
size_t ozConvert1256ToUnicode(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
size_t ozConvert1257ToUnicode(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
size_t ozConvertMacRomanToUnicode(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
// UTF-8 joins a surrogate pair into one 4-byte sequence and writes a lone
// surrogate as U+FFFD; the 8-bit sets write '?' for what they lack (a pair
// counts as one character).
size_t ozConvertUnicodeToUTF_8(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
size_t ozConvertUnicodeToiso8859_15(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
size_t ozConvertUnicodeToKOI8_R(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
size_t ozConvertUnicodeToTIS620(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft);
