// The configuration vocabulary: one row per tag in token order, and the role
// of every token.
#include "engine/ozConfig.h"

#include <algorithm>
#include <array>
#include <cstdint>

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
const TokenInfo kInfo[kTokenCount] = {
    {TokenRole::None, 0, nullptr},
    {TokenRole::Container, 2, nullptr},  // document
    {TokenRole::Slot, 0, nullptr},  // begin
    {TokenRole::Slot, 1, nullptr},  // end
    {TokenRole::Placeholder, 0, "<title/>"},
    {TokenRole::Container, 2, nullptr},  // paragraph
    {TokenRole::Placeholder, 0, "<charset/>"},
    {TokenRole::Placeholder, 0, "<version/>"},
    {TokenRole::Container, 5, nullptr},  // justification
    {TokenRole::Placeholder, 0, "<just/>"},
    {TokenRole::Slot, 0, nullptr},  // left
    {TokenRole::Slot, 2, nullptr},  // right
    {TokenRole::Slot, 1, nullptr},  // center
    {TokenRole::Slot, 3, nullptr},  // block
    {TokenRole::Slot, 4, nullptr},  // asian
    {TokenRole::Container, 2, nullptr},  // section
    {TokenRole::Container, 2, nullptr},  // bold
    {TokenRole::Container, 2, nullptr},  // character
    {TokenRole::Placeholder, 0, "<bold.begin/>"},
    {TokenRole::Placeholder, 0, "<bold.end/>"},
    {TokenRole::Container, 2, nullptr},  // italic
    {TokenRole::Placeholder, 0, "<italic.begin/>"},
    {TokenRole::Placeholder, 0, "<italic.end/>"},
    {TokenRole::Container, 2, nullptr},  // strike
    {TokenRole::Placeholder, 0, "<strike.begin/>"},
    {TokenRole::Placeholder, 0, "<strike.end/>"},
    {TokenRole::Container, 2, nullptr},  // rmarkdel
    {TokenRole::Placeholder, 0, "<rmarkdel.begin/>"},
    {TokenRole::Placeholder, 0, "<rmarkdel.end/>"},
    {TokenRole::Container, 2, nullptr},  // outline
    {TokenRole::Placeholder, 0, "<outline.begin/>"},
    {TokenRole::Placeholder, 0, "<outline.end/>"},
    {TokenRole::Container, 2, nullptr},  // smallcaps
    {TokenRole::Placeholder, 0, "<smallcaps.begin/>"},
    {TokenRole::Placeholder, 0, "<smallcaps.end/>"},
    {TokenRole::Container, 2, nullptr},  // caps
    {TokenRole::Placeholder, 0, "<caps.begin/>"},
    {TokenRole::Placeholder, 0, "<caps.end/>"},
    {TokenRole::Container, 2, nullptr},  // vanish
    {TokenRole::Placeholder, 0, "<vanish.begin/>"},
    {TokenRole::Placeholder, 0, "<vanish.end/>"},
    {TokenRole::Container, 2, nullptr},  // rmark
    {TokenRole::Placeholder, 0, "<rmark.begin/>"},
    {TokenRole::Placeholder, 0, "<rmark.end/>"},
    {TokenRole::Container, 2, nullptr},  // shadow
    {TokenRole::Placeholder, 0, "<shadow.begin/>"},
    {TokenRole::Placeholder, 0, "<shadow.end/>"},
    {TokenRole::Container, 2, nullptr},  // lowercase
    {TokenRole::Placeholder, 0, "<lowercase.begin/>"},
    {TokenRole::Placeholder, 0, "<lowercase.end/>"},
    {TokenRole::Container, 2, nullptr},  // emboss
    {TokenRole::Placeholder, 0, "<emboss.begin/>"},
    {TokenRole::Placeholder, 0, "<emboss.end/>"},
    {TokenRole::Container, 2, nullptr},  // imprint
    {TokenRole::Placeholder, 0, "<imprint.begin/>"},
    {TokenRole::Placeholder, 0, "<imprint.end/>"},
    {TokenRole::Container, 2, nullptr},  // dstrike
    {TokenRole::Placeholder, 0, "<dstrike.begin/>"},
    {TokenRole::Placeholder, 0, "<dstrike.end/>"},
    {TokenRole::Container, 2, nullptr},  // super
    {TokenRole::Placeholder, 0, "<super.begin/>"},
    {TokenRole::Placeholder, 0, "<super.end/>"},
    {TokenRole::Container, 2, nullptr},  // sub
    {TokenRole::Placeholder, 0, "<sub.begin/>"},
    {TokenRole::Placeholder, 0, "<sub.end/>"},
    {TokenRole::Container, 2, nullptr},  // singleu
    {TokenRole::Placeholder, 0, "<singleu.begin/>"},
    {TokenRole::Placeholder, 0, "<singleu.end/>"},
    {TokenRole::Container, 2, nullptr},  // wordu
    {TokenRole::Placeholder, 0, "<wordu.begin/>"},
    {TokenRole::Placeholder, 0, "<wordu.end/>"},
    {TokenRole::Container, 2, nullptr},  // doubleu
    {TokenRole::Placeholder, 0, "<doubleu.begin/>"},
    {TokenRole::Placeholder, 0, "<doubleu.end/>"},
    {TokenRole::Container, 2, nullptr},  // dottedu
    {TokenRole::Placeholder, 0, "<dottedu.begin/>"},
    {TokenRole::Placeholder, 0, "<dottedu.end/>"},
    {TokenRole::Container, 2, nullptr},  // hiddenu
    {TokenRole::Placeholder, 0, "<hiddenu.begin/>"},
    {TokenRole::Placeholder, 0, "<hiddenu.end/>"},
    {TokenRole::Container, 2, nullptr},  // thicku
    {TokenRole::Placeholder, 0, "<thicku.begin/>"},
    {TokenRole::Placeholder, 0, "<thicku.end/>"},
    {TokenRole::Container, 2, nullptr},  // dashu
    {TokenRole::Placeholder, 0, "<dashu.begin/>"},
    {TokenRole::Placeholder, 0, "<dashu.end/>"},
    {TokenRole::Container, 2, nullptr},  // dotu
    {TokenRole::Placeholder, 0, "<dotu.begin/>"},
    {TokenRole::Placeholder, 0, "<dotu.end/>"},
    {TokenRole::Container, 2, nullptr},  // dotdashu
    {TokenRole::Placeholder, 0, "<dotdashu.begin/>"},
    {TokenRole::Placeholder, 0, "<dotdashu.end/>"},
    {TokenRole::Container, 2, nullptr},  // dotdotdashu
    {TokenRole::Placeholder, 0, "<dotdotdashu.begin/>"},
    {TokenRole::Placeholder, 0, "<dotdotdashu.end/>"},
    {TokenRole::Container, 2, nullptr},  // waveu
    {TokenRole::Placeholder, 0, "<waveu.begin/>"},
    {TokenRole::Placeholder, 0, "<waveu.end/>"},
    {TokenRole::Container, 2, nullptr},  // black
    {TokenRole::Placeholder, 0, "<black.begin/>"},
    {TokenRole::Placeholder, 0, "<black.end/>"},
    {TokenRole::Container, 2, nullptr},  // blue
    {TokenRole::Placeholder, 0, "<blue.begin/>"},
    {TokenRole::Placeholder, 0, "<blue.end/>"},
    {TokenRole::Container, 2, nullptr},  // cyan
    {TokenRole::Placeholder, 0, "<cyan.begin/>"},
    {TokenRole::Placeholder, 0, "<cyan.end/>"},
    {TokenRole::Container, 2, nullptr},  // green
    {TokenRole::Placeholder, 0, "<green.begin/>"},
    {TokenRole::Placeholder, 0, "<green.end/>"},
    {TokenRole::Container, 2, nullptr},  // magenta
    {TokenRole::Placeholder, 0, "<magenta.begin/>"},
    {TokenRole::Placeholder, 0, "<magenta.end/>"},
    {TokenRole::Container, 2, nullptr},  // red
    {TokenRole::Placeholder, 0, "<red.begin/>"},
    {TokenRole::Placeholder, 0, "<red.end/>"},
    {TokenRole::Container, 2, nullptr},  // yellow
    {TokenRole::Placeholder, 0, "<yellow.begin/>"},
    {TokenRole::Placeholder, 0, "<yellow.end/>"},
    {TokenRole::Container, 2, nullptr},  // white
    {TokenRole::Placeholder, 0, "<white.begin/>"},
    {TokenRole::Placeholder, 0, "<white.end/>"},
    {TokenRole::Container, 2, nullptr},  // dkblue
    {TokenRole::Placeholder, 0, "<dkblue.begin/>"},
    {TokenRole::Placeholder, 0, "<dkblue.end/>"},
    {TokenRole::Container, 2, nullptr},  // dkcyan
    {TokenRole::Placeholder, 0, "<dkcyan.begin/>"},
    {TokenRole::Placeholder, 0, "<dkcyan.end/>"},
    {TokenRole::Container, 2, nullptr},  // dkgreen
    {TokenRole::Placeholder, 0, "<dkgreen.begin/>"},
    {TokenRole::Placeholder, 0, "<dkgreen.end/>"},
    {TokenRole::Container, 2, nullptr},  // dkmagenta
    {TokenRole::Placeholder, 0, "<dkmagenta.begin/>"},
    {TokenRole::Placeholder, 0, "<dkmagenta.end/>"},
    {TokenRole::Container, 2, nullptr},  // dkred
    {TokenRole::Placeholder, 0, "<dkred.begin/>"},
    {TokenRole::Placeholder, 0, "<dkred.end/>"},
    {TokenRole::Container, 2, nullptr},  // dkyellow
    {TokenRole::Placeholder, 0, "<dkyellow.begin/>"},
    {TokenRole::Placeholder, 0, "<dkyellow.end/>"},
    {TokenRole::Container, 2, nullptr},  // dkgray
    {TokenRole::Placeholder, 0, "<dkgray.begin/>"},
    {TokenRole::Placeholder, 0, "<dkgray.end/>"},
    {TokenRole::Container, 2, nullptr},  // ltgray
    {TokenRole::Placeholder, 0, "<ltgray.begin/>"},
    {TokenRole::Placeholder, 0, "<ltgray.end/>"},
    {TokenRole::Container, 2, nullptr},  // fontstr
    {TokenRole::Placeholder, 0, "<fontstr.begin/>"},
    {TokenRole::Placeholder, 0, "<fontstr.end/>"},
    {TokenRole::Container, 16, nullptr},  // color
    {TokenRole::Placeholder, 0, "<color.begin/>"},
    {TokenRole::None, 0, nullptr},  // color.end
    {TokenRole::Placeholder, 0, "<ibstrmark/>"},
    {TokenRole::Placeholder, 0, "<ibstrmarkdel/>"},
    {TokenRole::Placeholder, 0, "<dttmrmark/>"},
    {TokenRole::Placeholder, 0, "<dttmrmarkdel/>"},
    {TokenRole::Container, 2, nullptr},  // proprmark
    {TokenRole::Placeholder, 0, "<proprmark.begin/>"},
    {TokenRole::Placeholder, 0, "<proprmark.end/>"},
    {TokenRole::Placeholder, 0, "<ibstPropRMark/>"},
    {TokenRole::Placeholder, 0, "<dttmPropRMark/>"},
    {TokenRole::Container, 2, nullptr},  // LasVegas
    {TokenRole::Placeholder, 0, "<lasvegas.begin/>"},
    {TokenRole::Placeholder, 0, "<lasvegas.end/>"},
    {TokenRole::Container, 2, nullptr},  // BackgroundBlink
    {TokenRole::Placeholder, 0, "<backgroundblink.begin/>"},
    {TokenRole::Placeholder, 0, "<backgroundblink.end/>"},
    {TokenRole::Container, 2, nullptr},  // SparkleText
    {TokenRole::Placeholder, 0, "<sparkletext.begin/>"},
    {TokenRole::Placeholder, 0, "<sparkletext.end/>"},
    {TokenRole::Container, 2, nullptr},  // MarchingAnts
    {TokenRole::Placeholder, 0, "<marchingants.begin/>"},
    {TokenRole::Placeholder, 0, "<marchingants.end/>"},
    {TokenRole::Container, 2, nullptr},  // MarchingRedAnts
    {TokenRole::Placeholder, 0, "<marchingredants.begin/>"},
    {TokenRole::Placeholder, 0, "<marchingredants.end/>"},
    {TokenRole::Container, 2, nullptr},  // Shimmer
    {TokenRole::Placeholder, 0, "<shimmer.begin/>"},
    {TokenRole::Placeholder, 0, "<shimmer.end/>"},
    {TokenRole::Container, 2, nullptr},  // ANIMATION
    {TokenRole::Placeholder, 0, "<animation.begin/>"},
    {TokenRole::Placeholder, 0, "<animation.end/>"},
    {TokenRole::Container, 2, nullptr},  // DispFldRMark
    {TokenRole::Placeholder, 0, "<DispFldRMark.begin/>"},
    {TokenRole::Placeholder, 0, "<DispFldRMark.end/>"},
    {TokenRole::Placeholder, 0, "<ibstdispfldrmark/>"},
    {TokenRole::Placeholder, 0, "<dttmdispfldrmark/>"},
    {TokenRole::Placeholder, 0, "<xstDispFldRMark/>"},
    {TokenRole::Container, 2, nullptr},  // olist
    {TokenRole::Placeholder, 0, "<olist.begin/>"},
    {TokenRole::Placeholder, 0, "<olist.end/>"},
    {TokenRole::Container, 2, nullptr},  // ulist
    {TokenRole::Placeholder, 0, "<ulist.begin/>"},
    {TokenRole::Placeholder, 0, "<ulist.end/>"},
    {TokenRole::Container, 2, nullptr},  // entry
    {TokenRole::Placeholder, 0, "<entry.begin/>"},
    {TokenRole::Placeholder, 0, "<entry.end/>"},
    {TokenRole::Container, 5, nullptr},  // numbering
    {TokenRole::Slot, 0, nullptr},  // arabic
    {TokenRole::Slot, 1, nullptr},  // upperroman
    {TokenRole::Slot, 2, nullptr},  // lowerroman
    {TokenRole::Slot, 3, nullptr},  // uppercasen
    {TokenRole::Slot, 4, nullptr},  // lowercasen
    {TokenRole::Placeholder, 0, "<nfc/>"},
    {TokenRole::Placeholder, 0, "<start/>"},
    {TokenRole::Container, 2, nullptr},  // table
    {TokenRole::Placeholder, 0, "<table.begin/>"},
    {TokenRole::Placeholder, 0, "<table.end/>"},
    {TokenRole::Container, 2, nullptr},  // row
    {TokenRole::Placeholder, 0, "<row.begin/>"},
    {TokenRole::Placeholder, 0, "<row.end/>"},
    {TokenRole::Container, 2, nullptr},  // cell
    {TokenRole::Placeholder, 0, "<cell.begin/>"},
    {TokenRole::Placeholder, 0, "<cell.end/>"},
    {TokenRole::Container, 2, nullptr},  // lastcell
    {TokenRole::Placeholder, 0, "<lastcell.begin/>"},
    {TokenRole::Placeholder, 0, "<lastcell.end/>"},
    {TokenRole::Placeholder, 0, "<colspan/>"},
    {TokenRole::Placeholder, 0, "<rowspan/>"},
    {TokenRole::Container, 2, nullptr},  // text
    {TokenRole::Placeholder, 0, "<text.begin/>"},
    {TokenRole::Placeholder, 0, "<text.end/>"},
    {TokenRole::Placeholder, 0, "<cellrelwidth/>"},
    {TokenRole::Placeholder, 0, "<cellrelpagewidth/>"},
    {TokenRole::Placeholder, 0, "<cellbgcolor/>"},
    {TokenRole::Placeholder, 0, "<tablerelwidth/>"},
    {TokenRole::None, 0, nullptr},  // style
    {TokenRole::Container, 2, nullptr},  // comment
    {TokenRole::Placeholder, 0, "<ibstanno/>"},
    {TokenRole::Placeholder, 0, "<xstUsrInitl/>"},
    {TokenRole::Placeholder, 0, "<mmParaBefore/>"},
    {TokenRole::Placeholder, 0, "<mmParaAfter/>"},
    {TokenRole::Placeholder, 0, "<mmParaLeft/>"},
    {TokenRole::Placeholder, 0, "<mmParaRight/>"},
    {TokenRole::Placeholder, 0, "<mmParaLeft1/>"},
    {TokenRole::Container, 27, nullptr},  // border
    {TokenRole::Slot, 0, nullptr},  // noned
    {TokenRole::Slot, 1, nullptr},  // singled
    {TokenRole::Slot, 2, nullptr},  // thickd
    {TokenRole::Slot, 3, nullptr},  // doubled
    {TokenRole::Slot, 4, nullptr},  // number4d
    {TokenRole::Slot, 5, nullptr},  // hairlined
    {TokenRole::Slot, 6, nullptr},  // dotd
    {TokenRole::Slot, 7, nullptr},  // dashlargegapd
    {TokenRole::Slot, 8, nullptr},  // dotdashd
    {TokenRole::Slot, 9, nullptr},  // dotdotdashd
    {TokenRole::Slot, 10, nullptr},  // tripled
    {TokenRole::Slot, 11, nullptr},  // thin-thicksmallgapd
    {TokenRole::Slot, 12, nullptr},  // thick-thinsmallgapd
    {TokenRole::Slot, 13, nullptr},  // thin-thick-thinsmallgapd
    {TokenRole::Slot, 14, nullptr},  // thin-thickmediumgapd
    {TokenRole::Slot, 15, nullptr},  // thick-thinmediumgapd
    {TokenRole::Slot, 16, nullptr},  // thin-thick-thinmediumgapd
    {TokenRole::Slot, 17, nullptr},  // thin-thicklargegapd
    {TokenRole::Slot, 18, nullptr},  // thick-thinlargegapd
    {TokenRole::Slot, 19, nullptr},  // thin-thick-thinlargegapd
    {TokenRole::Slot, 20, nullptr},  // waved
    {TokenRole::Slot, 21, nullptr},  // doublewaved
    {TokenRole::Slot, 22, nullptr},  // dashsmallgapd
    {TokenRole::Slot, 23, nullptr},  // dashdotstrokedd
    {TokenRole::Slot, 24, nullptr},  // emboss3Dd
    {TokenRole::Slot, 25, nullptr},  // engrave3Dd
    {TokenRole::Slot, 26, nullptr},  // defaultd
    {TokenRole::Placeholder, 0, "<bordertopstyle/>"},
    {TokenRole::Placeholder, 0, "<bordertopcolor/>"},
    {TokenRole::Placeholder, 0, "<borderleftstyle/>"},
    {TokenRole::Placeholder, 0, "<borderleftcolor/>"},
    {TokenRole::Placeholder, 0, "<borderrightstyle/>"},
    {TokenRole::Placeholder, 0, "<borderrightcolor/>"},
    {TokenRole::Placeholder, 0, "<borderbottomstyle/>"},
    {TokenRole::Placeholder, 0, "<borderbottomcolor/>"},
    {TokenRole::Placeholder, 0, "<mmPadTop/>"},
    {TokenRole::Placeholder, 0, "<mmPadRight/>"},
    {TokenRole::Placeholder, 0, "<mmPadBottom/>"},
    {TokenRole::Placeholder, 0, "<mmPadLeft/>"},
    {TokenRole::Placeholder, 0, "<mmLineHeight/>"},
    {TokenRole::Placeholder, 0, "<parabgcolor/>"},
    {TokenRole::Placeholder, 0, "<parafgcolor/>"},
    {TokenRole::Container, 1, nullptr},  // picture
    {TokenRole::Placeholder, 0, "<pixPicWidth/>"},
    {TokenRole::Placeholder, 0, "<pixPicHeight/>"},
    {TokenRole::Placeholder, 0, "<htmlAlignGuess/>"},
    {TokenRole::Placeholder, 0, "<htmlNextLineGuess/>"},
    {TokenRole::Container, 1, nullptr},  // pmargin
    {TokenRole::Container, 1, nullptr},  // pborder
    {TokenRole::Placeholder, 0, "<paramargin/>"},
    {TokenRole::Placeholder, 0, "<paraborder/>"},
    {TokenRole::Container, 6, nullptr},  // tableoverrides
    {TokenRole::Slot, 0, nullptr},  // ParaBefore
    {TokenRole::Slot, 2, nullptr},  // ParaAfter
    {TokenRole::Slot, 3, nullptr},  // ParaLeft
    {TokenRole::Slot, 1, nullptr},  // ParaRight
    {TokenRole::Slot, 4, nullptr},  // ParaLeft1
    {TokenRole::Placeholder, 0, "<filename/>"},
    {TokenRole::None, 0, nullptr},  // htmlgraphic
    {TokenRole::Placeholder, 0, "<no_rows/>"},
    {TokenRole::Placeholder, 0, "<no_cols/>"},
    {TokenRole::Container, 1, nullptr},  // charentity
    {TokenRole::Slot, 5, nullptr},  // VertMergedCells
};
const TokenInfo kNoInfo{};
}  // namespace

const TokenInfo& ozTokenInfo(int token) {
    if (token < 0 || token >= kTokenCount) return kNoInfo;
    return kInfo[token];
}

namespace {

constexpr unsigned char fold(char c) {
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
}

// Orders two names as their ASCII-uppercased bytes.
constexpr int compareFolded(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = fold(*a), y = fold(*b);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

// The rows of the vocabulary (row 0 aside) sorted by their folded names, to
// check when the program is built that no two names differ only in case.
constexpr auto kSortedRows = [] {
    std::array<int16_t, kTokenCount - 1> rows{};
    for (int i = 1; i < kTokenCount; ++i) rows[static_cast<size_t>(i - 1)] = static_cast<int16_t>(i);
    std::sort(rows.begin(), rows.end(),
              [](int16_t a, int16_t b) { return compareFolded(s_Tokens[a].name, s_Tokens[b].name) < 0; });
    return rows;
}();

constexpr bool namesAreDistinct() {
    for (size_t i = 1; i < kSortedRows.size(); ++i)
        if (compareFolded(s_Tokens[kSortedRows[i - 1]].name, s_Tokens[kSortedRows[i]].name) == 0) return false;
    return true;
}
static_assert(namesAreDistinct(), "two tags of the vocabulary differ only in case");

// A name's hash over its ASCII-uppercased bytes (FNV-1a).
constexpr uint32_t foldedHash(const char* s) {
    uint32_t h = 2166136261u;
    for (; *s; ++s) h = (h ^ fold(*s)) * 16777619u;
    return h;
}

// The rows of the vocabulary (row 0 aside) in an open-addressed table by
// their folded names' hash, made when the program is built: a lookup hashes
// the name once and compares it with the one or two rows found there. An
// empty place holds 0.
constexpr size_t kHashSize = 1024;
constexpr size_t kHashMask = kHashSize - 1;
static_assert(kHashSize >= 2 * kTokenCount);
constexpr auto kHashedRows = [] {
    std::array<int16_t, kHashSize> rows{};
    for (int i = 1; i < kTokenCount; ++i) {
        size_t h = foldedHash(s_Tokens[i].name) & kHashMask;
        while (rows[h] != 0) h = (h + 1) & kHashMask;
        rows[h] = static_cast<int16_t>(i);
    }
    return rows;
}();

}  // namespace

int s_mapNameToToken(const char* name, bool live) {
    if (!name || !live) return 0;
    for (size_t h = foldedHash(name) & kHashMask;; h = (h + 1) & kHashMask) {
        int16_t row = kHashedRows[h];
        if (row == 0) return 0;
        if (compareFolded(s_Tokens[row].name, name) == 0) return row;
    }
}
