// Section properties (SEP) and the section's outline numbering (OLST with
// its ANLV levels); the readers of the last two live with the other records.
#pragma once

#include <array>
#include <cstdint>

#include "model/records.h"

// Outline numbering of a section: nine levels and the number text.
struct OLST {
    std::array<ANLV, 9> rganlv{};
    uint8_t fRestartHdr = 0;
    uint8_t fSpareOlst2 = 0;
    uint8_t fSpareOlst3 = 0;
    uint8_t fSpareOlst4 = 0;
    std::array<uint16_t, 64> rgxch{};  // Word 97 fills 0-31, Word 6 all 64
};

// The Word 97 section property record, reserved fields left out. Default
// member initialisers give the same record as ozInitSEP.
struct SEP {
    uint8_t bkc = 2;
    uint8_t fTitlePage = 0;
    uint8_t fAutoPgn = 0;
    uint8_t nfcPgn = 0;
    uint8_t fUnlocked = 0;
    uint8_t cnsPgn = 0;
    uint8_t fPgnRestart = 0;
    uint8_t fEndNote = 1;
    uint8_t lnc = 0;
    uint8_t grpfIhdt = 0;
    uint16_t nLnnMod = 0;
    int32_t dxaLnn = 0;
    int16_t dxaPgn = 720;
    int16_t dyaPgn = 720;
    uint8_t fLBetween = 0;
    uint8_t vjc = 0;
    uint16_t dmBinFirst = 0;
    uint16_t dmBinOther = 0;
    uint16_t dmPaperReq = 0;
    BRC brcTop{};
    BRC brcLeft{};
    BRC brcBottom{};
    BRC brcRight{};
    int16_t fPropRMark = 0;
    int16_t ibstPropRMark = 0;
    DTTM dttmPropRMark{};
    int32_t dxtCharSpace = 0;
    int32_t dyaLinePitch = 0;
    uint16_t clm = 0;
    uint8_t dmOrientPage = 0;
    uint8_t iHeadingPgn = 0;
    uint16_t pgnStart = 1;
    int16_t lnnMin = 0;
    uint16_t wTextFlow = 0;
    uint16_t pgbProp = 0;  // pgbApplyTo:3, pgbPageDepth:2, pgbOffsetFrom:3 from bit 0
    uint32_t xaPage = 12240;  // page width, twips
    uint32_t yaPage = 15840;
    uint32_t xaPageNUp = 12240;
    uint32_t yaPageNUp = 15840;
    uint32_t dxaLeft = 1800;
    uint32_t dxaRight = 1800;
    int32_t dyaTop = 1440;
    int32_t dyaBottom = 1440;
    uint32_t dzaGutter = 0;
    uint32_t dyaHdrTop = 720;
    uint32_t dyaHdrBottom = 720;
    int16_t ccolM1 = 0;  // columns minus one
    uint8_t fEvenlySpaced = 1;
    int32_t dxaColumns = 720;
    int32_t rgdxaColumnWidthSpacing[89] = {};
    int32_t dxaColumnWidth = 0;
    uint8_t dmOrientFirst = 0;
    uint8_t fLayout = 0;
    OLST olstAnm{};
};

void ozInitSEP(SEP* sep);
void ozInitOLST(OLST& olst);
void ozInitANLV(ANLV& anlv);
