// The piece table: which runs of the document stream hold the text, in
// character-position order, and how each piece's properties are modified.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/bytecursor.h"
#include "storage/support.h"

struct ozParseState;
struct FIB;

// Property modifier of a piece: one sprm with a one-byte operand, or the
// index of a grpprl kept in the piece table.
struct PRM {
    uint8_t fComplex = 0;
    uint8_t isprm = 0;     // fComplex 0
    uint8_t val = 0;       // fComplex 0
    uint16_t igrpprl = 0;  // fComplex 1
};

struct PCD {
    uint8_t fNoParaLast = 0;
    uint8_t fPaphNil = 0;
    uint8_t fCopied = 0;
    uint8_t reserved = 0;  // 5 bits
    uint8_t fn = 0;
    uint32_t fc = 0;  // as stored: bit 30 marks 8-bit text at (fc & ~bit30) / 2
    PRM prm{};
};

struct CLX {
    std::vector<PCD> pcds;
    std::vector<uint32_t> cps;  // pieceCount + 1
    uint32_t pieceCount = 0;
    size_t grpprlCount = 0;
    std::vector<uint16_t> grpprlSizes;
    std::vector<std::vector<uint8_t>> grpprls;
    // End of the document stream: no piece reaches past it (see clipCLX).
    uint64_t streamLimit = UINT64_MAX;
};

void ozInitPRM(PRM* prm);
namespace oz {
void readPRMBody(PRM& prm, oz::ByteCursor& cur);
}  // namespace oz
void ozGetPRM(PRM* prm, ozStream* s);
void ozInitPCD(PCD* pcd);
namespace oz {
void readPCDBody(PCD& pcd, oz::ByteCursor& cur);
}  // namespace oz
void ozGetPCD(PCD* pcd, ozStream* s);
int ozGetPCD_PLCF(std::vector<PCD>& pcds, std::vector<uint32_t>& cps, uint32_t* count, uint32_t fc, uint32_t lcb,
                  ozStream* s);
int ozReleasePCD_PLCF(std::vector<PCD>& pcds, std::vector<uint32_t>& cps);

void ozInitCLX(CLX* clx);
void ozGetCLX(int version, CLX* clx, uint32_t fc, uint32_t lcb, uint8_t fExtChar, ozStream* s);
namespace oz {
// The same from the table's bytes already in memory.
void getCLXFromBucket(int version, CLX* clx, oz::ByteCursor& cur, uint8_t fExtChar);
}  // namespace oz
void ozReleaseCLX(CLX* clx);
void ozBuildCLXForSimple6(CLX* clx, const FIB* fib);
namespace oz {
// Cuts every piece at the end of the document stream, so that no lookup or
// walk reaches past it (one warning per piece cut), and ends the table where
// the pieces together claim more text than the stream holds.
void clipCLX(CLX* clx, uint64_t mainStreamSize);
}  // namespace oz

uint32_t ozConvertCPToFC(uint32_t cp, const CLX* clx);
// Chartype of the piece (1 = 8-bit text, 0 = 16-bit), -1 when there is no such piece.
int ozGetPieceBoundsFC(uint32_t* fcFirst, uint32_t* fcLim, const CLX* clx, uint32_t piece);
int ozGetPieceBoundsCP(uint32_t* cpFirst, uint32_t* cpLim, const CLX* clx, uint32_t piece);
int ozGetPieceFromCP(uint32_t cp, const CLX* clx);
uint32_t ozGetEndFCPiece(uint32_t piece, const CLX* clx);
int ozQuerySamePiece(uint32_t fc, const CLX* clx, uint32_t piece);
const char* ozAutoCharset(ozParseState* ps);
int ozGuess16bit(const std::vector<PCD>& pcds, const std::vector<uint32_t>& cps, uint32_t count);
