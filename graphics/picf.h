// The picture descriptor (PICF) that stands before an inline picture's bytes,
// and old Windows metafiles, which are reduced to the device-independent
// bitmap they carry so that the picture can be written as a BMP file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/records.h"
#include "storage/bytecursor.h"
#include "storage/support.h"

struct PICF {
    uint32_t lcb = 0;       // this header and the picture bytes
    uint16_t cbHeader = 0;  // the picture bytes start here
    int16_t mm = 0;         // 99: bm is a BITMAP; 89 or less: an old metafile
    uint16_t xExt = 0;
    uint16_t yExt = 0;
    uint16_t hMF = 0;
    std::array<uint8_t, 14> bm{};  // BITMAP or rcWinMF, held raw
    int16_t dxaGoal = 0;           // shown size, twips
    int16_t dyaGoal = 0;
    uint16_t mx = 0;
    uint16_t my = 0;
    int16_t dxaCropLeft = 0;
    int16_t dyaCropTop = 0;
    int16_t dxaCropRight = 0;
    int16_t dyaCropBottom = 0;
    uint8_t brcl : 4 = 0;
    uint8_t fFrameEmpty : 1 = 0;
    uint8_t fBitmap : 1 = 0;
    uint8_t fDrawHatch : 1 = 0;
    uint8_t fError : 1 = 0;
    uint8_t bpp = 0;
    BRC brcTop, brcLeft, brcBottom, brcRight;
    uint16_t dxaOrigin = 0;
    uint16_t dyaOrigin = 0;
    uint16_t cProps = 0;  // Word 97 only
    // The picture's bytes, read from byte 0 by the drawing-record walk; for an
    // old metafile, a BMP file made of its bitmap. None when there is no picture.
    std::optional<std::vector<uint8_t>> pictureStream;
};

namespace oz {
// Bytes of the fixed fields: 68 in Word 97 documents (version 7), 58 before.
inline size_t picfFieldsSize(int version) { return version == 7 ? 68 : 58; }
}  // namespace oz

void ozGetBITMAP(std::array<uint8_t, 14>& block, oz::ByteCursor& cur);
void ozGetrc(std::array<uint8_t, 14>& block, oz::ByteCursor& cur);

// Reads the PICF at the cursor and its picture bytes, which end at lcb or at
// the cursor's end, whichever comes first. Returns 1 for an old metafile
// (with or without a bitmap in it), else 0. The cursor stands after what was read.
int ozGetPICF(int version, PICF* picf, oz::ByteCursor& cur);
// The same from the stream's position; the stream then stands after what was read.
int ozGetPICF(int version, PICF* picf, ozStream* stream);

// Walks an old metafile of n bytes at the cursor and returns the offset, from
// its start, of the bitmap of its first StretchDIBits or DIBStretchBlt
// record; n - 1 or more when there is none. The cursor stands at that offset.
uint32_t ozEatOldGraphicHeader(oz::ByteCursor& cur, uint32_t n);

namespace oz {
// The pixel-data offset of a BMP file whose bitmap (header and colour table)
// starts at `dib` after the 14-byte file header.
uint32_t bmpPixelOffset(std::span<const uint8_t> dib);
}  // namespace oz
