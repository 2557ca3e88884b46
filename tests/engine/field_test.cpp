// Field codes: the interpreter fed unit by unit as the character callbacks
// feed it, the command words, addresses, and Word's date pictures.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "charset_capture.h"
#include "engine/callbacks.h"
#include "engine/chars.h"
#include "engine/expand.h"
#include "engine/field.h"
#include "engine/text.h"
#include "support/time_zone.h"
#include "support/callback_run.h"

namespace {

// The process's time zone set for one test, in the C locale.
struct ZoneGuard : oztest::ZoneGuard {
    explicit ZoneGuard(const char* tz) : oztest::ZoneGuard(tz) { std::setlocale(LC_ALL, "C"); }
};

// 5 March 2001, 12:07:00 UTC, a Monday.
std::time_t fixedTime(int hour = 12, int minute = 7) {
    std::tm tm{};
    tm.tm_year = 101;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    return timegm(&tm);
}

// A field written out: '[' the begin mark, '|' the separator, ']' the end
// mark, '^' a template of the document's structure ("<P>"), '\r' a
// paragraph mark; every other character (ASCII or two-byte UTF-8) is one unit.
std::vector<uint16_t> unitsOf(const std::string& text) {
    std::vector<uint16_t> units;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xC0 && i + 1 < text.size()) {  // two-byte UTF-8: one unit
            units.push_back(static_cast<uint16_t>(((c & 0x1F) << 6) | (text[++i] & 0x3F)));
            continue;
        }
        switch (c) {
            case '[': units.push_back(0x13); break;
            case '|': units.push_back(0x14); break;
            case ']': units.push_back(0x15); break;
            default: units.push_back(c); break;
        }
    }
    return units;
}

struct Interpreted {
    std::string out;
    std::string err;
    std::string answers;  // one digit per unit that is no mark and no template
};

// Feeds the text to a fresh interpreter as the callbacks do: a unit outside
// any field is written; inside one it is offered first and written when the
// interpreter leaves it to the caller.
Interpreted interpret(const std::string& text, oz::FieldMarkup markup = oz::FieldMarkup::Html) {
    chartest::Capture capture;
    oz::FieldInterpreter fi;
    fi.markup = markup;
    fi.clock = [] { return fixedTime(); };
    Interpreted run;
    for (uint16_t unit : unitsOf(text)) {
        if (unit == '^') {
            fi.endStretch(capture.o);
            capture.o.string("<P>");
            continue;
        }
        bool mark = unit == 0x13 || unit == 0x14 || unit == 0x15;
        if (mark) {
            EXPECT_EQ(fi.take(capture.o, unit, "UTF-8"), oz::UnitFate::Taken) << "a mark is always taken";
            continue;
        }
        bool taken = fi.depth() > 0 && fi.take(capture.o, unit, "UTF-8") == oz::UnitFate::Taken;
        run.answers += taken ? '1' : '0';
        if (!taken) ozOutputFromUnicode(capture.o, unit, "UTF-8");
    }
    fi.endStretch(capture.o);
    run.out = capture.out();
    run.err = capture.err();
    return run;
}

TEST(FieldInterpreter, CommandsAndResults) {
    ZoneGuard utc("UTC");
    struct Case {
        const char* name;
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        {"link", "a[ HYPERLINK \"http://x.org/\" |Text]b", "a<a href=\"http://x.org/\">Text</a>b"},
        {"keyword right after the mark, any case", "[hyperlink \"http://x.org/\"|T]", "<a href=\"http://x.org/\">T</a>"},
        {"unquoted mailto address", "[ HYPERLINK mailto:a@b.org |a@b.org]", "<a href=\"mailto:a@b.org\">a@b.org</a>"},
        {"page reference", "[ PAGEREF userref \\h |1]", "<a href=\"#userref\">1</a>"},
        {"contents with nested links and page references",
         "[ TOC \\o \"1-3\" \\h |[ HYPERLINK \\l \"_Toc1\" |One\t[ PAGEREF _Toc1 \\h |1]]^"
         "[ HYPERLINK \\l \"_Toc2\" |Two\t[ PAGEREF _Toc2 \\h |2]]^]",
         "<a href=\"#_Toc1\">One\t1</a><P><a href=\"#_Toc2\">Two\t2</a><P>"},
        {"link in a link's result", "[ HYPERLINK \"http://a/\" |A[ HYPERLINK \"http://b/\" |B]C]",
         "<a href=\"http://a/\">ABC</a>"},
        {"link across a template", "[ HYPERLINK \"http://a/\" |A^B]", "<a href=\"http://a/\">A</a><P><a href=\"http://a/\">B</a>"},
        {"no markup before a paragraph mark", "[ HYPERLINK \"http://a/\" |\r]", "\r"},
        {"bookmark with an address, other switches skipped",
         "[ HYPERLINK \"http://a/\" \\l \"sec\" \\o \"tip\" \\t \"_blank\" \\h \\m \\n |T]", "<a href=\"http://a/#sec\">T</a>"},
        {"bookmark alone", "[ HYPERLINK \\l \"sec\" |T]", "<a href=\"#sec\">T</a>"},
        {"time with a picture", "[ TIME \\@ \"h:mm AM/PM\" |3:18 PM]", "12:07 PM"},
        {"time without a picture", "[ TIME \\* MERGEFORMAT |3:18 PM]", "3:18 PM"},
        {"time with an empty picture", "[ TIME \\@ \"\" |3:18 PM]", "3:18 PM"},
        {"date with a picture", "[ DATE \\@ \"M/d/yyyy\" |10/25/2006]", "10/25/2006"},
        {"swallowed result with a field in it", "[ TIME \\@ \"H:mm\" |x[ HYPERLINK \"http://a/\" |y]z]", "12:07"},
        {"time in a link's result", "[ HYPERLINK \"http://a/\" |at [ TIME \\@ \"H:mm\" |9:00]]",
         "<a href=\"http://a/\">at 12:07</a>"},
        {"embedded object", "[ EMBED Equation.3 |X]", "<!--Equation.3-->X"},
        {"quoted object class", "[ EMBED \"Equation\" \\* mergeformat |X]", "<!--Equation-->X"},
        {"dashes in an object class", "[ EMBED -a--b- |X]", "<!--%2Da-%2Db%2D-->X"},
        {"a keyword later in a command names no field", "[ MERGEFIELD Time |Stored]", "Stored"},
        {"other fields keep their result", "[ AUTHOR \\* MERGEFORMAT |Fridrich][ PAGE |1]", "Fridrich1"},
        {"field in a command", "[ HYPERLINK \"http://a/\" [PAGEREF b|9] |T]", "<a href=\"http://a/\">T</a>"},
        {"field without a separator", "[PAGE ]after[ HYPERLINK \"http://a/\" ]x", "afterx"},
        {"stray marks", "a]b|c[ HYPERLINK \"http://a/\" |T]", "abc<a href=\"http://a/\">T</a>"},
        {"keywords without their argument", "[ HYPERLINK |1][ HYPERLINK \\l |2][ PAGEREF |3][ EMBED |4][ TIME \\@ |5]",
         "12345"},
        {"script addresses", "[ HYPERLINK \"JavaScript:alert(1)\" |1][ HYPERLINK \" vb script:x\" |2][ HYPERLINK data:text/html |3]",
         "123"},
        {"address encoded", "[ HYPERLINK \"http://a/b c?x=1&y=<\xC3\xA9>{\\}\" |T]",
         "<a href=\"http://a/b%20c?x=1&amp;y=%3C%C3%A9%3E%7B%5C%7D\">T</a>"},
        {"address with a percent and a fragment", "[ HYPERLINK \"http://a/%20#f\" |T]", "<a href=\"http://a/%20#f\">T</a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(interpret(c.text).out, c.want);
    }
}

TEST(FieldInterpreter, LaTeXMarkup) {
    ZoneGuard utc("UTC");
    struct Case {
        const char* name;
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        {"link", "[ HYPERLINK \"http://x.org/\" |Text]", "\\href{http://x.org/}{Text}"},
        {"percent, number sign and tilde escaped", "[ HYPERLINK \"http://a/%20~u#f\" |T]", "\\href{http://a/\\%20\\%7Eu\\#f}{T}"},
        {"address and bookmark", "[ HYPERLINK \"http://a/\" \\l \"s\" |T]", "\\href{http://a/\\#s}{T}"},
        {"link across a template", "[ HYPERLINK \"http://a/\" |A^B]", "\\href{http://a/}{A}<P>\\href{http://a/}{B}"},
        {"page reference is its text", "[ PAGEREF userref \\h |1]", "1"},
        {"bookmark link is its text", "[ HYPERLINK \\l \"sec\" |T]", "T"},
        {"contents", "[ TOC |[ HYPERLINK \\l \"_Toc1\" |One\t[ PAGEREF _Toc1 \\h |1]]]", "One\t1"},
        {"embedded object", "a[ EMBED Equation.3 |X]", "a%Equation.3\nX"},
        {"unsafe address", "[ HYPERLINK \"javascript:x\" |T]", "T"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(interpret(c.text, oz::FieldMarkup::LaTeX).out, c.want);
    }
}

// Which units are taken: the command, and a result its command stands in for.
TEST(FieldInterpreter, Answers) {
    ZoneGuard utc("UTC");
    EXPECT_EQ(interpret("[ PAGE |1]").answers, std::string(6, '1') + "0");
    EXPECT_EQ(interpret("[ TIME \\@ H |3]x").answers, std::string(11, '1') + "10");
    EXPECT_EQ(interpret("[ X [Y|z] |r]").answers, std::string(6, '1') + "0");
}

TEST(FieldInterpreter, Reports) {
    ZoneGuard utc("UTC");
    Interpreted r = interpret("[ HYPERLINK \"javascript:x\" |T][ TIME \\@ \"H\" |1][ EMBED Obj |X]");
    EXPECT_EQ(chartest::count(r.err, "script or data address"), 1u);
    EXPECT_EQ(chartest::count(r.err, "command "), 3u);
    EXPECT_EQ(chartest::count(r.err, "ret is 1"), 1u);
    EXPECT_EQ(chartest::count(r.err, "time token"), 1u);
    EXPECT_EQ(chartest::count(r.err, "embed"), 1u);
}

// A damaged document may hold a command of any length: its start is kept
// (the address here), the rest dropped with one warning, and the program goes on.
TEST(FieldInterpreter, LongCommandIsCut) {
    std::string command = "[ HYPERLINK \"http://a/\" " + std::string(40000, 'x') + " |T]";
    Interpreted r = interpret(command + command);
    EXPECT_EQ(r.out, "<a href=\"http://a/\">T</a><a href=\"http://a/\">T</a>");
    EXPECT_EQ(chartest::count(r.err, "field command longer than"), 2u);  // one per field
}

// Fields nested past the limit are left out with one warning; the marks
// still balance and the fields after them work.
TEST(FieldInterpreter, DeepNestingIsBounded) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "[ TOC |";
    text += "deep";
    for (int i = 0; i < 300; ++i) text += "]";
    text += "[ HYPERLINK \"http://a/\" |T]";
    Interpreted r = interpret(text);
    EXPECT_EQ(r.out, "<a href=\"http://a/\">T</a>");
    EXPECT_EQ(chartest::count(r.err, "nested more than"), 1u);
}

TEST(FieldInterpreter, DepthCountsFieldsInCommands) {
    chartest::Capture capture;
    oz::FieldInterpreter fi;
    const struct {
        uint16_t unit;
        int depth;
        bool inResult;
    } steps[] = {
        {0x15, 0, false},  // stray: the depth never goes below 0
        {0x13, 1, false}, {'A', 1, false}, {0x13, 2, false}, {0x14, 2, false},
        {0x15, 1, false}, {0x14, 1, true},  {0x13, 2, false}, {0x14, 2, true},
        {0x15, 1, true},  {0x15, 0, false},
    };
    for (const auto& s : steps) {
        fi.take(capture.o, s.unit, "UTF-8");
        EXPECT_EQ(fi.depth(), s.depth);
        EXPECT_EQ(fi.inResult(), s.inResult);
    }
}

// Through the character callbacks: the marks never reach the output, 8-bit
// command text is decoded by its code page, and a link's markup is closed
// before each template and opened again before its next text.
TEST(FieldCallbacks, LinkAcrossAParagraphEnd) {
    chartest::Capture capture;
    oztest::CallbackRun run;
    ASSERT_NO_FATAL_FAILURE(run.load("<c><paragraph><begin>[P</begin><end>P]</end></paragraph>"
                                     "<character><begin>[C</begin><end>C]</end></character></c>"));
    capture.attach(run.ed.out);
    ozParseState& ps = run.ps;
    PAP pap;
    CHP chp;
    CHP special;
    special.fSpec = 1;
    auto text8 = [&](const char* s) {
        for (; *s; ++s) myCharProc(&ps, static_cast<uint8_t>(*s), 1, 0x409);
    };

    mydochandler(&ps, TagDocBegin);
    myelehandler(&ps, TagParaBegin, &pap, 0);
    myelehandler(&ps, TagCharPropBegin, &chp, 0);
    text8("See ");
    mySpecCharProc(&ps, 0x13, &special);
    text8(" HYPERLINK \"http://a/\xE9\" ");
    mySpecCharProc(&ps, 0x14, &special);
    text8("one");
    myelehandler(&ps, TagCharPropEnd, &chp, 0);
    myelehandler(&ps, TagParaEnd, &pap, 0);
    myelehandler(&ps, TagParaBegin, &pap, 0);
    myelehandler(&ps, TagCharPropBegin, &chp, 0);
    text8("two");
    myCharProc(&ps, 0x15, 1, 0x409);
    text8(".");
    myelehandler(&ps, TagCharPropEnd, &chp, 0);
    myelehandler(&ps, TagParaEnd, &pap, 0);
    mydochandler(&ps, TagDocEnd);

    EXPECT_EQ(capture.out(),
              "[P[CSee <a href=\"http://a/%C3%A9\">one</a>C]C]P]"
              "[P[C<a href=\"http://a/%C3%A9\">two</a>.C]C]P]P]");
    EXPECT_EQ(ps.fieldDepth, 0);
}

// A damaged document that ends inside a link's text leaves no link open,
// even where no template closes it.
TEST(FieldCallbacks, UnclosedLinkEndsWithTheDocument) {
    chartest::Capture capture;
    oztest::CallbackRun run;
    ASSERT_NO_FATAL_FAILURE(run.load("<c></c>"));
    capture.attach(run.ed.out);
    ozParseState& ps = run.ps;
    mydochandler(&ps, TagDocBegin);
    for (uint16_t u : unitsOf("[ HYPERLINK \"http://a/\" |text")) myCharProc(&ps, u, 0, 0x409);
    mydochandler(&ps, TagDocEnd);
    EXPECT_EQ(capture.out(), "<a href=\"http://a/\">text</a>");
}

TEST(FieldWords, Split) {
    struct Case {
        const char* name;
        std::string command;
        std::vector<std::pair<std::string, bool>> want;  // text, quoted
    };
    const Case cases[] = {
        {"mark is no part of a word", "\x13HYPERLINK \"a b\"", {{"HYPERLINK", false}, {"a b", true}}},
        {"tabs, commas and control characters", "a,b\tc\x01" "d", {{"a", false}, {"b", false}, {"c", false}, {"d", false}}},
        {"quotes split words", "x\"y z\"w", {{"x", false}, {"y z", true}, {"w", false}}},
        {"commas in quotes", "\\t \"Heading 2,2\"", {{"\\t", false}, {"Heading 2,2", true}}},
        {"unterminated quote", "\"abc", {{"abc", true}}},
        {"empty quotes", "\"\"", {{"", true}}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto words = oz::splitFieldCommand(c.command);
        ASSERT_EQ(words.size(), c.want.size());
        for (size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i].text, c.want[i].first);
            EXPECT_EQ(words[i].quoted, c.want[i].second);
        }
    }
}

TEST(FieldWords, Keywords) {
    const struct {
        const char* word;
        int token;
    } cases[] = {
        {"TIME", 1}, {"time", 1}, {"\\@", 2}, {"Hyperlink", 3}, {"EDITTIME", 4}, {"toc", 5},
        {"\\O", 6},  {"PAGEREF", 7}, {"embed", 8}, {"TIMES", 0}, {"DATE", 0}, {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(oz::field::s_mapNameToToken(c.word).token, c.token);
    }
}

TEST(FieldAddresses, EncodingAndSchemes) {
    EXPECT_EQ(oz::percentEncode("http://a/b c\"<>\\{}\x7F\xC3\xA9?q=1&r=%41#x"),
              "http://a/b%20c%22%3C%3E%5C%7B%7D%7F%C3%A9?q=1&r=%41#x");
    const struct {
        const char* address;
        bool unsafe;
    } cases[] = {
        {"javascript:alert(1)", true}, {"JAVASCRIPT:x", true},  {" java\tscript :x", true}, {"vbscript:x", true},
        {"Data:text/html,x", true},    {"http://a/", false},     {"mailto:a@b", false},     {"#javascript:x", false},
        {"javascriptx", false},        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(oz::isUnsafeAddress(c.address), c.unsafe);
    }
}

TEST(DatePictures, Translation) {
    ZoneGuard utc("UTC");
    struct Case {
        const char* picture;
        std::time_t time;
        std::string want;
    };
    const std::time_t noon = fixedTime();
    const std::time_t night = fixedTime(0, 5);
    const std::time_t evening = fixedTime(21, 9);
    const Case cases[] = {
        {"d/M/yy", noon, "5/3/01"},
        {"h:mm AM/PM", noon, "12:07 PM"},
        {"d%", noon, "5%"},
        {"dd MMMM yyyy", noon, "05 March 2001"},
        {"dddd, MMM d", noon, "Monday, Mar 5"},
        {"ddd DD/MM/YY", noon, "Mon 05/03/01"},
        {"HH:mm:ss", night, "00:05:00"},
        {"H h hh", night, "0 12 12"},
        {"h:mm am/pm", evening, "9:09 pm"},
        {"H:m", evening, "21:9"},
        {"y yyyy yyy", noon, "2001 2001 2001"},
        {"\"d\" `M`", noon, "5 3"},
        {"dA", noon, "5"},
        {"jj/MM/aa", noon, "jj/03/aa"},
        {"s SS", noon, "00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        char out[4096];
        int n = ozHandleDateTimePicture(out, sizeof out, c.picture, c.time);
        EXPECT_EQ(n, static_cast<int>(c.want.size()));
        EXPECT_EQ(std::string(out), c.want);
    }
}

TEST(DatePictures, NothingToWrite) {
    ZoneGuard utc("UTC");
    char out[16] = "unchanged";
    EXPECT_EQ(ozHandleDateTimePicture(out, sizeof out, nullptr, fixedTime()), 0);
    EXPECT_EQ(ozHandleDateTimePicture(out, sizeof out, "", fixedTime()), 0);
    EXPECT_EQ(ozHandleDateTimePicture(out, sizeof out, "\"\"", fixedTime()), 0);
    // A result that does not fit writes nothing.
    EXPECT_EQ(ozHandleDateTimePicture(out, sizeof out, "dddd dddd dddd dddd", fixedTime()), 0);
    EXPECT_STREQ(out, "");
    // A picture longer than the format's room is cut there.
    std::string longPicture(6000, 'x');
    std::vector<char> big(8192);
    EXPECT_EQ(ozHandleDateTimePicture(big.data(), static_cast<int>(big.size()), longPicture.c_str(), fixedTime()), 4095);
}

TEST(DatePictures, Lookahead) {
    EXPECT_EQ(lookahead("ddd", 'd', 'D'), 3);
    EXPECT_EQ(lookahead("dDx", 'd', 'D'), 2);
    EXPECT_EQ(lookahead("xd", 'd', 'D'), 0);
    EXPECT_EQ(lookahead("", 'd', 'D'), 0);
    EXPECT_EQ(lookahead(nullptr, 'd', 'D'), 0);
}

}  // namespace
