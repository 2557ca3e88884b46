// Symbol-font codes to the Unicode characters with the same glyph, and the
// special characters of symbol fonts as the conversion writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charset_capture.h"
#include "engine/chars.h"
#include "engine/symbol.h"
#include "model/ffn.h"
#include "support/callback_run.h"
#include "support/count.h"

namespace {

TEST(SymbolFont, CodesMapToTheCharacterOfTheirGlyph) {
    struct Case {
        uint16_t code;
        uint16_t want;
    };
    const Case cases[] = {
        {0x61, 0x03B1}, {0x41, 0x0391}, {0x57, 0x03A9}, {0x56, 0x03C2},  // Greek, final sigma
        {0x6A, 0x03D5}, {0x4A, 0x03D1}, {0x76, 0x03D6},                  // variant forms
        {0x22, 0x2200}, {0x24, 0x2203}, {0x27, 0x220B}, {0x2A, 0x2217}, {0x2D, 0x2212},
        {0x40, 0x2245}, {0x5C, 0x2234}, {0x5E, 0x22A5}, {0x60, 0xF8E5}, {0x7E, 0x223C},
        {0xA0, 0x20AC}, {0xA4, 0x2215}, {0xA6, 0x0192}, {0xB7, 0x2022}, {0xAE, 0x2192},
        {0xBE, 0xF8E7}, {0xC0, 0x2135}, {0xD2, 0x00AE}, {0xE2, 0x00AE}, {0xD4, 0x2122},
        {0xE1, 0x003C}, {0xF1, 0x232A}, {0xE5, 0x2211}, {0xF2, 0x222B}, {0xFE, 0xF8FE},
        // Shared with ASCII, the degree and plus-minus signs, codes without a glyph.
        {0x20, 0x20},   {0x30, 0x30},   {0x5B, 0x5B},   {0x5F, 0x5F},   {0x7B, 0x7B},
        {0x9F, 0x9F},   {0xB0, 0xB0},   {0xB1, 0xB1},   {0xF0, 0xF0},
        // Outside the font's range.
        {0x1F, 0x1F},   {0xFF, 0xFF},   {0x10B7, 0x10B7}, {0xF061, 0xF061},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ozConvertSymbolToUnicode(c.code), c.want);
    }
}

}  // namespace

namespace {

// A font table entry with the given name.
FFN fontNamed(const char* name) {
    FFN f;
    for (size_t i = 0; name[i] && i < kFfnNameUnits; ++i) f.xszFfn[i] = static_cast<uint8_t>(name[i]);
    return f;
}

// Symbol characters through the special-character callback: the font the
// character names decides what is written, and the reports of unmappable
// fonts come once per conversion.
TEST(SymbolCharacters, FontDecidesTheCharacterAndReportsComeOnce) {
    struct Sym {
        int16_t ftc;
        uint16_t xch;
    };
    struct Case {
        const char* name;
        const char* charset;
        std::vector<Sym> chars;
        std::string out;
        size_t symbolHints, wingdingsReports, otherReports;
        std::string otherFont;  // the name the report gives
    };
    // Fonts: 0 Symbol, 1 Wingdings, 2 Times New Roman, 3 a longer Symbol name.
    const Case cases[] = {
        {"Symbol in UTF-8: Unicode, no hint", "UTF-8", {{0, 0xF061}, {0, 0xF0B7}, {3, 0xF0D2}}, "\u03b1\u2022\u00ae",
         0, 0, 0, ""},
        {"charset named in lower case", "utf-8", {{0, 0xF061}}, "\u03b1", 0, 0, 0, ""},
        {"Symbol in another charset: one hint, every character written", "iso-8859-15",
         {{0, 0xF0D2}, {3, 0xF0D2}}, "\xae\xae", 1, 0, 0, ""},
        {"Wingdings: one report, nothing written", "UTF-8", {{1, 0xF0E8}, {1, 0xF0FC}}, "", 0, 1, 0, ""},
        {"another font: one report, one stand-in", "UTF-8", {{2, 0x0041}, {2, 0x0042}}, "*", 0, 0, 1,
         "Times New Roman"},
        {"a font outside the table", "UTF-8", {{9, 0x0041}}, "*", 0, 0, 1, "(none)"},
        {"one report silences the others", "iso-8859-15", {{1, 0xF0E8}, {2, 0x0041}, {0, 0xF0D2}}, "\xae", 0, 1, 0,
         ""},
        {"so does the stand-in's", "UTF-8", {{2, 0x0041}, {1, 0xF0E8}, {0, 0xF061}}, "*\u03b1", 0, 0, 1,
         "Times New Roman"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two conversions in a row: each reports for itself.
        for (int conversion = 0; conversion < 2; ++conversion) {
            chartest::Capture capture;
            oztest::CallbackRun run;
            run.ed.charset = c.charset;
            capture.attach(run.ed.out);
            run.ps.fonts.ffns = {fontNamed("Symbol"), fontNamed("Wingdings"), fontNamed("Times New Roman"),
                                 fontNamed("Symbol MT")};
            for (const Sym& s : c.chars) {
                CHP chp;
                chp.fSpec = 1;
                chp.ftcSym = s.ftc;
                chp.xchSym = s.xch;
                EXPECT_EQ(mySpecCharProc(&run.ps, 0x28, &chp), 0);
            }
            EXPECT_EQ(capture.out(), c.out);
            std::string err = capture.err();
            EXPECT_EQ(oztest::count(err, "Symbol font detected (too late sorry!), rerun ozHtml with option "
                                         "--charset utf-8\noption to support correct symbol font conversion to "
                                         "a viewable format.\n"),
                      c.symbolHints);
            EXPECT_EQ(oztest::count(err, "I have yet to do a wingdings to unicode mapping table"),
                      c.wingdingsReports);
            EXPECT_EQ(oztest::count(err, "i need a mapping table to unicode for this"), c.otherReports);
            if (c.otherReports) {
                EXPECT_NE(err.find("Special font " + c.otherFont + ", i need"), std::string::npos) << err;
            }
        }
    }
}

}  // namespace
