// The configuration vocabulary, the tag lookup and the loaded configuration.
//
// A configuration file is XML whose element names come from one fixed
// vocabulary. Containers own a template of numbered slots, slot tags open one
// slot of the container met last, and placeholders inside a slot stand for
// values computed when the template is used. Loading compiles each slot, from
// the loader's own parse, into its literal text runs and placeholders, which
// the expansion replays at every use. The slot is also kept as a small XML
// document of its own ("<begin>...</begin>") for listings; its compiled form
// is what a parse of that text would give.
#pragma once

#include <expat.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Token numbers: the position of each tag in the vocabulary. Three
// correspondences are relied on: a property container and its begin and end
// placeholders are consecutive; the colour containers follow the Word colour
// index (container of ico i: 95 + 3i), the underline containers the
// underline kinds (62 + 3k) and the animation containers the text
// animations (158 + 3a).
enum TokenType : int {
    TT_UNKNOWN = 0,
    TT_DOCUMENT = 1,
    TT_BEGIN = 2,
    TT_END = 3,
    TT_TITLE = 4,
    TT_PARAGRAPH = 5,
    TT_CHARSET = 6,
    TT_VERSION = 7,
    TT_JUSTIFICATION = 8,
    TT_JUST = 9,
    TT_LEFT = 10,
    TT_RIGHT = 11,
    TT_CENTER = 12,
    TT_BLOCK = 13,
    TT_ASIAN = 14,
    TT_SECTION = 15,
    TT_BOLD = 16,
    TT_CHARACTER = 17,
    TT_BOLD_BEGIN = 18,
    TT_BOLD_END = 19,
    TT_ITALIC = 20,
    TT_ITALIC_BEGIN = 21,
    TT_ITALIC_END = 22,
    TT_STRIKE = 23,
    TT_STRIKE_BEGIN = 24,
    TT_STRIKE_END = 25,
    TT_RMARKDEL = 26,
    TT_RMARKDEL_BEGIN = 27,
    TT_RMARKDEL_END = 28,
    TT_OUTLINE = 29,
    TT_OUTLINE_BEGIN = 30,
    TT_OUTLINE_END = 31,
    TT_SMALLCAPS = 32,
    TT_SMALLCAPS_BEGIN = 33,
    TT_SMALLCAPS_END = 34,
    TT_CAPS = 35,
    TT_CAPS_BEGIN = 36,
    TT_CAPS_END = 37,
    TT_VANISH = 38,
    TT_VANISH_BEGIN = 39,
    TT_VANISH_END = 40,
    TT_RMARK = 41,
    TT_RMARK_BEGIN = 42,
    TT_RMARK_END = 43,
    TT_SHADOW = 44,
    TT_SHADOW_BEGIN = 45,
    TT_SHADOW_END = 46,
    TT_LOWERCASE = 47,
    TT_LOWERCASE_BEGIN = 48,
    TT_LOWERCASE_END = 49,
    TT_EMBOSS = 50,
    TT_EMBOSS_BEGIN = 51,
    TT_EMBOSS_END = 52,
    TT_IMPRINT = 53,
    TT_IMPRINT_BEGIN = 54,
    TT_IMPRINT_END = 55,
    TT_DSTRIKE = 56,
    TT_DSTRIKE_BEGIN = 57,
    TT_DSTRIKE_END = 58,
    TT_SUPER = 59,
    TT_SUPER_BEGIN = 60,
    TT_SUPER_END = 61,
    TT_SUB = 62,
    TT_SUB_BEGIN = 63,
    TT_SUB_END = 64,
    TT_SINGLEU = 65,
    TT_SINGLEU_BEGIN = 66,
    TT_SINGLEU_END = 67,
    TT_WORDU = 68,
    TT_WORDU_BEGIN = 69,
    TT_WORDU_END = 70,
    TT_DOUBLEU = 71,
    TT_DOUBLEU_BEGIN = 72,
    TT_DOUBLEU_END = 73,
    TT_DOTTEDU = 74,
    TT_DOTTEDU_BEGIN = 75,
    TT_DOTTEDU_END = 76,
    TT_HIDDENU = 77,
    TT_HIDDENU_BEGIN = 78,
    TT_HIDDENU_END = 79,
    TT_THICKU = 80,
    TT_THICKU_BEGIN = 81,
    TT_THICKU_END = 82,
    TT_DASHU = 83,
    TT_DASHU_BEGIN = 84,
    TT_DASHU_END = 85,
    TT_DOTU = 86,
    TT_DOTU_BEGIN = 87,
    TT_DOTU_END = 88,
    TT_DOTDASHU = 89,
    TT_DOTDASHU_BEGIN = 90,
    TT_DOTDASHU_END = 91,
    TT_DOTDOTDASHU = 92,
    TT_DOTDOTDASHU_BEGIN = 93,
    TT_DOTDOTDASHU_END = 94,
    TT_WAVEU = 95,
    TT_WAVEU_BEGIN = 96,
    TT_WAVEU_END = 97,
    TT_BLACK = 98,
    TT_BLACK_BEGIN = 99,
    TT_BLACK_END = 100,
    TT_BLUE = 101,
    TT_BLUE_BEGIN = 102,
    TT_BLUE_END = 103,
    TT_CYAN = 104,
    TT_CYAN_BEGIN = 105,
    TT_CYAN_END = 106,
    TT_GREEN = 107,
    TT_GREEN_BEGIN = 108,
    TT_GREEN_END = 109,
    TT_MAGENTA = 110,
    TT_MAGENTA_BEGIN = 111,
    TT_MAGENTA_END = 112,
    TT_RED = 113,
    TT_RED_BEGIN = 114,
    TT_RED_END = 115,
    TT_YELLOW = 116,
    TT_YELLOW_BEGIN = 117,
    TT_YELLOW_END = 118,
    TT_WHITE = 119,
    TT_WHITE_BEGIN = 120,
    TT_WHITE_END = 121,
    TT_DKBLUE = 122,
    TT_DKBLUE_BEGIN = 123,
    TT_DKBLUE_END = 124,
    TT_DKCYAN = 125,
    TT_DKCYAN_BEGIN = 126,
    TT_DKCYAN_END = 127,
    TT_DKGREEN = 128,
    TT_DKGREEN_BEGIN = 129,
    TT_DKGREEN_END = 130,
    TT_DKMAGENTA = 131,
    TT_DKMAGENTA_BEGIN = 132,
    TT_DKMAGENTA_END = 133,
    TT_DKRED = 134,
    TT_DKRED_BEGIN = 135,
    TT_DKRED_END = 136,
    TT_DKYELLOW = 137,
    TT_DKYELLOW_BEGIN = 138,
    TT_DKYELLOW_END = 139,
    TT_DKGRAY = 140,
    TT_DKGRAY_BEGIN = 141,
    TT_DKGRAY_END = 142,
    TT_LTGRAY = 143,
    TT_LTGRAY_BEGIN = 144,
    TT_LTGRAY_END = 145,
    TT_FONTSTR = 146,
    TT_FONTSTR_BEGIN = 147,
    TT_FONTSTR_END = 148,
    TT_COLOR = 149,
    TT_COLOR_BEGIN = 150,
    TT_COLOR_END = 151,
    TT_IBSTRMARK = 152,
    TT_IBSTRMARKDEL = 153,
    TT_DTTMRMARK = 154,
    TT_DTTMRMARKDEL = 155,
    TT_PROPRMARK = 156,
    TT_PROPRMARK_BEGIN = 157,
    TT_PROPRMARK_END = 158,
    TT_IBSTPROPRMARK = 159,
    TT_DTTMPROPRMARK = 160,
    TT_LASVEGAS = 161,
    TT_LASVEGAS_BEGIN = 162,
    TT_LASVEGAS_END = 163,
    TT_BACKGROUNDBLINK = 164,
    TT_BACKGROUNDBLINK_BEGIN = 165,
    TT_BACKGROUNDBLINK_END = 166,
    TT_SPARKLETEXT = 167,
    TT_SPARKLETEXT_BEGIN = 168,
    TT_SPARKLETEXT_END = 169,
    TT_MARCHINGANTS = 170,
    TT_MARCHINGANTS_BEGIN = 171,
    TT_MARCHINGANTS_END = 172,
    TT_MARCHINGREDANTS = 173,
    TT_MARCHINGREDANTS_BEGIN = 174,
    TT_MARCHINGREDANTS_END = 175,
    TT_SHIMMER = 176,
    TT_SHIMMER_BEGIN = 177,
    TT_SHIMMER_END = 178,
    TT_ANIMATION = 179,
    TT_ANIMATION_BEGIN = 180,
    TT_ANIMATION_END = 181,
    TT_DISPFLDRMARK = 182,
    TT_DISPFLDRMARK_BEGIN = 183,
    TT_DISPFLDRMARK_END = 184,
    TT_IBSTDISPFLDRMARK = 185,
    TT_DTTMDISPFLDRMARK = 186,
    TT_XSTDISPFLDRMARK = 187,
    TT_OLIST = 188,
    TT_OLIST_BEGIN = 189,
    TT_OLIST_END = 190,
    TT_ULIST = 191,
    TT_ULIST_BEGIN = 192,
    TT_ULIST_END = 193,
    TT_ENTRY = 194,
    TT_ENTRY_BEGIN = 195,
    TT_ENTRY_END = 196,
    TT_NUMBERING = 197,
    TT_ARABIC = 198,
    TT_UPPERROMAN = 199,
    TT_LOWERROMAN = 200,
    TT_UPPERCASEN = 201,
    TT_LOWERCASEN = 202,
    TT_NFC = 203,
    TT_START = 204,
    TT_TABLE = 205,
    TT_TABLE_BEGIN = 206,
    TT_TABLE_END = 207,
    TT_ROW = 208,
    TT_ROW_BEGIN = 209,
    TT_ROW_END = 210,
    TT_CELL = 211,
    TT_CELL_BEGIN = 212,
    TT_CELL_END = 213,
    TT_LASTCELL = 214,
    TT_LASTCELL_BEGIN = 215,
    TT_LASTCELL_END = 216,
    TT_COLSPAN = 217,
    TT_ROWSPAN = 218,
    TT_TEXT = 219,
    TT_TEXT_BEGIN = 220,
    TT_TEXT_END = 221,
    TT_CELLRELWIDTH = 222,
    TT_CELLRELPAGEWIDTH = 223,
    TT_CELLBGCOLOR = 224,
    TT_TABLERELWIDTH = 225,
    TT_STYLE = 226,
    TT_COMMENT = 227,
    TT_IBSTANNO = 228,
    TT_XSTUSRINITL = 229,
    TT_MMPARABEFORE = 230,
    TT_MMPARAAFTER = 231,
    TT_MMPARALEFT = 232,
    TT_MMPARARIGHT = 233,
    TT_MMPARALEFT1 = 234,
    TT_BORDER = 235,
    TT_NONED = 236,
    TT_SINGLED = 237,
    TT_THICKD = 238,
    TT_DOUBLED = 239,
    TT_NUMBER4D = 240,
    TT_HAIRLINED = 241,
    TT_DOTD = 242,
    TT_DASHLARGEGAPD = 243,
    TT_DOTDASHD = 244,
    TT_DOTDOTDASHD = 245,
    TT_TRIPLED = 246,
    TT_THIN_THICKSMALLGAPD = 247,
    TT_THICK_THINSMALLGAPD = 248,
    TT_THIN_THICK_THINSMALLGAPD = 249,
    TT_THIN_THICKMEDIUMGAPD = 250,
    TT_THICK_THINMEDIUMGAPD = 251,
    TT_THIN_THICK_THINMEDIUMGAPD = 252,
    TT_THIN_THICKLARGEGAPD = 253,
    TT_THICK_THINLARGEGAPD = 254,
    TT_THIN_THICK_THINLARGEGAPD = 255,
    TT_WAVED = 256,
    TT_DOUBLEWAVED = 257,
    TT_DASHSMALLGAPD = 258,
    TT_DASHDOTSTROKEDD = 259,
    TT_EMBOSS3DD = 260,
    TT_ENGRAVE3DD = 261,
    TT_DEFAULTD = 262,
    TT_BORDERTOPSTYLE = 263,
    TT_BORDERTOPCOLOR = 264,
    TT_BORDERLEFTSTYLE = 265,
    TT_BORDERLEFTCOLOR = 266,
    TT_BORDERRIGHTSTYLE = 267,
    TT_BORDERRIGHTCOLOR = 268,
    TT_BORDERBOTTOMSTYLE = 269,
    TT_BORDERBOTTOMCOLOR = 270,
    TT_MMPADTOP = 271,
    TT_MMPADRIGHT = 272,
    TT_MMPADBOTTOM = 273,
    TT_MMPADLEFT = 274,
    TT_MMLINEHEIGHT = 275,
    TT_PARABGCOLOR = 276,
    TT_PARAFGCOLOR = 277,
    TT_PICTURE = 278,
    TT_PIXPICWIDTH = 279,
    TT_PIXPICHEIGHT = 280,
    TT_HTMLALIGNGUESS = 281,
    TT_HTMLNEXTLINEGUESS = 282,
    TT_PMARGIN = 283,
    TT_PBORDER = 284,
    TT_PARAMARGIN = 285,
    TT_PARABORDER = 286,
    TT_TABLEOVERRIDES = 287,
    TT_PARABEFORE = 288,
    TT_PARAAFTER = 289,
    TT_PARALEFT = 290,
    TT_PARARIGHT = 291,
    TT_PARALEFT1 = 292,
    TT_FILENAME = 293,
    TT_HTMLGRAPHIC = 294,
    TT_NO_ROWS = 295,
    TT_NO_COLS = 296,
    TT_CHARENTITY = 297,
    TT_VERTMERGEDCELLS = 298,
};

inline constexpr int kTokenCount = 299;

struct TokenEntry {
    const char* name;
    int token;
};

// Row 0 ("*") answers every name outside the vocabulary; it is never in the tree.
extern const TokenEntry s_Tokens[kTokenCount];

namespace oz {
enum class TokenRole : unsigned char {
    None,         // "*", "color.end", "htmlgraphic", "style": no action of their own
    Container,    // owns a template of `count` slots
    Slot,         // opens slot `count` of the container met last
    Placeholder,  // a value computed when the template is used
};

struct TokenInfo {
    TokenRole role = TokenRole::None;
    int count = 0;                 // slots of a container; slot number of a slot tag
    const char* stored = nullptr;  // a placeholder's empty element as kept in slot text
};

// Role of a token number; out-of-range numbers have no role.
const TokenInfo& tokenInfo(int token);
}  // namespace oz

// The s_Tokens row of a name, ASCII case ignored; 0 for anything else. The
// vocabulary is a constant table sorted when the program is built; a
// conversion makes it live with tokenTreeInit and ends that with
// tokenTreeFreeAll (model/tokentree.h), and `live` says whether the caller's
// conversion is inside that span: outside it every lookup answers 0.
int s_mapNameToToken(const char* name, bool live = true);
namespace oz {
// The token number of a name (the row's token).
inline int tokenOfName(const char* name, bool live = true) { return s_Tokens[s_mapNameToToken(name, live)].token; }
}  // namespace oz

namespace oz {

// Owns one expat parser.
class XmlParser {
public:
    XmlParser() : p_(XML_ParserCreate(nullptr)) {}
    ~XmlParser() { if (p_) XML_ParserFree(p_); }
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;
    XML_Parser get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    XML_Parser p_;
};

// Reports "%s at line %d\n" as the configuration unit does, for the loader
// and the expansion alike.
void reportConfigError(const char* message, long line);

struct FileCloser {
    void operator()(FILE* f) const { if (f) fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

}  // namespace oz

namespace oz {
// A slot text parsed once: the literal text runs and the placeholders in
// their order, and the XML error that ended the parse, if any. Replaying it
// gives the same output and the same report as parsing the text again.
struct CompiledSlot {
    struct Op {
        int token = 0;     // 0: literal text; otherwise the placeholder's token
        std::string text;  // the literal text (token 0)
    };
    std::vector<Op> ops;
    bool failed = false;
    std::string error;  // expat's message when failed
    long errorLine = 0;
};

// Parses slot text on its own (a fresh parser each time it is called): for
// text given directly, and for a loaded slot with characters after its end.
std::shared_ptr<const CompiledSlot> compileSlot(const char* text, size_t length, bool live = true);

// Loading only: a slot compiled from the pieces the loader adds to its text,
// as they come.
struct SlotBuilder {
    std::shared_ptr<CompiledSlot> slot;  // null until the slot first opens
    int depth = 0;         // "begin" elements open in the text
    bool closed = false;   // the outermost one has ended
    bool reparse = false;  // characters after its end: left to a parse of the text
    bool lastCR = false;   // the text so far ends in a carriage return
    long lineEnds = 0;     // line ends in the text so far, as an XML parser counts them
};
}  // namespace oz

namespace oz {
struct SlotText {
    bool present = false;  // false: the configuration did not fill this slot
    std::string text;      // "<begin>" content "</begin>"
    long line = 1;         // the line of the configuration where the slot begins
    mutable std::shared_ptr<const oz::CompiledSlot> parsed;  // filled when loading ends, or at first use
    oz::SlotBuilder build;

    const oz::CompiledSlot& compiled() const {
        if (!parsed) parsed = oz::compileSlot(text.data(), text.size());
        return *parsed;
    }
};
}  // namespace oz

struct ElementTemplates {
    int slotCount = 0;  // 0 when the container was not in the configuration
    std::vector<oz::SlotText> slots;
};

struct StateData {
    std::array<ElementTemplates, kTokenCount> templates;
    // Loading only: the container met last (token, -1 none), the open slot
    // (its template's token and its number, -1 none) and its text length.
    int openElement = -1;
    int openSlotElement = -1;
    int openSlot = -1;
    int openSlotLength = 0;
    oz::FilePtr configFile;
    // The configuration's file name, for messages; may be empty.
    std::string fileName;
    // Loading only: the parser at work (for line numbers in warnings) and,
    // per open element, its token, or kIgnoredElement for a slot tag that was
    // ignored, so that its end tag is ignored too.
    XML_Parser parser = nullptr;
    static constexpr int kIgnoredElement = -1;
    std::vector<int> ignored;
    // The conversion's vocabulary span (see s_mapNameToToken); null for a
    // configuration loaded on its own.
    const bool* tokenTreeLive = nullptr;

    // The slot text of template `token`, slot `k`, or nullptr when missing.
    const oz::SlotText* slot(int token, int k) const;
};

void ozInitStateData(StateData* sd);
// Reads and parses sd->configFile to its end: 0, or 1 after a reported
// failure: the file cannot be read, is not well-formed XML ("%s at line
// %d\n"), or holds a slot whose text is not (the line is the file's).
int ozParseConfig(StateData* sd);
void ozReleaseStateData(StateData* sd);
void ozListStateData(const StateData* sd);
namespace oz {
// Parses a configuration held in memory, as ozParseConfig does a file.
int parseConfigText(StateData* sd, const char* text, size_t length);
}  // namespace oz

// The loader's expat handlers; userData is the StateData being loaded.
namespace oz::config {
void startElement(void* userData, const char* name, const char** atts);
void endElement(void* userData, const char* name);
void charData(void* userData, const char* s, int len);
}  // namespace oz::config

// Opens the configuration file `name` ("ozHtml.xml" when null), falling back
// to the installed copy; `openedName`, when given, receives the name of the
// file opened.
oz::FilePtr ozOpenConfig(const char* name, std::string* openedName = nullptr);
