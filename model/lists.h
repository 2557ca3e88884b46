// Word 97 list tables: list definitions, levels and overrides.
#pragma once

#include <cstdint>
#include <vector>

struct LVL {
    uint32_t iStartAt = 0;
    uint8_t nfc = 0;
    uint8_t jc = 0;
    std::vector<uint8_t> grpprlPapx;
    std::vector<uint8_t> grpprlChpx;
    std::vector<uint16_t> numberText;
};
struct LST {
    uint32_t lsid = 0;
    uint32_t tplc = 0;
    uint16_t rgistd[9] = {};
    uint8_t fSimpleList = 0;
    std::vector<LVL> levels;
};
struct LFO {
    uint32_t lsid = 0;
    uint8_t clfolvl = 0;
};
struct LFOLVL {
    uint32_t iStartAt = 0;
    uint8_t ilvl = 0;
    uint8_t fStartAt = 0;
    uint8_t fFormatting = 0;
};

void ozInitLVL(LVL* lvl);
void ozReleaseLVL(LVL* lvl);
