// Characters through the real command line: every script of a document comes
// out in the output charset chosen, as entities where HTML reserves the
// character and as numeric references where the charset lacks it; titles
// take the same path.
//
// These tests look at characters only: markup is stripped before comparing,
// so that formatting added to the configuration does not change them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/count.h"
#include "support/run.h"

namespace {

const std::string kFixtures = OZ_FIXTURES_DIR;
const std::string kHtml = std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml";

oztest::RunResult convert(const std::string& fixture, const std::vector<std::string>& extra = {}) {
    return oztest::convertInTempDir(kHtml, kFixtures + "/" + fixture, extra);
}

std::string stripTags(const std::string& html) {
    std::string out;
    bool inTag = false;
    for (char c : html) {
        if (c == '<') inTag = true;
        else if (c == '>' && inTag) inTag = false;
        else if (!inTag) out += c;
    }
    return out;
}

// The text of the line that starts with `start`, markup removed, without its
// line end; empty when no line starts so.
std::string textLine(const std::string& html, const std::string& start) {
    std::string text = stripTags(html);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, start.size(), start) == 0) {
            line = line.substr(first);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            return line;
        }
        pos = end + 1;
    }
    return "";
}

std::string titleOf(const std::string& html) {
    size_t b = html.find("<title>");
    size_t e = html.find("</title>");
    if (b == std::string::npos || e == std::string::npos || e < b) return "<no title element>";
    return html.substr(b + 7, e - b - 7);
}

// generated/features.doc: a LibreOffice Word 97 file whose text mixes Latin,
// Greek, Cyrillic, Chinese and Hebrew with symbols and HTML's reserved
// characters.
TEST(CharactersEndToEnd, FeatureSampleInEachCharset) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string meta;
        std::string scripts;
    };
    const Case cases[] = {
        {"utf-8 by default",
         {},
         "UTF-8",
         "Accents and scripts: d\u00e9j\u00e0 vu, Stra&szlig;e, \u0141\u00f3d\u017a, "
         "\u0395\u03bb\u03bb\u03ac\u03b4\u03b1, \u041c\u043e\u0441\u043a\u0432\u0430, \u4e2d\u6587, "
         "\u05e2\u05d1\u05e8\u05d9\u05ea. Symbols: &lt;tag&gt; &amp; &quot;quotes&quot; &euro;100 - &mdash; "
         "&hellip; \u00a9 \u00ae."},
        {"iso-8859-15",
         {"--charset", "iso-8859-15"},
         "iso-8859-15",
         "Accents and scripts: d\xE9j\xE0 vu, Stra&szlig;e, &#x141;\xF3" "d&#x17a;, "
         "&#x395;&#x3bb;&#x3bb;&#x3ac;&#x3b4;&#x3b1;, &#x41c;&#x43e;&#x441;&#x43a;&#x432;&#x430;, "
         "&#x4e2d;&#x6587;, &#x5e2;&#x5d1;&#x5e8;&#x5d9;&#x5ea;. "
         "Symbols: &lt;tag&gt; &amp; &quot;quotes&quot; &euro;100 - &mdash; &hellip; \xA9 \xAE."},
        {"koi8-r",
         {"--charset", "koi8-r"},
         "koi8-r",
         "Accents and scripts: d&#xe9;j&#xe0; vu, Stra&szlig;e, &#x141;&#xf3;d&#x17a;, "
         "&#x395;&#x3bb;&#x3bb;&#x3ac;&#x3b4;&#x3b1;, \xED\xCF\xD3\xCB\xD7\xC1, &#x4e2d;&#x6587;, "
         "&#x5e2;&#x5d1;&#x5e8;&#x5d9;&#x5ea;. "
         "Symbols: &lt;tag&gt; &amp; &quot;quotes&quot; &euro;100 - &mdash; &hellip; \xBF &#xae;."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = convert("sample.doc", c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("<meta charset=\"" + c.meta + "\">"), std::string::npos);
        EXPECT_EQ(textLine(r.out, "Accents and scripts:"), c.scripts);
        // Text split over many runs loses nothing between them.
        EXPECT_EQ(textLine(r.out, "Normal text,"),
                  "Normal text, bold, italic, bold italic, underlined, struck, x2, H2O, small caps, blue and "
                  "highlighted.");
        EXPECT_EQ(textLine(r.out, "Feature sample"), "Feature sample");
    }
}

TEST(CharactersEndToEnd, TitlesTakeTheCharacterPath) {
    struct Case {
        const char* name;
        const char* fixture;
        std::vector<std::string> args;
        std::string title;
    };
    const Case cases[] = {
        {"Word 97, 16-bit strings", "SampleDoc.doc", {}, "Test Document"},
        {"Word 97, Japanese", "Bug34898.doc", {"--charset", "utf-8"}, "\u30c7\u30a3\u30ec\u30af\u30c8\u30ea"},
        {"Word 97, Japanese in koi8-r", "Bug34898.doc", {"--charset", "koi8-r"},
         "&#x30c7;&#x30a3;&#x30ec;&#x30af;&#x30c8;&#x30ea;"},
        {"Word 6, 8-bit strings", "word6_title.doc", {"--charset", "utf-8"},
         "R\u00e9sum\u00e9 f\u00fcr \u00c4rzte, Word 6"},
        {"Word 6 in iso-8859-15", "word6_title.doc", {"--charset", "iso-8859-15"}, "R\xE9sum\xE9 f\xFCr \xC4rzte, Word 6"},
        {"Word 6 from a Macintosh: Mac Roman", "mac_word6.doc", {"--charset", "utf-8"},
         "R\u00e9sum\u00e9 f\u00fcr \u00c4rzte, Word 6"},
        {"Word 6 without strings", "Word6.doc", {}, "Untitled"},
        {"Word 97 without a title", "sample.doc", {}, "Untitled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = convert(c.fixture, c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(titleOf(r.out), c.title);
    }
}

// Word 6 and 95 store 8-bit text in the code page of its language: Russian
// runs are CP1251, whatever the document's own language says.
TEST(CharactersEndToEnd, Word6And95RussianText) {
    struct Case {
        const char* name;
        const char* fixture;
        std::vector<std::string> args;
        std::string start;
        std::string line;
    };
    const Case cases[] = {
        {"Word 6 in utf-8", "52117.doc", {"--charset", "utf-8"}, "WndTitle",
         "WndTitle   = \u0423\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430 Microsoft Word 6.0"},
        {"Word 6 in koi8-r", "52117.doc", {"--charset", "koi8-r"}, "WndTitle",
         "WndTitle   = \xF5\xD3\xD4\xC1\xCE\xCF\xD7\xCB\xC1 Microsoft Word 6.0"},
        {"Word 6, a charset without Cyrillic", "52117.doc", {"--charset", "iso-8859-15"}, "WndTitle",
         "WndTitle   = &#x423;&#x441;&#x442;&#x430;&#x43d;&#x43e;&#x432;&#x43a;&#x430; Microsoft Word 6.0"},
        {"Word 95 in utf-8", "word95err.doc", {"--charset", "utf-8"}, "\u041a\u043e\u043c",
         "\u041a\u043e\u043c\u043f\u0430\u043d\u0438\u044f \u0410\u0441\u043a\u0430\u0442 \u041c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = convert(c.fixture, c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(textLine(r.out, c.start), c.line);
    }
}

// Word for the Macintosh saved Word 6 text in Mac Roman: its quotes, accents
// and symbols are not those the same bytes are in a Windows code page.
TEST(CharactersEndToEnd, Word6FromAMacintoshIsMacRoman) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string line;
    };
    const Case cases[] = {
        {"utf-8", {"--charset", "utf-8"},
         "L'auteur: strat\u00e9gie d'o\u00f9, \u00abZo\u00eb\u00bb - \ufb01n&hellip; &euro;5 \u2122!"},
        {"guessed: iso-8859-15", {},
         "L'auteur: strat\xE9gie d'o\xF9, \xABZo\xEB\xBB - &#xfb01;n&hellip; &euro;5 &#x2122;!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = convert("mac_word6.doc", c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(textLine(r.out, "L'auteur"), c.line);
    }
}

TEST(CharactersEndToEnd, UnknownCharsetIsRefusedAtStart) {
    for (const char* name : {"latin1", "utf8", "", "koi8-u"}) {
        SCOPED_TRACE(name);
        auto r = convert("sample.doc", {"--charset", name});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("utf-8, iso-8859-15, koi8-r, tis-620"), std::string::npos) << r.err;
    }
    // The accepted names are taken in any case.
    auto r = convert("sample.doc", {"--charset", "ISO-8859-15"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(titleOf(r.out), "Untitled");
}

// A letter outside the guessed charset survives as a reference; control
// bytes in the text never reach the markup, and the run says how many it left out.
TEST(CharactersEndToEnd, NoCharacterLostNoControlByteWritten) {
    auto czech = convert("Bug60936.doc");
    ASSERT_EQ(czech.status, 0) << czech.err;
    std::string text = stripTags(czech.out);
    EXPECT_TRUE(text.find("p&#x159;ed 7 lety") != std::string::npos || text.find("p\xC5\x99" "ed 7 lety") != std::string::npos)
        << text.substr(0, 2000);

    auto nuls = convert("Bug50936_3.doc");
    ASSERT_EQ(nuls.status, 0) << nuls.err;
    EXPECT_EQ(nuls.out.find('\0'), std::string::npos);
    const std::string warning = "control character";
    size_t first = nuls.err.find(warning);
    EXPECT_NE(first, std::string::npos) << nuls.err;
    EXPECT_EQ(nuls.err.find(warning, first + 1), std::string::npos) << "one warning per document\n" << nuls.err;
}

// Symbol characters of real documents: those of the Symbol font come out as
// the Unicode characters of their glyphs (a charset other than UTF-8 gets
// one hint per document to choose UTF-8), those of Wingdings are left out
// with one report per document, whatever their number.
TEST(CharactersEndToEnd, SymbolFontCharacters) {
    const std::string hint = "Symbol font detected (too late sorry!), rerun ozHtml with option --charset utf-8";
    const std::string wingdings = "I have yet to do a wingdings to unicode mapping table";
    struct Case {
        const char* name;
        const char* fixture;
        std::vector<std::string> args;
        std::string lineStart, line;
        size_t hints, wingdingsReports;
    };
    const Case cases[] = {
        {"Symbol in UTF-8", "61586.doc", {"--charset", "utf-8"}, "111",
         "111\u00a0\u03bcg.h/mL (AUC) and 15 \u03bcg/mL (Cmax).", 0, 0},
        {"Symbol in Latin-9", "61586.doc", {"--charset", "iso-8859-15"}, "111",
         "111\xa0&#x3bc;g.h/mL (AUC) and 15 &#x3bc;g/mL (Cmax).", 1, 0},
        {"Wingdings", "Bug50936_2.doc", {"--charset", "utf-8"}, "ACTIVITE A\t",
         "ACTIVITE A\t(2e et 3e degr\u00e9)    \tvoir p. 6", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = convert(c.fixture, c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(textLine(r.out, c.lineStart), c.line);
        EXPECT_EQ(oztest::count(r.err, hint), c.hints);
        EXPECT_EQ(oztest::count(r.err, wingdings), c.wingdingsReports);
        EXPECT_EQ(r.err.find("Special font"), std::string::npos);
    }
    // Both registered-trade-mark signs of 61586.doc are Symbol characters too.
    auto r = convert("61586.doc", {"--charset", "utf-8"});
    EXPECT_EQ(oztest::count(r.out, "TEST<sup>\u00ae</sup>"), 2u);
}

}  // namespace
