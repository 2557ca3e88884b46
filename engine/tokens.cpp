// The configuration vocabulary: one row per tag in token order, and the role
// of every token.
#include "engine/ozConfig.h"

#include <algorithm>
#include <array>
#include <cstdint>

// Row i holds the tag name and type of token i. s_mapNameToToken returns the row index, and
// tokenInfo reads kInfo at that same index, so a row added, removed or moved here must be matched
// at the same position in kInfo below. Row 0 ("*") is never put in the lookup hash, so no name
// maps to it, and the lookup's 0 means "not found". Names are matched ignoring ASCII case, so
// "Bold" finds the "bold" row.
constexpr TokenEntry s_Tokens[kTokenCount] = {
    {"*", TT_UNKNOWN},
    {"document", TT_DOCUMENT},
    {"begin", TT_BEGIN},
    {"end", TT_END},
    {"title", TT_TITLE},
    {"paragraph", TT_PARAGRAPH},
    {"charset", TT_CHARSET},
    {"version", TT_VERSION},
    {"justification", TT_JUSTIFICATION},
    {"just", TT_JUST},
    {"left", TT_LEFT},
    {"right", TT_RIGHT},
    {"center", TT_CENTER},
    {"block", TT_BLOCK},
    {"asian", TT_ASIAN},
    {"section", TT_SECTION},
    {"bold", TT_BOLD},
    {"character", TT_CHARACTER},
    {"bold.begin", TT_BOLD_BEGIN},
    {"bold.end", TT_BOLD_END},
    {"italic", TT_ITALIC},
    {"italic.begin", TT_ITALIC_BEGIN},
    {"italic.end", TT_ITALIC_END},
    {"strike", TT_STRIKE},
    {"strike.begin", TT_STRIKE_BEGIN},
    {"strike.end", TT_STRIKE_END},
    {"rmarkdel", TT_RMARKDEL},
    {"rmarkdel.begin", TT_RMARKDEL_BEGIN},
    {"rmarkdel.end", TT_RMARKDEL_END},
    {"outline", TT_OUTLINE},
    {"outline.begin", TT_OUTLINE_BEGIN},
    {"outline.end", TT_OUTLINE_END},
    {"smallcaps", TT_SMALLCAPS},
    {"smallcaps.begin", TT_SMALLCAPS_BEGIN},
    {"smallcaps.end", TT_SMALLCAPS_END},
    {"caps", TT_CAPS},
    {"caps.begin", TT_CAPS_BEGIN},
    {"caps.end", TT_CAPS_END},
    {"vanish", TT_VANISH},
    {"vanish.begin", TT_VANISH_BEGIN},
    {"vanish.end", TT_VANISH_END},
    {"rmark", TT_RMARK},
    {"rmark.begin", TT_RMARK_BEGIN},
    {"rmark.end", TT_RMARK_END},
    {"shadow", TT_SHADOW},
    {"shadow.begin", TT_SHADOW_BEGIN},
    {"shadow.end", TT_SHADOW_END},
    {"lowercase", TT_LOWERCASE},
    {"lowercase.begin", TT_LOWERCASE_BEGIN},
    {"lowercase.end", TT_LOWERCASE_END},
    {"emboss", TT_EMBOSS},
    {"emboss.begin", TT_EMBOSS_BEGIN},
    {"emboss.end", TT_EMBOSS_END},
    {"imprint", TT_IMPRINT},
    {"imprint.begin", TT_IMPRINT_BEGIN},
    {"imprint.end", TT_IMPRINT_END},
    {"dstrike", TT_DSTRIKE},
    {"dstrike.begin", TT_DSTRIKE_BEGIN},
    {"dstrike.end", TT_DSTRIKE_END},
    {"super", TT_SUPER},
    {"super.begin", TT_SUPER_BEGIN},
    {"super.end", TT_SUPER_END},
    {"sub", TT_SUB},
    {"sub.begin", TT_SUB_BEGIN},
    {"sub.end", TT_SUB_END},
    {"singleu", TT_SINGLEU},
    {"singleu.begin", TT_SINGLEU_BEGIN},
    {"singleu.end", TT_SINGLEU_END},
    {"wordu", TT_WORDU},
    {"wordu.begin", TT_WORDU_BEGIN},
    {"wordu.end", TT_WORDU_END},
    {"doubleu", TT_DOUBLEU},
    {"doubleu.begin", TT_DOUBLEU_BEGIN},
    {"doubleu.end", TT_DOUBLEU_END},
    {"dottedu", TT_DOTTEDU},
    {"dottedu.begin", TT_DOTTEDU_BEGIN},
    {"dottedu.end", TT_DOTTEDU_END},
    {"hiddenu", TT_HIDDENU},
    {"hiddenu.begin", TT_HIDDENU_BEGIN},
    {"hiddenu.end", TT_HIDDENU_END},
    {"thicku", TT_THICKU},
    {"thicku.begin", TT_THICKU_BEGIN},
    {"thicku.end", TT_THICKU_END},
    {"dashu", TT_DASHU},
    {"dashu.begin", TT_DASHU_BEGIN},
    {"dashu.end", TT_DASHU_END},
    {"dotu", TT_DOTU},
    {"dotu.begin", TT_DOTU_BEGIN},
    {"dotu.end", TT_DOTU_END},
    {"dotdashu", TT_DOTDASHU},
    {"dotdashu.begin", TT_DOTDASHU_BEGIN},
    {"dotdashu.end", TT_DOTDASHU_END},
    {"dotdotdashu", TT_DOTDOTDASHU},
    {"dotdotdashu.begin", TT_DOTDOTDASHU_BEGIN},
    {"dotdotdashu.end", TT_DOTDOTDASHU_END},
    {"waveu", TT_WAVEU},
    {"waveu.begin", TT_WAVEU_BEGIN},
    {"waveu.end", TT_WAVEU_END},
    {"black", TT_BLACK},
    {"black.begin", TT_BLACK_BEGIN},
    {"black.end", TT_BLACK_END},
    {"blue", TT_BLUE},
    {"blue.begin", TT_BLUE_BEGIN},
    {"blue.end", TT_BLUE_END},
    {"cyan", TT_CYAN},
    {"cyan.begin", TT_CYAN_BEGIN},
    {"cyan.end", TT_CYAN_END},
    {"green", TT_GREEN},
    {"green.begin", TT_GREEN_BEGIN},
    {"green.end", TT_GREEN_END},
    {"magenta", TT_MAGENTA},
    {"magenta.begin", TT_MAGENTA_BEGIN},
    {"magenta.end", TT_MAGENTA_END},
    {"red", TT_RED},
    {"red.begin", TT_RED_BEGIN},
    {"red.end", TT_RED_END},
    {"yellow", TT_YELLOW},
    {"yellow.begin", TT_YELLOW_BEGIN},
    {"yellow.end", TT_YELLOW_END},
    {"white", TT_WHITE},
    {"white.begin", TT_WHITE_BEGIN},
    {"white.end", TT_WHITE_END},
    {"dkblue", TT_DKBLUE},
    {"dkblue.begin", TT_DKBLUE_BEGIN},
    {"dkblue.end", TT_DKBLUE_END},
    {"dkcyan", TT_DKCYAN},
    {"dkcyan.begin", TT_DKCYAN_BEGIN},
    {"dkcyan.end", TT_DKCYAN_END},
    {"dkgreen", TT_DKGREEN},
    {"dkgreen.begin", TT_DKGREEN_BEGIN},
    {"dkgreen.end", TT_DKGREEN_END},
    {"dkmagenta", TT_DKMAGENTA},
    {"dkmagenta.begin", TT_DKMAGENTA_BEGIN},
    {"dkmagenta.end", TT_DKMAGENTA_END},
    {"dkred", TT_DKRED},
    {"dkred.begin", TT_DKRED_BEGIN},
    {"dkred.end", TT_DKRED_END},
    {"dkyellow", TT_DKYELLOW},
    {"dkyellow.begin", TT_DKYELLOW_BEGIN},
    {"dkyellow.end", TT_DKYELLOW_END},
    {"dkgray", TT_DKGRAY},
    {"dkgray.begin", TT_DKGRAY_BEGIN},
    {"dkgray.end", TT_DKGRAY_END},
    {"ltgray", TT_LTGRAY},
    {"ltgray.begin", TT_LTGRAY_BEGIN},
    {"ltgray.end", TT_LTGRAY_END},
    {"fontstr", TT_FONTSTR},
    {"fontstr.begin", TT_FONTSTR_BEGIN},
    {"fontstr.end", TT_FONTSTR_END},
    {"color", TT_COLOR},
    {"color.begin", TT_COLOR_BEGIN},
    {"color.end", TT_COLOR_END},
    {"ibstrmark", TT_IBSTRMARK},
    {"ibstrmarkdel", TT_IBSTRMARKDEL},
    {"dttmRMark", TT_DTTMRMARK},
    {"dttmRMarkDel", TT_DTTMRMARKDEL},
    {"proprmark", TT_PROPRMARK},
    {"proprmark.begin", TT_PROPRMARK_BEGIN},
    {"proprmark.end", TT_PROPRMARK_END},
    {"ibstPropRMark", TT_IBSTPROPRMARK},
    {"dttmPropRMark", TT_DTTMPROPRMARK},
    {"LasVegas", TT_LASVEGAS},
    {"LasVegas.begin", TT_LASVEGAS_BEGIN},
    {"LasVegas.end", TT_LASVEGAS_END},
    {"BackgroundBlink", TT_BACKGROUNDBLINK},
    {"BackgroundBlink.begin", TT_BACKGROUNDBLINK_BEGIN},
    {"BackgroundBlink.end", TT_BACKGROUNDBLINK_END},
    {"SparkleText", TT_SPARKLETEXT},
    {"SparkleText.begin", TT_SPARKLETEXT_BEGIN},
    {"SparkleText.end", TT_SPARKLETEXT_END},
    {"MarchingAnts", TT_MARCHINGANTS},
    {"MarchingAnts.begin", TT_MARCHINGANTS_BEGIN},
    {"MarchingAnts.end", TT_MARCHINGANTS_END},
    {"MarchingRedAnts", TT_MARCHINGREDANTS},
    {"MarchingRedAnts.begin", TT_MARCHINGREDANTS_BEGIN},
    {"MarchingRedAnts.end", TT_MARCHINGREDANTS_END},
    {"Shimmer", TT_SHIMMER},
    {"Shimmer.begin", TT_SHIMMER_BEGIN},
    {"Shimmer.end", TT_SHIMMER_END},
    {"ANIMATION", TT_ANIMATION},
    {"ANIMATION.begin", TT_ANIMATION_BEGIN},
    {"ANIMATION.end", TT_ANIMATION_END},
    {"DispFldRMark", TT_DISPFLDRMARK},
    {"DispFldRMark.begin", TT_DISPFLDRMARK_BEGIN},
    {"DispFldRMark.end", TT_DISPFLDRMARK_END},
    {"ibstDispFldRMark", TT_IBSTDISPFLDRMARK},
    {"dttmDispFldRMark", TT_DTTMDISPFLDRMARK},
    {"xstDispFldRMark", TT_XSTDISPFLDRMARK},
    {"olist", TT_OLIST},
    {"olist.begin", TT_OLIST_BEGIN},
    {"olist.end", TT_OLIST_END},
    {"ulist", TT_ULIST},
    {"ulist.begin", TT_ULIST_BEGIN},
    {"ulist.end", TT_ULIST_END},
    {"entry", TT_ENTRY},
    {"entry.begin", TT_ENTRY_BEGIN},
    {"entry.end", TT_ENTRY_END},
    {"numbering", TT_NUMBERING},
    {"arabic", TT_ARABIC},
    {"upperroman", TT_UPPERROMAN},
    {"lowerroman", TT_LOWERROMAN},
    {"uppercasen", TT_UPPERCASEN},
    {"lowercasen", TT_LOWERCASEN},
    {"nfc", TT_NFC},
    {"start", TT_START},
    {"table", TT_TABLE},
    {"table.begin", TT_TABLE_BEGIN},
    {"table.end", TT_TABLE_END},
    {"row", TT_ROW},
    {"row.begin", TT_ROW_BEGIN},
    {"row.end", TT_ROW_END},
    {"cell", TT_CELL},
    {"cell.begin", TT_CELL_BEGIN},
    {"cell.end", TT_CELL_END},
    {"lastcell", TT_LASTCELL},
    {"lastcell.begin", TT_LASTCELL_BEGIN},
    {"lastcell.end", TT_LASTCELL_END},
    {"colspan", TT_COLSPAN},
    {"rowspan", TT_ROWSPAN},
    {"text", TT_TEXT},
    {"text.begin", TT_TEXT_BEGIN},
    {"text.end", TT_TEXT_END},
    {"cellrelwidth", TT_CELLRELWIDTH},
    {"cellrelpagewidth", TT_CELLRELPAGEWIDTH},
    {"cellbgcolor", TT_CELLBGCOLOR},
    {"tablerelwidth", TT_TABLERELWIDTH},
    {"style", TT_STYLE},
    {"comment", TT_COMMENT},
    {"ibstanno", TT_IBSTANNO},
    {"xstUsrInitl", TT_XSTUSRINITL},
    {"mmParaBefore", TT_MMPARABEFORE},
    {"mmParaAfter", TT_MMPARAAFTER},
    {"mmParaLeft", TT_MMPARALEFT},
    {"mmParaRight", TT_MMPARARIGHT},
    {"mmParaLeft1", TT_MMPARALEFT1},
    {"border", TT_BORDER},
    {"noned", TT_NONED},
    {"singled", TT_SINGLED},
    {"thickd", TT_THICKD},
    {"doubled", TT_DOUBLED},
    {"number4d", TT_NUMBER4D},
    {"hairlined", TT_HAIRLINED},
    {"dotd", TT_DOTD},
    {"dashlargegapd", TT_DASHLARGEGAPD},
    {"dotdashd", TT_DOTDASHD},
    {"dotdotdashd", TT_DOTDOTDASHD},
    {"tripled", TT_TRIPLED},
    {"thin-thicksmallgapd", TT_THIN_THICKSMALLGAPD},
    {"thick-thinsmallgapd", TT_THICK_THINSMALLGAPD},
    {"thin-thick-thinsmallgapd", TT_THIN_THICK_THINSMALLGAPD},
    {"thin-thickmediumgapd", TT_THIN_THICKMEDIUMGAPD},
    {"thick-thinmediumgapd", TT_THICK_THINMEDIUMGAPD},
    {"thin-thick-thinmediumgapd", TT_THIN_THICK_THINMEDIUMGAPD},
    {"thin-thicklargegapd", TT_THIN_THICKLARGEGAPD},
    {"thick-thinlargegapd", TT_THICK_THINLARGEGAPD},
    {"thin-thick-thinlargegapd", TT_THIN_THICK_THINLARGEGAPD},
    {"waved", TT_WAVED},
    {"doublewaved", TT_DOUBLEWAVED},
    {"dashsmallgapd", TT_DASHSMALLGAPD},
    {"dashdotstrokedd", TT_DASHDOTSTROKEDD},
    {"emboss3Dd", TT_EMBOSS3DD},
    {"engrave3Dd", TT_ENGRAVE3DD},
    {"defaultd", TT_DEFAULTD},
    {"bordertopstyle", TT_BORDERTOPSTYLE},
    {"bordertopcolor", TT_BORDERTOPCOLOR},
    {"borderleftstyle", TT_BORDERLEFTSTYLE},
    {"borderleftcolor", TT_BORDERLEFTCOLOR},
    {"borderrightstyle", TT_BORDERRIGHTSTYLE},
    {"borderrightcolor", TT_BORDERRIGHTCOLOR},
    {"borderbottomstyle", TT_BORDERBOTTOMSTYLE},
    {"borderbottomcolor", TT_BORDERBOTTOMCOLOR},
    {"mmPadTop", TT_MMPADTOP},
    {"mmPadRight", TT_MMPADRIGHT},
    {"mmPadBottom", TT_MMPADBOTTOM},
    {"mmPadLeft", TT_MMPADLEFT},
    {"mmLineHeight", TT_MMLINEHEIGHT},
    {"parabgcolor", TT_PARABGCOLOR},
    {"parafgcolor", TT_PARAFGCOLOR},
    {"picture", TT_PICTURE},
    {"pixPicWidth", TT_PIXPICWIDTH},
    {"pixPicHeight", TT_PIXPICHEIGHT},
    {"htmlAlignGuess", TT_HTMLALIGNGUESS},
    {"htmlNextLineGuess", TT_HTMLNEXTLINEGUESS},
    {"pmargin", TT_PMARGIN},
    {"pborder", TT_PBORDER},
    {"paramargin", TT_PARAMARGIN},
    {"paraborder", TT_PARABORDER},
    {"tableoverrides", TT_TABLEOVERRIDES},
    {"ParaBefore", TT_PARABEFORE},
    {"ParaAfter", TT_PARAAFTER},
    {"ParaLeft", TT_PARALEFT},
    {"ParaRight", TT_PARARIGHT},
    {"ParaLeft1", TT_PARALEFT1},
    {"filename", TT_FILENAME},
    {"htmlgraphic", TT_HTMLGRAPHIC},
    {"no_rows", TT_NO_ROWS},
    {"no_cols", TT_NO_COLS},
    {"charentity", TT_CHARENTITY},
    {"VertMergedCells", TT_VERTMERGEDCELLS},
};

namespace {
// Row i gives the role of token i in s_Tokens, so leaving a row out of the middle shifts every
// later row onto the wrong token. The compiler rejects too many initializers but silently
// value-initializes missing ones at the end. Where Slot rows follow a Container, their numbers run
// from 0 to one less than the Container's number, in any row order. For example, justification 5
// has left 0, center 1, right 2, block 3 and asian 4. Tableoverrides 6 has ParaBefore 0, ParaRight
// 1, ParaAfter 2, ParaLeft 3, ParaLeft1 4, and VertMergedCells 5 in the last row.
const oz::TokenInfo kInfo[kTokenCount] = {
    {oz::TokenRole::None, 0, nullptr},
    {oz::TokenRole::Container, 2, nullptr},  // document
    {oz::TokenRole::Slot, 0, nullptr},  // begin
    {oz::TokenRole::Slot, 1, nullptr},  // end
    {oz::TokenRole::Placeholder, 0, "<title/>"},
    {oz::TokenRole::Container, 2, nullptr},  // paragraph
    {oz::TokenRole::Placeholder, 0, "<charset/>"},
    {oz::TokenRole::Placeholder, 0, "<version/>"},
    {oz::TokenRole::Container, 5, nullptr},  // justification
    {oz::TokenRole::Placeholder, 0, "<just/>"},
    {oz::TokenRole::Slot, 0, nullptr},  // left
    {oz::TokenRole::Slot, 2, nullptr},  // right
    {oz::TokenRole::Slot, 1, nullptr},  // center
    {oz::TokenRole::Slot, 3, nullptr},  // block
    {oz::TokenRole::Slot, 4, nullptr},  // asian
    {oz::TokenRole::Container, 2, nullptr},  // section
    {oz::TokenRole::Container, 2, nullptr},  // bold
    {oz::TokenRole::Container, 2, nullptr},  // character
    {oz::TokenRole::Placeholder, 0, "<bold.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<bold.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // italic
    {oz::TokenRole::Placeholder, 0, "<italic.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<italic.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // strike
    {oz::TokenRole::Placeholder, 0, "<strike.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<strike.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // rmarkdel
    {oz::TokenRole::Placeholder, 0, "<rmarkdel.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<rmarkdel.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // outline
    {oz::TokenRole::Placeholder, 0, "<outline.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<outline.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // smallcaps
    {oz::TokenRole::Placeholder, 0, "<smallcaps.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<smallcaps.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // caps
    {oz::TokenRole::Placeholder, 0, "<caps.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<caps.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // vanish
    {oz::TokenRole::Placeholder, 0, "<vanish.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<vanish.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // rmark
    {oz::TokenRole::Placeholder, 0, "<rmark.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<rmark.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // shadow
    {oz::TokenRole::Placeholder, 0, "<shadow.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<shadow.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // lowercase
    {oz::TokenRole::Placeholder, 0, "<lowercase.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<lowercase.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // emboss
    {oz::TokenRole::Placeholder, 0, "<emboss.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<emboss.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // imprint
    {oz::TokenRole::Placeholder, 0, "<imprint.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<imprint.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // dstrike
    {oz::TokenRole::Placeholder, 0, "<dstrike.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<dstrike.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // super
    {oz::TokenRole::Placeholder, 0, "<super.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<super.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // sub
    {oz::TokenRole::Placeholder, 0, "<sub.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<sub.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // singleu
    {oz::TokenRole::Placeholder, 0, "<singleu.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<singleu.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // wordu
    {oz::TokenRole::Placeholder, 0, "<wordu.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<wordu.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // doubleu
    {oz::TokenRole::Placeholder, 0, "<doubleu.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<doubleu.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // dottedu
    {oz::TokenRole::Placeholder, 0, "<dottedu.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<dottedu.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // hiddenu
    {oz::TokenRole::Placeholder, 0, "<hiddenu.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<hiddenu.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // thicku
    {oz::TokenRole::Placeholder, 0, "<thicku.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<thicku.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // dashu
    {oz::TokenRole::Placeholder, 0, "<dashu.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<dashu.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // dotu
    {oz::TokenRole::Placeholder, 0, "<dotu.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<dotu.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // dotdashu
    {oz::TokenRole::Placeholder, 0, "<dotdashu.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<dotdashu.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // dotdotdashu
    {oz::TokenRole::Placeholder, 0, "<dotdotdashu.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<dotdotdashu.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // waveu
    {oz::TokenRole::Placeholder, 0, "<waveu.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<waveu.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // black
    {oz::TokenRole::Placeholder, 0, "<black.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<black.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // blue
    {oz::TokenRole::Placeholder, 0, "<blue.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<blue.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // cyan
    {oz::TokenRole::Placeholder, 0, "<cyan.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<cyan.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // green
    {oz::TokenRole::Placeholder, 0, "<green.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<green.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // magenta
    {oz::TokenRole::Placeholder, 0, "<magenta.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<magenta.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // red
    {oz::TokenRole::Placeholder, 0, "<red.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<red.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // yellow
    {oz::TokenRole::Placeholder, 0, "<yellow.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<yellow.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // white
    {oz::TokenRole::Placeholder, 0, "<white.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<white.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // dkblue
    {oz::TokenRole::Placeholder, 0, "<dkblue.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<dkblue.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // dkcyan
    {oz::TokenRole::Placeholder, 0, "<dkcyan.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<dkcyan.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // dkgreen
    {oz::TokenRole::Placeholder, 0, "<dkgreen.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<dkgreen.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // dkmagenta
    {oz::TokenRole::Placeholder, 0, "<dkmagenta.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<dkmagenta.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // dkred
    {oz::TokenRole::Placeholder, 0, "<dkred.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<dkred.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // dkyellow
    {oz::TokenRole::Placeholder, 0, "<dkyellow.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<dkyellow.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // dkgray
    {oz::TokenRole::Placeholder, 0, "<dkgray.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<dkgray.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // ltgray
    {oz::TokenRole::Placeholder, 0, "<ltgray.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<ltgray.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // fontstr
    {oz::TokenRole::Placeholder, 0, "<fontstr.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<fontstr.end/>"},
    {oz::TokenRole::Container, 16, nullptr},  // color
    {oz::TokenRole::Placeholder, 0, "<color.begin/>"},
    {oz::TokenRole::None, 0, nullptr},  // color.end
    {oz::TokenRole::Placeholder, 0, "<ibstrmark/>"},
    {oz::TokenRole::Placeholder, 0, "<ibstrmarkdel/>"},
    {oz::TokenRole::Placeholder, 0, "<dttmrmark/>"},
    {oz::TokenRole::Placeholder, 0, "<dttmrmarkdel/>"},
    {oz::TokenRole::Container, 2, nullptr},  // proprmark
    {oz::TokenRole::Placeholder, 0, "<proprmark.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<proprmark.end/>"},
    {oz::TokenRole::Placeholder, 0, "<ibstPropRMark/>"},
    {oz::TokenRole::Placeholder, 0, "<dttmPropRMark/>"},
    {oz::TokenRole::Container, 2, nullptr},  // LasVegas
    {oz::TokenRole::Placeholder, 0, "<lasvegas.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<lasvegas.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // BackgroundBlink
    {oz::TokenRole::Placeholder, 0, "<backgroundblink.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<backgroundblink.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // SparkleText
    {oz::TokenRole::Placeholder, 0, "<sparkletext.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<sparkletext.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // MarchingAnts
    {oz::TokenRole::Placeholder, 0, "<marchingants.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<marchingants.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // MarchingRedAnts
    {oz::TokenRole::Placeholder, 0, "<marchingredants.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<marchingredants.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // Shimmer
    {oz::TokenRole::Placeholder, 0, "<shimmer.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<shimmer.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // ANIMATION
    {oz::TokenRole::Placeholder, 0, "<animation.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<animation.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // DispFldRMark
    {oz::TokenRole::Placeholder, 0, "<DispFldRMark.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<DispFldRMark.end/>"},
    {oz::TokenRole::Placeholder, 0, "<ibstdispfldrmark/>"},
    {oz::TokenRole::Placeholder, 0, "<dttmdispfldrmark/>"},
    {oz::TokenRole::Placeholder, 0, "<xstDispFldRMark/>"},
    {oz::TokenRole::Container, 2, nullptr},  // olist
    {oz::TokenRole::Placeholder, 0, "<olist.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<olist.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // ulist
    {oz::TokenRole::Placeholder, 0, "<ulist.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<ulist.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // entry
    {oz::TokenRole::Placeholder, 0, "<entry.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<entry.end/>"},
    {oz::TokenRole::Container, 5, nullptr},  // numbering
    {oz::TokenRole::Slot, 0, nullptr},  // arabic
    {oz::TokenRole::Slot, 1, nullptr},  // upperroman
    {oz::TokenRole::Slot, 2, nullptr},  // lowerroman
    {oz::TokenRole::Slot, 3, nullptr},  // uppercasen
    {oz::TokenRole::Slot, 4, nullptr},  // lowercasen
    {oz::TokenRole::Placeholder, 0, "<nfc/>"},
    {oz::TokenRole::Placeholder, 0, "<start/>"},
    {oz::TokenRole::Container, 2, nullptr},  // table
    {oz::TokenRole::Placeholder, 0, "<table.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<table.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // row
    {oz::TokenRole::Placeholder, 0, "<row.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<row.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // cell
    {oz::TokenRole::Placeholder, 0, "<cell.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<cell.end/>"},
    {oz::TokenRole::Container, 2, nullptr},  // lastcell
    {oz::TokenRole::Placeholder, 0, "<lastcell.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<lastcell.end/>"},
    {oz::TokenRole::Placeholder, 0, "<colspan/>"},
    {oz::TokenRole::Placeholder, 0, "<rowspan/>"},
    {oz::TokenRole::Container, 2, nullptr},  // text
    {oz::TokenRole::Placeholder, 0, "<text.begin/>"},
    {oz::TokenRole::Placeholder, 0, "<text.end/>"},
    {oz::TokenRole::Placeholder, 0, "<cellrelwidth/>"},
    {oz::TokenRole::Placeholder, 0, "<cellrelpagewidth/>"},
    {oz::TokenRole::Placeholder, 0, "<cellbgcolor/>"},
    {oz::TokenRole::Placeholder, 0, "<tablerelwidth/>"},
    {oz::TokenRole::None, 0, nullptr},  // style
    {oz::TokenRole::Container, 2, nullptr},  // comment
    {oz::TokenRole::Placeholder, 0, "<ibstanno/>"},
    {oz::TokenRole::Placeholder, 0, "<xstUsrInitl/>"},
    {oz::TokenRole::Placeholder, 0, "<mmParaBefore/>"},
    {oz::TokenRole::Placeholder, 0, "<mmParaAfter/>"},
    {oz::TokenRole::Placeholder, 0, "<mmParaLeft/>"},
    {oz::TokenRole::Placeholder, 0, "<mmParaRight/>"},
    {oz::TokenRole::Placeholder, 0, "<mmParaLeft1/>"},
    {oz::TokenRole::Container, 27, nullptr},  // border
    {oz::TokenRole::Slot, 0, nullptr},  // noned
    {oz::TokenRole::Slot, 1, nullptr},  // singled
    {oz::TokenRole::Slot, 2, nullptr},  // thickd
    {oz::TokenRole::Slot, 3, nullptr},  // doubled
    {oz::TokenRole::Slot, 4, nullptr},  // number4d
    {oz::TokenRole::Slot, 5, nullptr},  // hairlined
    {oz::TokenRole::Slot, 6, nullptr},  // dotd
    {oz::TokenRole::Slot, 7, nullptr},  // dashlargegapd
    {oz::TokenRole::Slot, 8, nullptr},  // dotdashd
    {oz::TokenRole::Slot, 9, nullptr},  // dotdotdashd
    {oz::TokenRole::Slot, 10, nullptr},  // tripled
    {oz::TokenRole::Slot, 11, nullptr},  // thin-thicksmallgapd
    {oz::TokenRole::Slot, 12, nullptr},  // thick-thinsmallgapd
    {oz::TokenRole::Slot, 13, nullptr},  // thin-thick-thinsmallgapd
    {oz::TokenRole::Slot, 14, nullptr},  // thin-thickmediumgapd
    {oz::TokenRole::Slot, 15, nullptr},  // thick-thinmediumgapd
    {oz::TokenRole::Slot, 16, nullptr},  // thin-thick-thinmediumgapd
    {oz::TokenRole::Slot, 17, nullptr},  // thin-thicklargegapd
    {oz::TokenRole::Slot, 18, nullptr},  // thick-thinlargegapd
    {oz::TokenRole::Slot, 19, nullptr},  // thin-thick-thinlargegapd
    {oz::TokenRole::Slot, 20, nullptr},  // waved
    {oz::TokenRole::Slot, 21, nullptr},  // doublewaved
    {oz::TokenRole::Slot, 22, nullptr},  // dashsmallgapd
    {oz::TokenRole::Slot, 23, nullptr},  // dashdotstrokedd
    {oz::TokenRole::Slot, 24, nullptr},  // emboss3Dd
    {oz::TokenRole::Slot, 25, nullptr},  // engrave3Dd
    {oz::TokenRole::Slot, 26, nullptr},  // defaultd
    {oz::TokenRole::Placeholder, 0, "<bordertopstyle/>"},
    {oz::TokenRole::Placeholder, 0, "<bordertopcolor/>"},
    {oz::TokenRole::Placeholder, 0, "<borderleftstyle/>"},
    {oz::TokenRole::Placeholder, 0, "<borderleftcolor/>"},
    {oz::TokenRole::Placeholder, 0, "<borderrightstyle/>"},
    {oz::TokenRole::Placeholder, 0, "<borderrightcolor/>"},
    {oz::TokenRole::Placeholder, 0, "<borderbottomstyle/>"},
    {oz::TokenRole::Placeholder, 0, "<borderbottomcolor/>"},
    {oz::TokenRole::Placeholder, 0, "<mmPadTop/>"},
    {oz::TokenRole::Placeholder, 0, "<mmPadRight/>"},
    {oz::TokenRole::Placeholder, 0, "<mmPadBottom/>"},
    {oz::TokenRole::Placeholder, 0, "<mmPadLeft/>"},
    {oz::TokenRole::Placeholder, 0, "<mmLineHeight/>"},
    {oz::TokenRole::Placeholder, 0, "<parabgcolor/>"},
    {oz::TokenRole::Placeholder, 0, "<parafgcolor/>"},
    {oz::TokenRole::Container, 1, nullptr},  // picture
    {oz::TokenRole::Placeholder, 0, "<pixPicWidth/>"},
    {oz::TokenRole::Placeholder, 0, "<pixPicHeight/>"},
    {oz::TokenRole::Placeholder, 0, "<htmlAlignGuess/>"},
    {oz::TokenRole::Placeholder, 0, "<htmlNextLineGuess/>"},
    {oz::TokenRole::Container, 1, nullptr},  // pmargin
    {oz::TokenRole::Container, 1, nullptr},  // pborder
    {oz::TokenRole::Placeholder, 0, "<paramargin/>"},
    {oz::TokenRole::Placeholder, 0, "<paraborder/>"},
    {oz::TokenRole::Container, 6, nullptr},  // tableoverrides
    {oz::TokenRole::Slot, 0, nullptr},  // ParaBefore
    {oz::TokenRole::Slot, 2, nullptr},  // ParaAfter
    {oz::TokenRole::Slot, 3, nullptr},  // ParaLeft
    {oz::TokenRole::Slot, 1, nullptr},  // ParaRight
    {oz::TokenRole::Slot, 4, nullptr},  // ParaLeft1
    {oz::TokenRole::Placeholder, 0, "<filename/>"},
    {oz::TokenRole::None, 0, nullptr},  // htmlgraphic
    {oz::TokenRole::Placeholder, 0, "<no_rows/>"},
    {oz::TokenRole::Placeholder, 0, "<no_cols/>"},
    {oz::TokenRole::Container, 1, nullptr},  // charentity
    {oz::TokenRole::Slot, 5, nullptr},  // VertMergedCells
};
// Returned by tokenInfo for any token outside 0..kTokenCount-1, so callers get a reference to a
// real object in either case. It is value-initialized with {}, whereas the in-range rows with no
// role (row 0, color.end, style, htmlgraphic) are spelled out as None, 0, nullptr.
const oz::TokenInfo kNoInfo{};
}  // namespace

// Looks up the role row of a token number, such as the one s_mapNameToToken returns. The reference
// points at a namespace-scope constant, so it stays valid for the whole run. A Placeholder's text
// is not always its row's name verbatim: "dttmRMark" carries "<dttmrmark/>" and "LasVegas.begin"
// carries "<lasvegas.begin/>", while "ibstPropRMark" keeps its case.
const oz::TokenInfo& oz::tokenInfo(int token) {
    // Bounds check before indexing kInfo: a token of -1 or of kTokenCount gets kNoInfo instead of
    // a read outside the array. Token 0, the lookup's "not found", is in range and gets row 0.
    if (token < 0 || token >= kTokenCount) return kNoInfo;
    return kInfo[token];
}

namespace {

// Uppercases one ASCII letter and leaves every other byte as it is. 'q' (0x71) becomes 'Q' (0x51),
// while '.', '-', digits and bytes of 0x80 and above pass through unchanged. As a result, only
// ASCII case is ignored by the comparisons and the hash below.
constexpr unsigned char fold(char c) {
    // The subtraction happens in int and the cast turns the result into an unsigned byte. A
    // negative char (a byte of 0x80 or above where char is signed) therefore comes out as
    // 0x80..0xFF and orders after all ASCII.
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
}

// Orders two names as their ASCII-uppercased bytes.
constexpr int compareFolded(const char* a, const char* b) {
    // Walks both strings in step; both must be non-null and end in a terminator. A name that is a
    // prefix of the other orders first, since its terminator (0) is smaller than any byte, so
    // "bold" comes before "bold.begin". compareFolded("Bold.End", "bold.end") is 0.
    for (;; ++a, ++b) {
        // Folding both bytes changes the order as well as equality. 'a' compares as 'A' (0x41),
        // which sorts before '_' (0x5F), even though 'a' itself (0x61) would sort after it.
        unsigned char x = fold(*a), y = fold(*b);
        // The first differing folded byte decides the order. The result is only -1, 0 or 1, never
        // the byte difference.
        if (x != y) return x < y ? -1 : 1;
        // Here x equals y, so a 0 means both names ended at the same place with every folded byte
        // matching.
        if (x == 0) return 0;
    }
}

// The rows of the vocabulary (row 0 aside) sorted by their folded names, to
// check when the program is built that no two names differ only in case.
constexpr auto kSortedRows = [] {
    // Evaluated by the compiler, so the array, the fill loop and std::sort must all be usable in
    // constant expressions, which for std::sort needs C++20. Row numbers are stored as int16_t, so
    // kTokenCount must stay below 32768 or the casts would not keep the row number.
    std::array<int16_t, kTokenCount - 1> rows{};
    // Fills in rows 1..kTokenCount-1 in order. Row 0 is left out here and in the hash table below,
    // so "*" is never compared and never found.
    for (int i = 1; i < kTokenCount; ++i) rows[static_cast<size_t>(i - 1)] = static_cast<int16_t>(i);
    // Sorting by folded name puts any two names that differ only in case next to each other.
    // namesAreDistinct then only has to compare neighbours instead of every pair.
    std::sort(rows.begin(), rows.end(),
              [](int16_t a, int16_t b) { return compareFolded(s_Tokens[a].name, s_Tokens[b].name) < 0; });
    // Only namesAreDistinct reads this array; the run-time lookup uses kHashedRows instead.
    return rows;
}();

// Returns false at the first pair of sorted neighbours whose folded names are equal, such as
// "ParaLeft" placed next to a row named "paraleft".
constexpr bool namesAreDistinct() {
    // Starts at 1 so each step compares row i-1 with row i. With fewer than two rows the loop does
    // not run and the names count as distinct.
    for (size_t i = 1; i < kSortedRows.size(); ++i)
        if (compareFolded(s_Tokens[kSortedRows[i - 1]].name, s_Tokens[kSortedRows[i]].name) == 0) return false;
    // No neighbours matched, so no two names fold to the same bytes.
    return true;
}
// Stops the build if two rows fold to the same name. Such rows would have the same hash and sit in
// one probe chain. The lookup stops at the first folded match, which is the lower row because it
// was inserted first, so the later row could never be returned.
static_assert(namesAreDistinct(), "two tags of the vocabulary differ only in case");

// A name's hash over its ASCII-uppercased bytes (FNV-1a).
constexpr uint32_t foldedHash(const char* s) {
    // FNV-1a's 32-bit offset basis starts the hash. The same function places rows at build time
    // and finds them at run time, so both sides hash the same folded bytes.
    uint32_t h = 2166136261u;
    // Each byte is folded, XORed in, then multiplied by the FNV prime. uint32_t arithmetic wraps
    // modulo 2^32, which is defined for unsigned types and allowed in a constant expression.
    // Folding first gives "Bold" and "BOLD" one hash, so both reach the chain where the row was
    // stored.
    for (; *s; ++s) h = (h ^ fold(*s)) * 16777619u;
    // The full 32 bits are returned, and callers keep only the low bits with kHashMask.
    return h;
}

// The rows of the vocabulary (row 0 aside) in an open-addressed table by
// their folded names' hash, made when the program is built: a lookup hashes
// the name once and compares it with the one or two rows found there. An
// empty place holds 0.
constexpr size_t kHashSize = 1024;
// 1023 is 0x3FF, so h & kHashMask keeps the low 10 bits and equals h % 1024; a hash of 0x12345
// lands on slot 0x345 = 837. This holds only while kHashSize is a power of two. The same mask also
// wraps a probe from slot 1023 back to 0.
constexpr size_t kHashMask = kHashSize - 1;
// Keeps the table at most half full and guarantees at least one empty slot. Both the insertion
// loop below and the lookup of an unknown name need that empty slot in order to stop.
static_assert(kHashSize >= 2 * kTokenCount);
// Built by the compiler from s_Tokens, so it always reflects the current names. Rows are inserted
// in row order, which decides which row keeps a home slot when two hashes collide.
constexpr auto kHashedRows = [] {
    // The {} zero-fills every slot. 0 can mark an empty slot only because row 0 is never inserted.
    std::array<int16_t, kHashSize> rows{};
    // Starts at 1, leaving row 0 out of the table.
    for (int i = 1; i < kTokenCount; ++i) {
        // Home slot of this row's folded name. If it is taken, the loop on the next line steps one
        // slot at a time, wrapping at the end, to the first free one.
        size_t h = foldedHash(s_Tokens[i].name) & kHashMask;
        while (rows[h] != 0) h = (h + 1) & kHashMask;
        // Stores the row number; a lookup reaches it by the same hash and the same probe steps.
        rows[h] = static_cast<int16_t>(i);
    }
    // Each row from 1 to kTokenCount-1 now sits in exactly one slot.
    return rows;
}();

}  // namespace

// Returns the row number of the vocabulary tag whose name equals name ignoring ASCII case. It
// returns 0 when name is null, when live is false, or when no tag matches. The row number indexes
// s_Tokens and is the argument tokenInfo expects. For example, "Bold.Begin" returns the row of
// "bold.begin", while "bold.begin " with a trailing space, or "*", returns 0.
int s_mapNameToToken(const char* name, bool live) {
    // Both conditions give the same 0 as an unknown name, so callers cannot tell them apart from
    // the result alone.
    if (!name || !live) return 0;
    // Probes from the name's home slot with the same step and wrap as the insertion, so a stored
    // name is met before the first empty slot after its home. The loop has no bound and ends
    // because the table always keeps an empty slot.
    for (size_t h = foldedHash(name) & kHashMask;; h = (h + 1) & kHashMask) {
        // The row stored in this slot, or 0 if the slot is empty.
        int16_t row = kHashedRows[h];
        // An empty slot ends the chain: a matching row would have been stored here or earlier
        // along it.
        if (row == 0) return 0;
        // Different names can share a slot or a chain, so the whole folded name is compared; a
        // matching hash alone is not enough. On a match the row number itself is returned.
        if (compareFolded(s_Tokens[row].name, name) == 0) return row;
    }
}
