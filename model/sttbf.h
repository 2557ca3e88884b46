// String tables: lists of names kept in the table stream (associated
// strings such as the title, bookmark names, comment owners), and the
// document title they carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ozStream;

struct STTBF {
    uint16_t fExtend = 0;  // 0xFFFF: 16-bit strings; else the first word, 17 (Word 6 form) or 1 (counted strings)
    uint16_t cData = 0;    // number of strings
    uint16_t cbExtra = 0;  // extra bytes kept after each string
    // One entry per string in the table's width; an entry without a value is
    // a string of length 0 in the Word 97 and Word 6 forms. Strings keep the
    // bytes or units as stored (no terminator).
    std::vector<std::optional<std::string>> strings8;
    std::vector<std::optional<std::u16string>> strings16;
    std::vector<std::vector<uint8_t>> extraData;  // cData blocks of cbExtra bytes, when cbExtra is not 0
};

// The Word 97 form: a header word (0xFFFF for 16-bit strings, then the
// count; else the count of 8-bit strings), cbExtra, then the strings.
void ozGetSTTBF(STTBF* sttbf, uint32_t fc, uint32_t lcb, ozStream* stream);
// The Word 6 form: up to 17 strings of a byte length each, no header.
void ozGetSTTBF6(STTBF* sttbf, uint32_t fc, uint32_t lcb, ozStream* stream);
// Counted 16-bit strings back to back until lcb is used up.
void ozGetGrpXst(STTBF* sttbf, uint32_t fc, uint32_t lcb, ozStream* stream);
void ozReleaseSTTBF(STTBF* sttbf);
// Prints the table on standard error (a debugging aid).
void ozListSTTBF(const STTBF* sttbf);
// Unit 11 of 16-bit string i, or nullptr when there is none.
const char16_t* UssrStrBegin(const STTBF* sttbf, int i);
namespace oz {

// The document title as stored (string 2 of the associated strings), up to
// its first 0, with the chartype its characters are handed out with: 1 for
// the bytes of an 8-bit table, 0 for the units of a 16-bit one.
struct DocumentTitle {
    std::u16string units;
    uint8_t chartype = 0;
};

// The title the table holds; none when it has no string 2.
std::optional<DocumentTitle> documentTitle(const STTBF* sttbf);

}  // namespace oz
