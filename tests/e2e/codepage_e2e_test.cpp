// Word 6 and 95 documents in other scripts than Western European, converted
// with the charset the program guesses: every word with a letter outside
// ASCII reads as LibreOffice reads it (tests/fixtures/reference/), and the
// title is in the Normal style's code page.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

// Converts six Word 6 and 95 fixtures with the HTML configuration and checks each one against a
// plain-text reference reading. The HTML output is cut down to its body text, and the reference is
// decoded from UTF-8. Both are then split into words, and the words that hold a non-ASCII letter
// are counted into multisets that are compared in both directions. decodeUtf8 feeds bodyText and
// the reference; nonAsciiWords counts; listDifference reports; encodeUtf8 only renders words for
// failure messages.
const std::string kFixtures = OZ_FIXTURES_DIR;

using oztest::readFile;

// Code points of UTF-8 text; a byte that starts no valid sequence is U+FFFD.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte announces, or -1 for a stray
        // continuation byte or a lead byte above 0xF7.
        int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        char32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = n >= 0;
        for (int k = 1; ok && k <= n; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        out.push_back(ok ? cp : U'\uFFFD');
        // A bad sequence skips only its lead byte, so the next bytes are decoded afresh: 0xD0
        // followed by 'A' gives U+FFFD, then 'A'.
        i += ok ? n + 1 : 1;
    }
    return out;
}

// The text of the HTML body: tags out (a block tag ends a word), character
// references resolved.
std::u32string bodyText(const std::string& html) {
    size_t start = html.find("<body");
    std::string text;
    // Without a <body tag the whole document is scanned.
    for (size_t i = start == std::string::npos ? 0 : start; i < html.size(); ++i) {
        if (html[i] == '<') {
            size_t end = html.find('>', i);
            // An unclosed '<' ends the text, and whatever follows it is dropped.
            if (end == std::string::npos) break;
            std::string tag = html.substr(i + 1, end - i - 1);
            for (const char* block : {"p", "br", "div", "li", "td", "th", "tr"}) {
                std::string b = block;
                // The name must match whole, so "pre" or "thead" add nothing; closing tags start
                // with '/' and add nothing either.
                if (tag.compare(0, b.size(), b) == 0 && (tag.size() == b.size() || tag[b.size()] == ' '))
                    text += '\n';
            }
            i = end;
        } else {
            text += html[i];
        }
    }
    std::u32string cps = decodeUtf8(text), out;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] == U'&') {
            size_t semi = cps.find(U';', i);
            // References are found only after UTF-8 decoding, and the ';' must lie fewer than ten
            // code points away: "&#x41;" gives name "#x41" and v = 0x41.
            if (semi != std::u32string::npos && semi - i < 10) {
                std::string name(cps.begin() + i + 1, cps.begin() + semi);
                char32_t v = 0;
                if (name.size() > 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X'))
                    v = static_cast<char32_t>(std::stoul(name.substr(2), nullptr, 16));
                else if (name.size() > 1 && name[0] == '#')
                    v = static_cast<char32_t>(std::stoul(name.substr(1)));
                else if (name == "amp") v = U'&';
                else if (name == "lt") v = U'<';
                else if (name == "gt") v = U'>';
                else if (name == "quot") v = U'"';
                // An unknown name leaves v at zero, so the '&' stays as text and the scan goes on
                // from the next character.
                if (v) {
                    out.push_back(v);
                    i = semi;
                    continue;
                }
            }
        }
        out.push_back(cps[i]);
    }
    return out;
}

bool isWordChar(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (c == 0xD7 || c == 0xF7) return false;
    // Latin letters from U+00C0 to U+024F, and Greek and Cyrillic up to U+052F; any other
    // character ends a word, and so do × and ÷.
    return (c >= 0xC0 && c <= 0x24F) || (c >= 0x370 && c <= 0x52F);
}

// The words that hold a letter outside ASCII, with their counts.
std::map<std::u32string, int> nonAsciiWords(const std::u32string& text) {
    std::map<std::u32string, int> words;
    std::u32string w;
    auto flush = [&] {
        for (char32_t c : w)
            if (c >= 0x80) {
                ++words[w];
                break;
            }
        w.clear();
    };
    for (char32_t c : text) {
        if (isWordChar(c)) w.push_back(c);
        else flush();
    }
    // The last word has no separator after it to flush it.
    flush();
    return words;
}

std::string encodeUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        // Words only hold code points up to U+052F, so they never reach the three-byte branch.
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) { out += static_cast<char>(0xC0 | (c >> 6)); out += static_cast<char>(0x80 | (c & 0x3F)); }
        else { out += static_cast<char>(0xE0 | (c >> 12)); out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)); out += static_cast<char>(0x80 | (c & 0x3F)); }
    }
    return out;
}

std::string listDifference(const std::map<std::u32string, int>& a, const std::map<std::u32string, int>& b) {
    std::string out;
    for (const auto& [w, n] : a) {
        auto it = b.find(w);
        int m = it == b.end() ? 0 : it->second;
        // Multiset difference: with a = {word:3} and b = {word:1} this gives "word x2; ". An empty
        // result means b holds every word of a at least as often.
        if (n > m) out += encodeUtf8(w) + " x" + std::to_string(n - m) + "; ";
    }
    return out;
}

std::string titleOf(const std::string& html) {
    size_t a = html.find("<title>");
    size_t b = html.find("</title>");
    // Offset 7 is the length of "<title>"; if either tag is missing, the title is empty.
    return a == std::string::npos || b == std::string::npos ? "" : html.substr(a + 7, b - a - 7);
}

TEST(CodePageEndToEnd, WordsAndTitlesAsLibreOfficeReadsThem) {
    struct Case {
        const char* doc;
        int nonAsciiWordCount;  // in LibreOffice's reading
        std::string title;
    };
    // Counts are those of the reference text, so the two cases with 377 expect the same reading.
    const Case cases[] = {
        {"Bug49933", 377, "\u0412\u0438\u043d\u0430 \u041c\u043e\u043b\u0434\u043e\u0432\u044b \u0434\u043b\u044f \u0412\u0430\u0441!!!"},
        {"word95err", 377, "\u0412\u0438\u043d\u0430 \u041c\u043e\u043b\u0434\u043e\u0432\u044b \u0434\u043b\u044f \u0412\u0430\u0441!!!"},
        {"Bug60942b", 5, "Untitled"},
        {"52117", 9, "Untitled"},
        {"TestBug52117", 9, "Untitled"},
        {"Bug60936", 2, "Untitled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        oztest::TempDir dir;
        auto r = oztest::runOzrune({"--config", std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml", "--dir", dir.path(),
                                    kFixtures + "/" + c.doc + ".doc"},
                                   dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        // The guess picks a charset that holds these scripts.
        EXPECT_NE(r.out.find("<meta charset=\"UTF-8\">"), std::string::npos);
        EXPECT_EQ(titleOf(r.out), c.title);

        std::string ref = readFile(kFixtures + "/reference/" + c.doc + ".txt");
        auto want = nonAsciiWords(decodeUtf8(ref));
        // Both sides go through the same word splitting, so any difference lies in the characters,
        // not in where words are cut.
        auto got = nonAsciiWords(bodyText(r.out));
        int total = 0;
        for (const auto& [w, n] : want) total += n;
        // Checks the reference file itself, so an edited or truncated fixture fails here and not
        // only in the comparison.
        EXPECT_EQ(total, c.nonAsciiWordCount);
        EXPECT_EQ(listDifference(want, got), "") << "words LibreOffice reads that the conversion lacks";
        EXPECT_EQ(listDifference(got, want), "") << "words the conversion has that LibreOffice does not read";
    }
}

}  // namespace
