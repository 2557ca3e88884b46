// The shipped LaTeX configurations give documents that pdflatex compiles, in
// every output charset, with the input encoding that charset needs, and
// whose PDF reads as the document does. Markup written for a link keeps out
// of the templates' markup in every shipped configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <filesystem>

#include "engine/callbacks.h"
#include "engine/chars.h"
#include "engine/expand.h"
#include "support/cell_lists.h"
#include "support/corpus.h"
#include "support/count.h"
#include "support/probes.h"
#include "support/run.h"
#include "support/stderr_capture.h"

namespace {

const std::string kFixtures = OZ_FIXTURES_DIR;
const std::string kLaTeX = std::string(OZ_SOURCE_DIR) + "/config/ozLaTeX.xml";
const std::string kClean = std::string(OZ_SOURCE_DIR) + "/config/ozCleanLaTeX.xml";

using oztest::findProgram;

#define REQUIRE_PDFLATEX()                                                                         \
    do {                                                                                           \
        if (auto missing = oztest::missingPdflatex(); !missing.empty()) GTEST_SKIP() << missing; \
    } while (0)

// The lines of a TeX log that report errors, with the two lines after each.
std::string errorsIn(const std::string& log) {
    std::stringstream in(log);
    std::string line, out;
    int context = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '!') context = 3;
        if (context > 0) {
            out += line + "\n";
            --context;
        }
    }
    return out;
}

struct Compiled {
    bool ok = false;
    std::string tex;   // the converted document
    std::string log;   // pdflatex's transcript
    std::string why;   // what went wrong, for the failure message
    std::string text;  // the PDF's text, when asked for
};

// The text of a PDF as pdftotext reads it, in reading order.
std::string pdfText(const std::string& dir, const std::string& pdf) {
    auto r = oztest::run({findProgram("pdftotext"), pdf, "-"}, dir, 120);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// Converts a fixture with a configuration (and options) and compiles the
// result in a fresh directory; with readText, reads the PDF's text back.
Compiled convertAndCompile(const std::string& fixture, const std::string& config,
                           const std::vector<std::string>& extra = {}, bool readText = false) {
    Compiled c;
    oztest::TempDir tmp;
    const std::string& dir = tmp.path();
    // The pictures are written where the document is compiled.
    std::vector<std::string> args = {"--config", config, "--dir", dir};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(kFixtures + "/" + fixture);
    auto conv = oztest::runOzrune(args, dir);
    c.tex = conv.out;
    if (conv.status != 0 || conv.out.empty()) {
        c.why = "conversion failed with status " + std::to_string(conv.status) + ": " + conv.err;
        return c;
    }
    {
        std::ofstream f(dir + "/doc.tex", std::ios::binary);
        f << conv.out;
    }
    // Fonts may be generated on first use, which can take a while.
    auto tex = oztest::run({findProgram("pdflatex"), "-interaction=nonstopmode", "-halt-on-error", "doc.tex"}, dir, 300);
    c.log = oztest::readFile(dir + "/doc.log");
    c.ok = tex.status == 0 && oztest::exists(dir + "/doc.pdf");
    if (!c.ok) c.why = "pdflatex status " + std::to_string(tex.status) + "\n" + errorsIn(c.log);
    if (c.ok && readText) c.text = pdfText(dir, "doc.pdf");
    return c;
}

// Latin-script documents without pictures, each with the charset the program
// picks for it; the feature sample adds every script, symbols, HTML's
// reserved characters and a picture.
TEST(LaTeXCompile, ShippedConfigurationsCompile) {
    REQUIRE_PDFLATEX();
    struct Doc {
        const char* file;
        std::vector<std::string> args;
    };
    const Doc documents[] = {
        {"test2.doc", {}},            // bold, italic, underlined and red runs, a title
        {"SampleDoc.doc", {}},        // Word 97 with a title
        {"Word95.doc", {}},           // Word 95 (8-bit text)
        {"footnote.doc", {}},         // a comment at the start of the text
        {"test-fields.doc", {}},      // fields, and a comment over text a run ends in
        {"Bug53453Section.doc", {}},  // two sections, columns
        {"Bug60942b.doc", {}},        // a line break that starts a paragraph
        {"TestNon4ByteBoundary.doc", {}},  // capitals in a colour
        // Fast-saved: Word 97 Bulgarian and Russian, Word 95, Word 6.
        {"Bug33519.doc", {}},
        {"o_kurs.doc", {}},
        {"ob_is.doc", {}},
        {"Bug51944.doc", {}},
        {"Bug60942.doc", {}},
        {"sample.doc", {}},           // Greek, Cyrillic, Chinese, Hebrew, symbols, a picture, a link
        {"hyperlink.doc", {}},        // a link
        {"pageref.doc", {}},          // a page reference to a bookmark (its name has '#' before it)
        {"watermark.doc", {}},        // a table of contents of links within the document
        {"Bug50936_2.doc", {}},       // 44 links
        // A Cyrillic letter outside the Russian alphabet, in UTF-8.
        {"clusterfuzz-testcase-minimized-POIHWPFFuzzer-5440721166139392.doc", {"--charset", "utf-8"}},
    };
    for (const auto& doc : documents) {
        for (const std::string& config : {kLaTeX, kClean}) {
            SCOPED_TRACE(std::string(doc.file) + " with " + config);
            Compiled c = convertAndCompile(doc.file, config, doc.args);
            EXPECT_TRUE(c.ok) << c.why;
        }
    }
}

// Pictures: the PNG files are included at their sizes; the EMF, which
// pdflatex cannot read, is an empty frame, and so are the two PNG files whose
// data a fuzzer damaged.
TEST(LaTeXCompile, PicturesAreIncluded) {
    REQUIRE_PDFLATEX();
    struct Doc {
        const char* file;
        size_t included;
        const char* emf;
    };
    const Doc documents[] = {{"FloatingPictures.doc", 19, "FloatingPictures16.emf}"}, {"Fuzzed.doc", 16, "Fuzzed15.emf}"}};
    for (const auto& doc : documents) {
        for (const std::string& config : {kLaTeX, kClean}) {
            SCOPED_TRACE(std::string(doc.file) + " with " + config);
            Compiled c = convertAndCompile(doc.file, config);
            EXPECT_TRUE(c.ok) << c.why;
            size_t used = 0;
            for (size_t at = c.log.find("<use "); at != std::string::npos; at = c.log.find("<use ", at + 1)) ++used;
            EXPECT_EQ(used, doc.included);
            EXPECT_NE(c.tex.find(doc.emf), std::string::npos);
        }
    }
}

// A picture document under names that TeX reads as anything but plain
// characters, as the document's name, the folder it lies in or --dir: the
// LaTeX compiles and includes both pictures by the names they were written
// under. A double quote, which no TeX file name can carry, or what TeX's
// file search would take for a variable gives one warning and empty frames.
TEST(LaTeXCompile, PictureFilesUnderAnyName) {
    REQUIRE_PDFLATEX();
    struct Case {
        const char* name;
        std::string folder;  // "": the document's own folder
        bool viaDir;         // the folder is --dir (else the document lies in it)
        std::string doc;
        std::vector<std::string> extra;
        size_t included;
    };
    const Case cases[] = {
        {"a Latin-1 document name", "", false, "\xE9t\xE9.doc", {}, 2},
        {"a UTF-8 document name", "", false, "\xC3\xA9t\xC3\xA9.doc", {}, 2},
        {"a Latin-1 document name in UTF-8 output", "", false, "\xE9t\xE9.doc", {"--charset", "utf-8"}, 2},
        {"a hash", "a#b", true, "x.doc", {}, 2},
        {"spaces, two in a row", "a b  c", true, "x.doc", {}, 2},
        {"a leading space", " lead", true, "x.doc", {}, 2},
        {"a leading tilde", "~t", true, "x.doc", {}, 2},
        {"a percent sign", "50%", true, "x.doc", {}, 2},
        {"an ampersand, the document's own folder", "a&b", false, "x.doc", {}, 2},
        {"a brace", "c{d", true, "x.doc", {}, 2},
        {"a line end", "n\nl", true, "x.doc", {}, 2},
        {"TeX's other specials", "x}\\y~^^41$-_,:", true, "x.doc", {}, 2},
        {"a double quote", "q\"uote", true, "x.doc", {}, 0},
        {"a variable's name after a dollar", "a$HOME", true, "x.doc", {}, 0},
    };
    for (const auto& c : cases) {
        for (const std::string& config : {kLaTeX, kClean}) {
            SCOPED_TRACE(std::string(c.name) + " with " + config);
            oztest::TempDir tmp;
            const std::string& dir = tmp.path();
            std::vector<std::string> args = {"--config", config};
            args.insert(args.end(), c.extra.begin(), c.extra.end());
            std::string doc = c.doc;
            if (!c.folder.empty()) {
                std::filesystem::create_directory(dir + "/" + c.folder);
                if (c.viaDir) args.insert(args.end(), {"--dir", c.folder});
                else doc = c.folder + "/" + c.doc;
            }
            std::filesystem::copy_file(kFixtures + "/two_images.doc", dir + "/" + doc);
            args.push_back(doc);
            auto conv = oztest::runOzrune(args, dir);
            ASSERT_EQ(conv.status, 0) << conv.err;
            const size_t warnings = oztest::count(conv.err, "TeX cannot open a path");
            EXPECT_EQ(warnings, c.included == 0 ? 1u : 0u) << conv.err;
            std::ofstream(dir + "/doc.tex", std::ios::binary) << conv.out;
            auto tex = oztest::run({findProgram("pdflatex"), "-interaction=nonstopmode", "-halt-on-error", "doc.tex"},
                                   dir, 300);
            const std::string log = oztest::readFile(dir + "/doc.log");
            EXPECT_EQ(tex.status, 0) << errorsIn(log);
            // The pictures written, as pdflatex names the files it used.
            std::string stem = doc.substr(0, doc.size() - 4);
            if (c.viaDir) stem = c.folder + "/" + stem;
            if (stem[0] == ' ' || stem[0] == '~') stem = "./" + stem;
            EXPECT_EQ(oztest::count(log, "<use " + stem + "0.jpg>") + oztest::count(log, "<use " + stem + "1.png>"),
                      c.included) << log.substr(0, 3000);
            EXPECT_EQ(oztest::count(log, "<use "), c.included);
        }
    }
}

// Documents in the output charset `charset` compile, and the preamble chose
// the input encoding that reads it: `encodingFile`, the inputenc file the log
// must show, or none for UTF-8, LaTeX's own.
void expectInputEncoding(const char* charset, const std::string& encodingFile) {
    // word95err.doc: Russian text, whose multiplication and division signs
    // the 8-bit input encodings read as mathematics.
    for (const char* doc : {"test-fields.doc", "sample.doc", "word95err.doc"}) {
        for (const std::string& config : {kLaTeX, kClean}) {
            SCOPED_TRACE(std::string(doc) + " in " + charset + " with " + config);
            Compiled c = convertAndCompile(doc, config, {"--charset", charset});
            EXPECT_TRUE(c.ok) << c.why;
            for (const char* def : {"latin9.def", "koi8-r.def", "ascii.def"}) {
                bool loaded = c.log.find(def) != std::string::npos;
                EXPECT_EQ(loaded, encodingFile == def) << def;
            }
        }
    }
}

// One document in every output charset: it compiles, and the preamble chose
// the input encoding that reads that charset.
TEST(LaTeXCompile, EachCharsetGetsItsInputEncoding) {
    REQUIRE_PDFLATEX();
    struct Case {
        const char* charset;
        const char* encodingFile;
    };
    const Case cases[] = {
        {"utf-8", ""},
        {"UTF-8", ""},
        {"iso-8859-15", "latin9.def"},
        {"tis-620", "ascii.def"},  // no Thai in standard LaTeX: bytes above ASCII print as "?"
    };
    for (const auto& k : cases) expectInputEncoding(k.charset, k.encodingFile);
}

// KOI8-R needs TeX Live's Cyrillic support. Without it the preamble falls
// back to ASCII, which is no check of KOI8-R: the test is skipped instead,
// naming what to install.
TEST(LaTeXCompile, Koi8rGetsItsInputEncoding) {
    REQUIRE_PDFLATEX();
    if (auto missing = oztest::missingCyrillicLaTeX(); !missing.empty()) GTEST_SKIP() << missing;
    expectInputEncoding("koi8-r", "koi8-r.def");
}

// Links are \href commands with their addresses escaped; links within the
// document (page references, contents entries) are their text.
TEST(LaTeXCompile, Links) {
    REQUIRE_PDFLATEX();
    struct Case {
        const char* file;
        size_t links;
        std::string present;
    };
    const Case cases[] = {
        {"hyperlink.doc", 1, "\\href{http://testuri.org/}{Hyperlink text}"},
        {"sample.doc", 1, "\\href{https://example.org/path?a=1&b=2}{example.org}"},
        {"pageref.doc", 0, ""},
        {"watermark.doc", 0, "1.1 Termination."},
        {"Bug50936_2.doc", 44, "\\href{http://www.liberation.fr}{"},
    };
    for (const auto& c : cases) {
        for (const std::string& config : {kLaTeX, kClean}) {
            SCOPED_TRACE(std::string(c.file) + " with " + config);
            Compiled r = convertAndCompile(c.file, config);
            EXPECT_TRUE(r.ok) << r.why;
            size_t n = 0;
            for (size_t p = r.tex.find("\\href{"); p != std::string::npos; p = r.tex.find("\\href{", p + 1)) ++n;
            EXPECT_EQ(n, c.links);
            EXPECT_NE(r.tex.find(c.present), std::string::npos) << c.present;
            EXPECT_EQ(r.tex.find("<a href"), std::string::npos);
        }
    }
}

// The .sty files a TeX log shows being loaded. TeX breaks log lines at 79
// characters, which may fall inside a path.
std::vector<std::string> stylesLoaded(const std::string& log) {
    std::string joined;
    std::stringstream in(log);
    std::string line;
    while (std::getline(in, line)) joined += line.size() == 79 ? line : line + "\n";
    std::vector<std::string> out;
    for (size_t at = joined.find("(/"); at != std::string::npos; at = joined.find("(/", at + 1)) {
        size_t end = joined.find_first_of("()\n ", at + 1);
        std::string path = joined.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".sty") == 0) out.push_back(path);
    }
    return out;
}

// Word's lists nest nine levels deep and may begin below their first level;
// LaTeX's own lists stop at four levels of one kind and six in all. The
// output compiles with nothing beyond TeX Live's base LaTeX (the packages
// texlive-latex-base installs, with texlive-base it depends on).
TEST(LaTeXCompile, ListsCompileWithBaseLaTeXOnly) {
    REQUIRE_PDFLATEX();
    std::string base;
    const std::string dpkg = findProgram("dpkg");
    for (const char* pkg : {"texlive-latex-base", "texlive-base"}) {
        if (dpkg.empty()) break;
        auto files = oztest::run({dpkg, "-L", pkg});
        if (files.status == 0) base += files.out;
    }
    struct Doc {
        const char* file;
        bool bullets;  // the output has bulleted lists
    };
    const Doc documents[] = {
        {"Lists.doc", true},              // bullets five levels deep, numbers four levels deep
        {"FloatingPictures.doc", true},   // a list that begins at its second level
        {"ProblemExtracting.doc", false}, // outline levels without number text, tables
        {"sample.doc", true},             // numbered, bulleted and nested lists
        {"word6_lists.doc", true},        // Word 6 numbering
    };
    for (const Doc& doc : documents) {
        for (const std::string& config : {kLaTeX, kClean}) {
            SCOPED_TRACE(std::string(doc.file) + " with " + config);
            Compiled c = convertAndCompile(doc.file, config);
            EXPECT_TRUE(c.ok) << c.why;
            EXPECT_EQ(c.tex.find("\\begin{itemize}") != std::string::npos, doc.bullets);
            if (base.empty()) continue;  // no package list to hold the log against: skipped below
            EXPECT_NE(base.find("/inputenc.sty\n"), std::string::npos);
            std::vector<std::string> styles = stylesLoaded(c.log);
            EXPECT_NE(std::find_if(styles.begin(), styles.end(),
                                   [](const std::string& p) { return p.ends_with("/inputenc.sty"); }),
                      styles.end());
            for (const std::string& sty : styles)
                EXPECT_NE(base.find(sty + "\n"), std::string::npos) << sty << " is not base LaTeX";
        }
    }
    if (base.empty()) GTEST_SKIP() << "dpkg does not list texlive-latex-base's files: the styles loaded are not checked";
}

// The list labels of the feature sample as the PDF shows them: a list of
// three items whose second holds a list two levels deep, then a list that
// starts at five. The item after a nested list keeps its label, and no label
// strays onto the next item.
TEST(LaTeXCompile, ListLabelsAfterANestedList) {
    REQUIRE_PDFLATEX();
    if (auto missing = oztest::missingPdftotext(); !missing.empty()) GTEST_SKIP() << missing;
    for (const std::string& config : {kLaTeX, kClean}) {
        SCOPED_TRACE(config);
        Compiled c = convertAndCompile("sample.doc", config, {}, true);
        ASSERT_TRUE(c.ok) << c.why;
        // The labels are the numbers that begin lines between the two headings.
        std::stringstream in(c.text);
        std::string line, labels;
        bool inLists = false;
        while (std::getline(in, line)) {
            if (line == "Lists") inLists = true;
            if (line == "Tables") break;
            size_t from = line.find_first_not_of(" \t");
            if (!inLists || from == std::string::npos) continue;
            size_t to = line.find_first_not_of("0123456789", from);
            bool label = to != from && to != std::string::npos && line[to] == '.' &&
                         (to + 1 == line.size() || line[to + 1] == ' ');
            if (label) labels += line.substr(from, to - from) + " ";
        }
        EXPECT_EQ(labels, "1 2 1 2 1 3 5 6 ") << c.text;
    }
}

// A conversion driven through the callbacks by hand with a shipped
// configuration, its output written to doc.tex in a fresh directory where
// it can be compiled.
struct HandRun {
    StateData sd;
    ozParseState ps;
    ExpandData ed;
    oztest::TempDir tmp;
    FILE* file = nullptr;
    oztest::StderrCapture quiet;
    CHP special;
    SEP sep;
    PAP pap;

    explicit HandRun(const std::string& config, oz::FieldMarkup markup) {
        ozInitStateData(&sd);
        sd.configFile = ozOpenConfig(config.c_str());
        if (!sd.configFile || ozParseConfig(&sd) != 0) ADD_FAILURE() << "cannot read " << config;
        ps.fileName = "hand-built.doc";
        ed.configuration = &sd;
        ed.fields.markup = markup;
        ed.charset = "UTF-8";
        ed.charsetGiven = true;
        ps.handlerData = &ed;
        file = fopen(path().c_str(), "wb");
        if (!file) ADD_FAILURE() << "cannot write " << path();
        else ed.out.setSink(file);
        special.fSpec = 1;
    }
    ~HandRun() {
        if (file) fclose(file);
    }
    HandRun(const HandRun&) = delete;
    HandRun& operator=(const HandRun&) = delete;

    std::string dir() const { return tmp.path(); }
    std::string path() const { return tmp.path() + "/doc.tex"; }
    void element(int tag, void* props) { myelehandler(&ps, tag, props, 0); }
    // The document, its section and a paragraph begin, with a run of `chp`.
    void start(CHP* chp) {
        mydochandler(&ps, TagDocBegin);
        element(TagSectionBegin, &sep);
        element(TagParaBegin, &pap);
        element(TagCharPropBegin, chp);
    }
    // A paragraph mark and the paragraph's end; the run of `chp` ends
    // before it, or goes on into the next paragraph when `chp` is null.
    void endParagraph(CHP* chp) {
        myCharProc(&ps, 13, 0, 0x409);
        if (chp) element(TagCharPropEnd, chp);
        element(TagParaEnd, &pap);
    }
    void text(const char* s) {
        for (; *s; ++s) myCharProc(&ps, static_cast<uint8_t>(*s), 0, 0x409);
    }
    // A link's field up to its result: the begin mark, the command, the separator.
    void linkTo(const char* command) {
        mySpecCharProc(&ps, 0x13, &special);
        text(command);
        mySpecCharProc(&ps, 0x14, &special);
    }
    void fieldEnd() { mySpecCharProc(&ps, 0x15, &special); }
    // Ends the section and the document and gives back all that was written.
    std::string finish() {
        element(TagSectionEnd, &sep);
        mydochandler(&ps, TagDocEnd);
        ed.out.flushChar();
        ed.out.flush();
        if (file) fclose(file);
        file = nullptr;
        return oztest::readFile(path());
    }
    // pdflatex's verdict on what was written: empty when it compiled.
    std::string compileErrors() {
        auto compiled =
            oztest::run({findProgram("pdflatex"), "-interaction=nonstopmode", "-halt-on-error", "doc.tex"}, dir(), 300);
        if (compiled.status == 0 && oztest::exists(dir() + "/doc.pdf")) return "";
        return "pdflatex status " + std::to_string(compiled.status) + "\n" +
               errorsIn(oztest::readFile(dir() + "/doc.log"));
    }
};

size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// Lists in table cells: within each table every list that begins ends, so
// no list spans the table's markup, the table holds as many items as the
// HTML's cells, and the document compiles.
class ListsInCells : public ::testing::TestWithParam<oztest::ListsInCellsDoc> {};

TEST_P(ListsInCells, StayInsideTheirTablesAndCompile) {
    REQUIRE_PDFLATEX();
    const oztest::ListsInCellsDoc& doc = GetParam();
    for (const std::string& config : {kLaTeX, kClean}) {
        SCOPED_TRACE(config);
        Compiled c = convertAndCompile(doc.fixture, config);
        EXPECT_TRUE(c.ok) << c.why;
        int items = 0;
        for (size_t at = c.tex.find("\\oztable{"); at != std::string::npos; at = c.tex.find("\\oztable{", at + 1)) {
            size_t end = c.tex.find("\\ozendtable", at);
            ASSERT_NE(end, std::string::npos);
            const std::string table = c.tex.substr(at, end - at);
            EXPECT_EQ(oztest::count(table, "\\begin{enumerate}") + oztest::count(table, "\\begin{itemize}"),
                      oztest::count(table, "\\end{enumerate}") + oztest::count(table, "\\end{itemize}"))
                << table.substr(0, 3000);
            items += static_cast<int>(oztest::count(table, "\\ozitem{"));
        }
        EXPECT_EQ(items, doc.want.items);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ListsInCells, ::testing::ValuesIn(oztest::kListsInCells),
                         [](const auto& info) { return oztest::testName(info.param.fixture); });

// A link whose text crosses a paragraph end and runs of different
// formatting: TeX takes no paragraph inside \href, so the link is written
// again after each piece of markup of the document's structure (three times
// where runs have markup, twice where only paragraphs have), and the output
// compiles.
TEST(LaTeXCompile, LinkAcrossParagraphsAndRuns) {
    REQUIRE_PDFLATEX();
    const std::pair<std::string, size_t> configs[] = {{kLaTeX, 3}, {kClean, 2}};
    for (const auto& [config, pieces] : configs) {
        SCOPED_TRACE(config);
        HandRun run(config, oz::FieldMarkup::LaTeX);
        CHP plain;
        CHP bold;
        bold.fBold = 1;
        run.start(&plain);
        run.text("Before ");
        run.linkTo(" HYPERLINK \"http://example.org/a b_c~d&e=%41#top\" \\o \"tip\" ");
        run.text("first 50% & more");
        run.element(TagCharPropEnd, &plain);
        run.element(TagCharPropBegin, &bold);
        run.text(" bold");
        run.endParagraph(nullptr);
        run.element(TagParaBegin, &run.pap);
        run.element(TagCharPropBegin, &bold);
        run.text("second #2");
        run.fieldEnd();
        run.text(" after.");
        run.endParagraph(&bold);
        const std::string out = run.finish();
        EXPECT_EQ(countOf(out, "\\href{http://example.org/a\\%20b_c\\%7Ed&e=\\%41\\#top}{"), pieces) << out;
        EXPECT_EQ(run.compileErrors(), "");
    }
}

// A comment, and a run whose field result was changed, that begin inside a
// link's text: both templates write document text (the comment's initials,
// the revision's text) in the middle of their markup, and the link's markup
// is closed before the template begins and opened again after it, never
// inside it. The HTML is what HTML Tidy accepts and the LaTeX compiles.
TEST(LinkMarkup, ClosedAroundTemplatesThatWriteText) {
    struct Case {
        std::string config;
        oz::FieldMarkup markup;
        std::vector<std::string> present;  // in this order
    };
    const std::string html = std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml";
    // Each output is also held against its checker where the machine has it.
    const std::string noTidy = oztest::missingTidy(), noPdflatex = oztest::missingPdflatex();
    const Case cases[] = {
        {html, oz::FieldMarkup::Html,
         {"Read <a href=\"http://example.org/\">this </a><mark class=\"comment\" title=\"Comment by author 2 (M&amp;V)\">",
          "<a href=\"http://example.org/\">noted</a></mark><a href=\"http://example.org/\"> and </a>"
          "<span title=\"Field result changed by author 3, &lt;old&gt;, ",
          "\"><a href=\"http://example.org/\">changed</a>.</span>"}},
        {kLaTeX, oz::FieldMarkup::LaTeX,
         {"Read \\href{http://example.org/}{this }\\ozcommentbegin{}\\href{http://example.org/}{noted}\\ozcommentend{}"
          "\\href{http://example.org/}{ and changed}."}},
        {kClean, oz::FieldMarkup::LaTeX,
         {"Read \\href{http://example.org/}{this noted and changed}."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        HandRun run(c.config, c.markup);
        CHP plain;
        CHP changed;
        changed.fDispFldRMark = 1;
        changed.ibstDispFldRMark = 3;
        const char16_t was[] = u"<old>";
        std::copy(std::begin(was), std::end(was), changed.xstDispFldRMark);
        ATRD comment;
        comment.ibst = 2;
        comment.xstUsrInitl = {3, 'M', '&', 'V'};
        run.start(&plain);
        run.text("Read ");
        run.linkTo(" HYPERLINK \"http://example.org/\" ");
        run.text("this ");
        run.element(TagCommentBegin, &comment);
        run.text("noted");
        run.element(TagCommentEnd, &comment);
        run.text(" and ");
        run.element(TagCharPropEnd, &plain);
        run.element(TagCharPropBegin, &changed);
        run.text("changed");
        run.fieldEnd();
        run.text(".");
        run.endParagraph(&changed);
        const std::string out = run.finish();
        size_t at = 0;
        for (const std::string& piece : c.present) {
            size_t found = out.find(piece, at);
            EXPECT_NE(found, std::string::npos) << piece << "\nin\n" << out;
            if (found != std::string::npos) at = found + piece.size();
        }
        if (c.markup == oz::FieldMarkup::Html) {
            EXPECT_EQ(countOf(out, "<a href"), countOf(out, "</a>")) << out;
            if (!noTidy.empty()) continue;
            // Exit status 2: errors; 1: warnings only.
            auto t = oztest::run({findProgram("tidy"), "-q", "-e", run.path()}, run.dir(), 120);
            EXPECT_LT(t.status, 2) << t.err;
            EXPECT_EQ(t.err.find("<a>"), std::string::npos) << t.err;
        } else if (noPdflatex.empty()) {
            EXPECT_EQ(run.compileErrors(), "");
        }
    }
    if (auto missing = oztest::joinMissing({noTidy, noPdflatex}); !missing.empty()) GTEST_SKIP() << missing;
}

}  // namespace
