// Document properties: how much of the record each version carries.
#include <gtest/gtest.h>

#include <vector>

#include "model/oz.h"

namespace {

std::vector<uint8_t> dopBytes() {
    std::vector<uint8_t> b(600, 0);
    b[8] = 0x01;          // COPTS fNoTabForInd
    b[9] = 0x08;          // COPTS fSwapBordersFacingPgs (bit 11)
    b[20] = 0x1E;         // dttmCreated: minute 30
    b[34] = 7;            // tmEdited
    b[82] = 0x00;
    b[84] = 0x02;         // fNoSpaceRaiseLower in the 32-bit flag word
    b[88] = 0x05;         // adt
    b[90] = 0x01;         // DOPTYPOGRAPHY fKerningPunct
    b[400] = 0x10;        // DOGRID xaGrid
    b[496] = 0x33;        // hpsZoonFontPag, the last field but one
    return b;
}

}  // namespace

TEST(DOP, EachVersionReadsItsOwnForm) {
    struct Case {
        const char* name;
        int version;
        size_t size;
        bool sameFlagWordAsCopts;  // Word 6 mirrors COPTS into the flag word
        uint16_t adt;
        int16_t xaGrid;
    };
    const Case cases[] = {
        {"word6", FORMAT_WORD6, 84, true, 0, 0},
        {"word7", FORMAT_WORD7, 88, false, 0, 0},
        {"word97", FORMAT_WORD8, 500, false, 5, 0x10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = dopBytes();
        oz::ByteCursor cur(bytes);
        DOP dop;
        EXPECT_EQ(oz::getDOPFromBucket(c.version, &dop, cur), c.size);

        oz::DocumentStorage storage;
        ozStream* s = nullptr;
        oz::streamMemoryCreate(storage, &s, bytes);
        DOP fromStream;
        ozGetDOP(c.version, &fromStream, 0, 84, s);  // lcb limits nothing but the "absent" test
        ozStream_close(s);
        for (DOP* d : {&dop, &fromStream}) {
            EXPECT_EQ(d->copts.fNoTabForInd, 1);
            EXPECT_EQ(d->copts.fSwapBordersFacingPgs, 1);
            EXPECT_EQ(d->dttmCreated.mint, 30u);
            EXPECT_EQ(d->tmEdited, 7);
            EXPECT_EQ(d->fNoTabForInd, c.sameFlagWordAsCopts ? 1 : 0);
            EXPECT_EQ(d->fSwapBordersFacingPgs, c.sameFlagWordAsCopts ? 1 : 0);
            EXPECT_EQ(d->fNoSpaceRaiseLower, c.sameFlagWordAsCopts ? 0 : 1);
            EXPECT_EQ(d->adt, c.adt);
            EXPECT_EQ(d->doptypography.fKerningPunct, c.version == FORMAT_WORD8 ? 1 : 0);
            EXPECT_EQ(d->dogrid.xaGrid, c.xaGrid);
            EXPECT_EQ(d->hpsZoonFontPag, c.version == FORMAT_WORD8 ? 0x33 : 0);
        }
    }
}

TEST(DOP, AbsentOrShortTableGivesDefaults) {
    oz::DocumentStorage storage;
    ozStream* s = nullptr;
    oz::streamMemoryCreate(storage, &s, std::vector<uint8_t>(40, 0xFF));
    DOP dop;
    dop.nRevision = 9;
    ozGetDOP(FORMAT_WORD8, &dop, 0, 0, s);  // lcb 0: no DOP
    EXPECT_EQ(dop.nRevision, 0);
    ozGetDOP(FORMAT_WORD8, &dop, 0, 40, s);  // a stream of 40 bytes: the rest reads as zeros
    EXPECT_EQ(dop.nRevision, -1);
    EXPECT_EQ(dop.adt, 0);
    ozGetDOP(FORMAT_WORD8, &dop, 1000, 40, s);  // offset past the stream
    EXPECT_EQ(dop.nRevision, 0);
    ozStream_close(s);
}
