// The piece table: reading it, and moving between character and file positions.
#include <gtest/gtest.h>

#include <vector>

#include "model/oz.h"
#include "support/bytes.h"

namespace {

// One piece as pieces() lays it out: cpLim goes into the CP array, while storedFc and prm go into
// the piece's 8-byte PCD.
struct Piece {
    uint32_t cpLim;
    uint32_t storedFc;
    uint16_t prm;
};

using oztest::put16;
using oztest::put32;

// clxt 2 with the piece PLCF: CPs from 0, then 8-byte PCDs.
std::vector<uint8_t> pieces(const std::vector<Piece>& ps, std::vector<uint8_t> prefix = {}) {
    std::vector<uint8_t> plcf;
    // The PLCF starts with CP 0 and then each piece's limit, so n pieces give n+1 CPs ahead of the
    // n PCDs.
    put32(plcf, 0);
    for (const auto& p : ps) put32(plcf, p.cpLim);
    for (const auto& p : ps) {
        // Each PCD is two zero bytes, the 4-byte stored FC, then the 2-byte prm.
        put16(plcf, 0);
        put32(plcf, p.storedFc);
        put16(plcf, p.prm);
    }
    // The prefix holds any grpprl entries (type 1) that the tests want read before the piece table
    // entry (type 2).
    std::vector<uint8_t> b = std::move(prefix);
    b.push_back(2);
    // This length counts only the PLCF bytes, not the type byte or the length field itself.
    put32(b, static_cast<uint32_t>(plcf.size()));
    b.insert(b.end(), plcf.begin(), plcf.end());
    return b;
}

// fExtChar defaults to 1, so Word 6 and 95 callers that pass nothing get the same FCs as Word 97.
CLX readCLX(int version, const std::vector<uint8_t>& bytes, uint8_t fExtChar = 1) {
    CLX clx;
    oz::ByteCursor cur(bytes);
    oz::getCLXFromBucket(version, &clx, cur, fExtChar);
    return clx;
}

}  // namespace

TEST(PieceTable, CPToFCAcross8And16BitPieces) {
    // [0,10) 8-bit at 0x400, [10,20) 16-bit at 0x1000.
    CLX clx = readCLX(FORMAT_WORD8, pieces({{10, 0x40000800, 0}, {20, 0x1000, 0}}));
    ASSERT_EQ(clx.pieceCount, 2u);
    struct Case {
        uint32_t cp, fc;
    };
    // Traced: CP 12 is 2 characters into the 16-bit piece, giving 0x1000 + 2*2 = 0x1004. CP 25
    // lies past the last limit, and the last piece's rule still applies: 0x1000 + 15*2 = 0x101E.
    const Case cases[] = {{0, 0x400}, {5, 0x405}, {9, 0x409}, {10, 0x1000}, {12, 0x1004},
                          {20, 0x1014}, {25, 0x101E}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(ozConvertCPToFC(c.cp, &clx), c.fc);
    }
    uint32_t first = 0, lim = 0;
    // Returns 1 for an 8-bit piece, 0 for a 16-bit one and -1 past the table. The limit 0x40A is
    // 0x400 plus 10 one-byte characters.
    EXPECT_EQ(ozGetPieceBoundsFC(&first, &lim, &clx, 0), 1);
    EXPECT_EQ(first, 0x400u);
    EXPECT_EQ(lim, 0x40Au);
    EXPECT_EQ(ozGetPieceBoundsFC(&first, &lim, &clx, 1), 0);
    EXPECT_EQ(lim, 0x1014u);
    EXPECT_EQ(ozGetPieceBoundsFC(&first, &lim, &clx, 2), -1);
    EXPECT_EQ(ozGetPieceFromCP(10, &clx), 1);
    // CP 20 equals the last limit, and limits are exclusive, so no piece holds it.
    EXPECT_EQ(ozGetPieceFromCP(20, &clx), -1);
    EXPECT_EQ(ozQuerySamePiece(0x1013, &clx, 1), 1);
    EXPECT_EQ(ozQuerySamePiece(0x1014, &clx, 1), 0);
    // A CLX with no pieces gives 0xFFFFFFFF rather than an FC.
    EXPECT_EQ(ozConvertCPToFC(0, &(const CLX&)CLX{}), 0xFFFFFFFFu);
}

TEST(PieceTable, OlderVersionsWithoutExtCharRead8BitAtTheGivenPlace) {
    struct Case {
        const char* name;
        int version;
        uint8_t fExtChar;
        uint32_t wantFc;
        int wantChartype;
    };
    const Case cases[] = {
        {"word6", FORMAT_WORD6, 0, 0x400, 1},
        {"word95", FORMAT_WORD7, 0, 0x400, 1},
        {"word6 with fExtChar", FORMAT_WORD6, 1, 0x400, 0},
        {"word97", FORMAT_WORD8, 0, 0x400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored FC 0x400 has no 8-bit bit, so first stays 0x400 in every case. Only Word 6
        // and 95 without fExtChar report chartype 1.
        CLX clx = readCLX(c.version, pieces({{8, 0x400, 0}}), c.fExtChar);
        uint32_t first = 0, lim = 0;
        EXPECT_EQ(ozGetPieceBoundsFC(&first, &lim, &clx, 0), c.wantChartype);
        EXPECT_EQ(first, c.wantFc);
    }
}

TEST(PieceTable, PropertyGroupsAndModifiers) {
    // Type 1 with a 2-byte length of 3 and three bytes, then type 1 with length 0.
    std::vector<uint8_t> pre = {1, 3, 0, 0xAA, 0xBB, 0xCC, 1, 0, 0};  // a 3-byte grpprl, an empty one
    // In the first prm, bit 0 set marks it complex and the remaining bits give igrpprl 5. In the
    // second, bit 0 is clear, bits 1–7 hold isprm 0x11 and the high byte holds val 0x22.
    CLX clx = readCLX(FORMAT_WORD8, pieces({{4, 0x800, (5 << 1) | 1}, {6, 0x900, (0x22 << 8) | (0x11 << 1)}}, pre));
    EXPECT_EQ(clx.grpprlCount, 2u);
    ASSERT_EQ(clx.grpprls.size(), 2u);
    EXPECT_EQ(clx.grpprls[0], (std::vector<uint8_t>{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(clx.grpprlSizes[1], 0);
    ASSERT_EQ(clx.pieceCount, 2u);
    EXPECT_EQ(clx.pcds[0].prm.fComplex, 1);
    EXPECT_EQ(clx.pcds[0].prm.igrpprl, 5);
    EXPECT_EQ(clx.pcds[1].prm.fComplex, 0);
    EXPECT_EQ(clx.pcds[1].prm.isprm, 0x11);
    EXPECT_EQ(clx.pcds[1].prm.val, 0x22);
}

TEST(PieceTable, DamagedTables) {
    {
        SCOPED_TRACE("unknown entry type keeps what came before");
        // One grpprl of two bytes is read, then type 3 stops the read with no pieces.
        std::vector<uint8_t> b = {1, 2, 0, 9, 9, 3, 7, 7};
        CLX clx = readCLX(FORMAT_WORD8, b);
        EXPECT_EQ(clx.grpprlCount, 1u);
        EXPECT_EQ(clx.pieceCount, 0u);
    }
    {
        SCOPED_TRACE("CPs that go down end the table");
        // CP 20 falls below 30, so only the CPs 0, 10 and 30 and two pieces are kept.
        CLX clx = readCLX(FORMAT_WORD8, pieces({{10, 0x800, 0}, {30, 0x900, 0}, {20, 0xA00, 0}, {40, 0xB00, 0}}));
        EXPECT_EQ(clx.pieceCount, 2u);
        EXPECT_EQ(clx.cps.size(), 3u);
    }
    {
        SCOPED_TRACE("a grpprl longer than the table is cut to what is there");
        // The length 0xFFFF is cut to the 2 bytes that remain.
        std::vector<uint8_t> b = {1, 0xFF, 0xFF, 1, 2};
        CLX clx = readCLX(FORMAT_WORD8, b);
        ASSERT_EQ(clx.grpprls.size(), 1u);
        EXPECT_EQ(clx.grpprlSizes[0], 2);
    }
    {
        SCOPED_TRACE("a piece PLCF that claims more bytes than there are");
        std::vector<uint8_t> b = pieces({{10, 0x800, 0}});
        // b[0] is the type byte and b[1..4] the little-endian length, which becomes 0xFFFF. The
        // single piece is still read.
        b[1] = 0xFF;  // byte count 0xFF.. far past the end
        b[2] = 0xFF;
        CLX clx = readCLX(FORMAT_WORD8, b);
        EXPECT_EQ(clx.pieceCount, 1u);
    }
}

TEST(PieceTable, PiecesAreCutAtTheEndOfTheDocumentStream) {
    // A 16-bit piece of 100 characters at 0x100 in a stream of 0x140 bytes:
    // 32 characters are there. A second piece starts past the end.
    CLX clx = readCLX(FORMAT_WORD8, pieces({{100, 0x100, 0}, {110, 0x40000000 | (0x200 * 2), 0}}));
    oz::clipCLX(&clx, 0x140);
    uint32_t first = 0, lim = 0;
    ozGetPieceBoundsFC(&first, &lim, &clx, 0);
    EXPECT_EQ(first, 0x100u);
    EXPECT_EQ(lim, 0x140u);
    ozGetPieceBoundsFC(&first, &lim, &clx, 1);
    EXPECT_EQ(first, 0x200u);
    EXPECT_EQ(lim, 0x200u);
    EXPECT_EQ(ozGetEndFCPiece(0, &clx), 0x140u);
}

TEST(PieceTable, OverlappingPiecesCannotHoldMoreTextThanTheStream) {
    // Pieces that all point at the same stretch would have the walk read it
    // once per piece. A stream of 0x1000 bytes holds at most 0x1000 bytes of
    // text: two 8-bit pieces of 0x600 characters fit, the third does not.
    const uint32_t eightBitAt0 = 0x40000000;
    // Each piece is 0x600 one-byte characters at FC 0. Two total 0xC00, which is within 0x1000; a
    // third would make 0x1200, so the table ends at CP 0xC00.
    CLX clx = readCLX(FORMAT_WORD8, pieces({{0x600, eightBitAt0, 0}, {0xC00, eightBitAt0, 0}, {0x1200, eightBitAt0, 0},
                                            {0x1800, eightBitAt0, 0}}));
    oz::clipCLX(&clx, 0x1000);
    ASSERT_EQ(clx.pieceCount, 2u);
    ASSERT_EQ(clx.cps.size(), 3u);
    EXPECT_EQ(clx.cps[2], 0xC00u);

    // Pieces that share nothing keep every piece, however many.
    CLX apart = readCLX(FORMAT_WORD8, pieces({{0x400, 0x40000000, 0}, {0x800, 0x40000000 | (0x400 * 2), 0},
                                              {0xC00, 0x40000000 | (0x800 * 2), 0}}));
    oz::clipCLX(&apart, 0x1000);
    EXPECT_EQ(apart.pieceCount, 3u);
}

TEST(PieceTable, OnePieceTableForDocumentsWithout) {
    FIB fib;
    fib.fcMin = 0x300;
    fib.ccpText = 12;
    struct Case {
        uint8_t fExtChar;
        int chartype;
        uint32_t lim;
    };
    // With fcMin 0x300 and 12 characters, 8-bit text ends at 0x30C and 16-bit text at 0x300 + 24 =
    // 0x318.
    for (const Case c : {Case{0, 1, 0x30C}, Case{1, 0, 0x318}}) {
        fib.fExtChar = c.fExtChar;
        CLX clx;
        ozBuildCLXForSimple6(&clx, &fib);
        uint32_t first = 0, lim = 0;
        EXPECT_EQ(ozGetPieceBoundsFC(&first, &lim, &clx, 0), c.chartype);
        EXPECT_EQ(first, 0x300u);
        EXPECT_EQ(lim, c.lim);
    }
}

TEST(PieceTable, CharsetGuess) {
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        uint16_t lid;
        const char* want;
    };
    // Any 16-bit piece yields UTF-8. With only 8-bit pieces, the FIB language picks the result.
    const Case cases[] = {
        {"16-bit piece", {{5, 0x40000800, 0}, {9, 0x900, 0}}, 0x407, "UTF-8"},
        {"8-bit German", {{5, 0x40000800, 0}}, 0x407, "iso-8859-15"},
        {"8-bit US", {{5, 0x40000800, 0}}, 0x409, "iso-8859-15"},
        {"8-bit British", {{5, 0x40000800, 0}}, 0x809, "UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ozParseState ps;
        ps.clx = readCLX(FORMAT_WORD8, pieces(c.pieces));
        ps.fib.lid = c.lid;
        EXPECT_STREQ(ozAutoCharset(&ps), c.want);
    }
}
