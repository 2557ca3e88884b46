#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/chp.h"
#include "model/oz.h"
#include "model/pap.h"
#include "storage/ole.h"
#include "support/run.h"

namespace {

// What the walk handed out: each paragraph's properties and each run's, with
// the run's text (characters below 128 only; others as '?').
struct SeenRun {
    CHP chp;
    std::string text;
};
struct Para {
    PAP pap;
    std::vector<SeenRun> runs;
    std::string text() const {
        std::string t;
        for (const auto& r : runs) t += r.text;
        return t;
    }
};
struct Seen {
    std::vector<Para> paras;
    std::vector<std::pair<uint16_t, CHP>> specials;
};
Seen* seen = nullptr;

CHP lastRunProperties;

// Characters of a paragraph that got no run event of its own carry the
// properties of the run still open, as the output engine sees them.
SeenRun& currentRun() {
    if (seen->paras.empty()) seen->paras.emplace_back();
    auto& runs = seen->paras.back().runs;
    if (runs.empty()) runs.push_back({lastRunProperties, ""});
    return runs.back();
}

int onElement(ozParseState*, int tag, void* record, int) {
    if (tag == TagParaBegin) {
        seen->paras.emplace_back();
        seen->paras.back().pap = *static_cast<PAP*>(record);
    } else if (tag == TagCharPropBegin) {
        if (seen->paras.empty()) seen->paras.emplace_back();
        seen->paras.back().runs.push_back({*static_cast<CHP*>(record), ""});
        lastRunProperties = *static_cast<CHP*>(record);
    }
    return 0;
}
int onChar(ozParseState*, uint16_t ch, uint8_t, uint16_t) {
    currentRun().text += ch < 128 ? static_cast<char>(ch) : '?';
    return 0;
}
int onSpecial(ozParseState*, uint16_t ch, CHP* chp) {
    seen->specials.emplace_back(ch, *chp);
    return 0;
}
int onDocument(ozParseState*, int) { return 0; }

Seen walk(const std::string& file) {
    Seen s;
    seen = &s;
    ozInitCHP(&lastRunProperties);
    ozParseState ps;
    ozSetElementHandler(&ps, onElement);
    ozSetCharHandler(&ps, onChar);
    ozSetSpecialCharHandler(&ps, onSpecial);
    ozSetDocumentHandler(&ps, onDocument);
    std::string path = std::string(OZ_FIXTURES_DIR) + "/" + file;
    auto bytes = oztest::readBytes(path);
    int v = ozInitParser(&ps, bytes);
    EXPECT_EQ(v, 0) << path;
    if (v == 0) ozHtml(&ps);
    ozOLEFree(ps.storage);
    seen = nullptr;
    return s;
}

const SeenRun* findRun(const Seen& s, const std::string& text) {
    for (const auto& p : s.paras)
        for (const auto& r : p.runs)
            if (r.text == text || r.text == text + "\r") return &r;
    return nullptr;
}
const Para* findPara(const Seen& s, const std::string& start) {
    for (const auto& p : s.paras)
        if (p.text().rfind(start, 0) == 0) return &p;
    return nullptr;
}

// LibreOffice's sample: headings take bold and size from their styles,
// paragraphs their alignment, table header cells "Table Heading" (centred).
TEST(PropertiesInTheWalk, Word97RunsAndParagraphsCarryStyleAndExceptions) {
    Seen s = walk("sample.doc");
    ASSERT_FALSE(s.paras.empty());
    int headings = 0;
    for (const auto& p : s.paras) {
        if (p.pap.istd != 1 && p.pap.istd != 2) continue;
        ++headings;
        SCOPED_TRACE(p.text());
        for (const auto& r : p.runs) {
            if (r.text.empty()) continue;
            EXPECT_EQ(r.chp.fBold, 1);
            // A run that goes on across a paragraph boundary keeps the
            // properties it began with (the walk raises no run end and begin
            // there), so size and style are pinned for the first heading only.
            if (headings == 1) {
                EXPECT_EQ(r.chp.hps, 48);
                EXPECT_EQ(r.chp.istd, 1);
            }
        }
    }
    EXPECT_GE(headings, 3);

    struct RunCase {
        const char* text;
        int bold, italic, ico;
    };
    for (const RunCase& c : {RunCase{"bold", 1, 0, 0}, RunCase{"italic", 0, 1, 0}, RunCase{"bold italic", 1, 1, 0},
                             RunCase{"blue", 0, 0, 2}}) {
        SCOPED_TRACE(c.text);
        const SeenRun* r = findRun(s, c.text);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->chp.fBold, c.bold);
        EXPECT_EQ(r->chp.fItalic, c.italic);
        EXPECT_EQ(r->chp.ico, c.ico);
        EXPECT_EQ(r->chp.hps, 24);  // "Text Body" keeps "Normal"'s 12 points
    }

    struct ParaCase {
        const char* start;
        int jc, inTable;
    };
    for (const ParaCase& c : {ParaCase{"Right-aligned", 2, 0}, ParaCase{"Justified", 3, 0}, ParaCase{"Qty", 1, 1},
                              ParaCase{"Apples", 0, 1}}) {
        SCOPED_TRACE(c.start);
        const Para* p = findPara(s, c.start);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->pap.jc, c.jc);
        EXPECT_EQ(p->pap.fInTable, c.inTable);
    }

    // The picture's character reaches the special-character callback.
    bool picture = false;
    for (const auto& [ch, chp] : s.specials)
        if (ch == 1 && chp.fSpec) picture = true;
    EXPECT_TRUE(picture);
}

TEST(PropertiesInTheWalk, Word95RunsCarryColourAndBold) {
    Seen s = walk("Word95.doc");
    const SeenRun* red = findRun(s, "RED");
    const SeenRun* blue = findRun(s, "BLUE BOLD");
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(red->chp.ico, 6);
    EXPECT_EQ(red->chp.fBold, 0);
    EXPECT_EQ(blue->chp.ico, 2);
    EXPECT_EQ(blue->chp.fBold, 1);
    const SeenRun* plain = findRun(s, " text in it.");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->chp.ico, 0);
    EXPECT_EQ(plain->chp.hps, 24);  // the "Default" style's 12 points
}

}  // namespace
