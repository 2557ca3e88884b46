/*
 * Converts text between 8-bit code pages and big-endian UCS-2, and from UCS-2 to UTF-8 or an 8-bit
 * output set, behind an iconv-style interface. Each converter advances the caller's pointers and
 * counts in place and returns the bytes it wrote. It stops when input runs out or the next
 * character does not fit, so a caller can resume with more room. Two name tables tie each set to
 * its converter and to the per-character table that codePageDecoder and outputEncoding hand out.
 */
#include "engine/iconv.h"

#include <cstring>

#include "engine/codepages.h"
#include "storage/generic.h"

namespace {

using ByteTable = uint16_t (*)(uint16_t);
using CodePointTable = uint16_t (*)(uint32_t);

// Code page → UCS-2: two output bytes per input byte.
size_t fromCodePage(ByteTable table, const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft) {
    // Stops when fewer than two output bytes remain; the unit goes out high byte first, so 0x0102
    // is written as 0x01, 0x02.
    size_t written = 0;
    while (*inleft > 0 && *outleft >= 2) {
        uint16_t u = table(**in);
        (*out)[0] = static_cast<uint8_t>(u >> 8);
        (*out)[1] = static_cast<uint8_t>(u & 0xFF);
        ++*in;
        --*inleft;
        *out += 2;
        *outleft -= 2;
        written += 2;
    }
    return written;
}

// The next character of big-endian UCS-2 input: a surrogate pair counts as
// one character, a surrogate without its partner as U+FFFD. Sets `used` to
// the input bytes it takes; 0 when less than one unit remains.
uint32_t nextCodePoint(const uint8_t* in, size_t inleft, size_t& used) {
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 using 4 bytes; with fewer than four
    // bytes left a high surrogate becomes U+FFFD, and a trailing odd byte is left unused.
    used = 0;
    if (inleft < 2) return 0;
    uint32_t u = (static_cast<uint32_t>(in[0]) << 8) | in[1];
    used = 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
        if (inleft >= 4) {
            uint32_t lo = (static_cast<uint32_t>(in[2]) << 8) | in[3];
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                used = 4;
                return 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            }
        }
        return 0xFFFD;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) return 0xFFFD;
    return u;
}

// Characters outside the basic plane get the four-byte form: 0x1F600 becomes F0 9F 98 80.
size_t utf8Encode(uint32_t cp, uint8_t* buf) {
    if (cp <= 0xFFFF) return static_cast<size_t>(our_wctomb(reinterpret_cast<char*>(buf), static_cast<uint16_t>(cp)));
    buf[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
    buf[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
    buf[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
    buf[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 4;
}

// UCS-2 → output set; a character is written whole or not at all.
template <typename Encode>
size_t toCharset(Encode encode, const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft) {
    // Input is consumed only after the encoded character fits, so a character is never split
    // across calls.
    size_t written = 0;
    for (;;) {
        size_t used = 0;
        uint32_t cp = nextCodePoint(*in, *inleft, used);
        if (used == 0) break;
        uint8_t buf[4];
        size_t n = encode(cp, buf);
        if (n > *outleft) break;
        std::memcpy(*out, buf, n);
        *in += used;
        *inleft -= used;
        *out += n;
        *outleft -= n;
        written += n;
    }
    return written;
}

// Each character takes one byte; one the table cannot map (kNoByte) becomes '?'.
size_t eightBit(CodePointTable table, const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft) {
    return toCharset(
        [table](uint32_t cp, uint8_t* buf) -> size_t {
            uint16_t b = table(cp);
            buf[0] = b == oz::kNoByte ? '?' : static_cast<uint8_t>(b);
            return 1;
        },
        in, inleft, out, outleft);
}

// converter serves iconv, decoder serves codePageDecoder and encoder serves outputEncoding; a slot
// a set lacks is null.
struct Entry {
    const char* name;
    oz::CharsetConverter converter;
    oz::ByteDecoder decoder;        // code pages
    oz::CodePointEncoder encoder;   // 8-bit output sets
};

const Entry inputs[] = {
    {"CP874", ozConvert874ToUnicode, Convert874ToUnicode, nullptr},
    {"CP1250", ozConvert1250ToUnicode, Convert1250ToUnicode, nullptr},
    {"CP1251", ozConvert1251ToUnicode, convert1251ToUnicode, nullptr},
    {"CP1252", ozConvert1252ToUnicode, convert1252ToUnicode, nullptr},
    {"CP1253", ozConvert1253ToUnicode, convert1253ToUnicode, nullptr},
    {"CP1254", ozConvert1254ToUnicode, convert1254ToUnicode, nullptr},
    {"CP1255", ozConvert1255ToUnicode, convert1255ToUnicode, nullptr},
    {"CP1256", ozConvert1256ToUnicode, convert1256ToUnicode, nullptr},
    {"CP1257", ozConvert1257ToUnicode, Convert1257ToUnicode, nullptr},
    {"MACINTOSH", ozConvertMacRomanToUnicode, ConvertMacRomanToUnicode, nullptr},
};

const Entry outputs[] = {
    {"utf-8", ozConvertUnicodeToUTF_8, nullptr, nullptr},
    {"iso-8859-15", ozConvertUnicodeToiso8859_15, nullptr, ConvertUnicodeToiso8859_15},
    {"koi8-r", ozConvertUnicodeToKOI8_R, nullptr, ConvertUnicodeToKOI8_R},
    {"tis-620", ozConvertUnicodeToTIS620, nullptr, ConvertUnicodeToTIS620},
};

// Matches names ignoring case; a null name finds nothing.
template <size_t N>
const Entry* findEntry(const Entry (&table)[N], const char* name) {
    if (!name) return nullptr;
    for (const auto& e : table)
        if (oz::strcasecmp(e.name, name) == 0) return &e;
    return nullptr;
}

template <size_t N>
oz::iconv_t find(const Entry (&table)[N], const char* name) {
    const Entry* e = findEntry(table, name);
    return e ? e->converter : oz::kNoConverter;
}

}  // namespace

size_t ozConvert874ToUnicode(const uint8_t** i, size_t* il, uint8_t** o, size_t* ol) { return fromCodePage(Convert874ToUnicode, i, il, o, ol); }
size_t ozConvert1250ToUnicode(const uint8_t** i, size_t* il, uint8_t** o, size_t* ol) { return fromCodePage(Convert1250ToUnicode, i, il, o, ol); }
size_t ozConvert1251ToUnicode(const uint8_t** i, size_t* il, uint8_t** o, size_t* ol) { return fromCodePage(convert1251ToUnicode, i, il, o, ol); }
size_t ozConvert1252ToUnicode(const uint8_t** i, size_t* il, uint8_t** o, size_t* ol) { return fromCodePage(convert1252ToUnicode, i, il, o, ol); }
size_t ozConvert1253ToUnicode(const uint8_t** i, size_t* il, uint8_t** o, size_t* ol) { return fromCodePage(convert1253ToUnicode, i, il, o, ol); }
size_t ozConvert1254ToUnicode(const uint8_t** i, size_t* il, uint8_t** o, size_t* ol) { return fromCodePage(convert1254ToUnicode, i, il, o, ol); }
size_t ozConvert1255ToUnicode(const uint8_t** i, size_t* il, uint8_t** o, size_t* ol) { return fromCodePage(convert1255ToUnicode, i, il, o, ol); }
size_t ozConvert1256ToUnicode(const uint8_t** i, size_t* il, uint8_t** o, size_t* ol) { return fromCodePage(convert1256ToUnicode, i, il, o, ol); }
size_t ozConvert1257ToUnicode(const uint8_t** i, size_t* il, uint8_t** o, size_t* ol) { return fromCodePage(Convert1257ToUnicode, i, il, o, ol); }
size_t ozConvertMacRomanToUnicode(const uint8_t** i, size_t* il, uint8_t** o, size_t* ol) { return fromCodePage(ConvertMacRomanToUnicode, i, il, o, ol); }

size_t ozConvertUnicodeToUTF_8(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft) {
    return toCharset(utf8Encode, in, inleft, out, outleft);
}
size_t ozConvertUnicodeToiso8859_15(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft) {
    return eightBit(ConvertUnicodeToiso8859_15, in, inleft, out, outleft);
}
size_t ozConvertUnicodeToKOI8_R(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft) {
    return eightBit(ConvertUnicodeToKOI8_R, in, inleft, out, outleft);
}
size_t ozConvertUnicodeToTIS620(const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft) {
    return eightBit(ConvertUnicodeToTIS620, in, inleft, out, outleft);
}

namespace oz {

// The same names as the output table, in its order.
const char* const kOutputCharsets[4] = {"utf-8", "iso-8859-15", "koi8-r", "tis-620"};

// Only conversions with UCS-2 on one side exist; fromcode is checked first, so UCS-2 to UCS-2
// looks up "UCS-2" among outputs and finds none.
iconv_t iconv_open(const char* tocode, const char* fromcode) {
    if (fromcode && oz::strcasecmp(fromcode, "UCS-2") == 0) return find(outputs, tocode);
    if (tocode && oz::strcasecmp(tocode, "UCS-2") == 0) return find(inputs, fromcode);
    return kNoConverter;
}

size_t iconv(iconv_t cd, const uint8_t** in, size_t* inleft, uint8_t** out, size_t* outleft) {
    // A missing converter or null pointer returns 0 without touching the counters, the same result
    // as nothing to convert.
    if (cd == kNoConverter || !in || !*in || !inleft || !out || !*out || !outleft) return 0;
    return cd(in, inleft, out, outleft);
}

// Converters are plain functions, so there is nothing to release.
int iconv_close(iconv_t) { return 0; }

ByteDecoder codePageDecoder(const char* codePage) {
    const Entry* e = findEntry(inputs, codePage);
    return e ? e->decoder : nullptr;
}

// An unknown name returns the default-constructed value; otherwise table is the byte encoder, null
// for utf-8, and utf8 marks that entry.
OutputEncoding outputEncoding(const char* charset) {
    OutputEncoding enc;
    const Entry* e = findEntry(outputs, charset);
    if (!e) return enc;
    enc.known = true;
    enc.table = e->encoder;
    enc.utf8 = e->converter == ozConvertUnicodeToUTF_8;
    return enc;
}

}  // namespace oz
