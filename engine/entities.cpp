/*
 * Converts single Unicode characters into HTML or LaTeX markup on an oz::Output, before the output
 * charset sees them. Each format has one table sorted by code point. A 256-entry direct table is
 * built from it at compile time for the characters below U+0100, and the rest are found by binary
 * search. A converter returns 1 when it has taken the character (written its markup, or nothing)
 * and 0 when the charset must still write it. entityConverterFor maps a configuration word to a
 * converter, and entityLeavesToCharset predicts a converter's answer below U+0100 without writing,
 * by repeating that converter's tests.
 */
#include "engine/entities.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "engine/text.h"
#include "storage/generic.h"

namespace {

// One table row: a code point and the markup that replaces it.
struct Entity {
    // The code point. lookup's binary search needs the rows in ascending order of it, so a row out
    // of order is never found.
    uint32_t ch;
    // The replacement markup. An empty string still counts as an entry: the character is taken and
    // nothing is written, as for 0x0007 or 0x000D.
    const char* text;
};

// Word's control characters disappear or become breaks; the characters that
// HTML reserves become entities.
constexpr Entity kHtml[] = {
    {0x0007, ""},         {0x000B, "<br>"},      {0x000C, ""},         {0x000D, ""},
    {0x000E, ""},         {0x001E, "-"},         {0x001F, "-"},        {0x0022, "&quot;"},
    {0x0026, "&amp;"},    {0x002D, "-"},         {0x003C, "&lt;"},     {0x003E, "&gt;"},
    {0x00DF, "&szlig;"},  {0x0152, "&OElig;"},   {0x0153, "&oelig;"},  {0x0160, "&Scaron;"},
    {0x0161, "&scaron;"}, {0x0178, "&Yuml;"},    {0x2013, "-"},        {0x2014, "&mdash;"},
    {0x2018, "`"},        {0x2019, "'"},         {0x201C, "&ldquo;"},  {0x201D, "&rdquo;"},
    {0x201E, "&bdquo;"},  {0x2020, "&dagger;"},  {0x2021, "&Dagger;"}, {0x2022, "&bull;"},
    {0x2026, "&hellip;"}, {0x2030, "&permil;"},  {0x20AC, "&euro;"},   {0x2215, "/"},
    {0xF8E7, "_"},
};

// LaTeX: the characters TeX reserves are escaped so that document text can
// never become a command; accented letters outside Latin-1, Greek and the
// common symbols become commands. Sorted by code point.
constexpr Entity kLaTeX[] = {
    {0x0007, ""},
    {0x000B, "\\newline\n"},
    {0x000C, ""},
    {0x000D, ""},
    {0x000E, ""},
    {0x001E, "\\mbox{-}"},
    {0x001F, "\\-"},
    {0x0022, "\""},
    {0x0023, "\\#"},
    {0x0024, "\\$"},
    {0x0025, "\\%"},
    {0x0026, "\\&"},
    {0x002D, "-"},
    {0x003C, "<"},
    {0x003E, ">"},
    {0x005C, "\\textbackslash{}"},
    {0x005E, "\\textasciicircum{}"},
    {0x005F, "\\_"},
    {0x007B, "\\{"},
    {0x007D, "\\}"},
    {0x007E, "\\textasciitilde{}"},
    {0x00B1, "$\\pm$"},
    {0x00B2, "$\\mathtwosuperior$"},
    {0x00B3, "$\\maththreesuperior$"},
    {0x00B5, "$\\mu$"},
    {0x00B9, "$\\mathonesuperior$"},
    {0x0100, "\\=A"},
    {0x0101, "\\=a"},
    {0x0102, "\\u{A}"},
    {0x0103, "\\u{a}"},
    {0x0106, "\\'C"},
    {0x0107, "\\'c"},
    {0x0108, "\\^C"},
    {0x0109, "\\^c"},
    {0x010A, "\\.C"},
    {0x010B, "\\.c"},
    {0x010C, "\\v{C}"},
    {0x010D, "\\v{c}"},
    {0x010E, "\\v{D}"},
    {0x010F, "\\v{d}"},
    {0x0110, "\\DJ{}"},
    {0x0111, "\\dj{}"},
    {0x0112, "\\=E"},
    {0x0113, "\\=e"},
    {0x0114, "\\u{E}"},
    {0x0115, "\\u{e}"},
    {0x0116, "\\.E"},
    {0x0117, "\\.e"},
    {0x011A, "\\v{E}"},
    {0x011B, "\\v{e}"},
    {0x011C, "\\^G"},
    {0x011D, "\\^g"},
    {0x011E, "\\u{G}"},
    {0x011F, "\\u{g}"},
    {0x0120, "\\.G"},
    {0x0121, "\\.g"},
    {0x0122, "\\c{G}"},
    {0x0123, "\\c{g}"},
    {0x0128, "\\~I"},
    {0x0129, "\\~{\\i}"},
    {0x012A, "\\=I"},
    {0x012B, "\\={\\i}"},
    {0x012C, "\\u{I}"},
    {0x012D, "\\u{\\i}"},
    {0x0130, "\\.I"},
    {0x0131, "\\i{}"},
    {0x0132, "IJ"},
    {0x0133, "ij"},
    {0x0134, "\\^J"},
    {0x0135, "\\^{\\j}"},
    {0x0136, "\\c{K}"},
    {0x0137, "\\c{k}"},
    {0x0138, "k"},
    {0x0139, "\\'L"},
    {0x013A, "\\'l"},
    {0x013B, "\\c{L}"},
    {0x013C, "\\c{l}"},
    {0x013D, "\\v{L}"},
    {0x013E, "\\v{l}"},
    {0x0141, "\\L{}"},
    {0x0142, "\\l{}"},
    {0x0143, "\\'N"},
    {0x0144, "\\'n"},
    {0x0145, "\\c{N}"},
    {0x0146, "\\c{n}"},
    {0x0147, "\\v{N}"},
    {0x0148, "\\v{n}"},
    {0x0149, "'n"},
    {0x014A, "\\NG{}"},
    {0x014B, "\\ng{}"},
    {0x014C, "\\=O"},
    {0x014D, "\\=o"},
    {0x014E, "\\u{O}"},
    {0x014F, "\\u{o}"},
    {0x0150, "\\H{O}"},
    {0x0151, "\\H{o}"},
    {0x0152, "\\OE{}"},
    {0x0153, "\\oe{}"},
    {0x0154, "\\'R"},
    {0x0155, "\\'r"},
    {0x0156, "\\c{R}"},
    {0x0157, "\\c{r}"},
    {0x0158, "\\v{R}"},
    {0x0159, "\\v{r}"},
    {0x015A, "\\'S"},
    {0x015B, "\\'s"},
    {0x015C, "\\^S"},
    {0x015D, "\\^s"},
    {0x015E, "\\c{S}"},
    {0x015F, "\\c{s}"},
    {0x0160, "\\v{S}"},
    {0x0161, "\\v{s}"},
    {0x0162, "\\c{T}"},
    {0x0163, "\\c{t}"},
    {0x0164, "\\v{T}"},
    {0x0165, "\\v{t}"},
    {0x0168, "\\~U"},
    {0x0169, "\\~u"},
    {0x016A, "\\=U"},
    {0x016B, "\\=u"},
    {0x016C, "\\u{U}"},
    {0x016D, "\\u{u}"},
    {0x016E, "\\r{U}"},
    {0x016F, "\\r{u}"},
    {0x0170, "\\H{U}"},
    {0x0171, "\\H{u}"},
    {0x0174, "\\^W"},
    {0x0175, "\\^w"},
    {0x0176, "\\^Y"},
    {0x0177, "\\^y"},
    {0x0178, "\\\"Y"},
    {0x0179, "\\'Z"},
    {0x017A, "\\'z"},
    {0x017B, "\\.Z"},
    {0x017C, "\\.z"},
    {0x017D, "\\v{Z}"},
    {0x017E, "\\v{z}"},
    {0x01C7, "LJ"},
    {0x01C8, "Lj"},
    {0x01C9, "lj"},
    {0x01CA, "NJ"},
    {0x01CB, "Nj"},
    {0x01CC, "nj"},
    {0x01CD, "\\v{A}"},
    {0x01CE, "\\v{a}"},
    {0x01CF, "\\v{I}"},
    {0x01D0, "\\v{\\i}"},
    {0x01D1, "\\v{O}"},
    {0x01D2, "\\v{o}"},
    {0x01D3, "\\v{U}"},
    {0x01D4, "\\v{u}"},
    {0x01E6, "\\v{G}"},
    {0x01E7, "\\v{g}"},
    {0x01E8, "\\v{K}"},
    {0x01E9, "\\v{k}"},
    {0x01F0, "\\v{\\j}"},
    {0x01F1, "DZ"},
    {0x01F2, "Dz"},
    {0x01F3, "dz"},
    {0x01F4, "\\'G"},
    {0x01F5, "\\'g"},
    {0x01FA, "\\'{\\AA}"},
    {0x01FB, "\\'{\\aa}"},
    {0x01FC, "\\'{\\AE}"},
    {0x01FD, "\\'{\\ae}"},
    {0x01FE, "\\'{\\O}"},
    {0x01FF, "\\'{\\o}"},
    {0x0391, "$\\Alpha$"},
    {0x0392, "$\\Beta$"},
    {0x0393, "$\\Gamma$"},
    {0x0394, "$\\Delta$"},
    {0x0395, "$\\Epsilon$"},
    {0x0396, "$\\Zeta$"},
    {0x0397, "$\\Eta$"},
    {0x0398, "$\\Theta$"},
    {0x0399, "$\\Iota$"},
    {0x039A, "$\\Kappa$"},
    {0x039B, "$\\Lambda$"},
    {0x039C, "$\\Mu$"},
    {0x039D, "$\\Nu$"},
    {0x039E, "$\\Xi$"},
    {0x039F, "$\\Omicron$"},
    {0x03A0, "$\\Pi$"},
    {0x03A1, "$\\Rho$"},
    {0x03A3, "$\\Sigma$"},
    {0x03A4, "$\\Tau$"},
    {0x03A5, "$\\Upsilon$"},
    {0x03A6, "$\\Phi$"},
    {0x03A7, "$\\Chi$"},
    {0x03A8, "$\\Psi$"},
    {0x03A9, "$\\Omega$"},
    {0x03B1, "$\\alpha$"},
    {0x03B2, "$\\beta$"},
    {0x03B3, "$\\gamma$"},
    {0x03B4, "$\\delta$"},
    {0x03B5, "$\\epsilon$"},
    {0x03B6, "$\\zeta$"},
    {0x03B7, "$\\eta$"},
    {0x03B8, "$\\theta$"},
    {0x03B9, "$\\iota$"},
    {0x03BA, "$\\kappa$"},
    {0x03BB, "$\\lambda$"},
    {0x03BC, "$\\mu$"},
    {0x03BD, "$\\nu$"},
    {0x03BE, "$\\xi$"},
    {0x03BF, "$\\omicron$"},
    {0x03C0, "$\\pi$"},
    {0x03C1, "$\\rho$"},
    {0x03C3, "$\\sigma$"},
    {0x03C4, "$\\tau$"},
    {0x03C5, "$\\upsilon$"},
    {0x03C6, "$\\phi$"},
    {0x03C7, "$\\chi$"},
    {0x03C8, "$\\psi$"},
    {0x03C9, "$\\omega$"},
    {0x2010, "-"},
    {0x2011, "-"},
    {0x2012, "--"},
    {0x2013, "--"},
    {0x2014, "---"},
    {0x2018, "`"},
    {0x2019, "'"},
    {0x201A, "\\quotesinglbase{}"},
    {0x201C, "``"},
    {0x201D, "''"},
    {0x201E, "\\quotedblbase{}"},
    {0x2020, "\\dag{}"},
    {0x2021, "\\ddag{}"},
    {0x2022, "$\\bullet$"},
    {0x2023, "$\\bullet$"},
    {0x2024, "."},
    {0x2025, ".."},
    {0x2026, "\\ldots{}"},
    {0x2030, "o/oo"},
    {0x2039, "\\guilsinglleft{}"},
    {0x203A, "\\guilsinglright{}"},
    {0x203C, "!!"},
    {0x20AC, "\\euro{}"},
    {0x2111, "$\\Im$"},
    {0x2118, "$\\wp$"},
    {0x211C, "$\\Re$"},
    {0x2135, "$\\aleph$"},
    {0x2160, "I"},
    {0x2161, "II"},
    {0x2162, "III"},
    {0x2163, "IV"},
    {0x2164, "V"},
    {0x2165, "VI"},
    {0x2166, "VII"},
    {0x2167, "VIII"},
    {0x2168, "IX"},
    {0x2169, "X"},
    {0x216A, "XI"},
    {0x216B, "XII"},
    {0x216C, "L"},
    {0x216D, "C"},
    {0x216E, "D"},
    {0x216F, "M"},
    {0x2170, "i"},
    {0x2171, "ii"},
    {0x2172, "iii"},
    {0x2173, "iv"},
    {0x2174, "v"},
    {0x2175, "vi"},
    {0x2176, "vii"},
    {0x2177, "viii"},
    {0x2178, "ix"},
    {0x2179, "x"},
    {0x217A, "xi"},
    {0x217B, "xii"},
    {0x217C, "l"},
    {0x217D, "c"},
    {0x217E, "d"},
    {0x217F, "m"},
    {0x2190, "$\\leftarrow$"},
    {0x2191, "$\\uparrow$"},
    {0x2192, "$\\rightarrow$"},
    {0x2193, "$\\downarrow$"},
    {0x21D0, "$\\Leftarrow$"},
    {0x21D1, "$\\Uparrow$"},
    {0x21D2, "$\\Rightarrow$"},
    {0x21D3, "$\\Downarrow$"},
    {0x21D4, "$\\Leftrightarrow$"},
    {0x2200, "$\\forall$"},
    {0x2202, "$\\partial$"},
    {0x2203, "$\\exists$"},
    {0x2205, "$\\emptyset$"},
    {0x2207, "$\\nabla$"},
    {0x2208, "$\\in$"},
    {0x2209, "$\\notin$"},
    {0x220B, "$\\ni$"},
    {0x2212, "$-$"},
    {0x2215, "$/$"},
    {0x221A, "$\\surd$"},
    {0x221D, "$\\propto$"},
    {0x221E, "$\\infty$"},
    {0x2220, "$\\angle$"},
    {0x2227, "$\\land$"},
    {0x2228, "$\\lor$"},
    {0x2229, "$\\cap$"},
    {0x222A, "$\\cup$"},
    {0x223C, "$\\sim$"},
    {0x2248, "$\\approx$"},
    {0x2260, "$\\neq$"},
    {0x2261, "$\\equiv$"},
    {0x2264, "$\\leq$"},
    {0x2265, "$\\geq$"},
    {0x2282, "$\\subset$"},
    {0x2283, "$\\supset$"},
    {0x2284, "$\\notsubset$"},
    {0x2286, "$\\subseteq$"},
    {0x2287, "$\\supseteq$"},
    {0x2295, "$\\oplus$"},
    {0x2297, "$\\otimes$"},
    {0x22A5, "$\\perp$"},
    {0x2660, "$\\spadesuit$"},
    {0x2663, "$\\clubsuit$"},
    {0x2665, "$\\heartsuit$"},
    {0x2666, "$\\diamondsuit$"},
    {0xF8E7, "\\_"},
};

// The characters below U+0100 are the most frequent by far: they are found
// in a direct table, the others by binary search.
using LowTable = std::array<std::string_view, 0x100>;  // no data(): no entity

// Copies every row below U+0100 into a direct table indexed by code point, leaving the other slots
// as default string_views.
template <size_t N>
constexpr LowTable lowTable(const Entity (&table)[N]) {
    // Value-initialised slots hold string_views whose data() is null, which marks "no entity". An
    // empty but present text such as "" has a non-null data() and so stays distinct.
    LowTable low{};
    for (const auto& e : table)
        if (e.ch < 0x100) low[e.ch] = std::string_view(e.text);
    return low;
}

// Both direct tables are constexpr, so they are filled during compilation and cost nothing at run
// time.
constexpr LowTable kHtmlLow = lowTable(kHtml);
constexpr LowTable kLaTeXLow = lowTable(kLaTeX);

// Binary search of a sorted table for ch. It returns the row or nullptr.
template <size_t N>
const Entity* lookup(const Entity (&table)[N], uint32_t ch) {
    // lower_bound gives the first row whose ch is not below the sought value. That is the match
    // only if the codes are equal, which the next line checks.
    auto it = std::lower_bound(std::begin(table), std::end(table), ch,
                               [](const Entity& e, uint32_t v) { return e.ch < v; });
    return it != std::end(table) && it->ch == ch ? it : nullptr;
}

// Writes the entity of ch from the table; false when it has none.
template <size_t N>
bool writeEntity(oz::Output& out, const Entity (&table)[N], const LowTable& low, uint32_t ch) {
    // Below U+0100 only the direct table is consulted. It holds every low row of the full table,
    // so the binary search is not needed there.
    if (ch < 0x100) {
        const std::string_view& text = low[ch];
        // A null data() is the "no entity" mark set by lowTable. An empty text passes this test
        // and writes zero bytes.
        if (!text.data()) return false;
        // bytes with an explicit size is used because the string_view carries the length already.
        out.bytes(text.data(), text.size());
        return true;
    }
    // From U+0100 up, the sorted table is searched, e.g. 0x2014 finds "&mdash;" in kHtml.
    const Entity* e = lookup(table, ch);
    if (!e) return false;
    out.string(e->text);
    return true;
}

}  // namespace

// HTML has no fallback. A character without a row is always left to the charset (0), e.g. 'A'
// returns 0, while '<' writes "&lt;" and returns 1.
int ozConvertUnicodeToHtml(oz::Output& out, uint32_t ch) { return writeEntity(out, kHtml, kHtmlLow, ch) ? 1 : 0; }

// The LaTeX converter tests in order: table row, then invalid control character, then plain ASCII
// or Latin-1, then anything else. entityLeavesToCharset must repeat these tests for characters
// below U+0100.
int ozConvertUnicodeToLaTeX(oz::Output& out, uint32_t ch) {
    // A table row always wins, so reserved characters such as '#' or '\\' are escaped before the
    // control and ASCII tests below run.
    if (writeEntity(out, kLaTeX, kLaTeXLow, ch)) return 1;
    // Other control characters are invalid input to TeX and stop the run:
    // they are left out. Tabs and line ends are white space there.
    if ((ch < 0x20 && ch != 0x09 && ch != 0x0A) || ch == 0x7F) return 1;
    // ASCII and Latin-1 letters are left to the output charset (the document
    // preamble names the matching input encoding). Anything further is
    // marked with its code point, and the charset writes it as well.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return 0;
    // Builds "[hex]" in lower case without leading zeros. Ten bytes at most are needed (eight
    // digits and two brackets), so 16 is enough.
    char buf[16];
    size_t n = 0;
    buf[n++] = '[';
    // Starts at the top nibble of 32 bits and skips zero nibbles, but never below shift 0, so at
    // least one digit is written. For example, 0x2603 skips shifts 28 to 16 and writes "[2603]".
    int shift = 28;
    while (shift > 0 && ((ch >> shift) & 0xF) == 0) shift -= 4;
    for (; shift >= 0; shift -= 4) buf[n++] = "0123456789abcdef"[(ch >> shift) & 0xF];
    buf[n++] = ']';
    out.bytes(buf, n);
    // Returns 0 even after writing the mark, so the charset then writes the character itself after
    // the bracketed code.
    return 0;
}

namespace oz {

// A null word names no converter, just like an unknown one.
EntityConverter entityConverterFor(const char* word) {
    if (!word) return nullptr;
    if (oz::strcasecmp(word, "HTML") == 0) return ozConvertUnicodeToHtml;
    if (oz::strcasecmp(word, "LaTeX") == 0) return ozConvertUnicodeToLaTeX;
    return nullptr;
}

// A null or unknown word leaves out.entity untouched, so an earlier choice survives.
void setEntityConverterByName(Output& out, const char* word) {
    if (EntityConverter c = entityConverterFor(word)) out.entity = c;
}

// Used to learn, without calling the converter, whether a low character reaches the charset
// unchanged. It must stay in step with the tests of both converters.
bool entityLeavesToCharset(EntityConverter c, uint32_t ch) {
    // Above U+00FF no prediction is made: LaTeX may write a table row or a hex mark there.
    if (ch >= 0x100) return false;
    // With no converter installed, every character goes straight to the charset.
    if (!c) return true;
    if (c == ozConvertUnicodeToHtml) return !kHtmlLow[ch].data();
    // The three LaTeX tests, limited to ch below U+0100: no table row, not a control character
    // that is dropped, and not 0x80 to 0x9F. The last range gets a hex mark, so for example 0x85
    // writes "[85]" and the answer is false.
    if (c == ozConvertUnicodeToLaTeX)
        return !kLaTeXLow[ch].data() && !((ch < 0x20 && ch != 0x09 && ch != 0x0A) || ch == 0x7F) &&
               (ch < 0x80 || ch >= 0xA0);
    // An unrecognised converter cannot be predicted, so the answer is the cautious one.
    return false;
}

}  // namespace oz
