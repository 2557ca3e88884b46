// The placeholders and the one table that picks each token's handler. Most
// read the record of the current event: paragraph
// alignment, spacing, indents, borders and shading (PAP); the character
// properties of a run as begin and end templates (CHP); the author of a
// comment (ATRD); the size and placement of a drawn picture (FSPA).
//
// Every number that picks a template or a slot (jc, brcType, ico, iss, kul,
// sfxtText) comes from document bytes, so it is checked against the range it
// may have before it is used; anything outside expands to nothing. The run's
// own values (title, charset, version, file name) are here too, and the list
// and table placeholders are reached through the same table.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/expand.h"
#include "engine/numbers.h"
#include "engine/table_placeholders.h"
#include "engine/text.h"
#include "engine/twips.h"
#include "model/annotations.h"
#include "model/chp.h"
#include "model/dttm.h"
#include "model/fspa.h"
#include "model/pap.h"

namespace {

constexpr int kColourCount = 16;
constexpr int kBorderKinds = 27;
constexpr int kJustifications = 5;
// xstDispFldRMark holds at most this many units.
constexpr size_t kDispFldRMarkUnits = 16;

// The colour container of Word colour index ico (1 black .. 16 light grey),
// or 0 when there is none.
int colourContainer(unsigned ico) {
    return ico >= 1 && ico <= kColourCount ? TT_BLACK + 3 * (static_cast<int>(ico) - 1) : 0;
}

void expandColour(ExpandData* ed, unsigned ico) {
    if (int t = colourContainer(ico)) EXPAND(ed, t, 0);
}

void appendMM(ExpandData* ed, double mm) {
    oz::appendFixed(ed->output, mm, 2);
    ed->output += "mm";
    ed->outputLength = static_cast<int>(ed->output.size());
}

// Text taken from the document goes through the character output, as the
// document's own characters do, so that the markup's entities and the output
// charset apply to it; what the expansion built so far goes out first to keep
// the order. The text is part of the template: a link open around the
// template closes before either. A value expansion is read, not printed: the
// text has no place in it.
void writeDocumentText(ExpandData* ed, const std::u16string& text) {
    if (ed->valueDepth > 0) return;
    if (!text.empty() && text[0] != 0) ed->fields.endStretch(ed->out);
    oz::flushOutput(ed);
    for (char16_t u : text) {
        if (u == 0) break;
        ozOutputFromUnicode(ed->out, static_cast<uint16_t>(u), ed->charset.c_str());
    }
    ed->out.flushChar();
}

void appendDate(ExpandData* ed, const DTTM& d) {
    std::string s = ozDTTMtoUnix(d);
    if (!s.empty()) oz::appendValue(ed, s.c_str());
}

// ---- Paragraphs ------------------------------------------------------------

// A table override slot read as a decimal number of twips: leading white
// space, an optional sign, digits; anything else ends it; no digits is 0.
int16_t overrideValue(ExpandData* ed, int slot) {
    std::string v = oz::expandValue(ed, TT_TABLEOVERRIDES, slot);
    size_t i = 0;
    while (i < v.size() &&
           (v[i] == ' ' || v[i] == '\t' || v[i] == '\n' || v[i] == '\r' || v[i] == '\f' || v[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    uint32_t n = 0;  // wraps like the 16-bit value it becomes
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10 + static_cast<uint32_t>(v[i] - '0');
    if (negative) n = 0u - n;
    return static_cast<int16_t>(static_cast<uint16_t>(n & 0xFFFF));
}

bool overridePresent(const ExpandData* ed, int slot) {
    return ed->statics.fintable && ed->configuration && ed->configuration->slot(TT_TABLEOVERRIDES, slot);
}

// A paragraph length in twips, or its table override inside a cell.
void appendParaLength(ExpandData* ed, int overrideSlot, int32_t twips) {
    int16_t v = overridePresent(ed, overrideSlot) ? overrideValue(ed, overrideSlot) : static_cast<int16_t>(twips);
    appendMM(ed, ozTwipsToMM(v));
}

bool anyBorder(const PAP& p) {
    return p.brcTop.brcType || p.brcLeft.brcType || p.brcBottom.brcType || p.brcRight.brcType || p.brcBetween.brcType;
}

// `pap` continues the bordered group of its neighbour `other`. Besides the
// common frame (equal left and right borders, width and table membership),
// the two must have the same top, bottom and between borders: a paragraph
// with a top border after one without borders starts a box of its own and
// keeps its top border.
bool inGroupWith(const PAP* other, const PAP* pap) {
    if (!isPAPConform(other, pap)) return false;
    return anyBorder(*pap) && ozEqualBRC(other->brcTop, pap->brcTop) && ozEqualBRC(other->brcBottom, pap->brcBottom) &&
           ozEqualBRC(other->brcBetween, pap->brcBetween);
}

const BRC& topBorder(const ExpandData* ed, const PAP* pap) {
    return inGroupWith(&ed->lastPap, pap) ? pap->brcBetween : pap->brcTop;
}

const BRC& bottomBorder(const ExpandData* ed, const PAP* pap) {
    return inGroupWith(ed->nextPap, pap) ? pap->brcBetween : pap->brcBottom;
}

void borderStyle(ExpandData* ed, const BRC& brc) {
    if (brc.brcType < kBorderKinds) EXPAND(ed, TT_BORDER, brc.brcType);
}

// A border colour of 0 (automatic) is written as black; the record keeps its 0.
void borderColour(ExpandData* ed, const BRC& brc) { expandColour(ed, brc.ico == 0 ? 1 : brc.ico); }

constexpr int kParagraphTokens[] = {
    TT_JUST, TT_MMPARABEFORE, TT_MMPARARIGHT, TT_MMPARAAFTER, TT_MMPARALEFT, TT_MMPARALEFT1, TT_MMLINEHEIGHT,
    TT_PARAMARGIN, TT_PARABORDER, TT_BORDERTOPSTYLE, TT_BORDERBOTTOMSTYLE, TT_BORDERLEFTSTYLE, TT_BORDERRIGHTSTYLE,
    TT_BORDERTOPCOLOR, TT_BORDERBOTTOMCOLOR, TT_BORDERLEFTCOLOR, TT_BORDERRIGHTCOLOR, TT_MMPADTOP, TT_MMPADBOTTOM,
    TT_MMPADLEFT, TT_MMPADRIGHT, TT_PARABGCOLOR, TT_PARAFGCOLOR};

void paragraphPlaceholder(ExpandData* ed, int token) {
    PAP* pap = oz::recordAs<PAP>(ed);
    if (!pap) return;
    switch (token) {
        case TT_JUST:
            if (pap->jc < kJustifications) EXPAND(ed, TT_JUSTIFICATION, pap->jc);
            break;
        case TT_MMPARABEFORE: appendParaLength(ed, 0, static_cast<int32_t>(pap->dyaBefore)); break;
        case TT_MMPARARIGHT: appendParaLength(ed, 1, pap->dxaRight); break;
        case TT_MMPARAAFTER: appendParaLength(ed, 2, static_cast<int32_t>(pap->dyaAfter)); break;
        case TT_MMPARALEFT: appendParaLength(ed, 3, pap->dxaLeft); break;
        case TT_MMPARALEFT1: appendParaLength(ed, 4, pap->dxaLeft1); break;
        case TT_MMLINEHEIGHT: {
            double mm = ozTwipsToMM(pap->lspd.dyaLine);
            if (mm == 0)
                oz::appendValue(ed, "normal");
            else {
                oz::appendFixed(ed->output, std::fabs(mm), 6);
                ed->output += "mm";
                ed->outputLength = static_cast<int>(ed->output.size());
            }
            break;
        }
        case TT_PARAMARGIN: {
            if (ed->statics.fintable && overridePresent(ed, 0) && overridePresent(ed, 1) && overridePresent(ed, 2) &&
                overridePresent(ed, 3) && overrideValue(ed, 0) == 0 && overrideValue(ed, 1) == 0 &&
                overrideValue(ed, 2) == 0 && overrideValue(ed, 3) == 0)
                break;
            if (pap->dyaBefore == 0 && pap->dyaAfter == 0 && pap->dxaLeft == 0 && pap->dxaRight == 0) break;
            EXPAND(ed, TT_PMARGIN, 0);
            break;
        }
        case TT_PARABORDER:
            if (anyBorder(*pap)) EXPAND(ed, TT_PBORDER, 0);
            break;
        case TT_BORDERTOPSTYLE: borderStyle(ed, topBorder(ed, pap)); break;
        case TT_BORDERBOTTOMSTYLE: borderStyle(ed, bottomBorder(ed, pap)); break;
        case TT_BORDERLEFTSTYLE: borderStyle(ed, pap->brcLeft); break;
        case TT_BORDERRIGHTSTYLE: borderStyle(ed, pap->brcRight); break;
        case TT_BORDERTOPCOLOR: borderColour(ed, topBorder(ed, pap)); break;
        case TT_BORDERBOTTOMCOLOR: borderColour(ed, bottomBorder(ed, pap)); break;
        case TT_BORDERLEFTCOLOR: borderColour(ed, pap->brcLeft); break;
        case TT_BORDERRIGHTCOLOR: borderColour(ed, pap->brcRight); break;
        case TT_MMPADTOP: appendMM(ed, ozPointsToMM(topBorder(ed, pap).dptSpace)); break;
        case TT_MMPADBOTTOM: appendMM(ed, ozPointsToMM(bottomBorder(ed, pap).dptSpace)); break;
        case TT_MMPADLEFT: appendMM(ed, ozPointsToMM(pap->brcLeft.dptSpace)); break;
        case TT_MMPADRIGHT: appendMM(ed, ozPointsToMM(pap->brcRight.dptSpace)); break;
        case TT_PARABGCOLOR: expandColour(ed, pap->shd.icoBack == 0 ? 8 : pap->shd.icoBack); break;
        case TT_PARAFGCOLOR: expandColour(ed, pap->shd.icoFore == 0 ? 1 : pap->shd.icoFore); break;
        default: break;
    }
}

// ---- Character runs --------------------------------------------------------

// A property that is on or off: its container and its begin and end
// placeholders ("bold" is not numbered next to its own), the open flag, the
// CHP test.
struct Toggle {
    int container, begin, end;
    uint8_t oz::ExpandStatics::*open;
    bool (*on)(const CHP&);
};

constexpr Toggle kToggles[] = {
    {TT_BOLD, TT_BOLD_BEGIN, TT_BOLD_END, &oz::ExpandStatics::bold, [](const CHP& c) { return c.fBold != 0; }},
    {TT_ITALIC, TT_ITALIC_BEGIN, TT_ITALIC_END, &oz::ExpandStatics::italic, [](const CHP& c) { return c.fItalic != 0; }},
    {TT_STRIKE, TT_STRIKE_BEGIN, TT_STRIKE_END, &oz::ExpandStatics::strike, [](const CHP& c) { return c.fStrike != 0; }},
    {TT_RMARKDEL, TT_RMARKDEL_BEGIN, TT_RMARKDEL_END, &oz::ExpandStatics::delete_,
     [](const CHP& c) { return c.fRMarkDel != 0; }},
    {TT_OUTLINE, TT_OUTLINE_BEGIN, TT_OUTLINE_END, &oz::ExpandStatics::outline,
     [](const CHP& c) { return c.fOutline != 0; }},
    {TT_SMALLCAPS, TT_SMALLCAPS_BEGIN, TT_SMALLCAPS_END, &oz::ExpandStatics::smallcaps,
     [](const CHP& c) { return c.fSmallCaps != 0; }},
    {TT_CAPS, TT_CAPS_BEGIN, TT_CAPS_END, &oz::ExpandStatics::caps, [](const CHP& c) { return c.fCaps != 0; }},
    {TT_VANISH, TT_VANISH_BEGIN, TT_VANISH_END, &oz::ExpandStatics::vanish, [](const CHP& c) { return c.fVanish != 0; }},
    {TT_RMARK, TT_RMARK_BEGIN, TT_RMARK_END, &oz::ExpandStatics::added, [](const CHP& c) { return c.fRMark != 0; }},
    {TT_SHADOW, TT_SHADOW_BEGIN, TT_SHADOW_END, &oz::ExpandStatics::shadow, [](const CHP& c) { return c.fShadow != 0; }},
    {TT_LOWERCASE, TT_LOWERCASE_BEGIN, TT_LOWERCASE_END, &oz::ExpandStatics::lowercase,
     [](const CHP& c) { return c.fLowerCase != 0; }},
    {TT_EMBOSS, TT_EMBOSS_BEGIN, TT_EMBOSS_END, &oz::ExpandStatics::emboss, [](const CHP& c) { return c.fEmboss != 0; }},
    {TT_IMPRINT, TT_IMPRINT_BEGIN, TT_IMPRINT_END, &oz::ExpandStatics::imprint,
     [](const CHP& c) { return c.fImprint != 0; }},
    {TT_DSTRIKE, TT_DSTRIKE_BEGIN, TT_DSTRIKE_END, &oz::ExpandStatics::dstrike,
     [](const CHP& c) { return c.fDStrike != 0; }},
    {TT_PROPRMARK, TT_PROPRMARK_BEGIN, TT_PROPRMARK_END, &oz::ExpandStatics::proprmark,
     [](const CHP& c) { return c.fPropRMark == 1; }},
    {TT_DISPFLDRMARK, TT_DISPFLDRMARK_BEGIN, TT_DISPFLDRMARK_END, &oz::ExpandStatics::FldRMark,
     [](const CHP& c) { return c.fDispFldRMark == 1; }},
};

// A property with several values, one of which is open at a time: the
// container of value 1, the number of values (containers follow in steps of
// three), the static holding the open value, the CHP field.
struct Group {
    int first;
    int count;
    int oz::ExpandStatics::*open;
    unsigned (*field)(const CHP&);
};

constexpr Group kGroups[] = {
    {TT_SUPER, 2, &oz::ExpandStatics::iss, [](const CHP& c) { return unsigned(c.iss); }},
    {TT_SINGLEU, 11, &oz::ExpandStatics::kul, [](const CHP& c) { return unsigned(c.kul); }},
    {TT_BLACK, kColourCount, &oz::ExpandStatics::color, [](const CHP& c) { return unsigned(c.ico); }},
    {TT_LASVEGAS, 6, &oz::ExpandStatics::animation, [](const CHP& c) { return unsigned(c.sfxtText); }},
};

constexpr int kNoToggle = -1;

// The toggle whose begin or end placeholder a token is, by token number.
constexpr auto kToggleOf = [] {
    std::array<int8_t, kTokenCount> of{};
    of.fill(kNoToggle);
    for (size_t i = 0; i < std::size(kToggles); ++i) {
        of[static_cast<size_t>(kToggles[i].begin)] = static_cast<int8_t>(i);
        of[static_cast<size_t>(kToggles[i].end)] = static_cast<int8_t>(i);
    }
    return of;
}();

void toggleBegin(ExpandData* ed, int token) {
    const Toggle& t = kToggles[kToggleOf[static_cast<size_t>(token)]];
    uint8_t& open = ed->statics.*t.open;
    const CHP* chp = oz::recordAs<CHP>(ed);
    if (chp && t.on(*chp) && open == 0) {
        EXPAND(ed, t.container, 0);
        open = 1;
    }
}

void toggleEnd(ExpandData* ed, int token) {
    const Toggle& t = kToggles[kToggleOf[static_cast<size_t>(token)]];
    uint8_t& open = ed->statics.*t.open;
    if (open == 1) {
        EXPAND(ed, t.container, 1);
        open = 0;
    }
}

// The containers of a group follow each other in steps of three, each
// followed by its begin and end placeholders.
static_assert(TT_SUB == TT_SUPER + 3 && TT_SUB_END == TT_SUPER + 5);
static_assert(TT_WAVEU == TT_SINGLEU + 30 && TT_WAVEU_END == TT_SINGLEU + 32);
static_assert(TT_LTGRAY == TT_BLACK + 45 && TT_LTGRAY_END == TT_BLACK + 47 && TT_RED_BEGIN == TT_BLACK + 16);
static_assert(TT_SHIMMER == TT_LASVEGAS + 15 && TT_SHIMMER_END == TT_LASVEGAS + 17);

// A placeholder of a group's value: `token` is the begin (offset 1) or end
// (offset 2) placeholder of one of its containers.
void groupPlaceholder(const Group& g, ExpandData* ed, int token) {
    int offset = token - g.first;
    int value = offset / 3 + 1;
    int container = g.first + 3 * (value - 1);
    int& open = ed->statics.*g.open;
    if (offset % 3 == 1) {
        const CHP* chp = oz::recordAs<CHP>(ed);
        if (chp && g.field(*chp) == static_cast<unsigned>(value) && open == 0) {
            EXPAND(ed, container, 0);
            open = value;
        }
    } else if (open == value) {
        EXPAND(ed, container, 1);
        open = 0;
    }
}

template <size_t G>
void groupHandler(ExpandData* ed, int token) {
    groupPlaceholder(kGroups[G], ed, token);
}

// Character placeholders that read the run's CHP.
constexpr int kRunValueTokens[] = {
    TT_ANIMATION_BEGIN,  TT_FONTSTR_BEGIN, TT_COLOR_BEGIN,  TT_IBSTRMARK,     TT_IBSTRMARKDEL,     TT_IBSTPROPRMARK,
    TT_IBSTDISPFLDRMARK, TT_DTTMRMARK,     TT_DTTMRMARKDEL, TT_DTTMPROPRMARK, TT_DTTMDISPFLDRMARK, TT_XSTDISPFLDRMARK,
};

void animationEnd(ExpandData* ed, int) {
    oz::ExpandStatics& s = ed->statics;
    if (s.animation != 0) {
        EXPAND(ed, TT_ANIMATION, 1);
        s.animation = 0;
    }
}

void fontstrEnd(ExpandData* ed, int) {
    oz::ExpandStatics& s = ed->statics;
    if (s.fontstr != 0) {
        EXPAND(ed, TT_FONTSTR, 1);
        s.fontstr = 0;
    }
}

void characterPlaceholder(ExpandData* ed, int token) {
    oz::ExpandStatics& s = ed->statics;
    const CHP* chp = oz::recordAs<CHP>(ed);
    if (!chp) return;
    switch (token) {
        case TT_ANIMATION_BEGIN:
            if (chp->sfxtText != 0 && s.animation == 0) {
                EXPAND(ed, TT_ANIMATION, 0);
                s.animation = 1;
            }
            break;
        case TT_FONTSTR_BEGIN:
            if (chp->ico != 0 && s.fontstr == 0) {
                EXPAND(ed, TT_FONTSTR, 0);
                s.fontstr = 1;
            }
            break;
        case TT_COLOR_BEGIN:
            if (chp->ico < kColourCount) EXPAND(ed, TT_COLOR, chp->ico);
            break;
        case TT_IBSTRMARK: oz::appendDecimal(ed, chp->ibstRMark); break;
        case TT_IBSTRMARKDEL: oz::appendDecimal(ed, chp->ibstRMarkDel); break;
        case TT_IBSTPROPRMARK: oz::appendDecimal(ed, chp->ibstPropRMark); break;
        case TT_IBSTDISPFLDRMARK: oz::appendDecimal(ed, chp->ibstDispFldRMark); break;
        case TT_DTTMRMARK: appendDate(ed, chp->dttmRMark); break;
        case TT_DTTMRMARKDEL: appendDate(ed, chp->dttmRMarkDel); break;
        case TT_DTTMPROPRMARK: appendDate(ed, chp->dttmPropRMark); break;
        case TT_DTTMDISPFLDRMARK: appendDate(ed, chp->dttmDispFldRMark); break;
        case TT_XSTDISPFLDRMARK: {
            std::u16string text;
            for (size_t k = 0; k < kDispFldRMarkUnits && chp->xstDispFldRMark[k] != 0; ++k)
                text.push_back(static_cast<char16_t>(chp->xstDispFldRMark[k]));
            writeDocumentText(ed, text);
            break;
        }
        default: break;
    }
}

// ---- Comments and pictures -------------------------------------------------

void commentPlaceholder(ExpandData* ed, int token) {
    const ATRD* atrd = oz::recordAs<ATRD>(ed);
    if (!atrd) return;
    if (token == TT_IBSTANNO)
        oz::appendDecimal(ed, atrd->ibst);
    else
        writeDocumentText(ed, oz::atrdInitials(*atrd));
}

void picturePlaceholder(ExpandData* ed, int token) {
    const FSPA* fspa = oz::recordAs<FSPA>(ed);
    if (!fspa) return;
    unsigned wr = fspa->wr;
    unsigned wrk = fspa->wrk;
    switch (token) {
        case TT_PIXPICWIDTH: {
            auto twips =
                static_cast<int16_t>(static_cast<uint32_t>(fspa->xaRight) - static_cast<uint32_t>(fspa->xaLeft));
            oz::appendDecimal(ed, static_cast<int>(ozTwipsToHPixels(ed->resolution, twips) + 0.5));
            break;
        }
        case TT_PIXPICHEIGHT: {
            auto twips =
                static_cast<int16_t>(static_cast<uint32_t>(fspa->yaBottom) - static_cast<uint32_t>(fspa->yaTop));
            oz::appendDecimal(ed, static_cast<int>(ozTwipsToVPixels(ed->resolution, twips) + 0.5));
            break;
        }
        case TT_HTMLALIGNGUESS:
            if (wr == 0 || wr == 5)
                oz::appendValue(ed, "align=\"left\"");
            else if (wr == 2 || wr == 4)
                oz::appendValue(ed, wrk == 1 ? "align=\"right\"" : "align=\"left\"");
            break;
        case TT_HTMLNEXTLINEGUESS: oz::appendValue(ed, wr == 1 ? "<br>" : "\n"); break;
        default: break;
    }
}

// ---- The run's own values -------------------------------------------------

void titlePlaceholder(ExpandData* ed, int) {
    // A value expansion is read as a number, not printed: the title has no
    // place in it.
    if (ed->valueDepth > 0) return;
    // Everything built so far, at every nesting level, goes out before the
    // title, so the title lands where the template put it.
    oz::flushOutput(ed);
    ozPrintTitle(ed, ed->assocStrings);
}

void charsetPlaceholder(ExpandData* ed, int) { oz::appendValue(ed, ed->charset.c_str()); }
void versionPlaceholder(ExpandData* ed, int) { oz::appendValue(ed, oz_version); }
void filenamePlaceholder(ExpandData* ed, int) { oz::appendValue(ed, ed->fileName.c_str()); }
void listPlaceholder(ExpandData* ed, int token) { oz::listPlaceholder(ed, token); }
void tablePlaceholder(ExpandData* ed, int token) { oz::tablePlaceholder(ed, token); }
void noPlaceholder(ExpandData*, int) {}

constexpr int kListTokens[] = {TT_OLIST_BEGIN, TT_ULIST_BEGIN, TT_OLIST_END, TT_ULIST_END,
                               TT_ENTRY_BEGIN, TT_ENTRY_END,   TT_NFC,       TT_START};

// Every token's handler, chosen once when the program is built: a slot's
// placeholder runs its handler directly instead of being matched against
// each family in turn. Where two families name a token, the one listed
// first keeps it.
constexpr auto kHandlers = [] {
    std::array<oz::PlaceholderHandler, kTokenCount> h{};
    h.fill(noPlaceholder);
    // Which tokens have their handler (the handlers are not compared: some
    // compilers do not take their addresses as constants).
    std::array<bool, kTokenCount> taken{};
    auto set = [&h, &taken](int token, oz::PlaceholderHandler f) {
        auto t = static_cast<size_t>(token);
        if (taken[t]) return;
        h[t] = f;
        taken[t] = true;
    };
    set(TT_TITLE, titlePlaceholder);
    set(TT_CHARSET, charsetPlaceholder);
    set(TT_VERSION, versionPlaceholder);
    set(TT_FILENAME, filenamePlaceholder);
    for (int t : kListTokens) set(t, listPlaceholder);
    for (int t = 0; t < kTokenCount; ++t)
        if (oz::tableToken(t)) set(t, tablePlaceholder);
    for (int t : kParagraphTokens) set(t, paragraphPlaceholder);
    for (const Toggle& t : kToggles) {
        set(t.begin, toggleBegin);
        set(t.end, toggleEnd);
    }
    // A group's containers come in threes: the container, then its begin and
    // end placeholders.
    auto setGroup = [&](const Group& g, oz::PlaceholderHandler f) {
        for (int v = 0; v < g.count; ++v) {
            set(g.first + 3 * v + 1, f);
            set(g.first + 3 * v + 2, f);
        }
    };
    static_assert(std::size(kGroups) == 4);
    setGroup(kGroups[0], groupHandler<0>);
    setGroup(kGroups[1], groupHandler<1>);
    setGroup(kGroups[2], groupHandler<2>);
    setGroup(kGroups[3], groupHandler<3>);
    set(TT_ANIMATION_END, animationEnd);
    set(TT_FONTSTR_END, fontstrEnd);
    for (int t : kRunValueTokens) set(t, characterPlaceholder);
    set(TT_IBSTANNO, commentPlaceholder);
    set(TT_XSTUSRINITL, commentPlaceholder);
    for (int t : {TT_PIXPICWIDTH, TT_PIXPICHEIGHT, TT_HTMLALIGNGUESS, TT_HTMLNEXTLINEGUESS})
        set(t, picturePlaceholder);
    return h;
}();

}  // namespace

void exstartElement(ExpandData* ed, int token) {
    if (token > 0 && token < kTokenCount) kHandlers[static_cast<size_t>(token)](ed, token);
}
