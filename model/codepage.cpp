#include "model/codepage.h"

#include <cstring>

#include "model/oz.h"

namespace {

struct LidCodePage {
    uint16_t lid;
    const char* codePage;
};

// Languages whose text is not in CP1252.
constexpr LidCodePage kLidCodePages[] = {
    {0x0401, "CP1256"}, {0x0402, "CP1251"}, {0x0404, "CP950"},  {0x0405, "CP1250"}, {0x0408, "CP1253"},
    {0x040D, "CP1255"}, {0x040E, "CP1250"}, {0x0411, "CP932"},  {0x0412, "CP949"},  {0x0415, "CP1250"},
    {0x0418, "CP1250"}, {0x0419, "CP1251"}, {0x041A, "CP1250"}, {0x041B, "CP1250"}, {0x041C, "CP1251"},
    {0x041E, "CP874"},  {0x041F, "CP1254"}, {0x0420, "CP1256"}, {0x0421, "CP1256"}, {0x0422, "CP1251"},
    {0x0423, "CP1251"}, {0x0424, "CP1250"}, {0x0425, "CP1257"}, {0x0426, "CP1257"}, {0x0427, "CP1257"},
    {0x0429, "CP1256"}, {0x042F, "CP1251"}, {0x043E, "CP1251"}, {0x0804, "CP936"},
};

constexpr const char* kMacRoman = "MACINTOSH";

bool isWord6(int version) { return version == FORMAT_WORD6 || version == FORMAT_WORD7; }

int versionOf(const ozParseState* ps) { return ozQuerySupported(&ps->fib, nullptr) & ~FORMAT_ENCRYPTED; }

uint16_t resolvedLid(const ozParseState* ps, uint16_t lid) { return lid == 0x400 ? ps->fib.lid : lid; }

// The Normal style's character properties, when the sheet has a Normal style.
bool normalStyleCHP(const ozParseState* ps, CHP& chp) {
    if (ps->stsh.std.empty() || ps->stsh.std[0].sgc != sgcPara) return false;
    ozInitCHPFromIstd(&chp, 0, &ps->stsh);
    return true;
}

}  // namespace

namespace oz {

const char* lidCodePage(uint16_t lid) {
    for (const auto& e : kLidCodePages)
        if (e.lid == lid) return e.codePage;
    return "CP1252";
}

const char* charsetCodePage(uint8_t chs) {
    switch (chs) {
        case 161: return "CP1253";  // Greek
        case 162: return "CP1254";  // Turkish
        case 177: return "CP1255";  // Hebrew
        case 178: return "CP1256";  // Arabic
        case 186: return "CP1257";  // Baltic
        case 204: return "CP1251";  // Cyrillic
        case 222: return "CP874";   // Thai
        case 238: return "CP1250";  // Central European
        case 77: return kMacRoman;  // Macintosh
        default: return nullptr;    // ANSI, default, Symbol and the rest: the language decides
    }
}

const char* textCodePage(int version, uint8_t envr, uint16_t lid, const FFN_STTBF& fonts, int ftc) {
    if (version == FORMAT_WORD8) return "CP1252";
    if (isWord6(version)) {
        if (const FFN* font = fontAt(fonts, ftc))
            if (const char* cp = charsetCodePage(font->chs)) return cp;
        // Word for the Macintosh keeps its text in the Macintosh's own code
        // page, whatever the language.
        if (envr == kEnvrMacintosh) return kMacRoman;
    }
    return lidCodePage(lid);
}

const char* runCodePage(const ozParseState* ps, const CHP& chp) {
    return textCodePage(versionOf(ps), ps->fib.envr, runLid(ps, chp), ps->fonts, chp.ftc);
}

uint16_t stringLid(const ozParseState* ps) {
    CHP chp;
    return normalStyleCHP(ps, chp) ? resolvedLid(ps, chp.lidDefault) : ps->fib.lid;
}

const char* stringCodePage(const ozParseState* ps) {
    CHP chp;
    if (normalStyleCHP(ps, chp)) return runCodePage(ps, chp);
    // No font to go by: the document's environment and language decide.
    return textCodePage(versionOf(ps), ps->fib.envr, ps->fib.lid, FFN_STTBF{}, 0);
}

bool namesOtherCodePage(const ozParseState* ps) {
    // Every character set a font can name but the Macintosh's stands for
    // another script.
    for (const FFN& font : ps->fonts.ffns)
        if (const char* cp = charsetCodePage(font.chs); cp && cp != kMacRoman) return true;
    const auto& styles = ps->stsh.std;
    for (size_t istd = 0; istd < styles.size(); ++istd) {
        if (styles[istd].sgc != sgcPara && styles[istd].sgc != sgcChp) continue;
        CHP chp;
        ozInitCHPFromIstd(&chp, static_cast<uint16_t>(istd), &ps->stsh);
        if (chp.lidDefault != 0x400 && std::strcmp(lidCodePage(chp.lidDefault), "CP1252") != 0) return true;
    }
    return false;
}

}  // namespace oz
