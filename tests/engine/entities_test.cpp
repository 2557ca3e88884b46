// Markup entities: which characters the HTML and LaTeX converters take, what
// they write, and what they leave to the output charset.
#include <gtest/gtest.h>

#include <string>

#include "engine/entities.h"
#include "engine/text.h"
#include "charset_capture.h"

using chartest::Capture;

namespace {

// One code point through the character output with the given converter.
std::string through(EntityConverter conv, uint32_t ch, const char* charset = "utf-8") {
    Capture cap;
    cap.o.entity = conv;
    if (ch > 0xFFFF) {
        uint32_t v = ch - 0x10000;
        ozOutputFromUnicode(cap.o, static_cast<uint16_t>(0xD800 + (v >> 10)), charset);
        ozOutputFromUnicode(cap.o, static_cast<uint16_t>(0xDC00 + (v & 0x3FF)), charset);
    } else {
        ozOutputFromUnicode(cap.o, static_cast<uint16_t>(ch), charset);
    }
    return cap.out();
}

struct Case {
    uint32_t ch;
    std::string want;
};

TEST(HtmlEntities, ReservedAndWordControlCharactersBecomeMarkup) {
    const Case cases[] = {
        {0x0007, ""},         {0x000B, "<br>"},      {0x000C, ""},        {0x000D, ""},
        {0x000E, ""},         {0x001E, "-"},         {0x001F, "-"},       {0x0022, "&quot;"},
        {0x0026, "&amp;"},    {0x002D, "-"},         {0x003C, "&lt;"},    {0x003E, "&gt;"},
        {0x00DF, "&szlig;"},  {0x0152, "&OElig;"},   {0x0153, "&oelig;"}, {0x0160, "&Scaron;"},
        {0x0161, "&scaron;"}, {0x0178, "&Yuml;"},    {0x2013, "-"},       {0x2014, "&mdash;"},
        {0x2018, "`"},        {0x2019, "'"},         {0x201C, "&ldquo;"}, {0x201D, "&rdquo;"},
        {0x201E, "&bdquo;"},  {0x2020, "&dagger;"},  {0x2021, "&Dagger;"}, {0x2022, "&bull;"},
        {0x2026, "&hellip;"}, {0x2030, "&permil;"},  {0x20AC, "&euro;"},  {0x2215, "/"},
        {0xF8E7, "_"},
        // Left to the charset.
        {0x0041, "A"},        {0x0027, "'"},         {0x00E9, "\xC3\xA9"}, {0x00A0, "\xC2\xA0"},
        {0x4E2D, "\xE4\xB8\xAD"}, {0x1F600, "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ch);
        EXPECT_EQ(through(ozConvertUnicodeToHtml, c.ch), c.want);
    }
    // Without a converter '<' is the plain byte.
    EXPECT_EQ(through(nullptr, '<'), "<");
}

TEST(LaTeXEntities, TextWritesCommandsAndEscapes) {
    const Case cases[] = {
        {0x0025, "\\%"},
        {0x0023, "\\#"},
        {0x0024, "\\$"},
        {0x0026, "\\&"},
        {0x005F, "\\_"},
        {0x005C, "\\textbackslash{}"},
        {0x007B, "\\{"},
        {0x007D, "\\}"},
        {0x007E, "\\textasciitilde{}"},
        {0xF8E7, "\\_"},
        {0x000B, "\\newline\n"},  // no lookahead: a following [ or * stays text
        {0x000D, ""},
        {0x0000, ""},  // control characters TeX refuses are left out
        {0x0002, ""},
        {0x001B, ""},
        {0x007F, ""},
        {0x0009, "\t"},
        {0x001F, "\\-"},  // optional hyphen: a hyphenation point
        {0x001E, "\\mbox{-}"},
        {0x002D, "-"},
        {0x0122, "\\c{G}"},
        {0x0123, "\\c{g}"},
        {0x0101, "\\=a"},
        {0x0148, "\\v{n}"},
        {0x017E, "\\v{z}"},
        {0x03A9, "$\\Omega$"},
        {0x2012, "--"},
        {0x2013, "--"},
        {0x2014, "---"},
        {0x2024, "."},
        {0x0138, "k"},
        {0x00B1, "$\\pm$"},
        {0x20AC, "\\euro{}"},  // a following letter stays text
        {0x2026, "\\ldots{}"},
        {0x005E, "\\textasciicircum{}"},  // not the circumflex accent
        {0x2265, "$\\geq$"},
        {0x2666, "$\\diamondsuit$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ch);
        EXPECT_EQ(through(ozConvertUnicodeToLaTeX, c.ch), c.want);
    }
}

TEST(LaTeXEntities, OtherCharactersGoThroughTheOutputCharset) {
    struct CharsetCase {
        uint32_t ch;
        const char* charset;
        std::string want;
    };
    const CharsetCase cases[] = {
        {0x0041, "utf-8", "A"},
        {0x00E9, "utf-8", "\xC3\xA9"},         // valid UTF-8, not a raw Latin-1 byte
        {0x00E9, "iso-8859-15", "\xE9"},
        {0x00A0, "utf-8", "\xC2\xA0"},
        {0x4E2D, "utf-8", "[4e2d]\xE4\xB8\xAD"},  // marked, then written
        {0x0416, "koi8-r", "[416]\xF6"},
        {0x0085, "utf-8", "[85]\xC2\x85"},
        {0x1F600, "utf-8", "[1f600]\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ch);
        EXPECT_EQ(through(ozConvertUnicodeToLaTeX, c.ch, c.charset), c.want);
    }
}

// No printable ASCII character that TeX treats specially reaches the output
// bare, so document text cannot start a command, group, comment or math.
TEST(LaTeXEntities, NoAsciiCharacterInjectsMarkup) {
    const std::string special = "\\{}~#$%&^_";
    for (uint32_t ch = 0x20; ch < 0x7F; ++ch) {
        SCOPED_TRACE(ch);
        std::string got = through(ozConvertUnicodeToLaTeX, ch);
        if (special.find(static_cast<char>(ch)) != std::string::npos) {
            EXPECT_NE(got, std::string(1, static_cast<char>(ch)));
            EXPECT_EQ(got[0], '\\');
        } else {
            EXPECT_EQ(got.find_first_of("\\{}"), std::string::npos) << got;
        }
    }
}

TEST(EntityChoice, ConfigurationWordNamesTheConverter) {
    struct WordCase {
        const char* word;
        EntityConverter want;
    };
    const WordCase cases[] = {
        {"HTML", ozConvertUnicodeToHtml},   {"html", ozConvertUnicodeToHtml},   {"hTmL", ozConvertUnicodeToHtml},
        {"LaTeX", ozConvertUnicodeToLaTeX}, {"LATEX", ozConvertUnicodeToLaTeX}, {"La", nullptr},
        {" HTML", nullptr},                 {"HTML\n", nullptr},                {"XML", nullptr},
        {"", nullptr},                      {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word ? c.word : "(none)");
        EXPECT_EQ(oz::entityConverterFor(c.word), c.want);
    }
    Capture cap;
    oz::setEntityConverterByName(cap.o, "latex");
    EXPECT_EQ(cap.o.entity, ozConvertUnicodeToLaTeX);
    oz::setEntityConverterByName(cap.o, "nonsense");
    EXPECT_EQ(cap.o.entity, ozConvertUnicodeToLaTeX);
}

}  // namespace

namespace {

// Characters below U+0100 come from a direct table, the others from a search:
// the last and first characters on either side of the seam, in both markups.
TEST(EntityTables, BothSidesOfTheDirectTable) {
    struct Case {
        const char* name;
        EntityConverter conv;
        uint32_t ch;
        const char* charset;
        std::string want;
    };
    const Case cases[] = {
        {"HTML U+00DF", ozConvertUnicodeToHtml, 0x00DF, "utf-8", "&szlig;"},
        {"HTML U+00FF", ozConvertUnicodeToHtml, 0x00FF, "utf-8", "\xC3\xBF"},
        {"HTML U+0100", ozConvertUnicodeToHtml, 0x0100, "utf-8", "\xC4\x80"},
        {"HTML U+0152", ozConvertUnicodeToHtml, 0x0152, "utf-8", "&OElig;"},
        {"HTML U+0100 outside the charset", ozConvertUnicodeToHtml, 0x0100, "iso-8859-15", "&#x100;"},
        {"HTML U+00FF in the charset", ozConvertUnicodeToHtml, 0x00FF, "iso-8859-15", "\xFF"},
        {"HTML beyond the plane", ozConvertUnicodeToHtml, 0x1F600, "koi8-r", "&#x1f600;"},
        {"LaTeX U+00FF", ozConvertUnicodeToLaTeX, 0x00FF, "utf-8", "\xC3\xBF"},
        {"LaTeX U+0100", ozConvertUnicodeToLaTeX, 0x0100, "utf-8", "\\=A"},
        {"LaTeX U+00B9", ozConvertUnicodeToLaTeX, 0x00B9, "utf-8", "$\\mathonesuperior$"},
        {"LaTeX outside the charset", ozConvertUnicodeToLaTeX, 0x0416, "iso-8859-15", "[416]?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(through(c.conv, c.ch, c.charset), c.want);
    }
}

// The characters the output sends straight to the charset without asking
// the converter are exactly ones the converter would have left alone.
TEST(EntityTables, CharactersLeftToTheCharsetAreOnesTheConverterLeaves) {
    for (EntityConverter conv : {ozConvertUnicodeToHtml, ozConvertUnicodeToLaTeX}) {
        for (uint32_t ch = 0; ch < 0x100; ++ch) {
            if (!oz::entityLeavesToCharset(conv, ch)) continue;
            SCOPED_TRACE(ch);
            Capture cap;
            EXPECT_EQ(conv(cap.o, ch), 0);
            EXPECT_EQ(cap.out(), "");
        }
        EXPECT_FALSE(oz::entityLeavesToCharset(conv, 0x100));
    }
    EXPECT_FALSE(oz::entityLeavesToCharset(ozConvertUnicodeToHtml, '<'));
    EXPECT_FALSE(oz::entityLeavesToCharset(ozConvertUnicodeToLaTeX, 0x85));
    EXPECT_TRUE(oz::entityLeavesToCharset(nullptr, '<'));
}

// A converter or charset changed between two characters takes effect at the
// next character.
TEST(EntityTables, ConverterAndCharsetChangedMidwayApplyAtOnce) {
    Capture cap;
    cap.o.entity = ozConvertUnicodeToHtml;
    const char utf8[] = "utf-8";
    const char latin[] = "iso-8859-15";
    ozOutputFromUnicode(cap.o, '<', utf8);
    ozOutputFromUnicode(cap.o, 0xE9, utf8);
    cap.o.entity = ozConvertUnicodeToLaTeX;
    ozOutputFromUnicode(cap.o, '<', utf8);
    ozOutputFromUnicode(cap.o, '%', utf8);
    ozOutputFromUnicode(cap.o, 0xE9, latin);
    cap.o.entity = nullptr;
    ozOutputFromUnicode(cap.o, '%', latin);
    EXPECT_EQ(cap.out(), "&lt;\xC3\xA9<\\%\xE9%");
}

// Control characters no converter turns into markup are left out, counted,
// and reported once; tab, line feed and CR still pass.
TEST(ControlCharacters, LeftOutWithOneWarning) {
    Capture cap;
    cap.o.entity = ozConvertUnicodeToHtml;
    for (uint16_t u : {0x41, 0x00, 0x01, 0x09, 0x0A, 0x0F, 0x1D, 0x42, 0x0B, 0x1E})
        ozOutputFromUnicode(cap.o, u, "utf-8");
    EXPECT_EQ(cap.o.droppedControls(), 4u);
    EXPECT_TRUE(cap.o.finish());
    EXPECT_EQ(cap.out(), "A\t\nB<br>-");
    EXPECT_EQ(chartest::count(cap.err(), "control character"), 1u) << cap.err();
}

}  // namespace
