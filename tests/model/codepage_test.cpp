// Which code page 8-bit text is decoded by: the run's font in Word 6 and 95
// when its character set names one, else Mac Roman for a document saved on a
// Macintosh, else the language; the document's own strings by the Normal
// style; and whether the document names any code page of another script
// than Western European (the charset guess).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/chp.h"
#include "model/codepage.h"
#include "model/oz.h"
#include "model/stylesheet.h"
#include "stsh_builder.h"

namespace {

FFN_STTBF fontsWith(std::initializer_list<uint8_t> charsets) {
    FFN_STTBF t;
    for (uint8_t chs : charsets) {
        FFN f;
        f.chs = chs;
        t.ffns.push_back(f);
    }
    t.cData = static_cast<uint16_t>(t.ffns.size());
    return t;
}

std::string str(const char* s) { return s ? s : "(none)"; }

constexpr int kWord6 = FORMAT_WORD6, kWord95 = FORMAT_WORD7, kWord97 = FORMAT_WORD8;

TEST(CodePage, OfTextByVersionEnvironmentLanguageAndFont) {
    constexpr uint8_t kWin = 0, kMac = oz::kEnvrMacintosh;
    struct Case {
        const char* name;
        int version;
        uint8_t envr;
        uint16_t lid;
        int chs;  // the charset of font 0; -1: the run's font is outside the table
        const char* want;
    };
    const Case cases[] = {
        {"Cyrillic font, English language", kWord6, kWin, 0x0409, 204, "CP1251"},
        {"Greek font", kWord95, kWin, 0x0409, 161, "CP1253"},
        {"Turkish font", kWord6, kWin, 0x0409, 162, "CP1254"},
        {"Hebrew font", kWord6, kWin, 0x0409, 177, "CP1255"},
        {"Arabic font", kWord6, kWin, 0x0409, 178, "CP1256"},
        {"Baltic font", kWord6, kWin, 0x0409, 186, "CP1257"},
        {"Thai font", kWord6, kWin, 0x0409, 222, "CP874"},
        {"Central European font", kWord95, kWin, 0x0409, 238, "CP1250"},
        {"Macintosh font", kWord6, kWin, 0x0409, 77, "MACINTOSH"},
        {"the font beats the language", kWord6, kWin, 0x0419, 238, "CP1250"},
        {"ANSI font: the language decides", kWord6, kWin, 0x0419, 0, "CP1251"},
        {"ANSI font, English", kWord6, kWin, 0x0409, 0, "CP1252"},
        {"default charset: the language decides", kWord95, kWin, 0x0405, 1, "CP1250"},
        {"Symbol charset: the language decides", kWord6, kWin, 0x0409, 2, "CP1252"},
        {"unknown charset: the language decides", kWord6, kWin, 0x0408, 99, "CP1253"},
        {"a charset of no 8-bit code page here", kWord6, kWin, 0x0409, 128, "CP1252"},
        {"font outside the table", kWord6, kWin, 0x0419, -1, "CP1251"},
        {"font outside the table, English", kWord95, kWin, 0x0409, -1, "CP1252"},
        {"Macintosh, ANSI font, French", kWord6, kMac, 0x040C, 0, "MACINTOSH"},
        {"Macintosh beats the language", kWord95, kMac, 0x0419, 0, "MACINTOSH"},
        {"Macintosh, default charset", kWord6, kMac, 0x0409, 1, "MACINTOSH"},
        {"Macintosh, font outside the table", kWord95, kMac, 0x0405, -1, "MACINTOSH"},
        {"Macintosh, a Cyrillic font still names its code page", kWord6, kMac, 0x0409, 204, "CP1251"},
        {"Macintosh, Macintosh font", kWord95, kMac, 0x0409, 77, "MACINTOSH"},
        {"another environment is not the Macintosh", kWord6, 2, 0x0419, 0, "CP1251"},
        {"Word 97 8-bit text is CP1252", kWord97, kWin, 0x0419, 204, "CP1252"},
        {"Word 97 whatever the language", kWord97, kWin, 0x0419, 0, "CP1252"},
        {"Word 97 from a Macintosh is still CP1252", kWord97, kMac, 0x0409, 0, "CP1252"},
        {"Word 97, Macintosh font", kWord97, kMac, 0x0409, 77, "CP1252"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FFN_STTBF fonts = c.chs >= 0 ? fontsWith({static_cast<uint8_t>(c.chs)}) : fontsWith({204});
        int ftc = c.chs >= 0 ? 0 : 1;
        EXPECT_EQ(str(oz::textCodePage(c.version, c.envr, c.lid, fonts, ftc)), c.want);
    }
    // A font code far past the table, and an empty table.
    EXPECT_EQ(str(oz::textCodePage(kWord6, 0, 0x0409, fontsWith({204}), 0xFFFF)), "CP1252");
    EXPECT_EQ(str(oz::textCodePage(kWord6, 0, 0x0422, FFN_STTBF{}, 0)), "CP1251");
}

// The one-byte Word 6 font sprm (93) sets the run's font code.
TEST(CodePage, Word6FontSprmSetsTheFont) {
    CHP chp;
    const std::vector<uint8_t> grpprl = {93, 0x05, 0x00, 85, 1};
    ozAddCHPXFromBucket6(&chp, grpprl, nullptr);
    EXPECT_EQ(chp.ftc, 5);
    EXPECT_EQ(chp.fBold, 1);  // the sprm after it is read at the right place
}

// A Word 6 document whose Normal style sets font `ftc` and language `lid`
// (0: the style sets none), with fonts of the given charsets.
struct Word6Doc {
    ozParseState ps;
    Word6Doc(int ftc, uint16_t lid, std::initializer_list<uint8_t> charsets, uint16_t fibLid = 0x0409,
             bool normalStyle = true) {
        ps.fib.nFib = 101;
        ps.fib.lid = fibLid;
        ps.fonts = fontsWith(charsets);
        ozt::Bytes chpx;
        if (ftc >= 0) chpx.insert(chpx.end(), {93, static_cast<uint8_t>(ftc), static_cast<uint8_t>(ftc >> 8)});
        if (lid) chpx.insert(chpx.end(), {97, static_cast<uint8_t>(lid), static_cast<uint8_t>(lid >> 8)});
        std::vector<ozt::StyleSpec> styles;
        ozt::StyleSpec normal;
        normal.upx = {ozt::paraUpx(0, {}), chpx};
        if (!normalStyle) normal.empty = true;
        styles.push_back(normal);
        oz::getSTSHFromBucket(&ps.stsh, ozt::buildSheet(styles, true));
    }
};

TEST(CodePage, OfTheDocumentStrings) {
    struct Case {
        const char* name;
        int ftc;
        uint16_t lid;
        bool normalStyle;
        uint8_t envr;
        const char* want;
        uint16_t wantLid;
    };
    // Font 0 is ANSI, font 1 Cyrillic, font 2 Central European; the FIB says English.
    const Case cases[] = {
        {"Normal style in a Cyrillic font", 1, 0, true, 0, "CP1251", 0x0409},
        {"Normal style in Russian, ANSI font", 0, 0x0419, true, 0, "CP1251", 0x0419},
        {"the Normal style's font beats its language", 2, 0x0419, true, 0, "CP1250", 0x0419},
        {"Normal style in English", 0, 0x0409, true, 0, "CP1252", 0x0409},
        {"Normal style's font outside the table", 9, 0x0415, true, 0, "CP1250", 0x0415},
        {"no Normal style: the FIB's language", 1, 0x0419, false, 0, "CP1252", 0x0409},
        {"Macintosh, Normal style in Russian, ANSI font", 0, 0x0419, true, 1, "MACINTOSH", 0x0419},
        {"Macintosh, Normal style in a Cyrillic font", 1, 0, true, 1, "CP1251", 0x0409},
        {"Macintosh, no Normal style", 1, 0x0419, false, 1, "MACINTOSH", 0x0409},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Word6Doc d(c.ftc, c.lid, {0, 204, 238}, 0x0409, c.normalStyle);
        d.ps.fib.envr = c.envr;
        EXPECT_EQ(str(oz::stringCodePage(&d.ps)), c.want);
        EXPECT_EQ(oz::stringLid(&d.ps), c.wantLid);
    }
    // Without a Normal style, a Russian FIB decides.
    Word6Doc russian(0, 0, {0}, 0x0419, false);
    EXPECT_EQ(str(oz::stringCodePage(&russian.ps)), "CP1251");
}

TEST(CodePage, DocumentNamesAnotherCodePage) {
    struct Case {
        const char* name;
        uint16_t styleLid;
        std::initializer_list<uint8_t> charsets;
        bool want;
    };
    const Case cases[] = {
        {"English styles, ANSI, default and Symbol fonts", 0x0409, {0, 1, 2}, false},
        {"a Cyrillic font", 0x0409, {0, 204}, true},
        {"a Central European font", 0, {238}, true},
        {"a Russian style", 0x0419, {0}, true},
        {"a Japanese style", 0x0411, {0}, true},
        {"a German style", 0x0407, {0, 2}, false},
        {"a charset of no 8-bit code page here", 0x0409, {128}, false},
        {"a Macintosh font: Western European still", 0x0409, {0, 77}, false},
        {"no fonts, no language", 0, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Word6Doc d(0, c.styleLid, c.charsets);
        EXPECT_EQ(oz::namesOtherCodePage(&d.ps), c.want);
    }
}

}  // namespace
