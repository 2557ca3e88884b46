// Fast-saved documents: paragraph and run bounds across pieces, the piece
// modifiers, and the walk over pieces out of file order, on pieces and pages
// built here and on the fast-saved documents of the corpus.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model/complex.h"
#include "model/oz.h"
#include "model/walk_support.h"
#include "storage/error.h"
#include "storage/ole.h"
#include "support/run.h"
#include "support/word97_doc.h"
#include "support/count.h"

using oz::test::recorder;
using oz::test::walkFile;
using oztest::Word97Doc;

namespace {

constexpr uint32_t kNoFC = 0xFFFFFFFFu;

std::string fixture(const std::string& name) { return std::string(OZ_FIXTURES_DIR) + "/" + name; }

// The recorder's events without its element tags: the text as walked.
std::string withoutTags(const std::string& events) {
    static const char* const tags[] = {"<doc>", "</doc>", "<sec>", "</sec>", "<p>", "</p>", "<r>", "</r>", "<c>", "</c>"};
    std::string out;
    for (size_t i = 0; i < events.size();) {
        size_t skip = 0;
        for (const char* t : tags)
            if (events.compare(i, strlen(t), t) == 0) skip = strlen(t);
        if (skip) {
            i += skip;
        } else {
            out += events[i++];
        }
    }
    return out;
}

using oztest::count;

// Six 8-bit pieces out of file order, one paragraph page and one character
// page. In the stream: piece 0 at 0x200 ends with a paragraph mark; pieces 1
// (0x400) and 2 (0x300) hold a paragraph's text whose mark is in piece 3
// (0x500, limit 0x505); piece 3 then starts a paragraph that goes on through
// pieces 4 (0x600) and 5 (0x700) without a mark.
struct PiecesAndPages {
    ozParseState ps;  // the page caches, and the stream's owner
    CLX clx;
    ozStream* main = nullptr;
    oz::BinTable papBins, chpBins;

    PiecesAndPages() {
        struct P {
            uint32_t chars, at;
        };
        const P pieces[] = {{10, 0x200}, {10, 0x400}, {10, 0x300}, {12, 0x500}, {10, 0x600}, {10, 0x700}};
        uint32_t cp = 0;
        clx.cps.push_back(0);
        for (const auto& p : pieces) {
            PCD pcd;
            pcd.fc = 0x40000000u | (p.at * 2);
            clx.pcds.push_back(pcd);
            clx.cps.push_back(cp += p.chars);
        }
        clx.pieceCount = static_cast<uint32_t>(clx.pcds.size());
        std::vector<uint8_t> bytes(10 * 512, 0);
        Word97Doc::writePage(bytes, {8, {0x200, 0x20A, 0x505, 0x50A, 0x800}, {}}, true);
        Word97Doc::writePage(bytes, {9, {0x200, 0x205, 0x20A, 0x300, 0x50A, 0x800}, {}}, false);
        oz::streamMemoryCreate(ps.storage, &main, bytes);
        papBins.cps = {0x200, 0x800};
        papBins.recs = {BTE{8, 0}};
        chpBins.cps = {0x200, 0x800};
        chpBins.recs = {BTE{9, 0}};
    }

    int para(uint32_t fc, uint32_t piece, uint32_t* first, uint32_t* lim, oz::ComplexBoundsMemo* memo = nullptr,
             uint32_t* pn = nullptr) {
        PAPX_FKP page;
        int r = ozGetComplexParaBounds(&ps, 7, &page, first, lim, fc, &clx, papBins, piece, main, memo);
        if (pn) *pn = page.page ? page.page->pn : 0;
        return r;
    }
    int run(uint32_t fc, uint32_t piece, uint32_t* first, uint32_t* lim) {
        CHPX_FKP page;
        return ozGetComplexCharBounds(&ps, 7, &page, first, lim, fc, &clx, chpBins, piece, main);
    }
};

}  // namespace

TEST(ComplexBounds, ParagraphsAcrossPieces) {
    struct Case {
        const char* name;
        uint32_t fc, piece;
        int want;
        uint32_t first, lim;
        const char* says;  // expected on standard error, "" for nothing
    };
    const Case cases[] = {
        {"within one piece", 0x200, 0, 0, 0x200, 0x20A, ""},
        {"starts in piece 1, mark in piece 3", 0x400, 1, 3, 0x400, 0x505, ""},
        {"asked in the middle piece: the end is found later", 0x305, 2, 3, 0x305, 0x505, ""},
        {"after the mark, in the mark's piece", 0x505, 3, 3, 0x505, 0x50A, ""},
        {"a start that an earlier piece shows", 0x600, 4, 5, 0x509, 0x800, ""},
        {"no piece holds the end: the last piece", 0x50A, 3, 5, 0x50A, 0x800, ""},
        {"no piece follows: the last piece's own limit", 0x700, 5, 5, 0x509, 0x800, ""},
        {"end FC not known", kNoFC, 2, -1, 1, 2, "Para Bounds not found !, this is ok if this is the last para"},
    };
    ozInitError();
    PiecesAndPages d;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t first = 1, lim = 2;
        testing::internal::CaptureStderr();
        int got = d.para(c.fc, c.piece, &first, &lim);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(lim, c.lim);
        if (*c.says)
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
        else
            EXPECT_EQ(err, "");
    }
}

TEST(ComplexBounds, RunsFromOnePage) {
    struct Case {
        const char* name;
        uint32_t fc, piece;
        int want;
        uint32_t first, lim;
    };
    const Case cases[] = {
        {"inside a run", 0x207, 0, 0, 0x205, 0x20A},
        {"at a run's start", 0x205, 0, 0, 0x205, 0x20A},
        {"a run that began before the piece", 0x400, 1, 1, 0x300, 0x50A},
        {"the piece count stands for the last piece", 0x700, 6, 5, 0x50A, 0x800},
        {"past the page's last FC", 0x900, 5, 5, 0x800, kNoFC},
        {"FC not known", kNoFC, 0, -1, 1, 2},
    };
    ozInitError();
    PiecesAndPages d;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t first = 1, lim = 2;
        testing::internal::CaptureStderr();
        EXPECT_EQ(d.run(c.fc, c.piece, &first, &lim), c.want);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(lim, c.lim);
    }
}

TEST(ComplexBounds, EmptyBinTableFindsNothing) {
    ozInitError();
    PiecesAndPages d;
    d.papBins.clear();
    d.chpBins.clear();
    uint32_t first = 1, lim = 2;
    testing::internal::CaptureStderr();
    EXPECT_EQ(d.para(0x200, 0, &first, &lim), -1);
    EXPECT_EQ(d.run(0x200, 0, &first, &lim), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count(err, "BTE not found !"), 2u) << err;
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(lim, 2u);
}

TEST(ComplexBounds, RememberedSearchesGiveTheSameAnswers) {
    // One memo through a whole walk's questions (ascending, then in an odd
    // order) answers exactly as the searches without it.
    ozInitError();
    PiecesAndPages d;
    std::vector<std::pair<uint32_t, uint32_t>> asks;  // fc, piece
    for (uint32_t p = 0; p < d.clx.pieceCount; ++p) {
        uint32_t first = 0, lim = 0;
        ozGetPieceBoundsFC(&first, &lim, &d.clx, p);
        for (uint32_t fc = first; fc < lim; ++fc) asks.push_back({fc, p});
    }
    std::vector<std::pair<uint32_t, uint32_t>> odd = {{0x700, 5}, {0x200, 0}, {0x505, 3}, {0x400, 1}, {0x600, 4}};
    asks.insert(asks.end(), odd.begin(), odd.end());
    oz::ComplexBoundsMemo memo;
    for (const auto& [fc, piece] : asks) {
        SCOPED_TRACE(testing::Message() << "fc 0x" << std::hex << fc << " piece " << piece);
        uint32_t f1 = 0, l1 = 0, pn1 = 0, f2 = 0, l2 = 0, pn2 = 0;
        EXPECT_EQ(d.para(fc, piece, &f1, &l1, &memo, &pn1), d.para(fc, piece, &f2, &l2, nullptr, &pn2));
        EXPECT_EQ(f1, f2);
        EXPECT_EQ(l1, l2);
        EXPECT_EQ(pn1, pn2);
    }
}

TEST(PieceModifiers, ApplyAfterTheSimpleAssembly) {
    struct Result {
        int pap, chp, sep;  // changed flags
    };
    struct Case {
        const char* name;
        int version;
        uint16_t prm;  // as stored
        std::vector<std::vector<uint8_t>> grpprls;
        Result want;
        std::function<void(const PAP&, const CHP&, const SEP&)> check;
        int warnings;
    };
    // 21845 sprmCIco sprms make a grpprl of 65,535 bytes; the last sets 4.
    std::vector<uint8_t> big;
    for (int i = 0; i < 21845; ++i) big.insert(big.end(), {0x42, 0x2A, static_cast<uint8_t>(i == 21844 ? 4 : 2)});
    const auto none = [](const PAP& p, const CHP& c, const SEP& s) {
        EXPECT_EQ(p.jc, 0);
        EXPECT_EQ(c.ico, 0);
        EXPECT_EQ(c.fBold, 0);
        EXPECT_EQ(s.bkc, SEP{}.bkc);
    };
    const Case cases[] = {
        // One sprm: isprm 98 is sprmCIco, isprm 5 sprmPJc; the value is the operand.
        {"one character sprm, Word 97", 7, (6 << 8) | (98 << 1), {}, {0, 1, 0},
         [](const PAP&, const CHP& c, const SEP&) { EXPECT_EQ(c.ico, 6); }, 0},
        {"one character sprm, Word 6", 5, (6 << 8) | (98 << 1), {}, {0, 1, 0},
         [](const PAP&, const CHP& c, const SEP&) { EXPECT_EQ(c.ico, 6); }, 0},
        {"one paragraph sprm", 7, (2 << 8) | (5 << 1), {}, {1, 0, 0},
         [](const PAP& p, const CHP&, const SEP&) { EXPECT_EQ(p.jc, 2); }, 0},
        {"an isprm with no sprm", 7, (1 << 8) | (1 << 1), {}, {0, 0, 0}, none, 0},
        {"a paragraph and a character sprm", 7, 1, {{0x03, 0x24, 0x01, 0x35, 0x08, 0x01}}, {1, 1, 0},
         [](const PAP& p, const CHP& c, const SEP&) {
             EXPECT_EQ(p.jc, 1);
             EXPECT_EQ(c.fBold, 1);
         },
         0},
        {"Word 6 one-byte codes", 5, 1, {{5, 1, 85, 1}}, {1, 1, 0},
         [](const PAP& p, const CHP& c, const SEP&) {
             EXPECT_EQ(p.jc, 1);
             EXPECT_EQ(c.fBold, 1);
         },
         0},
        {"a section sprm", 7, (1 << 1) | 1, {{0x42, 0x2A, 0x05}, {0x09, 0x30, 0x03}}, {0, 0, 1},
         [](const PAP&, const CHP& c, const SEP& s) {
             EXPECT_EQ(s.bkc, 3);
             EXPECT_EQ(c.ico, 0);
         },
         0},
        {"igrpprl past the grpprls", 7, (3 << 1) | 1, {{0x42, 0x2A, 0x05}}, {0, 0, 0}, none, 0},
        {"a grpprl of one byte", 7, 1, {{0x42}}, {0, 0, 0}, none, 1},
        {"odd length: half a code at the end", 7, 1, {{0x42, 0x2A, 0x06, 0x35}}, {0, 1, 0},
         [](const PAP&, const CHP& c, const SEP&) { EXPECT_EQ(c.ico, 6); }, 1},
        {"an operand that does not fit", 7, 1, {{0x35, 0x08, 0x01, 0x03, 0x24}}, {0, 1, 0},
         [](const PAP& p, const CHP& c, const SEP&) {
             EXPECT_EQ(c.fBold, 1);
             EXPECT_EQ(p.jc, 0);
         },
         1},
        {"a grpprl of 65,535 bytes", 7, 1, {big}, {0, 1, 0},
         [](const PAP&, const CHP& c, const SEP&) { EXPECT_EQ(c.ico, 4); }, 0},
    };
    ozInitError();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLX clx;
        PCD pcd;
        std::vector<uint8_t> stored = {static_cast<uint8_t>(c.prm), static_cast<uint8_t>(c.prm >> 8)};
        oz::ByteCursor cur(stored);
        oz::readPRMBody(pcd.prm, cur);
        clx.pcds = {pcd};
        clx.cps = {0, 10};
        clx.pieceCount = 1;
        for (const auto& g : c.grpprls) {
            clx.grpprls.push_back(g);
            clx.grpprlSizes.push_back(static_cast<uint16_t>(g.size()));
            ++clx.grpprlCount;
        }
        PAP pap;
        CHP chp;
        SEP sep;
        ozInitPAP(&pap);
        ozInitCHP(&chp);
        ozInitSEP(&sep);
        testing::internal::CaptureStderr();
        Result got{ozAssembleComplexPAP(c.version, &pap, 0, nullptr, &clx, nullptr),
                   ozAssembleComplexCHP(c.version, &chp, 0, nullptr, &clx),
                   ozGetComplexSEP(c.version, &sep, 0, nullptr, &clx)};
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got.pap, c.want.pap);
        EXPECT_EQ(got.chp, c.want.chp);
        EXPECT_EQ(got.sep, c.want.sep);
        c.check(pap, chp, sep);
        // Each of the three applications walks the grpprl once.
        EXPECT_EQ(count(err, "ozWarning"), 3u * c.warnings) << err;
        // No piece known: nothing applies.
        EXPECT_EQ(ozAssembleComplexCHP(c.version, &chp, -1, nullptr, &clx), 0);
        EXPECT_EQ(ozAssembleComplexPAP(c.version, &pap, 1, nullptr, &clx, nullptr), 0);
    }
}

namespace {

// Registered after the recorder: records each paragraph and run begin with
// the properties the walk assembled, and keeps the recorder's event string.
constexpr uint8_t kAny = 0xFF;
struct Seen {
    int tag, changed;
    uint8_t jc, ico, fBold;
    uint8_t nextJc;  // of the paragraph the look-ahead found
};
std::vector<Seen>& seen() {
    static std::vector<Seen> s;
    return s;
}
int onElement(ozParseState* ps, int tag, void* record, int changed) {
    static const char* const names[] = {"", "", "<sec>", "</sec>", "<p>", "</p>", "<r>", "</r>", "<c>", "</c>"};
    recorder().events += names[tag];
    Seen s{tag, changed, 0, 0, 0, 0};
    if (tag == TagParaBegin) {
        s.jc = static_cast<PAP*>(record)->jc;
        s.nextJc = ps->nextPap.jc;
    }
    if (tag == TagCharPropBegin) {
        s.ico = static_cast<CHP*>(record)->ico;
        s.fBold = static_cast<CHP*>(record)->fBold;
    }
    if (tag == TagParaBegin || tag == TagCharPropBegin) seen().push_back(s);
    return 0;
}

}  // namespace

TEST(ComplexWalk, PiecesOutOfFileOrder) {
    // One right-aligned paragraph over three pieces: "Hello " lies last in the stream,
    // "new " right after "world\r", whose mark ends its piece at the FC where
    // "new " starts. "Bye\r" is 16-bit text. The third piece makes its run
    // red (one sprm); the fourth piece's grpprl centres its paragraph and
    // makes its run bold.
    Word97Doc doc;
    doc.piece(6, doc.text8(0x600, "Hello "));
    doc.piece(4, doc.text8(0x406, "new "));
    doc.piece(6, doc.text8(0x400, "world\r"), (6 << 8) | (98 << 1));
    doc.piece(4, doc.text16(0x500, "Bye\r"), (0 << 1) | 1);
    doc.grpprl({0x03, 0x24, 0x01, 0x35, 0x08, 0x01});
    // The mark of the first paragraph is on another page than its start;
    // that page right-aligns it.
    doc.paragraphPage({4, {0x400, 0x406, 0x500, 0x508, 0x600}, {{0x03, 0x24, 0x02}}});
    doc.paragraphPage({6, {0x600, 0x700}, {}});
    doc.characterPage({5, {0x400, 0x603, 0x700}, {}});
    cfbtest::TempFile file(doc.compoundFile(), "complex");

    ozInitError();
    testing::internal::CaptureStderr();
    auto bytes = oztest::readBytes(file.path);
    ozParseState ps;
    recorder().install(&ps);
    ozSetElementHandler(&ps, onElement);
    seen().clear();
    ASSERT_EQ(ozInitParser(&ps, bytes), 0);
    ASSERT_TRUE(ps.fib.fComplex);
    ozHtml(&ps);
    ozOLEFree(ps.storage);
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(recorder().events,
              "<doc><sec><p><r>Hel</r><r>lo </r><r>new </r><r>world\\r</r></p><p><r>Bye\\r</r></p></sec></doc>")
        << err;
    ASSERT_EQ(recorder().chars.size(), 20u);
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(recorder().chars[i].chartype, i < 16 ? 1 : 0) << i;
    // The first paragraph looks ahead to the centred one (what the last one
    // finds is not checked: there is nothing after it).
    const Seen want[] = {{TagParaBegin, 1, 2, 0, 0, 1},     {TagCharPropBegin, 0, 0, 0, 0, 0},
                         {TagCharPropBegin, 0, 0, 0, 0, 0}, {TagCharPropBegin, 0, 0, 0, 0, 0},
                         {TagCharPropBegin, 1, 0, 6, 0, 0}, {TagParaBegin, 1, 1, 0, 0, kAny},
                         {TagCharPropBegin, 1, 0, 0, 1, 0}};
    ASSERT_EQ(seen().size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen()[i].tag, want[i].tag);
        EXPECT_EQ(seen()[i].changed, want[i].changed);
        EXPECT_EQ(seen()[i].jc, want[i].jc);
        EXPECT_EQ(seen()[i].ico, want[i].ico);
        EXPECT_EQ(seen()[i].fBold, want[i].fBold);
        if (want[i].nextJc != kAny) {
            EXPECT_EQ(seen()[i].nextJc, want[i].nextJc);
        }
    }
}

TEST(ComplexWalk, EmptyPieceTableSaysSo) {
    Word97Doc doc;
    doc.emptyPieceTable = true;
    doc.paragraphPage({4, {0x400, 0x406}, {}});
    cfbtest::TempFile file(doc.compoundFile(), "complex-empty");
    ozInitError();
    testing::internal::CaptureStderr();
    auto w = walkFile(file.path);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(w.verdict, 0);
    EXPECT_EQ(w.events, "<doc></doc>");
    EXPECT_EQ(count(err, "ozWarning"), 1u) << err;
    EXPECT_NE(err.find("empty piece table"), std::string::npos) << err;
}

TEST(ComplexWalk, CorpusSentencesComeOutWhole) {
    struct Case {
        const char* file;
        std::vector<std::pair<std::string, size_t>> sentences;  // text, times it appears
    };
    const Case cases[] = {
        {"Bug33519.doc", {{"Комбинирани турове – с велосипеди и лодки:", 1}}},
        {"o_kurs.doc",
         {{"Научный руководитель курсовой работы (исследовательского проекта) назначается заведующим "
           "кафедрой.",
           1}}},
        {"ob_is.doc", {{"Значение выполненного проекта для предприятия", 2}}},
        {"Bug51944.doc", {{"will be faxed to you", 1}}},
        {"Bug60942.doc", {{"12/12/97", 1}, {"Suite à notre récent contact téléphonique", 1}}},
    };
    ozInitError();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStderr();
        auto w = walkFile(fixture(c.file));
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(w.verdict, 0);
        EXPECT_TRUE(w.fib.fComplex);
        std::string text = withoutTags(w.events);
        for (const auto& [sentence, times] : c.sentences) EXPECT_EQ(count(text, sentence), times) << sentence;
        EXPECT_EQ(w.events.rfind("<doc><sec><p>", 0), 0u);
        EXPECT_EQ(w.events.substr(w.events.size() - 12), "</sec></doc>");
        // Only the pieces' text: every CP of the piece table once.
        auto bytes = oztest::readBytes(fixture(c.file));
        ozParseState ps;
        ASSERT_EQ(ozInitParser(&ps, bytes), 0);
        int version = ozQuerySupported(&ps.fib, nullptr);
        ozGetCLX(version, &ps.clx, ps.fib.fcClx, ps.fib.lcbClx, ps.fib.fExtChar, ps.tableStream);
        ASSERT_GT(ps.clx.pieceCount, 0u);
        size_t specials = count(w.events, "{s");  // how the recorder shows a special character
        EXPECT_EQ(w.chars + specials, ps.clx.cps[ps.clx.pieceCount] - ps.clx.cps[0]);
        ozOLEFree(ps.storage);
    }
}
